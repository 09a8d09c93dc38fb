// Handling of pending language errors: dialog, log file and web error document.
#include "language/values/LanguageErrorHandler.h"

#include "core/base/system/ToolboxHost.h"
#include "platform/mosa/xml/VBundleInfo.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/base/system/ToolboxServices.h"
#include "core/base/system/ZkDialog.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/LanguageErrors.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/ui/VAlert.h"

using mosa::VString;

namespace {

// ---- Host

ILanguageErrorHost gDefaultHost;
ILanguageErrorHost* gHost = nullptr;

// ---- Ignored errors

std::mutex& IgnoredMutex() {
  static std::mutex m;
  return m;
}
std::set<std::u16string>& IgnoredErrors() {
  static auto* set = new std::set<std::u16string>();
  return *set;
}
bool IsIgnored(const VString& key) {
  std::lock_guard<std::mutex> lock(IgnoredMutex());
  return IgnoredErrors().count(std::u16string(key.View())) != 0;
}
void Ignore(const VString& key) {
  std::lock_guard<std::mutex> lock(IgnoredMutex());
  IgnoredErrors().insert(std::u16string(key.View()));
}

// ---- Error log

constexpr size_t kMaxLogText = 4095;

std::mutex& LogMutex() {
  static std::mutex m;
  return m;
}
bool gLogResolved = false;
std::string gLogPath;

// At most 4095 bytes, never ending inside a UTF-8 sequence.
std::string LogText(const VString& text) {
  std::string s = text.ToUTF8();
  if (s.size() <= kMaxLogText) return s;
  size_t n = kMaxLogText;
  while (n > 0 && (uint8_t(s[n]) & 0xC0) == 0x80) --n;
  s.resize(n);
  return s;
}

// The key's value joined to the bundle's folder, every link resolved; the file itself may not
// exist yet, then its folder is resolved. Empty when resolution fails.
std::string ResolveLogPath() {
  std::string name;
  ILanguageErrorHost& host = GetLanguageErrorHost();
  if (!host.GetBundleInfoString("ErrorLogFileName", name) || name.empty()) return std::string();
  if (name.size() > kMaxLogText) return std::string();
  std::string joined = name;
  if (name[0] != '/') {
    std::string folder = host.GetBundleParentFolder();
    if (folder.empty()) return std::string();
    joined = folder + (folder.back() == '/' ? "" : "/") + name;
  }
  char resolved[PATH_MAX];
  if (realpath(joined.c_str(), resolved) != nullptr) return resolved;
  size_t slash = joined.find_last_of('/');
  std::string leaf = joined.substr(slash + 1);
  std::string parent = slash == 0 ? "/" : joined.substr(0, slash);
  if (leaf.empty() || leaf == "." || leaf == "..") return std::string();
  if (realpath(parent.c_str(), resolved) == nullptr) return std::string();
  std::string path = resolved;
  if (path.back() != '/') path += '/';
  return path + leaf;
}

// ---- XML

std::string XmlText(const VString& text) {
  VString escaped = text;
  escaped.TranscodeToXML();
  return escaped.ToUTF8();
}

std::string ComponentText(mosa::OsType c) {
  std::string s;
  for (int shift = 24; shift >= 0; shift -= 8) s += char((c >> shift) & 0xFF);
  return s;
}

int32_t TaskNumber(const VString& taskName) {
  std::string s = taskName.ToUTF8();
  size_t end = s.size();
  size_t begin = end;
  while (begin > 0 && s[begin - 1] >= '0' && s[begin - 1] <= '9' && end - begin < 9) --begin;
  return begin == end ? 0 : std::atoi(s.c_str() + begin);
}

// ---- Dialog

void SetErrorVariables(oldmosa::IDialogContextRuntime& runtime, oldmosa::VDialogContext* dialog,
                       const mosa::VErrorContext& errors) {
  std::vector<VString> components, strings, descriptions, actions, locations, tasks, dumps;
  std::vector<int32_t> codes, natives, taskIds;
  static const char* const kTextArrays[] = {"Error_errorComponent", "Error_errorString", "Error_errorDescription",
                                           "Error_actionDescription", "Error_location", "Error_taskName",
                                           "Error_dump"};
  static const char* const kLongArrays[] = {"Error_errorCode", "Error_errorNativeCode", "Error_taskID"};
  for (const char* name : kTextArrays) runtime.SetDialogTextArray(dialog, name, {});
  for (const char* name : kLongArrays) runtime.SetDialogLongArray(dialog, name, {});
  for (const mosa::VErrorBase* error : errors.GetErrorStack()) {
    VString text;
    components.push_back(VString(ComponentText(error->GetComponent()).c_str()));
    codes.push_back(error->GetNumber());
    natives.push_back(error->GetNativeError());
    strings.push_back(error->GetErrorString(text));
    descriptions.push_back(error->GetErrorDescription(text));
    actions.push_back(error->GetActionDescription(text));
    locations.push_back(error->GetLocation(text));
    tasks.push_back(error->GetTaskName(text));
    taskIds.push_back(TaskNumber(text));
    dumps.push_back(error->DumpToString(text));
  }
  runtime.SetDialogTextArray(dialog, "Error_errorComponent", components);
  runtime.SetDialogLongArray(dialog, "Error_errorCode", codes);
  runtime.SetDialogLongArray(dialog, "Error_errorNativeCode", natives);
  runtime.SetDialogTextArray(dialog, "Error_errorString", strings);
  runtime.SetDialogTextArray(dialog, "Error_errorDescription", descriptions);
  runtime.SetDialogTextArray(dialog, "Error_actionDescription", actions);
  runtime.SetDialogTextArray(dialog, "Error_location", locations);
  runtime.SetDialogTextArray(dialog, "Error_taskName", tasks);
  runtime.SetDialogLongArray(dialog, "Error_taskID", taskIds);
  runtime.SetDialogTextArray(dialog, "Error_dump", dumps);
}

}  // namespace

