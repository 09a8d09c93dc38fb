// Program-wide settings of the text conversions.
#include "core/base/text-conversion/TextConversionSettings.h"

#include "core/text/intl/IntlConversions.h"
#include "core/text/intl/VIntlMgr.h"

namespace oldmosa {

int16_t DefaultCentury = 0;
int16_t DefaultCenturyPivot = 0;

namespace {
VTextConversionSettings gSettings;
}

VTextConversionSettings& GetTextConversionSettings() { return gSettings; }

void ResetTextConversionSettings() { gSettings = VTextConversionSettings(); }

void SetDefaultCentury(int32_t century, bool hasPivot, int32_t pivot) {
  DefaultCentury = century <= 0 ? 0 : int16_t(century > 32767 ? 32767 : century);
  if (hasPivot) {
    int32_t p = pivot % 100;
    DefaultCenturyPivot = int16_t(p < 0 ? 0 : p);
  }
}

void ResetDefaultCentury() {
  DefaultCentury = 0;
  DefaultCenturyPivot = 0;
}

uint8_t SeparatorByte(const std::u16string& separator) {
  if (separator.empty()) return 0;
  char16_t c = separator[0];
  if (c < 0x80) return uint8_t(c);
  VIntlMgr* mgr = GetCurrentIntlMgr();
  if (mgr == nullptr) return 0;
  uint8_t out[4] = {};
  const char16_t* src = &c;
  uint8_t* dst = out;
  if (!IntlUnicodeToBytes(mgr, src, dst, out + sizeof out, 1) || dst == out) return 0;
  return out[0];
}

}  // namespace oldmosa
