// The current tool bar.
#include "app/services/VZkToolbar.h"

#include "core/controls/ScreenPlacement.h"

namespace {
VZkToolbar* gToolbar = nullptr;

// The screen placement of the core library asks the tool bar's height through this.
int32_t ShownToolbarHeight() {
  const VZkToolbar* toolbar = VZkToolbar::Get();
  return toolbar->IsVisible() ? toolbar->GetHeight() : 0;
}
}  // namespace

VZkToolbar* VZkToolbar::Get() {
  if (gToolbar == nullptr) {
    gToolbar = new VZkToolbar;
    oldmosa::SetDesignToolbarHeightSource(&ShownToolbarHeight);
  }
  return gToolbar;
}

void VZkToolbar::Set(VZkToolbar* toolbar) {
  oldmosa::SetDesignToolbarHeightSource(&ShownToolbarHeight);
  if (toolbar == gToolbar) return;
  delete gToolbar;
  gToolbar = toolbar;
}
