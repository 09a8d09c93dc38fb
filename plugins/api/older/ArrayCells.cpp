// Array cells: elements read and written through the element handle's master pointer; the
// host is called only for strings, texts, pictures and handle sizes.
#include <climits>

#include "plugins/api/older/OlderLibrary.h"

using namespace olderlib;

namespace {

constexpr uint8_t tabTrue[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};
constexpr uint8_t tabFalse[8] = {0xFE, 0xFD, 0xFB, 0xF7, 0xEF, 0xDF, 0xBF, 0x7F};

int32_t GetBitInTable(const uint8_t* bytes, int32_t i) { return (bytes[i / 8] & tabTrue[i % 8]) != 0 ? 1 : 0; }

void SetBitInTable(uint8_t* bytes, int32_t i, bool value) {
  if (value)
    bytes[i / 8] |= tabTrue[i % 8];
  else
    bytes[i / 8] &= tabFalse[i % 8];
}

int32_t CountOf(const ValueCell& array) { return CellGet<int32_t>(array.raw, plugincell::kCount); }
PA_Handle ElementsOf(const ValueCell& array) { return CellGet<PA_Handle>(array.raw, plugincell::kElements); }

int16_t StringElementSize(PA_Handle elements) { return elements != nullptr ? CellGet<int16_t>(*elements, 0) : 0; }

// The address of a valid element of an array of that kind, else null. Booleans have none.
char* ElementAt(const ValueCell& array, uint8_t kind, int32_t index) {
  PA_Handle elements = ElementsOf(array);
  if (array.raw[0] != kind || elements == nullptr || index < 0 || index > CountOf(array)) return nullptr;
  if (kind == kKindStringArray) return *elements + 2 + int64_t(StringElementSize(elements)) * index;
  return *elements + int64_t(ElementBytes(kind)) * index;
}

bool IsValidBoolean(const ValueCell& array, int32_t index) {
  return array.raw[0] == kKindBooleanArray && ElementsOf(array) != nullptr && index >= 0 && index <= CountOf(array);
}

// A cell whose head is an array row.
ValueCell CellOfRow(const char* row) {
  ValueCell cell;
  std::memcpy(cell.raw, row, plugincell::kRowSize);
  return cell;
}

// Bytes of count + 1 elements; -1 when too large for a handle.
int64_t ElementBlockBytes(uint8_t kind, PA_Handle elements, int32_t count) {
  const int64_t n = int64_t(count) + 1;
  int64_t bytes;
  if (kind == kKindStringArray)
    bytes = int64_t(StringElementSize(elements)) * n + 2;
  else if (kind == kKindBooleanArray)
    bytes = (n + 7) / 8;
  else
    bytes = int64_t(ElementBytes(kind)) * n;
  return bytes > INT32_MAX ? -1 : bytes;
}

// Releases elements first..last (kinds 13, 18 and 19) with the handle locked.
void ReleaseElements(uint8_t kind, PA_Handle elements, int32_t first, int32_t last) {
  if (kind != kKindArray2D && kind != kKindTextArray && kind != kKindPictureArray) return;
  LockHostHandle(elements);
  const int32_t size = ElementBytes(kind);
  for (int32_t i = first; i <= last; ++i) {
    char* element = *elements + int64_t(size) * i;
    if (kind == kKindArray2D) {
      ValueCell row = CellOfRow(element);
      PA_ClearVariable(&row);
    } else {
      DisposeHostHandle(CellGet<PA_Handle>(element, kind == kKindTextArray ? plugincell::kHandle : 0));
    }
  }
  UnlockHostHandle(elements);
}

// Fills new elements first..last: rows like row 0, zero bytes for the rest.
void InitElements(uint8_t kind, PA_Handle elements, int32_t first, int32_t last, int64_t oldBytes, int64_t newBytes) {
  if (kind != kKindArray2D) {
    std::memset(*elements + oldBytes, 0, size_t(newBytes - oldBytes));
    return;
  }
  ValueCell rowZero = CellOfRow(*elements);
  const uint8_t rowKind = rowZero.raw[0];
  const int16_t stringSize = PA_GetArrayStringSize(rowZero);
  for (int32_t i = first; i <= last; ++i) {
    ValueCell row = PA_CreateVariable(rowKind, stringSize);
    std::memcpy(*elements + int64_t(plugincell::kRowSize) * i, row.raw, plugincell::kRowSize);
  }
}

// Replaces the handle of a text or picture element with the handle locked. keepSame keeps an
// old handle that is the new one.
template <typename MakeHandle>
void ReplaceElementHandle(ValueCell& array, uint8_t kind, int32_t index, bool keepSame, PA_Handle incoming,
                          MakeHandle make) {
  PA_Handle elements = ElementsOf(array);
  LockHostHandle(elements);
  char* element = ElementAt(array, kind, index);
  const int32_t at = kind == kKindTextArray ? plugincell::kHandle : 0;
  PA_Handle old = CellGet<PA_Handle>(element, at);
  if (old != nullptr && !(keepSame && old == incoming)) DisposeHostHandle(old);
  make(element, at);
  UnlockHostHandle(elements);
}

}  // namespace

