// Records of table contexts: engine records and the null record, with the language's field
// conversions.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/base/system/StructureServices.h"
#include "database/VDBTableContext.h"
#include "language/values/ArrayElements.h"
#include "language/values/FrameworkValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/dialogs/ADialZk.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValue.h"

namespace {

// A cell as a 16-bit integer: reals rounded, integers taken; anything else refused.
bool CellToInteger(const ValueCell& cell, int32_t* out) {
  switch (cell.head.kind) {
    case kValueInteger:
      *out = cell.integer.value;
      return true;
    case kValueLong:
      *out = int16_t(cell.longint.value);
      return true;
    case kValueLong8:
      *out = int16_t(cell.long8.value);
      return true;
    case kValueReal: {
      double v = std::round(cell.real.value);
      if (!std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0) return false;
      *out = int16_t(int32_t(v));
      return true;
    }
    default:
      return false;
  }
}

mosa::VBlob* AsBlob(mosa::VValueSingle* value) {
  return value != nullptr && value->GetValueKind() == mosa::VK_BLOB ? static_cast<mosa::VBlob*>(value) : nullptr;
}

mosa::VString* AsString(mosa::VValueSingle* value) {
  return value != nullptr && value->GetValueKind() == mosa::VK_STRING ? static_cast<mosa::VString*>(value) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// VDBRecord

bool VDBRecord::IsValidField(int16_t field) const {
  return fContext != nullptr && IsValidFieldNumber(fContext->GetTableProxy(), field);
}

uint8_t VDBRecord::FieldType(int16_t field, int32_t* width) const {
  *width = 0;
  oldmosa::VDBZkTableProxy* proxy = fContext != nullptr ? fContext->GetTableProxy() : nullptr;
  return proxy != nullptr ? proxy->GetFieldType(field, width) : uint8_t(kValueUndefined);
}

int32_t VDBRecord::GetFieldString(int16_t field, bool forUpdate, mosa::VString& out) {
  ValueCell cell;
  int32_t status = GetFieldValue(field, forUpdate, cell);
  if (status == kRecordOK && !GetValueCellText(cell, out)) {
    out.Clear();
    status = kRecordWrongKind;
  }
  ClearValueCell(cell);
  return status;
}

int32_t VDBRecord::SetFieldString(int16_t field, const mosa::VString& text) {
  ValueCell cell;
  int16_t status = SetUnicodeTextValue(text, cell);
  if (status != 0) return status;
  return SetFieldValue(field, cell, kRecordTakeValue);
}

// ---------------------------------------------------------------------------------------------
// VDBRecord_dbzk

VDBRecord_dbzk::VDBRecord_dbzk(VDBTableContext* context, dbmg::CDBZkRecord* record)
    : VDBRecord(context), fRecord(record), fNewMark(record != nullptr && record->IsNew()) {
  if (fRecord != nullptr) fRecord->Retain();
}

VDBRecord_dbzk::~VDBRecord_dbzk() {
  if (fRecord != nullptr) fRecord->Release();
}

VDBRecord* VDBRecord_dbzk::Clone() {
  dbmg::CDBZkRecord* copy = fRecord != nullptr ? fRecord->Clone() : nullptr;
  if (copy == nullptr) return nullptr;
  VDBRecord* made = new VDBRecord_dbzk(fContext, copy);
  copy->Release();
  return made;
}

int32_t VDBRecord_dbzk::GetRecordNumber() const { return fRecord != nullptr ? fRecord->GetRecordNumber() : -1; }
bool VDBRecord_dbzk::IsFieldModified(int16_t field) const {
  return fRecord != nullptr && fRecord->IsFieldModified(field);
}
bool VDBRecord_dbzk::IsModified() const { return fRecord != nullptr && fRecord->IsModified(); }
bool VDBRecord_dbzk::IsNew() const { return fRecord != nullptr && fRecord->IsNew(); }
int16_t VDBRecord_dbzk::GetFieldStamp(int16_t field) const {
  return fRecord != nullptr ? fRecord->GetFieldStamp(field) : 0;
}

void VDBRecord_dbzk::MarkWritten(int16_t field) {
  fTouched.insert(field);
  if (fRecord != nullptr) fRecord->TouchField(field);
}

void VDBRecord_dbzk::TouchField(int16_t field) {
  if (IsValidField(field)) MarkWritten(field);
}

void VDBRecord_dbzk::SetFieldTouched(int16_t field, bool touched) {
  if (touched) {
    fTouched.insert(field);
  } else {
    fTouched.erase(field);
  }
}

bool VDBRecord_dbzk::CanStoreNewRecord() { return IsNew(); }

int32_t VDBRecord_dbzk::FieldValue(int16_t field, bool forUpdate, mosa::VValueSingle** out) {
  *out = nullptr;
  if (!IsValidField(field) || fRecord == nullptr) return kRecordNoField;
  dbmg::VError err = mosa::VE_OK;
  mosa::VValue* value = fRecord->GetFieldValue(field, forUpdate, &err);
  *out = dynamic_cast<mosa::VValueSingle*>(value);
  return *out != nullptr ? kRecordOK : kRecordNoValue;
}

bool VDBRecord_dbzk::IsFieldEmpty(int16_t field) {
  mosa::VValueSingle* value = nullptr;
  if (FieldValue(field, false, &value) != kRecordOK) return false;
  if (value->IsNull()) return true;
  switch (value->GetValueKind()) {
    case mosa::VK_WORD:
    case mosa::VK_LONG:
      return value->GetLong() == 0;
    case mosa::VK_REAL:
      return value->GetReal() == 0;
    case mosa::VK_STRING:
      return static_cast<mosa::VString*>(value)->GetLength() == 0;
    case mosa::VK_BLOB:
      return static_cast<mosa::VBlob*>(value)->GetSize() == 0;
    case mosa::VK_DURATION:
    case mosa::VK_TIME:
      return value->GetLong8() == 0;
    default:
      return false;
  }
}

int32_t VDBRecord_dbzk::GetFieldValue(int16_t field, bool forUpdate, ValueCell& cell) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, forUpdate, &value);
  if (status != kRecordOK) {
    cell.MarkUndefined();
    return status;
  }
  return ValueCellFromVValue(*value, cell);
}

