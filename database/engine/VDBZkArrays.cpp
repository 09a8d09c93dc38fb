// Arrays of values for the engine's queries and the array collection of array transfers, with
// the 'dscv' and 'dsvv' stream forms.
#include "database/engine/VDBZkArrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "core/base/system/StructureServices.h"
#include "database/engine/VDBLanguageExpression.h"
#include "language/runtime/Accessors.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/FrameworkValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/dbmg/core/DBZkIntlManager.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VStream.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

namespace {

constexpr mosa::VError kFailed = mosa::VE_MOSA_MEMORY_FULL;  // 'mosa' 100
// Elements a stream may announce; the bytes left in the stream bound them further.
constexpr int64_t kMaxStreamElements = int64_t(1) << 26;

bool IsTextArray(uint8_t kind) {
  return kind == kValueTextArray || kind == kValueStringArray || kind == kValueUnicodeArray;
}

// The element as a cell view (owned tells whether it must be cleared).
struct Element {
  ValueCell cell;
  bool owned = false;
  Element(const ValueCell& array, int32_t i) {
    if (GetArrayElementValue(array, i, -1, cell, &owned, false) != 0) cell.SetKind(kValueUndefined);
  }
  Element(VDataSource_array& array, int32_t i) {
    if (array.GetElementValue(i, cell, owned) != 0) cell.SetKind(kValueUndefined);
  }
  ~Element() {
    if (owned) ClearValueCell(cell);
  }
};

int64_t TimeStampOfDate(const DateValue& d) {
  mosa::VTime t;
  t.FromUTCTime(d.year, d.month, d.day);
  return t.GetStamp();
}

int64_t RemainingBytes(mosa::VStream* stream) {
  int64_t size = stream->GetSize();
  int64_t pos = stream->GetPos();
  return size > pos ? size - pos : 0;
}

template <class T>
bool SortedContains(const std::vector<T>& v, T key) {
  auto it = std::lower_bound(v.begin(), v.end(), key);
  return it != v.end() && *it == key;
}

// The text of a value or of its raw form (32-bit length, UTF-16 units).
mosa::VString TextOfRaw(const void* raw) {
  int32_t length = 0;
  std::memcpy(&length, raw, 4);
  if (length < 0) length = 0;
  return mosa::VString(reinterpret_cast<const UniChar*>(static_cast<const uint8_t*>(raw) + 4), size_t(length));
}

}  // namespace

bool CanUseCompactArray(uint8_t fieldKind, uint8_t arrayKind) {
  switch (arrayKind) {
    case kValueRealArray: return fieldKind == mosa::VK_REAL;
    case kValueIntegerArray: return fieldKind == mosa::VK_WORD;
    case kValueLongArray: return fieldKind == mosa::VK_LONG || fieldKind == mosa::VK_DURATION;
    case kValueDateArray: return fieldKind == mosa::VK_TIME;
    case kValueBooleanArray: return fieldKind == mosa::VK_BOOLEAN;
    case kValueLong8Array: return fieldKind == mosa::VK_LONG8;
    case kValueTextArray:
    case kValueStringArray:
    case kValueUnicodeArray: return true;
    default: return false;
  }
}

// ---- Compact values

