// Project methods of a web request, page tag expressions and form fields, run in the web
// process's language context.
#include "server/web/WebLanguageRuntime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "design/structure/MethodInfo.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/DebugLog.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/LanguageProcesses.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueCell.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/text/FormulaChecks.h"
#include "language/values/text/TokenText.h"
#include "language/values/text/ValueDisplayText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/graphics/VPicture.h"
#include "server/web/VWebServer.h"
#include "server/web/WebAuthentication.h"
#include "server/web/WebResponseHelpers.h"

namespace {

// The web response each process answers, by process record.
std::mutex gResponsesMutex;
std::map<const void*, VWebResponseRef*> gResponses;

// Tag expressions and form-part names longer than this are refused.
constexpr size_t kMaxExpressionBytes = 32000;

IWebPasswordDirectory* RuntimePasswordDirectory() {
  IWebServerHost* host = GetWebServer().GetHost();
  return host != nullptr ? host->GetPasswordDirectory() : nullptr;
}

std::string RealText(double value) {
  char buffer[64];
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
  else
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// The text through the display conversion of a length-prefixed string (dates and times).
void StoreByDisplayText(const mosa::VString& text, ValueCell& cell) {
  uint8_t pstring[256];
  VStringToPascalString(text, pstring, 81);
  TextToValueCell(pstring, cell, kDisplayWholeValue);
}

// Evaluates formula text in the context without showing errors; the result cell is the
// caller's to clear. False when the text does not parse or the evaluation fails.
bool EvaluateFormula(VDBLanguageContext* context, const std::string& expression, ValueCell& result) {
  result.MarkUndefined();
  if (context == nullptr || expression.empty() || expression.size() > kMaxExpressionBytes) return false;
  mosa::VString source;
  source.FromUTF8(expression);
  TokenizedCode code = ParseFormulaText(nullptr, source, context->GetRoot()->GetDatabase(), true, false);
  if (code == nullptr) return false;
  const int16_t error = EvaluateInFormQuietly(context, nullptr, code, &result);
  DisposeHandle(code);
  return error == 0;
}

}  // namespace

void WebValueCellToText(const ValueCell& cell, mosa::VString& out) {
  out.Clear();
  switch (cell.Kind()) {
    case kValueString:
    case kValueText:
    case kValueFixedString:
    case kValueUnicode:
    case kValueDate:
    case kValueTime:
    case kValueBlob:
      ValueCellToText(cell, kDisplayWholeValue, out, 0, nullptr);
      break;
    case kValueReal:
      out = mosa::VString(RealText(cell.real.value).c_str());
      break;
    case kValueBoolean:
      out.AppendLong(cell.boolean.value != 0 ? 1 : 0);
      break;
    case kValueInteger:
      out.AppendLong(cell.integer.value);
      break;
    case kValueLong:
      out.AppendLong(cell.longint.value);
      break;
    case kValueLong8:
      out = mosa::VString(std::to_string(cell.long8.value).c_str());
      break;
    case kValueRealArray: case kValueIntegerArray: case kValueLongArray: case kValueDateArray:
    case kValueTextArray: case kValuePictureArray: case kValuePointerArray: case kValueStringArray:
    case kValueBooleanArray: case kValueLong8Array: case kValueBlobArray: case kValueTimeArray:
    case kValueUnicodeArray: case kValueArray2D:
      out.AppendLong(cell.array.current);
      break;
    default:
      break;
  }
}

void WebTextToValueCell(const mosa::VString& text, ValueCell& cell) {
  const std::string utf8 = text.ToUTF8();
  switch (cell.Kind()) {
    case kValueReal:
      cell.real.value = std::strtod(utf8.c_str(), nullptr);
      break;
    case kValueText: {
      Handle handle = nullptr;
      ClearValueCell(cell);
      InitValueCell(kValueText, 0, cell);
      if (VStringToTextHandle(text, &handle) == 0 && handle != nullptr) SetTextFromHandle(handle, TextOf(cell));
      if (handle != nullptr) DisposeHandle(handle);
      break;
    }
    case kValueDate:
    case kValueTime:
    case kValueFixedString:
    case kValueString:
      StoreByDisplayText(text, cell);
      break;
    case kValueBoolean: {
      std::string lower = utf8;
      for (char& c : lower) c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
      cell.boolean.value = lower == "0" || lower == "false" ? 0 : 1;
      break;
    }
    case kValueInteger:
      cell.integer.value = int16_t(std::strtol(utf8.c_str(), nullptr, 10));
      break;
    case kValueLong:
      cell.longint.value = int32_t(std::strtol(utf8.c_str(), nullptr, 10));
      break;
    case kValueLong8:
      cell.long8.value = std::strtoll(utf8.c_str(), nullptr, 10);
      break;
    default:
      ClearValueCell(cell);
      SetUnicodeTextValue(text, cell);
      break;
  }
}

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

bool VWebLanguage_Runtime::RunDatabaseMethod(int16_t number, const mosa::VString (&parameters)[6], bool* verdict) {
  IWebServerHost* host = GetWebServer().GetHost();
  taskuser* record = GetCurrentProcessRecord();
  if (verdict != nullptr) *verdict = false;
  if (host == nullptr || record == nullptr || record->languageContext == nullptr) return false;
  ValueCell cells[7];
  if (verdict != nullptr) {
    InitValueCell(kValueBoolean, 0, cells[0]);
    cells[0].boolean.value = 1;
  }
  for (int i = 0; i < 6; ++i) SetUnicodeTextValue(parameters[i], cells[i + 1]);
  const int16_t error = host->RunDatabaseMethodWithParameters(record, number, 6, cells);
  if (verdict != nullptr) *verdict = error == 0 && cells[0].Kind() == kValueBoolean && cells[0].boolean.value != 0;
  for (ValueCell& cell : cells) ClearValueCell(cell);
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

void VWebLanguage_Runtime::SetWebResponse(VWebResponseRef* response) {
  const void* key = GetCurrentProcessRecord();
  std::lock_guard<std::mutex> lock(gResponsesMutex);
  if (response != nullptr) gResponses[key] = response;
  else gResponses.erase(key);
}

VWebResponseRef* VWebLanguage_Runtime::GetCurrentWebResponse() {
  const void* key = GetCurrentProcessRecord();
  std::lock_guard<std::mutex> lock(gResponsesMutex);
  auto found = gResponses.find(key);
  return found != gResponses.end() ? found->second : nullptr;
}

void VWebLanguage_Runtime::LoginToken(VSecurityToken_Zk* token) {
  if (IWebPasswordDirectory* directory = RuntimePasswordDirectory()) directory->LoginToken(token);
}

void VWebLanguage_Runtime::SetOK(bool ok) {
  if (VDBLanguageContext* context = CurrentContext()) context->SetOKVariable(ok ? 1 : 0);
}

bool VWebLanguage_Runtime::AssignFormVariable(const mosa::VString& name, const mosa::VString& text,
                                              const std::string& blobText) {
  VDBLanguageContext* context = CurrentContext();
  if (context == nullptr || name.IsEmpty() || name.GetLength() > 255) return false;
  // Only a process or interprocess variable named alone is assigned.
  uint8_t variable[256] = {0};
  const uint8_t type = ParseSingleItemFormula(context->GetRoot()->GetDatabase(), name, variable, sizeof variable);
  uint8_t scope = 0;
  if (type == kTokenProcessVariable) scope = 1;
  else if (type == kTokenInterprocessVariable) scope = 2;
  if (scope == 0 || variable[0] == 0) return false;
  VDataSource_variable source(context, scope, variable, 0);
  int16_t width = 0;
  const uint8_t kind = source.GetKind(&width);
  ValueCell cell;
  switch (kind) {
    case kValueBlob:
      return source.SetBlobBytes(blobText.data(), int32_t(std::min<size_t>(blobText.size(), INT32_MAX))) == 0;
    case kValueReal: case kValueBoolean: case kValueInteger: case kValueLong: case kValueLong8:
    case kValueDate: case kValueTime: {
      InitValueCell(kind, 0, cell);
      WebTextToValueCell(text, cell);
      const int32_t error = source.SetValue(cell, 0);
      ClearValueCell(cell);
      return error == 0;
    }
    default:
      return source.SetString(text) == 0;
  }
}

bool VWebLanguage_Runtime::ReadPictureVariable(const mosa::VString& name, bool interprocess, std::string& bytes,
                                               mosa::VString& mimeType) {
  VDBLanguageContext* context = CurrentContext();
  if (context == nullptr || name.IsEmpty() || name.GetLength() > 31) return false;
  VDataSource_variable source(context, interprocess ? uint8_t(2) : uint8_t(1), name, 0);
  int16_t width = 0;
  if (source.GetKind(&width) != kValuePicture) return false;
  mosa::VPicture picture;
  return source.GetPicture(picture) == 0 && EncodePictureForWeb(picture, std::string(), bytes, mimeType);
}

bool VWebLanguage_Runtime::ReadPictureField(int16_t table, int16_t field, int32_t record, std::string& bytes,
                                            mosa::VString& mimeType) {
  VDBLanguageContext* context = CurrentContext();
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  oldmosa::VZkDatabase* database = context != nullptr ? context->GetRoot()->GetDatabase() : nullptr;
  if (base == nullptr || database == nullptr || table <= 0 || field <= 0 || record < 0) return false;
  oldmosa::VDBZkTableProxy* proxy = database->GetTableProxy(table);
  // Pictures of a table go only to a user who may read it.
  if (proxy == nullptr || !MayAccessTable(table, TableAccess::kRead)) return false;
  VDBTableContext* records = base->GetTableContext(proxy, true);
  if (records == nullptr) return false;
  // Picture fields read as type 3 (10 as a value kind).
  int16_t length = 0;
  const uint8_t type = records->GetFieldType(field, &length);
  if (type != kValueOldPicture && type != kValuePicture) return false;
  if (!records->GotoRecord(record, 0) || records->GetCurrentRecordNumber() != record) return false;
  bool sent = false;
  if (VDBRecord* current = records->GetCurrentRecord()) {
    mosa::VValueSingle* value = nullptr;
    bool owned = false;
    if (current->GetFieldVValue(field, false, &value, &owned) == 0 && value != nullptr) {
      // The engine keeps pictures as their bytes (the picture's blob form or a picture file).
      if (auto* picture = dynamic_cast<mosa::VPicture*>(value)) {
        sent = EncodePictureForWeb(*picture, std::string(), bytes, mimeType);
      } else if (auto* blob = dynamic_cast<mosa::VBlob*>(value)) {
        const int64_t size = blob->GetSize();
        std::string stored(size_t(std::max<int64_t>(size, 0)), '\0');
        if (size > 0 && blob->GetData(stored.data(), size) == mosa::VE_OK) {
          mosa::VPicture read;
          read.FromBytes(stored.data(), size);
          sent = EncodePictureForWeb(read, std::string(), bytes, mimeType);
        }
      }
      if (owned) delete value;
    }
  }
  records->UnloadRecord(false);
  return sent;
}

bool VWebLanguage_Runtime::EvaluateText(const std::string& expression, std::string& text, std::string& message) {
  text.clear();
  message.clear();
  ValueCell result;
  const bool ok = EvaluateFormula(CurrentContext(), expression, result) && result.Kind() != kValueUndefined;
  if (ok) {
    mosa::VString value;
    WebValueCellToText(result, value);
    text = value.ToUTF8();
  }
  ClearValueCell(result);
  return ok;
}

bool VWebLanguage_Runtime::EvaluateBoolean(const std::string& expression, bool& value) {
  ValueCell result;
  const bool ok = EvaluateFormula(CurrentContext(), expression, result) && result.Kind() == kValueBoolean;
  if (ok) value = result.boolean.value != 0;
  ClearValueCell(result);
  return ok;
}

std::string VWebLanguage_Runtime::CallURLMethod(const std::string& url) {
  mosa::VString text, source;
  source.FromUTF8(url);
  ExecuteURLMethod(this, source, &text);
  return text.ToUTF8();
}

std::string VWebLanguage_Runtime::GetMessage(int16_t list, int16_t item) {
  IWebServerHost* host = GetWebServer().GetHost();
  return host != nullptr ? host->GetListString(list, item).ToUTF8() : std::string();
}

bool VWebLanguageErrorHost::CurrentProcessHasWebReply() {
  return VWebLanguage_Runtime::GetCurrentWebResponse() != nullptr;
}

void VWebLanguageErrorHost::SendWebErrorDocument(const std::string& xml) {
  if (VWebResponseRef* response = VWebLanguage_Runtime::GetCurrentWebResponse())
    response->With([&xml](IHTTPResponse* r) { SendWebErrorPage(r, xml); });
}

int16_t ExecuteURLMethod(VWebLanguage_Runtime* language, const mosa::VString& url, mosa::VString* resultText) {
  enum class Reason { kNone, kNotFound, kNotAllowed };
  VDBLanguageContext* context = nullptr;
  if (taskuser* record = GetCurrentProcessRecord()) context = record->languageContext;
  if (language == nullptr || context == nullptr) return -43;
  Reason reason = Reason::kNone;
  int16_t answer = 0;
  LanguageErrorNumber = 0;
  // A request's call is authenticated as the request is, with the URL as $1.
  if (VWebResponseRef* response = VWebLanguage_Runtime::GetCurrentWebResponse()) {
    std::string rawURL;
    response->With([&rawURL](IHTTPResponse* r) { rawURL = r->GetRawURL().ToUTF8(); });
    DebugLogWebAuthentication(context, rawURL);
    const mosa::VError authenticated = AuthenticateURLMethodCall(language, response, url);
    DebugLogWebAuthenticationEnd(context);
    if (authenticated != mosa::VE_OK) {
      reason = Reason::kNotAllowed;
      answer = -43;
    }
  }
  if (reason == Reason::kNone) {
    std::string name, parameter;
    if (ParseURLMethodCall(url.ToUTF8(), name, parameter) != 0) {
      answer = -43;
      // A name holding "@" is not found; an empty prefix or name has no reason.
      std::string withoutAt = url.ToUTF8();
      std::replace(withoutAt.begin(), withoutAt.end(), '@', 'a');
      if (ParseURLMethodCall(withoutAt, name, parameter) == 0) reason = Reason::kNotFound;
    } else if (VMethodInfo* method = language->RetainWebMethod(context, mosa::VString(name.c_str()))) {
      ValueCell cells[2];
      SetUnicodeTextValue(mosa::VString(), cells[0]);
      SetUnicodeTextValue(mosa::VString(parameter.c_str()), cells[1]);
      ExecuteProjectMethod(context, method, 1, cells, nullptr, nullptr, 0, 0);
      if (LanguageErrorNumber == 0 && resultText != nullptr) WebValueCellToText(cells[0], *resultText);
      for (ValueCell& cell : cells) ClearValueCell(cell);
      method->Release();
    } else {
      answer = -43;
      reason = Reason::kNotFound;
    }
    language->LoginToken(nullptr);
  }
  if (resultText != nullptr && (LanguageErrorNumber != 0 || reason != Reason::kNone)) {
    std::string text = "<!--" + url.ToUTF8() + "--> : ";
    if (LanguageErrorNumber > 0) text += language->GetMessage(29, LanguageErrorNumber);
    else if (LanguageErrorNumber != 0) text += language->GetMessage(90, 1) + std::to_string(LanguageErrorNumber);
    if (reason == Reason::kNotFound) text += language->GetMessage(29, 21);
    else if (reason == Reason::kNotAllowed) text += language->GetMessage(90, 31);
    resultText->FromUTF8(text);
  }
  if (LanguageErrorNumber == -1000) LanguageErrorNumber = 0;
  return answer;
}
