// The class library's view of the application's resource chain.
#include "app/engine/VZkResourceFile.h"

#include <string>

#include "core/base/strings/VUniString.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/memory/VMemoryMgr.h"
#include "core/base/strings/VString.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "resources/localisation/VResourceChain.h"

namespace {

void ClearFlag(bool* flag) {
  if (flag != nullptr) *flag = false;
}

int16_t IdOf(VResourceChain* chain, Handle h) {
  if (h == nullptr) return -1;
  ResID id = -1;
  return chain->GetResInfo(h, &id, nullptr, nullptr) == noErr ? id : int16_t(-1);
}

}  // namespace

VZkResourceFile::VZkResourceFile(VResourceChain* chain) : fChain(chain) {
  if (fChain != nullptr) fChain->Retain();
}

VZkResourceFile::~VZkResourceFile() {
  if (fChain != nullptr) fChain->Release();
}

Handle VZkResourceFile::GetResource(uint32_t type, int16_t id, bool* flag) {
  ClearFlag(flag);
  return fChain != nullptr ? fChain->GetResource(type, id) : nullptr;
}

Handle VZkResourceFile::GetResourceByNameOrID(uint32_t type, const oldmosa::VString& name, bool* flag) {
  Str255 text;
  text[0] = 0;
  name.ToPString(text, 255, oldmosa::kCharSet_Mac);
  const std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  bool number = !s.empty() && s.size() <= 6;
  for (size_t i = 0; number && i < s.size(); ++i) number = (s[i] >= '0' && s[i] <= '9') || (i == 0 && s[i] == '-');
  if (number && s != "-") {
    const long value = std::stol(s);
    if (value >= -32768 && value <= 32767 && std::to_string(value) == s) return GetResource(type, int16_t(value), flag);
  }
  return GetResource(type, GetIDByPName(type, text), flag);
}

int16_t VZkResourceFile::GetIDByName(uint32_t type, const oldmosa::VString& name) {
  Str255 text;
  text[0] = 0;
  name.ToPString(text, 255, oldmosa::kCharSet_Mac);
  return GetIDByPName(type, text);
}

int16_t VZkResourceFile::GetIDByCName(uint32_t type, const char* name) {
  oldmosa::VStr<255> text;
  if (name != nullptr) text.FromCString(name, oldmosa::kCharSet_Mac);
  return GetIDByName(type, text);
}

int16_t VZkResourceFile::GetIDByPName(uint32_t type, const uint8_t* name) {
  if (fChain == nullptr || name == nullptr) return -1;
  return IdOf(fChain, fChain->GetNamedResource(type, name));
}

int16_t VZkResourceFile::GetIDByIndex(uint32_t type, int16_t index) {
  if (fChain == nullptr) return -1;
  return IdOf(fChain, fChain->GetIndResource(type, index));
}

int16_t VZkResourceFile::GetIDOfResource(Handle resource) {
  if (fChain == nullptr) return -1;
  return IdOf(fChain, resource);
}

oldmosa::VArrayWord* VZkResourceFile::GetResourceIDs(uint32_t type) {
  if (fChain == nullptr) return nullptr;
  auto* ids = new oldmosa::VArrayWord;
  const int16_t count = fChain->CountResources(type);
  for (int16_t i = 1; i <= count; ++i) ids->AppendWord(IdOf(fChain, fChain->GetIndResource(type, i)), false);
  return ids;
}

void VZkResourceFile::ReleaseResource(Handle resource) {
  ForgetCachedList(resource);
  if (fChain != nullptr && resource != nullptr) fChain->ReleaseResource(resource);
}

Handle VZkResourceFile::GetIndResource(uint32_t type, int16_t index, bool* flag) {
  ClearFlag(flag);
  return fChain != nullptr ? fChain->GetIndResource(type, index) : nullptr;
}

void VZkResourceFile::GetNameOfResource(oldmosa::VString& destination, Handle resource) {
  destination.Clear();
  if (fChain == nullptr || resource == nullptr) return;
  Str255 name;
  name[0] = 0;
  if (fChain->GetResInfo(resource, nullptr, nullptr, name) == noErr) destination.FromSystemPString(name);
}

void VZkResourceFile::GetResourceName(oldmosa::VString& destination, uint32_t type, int16_t id) {
  destination.Clear();
  if (fChain == nullptr) return;
  Handle h = fChain->GetResource(type, id);
  if (h != nullptr) GetNameOfResource(destination, h);
}

int16_t VZkResourceFile::CountResources(uint32_t type) { return fChain != nullptr ? fChain->CountResources(type) : 0; }

void* VZkResourceFile::LockResource(Handle resource) {
  if (resource == nullptr) return nullptr;
  HLock(resource);
  return *resource;
}

void VZkResourceFile::UnlockResource(Handle resource) {
  if (resource != nullptr) HUnlock(resource);
}

int32_t VZkResourceFile::GetResourceSize(Handle resource) {
  return resource != nullptr ? int32_t(GetHandleSize(resource)) : 0;
}

Handle VZkResourceFile::DetachResource(Handle resource) {
  if (fChain == nullptr || resource == nullptr) return nullptr;
  Handle copy = oldmosa::GetMemoryMgr()->NewHandleFromData(*resource, int32_t(GetHandleSize(resource)));
  ReleaseResource(resource);
  return copy;
}

Handle VZkResourceFile::GetResourceByPName(uint32_t type, const uint8_t* name, bool* flag) {
  return GetResource(type, GetIDByPName(type, name), flag);
}

Handle VZkResourceFile::GetResourceByCName(uint32_t type, const char* name, bool* flag) {
  return GetResource(type, GetIDByCName(type, name), flag);
}
