// Objects that write themselves to a framework stream and read themselves back.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VErrorCode.h"

namespace mosa {

class VStream;

class IStreamable {
public:
  virtual ~IStreamable() = default;
  // param: a version or variant number chosen by the caller. Both answer the stream's error.
  virtual VError ReadFromStream(VStream* stream, int32_t param = 0) = 0;
  virtual VError WriteToStream(VStream* stream, int32_t param = 0) const = 0;
};

}  // namespace mosa
