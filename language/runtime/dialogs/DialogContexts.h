// Dialog contexts: the record behind every form shown as a dialog. It binds a record-entry form
// context to a database and a language context, keeps the state of a run (closed, modality,
// update nesting, hit counter), opens the dialog's window, runs modal steps, and links the
// modeless dialogs in a global list so that the main event loop routes their windows' events.
// Plain functions over the record, as the plug-in dialog services call them.
#pragma once

#include <cstdint>
#include <functional>

#include "core/base/system/ZkDialog.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

class VDBLanguageContext;
struct DialogContext;

// The window event procedure of a registered (modeless) dialog: true when handled.
using DialogEventProc = std::function<bool(DialogContext* context, const EventRecord& event)>;
// The filter of a dialog's form events (form object, data, event code, flag).
using DialogEventFilter = oldmosa::DialogFormEventFilter;

// Option flags of dialog windows (combined by bitwise or).
enum : int32_t {
  kDialogWindowOption1 = 1,
  kDialogWindowSheet = 2,
  kDialogWindowModeless = 4,
  kDialogWindowOption8 = 8,
};
// The kind code of a dialog's window: 'DLZk' (low 16 bits in the window's kind field).
constexpr uint32_t kDialogWindowTag = 0x444C5A6B;
// The right coordinate that keeps an empty rectangle where it is instead of centring it.
constexpr int16_t kDialogRectNoCentre = -10000;

struct DialogContext : public oldmosa::VDialogContext {
  ~DialogContext() override = default;

  oldmosa::VZkFormContext* formContext = nullptr;  // owned
  oldmosa::VZkDatabase* database = nullptr;
  VDBLanguageContext* languageContext = nullptr;  // its outermost context is retained
  VDBLanguageContext* outermostContext = nullptr;
  DialogEventProc eventProc;
  DialogContext* next = nullptr;
  DialogContext* previous = nullptr;
  oldmosa::VZkDialog* dialog = nullptr;
  int16_t modality = 0;
  uint8_t closed = 1;
  uint8_t pendingLayout = 0;
  uint8_t wantsDialogMenuBar = 1;
  uint8_t dialogMenuBarInstalled = 0;
  void* modalMenus = nullptr;  // what the modal menu services undo when the dialog ends
  uint16_t updateNesting = 0;
  mosa::VString formName;  // at most 31 characters
  WindowRef parentWindow = nullptr;
  uint8_t windowOption8 = 0;
  uint8_t rememberGeometry = 0;
  int32_t hitCounter = 0;
  bool registered = false;
};

// ---- Services of the windows module the dialog windows use (installed by the application
// shell; the default makes plain windows of the window server).
class IDialogWindowServices {
 public:
  virtual ~IDialogWindowServices() = default;
  // Creates a window of the language's window type: rectangle (content, global), title, kind,
  // level, parent, options. Null when it cannot.
  virtual WindowRef CreateWindowOfType(const Rect& rect, const mosa::VString& title, int16_t kind, int16_t level,
                                       WindowRef parent, int32_t options);
  virtual void CloseWindow(WindowRef window);
  // The windows module's level for the next window.
  virtual int16_t GetNextWindowLevel() { return fNextLevel; }
  virtual void SetNextWindowLevel(int16_t level) { fNextLevel = level; }
  // The level a window is registered at, -1 when it is not registered.
  virtual int16_t GetRegisteredLevel(WindowRef window);
  // Window geometry saved under a form name in the application preferences.
  virtual bool GetSavedGeometry(const mosa::VString& formName, Rect& bounds);
  virtual void SaveGeometry(const mosa::VString& formName, const Rect& bounds);
  // The main screen's visible area (global), the menu bar's and the design tool bar's heights.
  virtual Rect GetMainScreenArea();
  virtual int16_t GetMenuBarHeight();
  virtual int16_t GetToolBarHeight();
  virtual bool IsShiftDown() { return false; }

