// The dialog runtime of the core classes over the dialog contexts, and its installation.
#include <cstring>

#include "core/base/system/HeadlessDialogs.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/runtime/dialogs/DialogContexts.h"
#include "language/runtime/dialogs/DialogVariables.h"
#include "language/runtime/dialogs/ZkDialogs.h"

using namespace oldmosa;

namespace {

DialogContext* Record(oldmosa::VDialogContext* context) { return dynamic_cast<DialogContext*>(context); }

void CopyName(const uint8_t* name32, uint8_t* out256) {
  if (out256 == nullptr) return;
  std::memcpy(out256, name32, size_t(name32[0]) + 1);
}

class VDialogContextRuntime : public oldmosa::IDialogContextRuntime {
 public:
  oldmosa::VDialogContext* NewDialogContext(WindowRef parent) override {
    DialogContext* context = ::NewDialogContext(nullptr, nullptr);
    if (context != nullptr) context->parentWindow = parent;
    return context;
  }
  void SetDialogTextVariable(oldmosa::VDialogContext* context, const char* name, const mosa::VString& text) override {
    ::SetDialogTextVariable(Record(context), name, text);
  }
  void SetDialogStringVariable(oldmosa::VDialogContext* context, const char* name, const uint8_t* text) override {
    ::SetDialogStringVariable(Record(context), name, text);
  }
  void GetDialogStringVariable(oldmosa::VDialogContext* context, const char* name, uint8_t* text) override {
    ::GetDialogStringVariable(Record(context), name, text);
  }
  bool OpenDialogWindow(oldmosa::VDialogContext* context, const char* formName) override {
    return OpenDialogWindow(context, formName, Rect{}, 1, 5, 0);
  }
  bool OpenDialogWindow(oldmosa::VDialogContext* record, const char* formName, const Rect& bounds, int16_t modal,
                        int16_t windowKind, int32_t options) override {
    DialogContext* context = Record(record);
    if (context == nullptr) return false;
    ::OpenDialogWindow(formName, bounds, modal, windowKind, options, context, false);
    return context->formContext != nullptr && context->formContext->window != nullptr;
  }
  bool RunModalDialogStep(oldmosa::VDialogContext* context, uint8_t* hitName, int16_t* cancelled) override {
    return RunModalDialogStep(context, hitName, cancelled, nullptr);
  }
  bool RunModalDialogStep(oldmosa::VDialogContext* record, uint8_t* hitName, int16_t* cancelled,
                          const oldmosa::DialogFormEventFilter& filter) override {
    uint8_t name[32] = {0};
    bool accepted = false;
    const bool done = ::RunModalDialogStep(Record(record), name, &accepted, filter);
    CopyName(name, hitName);
    if (done && cancelled != nullptr) *cancelled = accepted ? 0 : 1;
    return done;
  }
  void HandleDialogEvent(oldmosa::VDialogContext* record, const EventRecord& event, uint8_t* hitName, bool* hit,
                         const oldmosa::DialogFormEventFilter& filter) override {
    uint8_t name[32] = {0};
    ::HandleDialogEvent(Record(record), event, name, hit, filter);
    CopyName(name, hitName);
  }
  void RegisterDialogContext(oldmosa::VDialogContext* record, oldmosa::ModelessDialogEventHandler handler) override {
    ::RegisterDialogContext(Record(record),
                            [handler](DialogContext*, const EventRecord& event) { return handler && handler(event); });
  }
  bool DispatchDialogWindowEvent(WindowRef, const EventRecord& event) override {
    return ::DispatchDialogWindowEvent(event);
  }
  WindowRef GetDialogWindow(oldmosa::VDialogContext* record) override {
    DialogContext* context = Record(record);
    return context != nullptr && context->formContext != nullptr ? context->formContext->window : nullptr;
  }
  int32_t GetDialogCurrentPage(oldmosa::VDialogContext* record) override {
    return ::GetDialogCurrentPage(Record(record));
  }
  void BeginDialogUpdate(oldmosa::VDialogContext* record) override { ::BeginDialogUpdate(Record(record)); }
  void EndDialogUpdate(oldmosa::VDialogContext* record) override { ::EndDialogUpdate(Record(record)); }
  void SendDialogFormEvent(oldmosa::VDialogContext* record, int32_t event) override {
    DialogContext* context = Record(record);
    if (context != nullptr && context->formContext != nullptr) context->formContext->SendEvent(int16_t(event), 0);
  }
  bool GetDialogCancelMark(oldmosa::VDialogContext* record) override {
    DialogContext* context = Record(record);
    return context != nullptr && context->formContext != nullptr && context->formContext->done &&
           !context->formContext->accepted;
  }
  void SetDialogCancelMark(oldmosa::VDialogContext* record, bool mark) override {
    DialogContext* context = Record(record);
    if (context != nullptr && context->formContext != nullptr) context->formContext->accepted = !mark;
  }
  bool GetDialogCloseMark(oldmosa::VDialogContext* record) override {
    DialogContext* context = Record(record);
    return context != nullptr && context->formContext != nullptr && context->formContext->done;
  }
  void SetDialogCloseMark(oldmosa::VDialogContext* record, bool mark) override {
    DialogContext* context = Record(record);
    if (context != nullptr && context->formContext != nullptr) context->formContext->done = mark;
  }
  void DisposeDialogContext(oldmosa::VDialogContext* context) override {
    ::DisposeDialogContext(Record(context), false);
  }
  void SetDialogLongVariable(oldmosa::VDialogContext* context, const char* name, int32_t value) override {
    ::SetDialogLongVariable(Record(context), name, value);
  }
  int32_t GetDialogLongVariable(oldmosa::VDialogContext* context, const char* name) override {
    return ::GetDialogLongVariable(Record(context), name);
  }
  void SetDialogBooleanVariable(oldmosa::VDialogContext* context, const char* name, bool value) override {
    ::SetDialogBooleanVariable(Record(context), name, value);
  }
  void SetDialogTextArray(oldmosa::VDialogContext* record, const char* name,
                          const std::vector<mosa::VString>& elements) override {
    DialogContext* context = Record(record);
    NewDialogTextArray(context, name);
    for (const mosa::VString& element : elements) SetDialogTextArrayElement(context, name, -1, element);
  }
  void SetDialogLongArray(oldmosa::VDialogContext* record, const char* name,
                          const std::vector<int32_t>& elements) override {
    DialogContext* context = Record(record);
    NewDialogLongArray(context, name);
    for (int32_t element : elements) SetDialogLongArrayElement(context, name, -1, element);
  }
  void SetDialogObjectEnabled(oldmosa::VDialogContext* record, const char* object, bool enabled) override {
    DialogContext* context = Record(record);
    if (context != nullptr && context->formContext != nullptr && object != nullptr)
      context->formContext->SetObjectsEnabled(mosa::VString(object), false, enabled);
  }
  void SetDialogObjectVisible(oldmosa::VDialogContext* record, const char* object, bool visible) override {
    SetDialogObjectsVisibleByName(Record(record), object, visible);
  }
  void SetDialogTextArraySelection(oldmosa::VDialogContext* record, const char* name, int32_t selected) override {
    ::SetDialogLongVariable(Record(record), name, selected);
  }
  void SetDialogVariableEnabled(oldmosa::VDialogContext* record, const char* name, bool enabled) override {
    ::SetDialogVariableEnabled(Record(record), name, enabled);
  }
};

VDialogContextRuntime gRuntime;

oldmosa::VZkDialog* MakeDialog(oldmosa::VZkDatabase* database, const mosa::VString& formName,
                               oldmosa::IZkDialogDelegate* delegate) {
  return VZkFormDialog::Create(database, nullptr, formName, delegate);
}

}  // namespace

namespace {
oldmosa::VZkFormContext* NewHeadlessForm(DialogContext*) { return oldmosa::NewHeadlessFormContext(); }
}  // namespace

void InstallDialogRuntime(DialogFormContextFactory factory) {
  SetDialogFormContextFactory(factory != nullptr ? factory : NewHeadlessForm);
  oldmosa::SetDialogContextRuntime(&gRuntime);
  oldmosa::SetZkDialogFactory(MakeDialog);
}

void RemoveDialogRuntime() {
  oldmosa::SetZkDialogFactory(nullptr);
  oldmosa::SetDialogContextRuntime(nullptr);
  SetDialogFormContextFactory(nullptr);
}
