// Pseudo-resource block routines over the installed host.
#include "core/base/memory/PseudoResourceBlocks.h"

#include <cstring>

#include "core/base/memory/HandleRoutines.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

namespace {

IPseudoResourceHost* gHost = nullptr;

// One source of resources: the manager (container null) or a given container.
struct Source {
  IPseudoResourceHost* host;
  CPseudoResContainer* container;
  Handle Get(ResType type, int16_t id) {
    int16_t ignored = 0;
    return container != nullptr ? host->ContainerGetResource(container, type, id, &ignored)
                                : host->ManagerGetResource(type, id, &ignored);
  }
  void Release(Handle h) {
    if (container != nullptr) host->ContainerReleaseResource(container, h);
    else host->ManagerReleaseResource(h);
  }
};

bool ManagerSource(Source& s) {
  if (gHost == nullptr || gHost->GetFirstOpenContainer() == nullptr) return false;
  s = {gHost, nullptr};
  return true;
}

int16_t CopyFrom(Source s, ResType type, int16_t id, Handle* copy) {
  Handle h = s.Get(type, id);
  if (h == nullptr) return kPseudoResNotFound;
  Handle c = h;
  int16_t result = ::HandToHand(&c);
  if (copy != nullptr) *copy = result == 0 ? c : nullptr;
  if (result == 0 && copy == nullptr) ::DisposeHandle(c);
  s.Release(h);
  return result;
}

int16_t BytesFrom(Source s, ResType type, int16_t id, void* buffer, int32_t n) {
  Handle h = s.Get(type, id);
  if (h == nullptr) return kPseudoResNotFound;
  int16_t result = 0;
  if (n > 0) {
    if (::GetHandleSize(h) < n) result = kPseudoResTooShort;
    else std::memcpy(buffer, *h, size_t(n));
  }
  s.Release(h);
  return result;
}

int16_t AddTo(CPseudoResContainer* container, ResType type, int16_t id, const void* source, int32_t n) {
  Handle h = NewHandleKeepError(n);
  if (h == nullptr) return 0;
  if (n > 0 && source != nullptr) std::memcpy(*h, source, size_t(n));
  if (gHost->ContainerAddResource(container, h, type, id, nullptr, 1) != 0) {
    DisposeHandle(h);  // not taken
    return 0;
  }
  gHost->ManagerReleaseResource(h);
  return 0;
}

}  // namespace

IPseudoResourceHost::~IPseudoResourceHost() = default;

void SetPseudoResourceHost(IPseudoResourceHost* host) { gHost = host; }

IPseudoResourceHost* GetPseudoResourceHost() { return gHost; }

int16_t GetPseudoResourceCopy(ResType type, int16_t id, Handle* copy) {
  if (copy != nullptr) *copy = nullptr;
  Source s;
  if (!ManagerSource(s)) return kPseudoResNoManager;
  return CopyFrom(s, type, id, copy);
}

int16_t GetContainerResourceCopy(CPseudoResContainer* container, ResType type, int16_t id, Handle* copy) {
  if (copy != nullptr) *copy = nullptr;
  if (gHost == nullptr || container == nullptr) return kPseudoResNoManager;
  return CopyFrom({gHost, container}, type, id, copy);
}

int16_t GetPseudoResourceData(ResType type, int16_t id, void* buffer, int32_t n) {
  Source s;
  if (!ManagerSource(s)) return kPseudoResNoManager;
  return BytesFrom(s, type, id, buffer, n);
}

int16_t CopyResourceBytes(CPseudoResContainer* container, ResType type, int16_t id, void* buffer, int32_t n) {
  if (gHost == nullptr || container == nullptr) return kPseudoResNoManager;
  return BytesFrom({gHost, container}, type, id, buffer, n);
}

int16_t GetPseudoResourcePString(ResType type, int16_t id, unsigned char* buffer) {
  int16_t result = GetPseudoResourceData(type, id, buffer, 1);
  if (result != 0) {
    buffer[0] = 0;
    return result;
  }
  return GetPseudoResourceData(type, id, buffer, int32_t(buffer[0]) + 1);
}

int32_t GetPseudoResourceLong(ResType type, int16_t id, int32_t defaultValue) {
  int32_t value;
  return GetPseudoResourceData(type, id, &value, 4) == 0 ? value : defaultValue;
}

int16_t SetPseudoResourceData(ResType type, int16_t id, const void* source, int32_t n) {
  CPseudoResContainer* first = gHost != nullptr ? gHost->GetFirstOpenContainer() : nullptr;
  if (first == nullptr || gHost->IsCurrentDatabaseReadOnly()) return kPseudoResNoManager;
  return AddTo(first, type, id, source, n);
}

int16_t SetPseudoResourceLong(ResType type, int16_t id, int32_t value) {
  return SetPseudoResourceData(type, id, &value, 4);
}

int16_t SetContainerResourceData(CPseudoResContainer* container, ResType type, int16_t id, const void* source,
                                 int32_t n) {
  if (gHost == nullptr || container == nullptr) return kPseudoResNoManager;
  return AddTo(container, type, id, source, n);
}

int16_t DetachPseudoResource(Handle handle) {
  if (gHost == nullptr || handle == nullptr) return 0;
  CPseudoResContainer* container = gHost->FindHandleContainer(handle);
  if (container == nullptr) return 0;
  LastToolboxError = gHost->ContainerDetachResource(container, handle);
  return LastToolboxError;
}

}  // namespace oldmosa
