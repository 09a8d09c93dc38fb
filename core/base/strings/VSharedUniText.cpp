// Shared UTF-16 text builder: counted buffers, copy on write, editing, search, tags, formatting.
#include "core/base/strings/VSharedUniText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/base/memory/VMemoryMgr.h"
#include "core/text/intl/IntlServices.h"

namespace oldmosa {

namespace {

struct EmptyBuffer {
  VSharedUniTextHeader header;
  char16_t zero[2];
};
// The program-wide empty text: never freed, never counted.
EmptyBuffer gEmptyBuffer = {{-1, 0, 0}, {0, 0}};

char16_t* EmptyUnits() { return gEmptyBuffer.zero; }

// The most units a buffer may hold (its byte size stays well inside 32 bits).
constexpr int64_t kMaxUnits = (INT32_MAX / 2) - 64;

int32_t UniLength(const char16_t* text) {
  if (text == nullptr) return 0;
  int32_t n = 0;
  while (text[n] != 0 && n < kMaxUnits) ++n;
  return n;
}

bool IsStandardSpace(char16_t u) { return u == ' ' || (u >= 0x09 && u <= 0x0D); }

// Bytes of the set (0 Mac, 1 ANSI) into UTF-16 units.
std::vector<char16_t> BytesToUnits(const uint8_t* bytes, int32_t count, bool ansi) {
  std::vector<char16_t> out;
  if (bytes == nullptr || count <= 0) return out;
  out.resize(size_t(count) + 20);
  const uint8_t* src = bytes;
  char16_t* dst = out.data();
  if (ansi)
    AnsiBytesToUnicode(nullptr, src, dst, out.data() + out.size(), count);
  else
    IntlBytesToUnicode(nullptr, src, dst, out.data() + out.size(), count);
  out.resize(size_t(dst - out.data()));
  return out;
}

int32_t ByteLength(const char* text) {
  if (text == nullptr) return 0;
  size_t n = std::strlen(text);
  return n > size_t(kMaxUnits) ? int32_t(kMaxUnits) : int32_t(n);
}

}  // namespace

VFormatArgument::VFormatArgument(const VSharedUniText& text) : fKind(kText), fText(text.GetUnits()) {}

// ---- buffers

VSharedUniTextHeader* VSharedUniText::Header() const {
  return reinterpret_cast<VSharedUniTextHeader*>(Units()) - 1;
}

char16_t* VSharedUniText::Units() const { return fUnits != nullptr ? fUnits : EmptyUnits(); }

bool VSharedUniText::IsEmptyBuffer() const { return Units() == EmptyUnits(); }

char16_t* VSharedUniText::AllocBuffer(int32_t n) {
  if (n <= 0) return EmptyUnits();
  int64_t capacity;
  if (n < 64)
    capacity = 64;
  else if (n < 128)
    capacity = 128;
  else if (n < 256)
    capacity = 256;
  else if (n < 512)
    capacity = 512;
  else
    capacity = 12 * int64_t(n) / 10 - 1;
  if (capacity > kMaxUnits) capacity = n;  // no reserve near the limit
  if (capacity > kMaxUnits) return nullptr;
  size_t bytes = sizeof(VSharedUniTextHeader) + size_t(capacity + 1) * sizeof(char16_t);
  auto* header = static_cast<VSharedUniTextHeader*>(::operator new[](bytes, std::nothrow));
  if (header == nullptr) return nullptr;
  header->fRefCount = 1;
  header->fLength = n;
  header->fCapacity = int32_t(capacity);
  char16_t* units = reinterpret_cast<char16_t*>(header + 1);
  units[n] = 0;
  return units;
}

void VSharedUniText::FreeBuffer(char16_t* units) {
  if (units == nullptr || units == EmptyUnits()) return;
  ::operator delete[](reinterpret_cast<VSharedUniTextHeader*>(units) - 1);
}

void VSharedUniText::Release() {
  if (IsEmptyBuffer()) return;
  VSharedUniTextHeader* h = Header();
  if (h->fRefCount-- <= 1) FreeBuffer(fUnits);
  fUnits = EmptyUnits();
}

bool VSharedUniText::CopyBeforeWrite() {
  VSharedUniTextHeader* h = Header();
  if (h->fRefCount <= 1) return true;
  char16_t* copy = AllocBuffer(h->fLength);
  if (copy == nullptr) return false;
  std::memcpy(copy, Units(), (size_t(h->fLength) + 1) * sizeof(char16_t));
  Release();
  fUnits = copy;
  return true;
}

bool VSharedUniText::AllocBeforeWrite(int32_t n) {
  VSharedUniTextHeader* h = Header();
  if (h->fRefCount <= 1 && h->fCapacity >= n && !(IsEmptyBuffer() && n > 0)) return true;
  char16_t* fresh = AllocBuffer(n);
  if (fresh == nullptr) return false;
  Release();
  fUnits = fresh;
  return true;
}

// ---- life cycle

VSharedUniText::VSharedUniText() : fUnits(EmptyUnits()) {}

VSharedUniText::VSharedUniText(const char16_t* text) : fUnits(EmptyUnits()) { FromUniCString(text); }

VSharedUniText::VSharedUniText(const char* macText) : fUnits(EmptyUnits()) { FromCString(macText); }

VSharedUniText::VSharedUniText(char16_t unit, int32_t count) : fUnits(EmptyUnits()) {
  if (count <= 0) return;
  char16_t* units = AllocBuffer(count);
  if (units == nullptr) return;
  std::fill(units, units + count, unit);
  fUnits = units;
}

VSharedUniText::VSharedUniText(const VSharedUniText& other) : fUnits(EmptyUnits()) {
  if (other.Header()->fRefCount < 0) {
    FromUniCString(other.Units());
  } else {
    fUnits = other.Units();
    ++Header()->fRefCount;
  }
}

VSharedUniText::~VSharedUniText() { Release(); }

VSharedUniText& VSharedUniText::operator=(const VSharedUniText& other) {
  if (Units() == other.Units()) return *this;
  if ((Header()->fRefCount < 0 && !IsEmptyBuffer()) || other.Header()->fRefCount < 0) {
    SetUniChars(other.GetLength(), other.Units());
  } else {
    Release();
    fUnits = other.Units();
    ++Header()->fRefCount;
  }
  return *this;
}

// ---- setters

bool VSharedUniText::SetUniChars(int32_t count, const char16_t* units) {
  if (count <= 0 || units == nullptr) {
    Clear();
    return true;
  }
  if (units >= Units() && units <= Units() + GetLength()) {  // from our own buffer
    std::vector<char16_t> saved(units, units + count);
    return SetUniChars(count, saved.data());
  }
  if (!AllocBeforeWrite(count)) return false;
  std::memcpy(Units(), units, size_t(count) * sizeof(char16_t));
  Header()->fLength = count;
  Units()[count] = 0;
  return true;
}

void VSharedUniText::FromUniChars(const char16_t* units, int32_t count) { SetUniChars(count, units); }
void VSharedUniText::FromUniChar(char16_t unit) { SetUniChars(1, &unit); }
void VSharedUniText::FromUniCString(const char16_t* text) { SetUniChars(UniLength(text), text); }

int32_t VSharedUniText::FromCString(const char* macText) {
  std::vector<char16_t> units = BytesToUnits(reinterpret_cast<const uint8_t*>(macText), ByteLength(macText), false);
  SetUniChars(int32_t(units.size()), units.data());
  return GetLength();
}

int32_t VSharedUniText::FromAnsiCString(const char* ansiText) {
  std::vector<char16_t> units = BytesToUnits(reinterpret_cast<const uint8_t*>(ansiText), ByteLength(ansiText), true);
  SetUniChars(int32_t(units.size()), units.data());
  return GetLength();
}

int32_t VSharedUniText::FromPString(const uint8_t* text, bool ansi) {
  if (text == nullptr) {
    Clear();
    return 0;
  }
  std::vector<char16_t> units = BytesToUnits(text + 1, text[0], ansi);
  SetUniChars(int32_t(units.size()), units.data());
  return GetLength();
}

int32_t VSharedUniText::FromPString(const uint8_t* macText) { return FromPString(macText, false); }

void VSharedUniText::FromBlock(const void* bytes, int32_t count, int32_t charSet) {
  if (bytes == nullptr || count <= 0 || charSet < 0 || charSet > 2) {
    Clear();
    return;
  }
  if (charSet == 2) {
    SetUniChars(count, static_cast<const char16_t*>(bytes));
    return;
  }
  std::vector<char16_t> units = BytesToUnits(static_cast<const uint8_t*>(bytes), count, charSet == 1);
  SetUniChars(int32_t(units.size()), units.data());
}

void VSharedUniText::Clear() {
  if (GetLength() == 0) return;
  if (Header()->fRefCount >= 0) {
    Release();
  } else {
    Header()->fLength = 0;
    Units()[0] = 0;
  }
}

// ---- building

void VSharedUniText::AppendUnits(const char16_t* units, int32_t count) {
  if (units == nullptr || count <= 0) return;
  int32_t len = GetLength();
  if (int64_t(len) + count > kMaxUnits) return;
  VSharedUniTextHeader* h = Header();
  if (h->fRefCount <= 1 && !IsEmptyBuffer() && h->fCapacity >= len + count) {
    std::memmove(Units() + len, units, size_t(count) * sizeof(char16_t));
    h->fLength = len + count;
    Units()[len + count] = 0;
    return;
  }
  char16_t* fresh = AllocBuffer(len + count);
  if (fresh == nullptr) return;
  std::memcpy(fresh, Units(), size_t(len) * sizeof(char16_t));
  std::memcpy(fresh + len, units, size_t(count) * sizeof(char16_t));
  Release();
  fUnits = fresh;
}

void VSharedUniText::Append(const VSharedUniText& text) {
  VSharedUniText keep(text);  // the source may be this text
  AppendUnits(keep.Units(), keep.GetLength());
}

void VSharedUniText::AppendUniChar(char16_t unit) { AppendUnits(&unit, 1); }
void VSharedUniText::AppendUniCString(const char16_t* text) { AppendUnits(text, UniLength(text)); }

void VSharedUniText::AppendCString(const char* ansiText) {
  std::vector<char16_t> units = BytesToUnits(reinterpret_cast<const uint8_t*>(ansiText), ByteLength(ansiText), true);
  AppendUnits(units.data(), int32_t(units.size()));
}

VSharedUniText operator+(const VSharedUniText& first, const VSharedUniText& second) {
  VSharedUniText result(first);
  result.Append(second);
  return result;
}

int32_t VSharedUniText::InsertChar(int32_t position, char16_t unit) {
  int32_t len = GetLength();
  if (!CopyBeforeWrite()) return len;
  if (IsEmptyBuffer() || Header()->fCapacity < len + 1) {
    char16_t* fresh = AllocBuffer(len + 1);
    if (fresh == nullptr) return len;
    std::memcpy(fresh, Units(), size_t(len) * sizeof(char16_t));
    fresh[len] = 0;
    Release();
    fUnits = fresh;
    Header()->fLength = len;
  }
  position = std::clamp(position, 0, len);
  char16_t* u = Units();
  std::memmove(u + position + 1, u + position, size_t(len - position + 1) * sizeof(char16_t));
  u[position] = unit;
  Header()->fLength = len + 1;
  return len + 1;
}

int32_t VSharedUniText::Delete(int32_t position, int32_t count) {
  int32_t len = GetLength();
  if (count <= 0) return len;
  if (position < 0) position = 0;
  if (position >= len) return len;
  if (!CopyBeforeWrite()) return len;
  int32_t n = std::min(count, len - position);
  char16_t* u = Units();
  std::memmove(u + position, u + position + n, size_t(len - position - n + 1) * sizeof(char16_t));
  Header()->fLength = len - n;
  return len;
}

void VSharedUniText::TrimLeft() {
  int32_t len = GetLength();
  int32_t n = 0;
  while (n < len && IsStandardSpace(Units()[n])) ++n;
  if (n > 0) Delete(0, n);
}

void VSharedUniText::TrimRight() {
  int32_t len = GetLength();
  int32_t n = len;
  while (n > 0 && IsStandardSpace(Units()[n - 1])) --n;
  if (n < len && CopyBeforeWrite()) {
    Header()->fLength = n;
    Units()[n] = 0;
  }
}

char16_t* VSharedUniText::GetBuffer(int32_t minimum) {
  int32_t len = GetLength();
  int32_t need = std::max(minimum, len);
  VSharedUniTextHeader* h = Header();
  if (h->fRefCount <= 1 && !IsEmptyBuffer() && h->fCapacity >= need) return Units();
  if (need <= 0) need = 1;  // a writable buffer, never the shared empty one
  char16_t* fresh = AllocBuffer(need);
  if (fresh == nullptr) return nullptr;
  std::memcpy(fresh, Units(), (size_t(len) + 1) * sizeof(char16_t));
  Release();
  fUnits = fresh;
  Header()->fLength = len;
  return fUnits;
}

void VSharedUniText::SetLength(int32_t n) {
  if (IsEmptyBuffer() || !CopyBeforeWrite()) return;
  int32_t capacity = Header()->fCapacity;
  if (n == -1) {
    n = 0;
    while (n < capacity && Units()[n] != 0) ++n;
  }
  n = std::clamp(n, 0, capacity);
  Header()->fLength = n;
  Units()[n] = 0;
}

// ---- reading

VSharedUniText VSharedUniText::Left(int32_t n) const {
  if (n < 0) n = 0;
  if (n >= GetLength()) return *this;
  VSharedUniText result;
  result.SetUniChars(n, Units());
  return result;
}

VSharedUniText VSharedUniText::Mid(int32_t position, int32_t count) const {
  int32_t len = GetLength();
  if (position < 0) position = 0;
  if (count < 0) count = 0;
  if (position > len) return VSharedUniText();
  count = std::min(count, len - position);
  if (position == 0 && count == len) return *this;
  VSharedUniText result;
  result.SetUniChars(count, Units() + position);
  return result;
}

VSharedUniText VSharedUniText::SubstringFrom(int32_t position) const { return Mid(position, GetLength() - position); }

VSharedUniText VSharedUniText::Right(int32_t n) const {
  int32_t len = GetLength();
  if (n < 0) n = 0;
  if (n >= len) return *this;
  VSharedUniText result;
  result.SetUniChars(n, Units() + len - n);
  return result;
}

bool VSharedUniText::MatchAt(int32_t position, const char16_t* pattern, int32_t p, bool exact) const {
  const char16_t* u = Units() + position;
  for (int32_t i = 0; i < p; ++i) {
    if (exact ? u[i] != pattern[i] : IntlCompareChars(nullptr, u[i], pattern[i], false) != 0) return false;
  }
  return true;
}

int32_t VSharedUniText::Find(const VSharedUniText& pattern, int32_t start) const {
  int32_t len = GetLength();
  if (start < 0) start = 0;
  if (start > len) return -1;
  int32_t p = pattern.GetLength();
  if (p == 0) return 0;
  for (int32_t i = start; int64_t(i) + p <= len; ++i)
    if (MatchAt(i, pattern.Units(), p, false)) return i;
  return -1;
}

int32_t VSharedUniText::FindChar(char c, int32_t start) const {
  int32_t len = GetLength();
  if (start < 0) start = 0;
  if (start >= len) return -1;
  int32_t wanted = static_cast<signed char>(c);
  for (int32_t i = start; i <= len; ++i)
    if (int32_t(Units()[i]) == wanted) return i;
  return -1;
}

int32_t VSharedUniText::ToInteger() const {
  const char16_t* u = Units();
  int32_t len = GetLength();
  int32_t i = 0;
  if (i < len && u[i] == '-') ++i;
  int64_t value = 0;
  for (; i < len && u[i] >= '0' && u[i] <= '9'; ++i) value = std::min<int64_t>(value * 10 + (u[i] - '0'), INT32_MAX);
  return int32_t(value);
}

int32_t VSharedUniText::SkipControlRuns(int32_t position) const {
  int32_t len = GetLength();
  while (position >= 0 && position < len && Units()[position] <= 4) position += Units()[position] + 2;
  return position;
}

VSharedUniText VSharedUniText::StripControlRuns() const {
  VSharedUniText result;
  int32_t len = GetLength();
  std::vector<char16_t> kept;
  for (int32_t i = 0; i < len;) {
    char16_t u = Units()[i];
    if (u <= 4) {
      i += u + 2;
    } else {
      kept.push_back(u);
      ++i;
    }
  }
  result.SetUniChars(int32_t(kept.size()), kept.data());
  return result;
}

void VSharedUniText::ToPString(uint8_t* destination, int32_t size) const {
  if (destination == nullptr || size <= 0) return;
  int32_t room = std::min(size - 1, 255);
  const char16_t* src = Units();
  uint8_t* dst = destination + 1;
  IntlUnicodeToBytes(nullptr, src, dst, destination + 1 + room, GetLength());
  destination[0] = uint8_t(dst - (destination + 1));
}

void VSharedUniText::ToCString(char* destination, int32_t size) const {
  if (destination == nullptr || size <= 0) return;
  const char16_t* src = Units();
  uint8_t* start = reinterpret_cast<uint8_t*>(destination);
  uint8_t* dst = start;
  IntlUnicodeToBytes(nullptr, src, dst, start + size - 1, GetLength());
  *dst = 0;
}

Handle VSharedUniText::ToCStringHandle() const {
  int64_t size = 4 * (int64_t(GetLength()) + 1);
  if (size > INT32_MAX) return nullptr;
  VMemoryMgr* mm = GetMemoryMgr();
  Handle h = mm->NewHandle(int32_t(size), 0);
  if (h == nullptr) return nullptr;
  uint8_t* start = reinterpret_cast<uint8_t*>(mm->LockHandle(h));
  const char16_t* src = Units();
  uint8_t* dst = start;
  IntlUnicodeToBytes(nullptr, src, dst, start + size, GetLength());
  int32_t bytes = int32_t(dst - start);
  mm->UnlockHandle(h);
  mm->SetHandleSize(h, bytes);
  return h;
}

// ---- replacing

int32_t VSharedUniText::ReplaceAllUnits(const char16_t* pattern, int32_t p, const char16_t* replacement, int32_t r,
                                        bool exact) {
  if (p <= 0) return 0;
  int32_t len = GetLength();
  // Occurrences without overlap; none spans a zero unit (the text is a run of zero-terminated parts).
  std::vector<int32_t> found;
  for (int32_t i = 0; int64_t(i) + p <= len;) {
    bool spansZero = false;
    for (int32_t k = 0; k < p && !spansZero; ++k) spansZero = Units()[i + k] == 0;
    if (!spansZero && MatchAt(i, pattern, p, exact)) {
      found.push_back(i);
      i += p;
    } else {
      ++i;
    }
  }
  int32_t count = int32_t(found.size());
  if (count == 0 || !CopyBeforeWrite()) return count;
  int64_t newLength = int64_t(len) + int64_t(count) * (r - p);
  if (newLength > kMaxUnits) return count;
  std::vector<char16_t> result;
  result.reserve(size_t(newLength));
  int32_t from = 0;
  for (int32_t at : found) {
    result.insert(result.end(), Units() + from, Units() + at);
    result.insert(result.end(), replacement, replacement + r);
    from = at + p;
  }
  result.insert(result.end(), Units() + from, Units() + len);
  if (result.empty()) {
    Clear();
    return count;
  }
  if (Header()->fCapacity >= newLength && !IsEmptyBuffer()) {
    std::memcpy(Units(), result.data(), result.size() * sizeof(char16_t));
    Header()->fLength = int32_t(newLength);
    Units()[newLength] = 0;
  } else {
    char16_t* fresh = AllocBuffer(int32_t(newLength));
    if (fresh == nullptr) return count;
    std::memcpy(fresh, result.data(), result.size() * sizeof(char16_t));
    Release();
    fUnits = fresh;
  }
  return count;
}

int32_t VSharedUniText::ReplaceAll(const VSharedUniText& pattern, const VSharedUniText& replacement) {
  VSharedUniText p(pattern), r(replacement);  // either may be this text
  return ReplaceAllUnits(p.Units(), p.GetLength(), r.Units(), r.GetLength(), false);
}

int32_t VSharedUniText::ReplaceAllExact(const VSharedUniText& pattern, const VSharedUniText& replacement) {
  VSharedUniText p(pattern), r(replacement);
  return ReplaceAllUnits(p.Units(), p.GetLength(), r.Units(), r.GetLength(), true);
}

int32_t VSharedUniText::ReplaceAllCString(const char* macPattern, const char* macReplacement) {
  VSharedUniText p(macPattern), r(macReplacement);
  return ReplaceAllUnits(p.Units(), p.GetLength(), r.Units(), r.GetLength(), true);
}

// ---- tags

int32_t VSharedUniText::FindTag(int32_t start, const VSharedUniText& name, int32_t* outLength, bool closing,
                                int32_t* outNumber, bool comment) const {
  if (outLength) *outLength = 0;
  if (outNumber) *outNumber = 0;
  VSharedUniText pattern(comment ? u"<!--" : u"<");
  if (closing) pattern.AppendUniChar(u'/');
  pattern.Append(name);
  const char16_t* u = Units();
  int32_t len = GetLength();
  for (int32_t from = start; from <= len;) {
    int32_t pos = Find(pattern, from);
    if (pos < 0) return -1;
    int32_t i = pos + pattern.GetLength();
    int64_t number = 0;
    if (i < len && u[i] == ';') {
      ++i;
      while (i < len && u[i] >= '0' && u[i] <= '9') number = std::min<int64_t>(number * 10 + (u[i++] - '0'), INT32_MAX);
    }
    static const char16_t kCommentEnd[] = u"-->";
    const char16_t* end = comment ? kCommentEnd : u">";
    int32_t endLength = comment ? 3 : 1;
    if (int64_t(i) + endLength <= len && std::equal(end, end + endLength, u + i)) {
      if (outLength) *outLength = i + endLength - pos;
      if (outNumber) *outNumber = int32_t(number);
      return pos;
    }
    from = pos + 1;
  }
  return -1;
}

int32_t VSharedUniText::ExtractTagged(int32_t start, const VSharedUniText& name, int32_t* outNumber,
                                      VSharedUniText& content, bool comment) const {
  content.Clear();
  int32_t openLength = 0;
  int32_t open = FindTag(start, name, &openLength, false, outNumber, comment);
  if (open < 0) return -1;
  int32_t closeLength = 0, closeNumber = 0;
  int32_t close = FindTag(open + openLength, name, &closeLength, true, &closeNumber, comment);
  if (close < 0) return -2;
  content = Mid(open + openLength, close - (open + openLength));
  return close + closeLength;
}

// ---- formatting

namespace {

// ANSI bytes of a UTF-16 text (up to its zero unit); "(null)" for a null text.
std::string AnsiOf(const char16_t* text) {
  if (text == nullptr) return "(null)";
  int32_t n = UniLength(text);
  std::string out(size_t(n) * 3 + 1, '\0');
  const char16_t* src = text;
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data());
  UnicodeToAnsiCString(nullptr, src, dst, reinterpret_cast<uint8_t*>(out.data()) + out.size() - 1);
  out.resize(size_t(dst - reinterpret_cast<uint8_t*>(out.data())));
  return out;
}

// The most bytes one conversion may produce.
constexpr int kMaxConversion = 1 << 20;

template <class T>
void AppendFormatted(std::string& out, const std::string& directive, T value) {
  int n = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (n <= 0 || n > kMaxConversion) return;
  std::string piece(size_t(n) + 1, '\0');
  std::snprintf(piece.data(), piece.size(), directive.c_str(), value);
  out.append(piece.data(), size_t(n));
}

}  // namespace

