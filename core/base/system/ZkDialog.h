// The dialog runtime as the core classes call it: dialogs of the internal dialog database with
// their delegate, and the older dialog-context runtime. The language runtime installs its own
// runtime at start-up; until then the headless dialogs of HeadlessDialogs.cpp serve.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/mac/events/MacEvents.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VZkDatabase;
class VZkDialog;

class VZkDialog;
class VDialogContext;

// The filter a dialog's form passes its events through: form object, data, event code and flag;
// a non-zero answer is the filter's own (the form's handling goes on either way).
using DialogFormEventFilter = std::function<int32_t(void* formObject, void* data, int32_t eventCode, int32_t flag)>;

// The framework mouse event a dialog gives its delegate for a click on a form object.
struct VZkMouseEvent {
  uint32_t kind = 0x6D557045;  // 'mUpE'
  uint32_t when = 0;
  // Bit 0 command, 1 shift, 2 caps lock, 3 option, 4 control.
  uint32_t modifierKeys = 0;
  double x = 0;
  double y = 0;
  int32_t button = 1;
  int32_t clickCount = 1;
};

// The record-entry form context that displays a dialog's form, as the dialog runtime sees it:
// the state of a run (done and accepted flags, hit object, event nesting, pages, form timer),
// the back links to its dialog context and dialog, and the operations of the form runtime that
// dialogs use. The form runtime derives its record-entry context from it; every operation
// defaults to "no form".
class VZkFormContext {
 public:
  virtual ~VZkFormContext() = default;

  // ---- Form runtime operations
  // Loads the named form of the database with the objects of every page; the form's own name
  // (at most 31 characters) goes to formName. False when the database has no such form.
  virtual bool LoadForm(VZkDatabase* database, const mosa::VString& name, mosa::VString& formName) { return false; }
  virtual bool HasForm() const { return false; }
  // The form runtime's handling of one window event; true when handled.
  virtual bool DispatchWindowEvent(const EventRecord& event) { return false; }
  // An internal event record of the given kind (16 load, 17 close, 32 refresh, 33 redraw
  // variables, 34 poll hit, 35 layout, 36 menu command, 37 page/focus) sent to the form.
  virtual void SendEvent(int16_t kind, uint32_t message) {}
  // The form's size; whether its width and height are fixed; the window's size limits.
  virtual void GetFormSize(int16_t& width, int16_t& height) const { width = height = 0; }
  virtual bool IsWidthFixed() const { return false; }
  virtual bool IsHeightFixed() const { return false; }
  virtual void GetSizeLimits(int16_t& minWidth, int16_t& maxWidth, int16_t& minHeight, int16_t& maxHeight) const {
    minWidth = minHeight = 0;
    maxWidth = maxHeight = 32767;
  }
  // The form's own title; false when it has none (or is marked not to be used).
  virtual bool GetFormTitle(mosa::VString& title) const { return false; }
  // Form objects by name (byVariable: objects bound to the variable of that name); the first
  // match or null. The setters change every match.
  virtual void* FindObject(const mosa::VString& name, bool byVariable) { return nullptr; }
  virtual void GetObjectName(void* object, mosa::VString& name) const { name.Clear(); }
  virtual void SetObjectsVisible(const mosa::VString& name, bool byVariable, bool visible) {}
  virtual bool IsObjectVisible(const mosa::VString& name, bool byVariable) { return false; }
  virtual void SetObjectsEnabled(const mosa::VString& name, bool byVariable, bool enabled) {}
  virtual void SetObjectsTitle(const mosa::VString& name, bool byVariable, const mosa::VString& title) {}
  virtual bool GetObjectRect(const mosa::VString& name, Rect& rect) { return false; }
  // The named button takes the title when one is given (non-empty), grows to the left to fit the
  // title's width plus 30 and is moved by shift; answers how far its left edge moved.
  virtual int32_t FitButtonToTitle(const mosa::VString& name, const mosa::VString* title, int32_t shift) { return 0; }

  // ---- State of a run
  bool done = false;
  bool accepted = false;
  uint8_t hitName[32] = {};  // length-prefixed
  void* hitObject = nullptr;
  int32_t eventNesting = 0;
  WindowRef window = nullptr;
  WindowRef parentWindow = nullptr;
  const EventRecord* currentEvent = nullptr;
  const DialogFormEventFilter* currentFilter = nullptr;  // of the event being handled
  int16_t currentPage = 1;
  int16_t startPage = 1;
  int16_t requestedPage = 0;
  int32_t timerInterval = 0;
  uint32_t timerStart = 0;
  bool redrawPending = false;
  bool dialogRunMode = false;
  uint32_t sleepTicks = 0;
  VDialogContext* dialogContext = nullptr;
  VZkDialog* dialog = nullptr;
};

