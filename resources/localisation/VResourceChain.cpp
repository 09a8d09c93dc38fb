// The chain walks its files with UseResFile and the Resource Manager's one-file calls.
#include "resources/localisation/VResourceChain.h"

#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace {

constexpr ResType kStringListType = 0x53545223;  // 'STR#'
constexpr ResType kThemeListType = 0x54484D23;   // 'THM#'

// Saves the current resource file and puts it back at the end of the scope.
class StSavedResFile {
 public:
  StSavedResFile() : fSaved(CurResFile()) {}
  ~StSavedResFile() { UseResFile(fSaved); }
  StSavedResFile(const StSavedResFile&) = delete;
  StSavedResFile& operator=(const StSavedResFile&) = delete;

 private:
  ResFileRefNum fSaved;
};

}  // namespace

VResourceChain::~VResourceChain() {
  StSavedResFile saved;
  for (auto it = fFiles.rbegin(); it != fFiles.rend(); ++it) {
    UpdateResFile(it->refNum);
    if (it->close) ::CloseResFile(it->refNum);
  }
}

int16_t VResourceChain::Find(int16_t refNum, bool lastForMinusOne) const {
  if (refNum == -1) return lastForMinusOne && !fFiles.empty() ? fFiles.back().refNum : -1;
  for (const Entry& e : fFiles)
    if (e.refNum == refNum) return refNum;
  return -1;
}

Handle VResourceChain::GetResource(ResType type, int32_t id) {
  StSavedResFile saved;
  for (auto it = fFiles.rbegin(); it != fFiles.rend(); ++it) {
    UseResFile(it->refNum);
    if (Handle h = Get1Resource(type, ResID(int16_t(id)))) return h;
  }
  return nullptr;
}

Handle VResourceChain::GetNamedResource(ResType type, ConstStr255Param name) {
  StSavedResFile saved;
  for (auto it = fFiles.rbegin(); it != fFiles.rend(); ++it) {
    UseResFile(it->refNum);
    if (Handle h = Get1NamedResource(type, name)) return h;
  }
  return nullptr;
}

int16_t VResourceChain::CountResources(ResType type) {
  StSavedResFile saved;
  int32_t sum = 0;
  for (const Entry& e : fFiles) {
    UseResFile(e.refNum);
    sum += Count1Resources(type);
  }
  return int16_t(sum > INT16_MAX ? INT16_MAX : sum);
}

Handle VResourceChain::GetIndResource(ResType type, int16_t index) {
  StSavedResFile saved;
  int32_t sum = 0;
  for (auto it = fFiles.rbegin(); it != fFiles.rend(); ++it) {
    UseResFile(it->refNum);
    int32_t n = Count1Resources(type);
    if (index <= sum + n) return index > sum ? Get1IndResource(type, ResID(index - sum)) : nullptr;
    sum += n;
  }
  return nullptr;
}

int16_t VResourceChain::CountTypes() {
  StSavedResFile saved;
  int32_t sum = 0;
  for (const Entry& e : fFiles) {
    UseResFile(e.refNum);
    sum += Count1Types();
  }
  return int16_t(sum > INT16_MAX ? INT16_MAX : sum);
}

void VResourceChain::GetIndType(ResType* type, int16_t index) {
  if (type == nullptr) return;
  *type = 0;
  StSavedResFile saved;
  int32_t sum = 0;
  for (const Entry& e : fFiles) {
    UseResFile(e.refNum);
    int32_t n = Count1Types();
    if (index <= sum + n) {
      if (index > sum) Get1IndType(type, ResID(index - sum));
      return;
    }
    sum += n;
  }
}

void VResourceChain::GetIndString(uint8_t* buffer, int16_t listId, int16_t item) {
  buffer[0] = 0;
  Handle list = GetResource(kStringListType, listId);
  if (list == nullptr || item <= 0) return;
  // The classic list layout, every count and length checked.
  oldmosa::CopyStringListItem(list, item, buffer, 255);
}

Handle VResourceChain::GetResourceFromFile(int16_t refNum, ResType type, int32_t id) {
  if (Find(refNum, false) == -1) return GetResource(type, id);
  StSavedResFile saved;
  UseResFile(refNum);
  return Get1Resource(type, ResID(int16_t(id)));
}

Handle VResourceChain::GetIndResourceFromFile(int16_t refNum, ResType type, int16_t index) {
  if (Find(refNum, false) == -1) return GetIndResource(type, index);
  StSavedResFile saved;
  UseResFile(refNum);
  return Get1IndResource(type, index);
}

int16_t VResourceChain::CountResourcesFromFile(int16_t refNum, ResType type) {
  if (Find(refNum, false) == -1) return CountResources(type);
  StSavedResFile saved;
  UseResFile(refNum);
  return Count1Resources(type);
}