int32_t VSharedUniText::FormatArguments(const char* format, const VFormatArgument* arguments, int32_t count) {
  if (format == nullptr) {
    Clear();
    return 0;
  }
  std::string out;
  int32_t next = 0;
  auto take = [&]() -> const VFormatArgument* { return next < count ? &arguments[next++] : nullptr; };
  auto takeInt = [&](int64_t& v) {
    const VFormatArgument* a = take();
    if (a == nullptr || a->fKind != VFormatArgument::kInteger) return false;
    v = a->fInteger;
    return true;
  };
  for (const char* f = format; *f != 0;) {
    if (*f != '%') {
      out.push_back(*f++);
      continue;
    }
    ++f;
    if (*f == '%') {
      out.push_back('%');
      ++f;
      continue;
    }
    std::string directive = "%";
    while (*f == ' ' || *f == '+' || *f == '-' || *f == '0' || *f == '#') directive.push_back(*f++);
    bool ok = true;
    auto readNumber = [&](bool precision) {
      if (*f == '*') {
        ++f;
        int64_t v = 0;
        if (!takeInt(v)) ok = false;
        v = std::clamp<int64_t>(v, -kMaxConversion, kMaxConversion);
        if (precision && v < 0)
          directive.pop_back();  // a negative precision counts as none
        else
          directive += std::to_string(v);
        return;
      }
      int64_t v = 0;
      bool any = false;
      while (*f >= '0' && *f <= '9') {
        v = std::min<int64_t>(v * 10 + (*f++ - '0'), kMaxConversion + 1);
        any = true;
      }
      if (v > kMaxConversion) ok = false;
      if (any) directive += std::to_string(v);
    };
    readNumber(false);
    if (*f == '.') {
      directive.push_back(*f++);
      readNumber(true);
      if (directive.back() == '.') directive.push_back('0');
    }
    while (*f == 'F' || *f == 'L' || *f == 'N' || *f == 'h' || *f == 'l') ++f;
    char conversion = *f;
    if (conversion == 0) break;
    ++f;
    const VFormatArgument* a = nullptr;
    switch (conversion) {
      case 'd':
      case 'i':
        a = take();
        if (ok && a && a->fKind == VFormatArgument::kInteger)
          AppendFormatted(out, directive + "lld", static_cast<long long>(a->fInteger));
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        a = take();
        if (ok && a && a->fKind == VFormatArgument::kInteger)
          AppendFormatted(out, directive + "ll" + conversion, static_cast<unsigned long long>(a->fInteger));
        break;
      case 'p':
        a = take();
        if (ok && a && a->fKind == VFormatArgument::kInteger)
          AppendFormatted(out, directive + "llx", static_cast<unsigned long long>(a->fInteger));
        break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G':
        a = take();
        if (ok && a && (a->fKind == VFormatArgument::kReal || a->fKind == VFormatArgument::kInteger)) {
          double v = a->fKind == VFormatArgument::kReal ? a->fReal : double(a->fInteger);
          AppendFormatted(out, directive + conversion, v);
        }
        break;
      case 'c':
      case 'C':
        a = take();
        if (ok && a && a->fKind == VFormatArgument::kInteger) {
          char16_t unit[2] = {char16_t(a->fInteger), 0};
          std::string bytes = AnsiOf(unit);
          AppendFormatted(out, directive + "s", bytes.c_str());
        }
        break;
      case 's':
      case 'S':
        a = take();
        if (ok && a && a->fKind == VFormatArgument::kText) {
          std::string bytes = AnsiOf(a->fText);
          AppendFormatted(out, directive + "s", bytes.c_str());
        }
        break;
      case 'n':
        take();  // nothing is written through an argument
        break;
      default:
        break;
    }
  }
  FromAnsiCString(out.c_str());
  SetLength(-1);
  return GetLength();
}

}  // namespace oldmosa
