// Starts Xerces-C once; it stays up until the process ends.
#include "platform/mosa/xml/XMLInit.h"

#include <xercesc/util/PlatformUtils.hpp>

#include <mutex>

namespace mosa {

bool XMLInitialize() {
  static std::once_flag once;
  static bool started = false;
  std::call_once(once, [] {
    try {
      xercesc::XMLPlatformUtils::Initialize();
      started = true;
    } catch (...) {
      started = false;
    }
  });
  return started;
}

}  // namespace mosa
