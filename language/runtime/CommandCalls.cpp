#include "language/runtime/CommandCalls.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/strings/VString.h"
#include "core/base/values/VValue.h"
#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageErrors.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VValueBag.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

CommandFieldSourceMaker gFieldSourceMaker = nullptr;

// Releases a data source at the end of a scope.
struct SourceRef {
  VDataSource* source;
  explicit SourceRef(VDataSource* s) : source(s) {}
  ~SourceRef() {
    if (source != nullptr) source->Release();
  }
  SourceRef(const SourceRef&) = delete;
  SourceRef& operator=(const SourceRef&) = delete;
  VDataSource* operator->() const { return source; }
  explicit operator bool() const { return source != nullptr; }
};

// A present value cell (mark other than 1), read directly.
const ValueCell* DirectCell(const CommandCallBlock& call, int32_t n) {
  const ValueCell* cell = call.Parameter(n);
  return (cell != nullptr && GetAccessMark(*cell) != kParameterReference) ? cell : nullptr;
}

int16_t BlockTable(calcblock* block) { return block != nullptr ? block->fTableNumber : int16_t(0); }

}  // namespace

void SetCommandFieldSourceMaker(CommandFieldSourceMaker maker) { gFieldSourceMaker = maker; }
CommandFieldSourceMaker GetCommandFieldSourceMaker() { return gFieldSourceMaker; }

bool RaiseDataSourceError(calcblock* block, int32_t status, uint8_t expectedKind, int16_t otherError) {
  if (status == kSourceOK) return true;
  int16_t code = 0;
  switch (status) {
    case kSourceNoValue:
      code = 48;
      break;
    case kSourceWrongKind:
      switch (expectedKind) {
        case kValueReal:
        case kValueInteger:
        case kValueLong:
          code = 7;
          break;
        case kValueString:
        case kValueText:
        case kValueFixedString:
        case kValueUnicode:
          code = 8;
          break;
        case kValueOldPicture:
        case kValuePicture:
          code = 64;
          break;
        case kValueDate:
          code = 32;
          break;
        case kValueBoolean:
          code = 55;
          break;
        case kValueRealArray:
        case kValueIntegerArray:
        case kValueLongArray:
          code = 73;
          break;
        case kValuePointerArray:
          code = 72;
          break;
        default:
          code = IsArrayValueKind(expectedKind) ? 52 : 54;
          break;
      }
      break;
    case kSourceNotApplicable:
      code = 59;
      break;
    case kSourceNotAssignable:
      code = 45;
      break;
    case kSourceOutOfRange:
      code = 53;
      break;
    default:
      ThrowErrorFromListAndSetError(block, otherError != 0 ? otherError : int16_t(110), -108);
      return false;
  }
  ThrowSyntaxError(block, code, BlockTable(block));
  return false;
}

VDataSource* CommandCallBlock::GetParameterDataSource(int32_t n, bool forReading) const {
  ValueCell* cell = Parameter(n);
  if (cell == nullptr) return nullptr;
  switch (GetAccessMark(*cell)) {
    case kParameterReference: {
      TokenItem item;
      std::memcpy(item.bytes, cell->raw, sizeof item.bytes);
      switch (item.Type()) {
        case kTokenProcessVariable:
          return new VDataSource_variable(GetLanguageContext(), item, kSourceConvert);
        case kTokenParameter: {
          int32_t p = std::abs(int32_t(item.Number()));
          if (block == nullptr || block->fParameters == nullptr || p > block->fParameterCount) return nullptr;
          return new VDataSource_parameter(block, p, kSourceConvert);
        }
        case kTokenField:
          return gFieldSourceMaker != nullptr ? gFieldSourceMaker(block, item, kSourceConvert) : nullptr;
        default:
          return nullptr;  // an operator symbol
      }
    }
    case kParameterLent:
      if (forReading) return new VDataSource_const_value(cell, kSourceConvert);
      SetAccessMark(*cell, kParameterValue);
      return new VDataSource_value(cell, kSourceConvert, true);
    default:
      return forReading ? new VDataSource_const_value(cell, kSourceConvert) : nullptr;
  }
}

