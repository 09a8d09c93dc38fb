// The framework's empty value.
#include "platform/mosa/core/VEmpty.h"

#include "platform/mosa/core/VStream.h"

namespace mosa {

const VValueInfo* VEmpty::GetValueInfo() const {
  static const VValueInfo_default<VEmpty, VK_EMPTY> sInfo;
  return &sInfo;
}

namespace {
const bool sEmptyKindRegistered = (VValueInfo::Register(VEmpty().GetValueInfo()), true);
}

VError VEmpty::ReadFromStream(VStream* stream, int32_t) {
  return stream == nullptr ? VE_MOSA_INVALID_PARAMETER : stream->GetLastError();
}

VError VEmpty::WriteToStream(VStream* stream, int32_t) const {
  return stream == nullptr ? VE_MOSA_INVALID_PARAMETER : stream->GetLastError();
}

}  // namespace mosa
