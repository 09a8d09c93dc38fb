// Regular expressions of the framework over ICU's RegexPattern. A pattern may start with the
// "(?i)" flag for a case-insensitive match. A compiled pattern is shared; each Find or Match
// builds its own matcher, so one object serves several threads at once.
#pragma once

#include <memory>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

constexpr VError VE_MOSA_REGEX_FAILED = MakeVError(kCOMPONENT_MOSA, 1040);  // bad pattern

class VRegexMatcher : public VObject, public IRefCountable {
public:
  // A new matcher (count 1), or null with *outError set when the pattern does not compile.
  static VRegexMatcher* Create(const VString& pattern, VError* outError);
  ~VRegexMatcher() override;

  // True when the pattern occurs in the text at or after the 1-based start position.
  // continueSearch false asks for a match that begins exactly at that position.
  bool Find(const VString& text, int32_t start = 1, bool continueSearch = true,
            VError* outError = nullptr) const;
  // True when the whole text matches the pattern.
  bool IsSamePattern(const VString& text, VError* outError = nullptr) const;
  const VString& GetPattern() const { return fPattern; }

private:
  struct Compiled;
  VRegexMatcher(const VString& pattern, std::unique_ptr<Compiled> compiled);
  VString fPattern;
  std::unique_ptr<Compiled> fCompiled;
};

}  // namespace mosa
