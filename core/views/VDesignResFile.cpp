// The design resource file over the host's structure resources.
#include "core/views/VDesignResFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/strings/VUniString.h"
#include "core/base/values/EngineHostLink.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/views/VEngine.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {
namespace {

constexpr uint32_t kStringList = MacFourCC("STR#");
constexpr VError kNoContainerError = 401;
// The longest name the add request carries.
constexpr uint8_t kAddedNameLength = 80;

// A four-character type as a 32-bit parameter.
intptr_t TypeParameter(uint32_t type) { return static_cast<int32_t>(type); }

}  // namespace

VDesignResFile::VDesignResFile(int16_t firstFile, int16_t secondFile)
    : fFirstFile(firstFile), fSecondFile(secondFile) {}

VDesignResFile::~VDesignResFile() { fTrackedHandles.RemoveAll(true); }

IEngineDelegate* VDesignResFile::Delegate() const { return fFirstFile != -1 ? GetEngineDelegate() : nullptr; }

PluginCallBlock VDesignResFile::NewBlock() const {
  PluginCallBlock block;
  block.tableNumber = fFirstFile;
  return block;
}

void VDesignResFile::ForgetCachedListOf(uint32_t type, int16_t id) {
  if (type == kStringList && (id == fCachedStringListID || id == -1)) {
    fCachedStringList = nullptr;
    fCachedStringListID = -1;
  }
}

Handle VDesignResFile::GetResource(uint32_t type, int16_t id, bool* flag) {
  if (flag != nullptr) *flag = true;
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return nullptr;
  Handle resource = nullptr;
  if (delegate->GetResource(fFirstFile, type, id, &resource) != 0) return nullptr;
  return resource;
}

Handle VDesignResFile::GetNamed(uint32_t type, const VString& name, bool* flag) {
  if (flag != nullptr) *flag = true;
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return nullptr;
  Handle resource = nullptr;
  if (delegate->GetNamedResource(fFirstFile, type, name, &resource) != 0) return nullptr;
  return resource;
}

Handle VDesignResFile::GetResourceByNameOrID(uint32_t type, const VString& name, bool* flag) {
  return GetNamed(type, name, flag);
}

Handle VDesignResFile::GetResourceByPName(uint32_t type, const uint8_t* name, bool* flag) {
  VText text;
  if (name != nullptr) text.FromSystemPString(name);
  return GetNamed(type, text, flag);
}

Handle VDesignResFile::GetResourceByCName(uint32_t type, const char* name, bool* flag) {
  VText text;
  if (name != nullptr) text.FromCString(name, kCharSet_Mac);
  return GetNamed(type, text, flag);
}

int16_t VDesignResFile::FindId(uint32_t type, const VString& name) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return 0;
  int16_t id = 0;
  if (delegate->FindResourceId(fFirstFile, type, name, &id) != 0) return 0;
  return id;
}

int16_t VDesignResFile::GetIDByName(uint32_t type, const VString& name) { return FindId(type, name); }

int16_t VDesignResFile::GetIDByCName(uint32_t type, const char* name) {
  VText text;
  if (name != nullptr) text.FromCString(name, kCharSet_Mac);
  return FindId(type, text);
}

int16_t VDesignResFile::GetIDByPName(uint32_t type, const uint8_t* name) {
  VText text;
  if (name != nullptr) text.FromSystemPString(name);
  return FindId(type, text);
}

int16_t VDesignResFile::GetIDByIndex(uint32_t type, int16_t index) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return 0;
  Handle resource = nullptr;
  if (delegate->GetIndResource(fFirstFile, type, index, &resource) != 0) return 0;
  int16_t id = 0;
  if (delegate->GetResourceInfo(resource, nullptr, &id, nullptr, 0) != 0) return 0;
  return id;
}

int16_t VDesignResFile::GetIDOfResource(Handle resource) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return 0;
  int16_t id = 0;
  if (delegate->GetResourceInfo(resource, nullptr, &id, nullptr, 0) != 0) return 0;
  return id;
}

VArrayLong* VDesignResFile::GetTypes() {
  if (fFirstFile == -1) return nullptr;
  PluginCallBlock block = NewBlock();
  if (!CallOlderHost(-326, block) || block.error != 0 || block.handle == 0) return nullptr;
  Handle types = reinterpret_cast<Handle>(block.handle);
  // The host's handle is ours to free.
  HLock(types);
  const int32_t count = int32_t(std::min<Size>(GetHandleSize(types) / 4, INT16_MAX));
  auto* list = new VArrayLong(count);
  if (list != nullptr) {
    for (int32_t i = 1; i <= count; ++i) {
      int32_t value = 0;
      std::memcpy(&value, *types + (i - 1) * 4, 4);
      list->FromLong(value, i);
    }
  }
  HUnlock(types);
  DisposeHandle(types);
  return list;
}

