// The library's cursor object.
#include "core/base/system/VCursor.h"

namespace oldmosa {

VCursor* gCursor = nullptr;

VCursor::~VCursor() = default;

}  // namespace oldmosa
