// Stream interface of framework objects kept in object-pointer arrays.
//
// Stands in for the framework's own streamable interface, which the framework layer does
// not provide yet; the two operations take the framework's stream and answer its errors.
#pragma once

#include <cstdint>

#include "platform/mosa/core/VErrorCode.h"

namespace mosa {
class VStream;
}

namespace oldmosa {

class IStreamable {
 public:
  virtual ~IStreamable();
  virtual mosa::VError ReadFromStream(mosa::VStream* stream, int32_t param) = 0;
  virtual mosa::VError WriteToStream(mosa::VStream* stream, int32_t param) = 0;
};

}  // namespace oldmosa