VDBZkDataSourceArray_cv::VDBZkDataSourceArray_cv(const ValueCell& array, uint8_t fieldKind) : fFieldKind(fieldKind) {
  uint8_t kind = array.Kind();
  int32_t n = IsArrayValueKind(kind) ? GetArrayValueCount(array) : 0;
  if (n < 0) n = 0;
  fArrayKind = IsTextArray(kind) ? kValueUnicodeArray : kind;
  switch (kind) {
    case kValueRealArray:
      for (int32_t i = 1; i <= n; ++i) fReals.push_back(GetNumericArrayElementAsReal(array, i));
      break;
    case kValueIntegerArray:
      for (int32_t i = 1; i <= n; ++i) fWords.push_back(GetIntegerArrayElement(array, i));
      break;
    case kValueLongArray:
      for (int32_t i = 1; i <= n; ++i) {
        int32_t v = GetNumericArrayElementAsLong(array, i);
        if (fieldKind == mosa::VK_DURATION) {
          mosa::VDuration d;
          d.FromNbSeconds(v);
          fLong8s.push_back(d.GetLong8());
        } else {
          fLongs.push_back(v);
        }
      }
      break;
    case kValueDateArray:
      for (int32_t i = 1; i <= n; ++i) {
        Element e(array, i);
        fLong8s.push_back(e.cell.Kind() == kValueDate ? TimeStampOfDate(e.cell.date.value) : 0);
      }
      break;
    case kValueLong8Array:
      for (int32_t i = 1; i <= n; ++i) {
        Element e(array, i);
        fLong8s.push_back(e.cell.Kind() == kValueLong8 ? e.cell.long8.value : 0);
      }
      break;
    case kValueBooleanArray:
      // From the last element down, until both values were seen.
      for (int32_t i = n; i >= 1 && !(fTruePresent && fFalsePresent); --i)
        (GetBooleanArrayElement(array, i) ? fTruePresent : fFalsePresent) = true;
      break;
    case kValueTextArray:
    case kValueStringArray:
    case kValueUnicodeArray:
      fTexts.resize(size_t(n) + 1);
      for (int32_t i = 0; i <= n; ++i) GetTextArrayElement(array, i, fTexts[size_t(i)]);
      break;
    default:
      n = 0;
      break;
  }
  fCount = n;
  std::sort(fReals.begin(), fReals.end());
  std::sort(fWords.begin(), fWords.end());
  std::sort(fLongs.begin(), fLongs.end());
  std::sort(fLong8s.begin(), fLong8s.end());
  if (fTexts.size() > 1)
    std::sort(fTexts.begin() + 1, fTexts.end(), [](const mosa::VString& a, const mosa::VString& b) {
      return a.CompareToSameKind(&b, true) == mosa::CR_SMALLER;
    });
  PrepareData();
}

void VDBZkDataSourceArray_cv::Clear() {
  fCount = 0;
  fTruePresent = fFalsePresent = false;
  fWords.clear();
  fLongs.clear();
  fLong8s.clear();
  fReals.clear();
  fTexts.clear();
  fData = nullptr;
}

void VDBZkDataSourceArray_cv::PrepareData() {
  fData = nullptr;
  if (fCount <= 0 && fArrayKind != kValueBooleanArray) return;
  if (!fReals.empty()) fData = fReals.data();
  else if (!fWords.empty()) fData = fWords.data();
  else if (!fLongs.empty()) fData = fLongs.data();
  else if (!fLong8s.empty()) fData = fLong8s.data();
  else if (fTexts.size() > 1) fData = &fTexts[1];
  else if (fArrayKind == kValueBooleanArray) fData = &fTruePresent;
}

const mosa::VString* VDBZkDataSourceArray_cv::GetText(int32_t i) const {
  return i >= 0 && size_t(i) < fTexts.size() ? &fTexts[size_t(i)] : nullptr;
}

bool VDBZkDataSourceArray_cv::ContainsValue(const mosa::VValue* value, const dbmg::DBZkCompareOptions& options) {
  auto* single = dynamic_cast<const mosa::VValueSingle*>(value);
  if (single == nullptr || single->IsNull() || fCount <= 0) return false;
  if (fArrayKind == kValueUnicodeArray) {
    mosa::VString text;
    single->GetString(text);
    for (size_t i = 1; i < fTexts.size(); ++i)
      if (fTexts[i].EqualToSameKind(&text, options.diacritical)) return true;
    return false;
  }
  switch (fFieldKind) {
    case mosa::VK_BOOLEAN:
      return single->GetBoolean() ? fTruePresent : fFalsePresent;
    case mosa::VK_WORD:
    case mosa::VK_LONG: {
      int64_t key = single->GetLong8();
      if (fArrayKind == kValueIntegerArray)
        return key >= INT16_MIN && key <= INT16_MAX && SortedContains(fWords, int16_t(key));
      return key >= INT32_MIN && key <= INT32_MAX && SortedContains(fLongs, int32_t(key));
    }
    case mosa::VK_LONG8:
    case mosa::VK_TIME:
    case mosa::VK_DURATION:
      return SortedContains(fLong8s, single->GetLong8());
    case mosa::VK_REAL: {
      double key = single->GetReal();
      double epsilon = std::fabs(options.epsilon);
      auto it = std::lower_bound(fReals.begin(), fReals.end(), key - epsilon);
      return it != fReals.end() && std::fabs(*it - key) <= epsilon;
    }
    default:
      return false;
  }
}

