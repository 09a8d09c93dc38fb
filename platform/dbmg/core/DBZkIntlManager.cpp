// ICU collator wrapper and wildcard matcher.
#include "platform/dbmg/core/DBZkIntlManager.h"

#include <unicode/coll.h>
#include <unicode/locid.h>

#include <vector>

namespace dbmg {

CDBZkIntlManager* CDBZkIntlManager::New(const std::string& dialect, uint8_t options, char16_t wildcard) {
  auto* m = new CDBZkIntlManager();
  m->fDialect = dialect;
  m->fOptions = options;
  m->fWildcard = wildcard;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale loc = (dialect.empty() || dialect == "root") ? icu::Locale::getRoot()
                                                         : icu::Locale::createFromName(dialect.c_str());
  m->fCollator.reset(icu::Collator::createInstance(loc, status));
  if (U_FAILURE(status)) {
    m->fCollator.reset();
  } else {
    icu::Collator::ECollationStrength strength = icu::Collator::PRIMARY;
    if (options & kCollateCase) strength = icu::Collator::TERTIARY;
    else if (options & kCollateDiacritical) strength = icu::Collator::SECONDARY;
    m->fCollator->setStrength(strength);
    status = U_ZERO_ERROR;
    m->fCollator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
  }
  return m;
}

CDBZkIntlManager::~CDBZkIntlManager() = default;

int CDBZkIntlManager::Compare(const char16_t* a, int32_t la, const char16_t* b, int32_t lb) const {
  if (fCollator) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = fCollator->compare(a, la, b, lb, status);
    if (U_SUCCESS(status)) return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
  }
  int32_t n = la < lb ? la : lb;
  for (int32_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

std::string CDBZkIntlManager::GetSortKey(const std::u16string& s) const {
  std::string out;
  AppendSortKey(s.data(), s.size(), &out);
  return out;
}

size_t CDBZkIntlManager::AppendSortKey(const char16_t* s, size_t n, std::string* out) const {
  const size_t at = out->size();
  if (!fCollator) {
    // Code unit order, big-endian bytes.
    out->resize(at + n * 2);
    for (size_t i = 0; i < n; ++i) {
      (*out)[at + 2 * i] = char(s[i] >> 8);
      (*out)[at + 2 * i + 1] = char(s[i] & 0xFF);
    }
    return n * 2;
  }
  // Most keys fit the buffer on the stack: the output grows by the key alone.
  uint8_t buffer[512];
  int32_t got = fCollator->getSortKey(s, int32_t(n), buffer, int32_t(sizeof buffer));
  if (got <= 0) return 0;
  if (size_t(got) <= sizeof buffer) {
    out->append(reinterpret_cast<const char*>(buffer), size_t(got));
    return size_t(got);
  }
  out->resize(at + size_t(got));
  int32_t again = fCollator->getSortKey(s, int32_t(n), reinterpret_cast<uint8_t*>(out->data() + at), got);
  if (again != got) {
    out->resize(at);
    return 0;
  }
  return size_t(got);
}

bool CDBZkIntlManager::HasWildcard(const std::u16string& pattern) const {
  if (fOptions & kWildcardOnlyAtEnds) {
    return !pattern.empty() && (pattern.front() == fWildcard || pattern.back() == fWildcard);
  }
  return pattern.find(fWildcard) != std::u16string::npos;
}

bool CDBZkIntlManager::Matches(const std::u16string& text, const std::u16string& pattern) const {
  // Split the pattern into literal pieces separated by wildcards.
  std::vector<std::u16string> pieces;
  bool leading = false, trailing = false;
  if (fOptions & kWildcardOnlyAtEnds) {
    std::u16string core = pattern;
    if (!core.empty() && core.front() == fWildcard) { leading = true; core.erase(0, 1); }
    if (!core.empty() && core.back() == fWildcard) { trailing = true; core.pop_back(); }
    pieces.push_back(core);
  } else {
    std::u16string cur;
    for (char16_t c : pattern) {
      if (c == fWildcard) { pieces.push_back(cur); cur.clear(); }
      else cur.push_back(c);
    }
    pieces.push_back(cur);
    if (pieces.size() == 1) return Equal(text, pattern);
    leading = true;  // pieces[0] anchors the start; the last anchors the end
    trailing = true;
    // With k wildcards: first piece at start, last at end, middle ones in order.
    const std::u16string& first = pieces.front();
    const std::u16string& last = pieces.back();
    if (first.size() + last.size() > text.size()) return false;
    if (Compare(text.data(), int32_t(first.size()), first.data(), int32_t(first.size())) != 0) return false;
    size_t endStart = text.size() - last.size();
    if (Compare(text.data() + endStart, int32_t(last.size()), last.data(), int32_t(last.size())) != 0) return false;
    size_t pos = first.size();
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
      const std::u16string& p = pieces[i];
      if (p.empty()) continue;
      bool found = false;
      for (size_t s = pos; s + p.size() <= endStart; ++s) {
        if (Compare(text.data() + s, int32_t(p.size()), p.data(), int32_t(p.size())) == 0) {
          pos = s + p.size();
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    return true;
  }
  const std::u16string& core = pieces.front();
  if (!leading && !trailing) return Equal(text, core);
  if (core.size() > text.size()) return false;
  if (leading && trailing) {
    for (size_t s = 0; s + core.size() <= text.size(); ++s) {
      if (Compare(text.data() + s, int32_t(core.size()), core.data(), int32_t(core.size())) == 0) return true;
    }
    return false;
  }
  size_t start = leading ? text.size() - core.size() : 0;
  return Compare(text.data() + start, int32_t(core.size()), core.data(), int32_t(core.size())) == 0;
}

std::string CDBZkIntlManager::Signature() const {
  return fDialect + "/" + std::to_string(int(fOptions));
}

}  // namespace dbmg
