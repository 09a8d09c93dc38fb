// The framework's integer values: stream forms and kind registration.
#include "platform/mosa/core/VLong.h"

#include <cmath>

#include "platform/mosa/core/VStream.h"

namespace mosa {

int64_t RealToLong8(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return int64_t(v);
}

template <class Self, class T, ValueKind K>
VError VIntegerValue<Self, T, K>::ReadFromStream(VStream* stream, int32_t) {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  T v{};
  VError e = stream->Get(v);
  if (e == VE_OK) Set(v);
  return e;
}

template <class Self, class T, ValueKind K>
VError VIntegerValue<Self, T, K>::WriteToStream(VStream* stream, int32_t) const {
  if (stream == nullptr) return VE_MOSA_INVALID_PARAMETER;
  return stream->Put(fValue);
}

template class VIntegerValue<VByte, uint8_t, VK_BYTE>;
template class VIntegerValue<VWord, int16_t, VK_WORD>;
template class VIntegerValue<VLong, int32_t, VK_LONG>;
template class VIntegerValue<VLong8, int64_t, VK_LONG8>;

namespace {
const bool sIntegerKindsRegistered = (VValueInfo::Register(VByte().GetValueInfo()),
                                      VValueInfo::Register(VWord().GetValueInfo()),
                                      VValueInfo::Register(VLong().GetValueInfo()),
                                      VValueInfo::Register(VLong8().GetValueInfo()), true);
}

}  // namespace mosa
