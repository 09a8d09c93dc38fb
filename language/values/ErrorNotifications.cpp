// Small system notifications for errors met where no dialog can be shown.
#include "language/values/ErrorNotifications.h"

#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/values/LanguageErrorHost.h"
#include "platform/mosa/ui/VAlert.h"

using mosa::VString;

void ILanguageErrorHost::DisplayNotification(const VString& text, bool urgent) {
  mosa::VAlert::Log(std::string(urgent ? "urgent notification: " : "notification: ") + text.ToUTF8());
}

void ShowSystemNotification(const VString& text, bool urgent) {
  if (text.IsEmpty()) return;
  ILanguageErrorHost& host = GetLanguageErrorHost();
  if (oldmosa::GetToolboxHost().IsApplicationInBackground()) host.RequestUserAttention(urgent);
  host.DisplayNotification(text, urgent);
}

void ShowLocalizedNotification(int16_t list, int16_t item, bool urgent) {
  VString text;
  oldmosa::GetLocalizedSTRString(list, item, text);
  ShowSystemNotification(text, urgent);
}

void ShowMethodErrorNotification(int32_t method, int32_t code) {
  if (code == 0) return;
  VString error;
  if (code >= 1001)
    oldmosa::GetLocalizedSTRString(35, int16_t(code - 1000), error);
  else if (code >= 1)
    oldmosa::GetLocalizedSTRString(29, int16_t(code), error);
  else if (code < -20000)
    oldmosa::GetLocalizedSTRString(159, int16_t(-code - 20000), error);
  else
    error.AppendLong(code);
  VString name;
  GetLanguageErrorHost().GetMethodName(method, name);
  VString text;
  oldmosa::GetLocalizedSTRString(100, 11, text);
  text.Exchange(VString("^0"), error, 1, 1);
  text.Exchange(VString("^1"), name, 1, 1);
  ShowSystemNotification(text, true);
}
