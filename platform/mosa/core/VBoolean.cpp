// The framework's boolean value.
#include "platform/mosa/core/VBoolean.h"

#include "platform/mosa/core/VStream.h"

namespace mosa {

const VValueInfo* VBoolean::GetValueInfo() const {
  static const VValueInfo_default<VBoolean, VK_BOOLEAN> sInfo;
  return &sInfo;
}

namespace {
const bool sBooleanKindRegistered = (VValueInfo::Register(VBoolean().GetValueInfo()), true);
}

VError VBoolean::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  uint8_t b = 0;
  VError e = stream->Get(b);
  if (e == VE_OK) Set(b != 0);
  return e;
}

VError VBoolean::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->Put(uint8_t(fValue ? 1 : 0));
}

void* VBoolean::WriteToPtr(void* data, bool) const {
  *static_cast<uint8_t*>(data) = fValue ? 1 : 0;
  return static_cast<uint8_t*>(data) + 1;
}

const void* VBoolean::LoadFromPtr(const void* data, const void* dataEnd, bool) {
  const auto* p = static_cast<const uint8_t*>(data);
  if (p == nullptr || static_cast<const uint8_t*>(dataEnd) - p < 1) return nullptr;
  Set(*p != 0);
  return p + 1;
}

void VBoolean::FromValue(const VValueSingle& other) {
  if (other.IsNull()) {
    SetNull(true);
    return;
  }
  Set(other.GetBoolean());
}

CompareResult VBoolean::CompareToSameKind(const VValue* other, bool) const {
  const auto* o = dynamic_cast<const VBoolean*>(other);
  if (o == nullptr) return CR_UNRELEVANT;
  return fValue == o->fValue ? CR_EQUAL : fValue ? CR_BIGGER : CR_SMALLER;
}

}  // namespace mosa
