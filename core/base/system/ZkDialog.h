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

// The form context that displays a dialog's form.
class VZkFormContext {
 public:
  virtual ~VZkFormContext() = default;
  // The named button takes the title when one is given (non-empty), grows to the left to fit the
  // title's width plus 30 and is moved by shift; answers how far its left edge moved.
  virtual int32_t FitButtonToTitle(const mosa::VString& name, const mosa::VString* title, int32_t shift) = 0;
};

// Notifications of a dialog to its delegate.
class IZkDialogDelegate {
 public:
  virtual ~IZkDialogDelegate() = default;
  virtual void OnDialogCreated(VZkDialog* dialog) {}
  virtual void OnDialogOpened(VZkDialog* dialog) {}
  virtual void OnObjectClicked(VZkDialog* dialog, const mosa::VString& objectName) {}
};

// A dialog made from a form of a database, counted: CreateInDatabase gives one reference.
class VZkDialog {
 public:
  // A new dialog for the form, or null when the form cannot be found; the delegate (not owned)
  // receives the created notification.
  static VZkDialog* CreateInDatabase(VZkDatabase* database, const mosa::VString& formName,
                                     IZkDialogDelegate* delegate);
  // Closes the dialog, clears the reference and releases the dialog; nothing for null.
  static void CloseAndRelease(VZkDialog** dialog, int32_t option);

  virtual void SetTextVariable(const mosa::VString& name, const mosa::VString& text, int32_t option) = 0;
  virtual void GetTextVariable(const mosa::VString& name, mosa::VString& text, int32_t option) = 0;
  virtual void SetLongVariable(const mosa::VString& name, int32_t value) = 0;
  // 0 when the variable is missing.
  virtual int32_t GetLongVariable(const mosa::VString& name) = 0;
  virtual void SetObjectVisible(const mosa::VString& name, int32_t option, bool visible) = 0;
  // Style 0 to 4; the delegate receives the opened notification.
  virtual void OpenWithStyle(int32_t option, WindowRef parent, int32_t style, int32_t extra) = 0;
  // Returns once an accept or a cancel has ended the dialog.
  virtual void RunModal() = 0;
  // True when the dialog has ended and was not ended through its accept action.
  virtual bool IsCancelled() const = 0;
  virtual void SetTitle(const mosa::VString& title) = 0;
  virtual VZkFormContext* GetFormContext() = 0;
  virtual void Close(int32_t option) = 0;

  void Retain() { ++fRefCount; }
  void Release() {
    if (--fRefCount == 0) delete this;
  }

 protected:
  VZkDialog() = default;
  virtual ~VZkDialog() = default;

 private:
  int32_t fRefCount = 1;
};

// Makes dialogs for CreateInDatabase.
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

// The filter a dialog's form passes its events through: form object, data, event code and flag;
// a non-zero answer is the filter's own (the form's handling goes on either way).
using DialogFormEventFilter = std::function<int32_t(void* formObject, void* data, int32_t eventCode, int32_t flag)>;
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
