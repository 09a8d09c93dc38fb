// The application's side of the class library's engine: resources, cursors, localised texts,
// the open database's names and flags, the keyboard mappings, the clipboard, processes and
// their events. One delegate is installed program-wide and handed to the library when it
// starts; it owns the library's resource file over the application's resource chain.
//
// Not built yet (their subsystems come later): the pseudo-resource manager (every resource
// operation on a container answers -4, no such container), the database (no names, flags of
// "no data file"), language processes and their events (process 0, no event-catching process,
// events are not posted), the dialog database's localisation (texts not found), the window
// table (no window is activated), the colour panel (no user: cancelled).
#pragma once

#include "core/views/VEngine.h"
#include "platform/mosa/core/VObject.h"

class VZkResourceFile;

class VZkEngineDelegate : public mosa::VObject, public oldmosa::IEngineDelegate, public oldmosa::IHostResourceContext {
public:
  VZkEngineDelegate() = default;
  ~VZkEngineDelegate() override;
  VZkEngineDelegate(const VZkEngineDelegate&) = delete;
  VZkEngineDelegate& operator=(const VZkEngineDelegate&) = delete;

  // Takes the resource file (owned from now on; the previous one is deleted).
  void SetResourceFile(VZkResourceFile* file);
  VZkResourceFile* GetResourceFile() const { return fResourceFile; }

  // ---- The resource context: the application's resource file is current while the library
  // reads the host's resources.
  void Use() override;
  void Restore() override;

  // ---- oldmosa::IEngineDelegate
  oldmosa::IHostResourceContext* GetResourceContext() override { return this; }
  int16_t CountResources(int16_t file, uint32_t type, int16_t* count) override;
  int16_t GetResourceInfo(Handle resource, uint32_t* type, int16_t* id, oldmosa::VString* name, int32_t reserved) override;
  int16_t GetResourceName(int16_t file, uint32_t type, int16_t id, oldmosa::VString& name) override;
  int16_t FindResourceId(int16_t file, uint32_t type, const oldmosa::VString& name, int16_t* id) override;
  void GetResourceSize(int16_t file, uint32_t type, int16_t id, int32_t* size) override;
  int16_t GetIndResource(int16_t file, uint32_t type, int16_t index, Handle* resource) override;
  int16_t SetResourceName(int16_t file, uint32_t type, int16_t id, const oldmosa::VString& name) override;
  int16_t GetResource(int16_t file, uint32_t type, int16_t id, Handle* resource) override;
  int16_t GetNamedResource(int16_t file, uint32_t type, const oldmosa::VString& name, Handle* resource) override;
  int16_t ReleaseResource(Handle resource) override;
  int16_t RemoveResource(int16_t file, uint32_t type, int16_t id) override;
  int16_t RemoveResourcesOfType(int16_t file, uint32_t type) override;
  int16_t GetResourceIds(int16_t file, uint32_t type, std::vector<int16_t>& ids) override;
  Handle GetCursor(int16_t id) override;
  void SetCursor(Handle cursor) override;
  void ShowCursor(bool show) override;
  void ObscureCursor() override;
  bool GetListString(int16_t listId, int16_t index, oldmosa::VString& text) override;
  bool GetXliffString(const oldmosa::VString& key, oldmosa::VString& text) override;
  void GetDatabaseNames(oldmosa::VString& name, oldmosa::VString& dataFileName) override;
  void GetHostFlags(bool* noDataFile, bool* compiled, bool* remote, bool* reserved, bool* fifth) override;
  void GetDesignResFileRefs(int16_t* structure, int16_t* resourceFile) override;
  Handle NewKeyboardMap() override;
  void DisposeKeyboardMap(Handle map) override;
  intptr_t GetPublicScrap() override { return 0; }
  int32_t GetCurrentProcess() override { return 0; }
  int32_t GetKeyboardProcess() override { return -1; }
  int32_t BringWindowToFront(WindowRef) override { return 0; }
  int32_t GetHostWord() override;
  bool PickColor(uint32_t* color, const oldmosa::VString& prompt) override;
  void PostEvent(const EventRecord*, const void*, int32_t) override {}
  void GetCurrentEvent(intptr_t* event, intptr_t*, uint8_t[16]) override;
  void ReleaseEvent(intptr_t) override {}
  void YieldIfDue() override {}
  void Yield(int32_t) override {}

private:
  VZkResourceFile* fResourceFile = nullptr;
  int16_t fSavedFile = -1;
};

// The installed delegate: made with the resource file when none is installed (the delegate
// then owns the file); otherwise the installed one stays and the file is deleted.
void InstallEngineDelegate(VZkResourceFile* file);
VZkEngineDelegate* GetEngineDelegate();
// Deletes the installed delegate (and its resource file).
void DeleteEngineDelegate();
