// Resource files over the Resource Manager: each call makes its file current and restores
// the previous one.
#include "core/base/resources/VMacResFile.h"

#include <cstring>
#include <string>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VString.h"
#include "core/base/strings/VUniString.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {
namespace {

constexpr uint32_t kPicture = MacFourCC("PICT");
constexpr uint32_t kStringList = MacFourCC("STR#");

// Makes a file current for a scope; the previous one comes back at the end.
class StCurrentResFile {
 public:
  explicit StCurrentResFile(int16_t refNum) : fSaved(CurResFile()) { UseResFile(refNum); }
  ~StCurrentResFile() { UseResFile(fSaved); }
  StCurrentResFile(const StCurrentResFile&) = delete;
  StCurrentResFile& operator=(const StCurrentResFile&) = delete;

 private:
  ResFileRefNum fSaved;
};

// Resource loading off for a scope (look-ups that need only the map).
class StResLoadOff {
 public:
  StResLoadOff() { SetResLoad(false); }
  ~StResLoadOff() { SetResLoad(true); }
  StResLoadOff(const StResLoadOff&) = delete;
  StResLoadOff& operator=(const StResLoadOff&) = delete;
};

void ClearFlag(bool* flag) {
  if (flag != nullptr) *flag = false;
}

// A library string as a length-prefixed Mac string of at most 255 characters.
void ToPName(const VString& name, Str255 out) {
  out[0] = 0;
  name.ToPString(out, 255, kCharSet_Mac);
}

}  // namespace

VMacResFile_mac::VMacResFile_mac(int16_t refNum, bool wholeChain, bool closeOnDestruction)
    : fWholeChain(wholeChain), fRefNum(refNum), fCloseOnDestruction(closeOnDestruction) {}

VMacResFile_mac::~VMacResFile_mac() {
  if (fRefNum == -1) return;
  Update();
  if (fCloseOnDestruction) CloseResFile(fRefNum);
}

Handle VMacResFile_mac::Find(uint32_t type, int16_t id) {
  return fWholeChain ? ::GetResource(type, id) : ::Get1Resource(type, id);
}

Handle VMacResFile_mac::GetResource(uint32_t type, int16_t id, bool* flag) {
  ClearFlag(flag);
  if (!IsOpen()) return nullptr;
  StCurrentResFile current(fRefNum);
  // Pictures are looked up over the chain, as the picture call does.
  if (type == kPicture) return ::GetResource(type, id);
  return Find(type, id);
}

Handle VMacResFile_mac::GetResourceByNameOrID(uint32_t type, const VString& name, bool* flag) {
  Str255 text;
  ToPName(name, text);
  // A decimal number that writes back to the same text is an id ("0128" is a name).
  const std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  bool number = !s.empty() && s.size() <= 6;
  for (size_t i = 0; number && i < s.size(); ++i) number = (s[i] >= '0' && s[i] <= '9') || (i == 0 && s[i] == '-');
  if (number && s != "-") {
    long value = std::stol(s);
    if (value >= -32768 && value <= 32767 && std::to_string(value) == s) return GetResource(type, int16_t(value), flag);
  }
  return GetResource(type, GetIDByName(type, name), flag);
}

int16_t VMacResFile_mac::GetIDByName(uint32_t type, const VString& name) {
  Str255 text;
  ToPName(name, text);
  return GetIDByPName(type, text);
}

int16_t VMacResFile_mac::GetIDByCName(uint32_t type, const char* name) {
  VStr<255> text;
  if (name != nullptr) text.FromCString(name, kCharSet_Mac);
  return GetIDByName(type, text);
}

int16_t VMacResFile_mac::GetIDByPName(uint32_t type, const uint8_t* name) {
  if (!IsOpen()) return 0;
  if (name == nullptr) return -1;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  Handle h = fWholeChain ? ::GetNamedResource(type, name) : ::Get1NamedResource(type, name);
  if (h == nullptr) return -1;
  ResID id = -1;
  GetResInfo(h, &id, nullptr, nullptr);
  return ResError() == noErr ? id : int16_t(-1);
}

int16_t VMacResFile_mac::GetIDByIndex(uint32_t type, int16_t index) {
  if (!IsOpen()) return 0;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  Handle h = fWholeChain ? ::GetIndResource(type, index) : ::Get1IndResource(type, index);
  if (h == nullptr) return -1;
  ResID id = -1;
  GetResInfo(h, &id, nullptr, nullptr);
  return ResError() == noErr ? id : int16_t(-1);
}

int16_t VMacResFile_mac::GetIDOfResource(Handle resource) {
  if (!IsOpen()) return 0;
  StCurrentResFile current(fRefNum);
  ResID id = -1;
  GetResInfo(resource, &id, nullptr, nullptr);
  return ResError() == noErr ? id : int16_t(-1);
}

