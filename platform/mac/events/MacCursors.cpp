// Cursor calls mapped onto the window server.
#include "platform/mac/events/MacCursors.h"

#include "platform/wm/WindowServer.h"

namespace {
wm::CursorState& State() { return wm::WindowServer::shared().cursor(); }
}  // namespace

void InitCursor() {
  State().reset();
}

void SetCursor(const Cursor* crsr) {
  if (!crsr) return;
  wm::CursorImage image;
  for (int i = 0; i < 16; ++i) {
    image.data[i] = crsr->data[i];
    image.mask[i] = crsr->mask[i];
  }
  image.hotSpot = {crsr->hotSpot.h, crsr->hotSpot.v};
  State().setImage(image);
}

void HideCursor() { State().hide(); }
void ShowCursor() { State().show(); }
void ObscureCursor() { State().obscure(); }

OSStatus SetThemeCursor(ThemeCursor inCursor) {
  if (inCursor > 22) return paramErr;
  State().setTheme(int32_t(inCursor));
  return noErr;
}