 private:
  int16_t fNextLevel = 0;
};
IDialogWindowServices& GetDialogWindowServices();
// Installs services (null restores the default); the caller keeps ownership.
void SetDialogWindowServices(IDialogWindowServices* services);

// Makes the form context of a new dialog context (the form runtime installs its record-entry
// context); the default gives a form context without forms.
using DialogFormContextFactory = oldmosa::VZkFormContext* (*)(DialogContext* context);
void SetDialogFormContextFactory(DialogFormContextFactory factory);

// ---- Creation and disposal
DialogContext* NewDialogContext(oldmosa::VZkDatabase* database, VDBLanguageContext* languageContext);
void DisposeDialogContext(DialogContext* context, bool keepWindow);
void CloseDialogForm(DialogContext* context);
void CloseDialogFormAndWindow(DialogContext* context);

// ---- Opening
// The context (a new one when none was given), or null without a database.
DialogContext* OpenDialogWindow(const char* formName, const Rect& rect, int16_t modality, int16_t windowKind,
                                int32_t options, DialogContext* context, bool hidden);
DialogContext* OpenDialogWindowEx(const char* formName, const mosa::VString& title, const Rect& rect,
                                  int16_t modality, int16_t windowKind, int32_t options, DialogContext* context,
                                  bool hidden);

// ---- The global list
void RegisterDialogContext(DialogContext* context, DialogEventProc eventProc);
void UnregisterDialogContext(DialogContext* context);
bool IsDialogContextRegistered(const DialogContext* context);
DialogContext* FindDialogContextByWindow(WindowRef window);
DialogContext* FindDialogContextByDialogName(const mosa::VString& name);
DialogContext* GetNativeWindowDialogContext(WindowRef window);
DialogContext* GetDialogContextListHead();
uint32_t GetDialogContextListChanges();

// ---- Events
bool HandleDialogEvent(DialogContext* context, const EventRecord& event, uint8_t* hitNameOut, bool* hitOut,
                       const DialogEventFilter& filter);
bool HandleDialogEventForDone(DialogContext* context, const EventRecord& event, const DialogEventFilter& filter,
                              bool* doneOut);
bool DispatchDialogWindowEvent(const EventRecord& event);
void IdleDialogsOfCurrentProcess();
// True when the form is done; hitNameOut (32 bytes, length-prefixed), acceptedOut.
bool RunModalDialogStep(DialogContext* context, uint8_t* hitNameOut, bool* acceptedOut,
                        const DialogEventFilter& filter);
void RestoreDialogMenuBar(DialogContext* context);
// The event record of the last event a modal step received.
const EventRecord& GetLastDialogEvent();

// ---- Updates, pages and focus
void BeginDialogUpdate(DialogContext* context);
void EndDialogUpdate(DialogContext* context);
void EndDialogUpdateOnce(DialogContext* context);
void RedrawDialogVariables(DialogContext* context);
void SendDialogMenuCommand(DialogContext* context, int32_t menuCode);
void RequestDialogWindowLayout(DialogContext* context, uint8_t flag);
bool PollDialogHitObject(DialogContext* context, uint8_t* nameOut);
int16_t GetDialogCurrentPage(DialogContext* context);
void GotoDialogPage(DialogContext* context, int16_t page);
void SetDialogFormTimer(DialogContext* context, int32_t ticks, uint32_t startTick);
void SaveDialogWindowGeometry(DialogContext* context, Rect* rectOut);
void NoteDialogListChange(DialogContext* context, void* list);

// The current tick count (1/60 s); tests may install their own source (null: the clock's).
uint32_t DialogTickCount();
using DialogTickSource = uint32_t (*)();
void SetDialogTickSource(DialogTickSource source);

// ---- Installation: the dialog runtime of the core classes (IDialogContextRuntime) and the
// dialogs made from forms (VZkDialog) over these records. The form runtime installs its
// form-context factory with it; without one the forms of the core's headless dialogs serve.
void InstallDialogRuntime(DialogFormContextFactory factory);
void RemoveDialogRuntime();
