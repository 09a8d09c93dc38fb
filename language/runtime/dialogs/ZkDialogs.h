// Dialogs run from forms: the program's own dialogs are forms of a database shown in a window
// and driven from code. A dialog owns one dialog context, reports what happens to its delegate
// (44 operations with do-nothing defaults) and keeps its variables as process variables of its
// language context. The dialog runtime installs it as the maker of every VZkDialog.
#pragma once

#include <cstdint>

#include "core/base/system/ZkDialog.h"
#include "language/runtime/dialogs/DialogContexts.h"

class VDBLanguageContext;

class VZkFormDialog : public oldmosa::VZkDialog {
 public:
  // A new dialog (one reference) or null: no database, no form of that name in the database or
  // its components, or a form that does not load.
  static VZkFormDialog* Create(oldmosa::VZkDatabase* database, VDBLanguageContext* languageContext,
                               const mosa::VString& formName, oldmosa::IZkDialogDelegate* delegate);
  static VZkFormDialog* CreateInContext(VDBLanguageContext* languageContext, const mosa::VString& formName,
                                        oldmosa::IZkDialogDelegate* delegate);
  // The first registered dialog of that name, retained; null when none.
  static VZkFormDialog* FindByName(const mosa::VString& name);

  // ---- Opening
  void OpenWithStyle(int32_t style, WindowRef parent, int32_t options, int32_t moveToPosition) override;
  bool OpenInWindow(WindowRef window);
  bool OpenWindow(WindowRef hostWindow, WindowRef parentWindow, int16_t modality, int16_t windowKind,
                  int32_t options, bool moveToPosition);
  bool Show() override;
  bool Hide() override;
  void Select() override;
  WindowRef GetWindowRef() override;
  bool IsVisible() override;
  void SetTitle(const mosa::VString& title) override;
  void SetPosition(int32_t left, int32_t top) {
    fLeft = left;
    fTop = top;
  }
  void SetGeometry(int32_t left, int32_t top, int32_t width, int32_t height);

  // ---- Running
  void RunModal() override;
  void Idle() override;
  bool ValidateClose();
  void Accept() override;
  void Cancel() override;
  bool IsAccepted() const override;
  bool IsCancelled() const override;
  void Close(int32_t keepWindow) override;

  // ---- Event entry points
  bool DispatchEvent(const EventRecord& event);
  // The window event procedure of modeless dialogs.
  static bool DialogWindowEventProc(DialogContext* context, const EventRecord& event);
  // A form event of the dialog's form (what the form runtime calls).
  bool HandleFormEvent(int32_t eventCode, void* formObject, const EventRecord* event);
  bool DelegateHandlesCloseBox();
  // The form runtime's close-box handling: the delegate's, or done and accepted then event 22.
  void HandleCloseBox();

  // ---- Timers
  void SetIdleTimer(int32_t ticks) override;
  void StopIdleTimer() override { fIdleInterval = 0; }
  bool CheckIdleTimer();
  void SetFormTimer(int32_t ticks, uint32_t startTick);
  void StopFormTimer() { SetFormTimer(0, 0); }

  // ---- Pages, objects and variables by name
  int32_t GetCurrentPage() override;
  void GotoPage(int32_t page) override;
  void* GetObjectByName(const mosa::VString& name);
  void SetObjectEnabled(const mosa::VString& name, bool byVariable, bool enable, int32_t scope) override;
  void SetObjectVisible(const mosa::VString& name, int32_t byVariable, bool visible) override;
  void SetObjectTitle(const mosa::VString& name, bool byVariable, const mosa::VString& title) override;
  bool IsObjectVisible(const mosa::VString& name, bool byVariable) override;
  void SetTextVariable(const mosa::VString& name, const mosa::VString& text, int32_t scope) override;
  void GetTextVariable(const mosa::VString& name, mosa::VString& text, int32_t scope) override;
  void SetLongVariable(const mosa::VString& name, int32_t value) override;
  int32_t GetLongVariable(const mosa::VString& name) override;
  void SetBooleanVariable(const mosa::VString& name, bool value) override;
  bool GetBooleanVariable(const mosa::VString& name) override;
  void SetRealVariable(const mosa::VString& name, double value) override;
  double GetRealVariable(const mosa::VString& name) override;
  void SetTimeVariable(const mosa::VString& name, int32_t seconds);

  VDBLanguageContext* GetLanguageContext() const;
  oldmosa::VZkFormContext* GetFormContext() override;
  DialogContext* GetDialogContext() const { return fDialogContext; }
  oldmosa::VZkFormContext* RequestRedraw();
  void MarkVariablesChanged() override { fVariablesChanged = 1; }
  bool IsInModalLoop() const { return fInModalLoop != 0; }
  oldmosa::IZkDialogDelegate* GetDelegate() const { return fDelegate; }

 protected:
  ~VZkFormDialog() override;

 private:
  VZkFormDialog(DialogContext* context, oldmosa::IZkDialogDelegate* delegate);
  // Clears variablesChanged and sends the refresh event when it was set.
  void RefreshIfChanged();
  void AutomaticClose();
  void NotifyHit(const uint8_t* hitName, void* hitObject);

  DialogContext* fDialogContext;
  uint8_t fInModalLoop = 0;
  uint8_t fVariablesChanged = 0;
  uint8_t fValidatingClose = 0;
  oldmosa::IZkDialogDelegate* fDelegate;
  int32_t fLeft = 0;
  int32_t fTop = 0;
  uint8_t fGeometryPending = 0;
  int32_t fWidth = 0;
  int32_t fHeight = 0;
  int32_t fIdleInterval = 0;
  uint32_t fIdleStart = 0;
};

// The application's standard menu handling for a menu choice a delegate did not take
// (installed by the application shell; default: nothing found).
using StandardMenuHandler = bool (*)(int16_t menu, int16_t item);
void SetDialogStandardMenuHandler(StandardMenuHandler handler);
