// The library's tip object.
#include "core/base/system/VTip.h"

namespace oldmosa {

VTip* gTip = nullptr;

VTip::~VTip() = default;

}  // namespace oldmosa
