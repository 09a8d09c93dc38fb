// Dialogs run from forms, and the dialog runtime that the core classes call.
#include "language/runtime/dialogs/ZkDialogs.h"

#include <string>

#include "core/base/system/LibraryHelpers.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/RuntimeHost.h"
#include "language/runtime/dialogs/DialogVariables.h"
#include "platform/mosa/ipc/VTask.h"

using namespace oldmosa;

namespace {

bool NoStandardMenu(int16_t, int16_t) { return false; }
StandardMenuHandler gStandardMenu = NoStandardMenu;

std::string Utf8(const mosa::VString& s) { return s.ToUTF8(); }

// Modifier keys of an event record as the framework's mouse event gives them.
uint32_t FrameworkModifiers(uint16_t modifiers) {
  uint32_t keys = 0;
  if (modifiers & 0x0100) keys |= 1;
  if (modifiers & 0x0200) keys |= 2;
  if (modifiers & 0x0400) keys |= 4;
  if (modifiers & 0x0800) keys |= 8;
  if (modifiers & 0x1000) keys |= 16;
  return keys;
}

}  // namespace

void SetDialogStandardMenuHandler(StandardMenuHandler handler) {
  gStandardMenu = handler != nullptr ? handler : NoStandardMenu;
}

// ---- Creation and lifetime

VZkFormDialog::VZkFormDialog(DialogContext* context, oldmosa::IZkDialogDelegate* delegate)
    : fDialogContext(context), fDelegate(delegate) {
  context->dialog = this;
  if (context->formContext != nullptr) context->formContext->dialog = this;
}

VZkFormDialog::~VZkFormDialog() {
  DisposeDialogContext(fDialogContext, true);
  fDialogContext = nullptr;
  if (fDelegate != nullptr) fDelegate->DialogReleased(this);
  fDelegate = nullptr;
}

VZkFormDialog* VZkFormDialog::Create(oldmosa::VZkDatabase* database, VDBLanguageContext* languageContext,
                                     const mosa::VString& formName, oldmosa::IZkDialogDelegate* delegate) {
  if (database == nullptr) return nullptr;
  // The database first, then its components in order.
  ILanguageRuntimeHost& host = GetLanguageRuntimeHost();
  std::vector<oldmosa::VZkDatabase*> candidates{database};
  for (int32_t n = 1; n <= host.CountComponents(database); ++n)
    if (oldmosa::VZkDatabase* component = host.GetComponentDatabase(database, n)) candidates.push_back(component);
  for (oldmosa::VZkDatabase* candidate : candidates) {
    DialogContext* context = NewDialogContext(candidate, languageContext);
    if (context == nullptr) continue;
    mosa::VString name;
    if (context->formContext == nullptr || !context->formContext->LoadForm(candidate, formName, name)) {
      DisposeDialogContext(context, false);
      continue;
    }
    if (name.GetLength() > 31) name.Truncate(31);
    context->formName = name;
    auto* dialog = new VZkFormDialog(context, delegate);
    if (delegate != nullptr) delegate->DialogCreated(dialog);
    return dialog;
  }
  return nullptr;
}

VZkFormDialog* VZkFormDialog::CreateInContext(VDBLanguageContext* languageContext, const mosa::VString& formName,
                                              oldmosa::IZkDialogDelegate* delegate) {
  if (languageContext == nullptr || languageContext->GetRoot() == nullptr) return nullptr;
  return Create(languageContext->GetRoot()->GetDatabase(), languageContext, formName, delegate);
}

VZkFormDialog* VZkFormDialog::FindByName(const mosa::VString& name) {
  DialogContext* context = FindDialogContextByDialogName(name);
  if (context == nullptr || context->dialog == nullptr) return nullptr;
  context->dialog->Retain();
  return static_cast<VZkFormDialog*>(context->dialog);
}

// ---- Opening