int16_t VDesignResFile::GetUniqueID(uint32_t type) {
  if (fFirstFile == -1) return 0;
  PluginCallBlock block = NewBlock();
  block.param1 = TypeParameter(type);
  if (!CallOlderHost(-392, block) || block.error != 0) return 0;
  return static_cast<int16_t>(block.param2);
}

VArrayString* VDesignResFile::GetResourceNames(uint32_t type) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return nullptr;
  std::vector<int16_t> ids;
  delegate->GetResourceIds(fFirstFile, type, ids);
  auto* names = new VArrayString(int32_t(ids.size()));
  if (names == nullptr) return nullptr;
  VText name;
  for (size_t i = 0; i < ids.size(); ++i) {
    name.Clear();
    delegate->GetResourceName(fFirstFile, type, ids[i], name);
    names->FromString(name, int32_t(i + 1));
  }
  return names;
}

VArrayWord* VDesignResFile::GetResourceIDs(uint32_t type) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return nullptr;
  std::vector<int16_t> ids;
  delegate->GetResourceIds(fFirstFile, type, ids);
  auto* list = new VArrayWord(int32_t(ids.size()));
  if (list == nullptr) return nullptr;
  for (size_t i = 0; i < ids.size(); ++i) list->FromWord(ids[i], int32_t(i + 1));
  return list;
}

void VDesignResFile::ReleaseResource(Handle resource) {
  if (fFirstFile == -1) return;
  ForgetCachedList(resource);
  PluginCallBlock block = NewBlock();
  block.handle = reinterpret_cast<intptr_t>(resource);
  const int32_t at = fTrackedHandles.Find(resource);
  if (at > 0) {
    fTrackedHandles.RemoveAt(at, true);
    CallOlderHost(-439, block);
  }
  block.param1 = 0;
  block.param2 = 0;
  CallOlderHost(-314, block);
}

void VDesignResFile::ReleaseResourceByID(uint32_t type, int16_t id) {
  if (fTrackedHandles.IsEmpty()) return;
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return;
  Handle resource = nullptr;
  if (delegate->GetResource(fFirstFile, type, id, &resource) != 0 || resource == nullptr) return;
  fTrackedHandles.Remove(resource, true);
  ForgetCachedList(resource);
  delegate->ReleaseResource(resource);
}

Handle VDesignResFile::GetIndResource(uint32_t type, int16_t index, bool* flag) {
  if (flag != nullptr) *flag = true;
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return nullptr;
  Handle resource = nullptr;
  if (delegate->GetIndResource(fFirstFile, type, index, &resource) != 0) return nullptr;
  return resource;
}

void VDesignResFile::GetNameOfResource(VString& destination, Handle resource) {
  if (fFirstFile == -1 || resource == nullptr) {
    destination.Clear();
    return;
  }
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return;
  if (delegate->GetResourceInfo(resource, nullptr, nullptr, &destination, 0) != 0) destination.Clear();
}

void VDesignResFile::GetResourceName(VString& destination, uint32_t type, int16_t id) {
  destination.Clear();
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return;
  if (delegate->GetResourceName(fFirstFile, type, id, destination) != 0) destination.Clear();
}

int16_t VDesignResFile::CountResources(uint32_t type) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return 0;
  int16_t count = 0;
  if (delegate->CountResources(fFirstFile, type, &count) != 0) return 0;
  return count;
}

void* VDesignResFile::LockResource(Handle resource) {
  if (fFirstFile == -1) return nullptr;
  PluginCallBlock block;  // field 0 = 0: the host's default container
  block.flagA = 1;
  block.handle = reinterpret_cast<intptr_t>(resource);
  CallOlderHost(-322, block);
  return resource != nullptr ? *resource : nullptr;
}

void VDesignResFile::UnlockResource(Handle resource) {
  if (fFirstFile == -1) return;
  PluginCallBlock block = NewBlock();
  block.flagA = 0;
  block.handle = reinterpret_cast<intptr_t>(resource);
  CallOlderHost(-322, block);
}

int32_t VDesignResFile::GetResourceSize(Handle resource) {
  if (resource == nullptr) return 0;
  return int32_t(GetHandleSize(resource));
}

