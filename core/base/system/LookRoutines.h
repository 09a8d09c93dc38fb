// Routines of the library that answer from the current look: colours, theme fonts, the look
// handlers and the line-dash list; and the port setter of the graphics worlds.
#pragma once

#include <cstdint>

#include "platform/mac/quickdraw/QuickDraw.h"

namespace oldmosa {

class VLookHandler;
class VLineDashList;

// The colour of the index (packed 0x00BBGGRR): the default look handler's colour, else (before
// start-up) the built-in table.
uint32_t GetLookColor(int32_t index);
// The built-in table: 0 to 10 greys from white to black, 11 to 16 pure colours, else 0xFFFFFFFF.
uint32_t GetBuiltInLookColor(int32_t index);
// The default look handler's font of the index; false before start-up.
bool GetSystemLookFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic);
// The handler of look n (1 to 7); any other number gives look 6. Null before start-up.
VLookHandler* GetLookHandler(int32_t number);
// The library's line-dash list; null before start-up.
VLineDashList* GetLineDashList();

// Makes the graphics world the current port, with no device.
void SetGWorldPort(CGrafPtr port);

}  // namespace oldmosa
