// Semaphore lists, name forms, request 88 and the language-level operations.
#include "language/runtime/Semaphores.h"

#include <vector>

#include "language/runtime/LanguageContexts.h"
#include "platform/task/TickClock.h"

namespace {

SemaphoreRequestSender gSender = nullptr;

struct Locker {
  explicit Locker(mosa::VCriticalSection& s) : s(s) { s.Lock(); }
  ~Locker() { s.Unlock(); }
  mosa::VCriticalSection& s;
};

int64_t NowMs() { return zk::task::TickClock::NowMicroseconds() / 1000; }

bool UsesServer(VDBLanguageContext* context, const mosa::VString& name) {
  mosa::VString bare;
  return gSender != nullptr && context != nullptr && ParseSemaphoreName(name, bare) == 2 && context->IsDatabaseRemote();
}

}  // namespace

bool VZkSemaphoreList::Less::operator()(const mosa::VString& a, const mosa::VString& b) const {
  return a.CompareToString(b, true) == mosa::CR_SMALLER;
}

VZkSemaphoreList::~VZkSemaphoreList() {
  for (auto& [name, s] : fMap) s->Release();
  if (fSpare != nullptr) fSpare->Release();
}

VZkSemaphore* VZkSemaphoreList::NewSemaphore(int32_t owner) {
  if (fSpare != nullptr && fSpare->GetRefCount() == 1) {
    VZkSemaphore* s = fSpare;
    fSpare = nullptr;
    s->Event().Reset();
    s->SetOwner(owner);
    return s;
  }
  return new VZkSemaphore(owner);
}

bool VZkSemaphoreList::TryTake(const mosa::VString& name, int32_t owner) {
  Locker lock(fLock);
  ++fChanges;
  auto it = fMap.find(name);
  if (it == fMap.end()) {
    fMap.emplace(name, NewSemaphore(owner));
    return true;
  }
  return it->second->GetOwner() == owner;
}

bool VZkSemaphoreList::TakeWithTimeout(const mosa::VString& name, int32_t owner, int32_t milliseconds) {
  const int64_t start = NowMs();
  for (;;) {
    VZkSemaphore* held = nullptr;
    {
      Locker lock(fLock);
      ++fChanges;
      auto it = fMap.find(name);
      if (it == fMap.end()) {
        fMap.emplace(name, NewSemaphore(owner));
        return true;
      }
      if (it->second->GetOwner() == owner) return true;
      held = it->second;
      held->Retain();
    }
    // 64-bit arithmetic: long timeouts do not wrap.
    const int64_t remaining = int64_t(milliseconds) + start - NowMs();
    bool signalled = false;
    if (remaining > 0) signalled = held->Event().Lock(int32_t(std::min<int64_t>(remaining, INT32_MAX)));
    held->Release();
    if (!signalled) return false;
  }
}

bool VZkSemaphoreList::Test(const mosa::VString& name, int32_t* ownerOut) {
  Locker lock(fLock);
  auto it = fMap.find(name);
  const int32_t owner = it != fMap.end() ? it->second->GetOwner() : 0;
  if (ownerOut != nullptr) *ownerOut = owner;
  return it != fMap.end();
}

bool VZkSemaphoreList::Clear(const mosa::VString& name, int32_t owner) {
  VZkSemaphore* cleared = nullptr;
  {
    Locker lock(fLock);
    ++fChanges;
    auto it = fMap.find(name);
    if (it != fMap.end() && it->second->GetOwner() == owner) {
      cleared = it->second;
      fMap.erase(it);
      cleared->Retain();
      if (fSpare != nullptr) fSpare->Release();
      fSpare = cleared;  // the map's reference moves to the spare
    }
  }
  if (cleared == nullptr) return false;
  cleared->Event().Unlock();  // every waiter wakes and tries again
  cleared->Release();
  return true;
}

