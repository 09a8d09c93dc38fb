// Alerts, confirmations and text requests.
#include "core/base/system/Alerts.h"

#include <cstring>
#include <memory>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "platform/mosa/ui/VAlert.h"

namespace oldmosa {

uint8_t RequestCancelled = 0;

namespace {

constexpr int16_t kNotEnoughStackSpace = -9996;  // 0xD8F4
constexpr int16_t kAccessDenied = -9991;         // 0xD8F9
constexpr int16_t kAccessDeniedList = 56;

VZkDialog* CreateForm(const char* form, IZkDialogDelegate* delegate) {
  return VZkDialog::CreateInDatabase(GetToolboxHost().GetApplicationDatabase(), mosa::VString(form), delegate);
}

bool IsCurrentProcessAborting() {
  IToolboxHost& host = GetToolboxHost();
  return host.HasCurrentProcess() && host.IsCurrentProcessAborting();
}

// Runs an opened old-style dialog until it ends or the current process is being aborted.
// Answers the cancel indicator: an aborted loop, or a form that did not open, counts as cancelled.
int16_t RunOldStyleDialog(IDialogContextRuntime& runtime, VDialogContext* context, const char* form) {
  if (!runtime.OpenDialogWindow(context, form)) return 1;
  uint8_t hit[256];
  for (;;) {
    if (IsCurrentProcessAborting()) return 1;
    int16_t cancelled = 1;
    if (runtime.RunModalDialogStep(context, hit, &cancelled)) return cancelled;
  }
}

// Items first and second of the access list, joined into at most 255 characters.
void JoinAccessTexts(int16_t first, int16_t second, uint8_t* text) {
  uint8_t a[256], b[256];
  GetIndexedPString(a, kAccessDeniedList, first);
  GetIndexedPString(b, kAccessDeniedList, second);
  std::string joined = PStringBytes(a) + PStringBytes(b);
  SetPString(text, joined, 255);
}

}  // namespace

// ---- VAlertDelegate

VAlertDelegate::VAlertDelegate(const mosa::VString& message) : fMessage(message) {}

void VAlertDelegate::DialogCreated(VZkDialog* dialog) {
  fHasDetail = !fDetail.IsEmpty() ? 1 : 0;
  dialog->SetTextVariable(mosa::VString("mess0"), mosa::VString(), 1);
  dialog->SetTextVariable(mosa::VString("mess1"), mosa::VString(), 1);
  dialog->SetLongVariable(mosa::VString("bNoMore"), 0);
}

void VAlertDelegate::DialogOpened(VZkDialog* dialog) {
  dialog->SetTextVariable(mosa::VString("mess0"), fMessage, 1);
  if (fHasDetail) dialog->SetTextVariable(mosa::VString("mess1"), fDetail, 1);
  dialog->SetObjectVisible(mosa::VString("bNoMore"), 1, fDontShowAgain != 0);
}

void VAlertDelegate::ObjectHit(VZkDialog* dialog, void*, const mosa::VString&) {
  fDontShowAgain = dialog->GetLongVariable(mosa::VString("bNoMore")) != 0 ? 1 : 0;
}

// ---- Alerts

void AlertWithMessage(const mosa::VString& message, WindowRef window) {
  auto delegate = std::make_unique<VAlertDelegate>(message);
  VZkDialog* dialog = CreateForm("attention", delegate.get());
  if (dialog == nullptr) return;
  dialog->OpenWithStyle(1, window, 4, 0);
  dialog->RunModal();
  VZkDialog::CloseAndRelease(&dialog, 0);
}

void AlertWithPString(const uint8_t* message, WindowRef window) {
  AlertWithMessage(message != nullptr ? PStringToVString(message) : mosa::VString(), window);
}

void AlertLocalized(WindowRef window, int16_t listId, int16_t item) {
  mosa::VString text;
  if (ILocalizationManager* manager = GetLocalizationManager()) manager->LocalizeSTRSharp(listId, item, text);
  AlertWithMessage(text, window);
}

void AlertLocalizedSTR(int16_t listId, int16_t item) {
  GetToolboxHost().ProcessPendingDebugRequest();
  mosa::VString text;
  GetLocalizedSTRString(listId, item, text);
  mosa::VAlert::Alert(text);
}

void AlertNotEnoughStackSpace(const char* detail) {
  IToolboxHost& host = GetToolboxHost();
  host.ProcessPendingDebugRequest();
  if (!IsCurrentProcessAborting()) {
    mosa::VString text("Not enough stack space to complete the current method.");
    if (detail != nullptr) {
      text.AppendString(mosa::VString("\n"));
      text.AppendString(MacBytesToVString(reinterpret_cast<const uint8_t*>(detail), int32_t(std::strlen(detail))));
    }
    mosa::VAlert::Alert(text);
  }
  host.SetLanguageLastError(kNotEnoughStackSpace);
  LastToolboxError = kNotEnoughStackSpace;
}

void AlertAccessDenied() {
  uint8_t text[256];
  JoinAccessTexts(5, 6, text);
  AlertWithPString(text, nullptr);
  GetToolboxHost().SetLanguageLastError(kAccessDenied);
}

void AlertMenuAccessDenied() {
  uint8_t text[256];
  JoinAccessTexts(5, 7, text);
  AlertWithPString(text, nullptr);
}

void AlertNoIcon(const mosa::VString& message, bool messageIsXliffKey, const mosa::VString* title) {
  VZkDialog* dialog = CreateForm("NoIconQuickAlert", nullptr);
  if (dialog == nullptr) return;
  dialog->SetTextVariable(mosa::VString("mess0"), messageIsXliffKey ? LocalizeXliffKey(message) : message, 1);
  dialog->OpenWithStyle(1, nullptr, 0, 0);
  if (title != nullptr) dialog->SetTitle(*title);
  dialog->RunModal();
  VZkDialog::CloseAndRelease(&dialog, 0);
}

// ---- Questions

bool ConfirmWithMessage(const mosa::VString& messageKey, WindowRef window) {
  VZkDialog* dialog = CreateForm("areyousur", nullptr);
  if (dialog == nullptr) return false;
  if (!messageKey.IsEmpty()) {
    std::string key = messageKey.ToUTF8();
    dialog->SetTextVariable(mosa::VString("mess0"), GetLocalizedStringByKey(messageKey, key.c_str()), 1);
  }
  dialog->OpenWithStyle(1, window, 0, 0);
  dialog->RunModal();
  // Callers go on with the confirmed operation on true: true means accepted.
  bool accepted = !dialog->IsCancelled();
  VZkDialog::CloseAndRelease(&dialog, 0);
  return accepted;
}

bool AskForText(const mosa::VString& message, mosa::VString& text, const mosa::VString* okTitle,
                const mosa::VString* cancelTitle, WindowRef window) {
  VZkDialog* dialog = CreateForm("Ask2", nullptr);
  if (dialog == nullptr) return false;
  dialog->SetTextVariable(mosa::VString("mess0"), message, 1);
  dialog->SetTextVariable(mosa::VString("Ent0"), text, 1);
  if (VZkFormContext* context = dialog->GetFormContext()) {
    int32_t moved = context->FitButtonToTitle(mosa::VString("bOK"), okTitle, 0);
    context->FitButtonToTitle(mosa::VString("bCancel"), cancelTitle, moved);
  }
  dialog->OpenWithStyle(1, window, 0, 0);
  dialog->RunModal();
  dialog->GetTextVariable(mosa::VString("Ent0"), text, 1);
  bool accepted = !dialog->IsCancelled();
  VZkDialog::CloseAndRelease(&dialog, 0);
  return accepted;
}

bool AskTextWithComment(const mosa::VString& title, const mosa::VString& comment, mosa::VString& text,
                        WindowRef window) {
  VZkDialog* dialog = CreateForm("os_request", nullptr);
  if (dialog == nullptr) return false;
  dialog->SetTextVariable(mosa::VString("os_title"), title, 1);
  dialog->SetTextVariable(mosa::VString("os_request"), text, 1);
  dialog->SetTextVariable(mosa::VString("os_comment"), comment, 1);
  dialog->OpenWithStyle(1, window, 0, 0);
  dialog->RunModal();
  // The entered text replaces the caller's only when the user accepted.
  bool accepted = !dialog->IsCancelled();
  if (accepted) dialog->GetTextVariable(mosa::VString("os_request"), text, 1);
  VZkDialog::CloseAndRelease(&dialog, 0);
  return accepted;
}

bool AskOkCancelInWindow(WindowRef window, const mosa::VString& message) {
  IDialogContextRuntime& runtime = GetDialogContextRuntime();
  VDialogContext* context = runtime.NewDialogContext(window);
  if (context == nullptr) return false;
  runtime.SetDialogTextVariable(context, "mess0", message);
  int16_t cancelled = RunOldStyleDialog(runtime, context, "daccord");
  runtime.DisposeDialogContext(context);
  return cancelled == 0;
}

bool AskOkCancelPString(WindowRef window, const uint8_t* message) {
  return AskOkCancelInWindow(window, message != nullptr ? PStringToVString(message) : mosa::VString());
}

bool AskOkCancelLocalized(WindowRef window, int16_t listId, int16_t item,
                          std::initializer_list<VStringArgument> arguments) {
  mosa::VString format;
  GetLocalizedSTRString(listId, item, format);
  VText text;
  text.FromCFString(format);
  text.ReplaceArguments(0, arguments);
  std::unique_ptr<mosa::VString> message(text.CreateCFString());
  return AskOkCancelInWindow(window, message ? *message : format);
}

void AskForTextInWindow(const uint8_t* message, uint8_t* text, WindowRef window) {
  static const uint8_t kEmpty[1] = {0};
  if (text == nullptr) return;
  IDialogContextRuntime& runtime = GetDialogContextRuntime();
  VDialogContext* context = runtime.NewDialogContext(window);
  if (context == nullptr) {
    RequestCancelled = 1;
    return;
  }
  runtime.SetDialogStringVariable(context, "Ent0", text);
  runtime.SetDialogStringVariable(context, "mess0", message != nullptr ? message : kEmpty);
  int16_t cancelled = RunOldStyleDialog(runtime, context, "Ask2");
  uint8_t entered[256];
  runtime.GetDialogStringVariable(context, "Ent0", entered);
  std::memcpy(text, entered, size_t(entered[0]) + 1);
  RequestCancelled = cancelled != 0 ? 1 : 0;
  runtime.DisposeDialogContext(context);
}

void AskForPString(const uint8_t* message, uint8_t* destination, WindowRef window) {
  if (destination == nullptr) return;
  destination[0] = 0;
  uint8_t shortMessage[81];
  const uint8_t* shown = message;
  if (message != nullptr && message[0] > 80) {  // at most 80 characters
    SetPString(shortMessage, message + 1, message[0], 80);
    shown = shortMessage;
  }
  AskForTextInWindow(shown, destination, window);
}

}  // namespace oldmosa
