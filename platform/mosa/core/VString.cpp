// The framework's string: buffer sharing, editing, conversions, comparisons.
#include "platform/mosa/core/VString.h"

#include "platform/mosa/core/VTextConverters.h"

#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/ucol.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace mosa {

struct VStringBuffer {
  std::atomic<int32_t> refs;
  int32_t capacity;
  UniChar* Units() { return reinterpret_cast<UniChar*>(this + 1); }
};

namespace {

const UniChar kEmptyUnits[1] = {0};

VStringBuffer* NewBuffer(int32_t capacity) {
  if (capacity < 0) return nullptr;
  // One unit more than the capacity: the text is always followed by a 0 unit.
  void* p = ::operator new(sizeof(VStringBuffer) + (size_t(capacity) + 1) * sizeof(UniChar), std::nothrow);
  if (p == nullptr) return nullptr;
  auto* b = new (p) VStringBuffer;
  b->refs.store(1, std::memory_order_relaxed);
  b->capacity = capacity;
  return b;
}

void RetainBuf(VStringBuffer* b) {
  if (b) b->refs.fetch_add(1, std::memory_order_relaxed);
}

void ReleaseBuf(VStringBuffer* b) {
  if (b && b->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    b->~VStringBuffer();
    ::operator delete(b);
  }
}

// ICU converter name of a character set; null for an unknown set.
const char* ConverterName(CharSet cs) { return VTextConverters::GetICUName(cs); }

std::u16string DecodeBytes(const char* bytes, size_t n, CharSet cs) {
  std::u16string out;
  if (n == 0 || bytes == nullptr) return out;
  const char* name = ConverterName(cs);
  if (name == nullptr) name = "UTF-8";
  UErrorCode st = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name, &st);
  if (U_FAILURE(st)) return out;
  if (n > size_t(std::numeric_limits<int32_t>::max() / 2)) {
    ucnv_close(conv);
    return out;
  }
  out.resize(n * 2 + 2);
  st = U_ZERO_ERROR;
  int32_t len = ucnv_toUChars(conv, out.data(), int32_t(out.size()), bytes, int32_t(n), &st);
  ucnv_close(conv);
  if (U_FAILURE(st) && st != U_STRING_NOT_TERMINATED_WARNING) return {};
  out.resize(size_t(len));
  return out;
}

// Encodes units; answers false when a character could not be represented.
bool EncodeUnits(const UniChar* units, int32_t n, CharSet cs, std::string& out) {
  out.clear();
  if (n == 0) return true;
  const char* name = ConverterName(cs);
  if (name == nullptr) return false;
  UErrorCode st = U_ZERO_ERROR;
  UConverter* conv = ucnv_open(name, &st);
  if (U_FAILURE(st)) return false;
  bool lossless = true;
  // Stop on unmappable characters to learn about them, then substitute.
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &st);
  int64_t room = (int64_t(n) + 10) * 2 * ucnv_getMaxCharSize(conv);
  if (room > std::numeric_limits<int32_t>::max()) {
    ucnv_close(conv);
    return false;
  }
  int32_t cap = int32_t(room);
  out.resize(size_t(cap));
  st = U_ZERO_ERROR;
  int32_t len = ucnv_fromUChars(conv, out.data(), cap, reinterpret_cast<const UChar*>(units), n, &st);
  if (st == U_INVALID_CHAR_FOUND || st == U_ILLEGAL_CHAR_FOUND) {
    lossless = false;
    ucnv_reset(conv);
    st = U_ZERO_ERROR;
    ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &st);
    st = U_ZERO_ERROR;
    len = ucnv_fromUChars(conv, out.data(), cap, reinterpret_cast<const UChar*>(units), n, &st);
  }
  ucnv_close(conv);
  if (U_FAILURE(st) && st != U_STRING_NOT_TERMINATED_WARNING) {
    out.clear();
    return false;
  }
  out.resize(size_t(len));
  return lossless;
}

// Text of the comparisons: code points with the original unit index of each.
struct Folded {
  std::vector<UChar32> cp;
  std::vector<int32_t> origin;  // 0-based unit index where the code point's source starts
};

const icu::Normalizer2* NFD() {
  UErrorCode st = U_ZERO_ERROR;
  return icu::Normalizer2::getNFDInstance(st);
}

// Strict: canonical decomposition, format characters dropped. Not strict: also combining
// marks dropped and case folded, so case and accents do not count.
Folded Fold(const UniChar* s, int32_t n, bool diacritical) {
  Folded f;
  f.cp.reserve(size_t(n));
  f.origin.reserve(size_t(n));
  const icu::Normalizer2* nfd = NFD();
  int32_t i = 0;
  while (i < n) {
    int32_t start = i;
    if (s[i] < 0x80) {  // ASCII: no decomposition, no format character
      UChar32 c = s[i++];
      if (!diacritical && c >= 'A' && c <= 'Z') c += 32;
      f.cp.push_back(c);
      f.origin.push_back(start);
      continue;
    }
    UChar32 c;
    U16_NEXT(s, i, n, c);
    if (u_charType(c) == U_FORMAT_CHAR) continue;
    icu::UnicodeString dec;
    if (nfd != nullptr && nfd->getDecomposition(c, dec)) {
      for (int32_t k = 0; k < dec.length();) {
        UChar32 d = dec.char32At(k);
        k += U16_LENGTH(d);
        if (!diacritical) {
          if (u_charType(d) == U_NON_SPACING_MARK) continue;
          d = u_foldCase(d, U_FOLD_CASE_DEFAULT);
        }
        f.cp.push_back(d);
        f.origin.push_back(start);
      }
    } else {
      if (!diacritical) {
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        c = u_foldCase(c, U_FOLD_CASE_DEFAULT);
      }
      f.cp.push_back(c);
      f.origin.push_back(start);
    }
  }
  return f;
}