int32_t PA_GetArrayNbElements(ValueCell array) { return IsArrayKind(array.raw[0]) ? CountOf(array) : -1; }

int16_t PA_GetArrayCurrent(ValueCell array) {
  return IsArrayKind(array.raw[0]) ? CellGet<int16_t>(array.raw, plugincell::kCurrent) : int16_t(-1);
}

void PA_SetArrayCurrent(ValueCell* array, int16_t current) {
  if (IsArrayKind(array->raw[0])) CellSet(array->raw, plugincell::kCurrent, current);
}

int16_t PA_GetArrayStringSize(ValueCell array) {
  return array.raw[0] == kKindStringArray ? StringElementSize(ElementsOf(array)) : int16_t(0);
}

void PA_ResizeArray(ValueCell* array, int32_t count) {
  const uint8_t kind = array->raw[0];
  PA_Handle elements = ElementsOf(*array);
  const int32_t old = CountOf(*array);
  if (count < 0 || !IsArrayKind(kind) || count == old || elements == nullptr) return;
  const int64_t newBytes = ElementBlockBytes(kind, elements, count);
  if (newBytes < 0) return;
  if (count < old) ReleaseElements(kind, elements, count + 1, old);
  const int64_t oldBytes = HostHandleSize(elements);
  if (!PA_SetHandleSize(elements, int32_t(newBytes))) return;
  if (newBytes > oldBytes) InitElements(kind, elements, old + 1, count, oldBytes, newBytes);
  CellSet(array->raw, plugincell::kCount, count);
}

int16_t PA_GetIntegerInArray(ValueCell array, int32_t index) {
  const char* e = ElementAt(array, kKindIntegerArray, index);
  return e != nullptr ? CellGet<int16_t>(e, 0) : int16_t(0);
}

int32_t PA_GetLongintInArray(ValueCell array, int32_t index) {
  const char* e = ElementAt(array, kKindLongintArray, index);
  return e != nullptr ? CellGet<int32_t>(e, 0) : 0;
}

double PA_GetRealInArray(ValueCell array, int32_t index) {
  const char* e = ElementAt(array, kKindRealArray, index);
  return e != nullptr ? CellGet<double>(e, 0) : 0.0;
}

void PA_GetDateInArray(ValueCell array, int32_t index, int16_t* day, int16_t* month, int16_t* year) {
  const char* e = ElementAt(array, kKindDateArray, index);
  if (day != nullptr) *day = e != nullptr ? CellGet<int16_t>(e, 0) : int16_t(0);
  if (month != nullptr) *month = e != nullptr ? CellGet<int16_t>(e, 2) : int16_t(0);
  if (year != nullptr) *year = e != nullptr ? CellGet<int16_t>(e, 4) : int16_t(0);
}

void PA_GetStringInArray(ValueCell array, int32_t index, char* buffer) {
  const char* e = ElementAt(array, kKindStringArray, index);
  if (e != nullptr) ToUserString(reinterpret_cast<const uint8_t*>(e), buffer);
}

int32_t PA_GetTextInArray(ValueCell array, int32_t index, char* buffer) {
  const char* e = ElementAt(array, kKindTextArray, index);
  return e != nullptr ? ToUserText(CellGet<PA_Handle>(e, plugincell::kHandle), buffer) : 0;
}

int32_t PA_GetPictureInArray(ValueCell array, int32_t index, void* buffer, PA_PictureInfo* info) {
  const char* e = ElementAt(array, kKindPictureArray, index);
  return e != nullptr ? ToUserPicture(CellGet<PA_Handle>(e, 0), buffer, info) : 0;
}

