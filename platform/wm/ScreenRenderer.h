// Pictures of what a user would see: the whole screen with its windows, for review.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/wm/WindowServer.h"

namespace wm {

// The main screen: desktop, visible windows back to front with their frames, the menu bar.
std::unique_ptr<gfx::Canvas> RenderScreen(WindowServer& server);
bool SaveScreenPNG(WindowServer& server, const std::string& path);

// Frame colours and drawing shared with hit testing through Window::partRect.
void DrawWindowFrame(gfx::Canvas& screen, const Window& window);

}  // namespace wm
