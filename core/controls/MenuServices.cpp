// Menu services of the library: the headless answers until the menus layer installs its own.
#include "core/controls/MenuServices.h"

namespace oldmosa {

VObject* gMenuGlobal = nullptr;

namespace {
MenuAttributesSource gSource = nullptr;
bool gKnown = false;
int32_t gAttributes = 0;
}  // namespace

void DestroyMenuGlobal() {
  delete gMenuGlobal;
  gMenuGlobal = nullptr;
}

int32_t MenuManagerAttributes() {
  if (!gKnown) {
    gAttributes = (gSource != nullptr ? gSource() : 1) & 1;
    gKnown = true;
  }
  return gAttributes;
}

void SetMenuAttributesSource(MenuAttributesSource source) {
  gSource = source;
  gKnown = false;
}

}  // namespace oldmosa
