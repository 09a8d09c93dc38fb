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
class VFrame;
class VString;
class VValue;
class VZkEvent;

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

  // ---- Host services. Each asks the engine's delegate when it has the operation and there is
  // one, else sends one host selector with a zeroed block; they keep no state, so they are
  // reachable before the engine is made (without delegate then).

  // Processes, windows and scheduling
  static int32_t GetCurrentProcess();
  // Process 0: the current one.
  static void DelayProcess(int32_t ticks, int32_t process);
  static void ResumeProcess(int32_t process);
  // Count <= 0: the delegate's Yield(count); else its YieldIfDue, count times. Nothing without.
  static void Yield(int32_t count);
  static void RunInMainProcess(void (*procedure)(void*), void* data);
  static void SetWindowProcess(WindowRef window, int32_t process);
  static bool IsWindowFocusable(WindowRef window);
  static void SetWindowFocusable(WindowRef window, bool flag);
  static void SetNextWindowLayer(int32_t layer);
  static int32_t CheckFreeStack(int32_t bytes);
  static void BeginSystemDialog();
  static void EndSystemDialog();
  // True when an event was returned into the record.
  static bool WaitNextEvent(int16_t mask, EventRecord* event, int32_t sleepTicks);
  static bool QueryHostMode();
  // The window operations the host performs on the main task (without host entries the
  // window manager does them here).
  static void ShowWindowOnMain(WindowRef window);
  static void HideWindowOnMain(WindowRef window);
  static void MoveWindowOnMain(WindowRef window, int32_t x, int32_t y, bool front);
  static void SizeWindowOnMain(WindowRef window, int32_t width, int32_t height, bool update);
  static void DragWindowOnMain(WindowRef window, Point start);

  static void BeginModalPopup();
  static void EndModalPopup();

  // Events
  // The event the running process handles (a new event, null when none) and the host's event.
  static void GetCurrentEvent(VZkEvent*& event, intptr_t& hostEvent);
  static void GetEvent(VZkEvent*& event, int32_t number, intptr_t& hostEvent);
  static void ReleaseEvent(VZkEvent* event, intptr_t hostEvent);
  static void PostEvent(const EventRecord* event, const void* extra, int32_t process);

  // Pasteboards
  static bool GetPublicScrap(intptr_t* pasteboard);
  static bool IsPasteboardDataAvailable(intptr_t pasteboard, const VString& kind);
  static int32_t GetPasteboardDataSize(intptr_t pasteboard, const VString& kind);
  static Handle GetPasteboardData(intptr_t pasteboard, const VString& kind);
  static bool SetPasteboardData(intptr_t pasteboard, const VString& kind, const void* data, int32_t size);
  static bool GetDragPasteboard(intptr_t drag, intptr_t* pasteboard);
  static bool AcceptsDrop(intptr_t area, intptr_t dragContext);

  // Printing
  static bool OpenPrintSession(bool wait, bool* owned);
  static void ClosePrintSession();
  static bool GetPrintJobInfo(int32_t* first, int32_t* second, int32_t* third);

  // Keyboard, speller, cursors, colours and strings of the application
  static int16_t NewKeyboardMap(Handle* map);
  static int16_t DisposeKeyboardMap(Handle map);
  static int16_t SetKeyboardSettings(intptr_t settings);
  static Handle GetCursor(int16_t id);
  static void SetCursor(Handle cursor);
  static bool PickColor(uint32_t* color, const VString& prompt);
  static bool GetListString(int16_t listId, int16_t index, VString& text);
  static bool GetXliffString(const VString& key, VString& text);

  // Application settings
  static void GetToolBarInfo(bool* shown, int16_t* measure);
  static int16_t GetCurrentUserId();
  static void GetCenturyInfo(int32_t* first, int32_t* second);
  static int16_t GetLook() { return -1; }
  static char16_t GetWildcardChar() { return 64; }

  // Tables, fields and paths
  static int16_t CountFields(int16_t table, bool isVirtual);
  static int16_t GetFieldType(int16_t table, int16_t field, bool isVirtual);
  // "[table]field"; "" when the table or the field does not exist.
  static void GetTableFieldName(VString& name, int16_t table, int16_t field, bool isVirtual);
  static void GetFieldName(VString& name, int16_t table, int16_t field, bool isVirtual);
  // The virtual numbers of a table and field when a virtual structure is defined.
  static bool GetVirtualFieldNumbers(int16_t* table, int16_t* field);
  static void GetStructurePath(VString& path);
  static void GetApplicationPath(VString& path);
  // The folder of the application (database flag set) or of the structure: the path cut after
  // its last ':', "" without one.
  static void GetHostFolderPath(VString& path);
  static bool HasFolderSeparator(const VString& text);

  // Variables, values and Unicode strings
  // The name without its scope mark and the scope: 0 local, 1 process, 2 interprocess. Only
  // scope kind 10 is parsed; other kinds answer themselves with the name unchanged.
  static int16_t ParseVariableName(uint8_t* parsed, const uint8_t* name, int16_t scopeKind);
  static bool SetVariable(const VValue& value, const uint8_t* name, int16_t scopeKind, bool flag);
  static bool GetVariable(PluginVariable& record, const uint8_t* name, int16_t scopeKind);
  static VValue* GetVariableValue(const uint8_t* name, int16_t scopeKind);
  // A new value of the record's kind, or null for kinds it does not convert (the caller keeps
  // the record). Array counts are checked against their handles.
  static VValue* RecordToValue(PluginVariable& record, bool release);
  static void ValueToRecord(const VValue& value, PluginVariable& record);
  // A new host Unicode string record (-612); the caller frees it with -614.
  static void StringToUnistring(const VString& text, PA_Unistring& record);
  static void DisposeUnistring(PA_Unistring& record);
  static void UnistringToString(const PA_Unistring& record, VString& text);
  static int32_t EvalTime(const VString& text);
  // The host's compression service (441): answers its long.
  static int32_t CompressData(intptr_t method, const void* source, int32_t size, void* destination);
  static int32_t ExpandData(intptr_t method, const void* source, int32_t size, void* destination,
                            int32_t destinationSize);

  // Messages and requests to the user
  static void Alert(const VString& message);
  static bool Confirm(const VString& message);
  // The user's answer becomes the value's text when accepted (answered true).
  static bool Request(const VString& prompt, VValue& value, const VString* accept, const VString* cancel,
                      bool prefill);
  static void GotoArea(const uint8_t* name, int16_t scopeKind);
  // Shows the text as the view's tip: its global rectangle and the point (view coordinates,
  // null: none) go to the host (-305); the string record is freed after (-614).
  static void ShowTip(const VString& text, const VFrame& view, const Point* point);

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
