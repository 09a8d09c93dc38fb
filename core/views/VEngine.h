// The engine: the one object through which the older class library reaches the application
// that hosts it. It keeps the engine delegate, the list of open host-driven dialogs, the
// host's resource context and the design resource file; requests to the host go through the
// two call-back entries of the init block (core/base/values/EngineHostLink.h).
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/containers/VListOf.h"
#include "core/base/memory/VObject.h"
#include "platform/mac/MacTypes.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"
#include "plugins/api/PluginCallBlock.h"

namespace oldmosa {

class VDesignResFile;
class VString;

// The host object that makes the host's resources current while the library reads them.
class IHostResourceContext {
 public:
  virtual void Use() = 0;
  virtual void Restore() = 0;

 protected:
  ~IHostResourceContext() = default;
};

// What the application does for the library (its implementation is the application's engine
// delegate). File is the design resource file's first file number, type a four-character
// resource type, id a 16-bit resource number; an error is 0 for success.
class IEngineDelegate {
 public:
  virtual IHostResourceContext* GetResourceContext() = 0;
  virtual int16_t CountResources(int16_t file, uint32_t type, int16_t* count) = 0;
  // Type, id and name of the resource that owns the handle; each out argument may be null.
  virtual int16_t GetResourceInfo(Handle resource, uint32_t* type, int16_t* id, VString* name, int32_t reserved) = 0;
  virtual int16_t GetResourceName(int16_t file, uint32_t type, int16_t id, VString& name) = 0;
  virtual int16_t FindResourceId(int16_t file, uint32_t type, const VString& name, int16_t* id) = 0;
  virtual void GetResourceSize(int16_t file, uint32_t type, int16_t id, int32_t* size) = 0;
  virtual int16_t GetIndResource(int16_t file, uint32_t type, int16_t index, Handle* resource) = 0;
  virtual int16_t SetResourceName(int16_t file, uint32_t type, int16_t id, const VString& name) = 0;
  virtual int16_t GetResource(int16_t file, uint32_t type, int16_t id, Handle* resource) = 0;
  virtual int16_t GetNamedResource(int16_t file, uint32_t type, const VString& name, Handle* resource) = 0;
  virtual int16_t ReleaseResource(Handle resource) = 0;
  virtual int16_t RemoveResource(int16_t file, uint32_t type, int16_t id) = 0;
  virtual int16_t RemoveResourcesOfType(int16_t file, uint32_t type) = 0;
  virtual int16_t GetResourceIds(int16_t file, uint32_t type, std::vector<int16_t>& ids) = 0;
  virtual Handle GetCursor(int16_t id) = 0;
  // Null restores the arrow.
  virtual void SetCursor(Handle cursor) = 0;
  virtual void ShowCursor(bool show) = 0;
  virtual void ObscureCursor() = 0;
  virtual bool GetListString(int16_t listId, int16_t index, VString& text) = 0;
  virtual bool GetXliffString(const VString& key, VString& text) = 0;
  virtual void GetDatabaseNames(VString& name, VString& structureFileName) = 0;
  virtual void GetHostFlags(bool* first, bool* second, bool* third, bool* fourth, bool* fifth) = 0;
  // First: the structure's resource container, -1 when none; second: the open database's
  // resource-chain number, 0 when none.
  virtual void GetDesignResFileRefs(int16_t* first, int16_t* second) = 0;
  virtual Handle NewKeyboardMap() = 0;
  virtual void DisposeKeyboardMap(Handle map) = 0;
  virtual intptr_t GetPublicScrap() = 0;
  virtual int32_t GetCurrentProcess() = 0;
  virtual int32_t GetKeyboardProcess() = 0;
  virtual int32_t BringWindowToFront(WindowRef window) = 0;
  virtual int32_t GetHostWord() = 0;
  // In and out: a colour 0x00BBGGRR; true when the user accepted one.
  virtual bool PickColor(uint32_t* color, const VString& prompt) = 0;
  virtual void PostEvent(const EventRecord* event, const void* extra, int32_t process) = 0;
  // The event the running process handles, retained (0 when none), its system reference and
  // its 16-byte record.
  virtual void GetCurrentEvent(intptr_t* event, intptr_t* systemEvent, uint8_t record[16]) = 0;
  virtual void ReleaseEvent(intptr_t event) = 0;
  virtual void YieldIfDue() = 0;
  virtual void Yield(int32_t count) = 0;

 protected:
  ~IEngineDelegate() = default;
};

// Sent beside every procedure pointer handed to the host: the procedure is native code.
constexpr int32_t kNativeProcedureCode = 'MACH';

class VEngine : public VObject {
 public:
  // Keeps the delegate (not owned, may be null), makes the dialog list, then refreshes the
  // host state. The entries of the init block's words 3 and 5 are kept by the library's
  // start-up, which makes the engine.
  VEngine(const PluginInitParams* initBlock, IEngineDelegate* delegate);
  // Deletes the dialog list (not the dialogs) and the design resource file.
  ~VEngine() override;
  VEngine(const VEngine&) = delete;
  VEngine& operator=(const VEngine&) = delete;

  // Re-reads the host flags and the resource context and replaces the design resource file
  // with one over the numbers the delegate (or, without one, the host's -347) gives.
  void RefreshHostState();

  IHostResourceContext* GetResourceContext() const { return fResourceContext; }
  // Replaced by every refresh: fetch it again instead of keeping it.
  VDesignResFile* GetDesignResFile() const { return fDesignResFile; }
  IEngineDelegate* GetDelegate() const { return fDelegate; }
  // The open database's state flag (the delegate's fourth host flag); false without delegate.
  bool GetDatabaseFlag() const { return fDatabaseFlag; }

 private:
  bool fDatabaseFlag = false;
  IHostResourceContext* fResourceContext = nullptr;
  VDesignResFile* fDesignResFile = nullptr;
  IEngineDelegate* fDelegate = nullptr;
};

// The engine (null before start-up and after shutdown).
extern VEngine* gEngine;
// The open host-driven dialogs, which add and remove themselves; made and deleted by the engine.
extern VChainListPtrOf<VObject>* gDialogList;
// The engine's resource context, published for the whole library (null without delegate).
extern IHostResourceContext* gResourceContext;

// The engine's delegate, null without engine or delegate.
inline IEngineDelegate* GetEngineDelegate() { return gEngine != nullptr ? gEngine->GetDelegate() : nullptr; }

// Makes the engine: a VEngine unless a test installed its own maker.
using EngineFactory = VEngine* (*)(const PluginInitParams* initBlock, IEngineDelegate* delegate);
void SetEngineFactory(EngineFactory factory);
VEngine* NewEngine(const PluginInitParams* initBlock, IEngineDelegate* delegate);

}  // namespace oldmosa