int32_t VDBRecord_dbzk::SetFieldValue(int16_t field, ValueCell& cell, int32_t flags) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status == kRecordOK) {
    status = AssignValueCellToVValue(cell, *value);
    if (status == kRecordWrongKind) {
      int32_t width = 0;
      uint8_t type = FieldType(field, &width);
      ValueCell converted;
      if (ConvertValueCellToKind(cell, converted, type, width, flags & ~kRecordTakeValue)) {
        status = AssignValueCellToVValue(converted, *value);
        ClearValueCell(converted);
      }
    }
    MarkWritten(field);
  }
  if ((flags & kRecordTakeValue) != 0) ClearValueCell(cell);
  return status;
}

int32_t VDBRecord_dbzk::SetFieldVValue(int16_t field, mosa::VValueSingle* given, int32_t flags) {
  std::unique_ptr<mosa::VValueSingle> owned((flags & kRecordTakeValue) != 0 ? given : nullptr);
  if (given == nullptr) return kRecordNoValueGiven;
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) return status;
  if (value->GetValueKind() == given->GetValueKind()) {
    value->FromValue(*given);
    MarkWritten(field);
    return kRecordOK;
  }
  ValueCell cell;
  status = ValueCellFromVValue(*given, cell);
  if (status == kRecordOK) return SetFieldValue(field, cell, (flags & ~kRecordTakeValue) | kRecordTakeValue);
  ClearValueCell(cell);
  MarkWritten(field);
  return status;
}

int32_t VDBRecord_dbzk::GetFieldString(int16_t field, bool forUpdate, mosa::VString& out) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, forUpdate, &value);
  out.Clear();
  if (status != kRecordOK) return status;
  mosa::VString* text = AsString(value);
  if (text == nullptr) return kRecordWrongKind;
  out = *text;
  return kRecordOK;
}