// Units without format characters (what the collator sees).
std::u16string WithoutFormatChars(const UniChar* s, int32_t n) {
  std::u16string out;
  out.reserve(size_t(n));
  int32_t i = 0;
  while (i < n) {
    int32_t start = i;
    UChar32 c;
    U16_NEXT(s, i, n, c);
    if (u_charType(c) == U_FORMAT_CHAR) continue;
    out.append(s + start, size_t(i - start));
  }
  return out;
}

// One root collator per strength and thread (collators are not shared across threads).
UCollator* RootCollator(bool diacritical) {
  struct Holder {
    UCollator* c = nullptr;
    ~Holder() { if (c) ucol_close(c); }
  };
  thread_local Holder strict, loose;
  Holder& h = diacritical ? strict : loose;
  if (h.c == nullptr) {
    UErrorCode st = U_ZERO_ERROR;
    h.c = ucol_open("", &st);
    if (U_FAILURE(st)) {
      h.c = nullptr;
      return nullptr;
    }
    ucol_setStrength(h.c, diacritical ? UCOL_TERTIARY : UCOL_PRIMARY);
  }
  return h.c;
}

CompareResult CompareCodePoints(const std::vector<UChar32>& a, const std::vector<UChar32>& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? CR_SMALLER : CR_BIGGER;
  }
  if (a.size() == b.size()) return CR_EQUAL;
  return a.size() < b.size() ? CR_SMALLER : CR_BIGGER;
}

// Whether folded positions [k, k + n) cover whole characters of the source: a match may not
// take the base letter of "é" without its accent.
bool OnCharBoundaries(const Folded& s, size_t k, size_t n) {
  if (k > 0 && k < s.origin.size() && s.origin[k - 1] == s.origin[k]) return false;
  size_t last = k + n;
  if (n > 0 && last < s.origin.size() && s.origin[last] == s.origin[last - 1]) return false;
  return true;
}

// First match of pattern p in subject s at or after folded index from; -1 when none.
int32_t FindFolded(const Folded& s, const Folded& p, size_t from) {
  if (p.cp.empty()) return from <= s.cp.size() ? int32_t(from) : -1;
  if (s.cp.size() < p.cp.size()) return -1;
  for (size_t i = from; i + p.cp.size() <= s.cp.size(); ++i) {
    if (std::equal(p.cp.begin(), p.cp.end(), s.cp.begin() + ptrdiff_t(i)) && OnCharBoundaries(s, i, p.cp.size()))
      return int32_t(i);
  }
  return -1;
}

constexpr UChar32 kWildChar = '@';

// Anchored match with '@' standing for any run; iterative with one backtrack point. With
// origins, a run starts and ends on character boundaries (it never takes an accent alone).
bool MatchLike(const std::vector<UChar32>& s, const std::vector<UChar32>& p,
               const std::vector<int32_t>* origin = nullptr) {
  auto boundary = [&](size_t i) {
    return origin == nullptr || i == 0 || i >= s.size() || (*origin)[i - 1] != (*origin)[i];
  };
  size_t i = 0, j = 0, starJ = SIZE_MAX, starI = 0;
  while (i < s.size()) {
    bool advanced = false;
    if (j < p.size() && p[j] == kWildChar) {
      if (boundary(i)) {
        starJ = j++;
        starI = i;
        advanced = true;
      }
    } else if (j < p.size() && p[j] == s[i]) {
      ++i;
      ++j;
      advanced = true;
    }
    if (advanced) continue;
    if (starJ == SIZE_MAX) return false;
    j = starJ + 1;
    do {
      i = ++starI;
    } while (i < s.size() && !boundary(i));
  }
  while (j < p.size() && p[j] == kWildChar) ++j;
  return j == p.size();
}

bool IsWhite(UniChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0xA0; }

bool IsKeyChar(UniChar c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-' || c == '.';
}

bool IsDigit(UniChar c) { return c >= '0' && c <= '9'; }

// Index of the first number of the text: its sign, or its first digit; n when there is none.
int32_t FirstNumber(const UniChar* s, int32_t n, bool allowPoint) {
  for (int32_t i = 0; i < n; ++i) {
    if (IsDigit(s[i])) return i;
    bool pointDigit = allowPoint && s[i] == '.' && i + 1 < n && IsDigit(s[i + 1]);
    if (pointDigit) return i;
    if ((s[i] == '-' || s[i] == '+') && i + 1 < n &&
        (IsDigit(s[i + 1]) || (allowPoint && s[i + 1] == '.' && i + 2 < n && IsDigit(s[i + 2]))))
      return i;
  }
  return n;
}

