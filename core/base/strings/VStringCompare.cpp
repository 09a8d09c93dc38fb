// String comparison, search, replacement, placeholders, case change and small utilities.
#include <cstring>

#include "core/base/strings/StringConversion.h"
#include "core/base/strings/VString.h"
#include "core/base/strings/VUniString.h"
#include "core/text/intl/IntlServices.h"

namespace oldmosa {

int32_t VString::Compare(const VString& first, const VString& second, bool exact) {
  StStringLocker lock1(first);
  StStringLocker lock2(second);
  const void* p1 = first.IsNull(kCurrentElement) ? nullptr : lock1.Address();
  const void* p2 = second.IsNull(kCurrentElement) ? nullptr : lock2.Address();
  int32_t l1 = first.GetLength(), l2 = second.GetLength();
  if (first.IsUnicode() && second.IsUnicode())
    return IntlCompareUniStrings(nullptr, static_cast<const char16_t*>(p1), l1, static_cast<const char16_t*>(p2), l2,
                                 exact);
  return IntlCompareStrings(nullptr, p1, l1, first.GetCharSet(), p2, l2, second.GetCharSet(), exact);
}

int32_t VString::CompareWithoutWildcard(const VString& first, const VString& second, bool exact) {
  VIntlMgr* mgr = GetCurrentIntlMgr();
  if (mgr == nullptr) return Compare(first, second, exact);
  bool saved = mgr->fWildcardEnabled;
  mgr->fWildcardEnabled = false;
  int32_t result = Compare(first, second, exact);
  mgr->fWildcardEnabled = saved;
  return result;
}

int32_t VString::CompareTo(const VValue& other) const { return CompareTo(other, false); }

int32_t VString::CompareTo(const VValue& other, bool exact) const {
  if (other.GetValueKind() == kValueKind_String) return Compare(*this, static_cast<const VString&>(other), exact);
  VStr<255> text;
  other.GetString(text, nullptr, kCurrentElement);
  return Compare(*this, text, exact);
}

int32_t VString::CompareToCString(const char* text, int32_t charSet, bool exact) const {
  VText other;
  if (text != nullptr) {
    size_t n = std::strlen(text);
    if (n > size_t(INT32_MAX / 2 - 40)) n = 0;
    other.FromBlock(text, 0, int32_t(n), charSet == kCharSet_Mac ? kCharSet_Mac : kCharSet_Ansi, nullptr);
  }
  return Compare(*this, other, exact);
}

int32_t VString::CompareToUniCString(const char16_t* text, bool exact) const {
  VText other;
  if (text != nullptr) other.AppendUniCString(text);
  return Compare(*this, other, exact);
}

int32_t VString::Find(const VString& pattern, int32_t start, bool exact) const {
  if (!IsUnicode()) {
    VText copy(*this);
    return copy.Find(pattern, start, exact);
  }
  int32_t len = GetLength();
  if (start < 1) start = 1;
  if (len < start) return 0;
  std::vector<char16_t> pat = UnitsOf(pattern);
  int32_t p = int32_t(pat.size());
  if (int64_t(len) < int64_t(p) + start - 1) return 0;
  static const char16_t kEmpty = 0;
  const char16_t* patUnits = pattern.IsNull(kCurrentElement) ? nullptr : (p > 0 ? pat.data() : &kEmpty);
  StStringLocker lock(*this);
  const char16_t* units = lock.Units();
  for (int32_t a = start; len - p + 1 >= a; ++a) {
    if (IntlCompareUniStrings(nullptr, units + a - 1, p, patUnits, p, exact) == 0) return a;
  }
  return 0;
}

bool VString::BeginsWith(const VString& pattern, bool exact) const { return Find(pattern, 1, exact) == 1; }

bool VString::EndsWith(const VString& pattern, bool exact) const {
  int32_t p = pattern.GetLength();
  if (p == 0) return true;
  int32_t s = GetLength() - p + 1;
  return s > 0 && Find(pattern, s, exact) == s;
}

bool VString::ReplaceAll(const VString& pattern, const VString& replacement, int32_t start, int32_t most) {
  // An empty pattern would be found at every start: nothing to replace.
  if (pattern.GetLength() == 0) return false;
  bool edited = false;
  int32_t patternLength = pattern.GetLength();
  int32_t replacementLength = replacement.GetLength();
  for (int32_t i = 0; i < most; ++i) {
    if (GetLength() < start) break;
    int32_t p = Find(pattern, start, false);
    if (p == 0) break;
    Remove(p, patternLength);
    Insert(replacement, p);
    edited = true;
    start = p + replacementLength;
  }
  return edited;
}

namespace {
void DecimalText(int32_t value, char* out) {
  char digits[12];
  int n = 0;
  int64_t v = value;
  bool negative = v < 0;
  if (negative) v = -v;
  do {
    digits[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  int k = 0;
  if (negative) out[k++] = '-';
  while (n > 0) out[k++] = digits[--n];
  out[k] = 0;
}
}  // namespace

void VString::ReplaceArguments(int32_t reserved, std::initializer_list<VStringArgument> arguments) {
  ReplaceArguments(reserved, arguments.begin(), int32_t(arguments.size()));
}

void VString::ReplaceArguments(int32_t, const VStringArgument* arguments, int32_t count) {
  int32_t next = 0;
  int32_t pos = 1;
  while (pos < GetLength()) {
    int32_t p = FindUniChar(u'%', pos, false);
    if (p == 0 || p == GetLength()) break;
    char16_t kind = GetUniChar(p + 1);
    pos = p + 2;
    if (kind == u'%') continue;
    const VStringArgument* arg = next < count ? &arguments[next] : nullptr;
    if (arg == nullptr) continue;  // no argument left: the placeholder stays
    ++next;
    if (kind == u'S' && arg->kind == VStringArgument::kString && arg->string != nullptr) {
      VText text(*arg->string);  // the argument may be this string itself
      Replace(text, p, 2);
      pos = p + text.GetLength();
    } else if (kind == u'd' && arg->kind == VStringArgument::kInteger) {
      char digits[16];
      DecimalText(arg->integer, digits);
      VStr<15> text;
      text.FromCString(digits, kCharSet_Mac);
      Replace(text, p, 2);
      pos = p + text.GetLength();
    } else if (kind == u's' && arg->kind == VStringArgument::kMacCString && arg->cstring != nullptr) {
      VText text;
      text.FromSystemCString(arg->cstring);
      Replace(text, p, 2);
      pos = p + text.GetLength();
    }
  }
}

namespace {
void ChangeCase(VString& s, bool upper, bool variant) {
  int32_t len = s.GetLength();
  if (len <= 0) return;
  if (s.IsUnicode()) {
    StStringLocker lock(s);
    if (upper)
      ToUpperUnits(nullptr, lock.Units(), len, variant);
    else
      ToLowerUnits(nullptr, lock.Units(), len, variant);
    return;
  }
  int64_t units = 2 * int64_t(len) + 1;
  StConversionBuffer buffer(2 * units);
  if (buffer.Data() == nullptr) return;
  s.ToUniCString(buffer.Units(), int32_t(units));
  int32_t n = 0;
  while (buffer.Units()[n] != 0) ++n;
  if (upper)
    ToUpperUnits(nullptr, buffer.Units(), n, variant);
  else
    ToLowerUnits(nullptr, buffer.Units(), n, variant);
  s.FromUniCString(buffer.Units());
}
}  // namespace

void VString::ToUpperCase(bool variant) { ChangeCase(*this, true, variant); }
void VString::ToLowerCase(bool variant) { ChangeCase(*this, false, variant); }

bool VString::StripLeadingChar(uint8_t c) {
  int32_t len = GetLength();
  if (len == 0) return false;
  char16_t first;
  {
    StStringLocker lock(*this);
    first = IsUnicode() ? lock.Units()[0] : char16_t(lock.Bytes()[0]);
  }
  if (first != char16_t(c)) return false;
  SubString(2, len - 1);
  return true;
}

bool VString::CheckTrailingColon(bool append) {
  int32_t len = GetLength();
  if (len > 0 && GetUniChar(len) == u':') return true;
  if (append) AppendByteChar(':', kCharSet_Mac);
  return false;
}

void VString::CopyPStringMax(const uint8_t* source, uint8_t* destination, int32_t size) {
  if (source == nullptr || destination == nullptr || size <= 0) return;
  int32_t n = std::min<int32_t>(source[0], size - 1);
  std::memmove(destination + 1, source + 1, size_t(n));
  destination[0] = uint8_t(n);
}

void VString::PStringToCStringMax(const uint8_t* source, char* destination, int32_t size) {
  if (source == nullptr || destination == nullptr || size <= 0) return;
  int32_t n = std::min<int32_t>(source[0], size - 1);
  std::memmove(destination, source + 1, size_t(n));
  destination[n] = 0;
}

}  // namespace oldmosa