int32_t VDBRecord_dbzk::GetFieldVValue(int16_t field, bool forUpdate, mosa::VValueSingle** value, bool* owned) {
  if (owned != nullptr) *owned = false;
  mosa::VValueSingle* found = nullptr;
  int32_t status = FieldValue(field, forUpdate, &found);
  if (value != nullptr) *value = status == kRecordOK ? found : nullptr;
  return status;
}

int32_t VDBRecord_dbzk::GetTextLength(int16_t field, int32_t* length, bool unicode) {
  *length = 0;
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) return status;
  mosa::VString* text = AsString(value);
  if (text == nullptr) return kRecordWrongKind;
  if (unicode) {
    *length = int32_t(std::min<int64_t>(text->GetLength(), INT32_MAX));
    return kRecordOK;
  }
  ValueCell whole;
  status = SetUnicodeTextValue(*text, whole);
  if (status == kRecordOK) status = ::GetTextLength(whole, length, false);
  ClearValueCell(whole);
  return status;
}

int32_t VDBRecord_dbzk::SetFieldString(int16_t field, const mosa::VString& text) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) return status;
  mosa::VString* target = AsString(value);
  if (target == nullptr) return kRecordWrongKind;
  *target = text;
  MarkWritten(field);
  return kRecordOK;
}

int32_t VDBRecord_dbzk::GetFieldElement(int16_t field, int32_t index, ValueCell& cell, bool unicode) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) {
    cell.MarkUndefined();
    return status;
  }
  if (mosa::VString* text = AsString(value)) {
    ValueCell whole;
    if (SetUnicodeTextValue(*text, whole) != 0) {
      InitValueCell(unicode ? kValueUnicode : kValueString, 0, cell);
      return kRecordWrongKind;
    }
    status = GetCharacterAt(whole, index, cell, unicode);
    ClearValueCell(whole);
    if (status != kRecordOK && unicode) InitValueCell(kValueUnicode, 0, cell);
    return status;
  }
  if (mosa::VBlob* blob = AsBlob(value)) {
    InitValueCell(kValueLong, 0, cell);
    if (index < 1 || index > blob->GetSize()) return kRecordOutOfRange;
    uint8_t byte = 0;
    int64_t read = 0;
    if (blob->GetData(&byte, 1, int64_t(index) - 1, &read) != mosa::VE_OK || read != 1) return kRecordNoValue;
    cell.longint.value = byte;
    return kRecordOK;
  }
  cell.MarkUndefined();
  return kRecordWrongKind;
}

int32_t VDBRecord_dbzk::SetFieldElement(int16_t field, int32_t index, const ValueCell& cell, bool unicode) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) return status;
  if (mosa::VString* text = AsString(value)) {
    ValueCell whole;
    if (SetUnicodeTextValue(*text, whole) != 0) return kRecordWrongKind;
    status = SetCharacterAt(whole, index, cell, unicode);
    if (status == kRecordOK) {
      mosa::VString changed;
      if (GetValueCellText(whole, changed)) {
        *text = changed;
        MarkWritten(field);
      } else {
        status = kRecordWrongKind;
      }
    }
    ClearValueCell(whole);
    return status;
  }
  if (mosa::VBlob* blob = AsBlob(value)) {
    int32_t number = 0;
    if (!CellToInteger(cell, &number)) return kRecordWrongKind;
    if (index < 1 || index > blob->GetSize()) return kRecordOutOfRange;
    uint8_t byte = uint8_t(number & 0xFF);
    MarkWritten(field);
    return blob->PutData(&byte, 1, int64_t(index) - 1) == mosa::VE_OK ? kRecordOK : kRecordNoValue;
  }
  return kRecordWrongKind;
}

int32_t VDBRecord_dbzk::GetBlobSize(int16_t field, int64_t* size) {
  *size = 0;
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) return status;
  mosa::VBlob* blob = AsBlob(value);
  if (blob == nullptr) return kRecordWrongKind;
  *size = blob->GetSize();
  return kRecordOK;
}

