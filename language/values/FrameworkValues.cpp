// Value cells to and from framework values.
#include "language/values/FrameworkValues.h"

#include <limits>
#include <new>

#include "core/base/memory/HandleRoutines.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"

namespace {

// Bytes of a classic text cell (string, fixed string or text) into a framework string.
void ClassicTextToVString(const ValueCell& cell, mosa::VString& out) {
  switch (cell.Kind()) {
    case kValueString:
      BytesToVString(cell.str.chars + 1, cell.str.chars[0], out);
      break;
    case kValueFixedString:
      BytesToVString(cell.fixed.chars + 1, cell.fixed.chars[0], out);
      break;
    case kValueText:
      if (cell.text.handle == nullptr)
        out.Clear();
      else
        BytesToVString(*cell.text.handle, TextByteCount(cell.text.length, cell.text.handle), out);
      break;
    default:
      break;
  }
}

// The cell's BLOB bytes into a framework BLOB: PutData then SetSize, or SetSize 0 and -4.
int16_t PutBlob(const ValueCell& cell, mosa::VBlob& blob) {
  if (cell.blob.handle == nullptr) return blob.SetSize(0) == mosa::VE_OK ? 0 : -4;
  Size size = GetHandleSize(cell.blob.handle);
  if (blob.PutData(*cell.blob.handle, size, 0) == mosa::VE_OK && blob.SetSize(size) == mosa::VE_OK) return 0;
  blob.SetSize(0);
  return -4;
}

void DateOfTime(const mosa::VTime& time, DateValue& date) {
  int32_t y, m, d, hh, mm, ss, ms;
  time.GetUTCTime(y, m, d, hh, mm, ss, ms);
  date = DateValue{int16_t(d), int16_t(m), int16_t(y)};
}

}  // namespace

int16_t ValueCellFromVValue(const mosa::VValueSingle& value, ValueCell& cell) {
  bool null = value.IsNull();
  switch (value.GetValueKind()) {
    case mosa::VK_BOOLEAN:
      InitValueCell(kValueBoolean, 0, cell);
      cell.boolean.value = !null && value.GetBoolean() ? 1 : 0;
      return 0;
    case mosa::VK_BYTE:
    case mosa::VK_LONG:
    case mosa::VK_SUBTABLE_KEY:
      InitValueCell(kValueLong, 0, cell);
      cell.longint.value = null ? 0 : value.GetLong();
      return 0;
    case mosa::VK_WORD:
      InitValueCell(kValueLong, 0, cell);
      cell.longint.value = null ? 0 : int32_t(value.GetWord());
      return 0;
    case mosa::VK_LONG8:
      InitValueCell(kValueLong8, 0, cell);
      cell.long8.value = null ? 0 : value.GetLong8();
      return 0;
    case mosa::VK_REAL:
    case mosa::VK_FLOAT:
      InitValueCell(kValueReal, 0, cell);
      cell.real.value = null ? 0.0 : value.GetReal();
      return 0;
    case mosa::VK_TIME: {
      InitValueCell(kValueDate, 0, cell);
      auto* time = dynamic_cast<const mosa::VTime*>(&value);
      if (!null && time != nullptr) DateOfTime(*time, cell.date.value);
      return 0;
    }
    case mosa::VK_DURATION: {
      InitValueCell(kValueTime, 0, cell);
      auto* duration = dynamic_cast<const mosa::VDuration*>(&value);
      int64_t seconds = (!null && duration != nullptr) ? duration->ConvertToSeconds() : 0;
      bool fits = seconds >= std::numeric_limits<int32_t>::min() && seconds <= std::numeric_limits<int32_t>::max();
      cell.longint.value = fits ? int32_t(seconds) : 0;
      return 0;
    }
    case mosa::VK_STRING: {
      auto* s = dynamic_cast<const mosa::VString*>(&value);
      if (s == nullptr) break;
      return SetUnicodeTextValue(*s, cell);
    }
    case mosa::VK_BLOB: {
      InitValueCell(kValueBlob, 0, cell);
      auto* blob = dynamic_cast<const mosa::VBlob*>(&value);
      if (null || blob == nullptr) return 0;
      int64_t size = blob->GetSize();
      if (size <= 0) return 0;
      if (size > std::numeric_limits<int32_t>::max()) return -3;
      Handle h = oldmosa::NewHandleKeepError(int32_t(size));
      if (h == nullptr) return -3;
      oldmosa::LockHandle(h);
      mosa::VError err = blob->GetData(*h, size, 0);
      oldmosa::UnlockHandle(h);
      if (err != mosa::VE_OK) {
        oldmosa::DisposeHandleKeepError(h);
        return -4;
      }
      cell.blob.size = int32_t(size);
      cell.blob.handle = h;
      return 0;
    }
    case mosa::VK_IMAGE: {
      auto* source = dynamic_cast<const mosa::VPicture*>(&value);
      auto* picture = new (std::nothrow) mosa::VPicture();
      if (picture == nullptr) return -3;
      picture->FromVPicture_Retain(source, false);
      cell.SetKind(kValuePicture);
      cell.picture.picture = picture;
      return 0;
    }
    case mosa::VK_UUID: {
      mosa::VString text;
      value.GetString(text);
      return SetUnicodeTextValue(text, cell);
    }
    default:
      break;
  }
  cell.MarkUndefined();
  return kValueWrongKind;
}