void VResourceChain::GetIndTypeFromFile(int16_t refNum, ResType* type, int16_t index) {
  if (Find(refNum, false) == -1) return GetIndType(type, index);
  StSavedResFile saved;
  UseResFile(refNum);
  Get1IndType(type, index);
}

int16_t VResourceChain::CountTypesFromFile(int16_t refNum) {
  if (Find(refNum, false) == -1) return CountTypes();
  StSavedResFile saved;
  UseResFile(refNum);
  return Count1Types();
}

Handle VResourceChain::GetResourceInFile(int16_t refNum, ResType type, int32_t id) {
  int16_t file = Find(refNum, true);
  if (file == -1) return nullptr;
  StSavedResFile saved;
  UseResFile(file);
  return Get1Resource(type, ResID(int16_t(id)));
}

OSErr VResourceChain::AddResource(int16_t refNum, Handle data, ResType type, int32_t id, ConstStr255Param name) {
  int16_t file = Find(refNum, true);
  if (file == -1) return ResError();
  StSavedResFile saved;
  UseResFile(file);
  ::AddResource(data, type, ResID(int16_t(id)), name);
  return ResError();
}

OSErr VResourceChain::RemoveResource(int16_t refNum, Handle resource) {
  int16_t file = Find(refNum, true);
  if (file == -1) return ResError();
  StSavedResFile saved;
  UseResFile(file);
  ::RemoveResource(resource);
  return ResError();
}

void VResourceChain::ReleaseResource(Handle resource) { ::ReleaseResource(resource); }

OSErr VResourceChain::GetResInfo(Handle resource, int16_t* id, ResType* type, uint8_t* name) {
  ::GetResInfo(resource, id, type, name);
  return ResError();
}

OSErr VResourceChain::ChangedResource(Handle resource) {
  ::ChangedResource(resource);
  return ResError();
}

OSErr VResourceChain::WriteResource(Handle resource) {
  ::WriteResource(resource);
  return ResError();
}

void VResourceChain::AddResFile(int16_t refNum, bool closeWithChain) {
  if (refNum == -1 || IsInChain(refNum)) return;
  fFiles.push_back({refNum, closeWithChain});
}

bool VResourceChain::IsInChain(int16_t refNum, bool* outCloseFlag) const {
  for (const Entry& e : fFiles)
    if (e.refNum == refNum) {
      if (outCloseFlag != nullptr) *outCloseFlag = e.close;
      return true;
    }
  return false;
}

void VResourceChain::CloseResFile(int16_t refNum) {
  for (auto it = fFiles.begin(); it != fFiles.end(); ++it) {
    if (it->refNum != refNum) continue;
    StSavedResFile saved;
    UpdateResFile(refNum);
    if (it->close) ::CloseResFile(refNum);
    fFiles.erase(it);
    return;
  }
}

// ---- The application's chain

namespace {

VResourceChain* gApplicationChain = nullptr;
// A copy of the list handed to the string-list cache, which keeps it without releasing it: a
// file leaving the chain frees its own handles, never this one. The cache asks again only
// after it has dropped the previous list, so one copy is enough.
Handle gListCopy = nullptr;

void DisposeListCopies() {
  if (gListCopy != nullptr) DisposeHandle(gListCopy);
  gListCopy = nullptr;
}

Handle LoadStringListFromChain(int16_t listId) {
  DisposeListCopies();
  if (gApplicationChain == nullptr) return nullptr;
  Handle resource = gApplicationChain->GetResource(kStringListType, listId);
  if (resource == nullptr || *resource == nullptr) return nullptr;
  Handle copy = resource;
  if (HandToHand(&copy) != noErr) return nullptr;
  gListCopy = copy;
  return copy;
}

Handle LoadThemeListFromChain(int16_t listId) {
  return gApplicationChain != nullptr ? gApplicationChain->GetResource(kThemeListType, listId) : nullptr;
}

}  // namespace

void InstallApplicationResourceChain(VResourceChain* chain) {
  if (chain != nullptr) chain->Retain();
  oldmosa::SetIndexedStringListLoader(nullptr);  // also empties the cache that holds the copies
  oldmosa::SetPluginThemeListLoader(nullptr);
  DisposeListCopies();
  if (gApplicationChain != nullptr) gApplicationChain->Release();
  gApplicationChain = chain;
  if (chain != nullptr) {
    oldmosa::SetIndexedStringListLoader(LoadStringListFromChain);
    oldmosa::SetPluginThemeListLoader(LoadThemeListFromChain);
  }
}

VResourceChain* GetApplicationResourceChain() { return gApplicationChain; }
