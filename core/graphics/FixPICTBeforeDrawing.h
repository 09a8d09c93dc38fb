// The picture fix-up applied before every native picture drawing: the first direct-pixel image
// of a version 2 picture is limited to 8 bits per component.
#pragma once

#include "platform/mac/MacTypes.h"

namespace oldmosa {

// For a handle of more than 100 bytes holding a version 2 picture whose first opcode after the
// header is a clip region (a second clip region right after it is passed over): when the next
// opcode is DirectBitsRect (0x009A), its component size is lowered to 8 when larger. Reads the
// picture in its own (big-endian) order; every offset is checked against the handle's size. The
// handle's lock state is restored.
void FixPICTBeforeDrawing(Handle picture);

}  // namespace oldmosa