PA_Handle PA_GetPictureHandleInArray(ValueCell array, int32_t index, PA_PictureInfo* info) {
  const char* e = ElementAt(array, kKindPictureArray, index);
  PA_Handle handle = e != nullptr ? CellGet<PA_Handle>(e, 0) : nullptr;
  GetPictureInfo(handle, info);
  return handle;
}

char PA_GetBooleanInArray(ValueCell array, int32_t index) {
  if (!IsValidBoolean(array, index)) return 0;
  return char(GetBitInTable(reinterpret_cast<const uint8_t*>(*ElementsOf(array)), index));
}

ValueCell PA_GetArrayInArray(ValueCell array, int32_t index) {
  const char* e = ElementAt(array, kKindArray2D, index);
  return e != nullptr ? CellOfRow(e) : ValueCell();
}

PointerRecord PA_GetPointerInArray(ValueCell array, int32_t index) {
  PointerRecord pointer;
  const char* e = ElementAt(array, kKindPointerArray, index);
  if (e != nullptr) std::memcpy(pointer.bytes, e, sizeof pointer.bytes);
  return pointer;
}

void PA_SetIntegerInArray(ValueCell array, int32_t index, int16_t value) {
  if (char* e = ElementAt(array, kKindIntegerArray, index)) CellSet(e, 0, value);
}

void PA_SetLongintInArray(ValueCell array, int32_t index, int32_t value) {
  if (char* e = ElementAt(array, kKindLongintArray, index)) CellSet(e, 0, value);
}

void PA_SetRealInArray(ValueCell array, int32_t index, double value) {
  if (char* e = ElementAt(array, kKindRealArray, index)) CellSet(e, 0, value);
}

void PA_SetDateInArray(ValueCell array, int32_t index, int16_t day, int16_t month, int16_t year) {
  if (char* e = ElementAt(array, kKindDateArray, index)) {
    CellSet(e, 0, day);
    CellSet(e, 2, month);
    CellSet(e, 4, year);
  }
}

void PA_SetStringInArray(ValueCell array, int32_t index, const char* string) {
  char* e = ElementAt(array, kKindStringArray, index);
  if (e != nullptr && string != nullptr)
    FromUserString(string, reinterpret_cast<uint8_t*>(e), StringElementSize(ElementsOf(array)));
}

void PA_SetTextInArray(ValueCell array, int32_t index, const char* text, int32_t length) {
  if (text == nullptr || ElementAt(array, kKindTextArray, index) == nullptr) return;
  ReplaceElementHandle(array, kKindTextArray, index, false, nullptr, [&](char* element, int32_t at) {
    CellSet(element, at, FromUserText(text, &length));
    CellSet(element, 0, TextLengthWord(length));
  });
}

void PA_SetPictureInArray(ValueCell array, int32_t index, const void* data, int32_t length, PA_PictureInfo info) {
  if (data == nullptr || ElementAt(array, kKindPictureArray, index) == nullptr) return;
  ReplaceElementHandle(array, kKindPictureArray, index, false, nullptr,
                       [&](char* element, int32_t at) { CellSet(element, at, FromUserPicture(data, length, info)); });
}

void PA_SetPictureHandleInArray(ValueCell array, int32_t index, PA_Handle handle, PA_PictureInfo info) {
  if (ElementAt(array, kKindPictureArray, index) == nullptr) return;
  ReplaceElementHandle(array, kKindPictureArray, index, true, handle,
                       [&](char* element, int32_t at) { CellSet(element, at, FromUserPictureHandle(handle, info)); });
}

void PA_SetBooleanInArray(ValueCell array, int32_t index, char value) {
  if (IsValidBoolean(array, index))
    SetBitInTable(reinterpret_cast<uint8_t*>(*ElementsOf(array)), index, uint8_t(value) != 0);
}

void PA_SetArrayInArray(ValueCell array, int32_t index, ValueCell row) {
  char* e = ElementAt(array, kKindArray2D, index);
  if (e == nullptr) return;
  if (PA_GetVariableKind(row) != PA_GetVariableKind(PA_GetArrayInArray(array, 0))) return;
  ValueCell current = PA_GetArrayInArray(array, index);
  if (ElementsOf(current) != ElementsOf(row)) PA_ClearVariable(&current);
  std::memcpy(ElementAt(array, kKindArray2D, index), row.raw, plugincell::kRowSize);
}

void PA_SetPointerInArray(ValueCell array, int32_t index, PointerRecord pointer) {
  if (char* e = ElementAt(array, kKindPointerArray, index)) std::memcpy(e, pointer.bytes, sizeof pointer.bytes);
}
