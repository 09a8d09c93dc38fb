// The picture shape.
#include "core/graphics/VPictureShape.h"

#include "core/base/values/VImageData.h"

namespace oldmosa {

VPicture::VPicture(VImageData* data)
    : VShape(0, 0, data != nullptr ? data->GetWidth() : 0, data != nullptr ? data->GetHeight() : 0), fData(data) {}

VPicture::~VPicture() { delete fData; }

}  // namespace oldmosa
