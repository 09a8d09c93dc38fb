// Starting and ending the XML libraries.
#include "server/xml/XMLLibraries.h"

#include <xalanc/XalanTransformer/XalanTransformer.hpp>

#include "platform/mosa/xml/XMLInit.h"

namespace {
bool gStarted = false;
}  // namespace

bool InitXMLLibraries() {
  if (gStarted) return true;
  if (!mosa::XMLInitialize()) return false;
  try {
    xalanc::XalanTransformer::initialize();
  } catch (...) {
    return false;
  }
  gStarted = true;
  return true;
}

void TerminateXMLLibraries() {
  if (!gStarted) return;
  xalanc::XalanTransformer::terminate();
  gStarted = false;
}

bool AreXMLLibrariesStarted() { return gStarted; }