// The first decimal integer of the text (with a sign directly before it), clamped to the range.
int64_t ParseInteger(const UniChar* s, int32_t n, int64_t lo, int64_t hi) {
  int32_t i = FirstNumber(s, n, false);
  bool neg = false;
  if (i < n && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  uint64_t v = 0;
  bool overflow = false;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) {
    unsigned d = unsigned(s[i] - '0');
    if (v > (UINT64_MAX - d) / 10) overflow = true; else v = v * 10 + d;
  }
  if (neg) {
    if (overflow || v > uint64_t(-(lo + 1)) + 1) return lo;
    return v == 0 ? 0 : -int64_t(v - 1) - 1;
  }
  if (overflow || v > uint64_t(hi)) return hi;
  return int64_t(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction and buffer

VString::VString() = default;

VString::VString(const char* utf8) { if (utf8) FromUTF8(utf8); }

VString::VString(const char* bytes, size_t n, CharSet cs) { FromBlock(bytes, n, cs); }

VString::VString(const UniChar* units, size_t n) {
  if (n <= size_t(std::numeric_limits<int32_t>::max())) FromUniChars(units, int32_t(n));
}

VString::VString(const char16_t* units) { FromUniCString(units); }

VString::VString(std::u16string_view units) : VString(units.data(), units.size()) {}

VString::VString(const wchar_t* text) : VString(text ? wcslen(text) : 0, text) {}

VString::VString(size_t n, const wchar_t* text) {
  for (size_t i = 0; i < n && text; ++i) {
    char32_t c = char32_t(text[i]);
    if (c > 0xFFFF) {
      AppendUniChar(UniChar(U16_LEAD(c)));
      AppendUniChar(UniChar(U16_TRAIL(c)));
    } else {
      AppendUniChar(UniChar(c));
    }
  }
}

VString::VString(const VString& other) : VValueSingle(other), fBuffer(other.fBuffer), fLength(other.fLength) {
  RetainBuf(fBuffer);
}

VString::VString(VString&& other) noexcept
    : VValueSingle(other), fBuffer(other.fBuffer), fLength(other.fLength) {
  other.fBuffer = nullptr;
  other.fLength = 0;
}

VString& VString::operator=(const VString& other) {
  if (this != &other) {
    RetainBuf(other.fBuffer);
    ReleaseBuf(fBuffer);
    fBuffer = other.fBuffer;
    fLength = other.fLength;
    fIsNull = other.fIsNull;
  }
  return *this;
}

VString& VString::operator=(VString&& other) noexcept {
  if (this != &other) {
    ReleaseBuf(fBuffer);
    fBuffer = other.fBuffer;
    fLength = other.fLength;
    fIsNull = other.fIsNull;
    other.fBuffer = nullptr;
    other.fLength = 0;
  }
  return *this;
}

VString::~VString() { ReleaseBuf(fBuffer); }

const VValueInfo* VString::GetValueInfo() const {
  static const VValueInfo_default<VString, VK_STRING> sInfo;
  return &sInfo;
}

namespace {
const bool sStringKindRegistered = (VValueInfo::Register(VString().GetValueInfo()), true);
}

void VString::Adopt(VStringBuffer* b, int32_t length) {
  ReleaseBuf(fBuffer);
  fBuffer = b;
  fLength = length;
}

UniChar* VString::MutableUnits(int32_t needed) {
  if (needed < 0) return nullptr;
  bool unique = fBuffer != nullptr && fBuffer->refs.load(std::memory_order_acquire) == 1;
  if (unique && fBuffer->capacity >= needed) return fBuffer->Units();
  int64_t cap = std::max<int64_t>(needed, 16);
  if (fBuffer != nullptr && needed > fLength) cap = std::max<int64_t>(cap, int64_t(fLength) + fLength / 2);
  if (cap > std::numeric_limits<int32_t>::max() / 2) cap = needed;
  VStringBuffer* b = NewBuffer(int32_t(cap));
  if (b == nullptr) return nullptr;
  // The new buffer keeps the text (as much as fits) followed by a 0 unit.
  int32_t keep = int32_t(std::min<int64_t>(fLength, cap));
  if (keep > 0) std::memcpy(b->Units(), GetCPointer(), size_t(keep) * sizeof(UniChar));
  b->Units()[keep] = 0;
  ReleaseBuf(fBuffer);
  fBuffer = b;
  fLength = keep;
  return b->Units();
}

bool VString::EnsureSize(int32_t n) { return MutableUnits(std::max(n, fLength)) != nullptr; }

const UniChar* VString::GetCPointer() const { return fBuffer ? fBuffer->Units() : kEmptyUnits; }

UniChar VString::GetUniChar(int32_t pos1) const {
  return (pos1 >= 1 && pos1 <= fLength) ? GetCPointer()[pos1 - 1] : 0;
}

std::atomic<int32_t> __VInlineString_tag{1};

namespace {
VStringBuffer* BufferOfUnits(const UniChar* units) {
  return units ? reinterpret_cast<VStringBuffer*>(const_cast<UniChar*>(units)) - 1 : nullptr;
}
}  // namespace

UniChar* VString::RetainBuffer(int32_t* outLength, int32_t* outCapacity) const {
  if (outLength) *outLength = fBuffer ? fLength : 0;
  if (outCapacity) *outCapacity = fBuffer ? fBuffer->capacity : 0;
  if (fBuffer == nullptr) return nullptr;
  RetainBuf(fBuffer);
  return fBuffer->Units();
}

void VString::ReleaseBuffer(UniChar* units) { ReleaseBuf(BufferOfUnits(units)); }

UniChar* VString::AllocateBuffer(int32_t capacity) {
  VStringBuffer* b = NewBuffer(capacity);
  if (b == nullptr) return nullptr;
  b->Units()[0] = 0;
  return b->Units();
}

bool VString::IsBufferShared(const UniChar* units) {
  VStringBuffer* b = BufferOfUnits(units);
  return b != nullptr && b->refs.load(std::memory_order_acquire) > 1;
}

VString::VString(const VInlineString& record) {
  VStringBuffer* b = BufferOfUnits(record.fString);
  if (b == nullptr || record.fLength <= 0) return;
  RetainBuf(b);
  fBuffer = b;
  fLength = std::min(record.fLength, b->capacity);
}

UniChar* VString::GetCPointerForWrite(int32_t* outCapacity) {
  bool unique = fBuffer != nullptr && fBuffer->refs.load(std::memory_order_acquire) == 1;
  if (outCapacity) *outCapacity = unique ? fBuffer->capacity : 0;
  return unique ? fBuffer->Units() : nullptr;
}

void VString::Validate(int32_t length) {
  if (fBuffer == nullptr) return;
  if (length < 0) length = 0;
  if (length > fBuffer->capacity) length = fBuffer->capacity;
  fLength = length;
  fBuffer->Units()[length] = 0;
  fIsNull = false;
}

void VString::Truncate(int32_t n) {
  if (n < 0 || n >= fLength) return;
  if (n == 0) {
    Clear();
    return;
  }
  UniChar* u = MutableUnits(n);
  if (u == nullptr) return;
  fLength = n;
  u[n] = 0;
}

void VString::Clear() {
  ReleaseBuf(fBuffer);
  fBuffer = nullptr;
  fLength = 0;
  fIsNull = false;
}

void VString::SetNull(bool isNull) {
  if (isNull) Clear();
  fIsNull = isNull;
}

// ---------------------------------------------------------------------------------------------
// Setting

void VString::FromString(const VString& s) {
  if (this == &s) return;
  RetainBuf(s.fBuffer);
  Adopt(s.fBuffer, s.fLength);
  fIsNull = s.fIsNull;
}

VString& VString::FromUniChars(const UniChar* units, int32_t n) {
  fIsNull = false;
  if (units == nullptr || n <= 0) {
    Clear();
    return *this;
  }
  // A buffer held by nobody else and of about the right size is written over (units may lie in it).
  if (fBuffer != nullptr && fBuffer->capacity >= n && fBuffer->capacity <= 2 * int64_t(n) + 64 &&
      fBuffer->refs.load(std::memory_order_acquire) == 1) {
    std::memmove(fBuffer->Units(), units, size_t(n) * sizeof(UniChar));
    fBuffer->Units()[n] = 0;
    fLength = n;
    return *this;
  }
  VStringBuffer* b = NewBuffer(n);
  if (b == nullptr) {
    Clear();
    return *this;
  }
  std::memcpy(b->Units(), units, size_t(n) * sizeof(UniChar));
  b->Units()[n] = 0;
  Adopt(b, n);
  return *this;
}

VString& VString::FromUniCString(const UniChar* units) {
  int32_t n = 0;
  if (units) while (units[n] != 0 && n < std::numeric_limits<int32_t>::max()) ++n;
  return FromUniChars(units, n);
}

VString& VString::FromUniChar(UniChar c) { return FromUniChars(&c, 1); }

VString& VString::FromUTF8(std::string_view utf8) { return FromBlock(utf8.data(), utf8.size(), VTC_UTF_8); }

VString& VString::SetFromCString(const char* bytes, CharSet cs) {
  return FromBlock(bytes, bytes ? std::strlen(bytes) : 0, cs);
}

VString& VString::FromBlock(const void* bytes, size_t n, CharSet cs) {
  std::u16string u = DecodeBytes(static_cast<const char*>(bytes), n, cs);
  return FromUniChars(u.data(), int32_t(u.size()));
}

VString& VString::FromPString(const uint8_t* p, CharSet cs) {
  if (p == nullptr) return FromUniChars(nullptr, 0);
  return FromBlock(p + 1, p[0], cs);
}

VString& VString::FromHexLong(uint64_t v, bool prettyFormatting) {
  char buf[24];
  if (prettyFormatting)
    std::snprintf(buf, sizeof buf, "0x%016llX", static_cast<unsigned long long>(v));
  else
    std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return FromUTF8(buf);
}

VString& VString::FromOsType(uint32_t type) {
  char b[4] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
  return FromBlock(b, 4, VTC_MacOSAnsi);
}

void VString::FromBoolean(bool v) { FromUTF8(v ? "true" : "false"); }

void VString::FromLong(int32_t v) { FromLong8(v); }

void VString::FromLong8(int64_t v) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  FromUTF8(std::string_view(buf, size_t(r.ptr - buf)));
}

// Shortest text that reads back as the same double ("C" locale).
void VString::FromReal(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  FromUTF8(std::string_view(buf, size_t(r.ptr - buf)));
}

// ---------------------------------------------------------------------------------------------
// Editing

VString& VString::AppendUniChars(const UniChar* units, int32_t n) {
  fIsNull = false;
  if (units == nullptr || n <= 0) return *this;
  if (n > std::numeric_limits<int32_t>::max() - fLength) return *this;
  // units may point into our own buffer: keep it alive while growing.
  VStringBuffer* keep = fBuffer;
  RetainBuf(keep);
  UniChar* d = MutableUnits(fLength + n);
  if (d != nullptr) {
    std::memmove(d + fLength, units, size_t(n) * sizeof(UniChar));
    fLength += n;
    d[fLength] = 0;
  }
  ReleaseBuf(keep);
  return *this;
}

VString& VString::AppendString(const VString& s) {
  if (fLength == 0 && !s.IsEmpty()) {
    FromString(s);
    fIsNull = false;
    return *this;
  }
  return AppendUniChars(s.GetCPointer(), s.fLength);
}

VString& VString::AppendCString(const char* utf8) { return AppendString(VString(utf8)); }

VString& VString::AppendUniChar(UniChar c) { return AppendUniChars(&c, 1); }

VString& VString::AppendLong(int32_t v) { return AppendLong8(v); }

VString& VString::AppendLong8(int64_t v) {
  VString t;
  t.FromLong8(v);
  return AppendString(t);
}

VString& VString::AppendReal(double v) {
  VString t;
  t.FromReal(v);
  return AppendString(t);
}

VString& VString::Replace(const VString& s, int32_t pos1, int32_t count) {
  fIsNull = false;
  if (pos1 < 1) pos1 = 1;
  if (pos1 > fLength + 1) pos1 = fLength + 1;
  int32_t start = pos1 - 1;
  if (count < 0) count = 0;
  count = std::min(count, fLength - start);
  int64_t newLen = int64_t(fLength) - count + s.fLength;
  if (newLen > std::numeric_limits<int32_t>::max()) return *this;
  std::u16string tmp(View().substr(0, size_t(start)));
  tmp.append(s.View());
  tmp.append(View().substr(size_t(start + count)));
  return FromUniChars(tmp.data(), int32_t(tmp.size()));
}

VString& VString::Insert(const VString& s, int32_t pos1) { return Replace(s, pos1, 0); }

VString& VString::Insert(UniChar c, int32_t pos1) { return Replace(VString(&c, 1), pos1, 0); }

VString& VString::Remove(int32_t pos1, int32_t count) { return Replace(VString(), pos1, count); }

VString& VString::SubString(int32_t pos1, int32_t count) {
  VString t;
  GetSubString(pos1, count, t);
  *this = t;
  fIsNull = false;
  return *this;
}

void VString::GetSubString(int32_t pos1, int32_t count, VString& out) const {
  if (pos1 < 1 || pos1 > fLength || count <= 0) {
    out.Clear();
    return;
  }
  count = std::min(count, fLength - pos1 + 1);
  if (pos1 == 1 && count == fLength) {
    out.FromString(*this);
    out.fIsNull = false;
    return;
  }
  out.FromUniChars(GetCPointer() + pos1 - 1, count);
}

// ---------------------------------------------------------------------------------------------
// Numbers

int32_t VString::GetLong() const {
  return int32_t(ParseInteger(GetCPointer(), fLength, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()));
}

int64_t VString::GetLong8() const {
  return ParseInteger(GetCPointer(), fLength, std::numeric_limits<int64_t>::min(),
                      std::numeric_limits<int64_t>::max());
}

// The first number of the text ("C" locale, '.' decimal point, exponent allowed); 0 when none.
double VString::GetReal() const {
  int32_t i = FirstNumber(GetCPointer(), fLength, true);
  std::string s;
  for (int32_t k = i; k < fLength && GetCPointer()[k] < 0x80; ++k) s += char(GetCPointer()[k]);
  size_t at = (!s.empty() && s[0] == '+') ? 1 : 0;
  double v = 0;
  if (at < s.size() && s[at] == '.') {  // from_chars wants a digit before the point
    s.insert(at, 1, '0');
  } else if (at + 1 < s.size() && s[at] == '-' && s[at + 1] == '.') {
    s.insert(at + 1, 1, '0');
  }
  auto r = std::from_chars(s.data() + at, s.data() + s.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) return 0;
  return v;
}

// "true" or "yes" (any case), or a text that begins with a non-zero number.
bool VString::GetBoolean() const {
  VString t(*this);
  t.RemoveWhiteSpaces(true, true);
  if (t.EqualToString(VString("true"), false) || t.EqualToString(VString("yes"), false)) return true;
  if (t.IsEmpty() || FirstNumber(t.GetCPointer(), t.fLength, false) != 0) return false;
  return t.GetLong8() != 0;
}

// ---------------------------------------------------------------------------------------------
// Comparing and searching

bool VString::EqualToUSASCIICString(const char* ascii) const {
  size_t n = ascii ? std::strlen(ascii) : 0;
  if (n != size_t(fLength)) return false;
  const UniChar* u = GetCPointer();
  for (size_t i = 0; i < n; ++i) {
    if (uint8_t(ascii[i]) > 0x7F || u[i] != UniChar(uint8_t(ascii[i]))) return false;
  }
  return true;
}

namespace {
bool IsPlainASCII(const UniChar* u, int32_t n) {
  for (int32_t i = 0; i < n; ++i)
    if (u[i] >= 0x80) return false;
  return true;
}
UniChar LowerASCII(UniChar c) { return (c >= 'A' && c <= 'Z') ? UniChar(c + 32) : c; }
}  // namespace

bool VString::EqualToString(const VString& s, bool diacritical) const {
  if (fBuffer == s.fBuffer && fLength == s.fLength) return true;
  const UniChar* a = GetCPointer();
  const UniChar* b = s.GetCPointer();
  if (IsPlainASCII(a, fLength) && IsPlainASCII(b, s.fLength)) {  // no marks, no format characters
    if (fLength != s.fLength) return false;
    for (int32_t i = 0; i < fLength; ++i)
      if (diacritical ? a[i] != b[i] : LowerASCII(a[i]) != LowerASCII(b[i])) return false;
    return true;
  }
  return Fold(a, fLength, diacritical).cp == Fold(b, s.fLength, diacritical).cp;
}

// Collation order of the root locale (tertiary when strict, primary otherwise); texts the
// collator finds equal but that differ after folding are ordered by code point, so that
// CR_EQUAL agrees with EqualToString.
CompareResult VString::CompareToString(const VString& s, bool diacritical) const {
  if (EqualToString(s, diacritical)) return CR_EQUAL;
  std::u16string a = WithoutFormatChars(GetCPointer(), fLength);
  std::u16string b = WithoutFormatChars(s.GetCPointer(), s.fLength);
  if (UCollator* c = RootCollator(diacritical)) {
    UCollationResult r = ucol_strcoll(c, reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                                      reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()));
    if (r == UCOL_LESS) return CR_SMALLER;
    if (r == UCOL_GREATER) return CR_BIGGER;
  }
  return CompareCodePoints(Fold(GetCPointer(), fLength, diacritical).cp,
                           Fold(s.GetCPointer(), s.fLength, diacritical).cp);
}