void VZkFormDialog::OpenWithStyle(int32_t style, WindowRef parent, int32_t options, int32_t moveToPosition) {
  oldmosa::VZkFormContext* form = GetFormContext();
  const bool resizable = form != nullptr && !(form->IsWidthFixed() && form->IsHeightFixed());
  const bool nextIsModal = GetDialogWindowServices().GetNextWindowLevel() == 4;
  int16_t modality = 0, kind = 0;
  switch (style) {
    case 0:
    case 3:
      modality = 0;
      if (nextIsModal) {
        kind = 0;
      } else {
        kind = style == 0 ? 8 : 4;
        options |= kDialogWindowModeless;
      }
      break;
    case 1:
      modality = 1;
      kind = resizable ? 0 : 5;
      break;
    case 2:
      modality = 2;
      kind = resizable ? 1990 : 1984;
      options |= kDialogWindowModeless;
      break;
    case 4:
      modality = 2;
      kind = 1984;
      break;
    default:
      return;
  }
  OpenWindow(nullptr, parent, modality, kind, options, moveToPosition != 0);
}

bool VZkFormDialog::OpenInWindow(WindowRef window) { return OpenWindow(window, nullptr, 1, 5, 0, false); }

bool VZkFormDialog::OpenWindow(WindowRef hostWindow, WindowRef parentWindow, int16_t modality, int16_t windowKind,
                               int32_t options, bool moveToPosition) {
  oldmosa::VZkFormContext* form = GetFormContext();
  if (form == nullptr) return false;
  if (form->window == nullptr) {
    form->done = false;
    form->accepted = false;
    form->window = hostWindow;
    fDialogContext->parentWindow = parentWindow;
    Rect rect{};
    if (fGeometryPending)
      rect = Rect{int16_t(fTop), int16_t(fLeft), int16_t(fTop + fHeight), int16_t(fLeft + fWidth)};
    OpenDialogWindowEx("", mosa::VString(), rect, modality, windowKind, options, fDialogContext, true);
    if (form->window != nullptr && !IsDialogContextRegistered(fDialogContext)) {
      Retain();
      RegisterDialogContext(fDialogContext, DialogWindowEventProc);
    }
    if (fDelegate != nullptr) fDelegate->DialogOpened(this);
  }
  if (form->window == nullptr) return false;
  RefreshIfChanged();
  if (moveToPosition) MoveWindow(form->window, int16_t(fLeft), int16_t(fTop), false);
  if (fGeometryPending) {
    fGeometryPending = 0;
    SizeWindow(form->window, int16_t(fWidth), int16_t(fHeight), true);
  }
  ShowWindow(form->window);
  SelectWindow(form->window);
  return true;
}

void VZkFormDialog::SetGeometry(int32_t left, int32_t top, int32_t width, int32_t height) {
  fLeft = left;
  fTop = top;
  fWidth = width;
  fHeight = height;
  fGeometryPending = 1;
}

bool VZkFormDialog::Show() {
  WindowRef window = GetWindowRef();
  if (window == nullptr) return false;
  ShowWindow(window);
  return true;
}

bool VZkFormDialog::Hide() {
  WindowRef window = GetWindowRef();
  if (window == nullptr) return false;
  HideWindow(window);
  return true;
}

void VZkFormDialog::Select() {
  if (WindowRef window = GetWindowRef()) SelectWindow(window);
}

WindowRef VZkFormDialog::GetWindowRef() {
  oldmosa::VZkFormContext* form = GetFormContext();
  return form != nullptr ? form->window : nullptr;
}

bool VZkFormDialog::IsVisible() {
  WindowRef window = GetWindowRef();
  return window != nullptr && IsWindowVisible(window);
}

void VZkFormDialog::SetTitle(const mosa::VString& title) {
  WindowRef window = GetWindowRef();
  if (window == nullptr) return;
  uint8_t pascal[256];
  VStringToPString(title, pascal, 255);
  SetWTitle(window, pascal);
}

// ---- Running

void VZkFormDialog::RunModal() {
  oldmosa::VZkFormContext* form = GetFormContext();
  if (form == nullptr || fInModalLoop || form->done) return;
  Retain();
  for (;;) {
    fInModalLoop = 1;
    uint8_t hit[32];
    bool accepted = false;
    while (!RunModalDialogStep(fDialogContext, hit, &accepted, nullptr)) {
    }
    fInModalLoop = 0;
    ValidateClose();
    if (form->done) break;
  }
  Release();
}

