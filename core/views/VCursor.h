// The library's cursor object: one made at start-up, destroyed at shutdown. The views layer
// gives it its behaviour; the cursor shapes themselves are the toolbox's (MacCursors).
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"

namespace oldmosa {

class VCursor : public VObject {
 public:
  VCursor() = default;
  ~VCursor() override;

  // Stores the cursor id that frames ask for (force: even when it is the current one). The
  // shapes are not set here yet.
  virtual void SetCursorID(int32_t id, bool force) { fCursorId = id; }
  int32_t GetCursorID() const { return fCursorId; }

 private:
  int32_t fCursorId = 0;
};

// The cursor (null before start-up and after shutdown).
extern VCursor* gCursor;

}  // namespace oldmosa