void VZkSemaphoreList::ReleaseProcessSemaphores(int32_t owner) {
  std::vector<VZkSemaphore*> freed;
  {
    Locker lock(fLock);
    for (auto it = fMap.begin(); it != fMap.end();) {
      if (it->second->GetOwner() == owner) {
        freed.push_back(it->second);
        it = fMap.erase(it);
      } else {
        ++it;
      }
    }
    ++fChanges;
  }
  for (VZkSemaphore* s : freed) {
    s->Event().Unlock();
    s->Release();
  }
}

void VZkSemaphoreList::ForEachSemaphoreName(const std::function<void(const mosa::VString&)>& visitor) {
  Locker lock(fLock);
  for (auto& [name, s] : fMap) visitor(name);
}

int32_t VZkSemaphoreList::Count() {
  Locker lock(fLock);
  return int32_t(fMap.size());
}

int32_t ParseSemaphoreName(const mosa::VString& name, mosa::VString& out) {
  if (name.GetLength() > 0 && name.GetUniChar(1) == u'$') {
    name.GetSubString(2, name.GetLength() - 1, out);
    return 1;
  }
  out = name;
  return 2;
}

VZkSemaphoreList* GetRootSemaphoreList(VDBLanguageRoot* root) {
  if (root != nullptr) return root->GetSemaphoreList();
  static VZkSemaphoreList* own = new VZkSemaphoreList();  // processes without a language root
  return own;
}

VZkSemaphoreList* GetContextSemaphoreList(VDBLanguageContext* context) {
  return GetRootSemaphoreList(context != nullptr ? context->GetRoot() : nullptr);
}

void SetSemaphoreRequestSender(SemaphoreRequestSender sender) { gSender = sender; }

int32_t HandleSemaphoreRequest(VZkSemaphoreList* list, int32_t owner, const mosa::VString& name, uint8_t operation,
                               int32_t milliseconds) {
  if (list == nullptr) return 0;
  switch (operation) {
    case 0:
      return list->TryTake(name, owner) ? owner : 0;
    case 1:
      return list->TakeWithTimeout(name, owner, milliseconds) ? owner : 0;
    case 2: {
      int32_t holder = 0;
      return list->Test(name, &holder) ? holder : 0;
    }
    case 3:
      return list->Clear(name, owner) ? 1 : 0;
    default:
      return 0;
  }
}

bool Semaphore(VDBLanguageContext* context, const mosa::VString& name, int32_t owner) {
  int32_t reply = 0;
  if (UsesServer(context, name)) return gSender(context, name, 0, 0, &reply) && reply != 0;
  VZkSemaphoreList* list = GetContextSemaphoreList(context);
  return list != nullptr && list->TryTake(name, owner);
}

bool SemaphoreWithTimeout(VDBLanguageContext* context, const mosa::VString& name, int32_t owner, int32_t milliseconds) {
  int32_t reply = 0;
  if (UsesServer(context, name)) return gSender(context, name, 1, milliseconds, &reply) && reply != 0;
  VZkSemaphoreList* list = GetContextSemaphoreList(context);
  return list != nullptr && list->TakeWithTimeout(name, owner, milliseconds);
}

bool TestSemaphore(VDBLanguageContext* context, const mosa::VString& name, int32_t* ownerOut) {
  int32_t reply = 0;
  if (UsesServer(context, name)) {
    const bool sent = gSender(context, name, 2, 0, &reply);
    if (ownerOut != nullptr) *ownerOut = sent ? -reply : 0;
    return sent && reply != 0;
  }
  VZkSemaphoreList* list = GetContextSemaphoreList(context);
  if (list == nullptr) {
    if (ownerOut != nullptr) *ownerOut = 0;
    return false;
  }
  return list->Test(name, ownerOut);
}

bool ClearSemaphore(VDBLanguageContext* context, const mosa::VString& name, int32_t owner) {
  int32_t reply = 0;
  if (UsesServer(context, name)) return gSender(context, name, 3, 0, &reply) && reply != 0;
  VZkSemaphoreList* list = GetContextSemaphoreList(context);
  return list != nullptr && list->Clear(name, owner);
}