ILanguageErrorHost& GetLanguageErrorHost() { return gHost != nullptr ? *gHost : gDefaultHost; }
void SetLanguageErrorHost(ILanguageErrorHost* host) { gHost = host; }

void ClearIgnoredLanguageErrors() {
  std::lock_guard<std::mutex> lock(IgnoredMutex());
  IgnoredErrors().clear();
}

void ResetErrorLog() {
  std::lock_guard<std::mutex> lock(LogMutex());
  gLogResolved = false;
  gLogPath.clear();
}

void WriteErrorLogEntry(const VString& description, const VString& action, const VString& location,
                        int32_t line) {
  std::lock_guard<std::mutex> lock(LogMutex());
  if (!gLogResolved) {
    gLogResolved = true;
    gLogPath = ResolveLogPath();
  }
  if (gLogPath.empty()) return;
  FILE* file = std::fopen(gLogPath.c_str(), "a");
  if (file == nullptr) {
    std::fprintf(stderr, "Zk can't open error log file at %s\n", gLogPath.c_str());
    gLogPath.clear();
    return;
  }
  char date[256];
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (std::strftime(date, sizeof date, "%A, %B %d, %Y %I:%M:%S %p", &local) == 0) date[0] = 0;
  std::fprintf(file, "date: %s\n", date);
  if (!description.IsEmpty()) std::fprintf(file, "error: %s\n", LogText(description).c_str());
  if (!action.IsEmpty()) std::fprintf(file, "action: %s\n", LogText(action).c_str());
  if (!location.IsEmpty()) std::fprintf(file, "location: %s, line %d\n", LogText(location).c_str(), int(line));
  std::fputs("\n", file);
  std::fclose(file);
}

void WriteWebErrorDocument(ILanguageErrorContext* context, const VString& description, const VString& action,
                           const VString& codeText, const mosa::VErrorContext& errors) {
  VString method;
  int32_t line = 0;
  if (context != nullptr) context->GetRunningLocation(method, line);
  VString stamp;
  mosa::VTime::Now().GetString(stamp);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<error>\n";
  xml += "<method>" + XmlText(method) + "</method>\n";
  xml += "<line>" + std::to_string(line) + "</line>\n";
  xml += "<contents>" + XmlText(description) + "</contents>\n";
  xml += "<description>[" + XmlText(stamp) + "] " + (action.IsEmpty() ? std::string() : XmlText(codeText)) +
         "</description>\n";
  xml += "<error_stack>\n";
  for (const mosa::VErrorBase* error : errors.GetErrorStack()) {
    VString text;
    xml += "<frame component=\"" + XmlText(VString(ComponentText(error->GetComponent()).c_str())) + "\"";
    xml += " error=\"" + XmlText(error->GetErrorString(text)) + "\"";
    xml += " error_description=\"" + XmlText(error->GetErrorDescription(text)) + "\"";
    xml += " action_description=\"" + XmlText(error->GetActionDescription(text)) + "\"";
    xml += " location=\"" + XmlText(error->GetLocation(text)) + "\"";
    xml += " task_name=\"" + XmlText(error->GetTaskName(text)) + "\">";
    xml += XmlText(error->DumpToString(text)) + "</frame>\n";
  }
  xml += "</error_stack>\n</error>\n";
  mosa::VErrorTaskContext::GetCurrent()->Flush();
  GetLanguageErrorHost().SendWebErrorDocument(xml);
}

