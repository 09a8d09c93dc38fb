// The library's cursor object.
#include "core/views/VCursor.h"

namespace oldmosa {

VCursor* gCursor = nullptr;

VCursor::~VCursor() = default;

}  // namespace oldmosa
