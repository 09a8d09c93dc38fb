// A framework picture as the older library holds it; the graphics layer implements it. The
// picture data values wrap one (values/VImageData.h) and never look inside it.
#pragma once

#include <cstdint>

#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VFrameworkPicture {
 public:
  virtual ~VFrameworkPicture();
  // A copy owned by the caller; null when memory fails.
  virtual VFrameworkPicture* Clone() const = 0;
  // The picture in PICT form, a memory-manager handle owned by the caller; null when it
  // cannot be written so.
  virtual Handle NewPICTHandle() const = 0;
  // The host's object handed to the engine's clipboard services (0 when there is none).
  virtual intptr_t GetHostPicture() const = 0;
};

// Makes a framework picture of a host picture the engine handed out (the result owns it).
// The graphics layer installs it; until then host pictures are not taken (null).
using HostPictureAdopter = VFrameworkPicture* (*)(intptr_t hostPicture);
void SetHostPictureAdopter(HostPictureAdopter adopter);
VFrameworkPicture* AdoptHostPicture(intptr_t hostPicture);

}  // namespace oldmosa