void VZkFormDialog::Idle() {
  if (mosa::VTask* task = mosa::VTask::GetCurrent()) task->ExecuteMessages(true);
  oldmosa::VZkFormContext* form = GetFormContext();
  if (form == nullptr || fInModalLoop || form->done) return;
  fInModalLoop = 1;
  uint8_t hit[32];
  bool accepted = false;
  RunModalDialogStep(fDialogContext, hit, &accepted, nullptr);
  fInModalLoop = 0;
  if (form->done) ValidateClose();
}

bool VZkFormDialog::ValidateClose() {
  if (fDelegate == nullptr) return true;
  oldmosa::VZkFormContext* form = GetFormContext();
  const bool accepted = form != nullptr && form->accepted;
  const bool agreed = accepted ? fDelegate->CanAccept(this) : fDelegate->CanCancel(this);
  RefreshIfChanged();
  if (!agreed && form != nullptr) {
    form->done = false;
    form->accepted = false;
  }
  return agreed;
}

void VZkFormDialog::Accept() {
  if (oldmosa::VZkFormContext* form = GetFormContext()) {
    form->accepted = true;
    form->done = true;
  }
}

void VZkFormDialog::Cancel() {
  if (oldmosa::VZkFormContext* form = GetFormContext()) {
    form->accepted = false;
    form->done = true;
  }
}

bool VZkFormDialog::IsAccepted() const {
  const oldmosa::VZkFormContext* form = fDialogContext != nullptr ? fDialogContext->formContext : nullptr;
  return form != nullptr && form->done && form->accepted;
}

bool VZkFormDialog::IsCancelled() const {
  const oldmosa::VZkFormContext* form = fDialogContext != nullptr ? fDialogContext->formContext : nullptr;
  return form != nullptr && form->done && !form->accepted;
}

void VZkFormDialog::Close(int32_t keepWindow) {
  if (fDialogContext == nullptr || fInModalLoop || fDialogContext->closed) return;
  if (!keepWindow) SaveDialogWindowGeometry(fDialogContext, nullptr);
  if (fDelegate != nullptr) fDelegate->DialogClosing(this);
  const bool listed = IsDialogContextRegistered(fDialogContext);
  if (listed) UnregisterDialogContext(fDialogContext);
  if (keepWindow)
    CloseDialogForm(fDialogContext);
  else
    CloseDialogFormAndWindow(fDialogContext);
  oldmosa::VZkFormContext* form = GetFormContext();
  if (fDelegate != nullptr) {
    if (form != nullptr && form->accepted)
      fDelegate->DialogAccepted(this);
    else
      fDelegate->DialogCancelled(this);
    fDelegate->DialogClosed(this);
  }
  if (listed) Release();
}

// ---- Event entry points

void VZkFormDialog::RefreshIfChanged() {
  if (!fVariablesChanged) return;
  fVariablesChanged = 0;
  if (oldmosa::VZkFormContext* form = GetFormContext()) form->SendEvent(32, 0);
}

void VZkFormDialog::NotifyHit(const uint8_t* hitName, void* hitObject) {
  ++fDialogContext->hitCounter;
  if (fDelegate != nullptr) {
    fDelegate->ObjectHit(this, hitObject, PStringToVString(hitName));
    RefreshIfChanged();
  }
}

void VZkFormDialog::AutomaticClose() {
  oldmosa::VZkFormContext* form = GetFormContext();
  if (fInModalLoop || form == nullptr || !form->done || fValidatingClose) return;
  fValidatingClose = 1;
  const bool agreed = ValidateClose();
  fValidatingClose = 0;
  if (agreed) Close(0);
}

bool VZkFormDialog::DispatchEvent(const EventRecord& event) {
  oldmosa::VZkFormContext* form = GetFormContext();
  if (form == nullptr) return false;
  Retain();
  form->hitName[0] = 0;
  form->hitObject = nullptr;
  ++form->eventNesting;
  const bool handled = form->DispatchWindowEvent(event);
  --form->eventNesting;
  if (handled) {
    if (form->accepted || form->hitName[0] != 0) NotifyHit(form->hitName, form->hitObject);
    AutomaticClose();
  }
  Release();
  return handled;
}

