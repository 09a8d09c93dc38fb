// Collators over ICU.
#include "platform/mosa/core/VCollator.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

namespace mosa {

int32_t VCollator::CompareString_Like(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB) const {
  if (lenB >= 1 && b[lenB - 1] == u'@') {
    int32_t prefix = lenB - 1;
    if (lenA < prefix) return CompareString(a, lenA, b, prefix);
    return CompareString(a, prefix, b, prefix);
  }
  return CompareString(a, lenA, b, lenB);
}

VICUCollator* VICUCollator::Create(DialectCode language, const char*, int32_t) {
  char locale[ULOC_FULLNAME_CAPACITY] = {0};
  UErrorCode error = U_ZERO_ERROR;
  if (language > 0) uloc_getLocaleForLCID(uint32_t(language), locale, sizeof locale, &error);
  if (U_FAILURE(error)) locale[0] = 0;
  error = U_ZERO_ERROR;
  UCollator* collator = ucol_open(locale, &error);
  if (U_FAILURE(error) || collator == nullptr) return nullptr;
  ucol_setStrength(collator, UCOL_SECONDARY);
  return new VICUCollator(language, collator);
}

VICUCollator::~VICUCollator() { ucol_close(fCollator); }

int32_t VICUCollator::CompareString(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB) const {
  UCollationResult r = ucol_strcoll(fCollator, reinterpret_cast<const UChar*>(a), lenA < 0 ? 0 : lenA,
                                    reinterpret_cast<const UChar*>(b), lenB < 0 ? 0 : lenB);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

}  // namespace mosa