bool VDBZkDataSourceArray_cv::ContainsRawValue(const void* raw, const dbmg::DBZkCompareOptions& options) {
  if (raw == nullptr) return false;
  if (fArrayKind == kValueUnicodeArray) {
    mosa::VString text = TextOfRaw(raw);
    return ContainsValue(&text, options);
  }
  switch (fFieldKind) {
    case mosa::VK_BOOLEAN: {
      mosa::VBoolean v(*static_cast<const uint8_t*>(raw) != 0);
      return ContainsValue(&v, options);
    }
    case mosa::VK_WORD: {
      int16_t w;
      std::memcpy(&w, raw, 2);
      mosa::VLong v(w);
      return ContainsValue(&v, options);
    }
    case mosa::VK_LONG: {
      int32_t l;
      std::memcpy(&l, raw, 4);
      mosa::VLong v(l);
      return ContainsValue(&v, options);
    }
    case mosa::VK_LONG8:
    case mosa::VK_TIME:
    case mosa::VK_DURATION: {
      int64_t l;
      std::memcpy(&l, raw, 8);
      return SortedContains(fLong8s, l);
    }
    case mosa::VK_REAL: {
      double d;
      std::memcpy(&d, raw, 8);
      mosa::VReal v(d);
      return ContainsValue(&v, options);
    }
    default:
      return false;
  }
}

bool VDBZkDataSourceArray_cv::CanUseIndexForAll(dbmg::CDBZkIntlManager* intl) {
  if (fArrayKind != kValueUnicodeArray || fCount <= 0) return true;
  char16_t wildcard = intl != nullptr ? intl->GetWildcard() : u'@';
  for (size_t i = 1; i < fTexts.size(); ++i) {
    std::u16string_view t = fTexts[i].View();
    size_t at = t.find(wildcard);
    if (at != std::u16string_view::npos && at + 1 != t.size()) return false;
  }
  return true;
}

