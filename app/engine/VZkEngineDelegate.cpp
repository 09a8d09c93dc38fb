// The application's engine delegate.
#include "app/engine/VZkEngineDelegate.h"

#include "app/engine/VZkResourceFile.h"
#include "app/keyboard/KeyboardMapping.h"
#include "app/startup/VZkApplication.h"
#include "core/base/strings/VString.h"
#include "platform/mac/events/MacCursors.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "resources/localisation/VResourceChain.h"

namespace {

constexpr int16_t kNoContainer = -4;
VZkEngineDelegate* gDelegate = nullptr;

}  // namespace

VZkEngineDelegate::~VZkEngineDelegate() { delete fResourceFile; }

void VZkEngineDelegate::SetResourceFile(VZkResourceFile* file) {
  if (file == fResourceFile) return;
  delete fResourceFile;
  fResourceFile = file;
}

void VZkEngineDelegate::Use() {
  fSavedFile = CurResFile();
  const int16_t application = LMGetCurApRefNum();
  if (application != -1) UseResFile(application);
}

void VZkEngineDelegate::Restore() {
  if (fSavedFile != -1) UseResFile(fSavedFile);
  fSavedFile = -1;
}

// No pseudo-resource container is open until the pseudo-resource manager exists.
int16_t VZkEngineDelegate::CountResources(int16_t, uint32_t, int16_t*) { return kNoContainer; }

int16_t VZkEngineDelegate::GetResourceInfo(Handle, uint32_t*, int16_t*, oldmosa::VString*, int32_t) {
  return kNoContainer;
}

int16_t VZkEngineDelegate::GetResourceName(int16_t, uint32_t, int16_t, oldmosa::VString& name) {
  name.Clear();
  return kNoContainer;
}

int16_t VZkEngineDelegate::FindResourceId(int16_t, uint32_t, const oldmosa::VString&, int16_t* id) {
  if (id != nullptr) *id = 0;
  return kNoContainer;
}

void VZkEngineDelegate::GetResourceSize(int16_t, uint32_t, int16_t, int32_t* size) {
  if (size != nullptr) *size = 0;
}

int16_t VZkEngineDelegate::GetIndResource(int16_t, uint32_t, int16_t, Handle* resource) {
  if (resource != nullptr) *resource = nullptr;
  return kNoContainer;
}

int16_t VZkEngineDelegate::SetResourceName(int16_t, uint32_t, int16_t, const oldmosa::VString&) { return kNoContainer; }

int16_t VZkEngineDelegate::GetResource(int16_t, uint32_t, int16_t, Handle* resource) {
  if (resource != nullptr) *resource = nullptr;
  return kNoContainer;
}

int16_t VZkEngineDelegate::GetNamedResource(int16_t, uint32_t, const oldmosa::VString&, Handle* resource) {
  if (resource != nullptr) *resource = nullptr;
  return kNoContainer;
}

int16_t VZkEngineDelegate::ReleaseResource(Handle) { return 0; }

int16_t VZkEngineDelegate::RemoveResource(int16_t, uint32_t, int16_t) { return kNoContainer; }

int16_t VZkEngineDelegate::RemoveResourcesOfType(int16_t, uint32_t) { return kNoContainer; }

int16_t VZkEngineDelegate::GetResourceIds(int16_t, uint32_t, std::vector<int16_t>& ids) {
  ids.clear();
  return kNoContainer;
}

Handle VZkEngineDelegate::GetCursor(int16_t id) {
  VResourceChain* chain = fResourceFile != nullptr ? fResourceFile->GetChain() : nullptr;
  return chain != nullptr ? chain->GetResource('CURS', id) : nullptr;
}

void VZkEngineDelegate::SetCursor(Handle cursor) {
  if (cursor == nullptr || *cursor == nullptr || GetHandleSize(cursor) < Size(sizeof(Cursor))) {
    InitCursor();
    return;
  }
  ::SetCursor(reinterpret_cast<const Cursor*>(*cursor));
}

void VZkEngineDelegate::ShowCursor(bool show) {
  if (show)
    ::ShowCursor();
  else
    ::HideCursor();
}

void VZkEngineDelegate::ObscureCursor() { ::ObscureCursor(); }

bool VZkEngineDelegate::GetListString(int16_t, int16_t, oldmosa::VString&) { return false; }

bool VZkEngineDelegate::GetXliffString(const oldmosa::VString&, oldmosa::VString&) { return false; }

void VZkEngineDelegate::GetDatabaseNames(oldmosa::VString& name, oldmosa::VString& dataFileName) {
  name.Clear();
  dataFileName.Clear();
}

void VZkEngineDelegate::GetHostFlags(bool* noDataFile, bool* compiled, bool* remote, bool* reserved, bool* fifth) {
  if (noDataFile != nullptr) *noDataFile = true;
  if (compiled != nullptr) *compiled = false;
  if (remote != nullptr) *remote = false;
  if (reserved != nullptr) *reserved = false;
  if (fifth != nullptr) *fifth = false;
}

void VZkEngineDelegate::GetDesignResFileRefs(int16_t* structure, int16_t* resourceFile) {
  if (structure != nullptr) *structure = -1;
  if (resourceFile != nullptr) *resourceFile = 0;
}

Handle VZkEngineDelegate::NewKeyboardMap() { return LoadKeyboardMappings(); }

void VZkEngineDelegate::DisposeKeyboardMap(Handle map) { DisposeKeyboardMappings(map); }

int32_t VZkEngineDelegate::GetHostWord() { return int32_t(kZkVersionWord); }

bool VZkEngineDelegate::PickColor(uint32_t*, const oldmosa::VString&) { return false; }

void VZkEngineDelegate::GetCurrentEvent(intptr_t* event, intptr_t*, uint8_t[16]) {
  if (event != nullptr) *event = 0;
}

void InstallEngineDelegate(VZkResourceFile* file) {
  if (gDelegate != nullptr) {
    if (file != gDelegate->GetResourceFile()) delete file;
    return;
  }
  gDelegate = new VZkEngineDelegate;
  gDelegate->SetResourceFile(file);
}

VZkEngineDelegate* GetEngineDelegate() { return gDelegate; }

void DeleteEngineDelegate() {
  delete gDelegate;
  gDelegate = nullptr;
}