// What a dialog tells its delegate and asks it; 44 operations in a fixed order, each with a
// do-nothing default, so that a dialog class overrides only what it needs. Form event N is the
// event code of the form runtime that the dialog maps to the operation.
class IZkDialogDelegate {
 public:
  virtual ~IZkDialogDelegate() = default;
  virtual void DialogCreated(VZkDialog* dialog) {}
  virtual void DialogOpened(VZkDialog* dialog) {}
  virtual void DialogClosing(VZkDialog* dialog) {}
  virtual void DialogClosed(VZkDialog* dialog) {}
  virtual void DialogReleased(VZkDialog* dialog) {}
  virtual void FormEvent11(VZkDialog* dialog) {}
  virtual void FormEvent12(VZkDialog* dialog) {}
  virtual void FormEvent10(VZkDialog* dialog) {}
  virtual void FormEvent29(VZkDialog* dialog) {}
  virtual bool MenuSelected(VZkDialog* dialog, int16_t menu, int16_t item) { return false; }
  // where: vertical in the high half, horizontal in the low.
  virtual bool ApplicationCommand(VZkDialog* dialog, int32_t command, int16_t modifiers, int32_t where) {
    return false;
  }
  virtual bool KeyDown(VZkDialog* dialog, const void* keyEvent) { return false; }
  virtual void ObjectsInstalled(VZkDialog* dialog, bool flag) {}
  virtual void ObjectsUninstalling(VZkDialog* dialog, bool flag) {}
  virtual bool CanAccept(VZkDialog* dialog) { return true; }
  virtual bool CanCancel(VZkDialog* dialog) { return true; }
  virtual void DialogAccepted(VZkDialog* dialog) {}
  virtual void DialogCancelled(VZkDialog* dialog) {}
  virtual void Idle(VZkDialog* dialog) {}
  virtual void FormTimer(VZkDialog* dialog) {}
  virtual bool HandlesCloseBox(VZkDialog* dialog) { return false; }
  virtual void ObjectEvent15(VZkDialog* dialog, void* object) {}
  virtual void ObjectEvent14(VZkDialog* dialog, void* object) {}
  virtual void ObjectClicked(VZkDialog* dialog, void* object, const VZkMouseEvent& event) {}
  virtual void ObjectEvent20(VZkDialog* dialog, void* object) {}
  virtual void ObjectEvent31(VZkDialog* dialog, void* object) {}
  virtual void ObjectEvent43(VZkDialog* dialog, void* object) {}
  virtual void ObjectEvent44(VZkDialog* dialog, void* object) {}
  virtual void ObjectEvent45(VZkDialog* dialog, void* object) {}
  virtual void DragEvent46(VZkDialog* dialog, void* object, void* pasteboard) {}
  virtual void DragEvent21(VZkDialog* dialog, void* object, void* pasteboard) {}
  virtual void DragEvent16(VZkDialog* dialog, void* object, void* pasteboard) {}
  virtual void SubformInstalled(VZkDialog* dialog, void* subform, bool flag) {}
  virtual bool CreateArea(VZkDialog* dialog, const mosa::VString& areaName, void* callRecord) { return false; }
  virtual bool SpareHook34(VZkDialog* dialog) { return false; }
  virtual bool SpareHook35(VZkDialog* dialog) { return false; }
  virtual bool SpareHook36(VZkDialog* dialog) { return false; }
  virtual bool SpareHook37(VZkDialog* dialog) { return false; }
  virtual bool SpareHook38(VZkDialog* dialog) { return false; }
  virtual bool SpareHook39(VZkDialog* dialog) { return false; }
  virtual bool SpareHook40(VZkDialog* dialog) { return false; }
  virtual void ObjectHit(VZkDialog* dialog, void* object, const mosa::VString& objectName) {}
  virtual void MouseButton(VZkDialog* dialog, bool isUp, bool objectHit) {}
  virtual void CloseBoxClicked(VZkDialog* dialog) {}
};

// A dialog made from a form of a database, counted: the creators give one reference. The
// operations the core classes use; the language runtime's dialogs implement them all.
class VZkDialog {
 public:
  // A new dialog for the form, or null when the form cannot be found; the delegate (not owned)
  // receives the created notification.
  static VZkDialog* CreateInDatabase(VZkDatabase* database, const mosa::VString& formName,
                                     IZkDialogDelegate* delegate);
  // Closes the dialog (keeping its window when keepWindow is set), clears the reference and
  // releases the dialog; nothing for null.
  static void CloseAndRelease(VZkDialog** dialog, int32_t keepWindow);

