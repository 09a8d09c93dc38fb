// Command parameters, results and pointers: read and written in the host's argument areas,
// the host called only for strings, texts and handles, and by the pointer calls.
#include <cstdlib>

#include "plugins/api/older/OlderLibrary.h"

using namespace olderlib;

namespace {

void* ArgumentAt(PA_CallParams* params, int16_t index) { return static_cast<void**>(params->parameters)[index - 1]; }

template <typename T>
T& ArgumentAs(PA_CallParams* params, int16_t index) {
  return *static_cast<T*>(ArgumentAt(params, index));
}

template <typename T>
T& ResultAs(PA_CallParams* params) {
  return *static_cast<T*>(params->result);
}

// Puts a new text into a text record, disposing of the old handle.
void StoreText(PA_TextRecord& record, const char* text, int32_t length) {
  if (record.handle != nullptr) DisposeHostHandle(record.handle);
  record.handle = FromUserText(text, &length);
  record.length = TextLengthWord(length);
}

void StoreHandleSlot(PA_Handle& slot, PA_Handle handle) {
  if (slot != nullptr) DisposeHostHandle(slot);
  slot = handle;
}

// Keeps a handle that is already the slot's; disposes of any other old one.
void ReplaceHandleSlot(PA_Handle& slot, PA_Handle handle) {
  if (slot != nullptr && slot != handle) DisposeHostHandle(slot);
  slot = handle;
}

// The name of a variable pointer into the block's name field.
void PointerNameToBlock(const PointerRecord& pointer, PluginCallBlock& block) {
  const uint8_t length = pointer.bytes[2] < 31 ? pointer.bytes[2] : 31;
  block.name[0] = length;
  std::memcpy(block.name + 1, pointer.bytes + 3, length);
}

bool IsVariablePointer(const PointerRecord* pointer) { return pointer != nullptr && pointer->bytes[0] == 1; }

}  // namespace

int16_t PA_GetShortParameter(PA_CallParams* params, int16_t index) { return ArgumentAs<int16_t>(params, index); }
int32_t PA_GetLongParameter(PA_CallParams* params, int16_t index) { return ArgumentAs<int32_t>(params, index); }
int32_t PA_GetTimeParameter(PA_CallParams* params, int16_t index) { return ArgumentAs<int32_t>(params, index); }
double PA_GetDoubleParameter(PA_CallParams* params, int16_t index) { return ArgumentAs<double>(params, index); }

void PA_GetStringParameter(PA_CallParams* params, int16_t index, char* buffer) {
  ToUserString(static_cast<const uint8_t*>(ArgumentAt(params, index)), buffer);
}

int32_t PA_GetTextParameter(PA_CallParams* params, int16_t index, char* buffer) {
  return ToUserText(ArgumentAs<PA_TextRecord>(params, index).handle, buffer);
}

int32_t PA_GetPictureParameter(PA_CallParams* params, int16_t index, void* buffer, PA_PictureInfo* info) {
  return ToUserPicture(ArgumentAs<PA_Handle>(params, index), buffer, info);
}

PA_Handle PA_GetPictureHandleParameter(PA_CallParams* params, int16_t index, PA_PictureInfo* info) {
  PA_Handle handle = ArgumentAs<PA_Handle>(params, index);
  GetPictureInfo(handle, info);
  return handle;
}

int32_t PA_GetBlobParameter(PA_CallParams* params, int16_t index, void* buffer) {
  return ToUserData(ArgumentAs<PA_Handle>(params, index), buffer);
}

PA_Handle PA_GetBlobHandleParameter(PA_CallParams* params, int16_t index) { return ArgumentAs<PA_Handle>(params, index); }

void PA_GetDateParameter(PA_CallParams* params, int16_t index, int16_t* day, int16_t* month, int16_t* year) {
  const int16_t* date = &ArgumentAs<int16_t>(params, index);
  if (day != nullptr) *day = date[0];
  if (month != nullptr) *month = date[1];
  if (year != nullptr) *year = date[2];
}

ValueCell PA_GetVariableParameter(PA_CallParams* params, int16_t index) { return ArgumentAs<ValueCell>(params, index); }

PointerRecord* PA_GetPointerParameter(PA_CallParams* params, int16_t index) {
  void* argument = ArgumentAt(params, index);
  if (!PA_IsCompiled()) return static_cast<PointerRecord*>(argument);
  const ValueCell& cell = *static_cast<const ValueCell*>(argument);
  if (cell.raw[0] != kKindPointer) return nullptr;
  PA_Handle handle = CellHandle(cell);
  return handle != nullptr ? reinterpret_cast<PointerRecord*>(*handle) : nullptr;
}

