// Project methods of a web request, run in the web process's language context.
#include "server/web/WebLanguageRuntime.h"

#include "design/structure/MethodInfo.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueCell.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "server/web/VWebServer.h"

VDBLanguageContext* VWebLanguage_Runtime::CurrentContext() {
  taskuser* record = GetCurrentProcessRecord();
  return record != nullptr ? record->languageContext : nullptr;
}

bool VWebLanguage_Runtime::HasLanguageContext() { return CurrentContext() != nullptr; }

bool VWebLanguage_Runtime::HasDatabaseMethod(int16_t number) {
  IWebServerHost* host = GetWebServer().GetHost();
  return host != nullptr && host->HasDatabaseMethod(number);
}

VMethodInfo* VWebLanguage_Runtime::RetainWebMethod(VDBLanguageContext* context, const mosa::VString& name) {
  if (context == nullptr || name.IsEmpty()) return nullptr;
  VMethodInfo* method = GetLanguageRuntimeHost().GetMethodInfoByName(context->GetRoot()->GetDatabase(), name);
  if (method == nullptr) return nullptr;
  // Only methods given the web attribute, with code, may be called by a URL.
  if (method->GetRecord().web == 0 || method->IsDeleted() || !method->HasCodeResource()) {
    method->Release();
    return nullptr;
  }
  return method;
}

bool VWebLanguage_Runtime::IsWebMethod(const mosa::VString& name) {
  VMethodInfo* method = RetainWebMethod(CurrentContext(), name);
  if (method == nullptr) return false;
  method->Release();
  return true;
}

bool VWebLanguage_Runtime::RunProjectMethod(const mosa::VString& name, const mosa::VString& parameter) {
  VDBLanguageContext* context = CurrentContext();
  VMethodInfo* method = RetainWebMethod(context, name);
  if (method == nullptr) return false;
  ValueCell cells[2];
  cells[0].MarkUndefined();
  SetUnicodeTextValue(parameter, cells[1]);
  const int16_t error = ExecuteProjectMethod(context, method, 1, cells, nullptr, nullptr, 0, 0);
  for (ValueCell& cell : cells) ClearValueCell(cell);
  method->Release();
  return error == 0;
}

void VWebLanguage_Runtime::RunCompilerWeb() {
  VDBLanguageContext* context = CurrentContext();
  if (context == nullptr) return;
  VMethodInfo* method =
      GetLanguageRuntimeHost().GetMethodInfoByName(context->GetRoot()->GetDatabase(), mosa::VString("compiler_web"));
  if (method == nullptr) return;
  ExecuteProjectMethod(context, method, 0, nullptr, nullptr, nullptr, 0, 0);
  method->Release();
}