  // Variables of the dialog's process by name (scope: the variable scope, 1 process).
  virtual void SetTextVariable(const mosa::VString& name, const mosa::VString& text, int32_t scope) = 0;
  virtual void GetTextVariable(const mosa::VString& name, mosa::VString& text, int32_t scope) = 0;
  virtual void SetLongVariable(const mosa::VString& name, int32_t value) = 0;
  // 0 when the variable is missing.
  virtual int32_t GetLongVariable(const mosa::VString& name) = 0;
  virtual void SetObjectVisible(const mosa::VString& name, int32_t byVariable, bool visible) = 0;
  // Style 0 to 4 over the parent window with window options; moves the window to its stored
  // place when asked. The delegate receives the opened notification.
  virtual void OpenWithStyle(int32_t style, WindowRef parent, int32_t options, int32_t moveToPosition) = 0;
  // Returns once the dialog has ended and its delegate agreed.
  virtual void RunModal() = 0;
  // True when the dialog has ended and was not accepted.
  virtual bool IsCancelled() const = 0;
  virtual void SetTitle(const mosa::VString& title) = 0;
  virtual VZkFormContext* GetFormContext() = 0;
  virtual void Close(int32_t keepWindow) = 0;

  // The rest of the dialog's operations; the defaults answer "no dialog".
  virtual bool IsAccepted() const { return false; }
  virtual void Accept() {}
  virtual void Cancel() {}
  virtual void Idle() {}
  virtual bool Show() { return false; }
  virtual bool Hide() { return false; }
  virtual void Select() {}
  virtual WindowRef GetWindowRef() { return nullptr; }
  virtual bool IsVisible() { return false; }
  virtual void SetBooleanVariable(const mosa::VString& name, bool value) {}
  virtual bool GetBooleanVariable(const mosa::VString& name) { return false; }
  virtual void SetRealVariable(const mosa::VString& name, double value) {}
  virtual double GetRealVariable(const mosa::VString& name) { return 0; }
  virtual void SetObjectEnabled(const mosa::VString& name, bool byVariable, bool enable, int32_t scope) {}
  virtual void SetObjectTitle(const mosa::VString& name, bool byVariable, const mosa::VString& title) {}
  virtual bool IsObjectVisible(const mosa::VString& name, bool byVariable) { return false; }
  virtual int32_t GetCurrentPage() { return 1; }
  virtual void GotoPage(int32_t page) {}
  virtual void SetIdleTimer(int32_t ticks) {}
  virtual void StopIdleTimer() {}
  virtual void MarkVariablesChanged() {}
  const mosa::VString& GetName() const { return fName; }
  void SetName(const mosa::VString& name) { fName = name; }

  void Retain() { ++fRefCount; }
  void Release() {
    if (--fRefCount == 0) delete this;
  }
  int32_t GetRefCount() const { return fRefCount; }

 protected:
  VZkDialog() = default;
  virtual ~VZkDialog() = default;

 private:
  int32_t fRefCount = 1;
  mosa::VString fName;
};

// Makes dialogs for CreateInDatabase: the language runtime installs its own at start-up.
using ZkDialogFactory = VZkDialog* (*)(VZkDatabase* database, const mosa::VString& formName,
                                       IZkDialogDelegate* delegate);
// Installs the runtime's factory (null restores the headless one).
void SetZkDialogFactory(ZkDialogFactory factory);

// ---- The older dialog-context runtime
// A context record for one dialog over a parent window; variables are set and read by name
// (strings of at most 255 characters). Each runtime derives its own record from it.
class VDialogContext {
 public:
  virtual ~VDialogContext() = default;
};

// The event procedure of a modeless dialog's window: true when the event was handled.
using ModelessDialogEventHandler = std::function<bool(const EventRecord& event)>;

