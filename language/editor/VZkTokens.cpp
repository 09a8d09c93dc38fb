// Stand-in tokenised code.
#include "language/editor/VZkTokens.h"

#include <cstring>

VZkTokens::VZkTokens(const void* data, int32_t size, int16_t* result) {
  bool ok = size == 0 || (data != nullptr && size > 0);
  if (ok && size > 0) fData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
  if (result != nullptr) *result = ok ? 0 : -1;
}