int32_t VDBRecord_dbzk::SetBlobSize(int16_t field, int64_t size, bool fill, uint8_t fillByte) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) return status;
  mosa::VBlob* blob = AsBlob(value);
  if (blob == nullptr) return kRecordWrongKind;
  if (size < 0) return kRecordOutOfRange;
  int64_t old = blob->GetSize();
  status = blob->SetSize(size) == mosa::VE_OK ? kRecordOK : kRecordBlobRefused;
  if (status == kRecordOK && fill && size > old) {
    std::vector<uint8_t> bytes(size_t(size - old), fillByte);
    if (blob->PutData(bytes.data(), int64_t(bytes.size()), old) != mosa::VE_OK) status = kRecordBlobRefused;
  }
  MarkWritten(field);
  return status;
}

int32_t VDBRecord_dbzk::SetBlobData(int16_t field, const void* data, int64_t length) {
  mosa::VValueSingle* value = nullptr;
  int32_t status = FieldValue(field, false, &value);
  if (status != kRecordOK) return status;
  mosa::VBlob* blob = AsBlob(value);
  if (blob == nullptr) return kRecordWrongKind;
  if (length < 0 || (length > 0 && data == nullptr)) return kRecordNoValueGiven;
  status = blob->SetSize(length) == mosa::VE_OK && (length == 0 || blob->PutData(data, length, 0) == mosa::VE_OK)
               ? kRecordOK
               : kRecordBlobRefused;
  MarkWritten(field);
  return status;
}

// ---------------------------------------------------------------------------------------------
// VDBRecord_null

VDBRecord* VDBRecord_null::Clone() {
  VDBRecord* null = fContext != nullptr ? fContext->GetNullRecord() : nullptr;
  if (null == nullptr) return nullptr;
  null->Retain();
  return null;
}

int32_t VDBRecord_null::GetFieldValue(int16_t field, bool, ValueCell& cell) {
  if (!IsValidField(field)) {
    cell.MarkUndefined();
    return kRecordNoField;
  }
  int32_t width = 0;
  uint8_t type = FieldType(field, &width);
  if (type == kValueInteger) type = kValueLong;
  // The engine's strings are Unicode whatever the field's declared text type.
  if (type == kValueString || type == kValueText) type = kValueUnicode;
  InitValueCell(type, width, cell);
  return kRecordOK;
}

int32_t VDBRecord_null::SetFieldValue(int16_t, ValueCell& cell, int32_t flags) {
  if ((flags & kRecordTakeValue) != 0) ClearValueCell(cell);
  return kRecordOK;
}

int32_t VDBRecord_null::SetFieldVValue(int16_t, mosa::VValueSingle* value, int32_t flags) {
  if ((flags & kRecordTakeValue) != 0) delete value;
  return kRecordOK;
}

int32_t VDBRecord_null::GetFieldVValue(int16_t field, bool forUpdate, mosa::VValueSingle** value, bool* owned) {
  *value = nullptr;
  if (owned != nullptr) *owned = false;
  ValueCell cell;
  int32_t status = GetFieldValue(field, forUpdate, cell);
  if (status == kRecordOK) {
    status = NewVValueFromValueCell(cell, value);
    if (status != kRecordOK && *value != nullptr) {
      delete *value;
      *value = nullptr;
    }
    if (owned != nullptr) *owned = *value != nullptr;
  }
  ClearValueCell(cell);
  return status;
}

int32_t VDBRecord_null::GetTextLength(int16_t field, int32_t* length, bool) {
  *length = 0;
  if (!IsValidField(field)) return kRecordNoField;
  int32_t width = 0;
  uint8_t type = FieldType(field, &width);
  return type == kValueString || type == kValueText ? kRecordOK : kRecordWrongKind;
}

int32_t VDBRecord_null::GetFieldElement(int16_t field, int32_t, ValueCell& cell, bool) {
  cell.MarkUndefined();
  if (!IsValidField(field)) return kRecordNoField;
  int32_t width = 0;
  uint8_t type = FieldType(field, &width);
  return type == kValueString || type == kValueText || type == kValueBlob ? kRecordOutOfRange : kRecordWrongKind;
}

int32_t VDBRecord_null::GetBlobSize(int16_t field, int64_t* size) {
  *size = 0;
  if (!IsValidField(field)) return kRecordNoField;
  int32_t width = 0;
  return FieldType(field, &width) == kValueBlob ? kRecordOK : kRecordWrongKind;
}
