// Reading 'CURS' data.
#include "platform/wm/Cursor.h"

namespace wm {

bool CursorImage::FromCURS(const uint8_t* bytes, size_t size, CursorImage* out) {
  if (!bytes || size < 68 || !out) return false;
  CursorImage c;
  for (int i = 0; i < 16; ++i) {
    c.data[i] = uint16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    c.mask[i] = uint16_t(bytes[32 + 2 * i] << 8 | bytes[32 + 2 * i + 1]);
  }
  c.hotSpot.v = int16_t(bytes[64] << 8 | bytes[65]);
  c.hotSpot.h = int16_t(bytes[66] << 8 | bytes[67]);
  *out = c;
  return true;
}

}  // namespace wm