VDataSource* CommandCallBlock::GetVariableDataSourceInContext(int32_t n, VDBLanguageContext* context) const {
  ValueCell* cell = Parameter(n);
  if (cell == nullptr) return nullptr;
  uint8_t mark = GetAccessMark(*cell);
  if (mark == 0 || mark == 3 || cell->raw[0] != kTokenProcessVariable) return nullptr;
  TokenItem item;
  std::memcpy(item.bytes, cell->raw, sizeof item.bytes);
  return new VDataSource_variable(context != nullptr ? context : GetLanguageContext(), item, kSourceConvert);
}

void CommandCallBlock::RaiseError(int16_t code) const { ThrowSyntaxError(block, code, BlockTable(block)); }

void CommandCallBlock::SetOKVariable(bool ok) const {
  if (VDBLanguageContext* context = GetLanguageContext()) context->SetOKVariable(ok ? 1 : 0);
}

void CommandCallBlock::SetDocumentVariable(const mosa::VString& text) const {
  if (VDBLanguageContext* context = GetLanguageContext()) context->SetDocumentVariable(text);
}

// ---- Reading

uint8_t CommandCallBlock::GetParameterKind(int32_t n) const {
  if (const ValueCell* cell = DirectCell(*this, n)) return cell->Kind();
  SourceRef source(GetParameterDataSource(n, true));
  return source ? source->GetKind(nullptr) : uint8_t(kValueUndefined);
}

