// The library's cursor object.
#include "core/views/VCursor.h"

#include "core/views/VEngine.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

VCursor* gCursor = nullptr;

namespace {
constexpr uint32_t kCursorResourceType = 0x43555253;  // 'CURS'
}  // namespace

VCursor::VCursor() { Apply(); }

VCursor::~VCursor() { ReleaseHandle(); }

void VCursor::SetCursorID(int32_t id, bool force) {
  if (id == fCursorId && !force) return;
  fCursorId = id;
  if (id != -1) Apply();
}

void VCursor::ReleaseHandle() {
  if (fHandle == nullptr) return;
  // A handle goes back to whoever gave it: the resource file, or the engine's delegate.
  if (fFromResourceFile) {
    ReleaseResource(fHandle);
  } else if (IEngineDelegate* delegate = GetEngineDelegate()) {
    delegate->ReleaseResource(fHandle);
  }
  fHandle = nullptr;
  fFromResourceFile = false;
}

void VCursor::Apply() {
  ReleaseHandle();
  Handle handle = nullptr;
  bool fromFile = false;
  if (fCursorId == -2) fCursorId = 4;
  if (fCursorId == 0) {
    handle = nullptr;
  } else if (fCursorId > 4) {
    const ResFileRefNum saved = CurResFile();
    UseResFile(LMGetCurApRefNum());
    handle = Get1Resource(kCursorResourceType, int16_t(fCursorId));
    UseResFile(saved);
    fromFile = handle != nullptr;
  } else {
    handle = VEngine::GetCursor(int16_t(fCursorId));
  }
  fHandle = handle;
  fFromResourceFile = fromFile;
  VEngine::SetCursor(handle);
}

}  // namespace oldmosa
