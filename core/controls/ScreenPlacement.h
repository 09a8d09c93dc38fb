// Screen placement of window rectangles: whether a rectangle is reachable on the screens (its
// title strip on some screen, below the menu bar and the design tool bar on the first screen)
// and where an unreachable one goes. Rectangles are global, y growing downwards; the screens are
// the window server's, the first one holding the menu bar.
#pragma once

#include <cstdint>

#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

// The height of the design tool bar (0 when it is hidden or missing), answered by the
// application; without a source the height is 0.
using DesignToolbarHeightSource = int32_t (*)();
void SetDesignToolbarHeightSource(DesignToolbarHeightSource source);
int32_t GetDesignToolbarHeight();

// Whether the rectangle meets the first screen's visible area.
bool IntersectsMainScreen(const Rect& rect);
// Whether the rectangle's top 22 pixels cross some screen's visible area over more than 70
// pixels; on the first screen the strip covered by the design tool bar does not count.
bool IsTitleStripOnScreen(const Rect& rect);
// False unless the title strip is on a screen; true off the first screen; on the first screen,
// true only when the top lies below the menu bar and the design tool bar.
bool IsRectOnScreen(const Rect& rect);
// Leaves a rectangle on the screen alone; else keeps its size (a negative side counts as 20) and
// centres it in the first screen's visible area below the tool bar when it fits, else puts it
// 10 pixels right of and below that area's top-left corner.
void PlaceWindowRect(Rect& rect);

}  // namespace oldmosa
