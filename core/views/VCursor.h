// The library's cursor object: one made at start-up, destroyed at shutdown. Everything that
// changes the mouse cursor goes through it by id; it remembers the id showing so that setting
// it again costs nothing.
//   0 the arrow; -2 the watch (kept as 4); -1 nothing applied (the next id is applied anyway);
//   1..4 and other negative ids: system cursors of the engine delegate; above 4: 'CURS' resources
//   of the application's resource file.
#pragma once

#include <cstdint>

#include "core/base/memory/VObject.h"
#include "platform/mac/MacTypes.h"

namespace oldmosa {

class VCursor : public VObject {
 public:
  // Shows the watch.
  VCursor();
  ~VCursor() override;

  // Stores and applies the id when it differs from the one showing, or with force; -1 is stored
  // and applies nothing.
  virtual void SetCursorID(int32_t id, bool force);
  int32_t GetCursorID() const { return fCursorId; }
  // Makes the screen cursor match the stored id.
  void Apply();

 private:
  void ReleaseHandle();

  int32_t fCursorId = -2;
  Handle fHandle = nullptr;
  bool fFromResourceFile = false;
};

// The cursor (null before start-up and after shutdown).
extern VCursor* gCursor;

}  // namespace oldmosa
