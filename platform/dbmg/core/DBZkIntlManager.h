// International settings of a base: ICU collation for text order and '@' wildcard matching.
#pragma once

#include <memory>
#include <string>

#include "platform/mosa/core/VObject.h"

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Collator;
U_NAMESPACE_END

namespace dbmg {

// Collation option bits.
constexpr uint8_t kCollateDiacritical = 1;   // accents count
constexpr uint8_t kCollateCase = 2;          // case counts (with accents)
constexpr uint8_t kWildcardOnlyAtEnds = 4;   // '@' is a wildcard only as first or last character

class CDBZkIntlManager : public mosa::IRefCountable {
public:
  // dialect: an ICU locale name ("" or "root" for the root collation).
  static CDBZkIntlManager* New(const std::string& dialect, uint8_t options = 0, char16_t wildcard = u'@');
  ~CDBZkIntlManager() override;

  const std::string& GetDialect() const { return fDialect; }
  uint8_t GetCollationOptions() const { return fOptions; }
  char16_t GetWildcard() const { return fWildcard; }

  // <0, 0, >0 by the collator; never fails (falls back to code unit order).
  int Compare(const char16_t* a, int32_t la, const char16_t* b, int32_t lb) const;
  int Compare(const std::u16string& a, const std::u16string& b) const {
    return Compare(a.data(), int32_t(a.size()), b.data(), int32_t(b.size()));
  }
  bool Equal(const std::u16string& a, const std::u16string& b) const { return Compare(a, b) == 0; }
  // Sort key of a text: byte keys compare (as unsigned bytes) exactly as Compare orders the texts.
  std::string GetSortKey(const std::u16string& s) const;
  // The same key appended to out; answers its size.
  size_t AppendSortKey(const char16_t* s, size_t n, std::string* out) const;
  // Pattern match: the wildcard stands for any run of characters; the rest compares by the collator.
  // Pieces are compared over the same number of code units (an approximation for expansions).
  bool Matches(const std::u16string& text, const std::u16string& pattern) const;
  bool HasWildcard(const std::u16string& pattern) const;

  // Text that says which collation a file's indexes were built with.
  std::string Signature() const;

private:
  CDBZkIntlManager() = default;
  std::string fDialect;
  uint8_t fOptions = 0;
  char16_t fWildcard = u'@';
  std::unique_ptr<icu::Collator> fCollator;  // only const (thread-safe) calls after construction
};

}  // namespace dbmg
