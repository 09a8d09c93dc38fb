// Drag data held in memory by kind.
#include "core/base/resources/VDragScrap.h"

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VString.h"
#include "core/base/values/VImageData.h"
#include "core/views/VEngine.h"

namespace oldmosa {

VDragScrap::~VDragScrap() = default;

const VDragScrap::Flavor* VDragScrap::Find(uint32_t kind) const {
  for (const Flavor& f : fFlavors)
    if (f.kind == kind) return &f;
  return nullptr;
}

VDragScrap::VDragScrap(intptr_t dragContext) : fDragContext(dragContext) {
  if (dragContext != 0 && !VEngine::GetDragPasteboard(dragContext, &fPasteboard)) fPasteboard = 0;
}

// Host drags: no registered kinds are counted.
int32_t VDragScrap::CountAvailableKinds() { return fDragContext != 0 ? 0 : int32_t(fFlavors.size()); }

bool VDragScrap::HasKindNamed(const VString& kind) {
  if (fDragContext != 0) return fPasteboard != 0 && VEngine::IsPasteboardDataAvailable(fPasteboard, kind);
  return Find(kind.GetOSType()) != nullptr;
}

Handle VDragScrap::GetDataNamed(const VString& kind) {
  if (fDragContext != 0) return fPasteboard != 0 ? VEngine::GetPasteboardData(fPasteboard, kind) : nullptr;
  const Flavor* f = Find(kind.GetOSType());
  if (f == nullptr) return nullptr;
  return GetMemoryMgr()->NewHandleFromData(f->data.data(), int32_t(f->data.size()));
}

int32_t VDragScrap::GetDataSizeNamed(const VString& kind) {
  if (fDragContext != 0) return fPasteboard != 0 ? VEngine::GetPasteboardDataSize(fPasteboard, kind) : 0;
  const Flavor* f = Find(kind.GetOSType());
  return f != nullptr ? int32_t(f->data.size()) : 0;
}

bool VDragScrap::PutDataNamed(const VString& kind, const void* data, int32_t length) {
  if (length < 0 || (data == nullptr && length > 0)) return false;
  if (fDragContext != 0) return fPasteboard != 0 && VEngine::SetPasteboardData(fPasteboard, kind, data, length);
  const char* bytes = static_cast<const char*>(data);
  std::vector<char> copy(bytes, bytes + length);
  uint32_t code = kind.GetOSType();
  for (Flavor& f : fFlavors) {
    if (f.kind == code) {
      f.data.swap(copy);
      return true;
    }
  }
  fFlavors.push_back({code, std::move(copy)});
  return true;
}

VPictData* VDragScrap::GetScrapPicture() {
  Handle pict = GetData(kScrapKindPicture);
  return pict != nullptr ? new VPictData(pict) : nullptr;
}

uint32_t VDragScrap::GetKind(int32_t n) const {
  return n >= 1 && size_t(n) <= fFlavors.size() ? fFlavors[size_t(n - 1)].kind : 0;
}

void VDragScrap::Empty() { fFlavors.clear(); }

}  // namespace oldmosa