class IDialogContextRuntime {
 public:
  virtual ~IDialogContextRuntime() = default;
  virtual VDialogContext* NewDialogContext(WindowRef parent) = 0;
  virtual void SetDialogTextVariable(VDialogContext* context, const char* name, const mosa::VString& text) = 0;
  // Length-prefixed strings in the Mac set.
  virtual void SetDialogStringVariable(VDialogContext* context, const char* name, const uint8_t* text) = 0;
  // Into a destination of 256 bytes; empty when the variable is missing.
  virtual void GetDialogStringVariable(VDialogContext* context, const char* name, uint8_t* text) = 0;
  // Opens the form of the internal dialog database in the context; false when it cannot.
  virtual bool OpenDialogWindow(VDialogContext* context, const char* formName) = 0;
  // One modal step: true when the dialog ended. hitName (256 bytes, length-prefixed) receives
  // the name of the hit object, cancelled 1 when the dialog ended by cancelling.
  virtual bool RunModalDialogStep(VDialogContext* context, uint8_t* hitName, int16_t* cancelled) = 0;
  // Disposes of the context with its window; nothing for null.
  virtual void DisposeDialogContext(VDialogContext* context) = 0;
  // Typed variables, arrays and object states of the dialog's process; a runtime without them
  // ignores them.
  virtual void SetDialogLongVariable(VDialogContext* context, const char* name, int32_t value) {}
  // 0 when the variable is missing.
  virtual int32_t GetDialogLongVariable(VDialogContext* context, const char* name) { return 0; }
  virtual void SetDialogBooleanVariable(VDialogContext* context, const char* name, bool value) {}
  virtual void SetDialogTextArray(VDialogContext* context, const char* name,
                                  const std::vector<mosa::VString>& elements) {}
  virtual void SetDialogLongArray(VDialogContext* context, const char* name, const std::vector<int32_t>& elements) {}
  virtual void SetDialogObjectEnabled(VDialogContext* context, const char* object, bool enabled) {}
  virtual void SetDialogObjectVisible(VDialogContext* context, const char* object, bool visible) {}
  // Sends an internal event (36: the standard editing commands) to the dialog's form.
  virtual void SendDialogFormEvent(VDialogContext* context, int32_t event) {}
  // Selects characters start to end (from 0) of a text object and colours its text (RGBA).
  virtual void SetDialogTextSelection(VDialogContext* context, const char* object, int32_t start, int32_t end,
                                      uint32_t rgba) {}

  // Opens the form with its window's place (all 0: the form's own), modal flag, window kind
  // and options (4: modeless). The plain form opens it with the defaults.
  virtual bool OpenDialogWindow(VDialogContext* context, const char* formName, const Rect& bounds, int16_t modal,
                                int16_t windowKind, int32_t options) {
    return OpenDialogWindow(context, formName);
  }
  // One modal step whose form events first go through the filter.
  virtual bool RunModalDialogStep(VDialogContext* context, uint8_t* hitName, int16_t* cancelled,
                                  const DialogFormEventFilter& filter) {
    return RunModalDialogStep(context, hitName, cancelled);
  }
  // Runs one event through the dialog's form: hit tells whether an object was hit (its name in
  // hitName, 256 bytes, length-prefixed).
  virtual void HandleDialogEvent(VDialogContext* context, const EventRecord& event, uint8_t* hitName, bool* hit,
                                 const DialogFormEventFilter& filter) {
    if (hitName != nullptr) hitName[0] = 0;
    if (hit != nullptr) *hit = false;
  }
  // Links the context into the list of open dialogs: the events of its window go to the
  // handler (DispatchDialogWindowEvent).
  virtual void RegisterDialogContext(VDialogContext* context, ModelessDialogEventHandler handler) {}
  // Hands an event of a dialog's window to its registered handler; false when none took it.
  virtual bool DispatchDialogWindowEvent(WindowRef window, const EventRecord& event) { return false; }
  virtual WindowRef GetDialogWindow(VDialogContext* context) { return nullptr; }
  virtual int32_t GetDialogCurrentPage(VDialogContext* context) { return 1; }
  // Programmatic updates nest; the outermost end sends the refresh event (32) to the form.
  virtual void BeginDialogUpdate(VDialogContext* context) {}
  virtual void EndDialogUpdate(VDialogContext* context) {}
  // The form context's cancel and close marks.
  virtual bool GetDialogCancelMark(VDialogContext* context) { return false; }
  virtual void SetDialogCancelMark(VDialogContext* context, bool mark) {}
  virtual bool GetDialogCloseMark(VDialogContext* context) { return false; }
  virtual void SetDialogCloseMark(VDialogContext* context, bool mark) {}
  // The last menu choice the form reported: menu id in the high 16 bits, item in the low.
  virtual int32_t GetDialogLastMenuChoice(VDialogContext* context) { return 0; }
  // Text arrays with their selected element (1-based, 0 none), and a word array.
  virtual void SetDialogTextArraySelection(VDialogContext* context, const char* name, int32_t selected) {}
  virtual void SetDialogWordArray(VDialogContext* context, const char* name, const std::vector<int16_t>& elements) {}
  virtual void SetDialogVariableEnabled(VDialogContext* context, const char* name, bool enabled) {}
  // Whether the form has a named object of that name, and its enabled state.
  virtual bool GetDialogObjectEnabled(VDialogContext* context, const char* object, bool* enabled) { return false; }
};

// The installed runtime (the headless one until the language runtime installs its own).
IDialogContextRuntime& GetDialogContextRuntime();
void SetDialogContextRuntime(IDialogContextRuntime* runtime);

}  // namespace oldmosa