// 'dscv': field kind (u8), count (i32), array kind (u8), then by array kind: 22 two bytes
// (true present, false present); 15 n words; 16 n longs; 26 n 64-bit values (integers, time
// stamps or durations); 14 n reals; 34 n + 1 strings (elements 0 to n).
mosa::VError VDBZkDataSourceArray_cv::WriteToStream(mosa::VStream* stream) {
  if (stream == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  uint8_t kind = fArrayKind;
  if (kind == kValueDateArray || (kind == kValueLongArray && !fLong8s.empty())) kind = kValueLong8Array;
  stream->PutByte(fFieldKind);
  stream->PutLong(fCount);
  stream->PutByte(kind);
  switch (kind) {
    case kValueBooleanArray:
      stream->PutByte(fTruePresent ? 1 : 0);
      stream->PutByte(fFalsePresent ? 1 : 0);
      break;
    case kValueIntegerArray:
      for (int16_t w : fWords) stream->PutWord(w);
      break;
    case kValueLongArray:
      for (int32_t l : fLongs) stream->PutLong(l);
      break;
    case kValueLong8Array:
      for (int64_t l : fLong8s) stream->PutLong8(l);
      break;
    case kValueRealArray:
      for (double d : fReals) stream->PutReal(d);
      break;
    case kValueUnicodeArray:
      for (const mosa::VString& s : fTexts) s.WriteToStream(stream);
      break;
    default:
      break;
  }
  return stream->GetLastError();
}

mosa::VError VDBZkDataSourceArray_cv::ReadFromStream(mosa::VStream* stream) {
  Clear();
  uint8_t fieldKind = stream->GetByte();
  int32_t n = stream->GetLong();
  uint8_t kind = stream->GetByte();
  if (stream->GetLastError() != mosa::VE_OK) return stream->GetLastError();
  switch (fieldKind) {
    case mosa::VK_BOOLEAN: case mosa::VK_WORD: case mosa::VK_LONG: case mosa::VK_LONG8: case mosa::VK_REAL:
    case mosa::VK_TIME: case mosa::VK_DURATION: case mosa::VK_STRING: case mosa::VK_TEXT:
      break;
    default:
      return kFailed;
  }
  // The count is bounded by what the stream still holds before anything is allocated.
  int64_t width = kind == kValueIntegerArray ? 2 : kind == kValueLongArray ? 4 : kind == kValueUnicodeArray ? 4
                  : kind == kValueBooleanArray ? 0 : 8;
  int64_t needed = kind == kValueBooleanArray ? 2 : width * (int64_t(n) + (kind == kValueUnicodeArray ? 1 : 0));
  if (n < 0 || n > kMaxStreamElements || needed > RemainingBytes(stream)) return kFailed;
  switch (kind) {
    case kValueBooleanArray:
      fTruePresent = stream->GetByte() != 0;
      fFalsePresent = stream->GetByte() != 0;
      break;
    case kValueIntegerArray:
      fWords.resize(size_t(n));
      for (auto& w : fWords) w = stream->GetWord();
      break;
    case kValueLongArray:
      fLongs.resize(size_t(n));
      for (auto& l : fLongs) l = stream->GetLong();
      break;
    case kValueLong8Array:
      fLong8s.resize(size_t(n));
      for (auto& l : fLong8s) l = stream->GetLong8();
      break;
    case kValueRealArray:
      fReals.resize(size_t(n));
      for (auto& d : fReals) d = stream->GetReal();
      break;
    case kValueUnicodeArray:
      fTexts.resize(size_t(n) + 1);
      for (auto& s : fTexts)
        if (s.ReadFromStream(stream) != mosa::VE_OK) break;
      break;
    default:
      return kFailed;
  }
  mosa::VError e = stream->GetLastError();
  if (e != mosa::VE_OK) {
    Clear();
    return e;
  }
  // Sorted order is what the lookups rely on: a stream cannot break it.
  std::sort(fWords.begin(), fWords.end());
  std::sort(fLongs.begin(), fLongs.end());
  std::sort(fLong8s.begin(), fLong8s.end());
  std::sort(fReals.begin(), fReals.end());
  fFieldKind = fieldKind;
  fArrayKind = kind;
  fCount = n;
  PrepareData();
  return mosa::VE_OK;
}

// ---- Sorted framework values

VDBZkDataSourceArray_vvalue::VDBZkDataSourceArray_vvalue(const ValueCell& array, uint8_t fieldKind) {
  int32_t n = IsArrayValueKind(array.Kind()) ? GetArrayValueCount(array) : 0;
  for (int32_t i = 1; i <= n; ++i) {
    Element e(array, i);
    mosa::VValueSingle* value = nullptr;
    if (e.cell.Kind() == kValueTime && fieldKind == mosa::VK_DURATION) {
      auto* d = new mosa::VDuration();
      d->FromNbSeconds(e.cell.longint.value);
      value = d;
    } else if (NewVValueFromValueCell(e.cell, &value) != 0 || value == nullptr) {
      delete value;
      Clear();
      return;
    }
    fValues.push_back(value);
  }
  Sort();
}

VDBZkDataSourceArray_vvalue::~VDBZkDataSourceArray_vvalue() { Clear(); }

void VDBZkDataSourceArray_vvalue::Clear() {
  for (auto* v : fValues) delete v;
  fValues.clear();
}

void VDBZkDataSourceArray_vvalue::Sort() {
  std::stable_sort(fValues.begin(), fValues.end(), [](const mosa::VValueSingle* a, const mosa::VValueSingle* b) {
    return a->CompareTo(*b, true) == mosa::CR_SMALLER;
  });
}

bool VDBZkDataSourceArray_vvalue::Find(const mosa::VValueSingle& value, bool diacritical, bool beginsWith) const {
  if (beginsWith) {
    mosa::VString key;
    value.GetString(key);
    for (const auto* v : fValues) {
      mosa::VString text;
      v->GetString(text);
      if (text.GetLength() < key.GetLength()) continue;
      mosa::VString start(text.GetCPointer(), size_t(key.GetLength()));
      if (start.EqualToSameKind(&key, diacritical)) return true;
    }
    return false;
  }
  auto it = std::lower_bound(fValues.begin(), fValues.end(), &value,
                             [diacritical](const mosa::VValueSingle* a, const mosa::VValueSingle* b) {
                               return a->CompareTo(*b, diacritical) == mosa::CR_SMALLER;
                             });
  return it != fValues.end() && (*it)->CompareTo(value, diacritical) == mosa::CR_EQUAL;
}

bool VDBZkDataSourceArray_vvalue::ContainsValue(const mosa::VValue* value, const dbmg::DBZkCompareOptions& options) {
  auto* single = dynamic_cast<const mosa::VValueSingle*>(value);
  return single != nullptr && Find(*single, options.diacritical, false);
}

bool VDBZkDataSourceArray_vvalue::ContainsRawValue(const void* raw, const dbmg::DBZkCompareOptions& options) {
  if (raw == nullptr || fValues.empty()) return false;
  std::unique_ptr<mosa::VValue> key(fValues.front()->Clone());
  // The raw form is read within the largest form of the kind: a string's length says its size.
  int64_t space = fValues.front()->GetValueKind() == mosa::VK_STRING ? 4 + 2 * int64_t(TextOfRaw(raw).GetLength())
                                                                        : key->GetSpace();
  if (key->LoadFromPtr(raw, static_cast<const uint8_t*>(raw) + space) == nullptr) return false;
  return ContainsValue(key.get(), options);
}

bool VDBZkDataSourceArray_vvalue::CanUseIndexForAll(dbmg::CDBZkIntlManager* intl) {
  if (fValues.empty() || fValues.front()->GetValueKind() != mosa::VK_STRING) return true;
  char16_t wildcard = intl != nullptr ? intl->GetWildcard() : u'@';
  for (const auto* v : fValues) {
    mosa::VString text;
    v->GetString(text);
    std::u16string_view t = text.View();
    size_t at = t.find(wildcard);
    if (at != std::u16string_view::npos && at + 1 != t.size()) return false;
  }
  return true;
}

// 'dsvv': count (i32), then each value with its kind (one kind for all).
mosa::VError VDBZkDataSourceArray_vvalue::WriteToStream(mosa::VStream* stream) {
  if (stream == nullptr) return mosa::VE_MOSA_INVALID_PARAMETER;
  stream->PutLong(int32_t(fValues.size()));
  for (const auto* v : fValues)
    if (stream->PutValue(*v, true) != mosa::VE_OK) break;
  return stream->GetLastError();
}

mosa::VError VDBZkDataSourceArray_vvalue::ReadFromStream(mosa::VStream* stream) {
  Clear();
  int32_t n = stream->GetLong();
  if (stream->GetLastError() != mosa::VE_OK) return stream->GetLastError();
  // Each value takes at least its 16-bit kind.
  if (n < 0 || n > kMaxStreamElements || int64_t(n) * 2 > RemainingBytes(stream)) return kFailed;
  for (int32_t i = 0; i < n; ++i) {
    std::unique_ptr<mosa::VValue> v(stream->GetValue());
    auto* single = dynamic_cast<mosa::VValueSingle*>(v.get());
    // The writer's values share one kind; values of several kinds have no order to look them up in.
    if (single != nullptr && !fValues.empty() && single->GetValueKind() != fValues.front()->GetValueKind())
      single = nullptr;
    if (single == nullptr) {
      Clear();
      return stream->GetLastError() != mosa::VE_OK ? stream->GetLastError() : kFailed;
    }
    v.release();
    fValues.push_back(single);
  }
  Sort();
  return mosa::VE_OK;
}

// ---- Creators

dbmg::DBZkArrayOfValues* ReadCompactArrayFromStream(mosa::VStream* stream, mosa::VError* err) {
  if (stream == nullptr || stream->GetLastError() != mosa::VE_OK) return nullptr;
  auto* a = new VDBZkDataSourceArray_cv();
  mosa::VError e = a->ReadFromStream(stream);
  if (err != nullptr) *err = e;
  if (e != mosa::VE_OK) {
    a->Release();
    return nullptr;
  }
  return a;
}

dbmg::DBZkArrayOfValues* ReadValueArrayFromStream(mosa::VStream* stream, mosa::VError* err) {
  if (stream == nullptr || stream->GetLastError() != mosa::VE_OK) return nullptr;
  auto* a = new VDBZkDataSourceArray_vvalue();
  mosa::VError e = a->ReadFromStream(stream);
  if (err != nullptr) *err = e;
  if (e != mosa::VE_OK) {
    a->Release();
    return nullptr;
  }
  return a;
}

void RegisterEngineCreators() {
  mosa::VRefPtr<dbmg::CDBZkManager> manager(dbmg::CDBZkManager::New());
  manager->RegisterLanguageExpressionCreator(&ReadLanguageExpressionFromStream);
  manager->RegisterArrayOfValuesCreator(kValueArraySignature, &ReadValueArrayFromStream);
  manager->RegisterArrayOfValuesCreator(kCompactArraySignature, &ReadCompactArrayFromStream);
}

// ---- Array collection

VCollection_ArraySources::VCollection_ArraySources(const VArrayBindingList& columns) : fColumns(columns) {
  for (const VArrayBinding& b : fColumns) {
    dbmg::CDBZkField* field = nullptr;
    if (b.proxy != nullptr) {
      if (b.field != 0) {
        field = b.proxy->RetainField(int16_t(b.field));
      } else if (mosa::VRefPtr<dbmg::CDBZkTable> table{b.proxy->RetainTable()}) {
        field = table->GetRecordNumberColumn();
        if (field != nullptr) field->Retain();
      }
    }
    fFields.push_back(field);
  }
}

VCollection_ArraySources::~VCollection_ArraySources() {
  for (auto* f : fFields)
    if (f != nullptr) f->Release();
}

VDataSource_array* VCollection_ArraySources::Array(int32_t column) const {
  if (column < 1 || size_t(column) > fColumns.size()) return nullptr;
  VDataSource_array* a = fColumns[size_t(column - 1)].array;
  return a != nullptr && a->HoldsArray() ? a : nullptr;
}

dbmg::CDBZkField* VCollection_ArraySources::GetColumnField(int32_t column) {
  return column >= 1 && size_t(column) <= fFields.size() ? fFields[size_t(column - 1)] : nullptr;
}

mosa::VError VCollection_ArraySources::SetRowCount(int64_t count, bool) {
  if (count < 0 || count > INT32_MAX) return kFailed;
  for (int32_t c = 1; c <= GetColumnCount(); ++c) {
    VDataSource_array* a = Array(c);
    if (a == nullptr) return kFailed;
    int32_t n = a->GetCount();
    int32_t s = count > n ? a->InsertElements(n + 1, int32_t(count - n))
                          : count < n ? a->DeleteElements(int32_t(count) + 1, n - int32_t(count)) : 0;
    if (s != 0) return kFailed;
  }
  return mosa::VE_OK;
}

int64_t VCollection_ArraySources::GetRowCount() {
  VDataSource_array* a = Array(1);
  return a != nullptr ? a->GetCount() : 0;
}

mosa::VError VCollection_ArraySources::SetValue(int64_t row, int32_t column, const mosa::VValue& value) {
  VDataSource_array* a = Array(column);
  auto* single = dynamic_cast<const mosa::VValueSingle*>(&value);
  if (a == nullptr || single == nullptr || row < 0 || row > INT32_MAX) return kFailed;
  ValueCell cell;
  if (single->IsNull()) {
    cell.SetKind(kValueUndefined);
  } else if (ValueCellFromVValue(*single, cell) != 0) {
    ClearValueCell(cell);
    return kFailed;
  }
  int32_t s = a->SetElementValue(int32_t(row), cell,
                                 kValueWriteMove | kValueWriteConvert | kValueWriteNumbers | kValueWriteBlobPicture);
  return s == 0 ? mosa::VE_OK : kFailed;
}

mosa::VError VCollection_ArraySources::GetValue(int64_t row, int32_t column, mosa::VValue** out, bool* made) {
  if (out != nullptr) *out = nullptr;
  if (made != nullptr) *made = false;
  VDataSource_array* a = Array(column);
  if (a == nullptr || out == nullptr || row < 0 || row > a->GetCount()) return kFailed;
  Element e(*a, int32_t(row));
  dbmg::CDBZkField* field = GetColumnField(column);
  mosa::VValueSingle* value = nullptr;
  if (e.cell.Kind() == kValueTime && field != nullptr && field->GetValueKind() == mosa::VK_DURATION) {
    auto* d = new mosa::VDuration();
    d->FromNbSeconds(e.cell.longint.value);
    value = d;
  } else if (NewVValueFromValueCell(e.cell, &value) != 0) {
    delete value;
    return kFailed;
  }
  *out = value;
  if (made != nullptr) *made = true;
  return value != nullptr ? mosa::VE_OK : kFailed;
}

mosa::VError VCollection_ArraySources::AppendValue(int32_t column, const mosa::VValue& value) {
  VDataSource_array* a = Array(column);
  auto* single = dynamic_cast<const mosa::VValueSingle*>(&value);
  if (a == nullptr || single == nullptr) return kFailed;
  // One more row, then the value stored as SetValue stores it; the row goes again on failure.
  int32_t n = a->GetCount();
  if (n >= INT32_MAX || a->InsertElements(n + 1, 1) != 0) return kFailed;
  mosa::VError err = SetValue(n + 1, column, value);
  if (err != mosa::VE_OK) a->DeleteElements(n + 1, 1);
  return err;
}

mosa::VValueSingle* VCollection_ArraySources::ElementValue(int64_t row, int32_t column, dbmg::DBZkValueKind kind,
                                                           bool* isNull, mosa::VError* err) {
  if (isNull != nullptr) *isNull = false;
  if (err != nullptr) *err = mosa::VE_OK;
  VDataSource_array* a = Array(column);
  if (a == nullptr || row < 0 || row > a->GetCount()) {
    if (err != nullptr) *err = kFailed;
    return nullptr;
  }
  mosa::VValue* target = nullptr;
  switch (kind) {
    case mosa::VK_BOOLEAN: target = new mosa::VBoolean(); break;
    case mosa::VK_BYTE: case mosa::VK_WORD: target = new mosa::VWord(); break;
    case mosa::VK_LONG: target = new mosa::VLong(); break;
    case mosa::VK_LONG8: target = new mosa::VLong8(); break;
    case mosa::VK_REAL: target = new mosa::VReal(); break;
    case mosa::VK_TIME: target = new mosa::VTime(); break;
    case mosa::VK_DURATION: target = new mosa::VDuration(); break;
    case mosa::VK_STRING: case mosa::VK_TEXT: target = new mosa::VString(); break;
    default:
      if (isNull != nullptr) *isNull = true;
      return nullptr;
  }
  auto* value = static_cast<mosa::VValueSingle*>(target);
  Element e(*a, int32_t(row));
  if (e.cell.Kind() == kValueUndefined) {
    if (isNull != nullptr) *isNull = true;
    delete value;
    return nullptr;
  }
  if (kind == mosa::VK_DURATION && e.cell.Kind() == kValueTime) {
    static_cast<mosa::VDuration*>(value)->FromNbSeconds(e.cell.longint.value);
    return value;
  }
  mosa::VValueSingle* from = nullptr;
  if (NewVValueFromValueCell(e.cell, &from) != 0 || from == nullptr) {
    delete from;
    delete value;
    if (isNull != nullptr) *isNull = true;  // the element does not hold that kind
    return nullptr;
  }
  value->FromValue(*from);
  delete from;
  return value;
}

int64_t VCollection_ArraySources::GetRawValueSize(int64_t row, int32_t column, dbmg::DBZkValueKind kind,
                                                  bool* isNull, mosa::VError* err) {
  std::unique_ptr<mosa::VValueSingle> v(ElementValue(row, column, kind, isNull, err));
  if (!v) return 0;
  return kind == mosa::VK_BOOLEAN || kind == mosa::VK_BYTE ? 1 : v->GetSpace();
}

void* VCollection_ArraySources::GetRawValue(int64_t row, int32_t column, void* dst, dbmg::DBZkValueKind kind,
                                            bool* isNull, mosa::VError* err) {
  std::unique_ptr<mosa::VValueSingle> v(ElementValue(row, column, kind, isNull, err));
  if (!v || dst == nullptr) return dst;
  if (kind == mosa::VK_BOOLEAN || kind == mosa::VK_BYTE) {
    *static_cast<uint8_t*>(dst) = kind == mosa::VK_BOOLEAN ? uint8_t(v->GetBoolean()) : uint8_t(v->GetWord());
    return static_cast<uint8_t*>(dst) + 1;
  }
  return v->WriteToPtr(dst);
}

mosa::VError VCollection_ArraySources::SetRawValue(int64_t row, int32_t column, const void* raw,
                                                   dbmg::DBZkValueKind kind, bool* isNull) {
  if (isNull != nullptr) *isNull = false;
  VDataSource_array* a = Array(column);
  if (a == nullptr || row < 0 || row > a->GetCount()) return kFailed;
  std::unique_ptr<mosa::VValueSingle> value;
  switch (kind) {
    case mosa::VK_BOOLEAN: value.reset(new mosa::VBoolean()); break;
    case mosa::VK_BYTE: case mosa::VK_WORD: value.reset(new mosa::VWord()); break;
    case mosa::VK_LONG: value.reset(new mosa::VLong()); break;
    case mosa::VK_LONG8: value.reset(new mosa::VLong8()); break;
    case mosa::VK_REAL: value.reset(new mosa::VReal()); break;
    case mosa::VK_TIME: value.reset(new mosa::VTime()); break;
    case mosa::VK_DURATION: value.reset(new mosa::VDuration()); break;
    case mosa::VK_STRING: case mosa::VK_TEXT: case mosa::VK_UUID: value.reset(new mosa::VString()); break;
    default:
      if (isNull != nullptr) *isNull = true;
      return mosa::VE_OK;
  }
  if (raw == nullptr) {
    // No data empties the element.
    ValueCell empty;
    Element e(*a, int32_t(row));
    InitValueCell(e.cell.Kind(), 0, empty);
    int32_t s = a->SetElementValue(int32_t(row), empty, kValueWriteMove | kValueWriteConvert);
    return s == 0 ? mosa::VE_OK : kFailed;
  }
  const auto* p = static_cast<const uint8_t*>(raw);
  switch (kind) {
    case mosa::VK_BOOLEAN: value->FromBoolean(*p != 0); break;
    case mosa::VK_BYTE: value->FromWord(int16_t(int8_t(*p))); break;
    case mosa::VK_STRING:
    case mosa::VK_TEXT: value->FromString(TextOfRaw(raw)); break;
    case mosa::VK_UUID: {
      mosa::VUUID::Bytes bytes;
      std::memcpy(bytes.data(), raw, bytes.size());
      mosa::VUUID uuid(bytes);
      mosa::VString text;
      uuid.GetString(text);
      value->FromString(text);
      break;
    }
    default:
      if (value->LoadFromPtr(raw, p + value->GetSpace()) == nullptr) return kFailed;
      break;
  }
  return SetValue(row, column, *value);
}

mosa::VError VCollection_ArraySources::WriteToStream(mosa::VStream*) { return dbmg::DBZkError(dbmg::kErrNotSupported); }