int32_t HandleLanguageErrors(ILanguageErrorContext* context) {
  mosa::VErrorTaskContext* task = mosa::VErrorTaskContext::GetCurrent();
  if (task->GetLastContext()->IsEmpty()) return 1;
  ILanguageErrorHost& host = GetLanguageErrorHost();

  // The controller may refuse, and then may ask for the method to end.
  bool controllerAborts = false;
  if (host.HasController() && !host.ControllerMayHandleErrors(true, &controllerAborts)) {
    if (controllerAborts && context != nullptr) context->Abort(1);
    task->Flush();
    return 0;
  }

  mosa::VErrorContext errors;
  task->GetErrors(errors);
  task->Flush();
  if (host.CurrentProcessSuppressesErrors()) return 0;

  const mosa::VErrorBase* last = errors.GetLast();
  VString description, action, location, codeText;
  last->GetErrorDescription(description);
  last->GetActionDescription(action);
  int32_t line = 0;
  if (context != nullptr) context->GetRunningLocation(location, line);
  int32_t start = -1, end = -1;
  const auto* formula = dynamic_cast<const VErrorZk_formula*>(last);
  if (formula != nullptr && formula->HasFormula()) {
    codeText = formula->GetFormula();
    start = formula->GetStart();
    end = formula->GetEnd();
  } else if (context != nullptr && context->HasRunningBlock()) {
    context->GetRunningStatementText(codeText);
  }
  const char* formName = codeText.IsEmpty() ? "ErrorRuntime" : "s_mess";

  VString key = location;
  key.AppendCString(";").AppendLong(line).AppendCString(";").AppendString(description);
  if (IsIgnored(key)) return 0;

  if (host.CurrentProcessHasWebReply()) {
    WriteWebErrorDocument(context, description, action, codeText, errors);
    if (context != nullptr) context->Abort(0);
    return 0;
  }

  host.ChangeModalDialogCount(1);
  host.PrepareProcessForDialog();
  std::vector<WindowRef> windows;
  if (context != nullptr) windows = context->GetFormWindows();
  for (WindowRef window : windows) host.ChangeWindowDisableCount(window, 1);
  auto finish = [&] {
    for (WindowRef window : windows) host.ChangeWindowDisableCount(window, -1);
    host.ChangeModalDialogCount(-1);
    task->Flush();
    return 0;
  };
  if (!host.FindDialogForm(VString(formName))) return finish();

  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  oldmosa::VDialogContext* dialog = runtime.NewDialogContext(nullptr);
  WriteErrorLogEntry(description, action, location, line);
  runtime.SetDialogTextVariable(dialog, "Mess1", description);
  runtime.SetDialogTextVariable(dialog, "Mess2", action);
  runtime.SetDialogTextVariable(dialog, "MESS_Location", location);
  runtime.SetDialogLongVariable(dialog, "MESS_LocationLine", line);
  runtime.SetDialogLongVariable(dialog, "MESS_Lon_WindowHeight", 0);
  runtime.SetDialogBooleanVariable(dialog, "MESS_Boo_ExpandBtnState", false);
  SetErrorVariables(runtime, dialog, errors);
  bool canTrace = context != nullptr && context->CanTrace();
  runtime.SetDialogObjectEnabled(dialog, "bTrace", canTrace);
  runtime.SetDialogObjectEnabled(dialog, "bEdit",
                                 canTrace && host.UserMayDesign() && context->CanEditRunningMethod());
  runtime.SetDialogObjectEnabled(dialog, "bAbort", context != nullptr);
  runtime.SetDialogObjectVisible(dialog, "bDebug", false);
  if (!codeText.IsEmpty()) {
    runtime.SetDialogTextVariable(dialog, "Mes_C_mess1", codeText);
    runtime.SetDialogTextSelection(dialog, "Mes_C_mess1", start, end, 0xFF0000FFu);
  }
  oldmosa::GetToolboxHost().SetNextWindowLevel(6);
  if (!runtime.OpenDialogWindow(dialog, formName, Rect{}, 1, 5, 0)) {
    runtime.DisposeDialogContext(dialog);
    return finish();
  }

  for (;;) {
    uint8_t hit[256] = {0};
    int16_t cancelled = 0;
    bool ended = runtime.RunModalDialogStep(dialog, hit, &cancelled);
    std::string name(reinterpret_cast<const char*>(hit + 1), hit[0]);
    if (name == "bTrace") {
      if (context != nullptr) context->RequestTrace(2);
      break;
    }
    if (name == "bAbort") {
      if (context != nullptr) context->Abort(0);
      break;
    }
    if (name == "bContinue") {
      if (oldmosa::IsOptionKeyDown()) Ignore(key);
      break;
    }
    if (name == "bEdit") {
      if (context != nullptr) context->SetEditRequest();
      break;
    }
    if (name == "bDebug") {
      host.BreakIntoDebugger();
      break;
    }
    if (ended) break;
  }
  runtime.DisposeDialogContext(dialog);
  return finish();
}

bool ILanguageErrorHost::GetBundleInfoString(const char* key, std::string& value) {
  return mosa::GetMainBundleInfoString(key, value);
}

std::string ILanguageErrorHost::GetBundleParentFolder() { return mosa::GetMainBundleParentFolder(); }

void ILanguageErrorHost::BreakIntoDebugger() { mosa::VAlert::Log("debugger break requested by the error dialog"); }