bool VZkFormDialog::DialogWindowEventProc(DialogContext* context, const EventRecord& event) {
  if (context == nullptr || context->dialog == nullptr) return false;
  auto* dialog = static_cast<VZkFormDialog*>(context->dialog);
  dialog->Retain();
  uint8_t name[32];
  bool hit = false;
  const bool handled = HandleDialogEvent(context, event, name, &hit, nullptr);
  if (handled) {
    if ((event.what == mouseDown || event.what == mouseUp) && dialog->fDelegate != nullptr)
      dialog->fDelegate->MouseButton(dialog, event.what == mouseUp, hit);
    if (hit) dialog->NotifyHit(name, context->formContext != nullptr ? context->formContext->hitObject : nullptr);
    dialog->AutomaticClose();
  }
  dialog->Release();
  return handled;
}

bool VZkFormDialog::HandleFormEvent(int32_t eventCode, void* object, const EventRecord* event) {
  oldmosa::IZkDialogDelegate* d = fDelegate;
  bool result = true;
  if (d != nullptr) {
    switch (eventCode) {
      case 11: d->FormEvent11(this); break;
      case 12: d->FormEvent12(this); break;
      case 10: d->FormEvent10(this); break;
      case 29: d->FormEvent29(this); break;
      case 18: {
        const int16_t menu = event != nullptr ? int16_t(event->message >> 16) : 0;
        const int16_t item = event != nullptr ? int16_t(event->message & 0xFFFF) : 0;
        result = d->MenuSelected(this, menu, item);
        if (!result) result = gStandardMenu(menu, item);
        break;
      }
      case 60:
        result = event != nullptr &&
                 d->ApplicationCommand(this, int32_t(event->message), int16_t(event->modifiers),
                                       int32_t(uint32_t(uint16_t(event->where.v)) << 16 | uint16_t(event->where.h)));
        break;
      case 27: d->FormTimer(this); break;
      case 15: d->ObjectEvent15(this, object); break;
      case 14: d->ObjectEvent14(this, object); break;
      case 4:
      case 13:
      case 38: {
        oldmosa::VZkMouseEvent mouse;
        mouse.when = TickCount();
        if (event != nullptr) {
          mouse.modifierKeys = FrameworkModifiers(event->modifiers);
          mouse.x = event->where.h;
          mouse.y = event->where.v;
        }
        mouse.button = 1;
        mouse.clickCount = eventCode == 13 ? 2 : 1;
        d->ObjectClicked(this, object, mouse);
        break;
      }
      case 20: d->ObjectEvent20(this, object); break;
      case 31: d->ObjectEvent31(this, object); break;
      case 43: d->ObjectEvent43(this, object); break;
      case 44: d->ObjectEvent44(this, object); break;
      case 45: d->ObjectEvent45(this, object); break;
      case 22: d->CloseBoxClicked(this); break;
      default: break;  // drag events need the application's drag context, which is not built
    }
  } else if (eventCode == 18 || eventCode == 60) {
    result = false;
  }
  RefreshIfChanged();
  return result;
}

bool VZkFormDialog::DelegateHandlesCloseBox() { return fDelegate != nullptr && fDelegate->HandlesCloseBox(this); }

void VZkFormDialog::HandleCloseBox() {
  if (DelegateHandlesCloseBox()) return;
  oldmosa::VZkFormContext* form = GetFormContext();
  if (form == nullptr) return;
  form->done = true;
  form->accepted = true;
  HandleFormEvent(22, nullptr, nullptr);
}

// ---- Timers

void VZkFormDialog::SetIdleTimer(int32_t ticks) {
  fIdleInterval = ticks;
  if (ticks != 0) fIdleStart = DialogTickCount();
}

bool VZkFormDialog::CheckIdleTimer() {
  if (fIdleInterval == 0) return false;
  const uint32_t now = DialogTickCount();
  if (fIdleInterval != -1) {
    const uint32_t distance = now >= fIdleStart ? now - fIdleStart : fIdleStart - now;
    if (int64_t(distance) <= int64_t(fIdleInterval)) return false;
  }
  if (fDelegate != nullptr) fDelegate->Idle(this);
  fIdleStart = now;
  return true;
}

void VZkFormDialog::SetFormTimer(int32_t ticks, uint32_t startTick) { SetDialogFormTimer(fDialogContext, ticks, startTick); }

// ---- Pages, objects and variables

