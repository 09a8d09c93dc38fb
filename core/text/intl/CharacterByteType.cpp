// Byte types of two-byte scripts from the converter's lead-byte flags.
#include "core/text/intl/CharacterByteType.h"

#include "core/text/intl/VIntlConverterData.h"
#include "core/text/intl/VIntlMgr.h"

namespace oldmosa {

int16_t CharacterByteType(const uint8_t* text, int32_t offset, int16_t script) {
  if (text == nullptr || offset < 0) return smSingleByte;
  VIntlMgr* mgr = GetCurrentIntlMgr();
  VIntlConverterData* cd = mgr != nullptr ? mgr->fConverterData : nullptr;
  if (cd == nullptr || !cd->IsDoubleByte() || cd->fFormat == 1 || cd->fMacLeadBytes == nullptr)
    return smSingleByte;
  const uint8_t* lead = cd->fMacLeadBytes;
  int32_t i = 0;
  while (i < offset) {
    if (lead[text[i]] == 1) {
      if (i + 1 == offset) return smLastByte;
      i += 2;
    } else {
      ++i;
    }
  }
  return lead[text[offset]] == 1 ? smFirstByte : smSingleByte;
}

}  // namespace oldmosa
