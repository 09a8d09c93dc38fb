// Look colours and fonts, the look handlers and the line-dash list.
#include "core/base/system/LookRoutines.h"

#include "core/controls/VLookHandler.h"

namespace oldmosa {

namespace {

// Grey levels of indexes 0 to 10, then the pure colours of 11 to 16 (packed 0x00BBGGRR).
constexpr uint8_t kGreys[11] = {255, 230, 204, 179, 153, 128, 104, 77, 52, 26, 0};
constexpr uint32_t kColors[6] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF0FFF, 0xFFFF00};

}  // namespace

uint32_t GetBuiltInLookColor(int32_t index) {
  if (index >= 0 && index <= 10) {
    const uint32_t g = kGreys[index];
    return g | (g << 8) | (g << 16);
  }
  if (index >= 11 && index <= 16) return kColors[index - 11];
  return 0xFFFFFFFF;
}

uint32_t GetLookColor(int32_t index) {
  if (VLookHandler* look = GetDefaultLookHandler()) return look->GetColor(index);
  return GetBuiltInLookColor(index);
}

bool GetSystemLookFont(void* port, int32_t index, uint8_t* name, int16_t* size, uint8_t* bold, uint8_t* italic) {
  VLookHandler* look = GetDefaultLookHandler();
  return look != nullptr && look->GetFont(port, index, name, size, bold, italic);
}

VLookHandler* GetLookHandler(int32_t number) {
  if (gLookHandlers == nullptr) return nullptr;
  if (number < 1 || number > kLookCount) number = 6;
  return gLookHandlers->handlers[number];
}

VLineDashList* GetLineDashList() { return gLookHandlers != nullptr ? gLookHandlers->lineDashes : nullptr; }

void SetGWorldPort(CGrafPtr port) { SetGWorld(port, nullptr); }

}  // namespace oldmosa