VArrayLong* VMacResFile_mac::GetTypes() {
  if (!IsOpen()) return nullptr;
  StCurrentResFile current(fRefNum);
  const int16_t count = fWholeChain ? ::CountTypes() : ::Count1Types();
  auto* types = new VArrayLong;
  for (int16_t i = 1; i <= count; ++i) {
    ResType type = 0;
    if (fWholeChain) {
      ::GetIndType(&type, i);
    } else {
      ::Get1IndType(&type, i);
    }
    types->AppendLong(int32_t(type), false);
  }
  return types;
}

VArrayString* VMacResFile_mac::GetResourceNames(uint32_t type) {
  if (!IsOpen()) return nullptr;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  const int16_t count = fWholeChain ? ::CountResources(type) : ::Count1Resources(type);
  auto* names = new VArrayString;
  for (int16_t i = 1; i <= count; ++i) {
    Handle h = fWholeChain ? ::GetIndResource(type, i) : ::Get1IndResource(type, i);
    Str255 name;
    name[0] = 0;
    if (h != nullptr) GetResInfo(h, nullptr, nullptr, name);
    VStr<255> text;
    text.FromSystemPString(name);
    names->AppendString(text, false);
  }
  return names;
}

VArrayWord* VMacResFile_mac::GetResourceIDs(uint32_t type) {
  if (!IsOpen()) return nullptr;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  const int16_t count = fWholeChain ? ::CountResources(type) : ::Count1Resources(type);
  auto* ids = new VArrayWord;
  for (int16_t i = 1; i <= count; ++i) {
    Handle h = fWholeChain ? ::GetIndResource(type, i) : ::Get1IndResource(type, i);
    ResID id = -1;
    if (h != nullptr) GetResInfo(h, &id, nullptr, nullptr);
    ids->AppendWord(id, false);
  }
  return ids;
}

int16_t VMacResFile_mac::GetUniqueID(uint32_t type) {
  if (!IsOpen()) return 0;
  StCurrentResFile current(fRefNum);
  return ::UniqueID(type);
}

void VMacResFile_mac::ReleaseResource(Handle resource) {
  ForgetCachedList(resource);
  ::ReleaseResource(resource);
}

void VMacResFile_mac::ReleaseResourceByID(uint32_t type, int16_t id) {
  if (!IsOpen()) return;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  Handle h = Find(type, id);
  if (h == nullptr) return;
  ForgetCachedList(h);
  ::ReleaseResource(h);
}

Handle VMacResFile_mac::GetIndResource(uint32_t type, int16_t index, bool* flag) {
  ClearFlag(flag);
  if (!IsOpen()) return nullptr;
  StCurrentResFile current(fRefNum);
  return fWholeChain ? ::GetIndResource(type, index) : ::Get1IndResource(type, index);
}

void VMacResFile_mac::GetNameOfResource(VString& destination, Handle resource) {
  destination.Clear();
  if (!IsOpen()) return;
  StCurrentResFile current(fRefNum);
  Str255 name;
  name[0] = 0;
  GetResInfo(resource, nullptr, nullptr, name);
  if (ResError() == noErr) destination.FromSystemPString(name);
}

void VMacResFile_mac::GetResourceName(VString& destination, uint32_t type, int16_t id) {
  destination.Clear();
  if (!IsOpen()) return;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  Handle h = Find(type, id);
  if (h == nullptr) return;
  Str255 name;
  name[0] = 0;
  GetResInfo(h, nullptr, nullptr, name);
  if (ResError() == noErr) destination.FromSystemPString(name);
}

int16_t VMacResFile_mac::CountResources(uint32_t type) {
  if (!IsOpen()) return 0;
  StCurrentResFile current(fRefNum);
  return fWholeChain ? ::CountResources(type) : ::Count1Resources(type);
}

void* VMacResFile_mac::LockResource(Handle resource) {
  if (resource == nullptr) return nullptr;
  if (GetHandleSize(resource) == 0) LoadResource(resource);
  HLock(resource);
  return *resource;
}

void VMacResFile_mac::UnlockResource(Handle resource) {
  if (resource != nullptr) HUnlock(resource);
}

int32_t VMacResFile_mac::GetResourceSize(Handle resource) {
  return resource != nullptr ? int32_t(GetHandleSize(resource)) : 0;
}

bool VMacResFile_mac::SetResourceSize(Handle resource, int32_t size) {
  if (!IsOpen() || resource == nullptr || size < 0) return false;
  StCurrentResFile current(fRefNum);
  SetHandleSize(resource, Size(size));
  ChangedResource(resource);
  return GetHandleSize(resource) >= size;
}

Handle VMacResFile_mac::DetachResource(Handle resource) {
  if (!IsOpen()) return nullptr;
  StCurrentResFile current(fRefNum);
  ForgetCachedList(resource);
  ::DetachResource(resource);
  if (ResError() != noErr) return nullptr;
  return static_cast<Handle>(GetMemoryMgr()->StripAddress(resource));
}

