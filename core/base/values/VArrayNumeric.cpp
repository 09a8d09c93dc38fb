// Arrays of inline elements: words, longs, reals, hours and dates.
#include "core/base/values/VArrayNumeric.h"

#include <cmath>
#include <cstring>

#include "core/base/streams/VStream.h"
#include "core/base/strings/VString.h"

namespace oldmosa {

namespace {

// Ordering of the element types; a pair that is neither smaller nor greater is equal.
bool Less(int16_t a, int16_t b) { return a < b; }
bool Less(int32_t a, int32_t b) { return a < b; }
bool Less(double a, double b) { return a < b; }
bool Less(const VDayMonthYear& a, const VDayMonthYear& b) {
  if (a.year != b.year) return a.year < b.year;
  if (a.month != b.month) return a.month < b.month;
  return a.day < b.day;
}
bool Equal(int16_t a, int16_t b) { return a == b; }
bool Equal(int32_t a, int32_t b) { return a == b; }
bool Equal(double a, double b) { return a == b; }
bool Equal(const VDayMonthYear& a, const VDayMonthYear& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

template <class T>
int32_t Compare3(const T& a, const T& b) {
  if (Equal(a, b)) return 0;
  return Less(a, b) ? -1 : 1;
}

// Truncated toward zero, held within 64 bits; not-a-number gives 0.
int64_t TruncateReal(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return int64_t(std::trunc(value));
}

int32_t RealToLong(double value) {
  int64_t v = TruncateReal(value);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return int32_t(v);
}

int16_t Low16(int64_t value) { return int16_t(uint16_t(uint64_t(value) & 0xFFFF)); }

}  // namespace

template <class T>
VArrayInlineOf<T>::VArrayInlineOf(int32_t count) {
  fElementSize = int32_t(sizeof(T));
  SetCount(count, false);
}

template <class T>
T VArrayInlineOf<T>::GetElement(int32_t index) const {
  T value{};
  int32_t at = ResolveIndex(index);
  if (at == 0) return value;
  Access access(*this);
  std::memcpy(static_cast<void*>(&value), access.Element(at), sizeof(T));
  return value;
}

template <class T>
void VArrayInlineOf<T>::StoreElement(int32_t index, const T& value) {
  int32_t at = ResolveIndex(index);
  if (at == 0) return;
  {
    Access access(*this);
    std::memcpy(access.Element(at), &value, sizeof(T));
  }
  if (fSorted) Sort(false);
}

template <class T>
int32_t VArrayInlineOf<T>::CompareElements(const void* a, const void* b) const {
  T x;
  T y;
  std::memcpy(static_cast<void*>(&x), a, sizeof(T));
  std::memcpy(static_cast<void*>(&y), b, sizeof(T));
  return Compare3(x, y);
}

template <class T>
int32_t VArrayInlineOf<T>::FindSorted(const T& value) const {
  if (fData == nullptr || fCount < 1) return -1;
  Access access(*this);
  if (access.Data() == nullptr) return -1;
  int32_t lo = 0;
  int32_t hi = fCount - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    T e;
    std::memcpy(static_cast<void*>(&e), access.Element(mid + 1), sizeof(T));
    if (Less(value, e)) hi = mid - 1;
    else if (Less(e, value)) lo = mid + 1;
    else return mid + 1;
  }
  return -1;
}

template <class T>
int32_t VArrayInlineOf<T>::FindWithMode(const T& value, int32_t start, bool forward, int32_t mode) const {
  if (fCount < 1 || start < 1 || start > fCount) return -1;
  if (fSorted && start == 1 && forward && mode == 0) return FindSorted(value);
  auto matches = [&](const T& e) {
    switch (mode) {
      case 0: return Equal(e, value);
      case 1: return Less(e, value);
      case 2: return Less(e, value) || Equal(e, value);
      case -1: return Less(value, e);
      case -2: return Less(value, e) || Equal(e, value);
      default: return true;
    }
  };
  Access access(*this);
  int32_t step = forward ? 1 : -1;
  for (int32_t i = start; i >= 1 && i <= fCount; i += step) {
    T e;
    std::memcpy(static_cast<void*>(&e), access.Element(i), sizeof(T));
    if (matches(e)) return i;
  }
  return -1;
}

namespace {

// Transfers of whole runs of elements through the stream's typed array operations.
void PutRun(VStream* s, const int16_t* p, int32_t n) { s->PutWords(p, n); }
void PutRun(VStream* s, const int32_t* p, int32_t n) { s->PutLongs(p, n); }
void PutRun(VStream* s, const double* p, int32_t n) { s->PutReals(p, n); }
void PutRun(VStream* s, const VDayMonthYear* p, int32_t n) {
  s->PutWords(reinterpret_cast<const int16_t*>(p), n * 3);
}
void GetRun(VStream* s, int16_t* p, int32_t n) { s->GetWords(p, n); }
void GetRun(VStream* s, int32_t* p, int32_t n) { s->GetLongs(p, n); }
void GetRun(VStream* s, double* p, int32_t n) { s->GetReals(p, n); }
void GetRun(VStream* s, VDayMonthYear* p, int32_t n) {
  int32_t words = n * 3;
  s->GetWords(reinterpret_cast<int16_t*>(p), words);
}

static_assert(sizeof(VDayMonthYear) == 6, "a date element is three 16-bit fields");

// Fewest stream bytes that one element takes (reals: 8, or 10 in the extended form).
int64_t StreamWidth(const int16_t*) { return 2; }
int64_t StreamWidth(const int32_t*) { return 4; }
int64_t StreamWidth(const double*) { return 8; }
int64_t StreamWidth(const VDayMonthYear*) { return 6; }

}  // namespace

template <class T>
VError VArrayInlineOf<T>::WriteElements(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  if (tag == kValueStreamTag) stream->PutLong(GetValueKind());
  stream->PutLong(fCount);
  if (fCount > 0) {
    Access access(*this);
    PutRun(stream, reinterpret_cast<const T*>(access.Element(1)), fCount);
  }
  return stream->GetError();
}

template <class T>
VError VArrayInlineOf<T>::ReadElements(VStream* stream) {
  if (stream == nullptr) return kErrNothing;
  int32_t count = stream->ReadLong();
  int64_t minBytes = int64_t(count > 0 ? count : 0) * StreamWidth(static_cast<const T*>(nullptr));
  return ReadRuns(stream, count, minBytes, [&](int32_t first, int32_t n) {
    Access access(*this);
    GetRun(stream, reinterpret_cast<T*>(access.Element(first)), n);
    return VError(0);
  });
}

template class VArrayInlineOf<int16_t>;
template class VArrayInlineOf<int32_t>;
template class VArrayInlineOf<double>;
template class VArrayInlineOf<VDayMonthYear>;

// Words.

VError VArrayWord::ReadFromStream(VStream* stream, uint32_t) { return ReadElements(stream); }
VError VArrayWord::WriteToStream(VStream* stream, uint32_t tag) { return WriteElements(stream, tag); }
VValue* VArrayWord::Clone() const { return new VArrayWord(*this); }
bool VArrayWord::GetBoolean(int32_t index) const { return GetElement(index) != 0; }
int16_t VArrayWord::GetWord(int32_t index) const { return GetElement(index); }
int32_t VArrayWord::GetLong(int32_t index) const { return GetElement(index); }
int32_t VArrayWord::GetHour(int32_t index) const { return GetElement(index); }
double VArrayWord::GetReal(int32_t index) const { return GetElement(index); }
void VArrayWord::GetValue(VValue& destination, int32_t index) const { destination.FromLong(GetElement(index), -1); }
void VArrayWord::GetString(VString& destination, const VValue*, int32_t index) const {
  destination.FromWord(GetElement(index), -1);
}
void VArrayWord::CopyTo(VValue& destination, int32_t index) const { destination.FromWord(GetElement(index), -1); }
void VArrayWord::FromBoolean(uint8_t value, int32_t index) { StoreElement(index, value != 0 ? 1 : 0); }
void VArrayWord::FromWord(int16_t value, int32_t index) { StoreElement(index, value); }
void VArrayWord::FromLong(int32_t value, int32_t index) { StoreElement(index, Low16(value)); }
void VArrayWord::FromHour(int32_t seconds, int32_t index) { StoreElement(index, Low16(seconds)); }
void VArrayWord::FromReal(double value, int32_t index) { StoreElement(index, Low16(TruncateReal(value))); }
void VArrayWord::FromValue(const VValue& source, int32_t index) { StoreElement(index, Low16(source.GetLong(-1))); }
void VArrayWord::FromString(const VString& source, int32_t index) { StoreElement(index, source.GetWord(-1)); }
void VArrayWord::AssignValue(const VValue& source, int32_t index) { StoreElement(index, source.GetWord(-1)); }
int32_t VArrayWord::CompareTo(const VValue& other) const { return CompareTo(other, 0, -1); }
int32_t VArrayWord::CompareTo(const VValue& other, int32_t, int32_t index) const {
  return Compare3(GetElement(index), other.GetWord(-1));
}
int32_t VArrayWord::FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const {
  return Find(value.GetWord(-1), start, forward, mode);
}
int32_t VArrayWord::Find(int16_t value, int32_t start, bool, int32_t mode) const {
  return FindWithMode(value, start, true, mode);
}

// Longs.

VError VArrayLong::ReadFromStream(VStream* stream, uint32_t) { return ReadElements(stream); }
VError VArrayLong::WriteToStream(VStream* stream, uint32_t tag) { return WriteElements(stream, tag); }
VValue* VArrayLong::Clone() const { return new VArrayLong(*this); }
bool VArrayLong::GetBoolean(int32_t index) const { return GetElement(index) != 0; }
int16_t VArrayLong::GetWord(int32_t index) const { return Low16(GetElement(index)); }
int32_t VArrayLong::GetLong(int32_t index) const { return GetElement(index); }
int32_t VArrayLong::GetHour(int32_t index) const { return GetElement(index); }
double VArrayLong::GetReal(int32_t index) const { return GetElement(index); }
void VArrayLong::GetValue(VValue& destination, int32_t index) const { destination.FromLong(GetElement(index), -1); }
void VArrayLong::GetString(VString& destination, const VValue*, int32_t index) const {
  destination.FromLong(GetElement(index), -1);
}
void VArrayLong::CopyTo(VValue& destination, int32_t index) const { destination.FromLong(GetElement(index), -1); }
void VArrayLong::FromBoolean(uint8_t value, int32_t index) { FromLong(value != 0 ? 1 : 0, index); }
void VArrayLong::FromWord(int16_t value, int32_t index) { FromLong(value, index); }
void VArrayLong::FromLong(int32_t value, int32_t index) { StoreElement(index, value); }
void VArrayLong::FromHour(int32_t seconds, int32_t index) { FromLong(seconds, index); }
void VArrayLong::FromReal(double value, int32_t index) { FromLong(RealToLong(value), index); }
void VArrayLong::FromValue(const VValue& source, int32_t index) { FromLong(source.GetLong(-1), index); }
void VArrayLong::FromString(const VString& source, int32_t index) { FromLong(source.GetLong(-1), index); }
void VArrayLong::AssignValue(const VValue& source, int32_t index) { FromLong(source.GetLong(-1), index); }
int32_t VArrayLong::CompareTo(const VValue& other) const { return CompareTo(other, 0, -1); }
int32_t VArrayLong::CompareTo(const VValue& other, int32_t, int32_t index) const {
  return Compare3(GetElement(index), other.GetLong(-1));
}
int32_t VArrayLong::FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const {
  return Find(value.GetLong(-1), start, forward, mode);
}
int32_t VArrayLong::Find(int32_t value, int32_t start, bool forward, int32_t mode) const {
  return FindWithMode(value, start, forward, mode);
}

// Reals.

VError VArrayReal::ReadFromStream(VStream* stream, uint32_t) { return ReadElements(stream); }
VError VArrayReal::WriteToStream(VStream* stream, uint32_t tag) { return WriteElements(stream, tag); }
VValue* VArrayReal::Clone() const { return new VArrayReal(*this); }
bool VArrayReal::GetBoolean(int32_t index) const { return GetElement(index) != 0.0; }
int16_t VArrayReal::GetWord(int32_t index) const { return Low16(TruncateReal(GetElement(index))); }
int32_t VArrayReal::GetLong(int32_t index) const { return RealToLong(GetElement(index)); }
int32_t VArrayReal::GetHour(int32_t index) const { return RealToLong(GetElement(index)); }
double VArrayReal::GetReal(int32_t index) const { return GetElement(index); }
void VArrayReal::GetValue(VValue& destination, int32_t index) const { destination.FromReal(GetElement(index), -1); }
void VArrayReal::GetString(VString& destination, const VValue*, int32_t index) const {
  destination.FromReal(GetElement(index), -1);
}
void VArrayReal::CopyTo(VValue& destination, int32_t index) const { destination.FromReal(GetElement(index), -1); }
void VArrayReal::FromBoolean(uint8_t value, int32_t index) { StoreElement(index, value != 0 ? 1.0 : 0.0); }
void VArrayReal::FromWord(int16_t value, int32_t index) { StoreElement(index, value); }
void VArrayReal::FromLong(int32_t value, int32_t index) { StoreElement(index, value); }
void VArrayReal::FromHour(int32_t seconds, int32_t index) { StoreElement(index, seconds); }
void VArrayReal::FromReal(double value, int32_t index) { StoreElement(index, value); }
void VArrayReal::FromValue(const VValue& source, int32_t index) { StoreElement(index, source.GetReal(-1)); }
void VArrayReal::FromString(const VString& source, int32_t index) { StoreElement(index, source.GetReal(-1)); }
void VArrayReal::AssignValue(const VValue& source, int32_t index) { StoreElement(index, source.GetReal(-1)); }
int32_t VArrayReal::CompareTo(const VValue& other) const { return CompareTo(other, 0, -1); }
int32_t VArrayReal::CompareTo(const VValue& other, int32_t, int32_t index) const {
  double e = GetElement(index);
  double v = other.GetReal(-1);
  if (e == v) return 0;
  if (e > v) return 1;
  return -1;  // smaller, or an unordered pair
}
int32_t VArrayReal::FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const {
  return Find(value.GetReal(-1), start, forward, mode);
}
int32_t VArrayReal::Find(double value, int32_t start, bool forward, int32_t mode) const {
  return FindWithMode(value, start, forward, mode);
}

// Hours.

VError VArrayHour::ReadFromStream(VStream* stream, uint32_t) { return ReadElements(stream); }
VError VArrayHour::WriteToStream(VStream* stream, uint32_t tag) { return WriteElements(stream, tag); }
VValue* VArrayHour::Clone() const { return new VArrayHour(*this); }
bool VArrayHour::GetBoolean(int32_t index) const { return GetElement(index) != 0; }
int16_t VArrayHour::GetWord(int32_t index) const { return Low16(GetElement(index)); }
int32_t VArrayHour::GetLong(int32_t index) const { return GetElement(index); }
int32_t VArrayHour::GetHour(int32_t index) const { return GetElement(index); }
double VArrayHour::GetReal(int32_t index) const { return GetElement(index); }
void VArrayHour::GetValue(VValue& destination, int32_t index) const { destination.FromLong(GetElement(index), -1); }
void VArrayHour::GetString(VString& destination, const VValue*, int32_t index) const {
  destination.FromHour(GetElement(index), -1);
}
void VArrayHour::CopyTo(VValue& destination, int32_t index) const { destination.FromHour(GetElement(index), -1); }
void VArrayHour::FromBoolean(uint8_t value, int32_t index) { FromHour(value != 0 ? 1 : 0, index); }
void VArrayHour::FromWord(int16_t value, int32_t index) { FromHour(value, index); }
void VArrayHour::FromLong(int32_t value, int32_t index) { FromHour(value, index); }
void VArrayHour::FromHour(int32_t seconds, int32_t index) { StoreElement(index, seconds); }
void VArrayHour::FromReal(double value, int32_t index) { FromHour(RealToLong(value), index); }
void VArrayHour::FromValue(const VValue& source, int32_t index) { FromHour(source.GetHour(-1), index); }
void VArrayHour::FromString(const VString& source, int32_t index) { FromHour(source.GetHour(-1), index); }
void VArrayHour::AssignValue(const VValue& source, int32_t index) { FromHour(source.GetHour(-1), index); }
int32_t VArrayHour::CompareTo(const VValue& other) const { return CompareTo(other, 0, -1); }
int32_t VArrayHour::CompareTo(const VValue& other, int32_t, int32_t index) const {
  return Compare3(GetElement(index), other.GetHour(-1));
}
int32_t VArrayHour::FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const {
  return Find(value.GetHour(-1), start, forward, mode);
}
int32_t VArrayHour::Find(int32_t seconds, int32_t start, bool forward, int32_t mode) const {
  return FindWithMode(seconds, start, forward, mode);
}

// Dates.

VError VArrayDate::ReadFromStream(VStream* stream, uint32_t) { return ReadElements(stream); }
VError VArrayDate::WriteToStream(VStream* stream, uint32_t tag) { return WriteElements(stream, tag); }
VValue* VArrayDate::Clone() const { return new VArrayDate(*this); }
void VArrayDate::GetDate(VDayMonthYear& date, int32_t index) const { date = GetElement(index); }
void VArrayDate::GetValue(VValue& destination, int32_t) const { destination.AssignValue(*this, -1); }
void VArrayDate::GetString(VString& destination, const VValue*, int32_t index) const {
  destination.FromDate(GetElement(index), -1);
}
void VArrayDate::CopyTo(VValue& destination, int32_t index) const { destination.FromDate(GetElement(index), -1); }
void VArrayDate::FromDate(const VDayMonthYear& date, int32_t index) { StoreElement(index, date); }
void VArrayDate::FromString(const VString& source, int32_t index) {
  VDayMonthYear date;
  source.GetDate(date, -1);
  FromDate(date, index);
}
void VArrayDate::AssignValue(const VValue& source, int32_t index) {
  VDayMonthYear date;
  source.GetDate(date, -1);
  FromDate(date, index);
}
int32_t VArrayDate::CompareTo(const VValue& other) const { return CompareTo(other, 0, -1); }
int32_t VArrayDate::CompareTo(const VValue& other, int32_t, int32_t index) const {
  VDayMonthYear date;
  other.GetDate(date, -1);
  return Compare3(GetElement(index), date);
}
int32_t VArrayDate::FindValue(const VValue& value, int32_t start, bool forward, int32_t mode) const {
  VDayMonthYear date;
  value.GetDate(date, -1);
  return Find(date, start, forward, mode);
}
int32_t VArrayDate::Find(const VDayMonthYear& date, int32_t start, bool forward, int32_t mode) const {
  return FindWithMode(date, start, forward, mode);
}

}  // namespace oldmosa