int32_t VZkFormDialog::GetCurrentPage() { return GetDialogCurrentPage(fDialogContext); }
void VZkFormDialog::GotoPage(int32_t page) { GotoDialogPage(fDialogContext, int16_t(page)); }

void* VZkFormDialog::GetObjectByName(const mosa::VString& name) {
  oldmosa::VZkFormContext* form = GetFormContext();
  return form != nullptr ? form->FindObject(name, false) : nullptr;
}

void VZkFormDialog::SetObjectEnabled(const mosa::VString& name, bool byVariable, bool enable, int32_t scope) {
  if (byVariable) {
    VDBLanguageContext* language = GetLanguageContext();
    if (language != nullptr) {
      uint8_t pname[256];
      VStringToPString(name, pname, 255);
      const bool disabled = !enable;
      language->StoreVariable(uint8_t(scope), pname, 0, nullptr, 0, &disabled, nullptr);
    }
  } else if (oldmosa::VZkFormContext* form = GetFormContext()) {
    form->SetObjectsEnabled(name, false, enable);
  }
  fVariablesChanged = 1;
}

void VZkFormDialog::SetObjectVisible(const mosa::VString& name, int32_t byVariable, bool visible) {
  if (oldmosa::VZkFormContext* form = GetFormContext()) form->SetObjectsVisible(name, byVariable != 0, visible);
  fVariablesChanged = 1;
}

void VZkFormDialog::SetObjectTitle(const mosa::VString& name, bool byVariable, const mosa::VString& title) {
  if (oldmosa::VZkFormContext* form = GetFormContext()) form->SetObjectsTitle(name, byVariable, title);
  fVariablesChanged = 1;
}

bool VZkFormDialog::IsObjectVisible(const mosa::VString& name, bool byVariable) {
  oldmosa::VZkFormContext* form = GetFormContext();
  return form != nullptr && form->IsObjectVisible(name, byVariable);
}

void VZkFormDialog::SetTextVariable(const mosa::VString& name, const mosa::VString& text, int32_t) {
  SetDialogTextVariable(fDialogContext, Utf8(name).c_str(), text);
  fVariablesChanged = 1;
}

void VZkFormDialog::GetTextVariable(const mosa::VString& name, mosa::VString& text, int32_t) {
  GetDialogTextVariable(fDialogContext, Utf8(name).c_str(), text);
}

void VZkFormDialog::SetLongVariable(const mosa::VString& name, int32_t value) {
  SetDialogLongVariable(fDialogContext, Utf8(name).c_str(), value);
  fVariablesChanged = 1;
}

int32_t VZkFormDialog::GetLongVariable(const mosa::VString& name) {
  return GetDialogLongVariable(fDialogContext, Utf8(name).c_str());
}

void VZkFormDialog::SetBooleanVariable(const mosa::VString& name, bool value) {
  SetDialogBooleanVariable(fDialogContext, Utf8(name).c_str(), value);
  fVariablesChanged = 1;
}

bool VZkFormDialog::GetBooleanVariable(const mosa::VString& name) {
  return GetDialogBooleanVariable(fDialogContext, Utf8(name).c_str());
}

void VZkFormDialog::SetRealVariable(const mosa::VString& name, double value) {
  SetDialogRealVariable(fDialogContext, Utf8(name).c_str(), value);
  fVariablesChanged = 1;
}

double VZkFormDialog::GetRealVariable(const mosa::VString& name) {
  double value = 0;
  GetDialogRealVariable(fDialogContext, Utf8(name).c_str(), &value);
  return value;
}

void VZkFormDialog::SetTimeVariable(const mosa::VString& name, int32_t seconds) {
  SetDialogTimeVariable(fDialogContext, Utf8(name).c_str(), seconds);
  fVariablesChanged = 1;
}

VDBLanguageContext* VZkFormDialog::GetLanguageContext() const {
  return fDialogContext != nullptr ? fDialogContext->languageContext : nullptr;
}

oldmosa::VZkFormContext* VZkFormDialog::GetFormContext() {
  return fDialogContext != nullptr ? fDialogContext->formContext : nullptr;
}

oldmosa::VZkFormContext* VZkFormDialog::RequestRedraw() {
  oldmosa::VZkFormContext* form = GetFormContext();
  if (form != nullptr) form->redrawPending = true;
  return form;
}
