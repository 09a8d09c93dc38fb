// The name comparison of users and groups: one ICU root collator at primary strength (case and
// accents ignored), whose sort keys order the name index and decide uniqueness.
#include <unicode/ucol.h>

#include "design/toolbox/security/VItemsIndex.h"

namespace {

struct NameCollator {
  UCollator* collator = nullptr;
  NameCollator() {
    UErrorCode status = U_ZERO_ERROR;
    collator = ucol_open("", &status);
    if (U_FAILURE(status)) {
      collator = nullptr;
      return;
    }
    ucol_setStrength(collator, UCOL_PRIMARY);
  }
  ~NameCollator() {
    if (collator != nullptr) ucol_close(collator);
  }
};

}  // namespace

std::string SecurityNameKey(const mosa::VString& name) {
  thread_local NameCollator names;  // collators are not shared across threads
  const auto* text = reinterpret_cast<const UChar*>(name.GetCPointer());
  const int32_t length = name.GetLength();
  if (names.collator == nullptr) return std::string(reinterpret_cast<const char*>(text), size_t(length) * 2);
  std::string key(size_t(length) * 4 + 16, '\0');
  int32_t n = ucol_getSortKey(names.collator, text, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
  if (n > int32_t(key.size())) {
    key.assign(size_t(n), '\0');
    n = ucol_getSortKey(names.collator, text, length, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
  }
  key.resize(n > 0 ? size_t(n) : 0);
  return key;
}
