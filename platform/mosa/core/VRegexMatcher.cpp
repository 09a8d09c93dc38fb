// Regular expressions over ICU.
#include "platform/mosa/core/VRegexMatcher.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

namespace mosa {

struct VRegexMatcher::Compiled {
  std::unique_ptr<icu::RegexPattern> pattern;
};

namespace {

icu::UnicodeString ToUnicode(const VString& s) {
  return icu::UnicodeString(false, reinterpret_cast<const UChar*>(s.GetCPointer()), s.GetLength());
}

}  // namespace

VRegexMatcher::VRegexMatcher(const VString& pattern, std::unique_ptr<Compiled> compiled)
    : fPattern(pattern), fCompiled(std::move(compiled)) {}

VRegexMatcher::~VRegexMatcher() = default;

VRegexMatcher* VRegexMatcher::Create(const VString& pattern, VError* outError) {
  UErrorCode status = U_ZERO_ERROR;
  UParseError parseError;
  icu::UnicodeString text(reinterpret_cast<const UChar*>(pattern.GetCPointer()), pattern.GetLength());
  std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(text, 0, parseError, status));
  if (U_FAILURE(status) || compiled == nullptr) {
    if (outError) *outError = VE_MOSA_REGEX_FAILED;
    return nullptr;
  }
  if (outError) *outError = VE_OK;
  auto c = std::make_unique<Compiled>();
  c->pattern = std::move(compiled);
  return new VRegexMatcher(pattern, std::move(c));
}

bool VRegexMatcher::Find(const VString& text, int32_t start, bool continueSearch, VError* outError) const {
  if (outError) *outError = VE_OK;
  if (start < 1 || start > text.GetLength() + 1) return false;
  icu::UnicodeString input = ToUnicode(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(fCompiled->pattern->matcher(input, status));
  if (U_FAILURE(status) || m == nullptr) {
    if (outError) *outError = VE_MOSA_REGEX_FAILED;
    return false;
  }
  bool found = continueSearch ? m->find(start - 1, status) : m->lookingAt(start - 1, status);
  if (U_FAILURE(status)) {
    if (outError) *outError = VE_MOSA_REGEX_FAILED;
    return false;
  }
  return found;
}

bool VRegexMatcher::IsSamePattern(const VString& text, VError* outError) const {
  if (outError) *outError = VE_OK;
  icu::UnicodeString input = ToUnicode(text);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::RegexMatcher> m(fCompiled->pattern->matcher(input, status));
  bool found = U_SUCCESS(status) && m != nullptr && m->matches(status);
  if (U_FAILURE(status)) {
    if (outError) *outError = VE_MOSA_REGEX_FAILED;
    return false;
  }
  return found;
}

}  // namespace mosa
