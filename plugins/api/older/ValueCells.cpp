// Variables by name through the host, and value cells read and filled in place.
#include "plugins/api/older/OlderLibrary.h"

using namespace olderlib;

namespace {

// The name as the host reads it, without its interprocess prefix; answers whether it had one.
bool VariableNameToBlock(const char* name, bool lengthPrefixedWhenCompiled, PluginCallBlock& block) {
  if (name == nullptr) {
    block.name[0] = 0;
  } else if (PA_IsCompiled()) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(name);
    size_t length;
    if (lengthPrefixedWhenCompiled) {
      length = bytes[0] < 254 ? bytes[0] : 254;  // room for the zero byte after it
      bytes += 1;
    } else {
      length = std::strlen(name);
      if (length > 255) length = 255;
    }
    block.name[0] = uint8_t(length);
    std::memcpy(block.name + 1, bytes, length);
    if (lengthPrefixedWhenCompiled) block.name[length + 1] = 0;
  } else {
    FromUserString(name, block.name, sizeof block.name);
  }
  return StripInterprocessVariableName(block.name) != 0;
}

// The cell's handle when the cell holds that kind (a handle of its own), else null.
PA_Handle OwnHandle(const ValueCell& cell, uint8_t kind) { return cell.raw[0] == kind ? CellHandle(cell) : nullptr; }

// The text, picture or BLOB handle that a cell holds, else null.
PA_Handle HeldHandle(const ValueCell& cell) { return HoldsHandle(cell.raw[0]) ? CellHandle(cell) : nullptr; }

void SetHandleValue(ValueCell& cell, uint8_t kind, PA_Handle handle, int32_t size) {
  cell.raw[0] = kind;
  CellSet<int32_t>(cell.raw, plugincell::kHandleSize, size);
  SetCellHandle(cell, handle);
}

// A new handle of size bytes, cleared (null when the host has no memory).
PA_Handle NewClearedHandle(int32_t size) {
  PA_Handle handle = NewHostHandle(size);
  if (handle != nullptr && size > 0) std::memset(*handle, 0, size_t(size));
  return handle;
}

}  // namespace

ValueCell PA_GetVariable(const char* name) {
  ValueCell cell;
  PluginCallBlock block;
  const bool interprocess = VariableNameToBlock(name, true, block);
  block.handle = reinterpret_cast<intptr_t>(&cell);
  block.error = 0;
  CallHost(interprocess ? kSelGetInterprocessVariable : kSelGetVariable, block);
  sErrorCode = block.error;
  return cell;
}

void PA_SetVariable(const char* name, ValueCell variable, char clearOldValue) {
  PluginCallBlock block;
  const bool interprocess = VariableNameToBlock(name, false, block);
  block.handle = reinterpret_cast<intptr_t>(&variable);
  block.clearOldValue = uint8_t(clearOldValue);
  block.error = 0;
  CallHost(interprocess ? kSelSetInterprocessVariable : kSelSetVariable, block);
  sErrorCode = block.error;
}

void PA_ClearVariable(ValueCell* variable) {
  PluginCallBlock block;
  block.param1 = reinterpret_cast<intptr_t>(variable);
  CallHost(kSelClearVariable, block);
  sErrorCode = 0;
}

ValueCell PA_CreateVariable(uint8_t kind, int16_t stringSize) {
  ValueCell cell;
  cell.raw[0] = kind;
  switch (kind) {
    case kKindText: SetCellHandle(cell, NewHostHandle(0)); return cell;
    case kKindPicture:
    case kKindBlob: SetHandleValue(cell, kind, NewHostHandle(0), 0); return cell;
    case kKindFixedString: CellSet<int16_t>(cell.raw, plugincell::kFixedSize, stringSize); return cell;
    default: break;
  }
  if (!IsArrayKind(kind) || kind == kKindArray2D || kind == kKindPointerArray) return cell;
  PA_Handle elements = nullptr;
  switch (kind) {
    case kKindBooleanArray: elements = NewClearedHandle(2); break;
    case kKindStringArray:
      elements = NewClearedHandle(stringSize > 0 ? stringSize + 2 : 2);
      if (elements != nullptr) CellSet<int16_t>(*elements, 0, stringSize);
      break;
    default:
      elements = NewClearedHandle(ElementBytes(kind));
      if (elements != nullptr && (kind == kKindTextArray || kind == kKindPictureArray)) {
        // Element 0 holds an empty handle of its own.
        const int32_t at = kind == kKindTextArray ? plugincell::kHandle : 0;
        CellSet<PA_Handle>(*elements, at, NewHostHandle(0));
      }
      break;
  }
  SetCellHandle(cell, elements);
  return cell;
}

int16_t PA_GetVariableKind(ValueCell variable) { return int8_t(variable.raw[0]); }

void PA_GetStringVariable(ValueCell variable, char* buffer) {
  if (buffer == nullptr) return;
  if (variable.raw[0] == kKindFixedString)
    ToUserString(variable.raw + plugincell::kFixedString, buffer);
  else if (variable.raw[0] == kKindString)
    ToUserString(variable.raw + plugincell::kString, buffer);
}

