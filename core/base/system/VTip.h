// The library's tip (help tag) object: one made at start-up, destroyed at shutdown. The views
// layer gives it its behaviour.
#pragma once

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VTip : public VObject {
 public:
  VTip() = default;
  ~VTip() override;
};

// The tip (null before start-up and after shutdown).
extern VTip* gTip;

}  // namespace oldmosa