CompareResult VString::CompareToCString(const char* utf8, bool diacritical) const {
  return CompareToString(VString(utf8), diacritical);
}

CompareResult VString::CompareToSameKind(const VValue* other, bool diacritical) const {
  const auto* s = dynamic_cast<const VString*>(other);
  if (s == nullptr) return CR_UNRELEVANT;
  return CompareToString(*s, diacritical);
}

int32_t VString::Find(const VString& s, int32_t startPos1, bool diacritical) const {
  if (startPos1 < 1) startPos1 = 1;
  if (startPos1 > fLength + 1) return 0;
  Folded a = Fold(GetCPointer(), fLength, diacritical);
  Folded p = Fold(s.GetCPointer(), s.fLength, diacritical);
  size_t from = 0;
  while (from < a.origin.size() && a.origin[from] < startPos1 - 1) ++from;
  int32_t k = FindFolded(a, p, from);
  if (k < 0) return 0;
  if (size_t(k) == a.cp.size()) return p.cp.empty() ? startPos1 : 0;
  return a.origin[size_t(k)] + 1;
}

int32_t VString::FindUniChar(UniChar c, int32_t startPos1, bool backwards) const {
  const UniChar* u = GetCPointer();
  if (backwards) {
    for (int32_t i = std::min(startPos1, fLength); i >= 1; --i)
      if (u[i - 1] == c) return i;
    return 0;
  }
  for (int32_t i = std::max(startPos1, 1); i <= fLength; ++i)
    if (u[i - 1] == c) return i;
  return 0;
}