Handle VMacResFile_mac::GetResourceByPName(uint32_t type, const uint8_t* name, bool* flag) {
  return GetResource(type, GetIDByPName(type, name), flag);
}

Handle VMacResFile_mac::GetResourceByCName(uint32_t type, const char* name, bool* flag) {
  return GetResource(type, GetIDByCName(type, name), flag);
}

int32_t VMacResFile_mac::GetResourceSizeOnDisk(uint32_t type, int16_t id) {
  if (!IsOpen()) return 0;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  Handle h = Find(type, id);
  if (h == nullptr) return 0;
  return ::GetResourceSizeOnDisk(h);
}

bool VMacResFile_mac::HasResource(uint32_t type, int16_t id) {
  if (!IsOpen()) return false;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  return Find(type, id) != nullptr;
}

void VMacResFile_mac::UseFile() {
  fSavedFiles.Push(CurResFile());
  if (IsOpen()) UseResFile(fRefNum);
}

void VMacResFile_mac::RestoreFile() {
  if (fSavedFiles.IsEmpty()) return;
  int16_t saved = fSavedFiles.Pop();
  if (saved != -1) UseResFile(saved);
}

int16_t VMacResFile_mac::AddResource(uint32_t type, int16_t id, const VString* name, const void* data,
                                     int32_t length) {
  if (!IsOpen()) return 0;
  if (length < 0) return -1;
  OSErr err = noErr;
  {
    StCurrentResFile current(fRefNum);
    if (id == -1) {
      id = fWholeChain ? ::UniqueID(type) : ::Unique1ID(type);
      if (ResError() != noErr) return -1;
    } else {
      StResLoadOff loadOff;
      Handle old = ::Get1Resource(type, id);
      if (old != nullptr) {
        ForgetCachedList(old);
        ::RemoveResource(old);
        if (ResError() != noErr) return -1;
        DisposeHandle(old);  // removed: it is ours now
      }
    }
    Handle h = NewHandleClear(Size(length));
    if (h == nullptr) return -1;
    if (data != nullptr && length > 0) std::memcpy(*h, data, size_t(length));
    Str255 pname;
    pname[0] = 0;
    if (name != nullptr) ToPName(*name, pname);
    ::AddResource(h, type, id, pname);
    // A list the cache remembers as missing or replaced is read again.
    if (type == kStringList && id == fCachedStringListID) {
      fCachedStringList = nullptr;
      fCachedStringListID = -1;
    }
    // The error of the addition, before restoring the current file can replace it.
    err = ResError();
    if (err != noErr) DisposeHandle(h);
  }
  return err == noErr ? id : int16_t(-1);
}

bool VMacResFile_mac::RemoveResourceByName(uint32_t type, const VString& name) {
  return RemoveResource(type, GetIDByName(type, name));
}

bool VMacResFile_mac::RemoveResource(uint32_t type, int16_t id) {
  if (!IsOpen()) return false;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  Handle h = Find(type, id);
  if (h == nullptr) return false;
  ForgetCachedList(h);
  ::RemoveResource(h);
  if (ResError() != noErr) return false;
  DisposeHandle(h);
  return true;
}

bool VMacResFile_mac::RemoveResourceHandle(Handle resource) {
  if (!IsOpen()) return false;
  StCurrentResFile current(fRefNum);
  ForgetCachedList(resource);
  ::RemoveResource(resource);
  return ResError() == noErr;
}

VError VMacResFile_mac::Update() {
  if (!IsOpen()) return 401;
  UpdateResFile(fRefNum);
  return VError(ResError());
}

void VMacResFile_mac::WriteResource(Handle resource) {
  if (!IsOpen()) return;
  StCurrentResFile current(fRefNum);
  ChangedResource(resource);
  if (ResError() == noErr) ::WriteResource(resource);
}

bool VMacResFile_mac::RemoveAllResources(uint32_t type) {
  if (!IsOpen()) return false;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  // Each pass removes one resource: at most as many passes as ids.
  for (int32_t pass = 0; pass < 65536; ++pass) {
    Handle h = fWholeChain ? ::GetIndResource(type, 1) : ::Get1IndResource(type, 1);
    if (h == nullptr) return true;
    ForgetCachedList(h);
    ::RemoveResource(h);
    if (ResError() != noErr) return false;
    DisposeHandle(h);
  }
  return false;
}

void VMacResFile_mac::SetResourceName(uint32_t type, int16_t id, const VString& name) {
  if (!IsOpen()) return;
  StCurrentResFile current(fRefNum);
  StResLoadOff loadOff;
  Handle h = ::GetResource(type, id);
  if (h == nullptr) return;
  Str255 pname;
  ToPName(name, pname);
  SetResInfo(h, id, pname);
}

}  // namespace oldmosa
