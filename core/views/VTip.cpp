// The library's tip object.
#include "core/views/VTip.h"

namespace oldmosa {

VTip* gTip = nullptr;

VTip::~VTip() = default;

}  // namespace oldmosa
