// Collators of the framework: the order of texts of one language, through ICU. Variable names
// of the language are ordered and matched with one.
// Not emulated: tailoring options beyond the strength (case is ignored, accents count).
#pragma once

#include <cstdint>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

struct UCollator;

namespace mosa {

using DialectCode = int32_t;

class VCollator : public VObject, public IRefCountable {
public:
  // -1, 0 or 1.
  virtual int32_t CompareString(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB) const = 0;
  // As CompareString, a '@' ending the second text matching any rest of the first.
  virtual int32_t CompareString_Like(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB) const;
  bool EqualString_Like(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB) const {
    return CompareString_Like(a, lenA, b, lenB) == 0;
  }
  virtual DialectCode GetLanguageID() const = 0;
};

class VICUCollator : public VCollator {
public:
  // The collator of the language (an LCID); ICU's root order for a language ICU does not
  // know. Null when ICU cannot make one. The flag and locale of the framework are not used.
  static VICUCollator* Create(DialectCode language, const char* locale = nullptr, int32_t flags = 0);
  ~VICUCollator() override;
  VICUCollator(const VICUCollator&) = delete;
  VICUCollator& operator=(const VICUCollator&) = delete;

  int32_t CompareString(const char16_t* a, int32_t lenA, const char16_t* b, int32_t lenB) const override;
  DialectCode GetLanguageID() const override { return fLanguage; }

private:
  VICUCollator(DialectCode language, UCollator* collator) : fLanguage(language), fCollator(collator) {}
  DialectCode fLanguage;
  UCollator* fCollator;
};

}  // namespace mosa
