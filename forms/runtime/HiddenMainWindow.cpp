// The hidden application-mode main window (recorded only).
#include "forms/runtime/HiddenMainWindow.h"

namespace {
bool gExists = false;
}  // namespace

bool CreateHiddenMainWindow() {
  gExists = true;
  return true;
}

void DeleteHiddenMainWindow() { gExists = false; }

bool HasHiddenMainWindow() { return gExists; }
