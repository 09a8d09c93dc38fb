// Scoped switch of the Resource Manager's current file.
#pragma once

#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

// Remembers the current resource file and, unless file is -1, makes file current; puts the
// remembered file back on every exit.
class StResFileSwitch {
 public:
  explicit StResFileSwitch(ResFileRefNum file) : fSaved(CurResFile()) {
    if (file != -1) UseResFile(file);
  }
  ~StResFileSwitch() { UseResFile(fSaved); }
  StResFileSwitch(const StResFileSwitch&) = delete;
  StResFileSwitch& operator=(const StResFileSwitch&) = delete;

 private:
  ResFileRefNum fSaved;
};

}  // namespace oldmosa