int16_t NewVValueFromValueCell(const ValueCell& cell, mosa::VValueSingle** out) {
  *out = nullptr;
  mosa::VValueSingle* v = nullptr;
  int16_t status = 0;
  switch (cell.Kind()) {
    case kValueLong: v = new mosa::VLong(cell.longint.value); break;
    case kValueInteger: v = new mosa::VWord(cell.integer.value); break;
    case kValueLong8: v = new mosa::VLong8(cell.long8.value); break;
    case kValueReal: v = new mosa::VReal(cell.real.value); break;
    case kValueBoolean: v = new mosa::VBoolean(cell.boolean.value != 0); break;
    case kValueDate: {
      auto* t = new mosa::VTime();
      t->FromUTCTime(cell.date.value.year, cell.date.value.month, cell.date.value.day, 0, 0, 0, 0);
      v = t;
      break;
    }
    case kValueTime: {
      auto* d = new mosa::VDuration();
      d->FromNbSeconds(int64_t(cell.longint.value));
      v = d;
      break;
    }
    case kValueString:
    case kValueFixedString:
    case kValueText: {
      auto* s = new mosa::VString();
      ClassicTextToVString(cell, *s);
      v = s;
      break;
    }
    case kValueUnicode: v = new mosa::VString(cell.uni.value); break;
    case kValueBlob: {
      auto* blob = new mosa::VBlobWithPtr();
      if (cell.blob.handle != nullptr) status = PutBlob(cell, *blob);
      v = blob;
      break;
    }
    case kValuePicture: {
      auto* picture = new mosa::VPicture();
      if (cell.picture.picture != nullptr) picture->FromVPicture_Retain(cell.picture.picture, false);
      v = picture;
      break;
    }
    default:
      return kValueWrongKind;
  }
  *out = v;
  return status;
}

int16_t AssignValueCellToVValue(const ValueCell& cell, mosa::VValueSingle& target) {
  mosa::ValueKind k = target.GetValueKind();
  switch (cell.Kind()) {
    case kValueLong:
      if (k != mosa::VK_LONG && k != mosa::VK_BYTE) return kValueWrongKind;
      target.FromLong(cell.longint.value);
      return 0;
    case kValueInteger:
      if (k != mosa::VK_WORD) return kValueWrongKind;
      target.FromWord(cell.integer.value);
      return 0;
    case kValueLong8:
      if (k != mosa::VK_LONG8) return kValueWrongKind;
      target.FromLong8(cell.long8.value);
      return 0;
    case kValueReal:
      if (k != mosa::VK_REAL && k != mosa::VK_FLOAT) return kValueWrongKind;
      target.FromReal(cell.real.value);
      return 0;
    case kValueBoolean:
      if (k != mosa::VK_BOOLEAN) return kValueWrongKind;
      target.FromBoolean(cell.boolean.value != 0);
      return 0;
    case kValueDate: {
      auto* t = dynamic_cast<mosa::VTime*>(&target);
      if (k != mosa::VK_TIME || t == nullptr) return kValueWrongKind;
      t->FromUTCTime(cell.date.value.year, cell.date.value.month, cell.date.value.day, 0, 0, 0, 0);
      return 0;
    }
    case kValueTime: {
      auto* d = dynamic_cast<mosa::VDuration*>(&target);
      if (k != mosa::VK_DURATION || d == nullptr) return kValueWrongKind;
      d->FromNbSeconds(int64_t(cell.longint.value));
      return 0;
    }
    case kValueString:
    case kValueFixedString:
    case kValueText:
    case kValueUnicode: {
      auto* s = dynamic_cast<mosa::VString*>(&target);
      if (k != mosa::VK_STRING || s == nullptr) return kValueWrongKind;
      if (cell.Kind() == kValueUnicode)
        s->FromString(mosa::VString(cell.uni.value));
      else
        ClassicTextToVString(cell, *s);
      return 0;
    }
    case kValueBlob: {
      auto* blob = dynamic_cast<mosa::VBlob*>(&target);
      if (k != mosa::VK_BLOB || blob == nullptr) return kValueWrongKind;
      return PutBlob(cell, *blob);
    }
    case kValuePicture: {
      auto* picture = dynamic_cast<mosa::VPicture*>(&target);
      if (k != mosa::VK_IMAGE || picture == nullptr) return kValueWrongKind;
      picture->FromVPicture_Retain(cell.picture.picture, false);
      return 0;
    }
    default:
      return kValueWrongKind;
  }
}
