// The library's tip object.
#include "core/views/VTip.h"

#include "core/views/VEngine.h"

namespace oldmosa {

VTip* gTip = nullptr;

VTip::~VTip() = default;

void VTip::Show(const VString& text, const VFrame& frame, const Point* point) {
  VEngine::ShowTip(text, frame, point);
}

}  // namespace oldmosa
