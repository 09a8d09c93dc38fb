// The library's cursor object: one made at start-up, destroyed at shutdown. The views layer
// gives it its behaviour; the cursor shapes themselves are the toolbox's (MacCursors).
#pragma once

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VCursor : public VObject {
 public:
  VCursor() = default;
  ~VCursor() override;
};

// The cursor (null before start-up and after shutdown).
extern VCursor* gCursor;

}  // namespace oldmosa