bool VDesignResFile::SetResourceSize(Handle resource, int32_t size) {
  if (resource == nullptr || size < 0) return false;
  const SInt8 state = HGetState(resource);
  HUnlock(resource);
  SetHandleSize(resource, size);
  HLock(resource);
  HSetState(resource, state);
  return GetHandleSize(resource) >= size;
}

Handle VDesignResFile::DetachResource(Handle resource) {
  if (fFirstFile == -1) return nullptr;
  PluginCallBlock block = NewBlock();
  block.handle = reinterpret_cast<intptr_t>(resource);
  if (!CallOlderHost(-315, block) || block.error != 0) return nullptr;
  ForgetCachedList(resource);
  return resource;
}

int32_t VDesignResFile::GetResourceSizeOnDisk(uint32_t type, int16_t id) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return 0;
  int32_t size = 0;
  delegate->GetResourceSize(fFirstFile, type, id, &size);
  return size;
}

bool VDesignResFile::HasResource(uint32_t type, int16_t id) {
  Handle resource = GetResource(type, id, nullptr);
  if (resource == nullptr) return false;
  ReleaseResource(resource);
  return true;
}

void VDesignResFile::UseFile() {
  if (fFirstFile == -1) return;
  PluginCallBlock block = NewBlock();
  CallOlderHost(-384, block);
  fSavedFiles.Push(block.tableNumber);
}

void VDesignResFile::RestoreFile() {
  if (fSavedFiles.IsEmpty()) return;
  PluginCallBlock block;
  block.tableNumber = fSavedFiles.Pop();
  CallOlderHost(-384, block);
}

int16_t VDesignResFile::AddResource(uint32_t type, int16_t id, const VString* name, const void* data, int32_t length) {
  if (fFirstFile == -1 || length < 0 || (data == nullptr && length > 0)) return -1;
  Handle copy = NewHandle(length);
  if (copy == nullptr) return -1;
  if (length > 0) std::memcpy(*copy, data, size_t(length));
  PluginCallBlock block = NewBlock();
  block.param1 = TypeParameter(type);
  block.param2 = id;
  block.flagA = id == -1 ? 1 : 0;
  if (name != nullptr) {
    uint8_t whole[256] = {};
    name->ToPString(whole, 255, kCharSet_Mac);
    const uint8_t count = std::min<uint8_t>(whole[0], kAddedNameLength);
    block.name[0] = count;
    std::memcpy(block.name + 1, whole + 1, count);
  }
  block.handle = reinterpret_cast<intptr_t>(copy);
  if (!CallOlderHost(-310, block) || block.error != 0) {
    DisposeHandle(copy);
    return -1;
  }
  ForgetCachedListOf(type, id);
  return static_cast<int16_t>(block.param2);
}

bool VDesignResFile::RemoveResourceByName(uint32_t type, const VString& name) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return false;
  int16_t id = 0;
  if (delegate->FindResourceId(fFirstFile, type, name, &id) != 0) return false;
  if (delegate->RemoveResource(fFirstFile, type, id) != 0) return false;
  ForgetCachedListOf(type, id);
  return true;
}

bool VDesignResFile::RemoveResource(uint32_t type, int16_t id) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return false;
  if (delegate->RemoveResource(fFirstFile, type, id) != 0) return false;
  ForgetCachedListOf(type, id);
  return true;
}

bool VDesignResFile::RemoveResourceHandle(Handle resource) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return false;
  uint32_t type = 0;
  int16_t id = 0;
  if (delegate->GetResourceInfo(resource, &type, &id, nullptr, 0) != 0) return false;
  if (delegate->RemoveResource(fFirstFile, type, id) != 0) return false;
  ForgetCachedList(resource);
  return true;
}

VError VDesignResFile::Update() {
  if (fFirstFile == -1) return kNoContainerError;
  PluginCallBlock block = NewBlock();
  CallOlderHost(-348, block);
  return 0;
}

void VDesignResFile::WriteResource(Handle resource) {
  if (fFirstFile == -1) return;
  PluginCallBlock block = NewBlock();
  block.handle = reinterpret_cast<intptr_t>(resource);
  CallOlderHost(-316, block);
}

bool VDesignResFile::RemoveAllResources(uint32_t type) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return false;
  // Only a removal the delegate reports as done is answered as done.
  if (delegate->RemoveResourcesOfType(fFirstFile, type) != 0) return false;
  ForgetCachedListOf(type, -1);
  return true;
}

void VDesignResFile::SetResourceName(uint32_t type, int16_t id, const VString& name) {
  IEngineDelegate* delegate = Delegate();
  if (delegate == nullptr) return;
  delegate->SetResourceName(fFirstFile, type, id, name);
}

}  // namespace oldmosa