bool VString::BeginsWith(const VString& s, bool diacritical) const {
  Folded a = Fold(GetCPointer(), fLength, diacritical);
  Folded p = Fold(s.GetCPointer(), s.fLength, diacritical);
  return p.cp.size() <= a.cp.size() && std::equal(p.cp.begin(), p.cp.end(), a.cp.begin()) &&
         OnCharBoundaries(a, 0, p.cp.size());
}

bool VString::EndsWith(const VString& s, bool diacritical) const {
  Folded a = Fold(GetCPointer(), fLength, diacritical);
  Folded p = Fold(s.GetCPointer(), s.fLength, diacritical);
  return p.cp.size() <= a.cp.size() && std::equal(p.cp.rbegin(), p.cp.rend(), a.cp.rbegin()) &&
         OnCharBoundaries(a, a.cp.size() - p.cp.size(), p.cp.size());
}

bool VString::EqualToString_Like(const VString& pattern, bool diacritical) const {
  // The same units match themselves, a wildcard matching its own character.
  if (fLength == pattern.fLength &&
      std::memcmp(GetCPointer(), pattern.GetCPointer(), size_t(fLength) * sizeof(UniChar)) == 0)
    return true;
  Folded a = Fold(GetCPointer(), fLength, diacritical);
  return MatchLike(a.cp, Fold(pattern.GetCPointer(), pattern.fLength, diacritical).cp, &a.origin);
}

