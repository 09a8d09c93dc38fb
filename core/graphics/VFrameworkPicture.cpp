// The framework picture's base and the adopter of host pictures.
#include "core/graphics/VFrameworkPicture.h"

namespace oldmosa {

namespace {
HostPictureAdopter gAdopter = nullptr;
}  // namespace

VFrameworkPicture::~VFrameworkPicture() = default;

void SetHostPictureAdopter(HostPictureAdopter adopter) { gAdopter = adopter; }

VFrameworkPicture* AdoptHostPicture(intptr_t hostPicture) {
  if (hostPicture == 0 || gAdopter == nullptr) return nullptr;
  return gAdopter(hostPicture);
}

}  // namespace oldmosa
