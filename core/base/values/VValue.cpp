// Value interface base behaviours, the empty value and the kind factory.
#include "core/base/values/VValue.h"

#include "core/base/streams/VStream.h"
#include "core/base/values/VArrayBoolean.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VBigLong.h"
#include "core/base/values/VScalarValues.h"
#include "core/graphics/VZkPictureContainer.h"

namespace oldmosa {

VValue::~VValue() = default;

bool VValue::IsArray() const { return false; }
bool VValue::IsNumeric() const { return false; }
void VValue::NotifyChange(bool, int32_t) {}
bool VValue::QueryFlag() const { return false; }

void VValue::SetNull(bool null, int32_t index) {
  fNull = null;
  NotifyChange(true, index);
}

bool VValue::IsNull(int32_t) const { return fNull; }
void VValue::Clear() {}

bool VValue::GetBoolean(int32_t) const { return false; }
int16_t VValue::GetWord(int32_t) const { return 0; }
int32_t VValue::GetLong(int32_t) const { return 0; }
int64_t VValue::GetLong8(int32_t) const { return 0; }
int32_t VValue::GetHour(int32_t) const { return 0; }
double VValue::GetReal(int32_t) const { return 0.0; }

void VValue::GetValue(VValue& destination, int32_t) const { destination.AssignValue(*this, kCurrentElement); }

void VValue::GetDate(VDayMonthYear& date, int32_t) const { date = VDayMonthYear{}; }

void VValue::GetString(VString& destination, const VValue*, int32_t) const { destination.Clear(); }

void VValue::CopyTo(VValue& destination, int32_t) const { destination.Clear(); }

void VValue::FromBoolean(uint8_t, int32_t) {}
void VValue::FromWord(int16_t, int32_t) {}
void VValue::FromLong(int32_t, int32_t) {}
void VValue::FromLong8(uint32_t, int32_t, int32_t) {}
void VValue::FromHour(int32_t, int32_t) {}
void VValue::FromReal(double, int32_t) {}
void VValue::FromValue(const VValue&, int32_t) {}
void VValue::FromDate(const VDayMonthYear&, int32_t) {}
void VValue::FromString(const VString&, int32_t) {}
void VValue::AssignValue(const VValue&, int32_t) {}

const void* VValue::LoadFromPtr(const void* address) { return address; }
void* VValue::SaveToPtr(void* address) const { return address; }
int32_t VValue::GetDataSize() const { return 0; }

VValueSingle::~VValueSingle() = default;

VEmpty::VEmpty() { fNull = true; }
VEmpty::~VEmpty() = default;

VValue* VEmpty::Clone() const { return new VEmpty; }
bool VEmpty::IsConvertible() const { return false; }
int32_t VEmpty::GetValueKind() const { return kValueKind_Empty; }
int32_t VEmpty::CompareTo(const VValue&) const { return kValuesNotComparable; }
void VEmpty::SetNull(bool, int32_t) {}

VError VEmpty::WriteToStream(VStream* stream, uint32_t tag) {
  if (stream == nullptr) return kErrNothing;
  if (tag == kValueStreamTag) stream->PutLong(kValueKind_Empty);
  return stream->GetError();
}

VError VEmpty::ReadFromStream(VStream* stream, uint32_t) {
  if (stream == nullptr) return kErrNothing;
  return stream->GetError();
}

VValue* NewValueOfKind(int32_t kind) {
  switch (kind) {
    case kValueKind_String:
      return new VStr<255>;
    case kValueKind_Boolean:
      return new VBoolean(false);
    case kValueKind_Word:
      return new VWord(0);
    case kValueKind_Long:
      return new VLong(0);
    case kValueKind_Real:
      return new VReal(0.0);
    case kValueKind_Hour:
      return new VHour(-1);
    case kValueKind_Date:
      return new VDate();
    case kValueKind_BigLong:
      return new VBigLong(VBigLongInMem::kMaxWidth, 0);
    case kValueKind_ArrayBoolean:
      return new VArrayBoolean;
    case kValueKind_ArrayWord:
      return new VArrayWord;
    case kValueKind_ArrayLong:
      return new VArrayLong;
    case kValueKind_ArrayReal:
      return new VArrayReal;
    case kValueKind_ArrayHour:
      return new VArrayHour;
    case kValueKind_ArrayDate:
      return new VArrayDate;
    case kValueKind_ArrayString:
      return new VArrayString;
    case kValueKind_PictureContainer:
      return new VZkPictureContainer;
    default:
      return new VEmpty;
  }
}

}  // namespace oldmosa