// The first difference before any wildcard decides; at a wildcard, a match of the rest is
// CR_EQUAL and a failed one sorts the string before the pattern.
CompareResult VString::CompareToString_Like(const VString& pattern, bool diacritical) const {
  std::vector<UChar32> s = Fold(GetCPointer(), fLength, diacritical).cp;
  std::vector<UChar32> p = Fold(pattern.GetCPointer(), pattern.fLength, diacritical).cp;
  size_t i = 0, j = 0;
  for (;;) {
    if (j == p.size()) return i == s.size() ? CR_EQUAL : CR_BIGGER;
    if (p[j] == kWildChar) {
      std::vector<UChar32> rs(s.begin() + ptrdiff_t(i), s.end());
      std::vector<UChar32> rp(p.begin() + ptrdiff_t(j), p.end());
      return MatchLike(rs, rp) ? CR_EQUAL : CR_SMALLER;
    }
    if (i == s.size()) return CR_SMALLER;
    if (s[i] != p[j]) return s[i] < p[j] ? CR_SMALLER : CR_BIGGER;
    ++i;
    ++j;
  }
}

// Not emulated: the collator argument (matching uses the folding of Find).
int32_t VString::Exchange(const VString& find, const VString& insert, int32_t startPos1, int32_t count,
                          bool diacritical, const VCollator* /*collator*/) {
  if (find.IsEmpty() || count <= 0 || startPos1 > fLength) return 0;
  Folded a = Fold(GetCPointer(), fLength, diacritical);
  Folded p = Fold(find.GetCPointer(), find.fLength, diacritical);
  if (p.cp.empty()) return 0;
  size_t from = 0;
  while (from < a.origin.size() && a.origin[from] < std::max(startPos1, 1) - 1) ++from;
  // Occurrences do not overlap; each ends where the next kept character begins, so marks and
  // format characters that follow the match go with it.
  std::u16string out;
  int32_t copied = 0, done = 0;
  while (done < count) {
    int32_t k = FindFolded(a, p, from);
    if (k < 0 || size_t(k) == a.cp.size()) break;
    int32_t start = a.origin[size_t(k)];
    size_t last = size_t(k) + p.cp.size();
    int32_t end = last < a.origin.size() ? a.origin[last] : fLength;
    out.append(View().substr(size_t(copied), size_t(start - copied)));
    out.append(insert.View());
    copied = end;
    from = last;
    ++done;
  }
  if (done == 0) return 0;
  out.append(View().substr(size_t(copied)));
  if (out.size() > size_t(std::numeric_limits<int32_t>::max())) return 0;
  FromUniChars(out.data(), int32_t(out.size()));
  return done;
}