int32_t CommandCallBlock::GetLongParameter(int32_t n) const {
  int32_t value = 0;
  if (const ValueCell* cell = DirectCell(*this, n)) {
    if (!GetValueAsLong(*cell, &value, false)) {
      Report(kSourceWrongKind, kValueLong);
      return 0;
    }
    return value;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return 0;
  Report(source->GetLong(value), kValueLong);
  return value;
}

bool CommandCallBlock::TryGetLongParameter(int32_t n, int32_t& out) const {
  if (const ValueCell* cell = DirectCell(*this, n)) {
    int32_t value = 0;
    if (!GetValueAsLong(*cell, &value, false)) return false;
    out = value;
    return true;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return false;
  int32_t value = 0;
  if (source->GetLong(value) != kSourceOK) return false;
  out = value;
  return true;
}

int16_t CommandCallBlock::GetWordParameter(int32_t n) const {
  int32_t value = GetLongParameter(n);
  if (value < -32768 || value > 32767) {
    RaiseError(53);
    return 0;
  }
  return int16_t(value);
}

bool CommandCallBlock::TryGetWordParameter(int32_t n, int16_t& out) const {
  if (n > count || !IsNumericParameter(n)) return false;
  out = GetWordParameter(n);
  return true;
}

double CommandCallBlock::GetRealParameter(int32_t n) const {
  const ValueCell* cell = DirectCell(*this, n);
  if (cell != nullptr && cell->Kind() == kValueReal) return cell->real.value;
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return 0.0;
  double value = 0.0;
  Report(source->GetReal(value), kValueReal);
  return value;
}

bool CommandCallBlock::TryGetRealParameter(int32_t n, double& out) const {
  if (n > count || !IsNumericParameter(n)) return false;
  out = GetRealParameter(n);
  return true;
}

bool CommandCallBlock::GetBooleanParameter(int32_t n) const {
  if (const ValueCell* cell = DirectCell(*this, n)) {
    if (IsNumericValueKind(cell->Kind())) return GetLongParameter(n) != 0;
    if (cell->Kind() == kValueBoolean) return cell->boolean.value != 0;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return false;
  bool value = false;
  Report(source->GetBoolean(value), kValueBoolean);
  return value;
}

bool CommandCallBlock::GetOptionalBooleanParameter(int32_t n, bool& out) const {
  if (n > count) return false;
  uint8_t kind = GetParameterKind(n);
  if (kind == kValueBoolean || IsNumericValueKind(kind)) out = GetBooleanParameter(n);
  return true;
}

bool CommandCallBlock::GetTextParameter(int32_t n, mosa::VString& out) const {
  if (const ValueCell* cell = DirectCell(*this, n)) {
    if (!GetValueCellText(*cell, out)) return Report(kSourceWrongKind, kValueText);
    return true;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return false;
  return Report(source->GetString(out), kValueText);
}

bool CommandCallBlock::GetOptionalTextParameter(int32_t n, mosa::VString& out) const {
  if (n > count || !IsTextParameter(n)) return false;
  return GetTextParameter(n, out);
}

bool CommandCallBlock::GetPascalStringParameter(int32_t n, uint8_t* buffer, int32_t capacity) const {
  if (buffer != nullptr && capacity > 0) buffer[0] = 0;
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return false;
  return Report(source->GetPascalString(buffer, capacity), kValueText);
}

Handle CommandCallBlock::GetTextHandleParameter(int32_t n) const {
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return nullptr;
  Handle handle = nullptr;
  Report(source->GetTextHandle(handle), kValueText);
  return handle;
}

void CommandCallBlock::GetDateParameter(int32_t n, DateValue& out) const {
  out = DateValue{0, 0, 0};
  if (const ValueCell* cell = DirectCell(*this, n); cell != nullptr && cell->Kind() == kValueDate) {
    out = cell->date.value;
    return;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return;
  Report(source->GetDate(out), kValueDate);
}

int32_t CommandCallBlock::GetTimeParameter(int32_t n) const {
  if (const ValueCell* cell = DirectCell(*this, n); cell != nullptr && cell->Kind() == kValueTime) {
    return cell->longint.value;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return 0;
  int32_t value = 0;
  Report(source->GetTime(value), kValueTime);
  return value;
}

void CommandCallBlock::GetPointerParameter(int32_t n, PointerRecord& out) const {
  std::memset(out.bytes, 0, sizeof out.bytes);
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return;
  Report(source->GetPointer(out), kValuePointer);
}

void CommandCallBlock::GetValueParameter(int32_t n, ValueCell& out) const {
  out = ValueCell();
  if (const ValueCell* cell = DirectCell(*this, n)) {
    if (!DuplicateValueCell(*cell, out)) Report(kSourceMemory, kValueNone);
    out.raw[1] = 0;
    return;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return;
  ValueCell view;
  int32_t status = source->GetValue(view);
  if (status == kSourceOK && !DuplicateValueCell(view, out)) status = kSourceMemory;
  Report(status, kValueNone);
}

bool CommandCallBlock::IsNumericParameter(int32_t n) const { return IsNumericValueKind(GetParameterKind(n)); }
bool CommandCallBlock::IsTextParameter(int32_t n) const { return IsTextValueKind(GetParameterKind(n)); }

// ---- Writing

template <typename Write>
bool CommandCallBlock::WriteParameter(int32_t n, uint8_t kind, Write write) const {
  SourceRef source(GetParameterDataSource(n, false));
  if (!source) {
    RaiseError(kErrParameterNotAssignable);
    return false;
  }
  return Report(write(*source.source), kind);
}

bool CommandCallBlock::SetLongParameter(int32_t n, int32_t value) const {
  return WriteParameter(n, kValueLong, [&](VDataSource& s) { return s.SetLong(value); });
}
bool CommandCallBlock::SetRealParameter(int32_t n, double value) const {
  return WriteParameter(n, kValueReal, [&](VDataSource& s) { return s.SetReal(value); });
}
bool CommandCallBlock::SetBooleanParameter(int32_t n, bool value) const {
  return WriteParameter(n, kValueBoolean, [&](VDataSource& s) { return s.SetBoolean(value); });
}
bool CommandCallBlock::SetDateParameter(int32_t n, const DateValue& value) const {
  return WriteParameter(n, kValueDate, [&](VDataSource& s) { return s.SetDate(value); });
}
bool CommandCallBlock::SetTimeParameter(int32_t n, int32_t seconds) const {
  return WriteParameter(n, kValueTime, [&](VDataSource& s) { return s.SetTime(seconds); });
}
bool CommandCallBlock::SetTextParameter(int32_t n, const mosa::VString& value) const {
  return WriteParameter(n, kValueText, [&](VDataSource& s) { return s.SetString(value); });
}
bool CommandCallBlock::SetPascalStringParameter(int32_t n, const uint8_t* pstring) const {
  return WriteParameter(n, kValueText, [&](VDataSource& s) { return s.SetPascalString(pstring); });
}
bool CommandCallBlock::SetTextParameterFromBytes(int32_t n, const void* bytes, int32_t length) const {
  return WriteParameter(n, kValueText, [&](VDataSource& s) { return s.SetTextFromBytes(bytes, length); });
}
bool CommandCallBlock::SetPointerParameter(int32_t n, const PointerRecord& value) const {
  return WriteParameter(n, kValuePointer, [&](VDataSource& s) { return s.SetPointer(value); });
}
bool CommandCallBlock::SetBlobParameter(int32_t n, Handle handle) const {
  return WriteParameter(n, kValueBlob, [&](VDataSource& s) { return s.SetBlobHandle(handle); });
}
bool CommandCallBlock::SetBlobParameterFromBytes(int32_t n, const void* bytes, int32_t length) const {
  return WriteParameter(n, kValueBlob, [&](VDataSource& s) { return s.SetBlobBytes(bytes, length); });
}

Handle CommandCallBlock::CopyBlobParameter(int32_t n) const {
  SourceRef source(GetParameterDataSource(n, false));
  if (!source) {
    Report(kSourceWrongKind, kValueBlob);
    return nullptr;
  }
  Handle handle = nullptr;
  Report(source->CopyBlobHandle(handle), kValueBlob);
  return handle;
}

// ---- The result

template <typename Write>
void CommandCallBlock::WriteResult(uint8_t kind, Write write) const {
  if (result == nullptr) return;
  VDataSource_value source(result, kSourceConvert, false);
  Report(write(source), kind);
}

void CommandCallBlock::SetLongResult(int32_t value) const {
  if (result != nullptr && (result->Kind() == kValueLong || result->Kind() == kValueUndefined)) {
    result->SetKind(kValueLong);
    result->longint.value = value;
    return;
  }
  WriteResult(kValueLong, [&](VDataSource& s) { return s.SetLong(value); });
}

void CommandCallBlock::SetRealResult(double value) const {
  if (result != nullptr && (result->Kind() == kValueReal || result->Kind() == kValueUndefined)) {
    result->SetKind(kValueReal);
    result->real.value = value;
    return;
  }
  WriteResult(kValueReal, [&](VDataSource& s) { return s.SetReal(value); });
}

void CommandCallBlock::SetBooleanResult(bool value) const {
  WriteResult(kValueBoolean, [&](VDataSource& s) { return s.SetBoolean(value); });
}
void CommandCallBlock::SetDateResult(const DateValue& value) const {
  WriteResult(kValueDate, [&](VDataSource& s) { return s.SetDate(value); });
}
void CommandCallBlock::SetTimeResult(int32_t seconds) const {
  WriteResult(kValueTime, [&](VDataSource& s) { return s.SetTime(seconds); });
}
void CommandCallBlock::SetPointerResult(const PointerRecord& value) const {
  WriteResult(kValuePointer, [&](VDataSource& s) { return s.SetPointer(value); });
}
void CommandCallBlock::SetTextResult(const mosa::VString& value) const {
  if (result != nullptr && (result->Kind() == kValueUnicode || result->Kind() == kValueUndefined)) {
    // The new buffer is retained before the old one goes (the value may be the result's own).
    mosa::UniChar* old = result->Kind() == kValueUnicode ? result->uni.value.fString : nullptr;
    SetUnicodeTextValue(value, *result);
    mosa::VString::ReleaseBuffer(old);
    return;
  }
  WriteResult(kValueText, [&](VDataSource& s) { return s.SetString(value); });
}

// ---- Pictures, older-library texts, handles

namespace {

CommandNameProvider gCommandNames = nullptr;

mosa::VString FromOldString(const oldmosa::VString& text) {
  std::unique_ptr<mosa::VString> converted(text.CreateCFString());
  return converted != nullptr ? *converted : mosa::VString();
}

oldmosa::VZkDatabase* BlockDatabase(calcblock* block) {
  VDBLanguageContext* context = block != nullptr ? block->GetContext() : nullptr;
  return context != nullptr && context->GetRoot() != nullptr ? context->GetRoot()->GetDatabase() : nullptr;
}

}  // namespace

void SetCommandNameProvider(CommandNameProvider provider) { gCommandNames = provider; }

mosa::VString GetCommandName(int32_t number) {
  if (gCommandNames != nullptr) return gCommandNames(number);
  return mosa::VString(std::to_string(number).c_str());
}

bool CommandCallBlock::GetClassicTextParameter(int32_t n, oldmosa::VValue& out) const {
  if (const ValueCell* cell = DirectCell(*this, n)) {
    if (!IsTextValueKind(cell->Kind())) return Report(kSourceWrongKind, kValueText);
    SetClassicValueFromTextCell(*cell, out);
    return true;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return false;
  mosa::VString text;
  if (!Report(source->GetString(text), kValueText)) return false;
  ValueCell cell;
  if (SetUnicodeTextValue(text, cell) != 0) return Report(kSourceMemory, kValueText);
  SetClassicValueFromTextCell(cell, out);
  ClearValueCell(cell);
  return true;
}

bool CommandCallBlock::GetPictureParameter(int32_t n, mosa::VPicture& out) const {
  if (const ValueCell* cell = DirectCell(*this, n); cell != nullptr && cell->Kind() == kValuePicture) {
    if (cell->picture.picture != nullptr) out.FromVPicture_Retain(*cell->picture.picture);
    return true;
  }
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) {
    out.FromVPicture_Retain(mosa::VPicture());
    return false;
  }
  return Report(source->GetPicture(out), kValuePicture);
}

Handle CommandCallBlock::GetPictureHandleParameter(int32_t n) const {
  SourceRef source(GetParameterDataSource(n, true));
  if (!source) return nullptr;
  mosa::VPicture picture;
  if (!Report(source->GetPicture(picture), kValuePicture)) return nullptr;
  return reinterpret_cast<Handle>(picture.GetPicHandle(true));
}

bool CommandCallBlock::SetDateParameterFromRecord(int32_t n, const DateTimeRecord& record) const {
  return SetDateParameter(n, DateValue{record.day, record.month, record.year});
}

bool CommandCallBlock::SetTimeParameterFromRecord(int32_t n, const DateTimeRecord& record) const {
  return SetTimeParameter(n, int32_t(record.hour) * 3600 + int32_t(record.minute) * 60 + record.second);
}

bool CommandCallBlock::SetTextParameterFromText(int32_t n, const oldmosa::VString& text) const {
  return SetTextParameter(n, FromOldString(text));
}

bool CommandCallBlock::SetTextParameterFromHandle(int32_t n, Handle handle) const {
  Size size = handle != nullptr ? GetHandleSize(handle) : 0;
  if (size <= 0) return SetTextParameter(n, mosa::VString());
  // At most a classic text's length is written.
  int32_t length = int32_t(std::min<Size>(size, kMaxClassicTextBytes));
  return WriteParameter(n, kValueText, [&](VDataSource& s) { return s.SetTextFromBytes(*handle, length); });
}

bool CommandCallBlock::SetPictureParameter(int32_t n, const mosa::VPicture& picture) const {
  return WriteParameter(n, kValuePicture, [&](VDataSource& s) { return s.SetPicture(picture); });
}

void CommandCallBlock::SetTextResultFromUniChars(const UniChar* chars, int32_t count) const {
  SetTextResult(mosa::VString(chars, size_t(std::max(count, 0))));
}

void CommandCallBlock::SetTextResultFromText(const oldmosa::VString& text) const { SetTextResult(FromOldString(text)); }

void CommandCallBlock::SetPascalStringResult(const uint8_t* pstring) const {
  if (result == nullptr || pstring == nullptr) return;
  if (result->Kind() == kValueFixedString) {
    int32_t width = std::clamp<int32_t>(result->fixed.maxLength, 0, 255);
    uint8_t cut[256];
    std::memcpy(cut, pstring, size_t(pstring[0]) + 1);
    BytesToPascalString(pstring + 1, pstring[0], cut, width + 1, true);
    std::memcpy(result->fixed.chars, cut, size_t(cut[0]) + 1);
    return;
  }
  if (result->Kind() == kValueUndefined) {
    if (GetLanguageRuntimeHost().IsUnicodeMode(BlockDatabase(block))) {
      mosa::VString text(reinterpret_cast<const char*>(pstring + 1), pstring[0], mosa::VTC_MacOSAnsi);
      if (SetUnicodeTextValue(text, *result) != 0) Report(kSourceMemory, kValueText);
    } else {
      InitValueCell(kValueFixedString, 255, *result);
      std::memcpy(result->fixed.chars, pstring, size_t(pstring[0]) + 1);
    }
    return;
  }
  WriteResult(kValueText, [&](VDataSource& s) { return s.SetPascalString(pstring); });
}

void CommandCallBlock::SetTextResultFromHandle(Handle handle, bool takeOwnership) const {
  if (!takeOwnership && handle != nullptr) {
    Handle copy = handle;
    if (HandToHand(&copy) != noErr || copy == nullptr) {
      ThrowErrorFromListAndSetError(block, 110, -108);
      return;
    }
    handle = copy;
  }
  if (result == nullptr) {
    if (handle != nullptr) DisposeHandle(handle);
    return;
  }
  WriteResult(kValueText, [&](VDataSource& s) { return s.SetTextFromHandle(handle); });
}

// ---- Checks

bool CommandCallBlock::CheckNotInComponent() const {
  oldmosa::VZkDatabase* database = BlockDatabase(block);
  if (database == nullptr) return true;
  mosa::VString component;
  GetLanguageRuntimeHost().GetComponentName(database, component);
  if (component.IsEmpty()) return true;
  auto* error = new VErrorZk_generic(-10511, mosa::VString(), mosa::VString(), mosa::VString());
  mosa::VValueBag bag;
  bag.SetString("command_name", GetCommandName(number));
  error->SetBag(&bag);
  ThrowLanguageError(nullptr, error, true);
  return false;
}

bool CommandCallBlock::CheckInteractionAllowed() const {
  if (!GetCommandProcessServices().IsDrawingListRecords(GetLanguageContext())) return true;
  RaiseError(79);
  return false;
}

// ---- Arrays and BLOBs of parameters

bool ResizeArrayDataSource(VDataSource_array& array, calcblock* block, int32_t count, uint8_t elementKind,
                           int32_t width, bool clear) {
  if (elementKind == kValueText || elementKind == kValueTextArray || elementKind == kValueUnicode ||
      elementKind == kValueUnicodeArray) {
    elementKind = GetLanguageRuntimeHost().IsUnicodeMode(BlockDatabase(block)) ? kValueUnicodeArray : kValueTextArray;
  }
  int32_t status = array.VDataSource_array::Resize(count, elementKind, width, clear);
  uint8_t arrayKind = elementKind;
  if (!IsArrayValueKind(arrayKind)) ArrayKindOfValueKind(arrayKind, width);
  return RaiseDataSourceError(block, status, arrayKind, 62);
}

VDataSource_array_link::VDataSource_array_link(const CommandCallBlock& call, int32_t n)
    : VDataSource_array(nullptr), fCall(call) {
  fSource = call.GetParameterDataSource(n, false);  // the new source's reference becomes ours
}

bool VDataSource_array_link::CheckElementKind(uint8_t kind) {
  if (AcceptsElementKind(kind)) return true;
  fCall.RaiseError(kind == kValueReal || kind == kValueInteger || kind == kValueLong ? 73
                   : kind == kValuePointerArray                                      ? 72
                                                                                     : 52);
  return false;
}

bool CommandCallBlock::SetTextArrayParameter(int32_t n, const std::vector<mosa::VString>& texts) const {
  VDataSource_array_link array(*this, n);
  if (!array.Resize(int32_t(texts.size()), kValueText, 0, true)) return false;
  for (size_t i = 0; i < texts.size(); ++i)
    if (!Report(array.SetTextElement(int32_t(i + 1), texts[i]), kValueTextArray)) return false;
  return Report(array.Flush(), kValueTextArray);
}

bool CommandCallBlock::SetLongArrayParameter(int32_t n, const std::vector<int32_t>& values) const {
  VDataSource_array_link array(*this, n);
  if (!array.Resize(int32_t(values.size()), kValueLong, 0, true)) return false;
  for (size_t i = 0; i < values.size(); ++i)
    if (!Report(array.SetLongElement(int32_t(i + 1), values[i]), kValueLongArray)) return false;
  return Report(array.Flush(), kValueLongArray);
}

VDataSource_blob_link::VDataSource_blob_link(const CommandCallBlock& call, int32_t n, bool forReading)
    : VDataSource_blob(nullptr), fCall(call) {
  fSource = call.GetParameterDataSource(n, forReading);
}

Handle VDataSource_blob_link::GetBlobHandle() {
  Handle handle = nullptr;
  int32_t status = fSource != nullptr ? VDataSource_blob::GetBlobHandle(handle) : kSourceWrongKind;
  fCall.Report(status, kValueBlob);
  return status == kSourceOK ? handle : nullptr;
}

bool VDataSource_blob_link::EnsureBlob(bool makeEmpty) {
  if (fSource != nullptr && EnsureLoaded() && fCell.Kind() == kValueBlob) return true;
  if (!makeEmpty || fSource == nullptr) return fCall.Report(kSourceWrongKind, kValueBlob);
  return fCall.Report(ClearBlob(), kValueBlob);
}

bool VDataSource_blob_link::SetBlobHandle(Handle handle, bool handOver) {
  return fCall.Report(VDataSource_blob::SetBlobHandle(handle, handOver), kValueBlob);
}