void PA_SetShortParameter(PA_CallParams* params, int16_t index, int16_t value) { ArgumentAs<int16_t>(params, index) = value; }
void PA_SetLongParameter(PA_CallParams* params, int16_t index, int32_t value) { ArgumentAs<int32_t>(params, index) = value; }
void PA_SetTimeParameter(PA_CallParams* params, int16_t index, int32_t value) { ArgumentAs<int32_t>(params, index) = value; }
void PA_SetDoubleParameter(PA_CallParams* params, int16_t index, double value) { ArgumentAs<double>(params, index) = value; }

void PA_SetStringParameter(PA_CallParams* params, int16_t index, const char* string) {
  FromUserString(string, static_cast<uint8_t*>(ArgumentAt(params, index)), 256);
}

void PA_SetTextParameter(PA_CallParams* params, int16_t index, const char* text, int32_t length) {
  StoreText(ArgumentAs<PA_TextRecord>(params, index), text, length);
}

void PA_SetPictureParameter(PA_CallParams* params, int16_t index, const void* data, int32_t length,
                            PA_PictureInfo info) {
  StoreHandleSlot(ArgumentAs<PA_Handle>(params, index), FromUserPicture(data, length, info));
}

void PA_SetPictureHandleParameter(PA_CallParams* params, int16_t index, PA_Handle handle, PA_PictureInfo info) {
  PA_Handle& slot = ArgumentAs<PA_Handle>(params, index);
  if (slot != nullptr && slot != handle) DisposeHostHandle(slot);
  slot = FromUserPictureHandle(handle, info);
}

void PA_SetBlobParameter(PA_CallParams* params, int16_t index, const void* data, int32_t length) {
  StoreHandleSlot(ArgumentAs<PA_Handle>(params, index), FromUserData(data, length));
}

void PA_SetBlobHandleParameter(PA_CallParams* params, int16_t index, PA_Handle handle) {
  ReplaceHandleSlot(ArgumentAs<PA_Handle>(params, index), handle);
}

void PA_SetDateParameter(PA_CallParams* params, int16_t index, int16_t day, int16_t month, int16_t year) {
  int16_t* date = &ArgumentAs<int16_t>(params, index);
  date[0] = day;
  date[1] = month;
  date[2] = year;
}

void PA_SetVariableParameter(PA_CallParams* params, int16_t index, ValueCell variable, char clearOldValue) {
  ValueCell& target = ArgumentAs<ValueCell>(params, index);
  if (clearOldValue) PA_ClearVariable(&target);
  const uint8_t kind = variable.raw[0];
  // The old handle is the argument's own when it holds one and was not cleared by the host.
  const bool ownsOldHandle = !clearOldValue && HoldsHandle(target.raw[0]);
  auto replaceHandle = [&] {
    PA_Handle old = CellHandle(target);
    if (ownsOldHandle && old != nullptr && old != CellHandle(variable)) DisposeHostHandle(old);
    SetCellHandle(target, CellHandle(variable));
  };
  target.raw[0] = kind;
  target.raw[1] = variable.raw[1];
  switch (kind) {
    case kKindString: std::memcpy(target.raw + plugincell::kString, variable.raw + plugincell::kString, 82); break;
    case kKindReal: std::memcpy(target.raw + plugincell::kReal, variable.raw + plugincell::kReal, 8); break;
    case kKindText:
      std::memcpy(target.raw + plugincell::kTextLength, variable.raw + plugincell::kTextLength, 2);
      replaceHandle();
      break;
    case kKindDate: std::memcpy(target.raw + plugincell::kWord, variable.raw + plugincell::kWord, 6); break;
    case kKindBoolean: target.raw[plugincell::kWord] = variable.raw[plugincell::kWord]; break;
    case kKindLongint:
    case kKindTime: std::memcpy(target.raw + plugincell::kLong, variable.raw + plugincell::kLong, 4); break;
    case kKindPointer: SetCellHandle(target, CellHandle(variable)); break;
    case kKindPicture:
    case kKindBlob:
      std::memcpy(target.raw + plugincell::kHandleSize, variable.raw + plugincell::kHandleSize, 4);
      replaceHandle();
      break;
    case kKindFixedString:
      std::memcpy(target.raw + plugincell::kFixedSize, variable.raw + plugincell::kFixedSize, 258);
      break;
    default:
      if (IsArrayKind(kind)) {
        std::memcpy(target.raw + plugincell::kCount, variable.raw + plugincell::kCount, 4);
        SetCellHandle(target, CellHandle(variable));
        std::memcpy(target.raw + plugincell::kCurrent, variable.raw + plugincell::kCurrent, 2);
      }
      break;
  }
}

void PA_ReturnShort(PA_CallParams* params, int16_t value) { ResultAs<int32_t>(params) = value; }
void PA_ReturnLong(PA_CallParams* params, int32_t value) { ResultAs<int32_t>(params) = value; }
void PA_ReturnTime(PA_CallParams* params, int32_t value) { ResultAs<int32_t>(params) = value; }
void PA_ReturnBlobHandle(PA_CallParams* params, PA_Handle handle) { ResultAs<PA_Handle>(params) = handle; }
void PA_ReturnDouble(PA_CallParams* params, double value) { ResultAs<double>(params) = value; }