bool VString::GetSubStrings(const VString& divider, std::vector<VString>& out, bool keepEmpty,
                            bool trimSpaces) const {
  std::u16string_view all = View();
  std::u16string_view div = divider.View();
  auto push = [&](std::u16string_view part) {
    VString s(part);
    if (trimSpaces) s.RemoveWhiteSpaces(true, true);
    if (keepEmpty || !s.IsEmpty()) out.push_back(s);
  };
  if (div.empty()) {
    push(all);
    return !out.empty();
  }
  size_t start = 0;
  for (;;) {
    size_t k = all.find(div, start);
    if (k == std::u16string_view::npos) {
      push(all.substr(start));
      break;
    }
    push(all.substr(start, k - start));
    start = k + div.size();
  }
  return !out.empty();
}

bool VString::GetSubStrings(UniChar divider, std::vector<VString>& out, bool keepEmpty, bool trimSpaces) const {
  return GetSubStrings(VString(&divider, 1), out, keepEmpty, trimSpaces);
}

// FNV-1a over the UTF-16 units.
uint32_t VString::GetHashValue() const {
  uint32_t h = 2166136261u;
  const UniChar* u = GetCPointer();
  for (int32_t i = 0; i < fLength; ++i) {
    h ^= uint32_t(u[i] & 0xFF);
    h *= 16777619u;
    h ^= uint32_t(u[i] >> 8);
    h *= 16777619u;
  }
  return h;
}

// ---------------------------------------------------------------------------------------------
// Transformations

namespace {
void ApplyUnicodeString(VString& s, const icu::UnicodeString& u) {
  s.FromUniChars(reinterpret_cast<const UniChar*>(u.getBuffer()), u.length());
}
icu::UnicodeString ToICU(const VString& s) {
  return icu::UnicodeString(reinterpret_cast<const UChar*>(s.GetCPointer()), s.GetLength());
}
}  // namespace

VString& VString::ToLowerCase() {
  if (fLength == 0) return *this;
  icu::UnicodeString u = ToICU(*this);
  u.toLower(icu::Locale::getRoot());
  ApplyUnicodeString(*this, u);
  return *this;
}

VString& VString::ToUpperCase() {
  if (fLength == 0) return *this;
  icu::UnicodeString u = ToICU(*this);
  u.toUpper(icu::Locale::getRoot());
  ApplyUnicodeString(*this, u);
  return *this;
}

VString& VString::Compose() {
  UErrorCode st = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(st);
  if (U_FAILURE(st) || fLength == 0) return *this;
  icu::UnicodeString in = ToICU(*this);
  if (n->isNormalized(in, st)) return *this;
  st = U_ZERO_ERROR;
  icu::UnicodeString out = n->normalize(in, st);
  if (U_SUCCESS(st)) ApplyUnicodeString(*this, out);
  return *this;
}

VString& VString::Decompose() {
  UErrorCode st = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(st);
  if (U_FAILURE(st) || fLength == 0) return *this;
  icu::UnicodeString out = n->normalize(ToICU(*this), st);
  if (U_SUCCESS(st)) ApplyUnicodeString(*this, out);
  return *this;
}

