// The QuickTime version, kept after the first question.
#include "core/graphics/QuickTimeVersion.h"

#include "platform/mosa/graphics/VPictureCodec.h"

namespace oldmosa {

namespace {
QuickTimeVersionSource gSource = nullptr;
bool gKnown = false;
int32_t gVersion = 0;
}  // namespace

int32_t QuickTimeVersion() {
  if (!gKnown) {
    gVersion = gSource != nullptr ? gSource() : mosa::VPictureCodecFactory::kQuickTimeVersion;
    gKnown = true;
  }
  return gVersion;
}

void SetQuickTimeVersionSource(QuickTimeVersionSource source) {
  gSource = source;
  gKnown = false;
}

}  // namespace oldmosa
