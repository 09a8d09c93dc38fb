// The current tool bar.
#include "app/services/VZkToolbar.h"

namespace {
VZkToolbar* gToolbar = nullptr;
}  // namespace

VZkToolbar* VZkToolbar::Get() {
  if (gToolbar == nullptr) gToolbar = new VZkToolbar;
  return gToolbar;
}

void VZkToolbar::Set(VZkToolbar* toolbar) {
  if (toolbar == gToolbar) return;
  delete gToolbar;
  gToolbar = toolbar;
}