VString& VString::ConvertCarriageReturns(ECarriageReturnMode mode) {
  if (mode == eCRM_NONE || fLength == 0) return *this;
  std::u16string out;
  out.reserve(size_t(fLength));
  const UniChar* u = GetCPointer();
  for (int32_t i = 0; i < fLength; ++i) {
    if (u[i] == '\r' || u[i] == '\n') {
      if (u[i] == '\r' && i + 1 < fLength && u[i + 1] == '\n') ++i;
      if (mode == eCRM_CR) out += u'\r';
      else if (mode == eCRM_CRLF) out += u"\r\n";
      else out += u'\n';
    } else {
      out += u[i];
    }
  }
  return FromUniChars(out.data(), int32_t(out.size()));
}

VString& VString::TranscodeToXML() {
  std::u16string out;
  out.reserve(size_t(fLength));
  bool changed = false;
  for (UniChar c : View()) {
    switch (c) {
      case '&': out += u"&amp;"; changed = true; break;
      case '<': out += u"&lt;"; changed = true; break;
      case '>': out += u"&gt;"; changed = true; break;
      case '"': out += u"&quot;"; changed = true; break;
      case '\'': out += u"&apos;"; changed = true; break;
      default: out += c;
    }
  }
  if (changed) FromUniChars(out.data(), int32_t(out.size()));
  return *this;
}

VString& VString::RemoveWhiteSpaces(bool leading, bool trailing, int32_t* outLeading, int32_t* outTrailing) {
  const UniChar* u = GetCPointer();
  int32_t a = 0, b = fLength;
  if (leading) while (a < b && IsWhite(u[a])) ++a;
  if (trailing) while (b > a && IsWhite(u[b - 1])) --b;
  if (outLeading) *outLeading = a;
  if (outTrailing) *outTrailing = fLength - b;
  if (a > 0 || b < fLength) SubString(a + 1, b - a);
  return *this;
}

VString& VString::FormatWith(const std::function<bool(const VString&, VString&)>& lookup, bool removeUnknown) {
  std::u16string_view in = View();
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    UniChar c = in[i];
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < in.size() && in[i + 1] == '{') {  // escaped: both braces stay, no placeholder
      out += u"{{";
      i += 2;
      continue;
    }
    size_t k = i + 1;
    while (k < in.size() && IsKeyChar(in[k])) ++k;
    if (k == i + 1 || k >= in.size() || in[k] != '}') {  // not a placeholder: the brace stays
      out += c;
      ++i;
      continue;
    }
    VString key(in.substr(i + 1, k - i - 1));
    VString value;
    if (lookup && lookup(key, value))
      out.append(value.View());
    else if (!removeUnknown)
      out.append(in.substr(i, k - i + 1));
    i = k + 1;
  }
  FromUniChars(out.data(), int32_t(out.size()));
  return *this;
}

// ---------------------------------------------------------------------------------------------
// Conversion out

std::string VString::ToUTF8() const {
  std::string out;
  EncodeUnits(GetCPointer(), fLength, VTC_UTF_8, out);
  return out;
}

bool VString::ToBlock(std::string& out, CharSet cs) const { return EncodeUnits(GetCPointer(), fLength, cs, out); }

size_t VString::ToCString(char* buffer, size_t size, CharSet cs) const {
  if (buffer == nullptr || size == 0) return 0;
  std::string bytes;
  EncodeUnits(GetCPointer(), fLength, cs, bytes);
  size_t n = std::min(bytes.size(), size - 1);
  if (cs == VTC_UTF_8) {  // never cut inside a UTF-8 sequence
    while (n > 0 && n < bytes.size() && (uint8_t(bytes[n]) & 0xC0) == 0x80) --n;
  }
  std::memcpy(buffer, bytes.data(), n);
  buffer[n] = 0;
  return n;
}

uint8_t VString::ToPString(uint8_t* buffer, size_t size, CharSet cs) const {
  if (buffer == nullptr || size == 0) return 0;
  std::string bytes;
  EncodeUnits(GetCPointer(), fLength, cs, bytes);
  size_t n = std::min({bytes.size(), size - 1, size_t(255)});
  buffer[0] = uint8_t(n);
  std::memcpy(buffer + 1, bytes.data(), n);
  return uint8_t(n);
}

int32_t VString::ToUniCString(UniChar* buffer, int32_t size) const {
  if (buffer == nullptr || size <= 0) return 0;
  int32_t n = std::min(fLength, size - 1);
  std::memcpy(buffer, GetCPointer(), size_t(n) * sizeof(UniChar));
  buffer[n] = 0;
  return n;
}

// ---------------------------------------------------------------------------------------------
// Raw form

void* VString::WriteToPtr(void* data, bool) const {
  auto* p = static_cast<uint8_t*>(data);
  int32_t n = fLength;
  std::memcpy(p, &n, 4);
  std::memcpy(p + 4, GetCPointer(), size_t(n) * sizeof(UniChar));
  return p + 4 + size_t(n) * sizeof(UniChar);
}

const void* VString::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  const auto* p = static_cast<const uint8_t*>(data);
  const auto* end = static_cast<const uint8_t*>(dataEnd);
  if (p == nullptr || end < p || end - p < 4) return nullptr;
  int32_t n;
  std::memcpy(&n, p, 4);
  if (n < 0 || (end - p - 4) / 2 < n) return nullptr;
  std::u16string tmp(size_t(n), u'\0');
  std::memcpy(tmp.data(), p + 4, size_t(n) * sizeof(UniChar));
  FromUniChars(tmp.data(), n);
  return p + 4 + size_t(n) * sizeof(UniChar);
}

}  // namespace mosa