int32_t PA_GetTextVariable(ValueCell variable, char* buffer) {
  return variable.raw[0] == kKindText ? ToUserText(CellHandle(variable), buffer) : 0;
}

int32_t PA_GetBlobVariable(ValueCell variable, void* buffer) {
  return variable.raw[0] == kKindBlob ? ToUserData(CellHandle(variable), buffer) : 0;
}

PA_Handle PA_GetBlobHandleVariable(ValueCell variable) { return OwnHandle(variable, kKindBlob); }

int32_t PA_GetPictureVariable(ValueCell variable, void* buffer, PA_PictureInfo* info) {
  return variable.raw[0] == kKindPicture ? ToUserPicture(CellHandle(variable), buffer, info) : 0;
}

PA_Handle PA_GetPictureHandleVariable(ValueCell variable, PA_PictureInfo* info) {
  PA_Handle handle = OwnHandle(variable, kKindPicture);
  GetPictureInfo(handle, info);
  return handle;
}

double PA_GetRealVariable(ValueCell variable) {
  return variable.raw[0] == kKindReal ? CellGet<double>(variable.raw, plugincell::kReal) : 0;
}

int32_t PA_GetLongintVariable(ValueCell variable) {
  return variable.raw[0] == kKindLongint ? CellGet<int32_t>(variable.raw, plugincell::kLong) : 0;
}

int32_t PA_GetTimeVariable(ValueCell variable) {
  return variable.raw[0] == kKindTime ? CellGet<int32_t>(variable.raw, plugincell::kLong) : 0;
}

char PA_GetBooleanVariable(ValueCell variable) {
  return variable.raw[0] == kKindBoolean ? char(variable.raw[plugincell::kWord]) : 0;
}

void PA_GetDateVariable(ValueCell variable, int16_t* day, int16_t* month, int16_t* year) {
  if (variable.raw[0] != kKindDate) return;
  if (day != nullptr) *day = CellGet<int16_t>(variable.raw, plugincell::kWord);
  if (month != nullptr) *month = CellGet<int16_t>(variable.raw, plugincell::kWord + 2);
  if (year != nullptr) *year = CellGet<int16_t>(variable.raw, plugincell::kWord + 4);
}

void PA_SetStringVariable(ValueCell* variable, const char* string) {
  variable->raw[0] = kKindFixedString;
  CellSet<int16_t>(variable->raw, plugincell::kFixedSize, 256);
  FromUserString(string, variable->raw + plugincell::kFixedString, 256);
}

void PA_SetTextVariable(ValueCell* variable, const char* text, int32_t length) {
  DisposeHostHandle(HeldHandle(*variable));
  variable->raw[0] = kKindText;
  SetCellHandle(*variable, FromUserText(text, &length));
  CellSet<int16_t>(variable->raw, plugincell::kTextLength, TextLengthWord(length));
}

void PA_SetBlobVariable(ValueCell* variable, const void* data, int32_t length) {
  DisposeHostHandle(HeldHandle(*variable));
  SetHandleValue(*variable, kKindBlob, FromUserData(data, length), length);
}

void PA_SetBlobHandleVariable(ValueCell* variable, PA_Handle handle) {
  PA_Handle old = HeldHandle(*variable);
  if (old != handle) DisposeHostHandle(old);
  SetHandleValue(*variable, kKindBlob, handle, handle != nullptr ? HostHandleSize(handle) : 0);
}

void PA_SetPictureVariable(ValueCell* variable, const void* data, int32_t length, PA_PictureInfo info) {
  DisposeHostHandle(HeldHandle(*variable));
  PA_Handle picture = FromUserPicture(data, length, info);
  SetHandleValue(*variable, kKindPicture, picture, picture != nullptr ? HostHandleSize(picture) : 0);
}

void PA_SetPictureHandleVariable(ValueCell* variable, PA_Handle handle, PA_PictureInfo info) {
  PA_Handle old = HeldHandle(*variable);
  if (old != handle) DisposeHostHandle(old);
  PA_Handle picture = FromUserPictureHandle(handle, info);
  SetHandleValue(*variable, kKindPicture, picture, picture != nullptr ? HostHandleSize(picture) : 0);
}

void PA_SetRealVariable(ValueCell* variable, double value) {
  variable->raw[0] = kKindReal;
  CellSet(variable->raw, plugincell::kReal, value);
}

void PA_SetLongintVariable(ValueCell* variable, int32_t value) {
  variable->raw[0] = kKindLongint;
  CellSet(variable->raw, plugincell::kLong, value);
}

void PA_SetTimeVariable(ValueCell* variable, int32_t value) {
  variable->raw[0] = kKindTime;
  CellSet(variable->raw, plugincell::kLong, value);
}

void PA_SetBooleanVariable(ValueCell* variable, char value) {
  variable->raw[0] = kKindBoolean;
  variable->raw[plugincell::kWord] = uint8_t(value);
}

void PA_SetDateVariable(ValueCell* variable, int16_t day, int16_t month, int16_t year) {
  variable->raw[0] = kKindDate;
  CellSet(variable->raw, plugincell::kWord, day);
  CellSet(variable->raw, plugincell::kWord + 2, month);
  CellSet(variable->raw, plugincell::kWord + 4, year);
}