void PA_ReturnString(PA_CallParams* params, const char* string) {
  FromUserString(string, static_cast<uint8_t*>(params->result), 256);
}

void PA_ReturnText(PA_CallParams* params, const char* text, int32_t length) {
  StoreText(ResultAs<PA_TextRecord>(params), text, length);
}

void PA_ReturnPicture(PA_CallParams* params, const void* data, int32_t length, PA_PictureInfo info) {
  ResultAs<PA_Handle>(params) = FromUserPicture(data, length, info);
}

void PA_ReturnPictureHandle(PA_CallParams* params, PA_Handle handle, PA_PictureInfo info) {
  ResultAs<PA_Handle>(params) = FromUserPictureHandle(handle, info);
}

void PA_ReturnBlob(PA_CallParams* params, const void* data, int32_t length) {
  ResultAs<PA_Handle>(params) = FromUserData(data, length);
}

void PA_ReturnDate(PA_CallParams* params, int16_t day, int16_t month, int16_t year) {
  int16_t* date = &ResultAs<int16_t>(params);
  date[0] = day;
  date[1] = month;
  date[2] = year;
}

int16_t PA_GetPointerKind(const PointerRecord* pointer) {
  if (pointer == nullptr) return -1;
  if (pointer->bytes[0] == 1) return 0;
  return CellGet<int16_t>(pointer->bytes, 2) == 0 ? 1 : 2;
}

void PA_GetPointerTableField(const PointerRecord* pointer, int16_t* table, int16_t* field) {
  const bool tableOrField = pointer != nullptr && pointer->bytes[0] != 1;
  if (table != nullptr) *table = tableOrField ? CellGet<int16_t>(pointer->bytes, 4) : 0;
  if (field != nullptr) *field = tableOrField ? CellGet<int16_t>(pointer->bytes, 2) : 0;
}

PointerRecord* PA_GetPointer(const PointerRecord* source, PointerRecord* destination) {
  if (source == nullptr) return nullptr;
  if (destination == nullptr) {
    destination = static_cast<PointerRecord*>(std::malloc(sizeof(PointerRecord)));
    if (destination == nullptr) return nullptr;
  }
  std::memcpy(destination->bytes, source->bytes, sizeof(PointerRecord));
  return destination;
}

ValueCell PA_GetPointerVariable(const PointerRecord* pointer, int32_t* element) {
  sErrorCode = 0;
  if (element != nullptr) *element = 0;
  ValueCell cell;
  if (!IsVariablePointer(pointer)) return cell;
  PluginCallBlock block;
  PointerNameToBlock(*pointer, block);
  block.handle = reinterpret_cast<intptr_t>(&cell);
  block.error = 0;
  CallHost(pointer->bytes[1] == 2 ? kSelGetInterprocessVariable : kSelGetVariable, block);
  if (element != nullptr) *element = CellGet<int32_t>(pointer->bytes, 34);
  sErrorCode = block.error;
  return cell;
}

void PA_SetPointerVariable(const PointerRecord* pointer, ValueCell* variable) {
  if (!IsVariablePointer(pointer)) {
    sErrorCode = kErrNotVariablePointer;
    return;
  }
  PluginCallBlock block;
  PointerNameToBlock(*pointer, block);
  block.handle = reinterpret_cast<intptr_t>(variable);
  block.clearOldValue = 0;
  block.error = 0;
  CallHost(pointer->bytes[1] == 2 ? kSelSetInterprocessVariable : kSelSetVariable, block);
  sErrorCode = block.error;
}

ValueCell PA_GetPointerValue(const PointerRecord* pointer) {
  ValueCell cell;
  if (pointer == nullptr) return cell;
  sErrorCode = 0;
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(&cell);
  block.param1 = reinterpret_cast<intptr_t>(pointer);
  block.error = 0;
  CallHost(kSelGetPointerValue, block);
  sErrorCode = block.error;
  return cell;
}

void PA_SetPointerValue(const PointerRecord* pointer, ValueCell variable) {
  if (pointer == nullptr) {
    sErrorCode = kErrNotVariablePointer;
    return;
  }
  sErrorCode = 0;
  PluginCallBlock block;
  block.handle = reinterpret_cast<intptr_t>(&variable);
  block.param1 = reinterpret_cast<intptr_t>(pointer);
  block.param2 = 0;
  block.error = 0;
  CallHost(kSelSetPointerValue, block);
  sErrorCode = block.error;
}

int16_t PA_GetPointerValueKind(const PointerRecord* pointer) {
  ValueCell cell = PA_GetPointerValue(pointer);
  const int16_t kind = int8_t(cell.raw[0]);
  PA_ClearVariable(&cell);
  return kind;
}
