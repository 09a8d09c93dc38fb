// Cursor calls over the window server's cursor state (nothing is shown on a headless machine).
#pragma once

#include "platform/mac/MacTypes.h"

typedef UInt16 Bits16[16];
struct Cursor {
  Bits16 data;
  Bits16 mask;
  Point hotSpot;
};
static_assert(sizeof(Cursor) == 68, "cursor record is 68 bytes");
typedef Cursor* CursPtr;
typedef CursPtr* CursHandle;
typedef UInt32 ThemeCursor;

// The arrow, shown (hide level 0).
void InitCursor();
// A cursor record in host order (a 'CURS' resource read into memory and swapped by its reader).
void SetCursor(const Cursor* crsr);
void HideCursor();
void ShowCursor();
// Hidden until the mouse moves.
void ObscureCursor();
OSStatus SetThemeCursor(ThemeCursor inCursor);
