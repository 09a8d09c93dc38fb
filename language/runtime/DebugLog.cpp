#include "language/runtime/DebugLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/PluginCalls.h"
#include "language/values/ValueStorage.h"
#include "language/values/text/TokenText.h"
#include "language/values/text/ValueDisplayText.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

namespace {

IDebugLogHost gDefaultHost;
IDebugLogHost* gHost = &gDefaultHost;

int32_t gLevel = 0;
int64_t gStartTime = 0;
bool gLineOpen = false;
bool gOpenedBefore = false;

enum Timing { kTimingStart = 0, kTimingEnd = 1, kTimingNone = 2 };

class VDebugLogger {
 public:
  ~VDebugLogger() { Close(); }

  void Open() {
    if (fFile != nullptr) return;
    std::string folder = gHost->GetLogFolder();
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    fPath = folder + "ZkDebugLog_" + std::to_string(fFileNumber) + ".txt";
    bool again = gOpenedBefore;
    fFile = std::fopen(fPath.c_str(), again ? "a+" : "w");
    gOpenedBefore = true;
    if (fFile == nullptr) return;
    if (again) std::fputs("\r\n", fFile);
    char when[128] = {};
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%A, %B %d, %Y %I:%M:%S %p", &local);
    std::fprintf(fFile, "-- Startup on %s (%lld) --", when, static_cast<long long>(gStartTime));
    gLineOpen = true;
    std::fflush(fFile);
  }

  void Close() {
    if (fFile != nullptr) std::fclose(fFile);
    fFile = nullptr;
    gLineOpen = false;
  }

  bool HasFile() const { return fFile != nullptr; }

  void StartLine(bool withDepth) {
    if (fFile == nullptr) return;
    if (gLineOpen) EndLine(true, kTimingNone);
    gLineOpen = true;
    std::fprintf(fFile, "%lld p=%d puid=%d ", static_cast<long long>(gHost->GetCurrentTime() - gStartTime),
                 int(gHost->GetProcessNumber()), int(gHost->GetProcessUniqueId()));
    if (withDepth) std::fprintf(fFile, "\t(%d) ", int(gHost->GetMethodDepth()));
  }

  void Write(const std::string& text) {
    if (fFile != nullptr) std::fwrite(text.data(), 1, text.size(), fFile);
  }

  void EndLine(bool lineEnd, Timing timing) {
    if (fFile == nullptr) return;
    if (gLevel >= 4 && timing != kTimingNone) {
      int64_t counter = gHost->GetProfilingCounter();
      int32_t process = gHost->GetProcessNumber();
      int16_t& depth = fDepths[process];
      if (timing == kTimingStart) {
        ++depth;
        fStarts[Key(depth, process)] = counter;
      } else {
        auto found = fStarts.find(Key(depth, process));
        if (found != fStarts.end()) {
          int64_t frequency = gHost->GetProfilingFrequency();
          int64_t ms = frequency > 0 ? std::llabs(counter - found->second) * 1000 / frequency : 0;
          found->second = counter;
          if (ms == 0) {
            std::fputs(" < ms", fFile);
          } else {
            std::fprintf(fFile, " %lld ms", static_cast<long long>(ms));
          }
        }
        --depth;
      }
    }
    if (lineEnd) {
      std::fputs("\r\n", fFile);
      gLineOpen = false;
    }
    std::fflush(fFile);
  }

  void LogEnd(const char* name, const std::string* text) {
    if (gLineOpen) {
      Write(".");
      EndLine(true, kTimingEnd);
      RollIfLarge();
    } else if (name != nullptr) {
      StartLine(false);
      Write(std::string("end_") + name);
      if (text != nullptr) Write(": " + *text);
      EndLine(true, kTimingEnd);
    }
  }

  void RollIfLarge() {
    if (fFile == nullptr) return;
    long position = std::ftell(fFile);
    if (position > kDebugLogFileLimit) {
      Close();
      ++fFileNumber;
      Open();
    }
  }

  int32_t fFileNumber = 1;
  std::string fPath;

 private:
  static uint32_t Key(int16_t depth, int32_t process) { return uint32_t(uint16_t(depth)) | (uint32_t(process) << 16); }

  std::FILE* fFile = nullptr;
  std::map<int32_t, int16_t> fDepths;
  std::map<uint32_t, int64_t> fStarts;
};

std::unique_ptr<VDebugLogger> gLogger;

VDebugLogger& Logger() {
  if (!gLogger) gLogger = std::make_unique<VDebugLogger>();
  return *gLogger;
}

}  // namespace

std::string IDebugLogHost::GetLanguageSymbol(int32_t symbol) {
  switch (symbol) {
    case 12: return "$";
    case 39: return "<>";
    case 9: return "{";
    case 10: return "}";
    case 40: case 41: return "\"";
    default: return {};
  }
}

int64_t IDebugLogHost::GetCurrentTime() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
int64_t IDebugLogHost::GetProfilingCounter() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
int64_t IDebugLogHost::GetProfilingFrequency() {
  return std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
}

void SetDebugLogHost(IDebugLogHost* host) { gHost = host != nullptr ? host : &gDefaultHost; }

void SetDebugLogLevel(int32_t level) {
  gLevel = level;
  gStartTime = gHost->GetCurrentTime();
  if (gLogger && gLineOpen) gLogger->EndLine(true, kTimingNone);
  if (!PrepareDebugLog(nullptr)) return;
  VDebugLogger& logger = Logger();
  logger.StartLine(false);
  logger.Write("Log level: " + std::to_string(level));
  logger.EndLine(true, kTimingNone);
}

int32_t GetDebugLogLevel() { return gLevel; }

namespace {
std::mutex gCommandFilterMutex;
std::set<int32_t> gCommandFilter;

bool IsCommandFilteredOut(int32_t number) {
  std::lock_guard<std::mutex> lock(gCommandFilterMutex);
  return !gCommandFilter.empty() && gCommandFilter.count(number) == 0;
}
}  // namespace

void SetDebugLogCommandFilter(const std::set<int32_t>& commands) {
  std::lock_guard<std::mutex> lock(gCommandFilterMutex);
  gCommandFilter = commands;
}

std::set<int32_t> GetDebugLogCommandFilter() {
  std::lock_guard<std::mutex> lock(gCommandFilterMutex);
  return gCommandFilter;
}

void CloseDebugLog() {
  if (gLevel != 0 && gLogger) gLogger->Close();
  gLevel = 0;
}

bool PrepareDebugLog(VDBLanguageContext* context) {
  if (gLevel == 0 || !gHost->IsDatabaseOpen()) return false;
  if (context != nullptr && gHost->IsDialogDatabase(context)) return false;
  VDebugLogger& logger = Logger();
  logger.Open();
  return true;
}

namespace {

constexpr size_t kLogTextMax = 255;

std::string Cut(std::string text) {
  if (text.size() > kLogTextMax) text.resize(kLogTextMax);
  return text;
}

std::string ValueText(const ValueCell& cell, VDBLanguageContext* context, int32_t flags) {
  mosa::VString text;
  ValueCellToText(cell, kDisplayWholeValue, text, flags, context);
  return Cut(text.ToUTF8());
}

std::string ValueText(const ValueCell& cell, VDBLanguageContext* context);

// One parameter of a command as the log writes it.
std::string CommandParameterText(const ValueCell& cell, VDBLanguageContext* context) {
  if (GetAccessMark(cell) != kParameterReference) return ValueText(cell, context);
  TokenItem item;
  std::memcpy(item.bytes, cell.raw, sizeof item.bytes);
  if (item.Type() == kTokenProcessVariable) {
    std::string text;
    if (item.Scope() == kScopeLocal) text = gHost->GetLanguageSymbol(12);
    else if (item.Scope() == kScopeInterprocess) text = gHost->GetLanguageSymbol(39);
    text.append(reinterpret_cast<const char*>(item.Name() + 1), std::min<size_t>(item.Name()[0], kTokenNameMax));
    if (item.ElementIndex() >= 0)
      text += gHost->GetLanguageSymbol(9) + std::to_string(item.ElementIndex()) + gHost->GetLanguageSymbol(10);
    return Cut(text);
  }
  mosa::VString text;
  TokenItemToText(nullptr, item, text, nullptr, nullptr);
  return Cut(text.ToUTF8());
}

bool IsTableFormulaCommand(int32_t n) { return n == 48 || n == 70 || n == 73 || n == 108 || n == 207 || n == 300; }
bool IsQueryCommand(int32_t n) { return n == 48 || n == 207 || n == 277 || n == 341 || n == 644 || n == 942; }

std::string CommandParameters(const CommandCallBlock& call) {
  VDBLanguageContext* context = call.GetLanguageContext();
  if (IsTableFormulaCommand(call.number)) {
    std::string table, formula;
    if (!gHost->GetTableAndFormula(call, table, formula)) return {};
    if (call.number == 300 || gHost->RunsCompiled(context)) formula = "_tokenized_formula_";
    return "(" + Cut(table) + ";" + Cut(formula) + ")";
  }
  std::string text;
  for (int32_t n = 1; n <= call.count; ++n) {
    // The rest of a list passed unevaluated (code, position, 0) holds no cells.
    if (n + 2 <= call.count && call.parameters[n] != nullptr && uintptr_t(call.parameters[n]) < 65536 &&
        call.parameters[n + 1] == nullptr)
      break;
    const ValueCell* cell = call.Parameter(n);
    text += text.empty() ? "(" : ";";
    if (cell != nullptr) text += CommandParameterText(*cell, context);
  }
  if (!text.empty()) text += ")";
  return text;
}

std::string ValueText(const ValueCell& cell, VDBLanguageContext* context) {
  return ValueText(cell, context, kDisplayQuoted);
}

std::string SizeText(int64_t bytes) {
  return bytes < 10240 ? std::to_string(bytes) + " bytes" : std::to_string(bytes / 1024) + " KB";
}

// One plug-in argument by its kind.
std::string PluginArgumentText(PluginArgument& area, uint8_t kind, bool newer, VDBLanguageContext* context) {
  std::string quote = gHost->GetLanguageSymbol(40), close = gHost->GetLanguageSymbol(41);
  switch (kind) {
    case kPluginArgWord: return std::to_string(area.As<int16_t>());
    case kPluginArgLong: return std::to_string(area.As<int32_t>());
    case kPluginArgLong8: return std::to_string(area.As<int64_t>());
    case kPluginArgString:
    case kPluginArgText: {
      std::string text;
      if (newer) {
        const PA_Unistring& s = area.As<PA_Unistring>();
        if (s.chars != nullptr && s.length > 0)
          text = mosa::VString(reinterpret_cast<const UniChar*>(s.chars), size_t(s.length)).ToUTF8();
      } else if (kind == kPluginArgString) {
        text.assign(reinterpret_cast<const char*>(area.bytes + 1), area.bytes[0]);
      } else if (Handle h = area.As<PluginTextArgument>().handle; h != nullptr) {
        text.assign(*h, size_t(std::min<Size>(GetHandleSize(h), 255)));
      }
      return quote + Cut(text) + close;
    }
    case kPluginArgDate: {
      ValueCell cell;
      cell.SetKind(kValueDate);
      cell.date.value = area.As<DateValue>();
      return ValueText(cell, context, 0);
    }
    case kPluginArgTime: {
      ValueCell cell;
      cell.SetKind(kValueTime);
      cell.longint.value = area.As<int32_t>();
      return ValueText(cell, context, 0);
    }
    case kPluginArgDouble: {
      ValueCell cell;
      cell.SetKind(kValueReal);
      cell.real.value = area.As<double>();
      return ValueText(cell, context, 0);
    }
    case kPluginArgPicture: {
      mosa::VPicture* picture = newer ? area.As<mosa::VPicture*>() : nullptr;
      return SizeText(picture != nullptr ? picture->GetDataSize() : 0);
    }
    case kPluginArgBlob: {
      Handle h = area.As<Handle>();
      return SizeText(h != nullptr ? int64_t(GetHandleSize(h)) : 0);
    }
    case kPluginArgArray:
    case kPluginArgValue: return "array";
    default: return {};
  }
}

}  // namespace

void DebugLogCommand(const CommandCallBlock& call) {
  if (IsCommandFilteredOut(call.number)) return;
  if (!PrepareDebugLog(call.GetLanguageContext())) return;
  VDebugLogger& logger = Logger();
  logger.StartLine(true);
  logger.Write("cmd: " + gHost->GetCommandName(call.number));
  if (gLevel >= 3) logger.Write(CommandParameters(call));
  logger.EndLine(false, kTimingStart);
}

void DebugLogCommandEnd(const CommandCallBlock& call) {
  if (!gLogger || IsCommandFilteredOut(call.number)) return;
  VDBLanguageContext* context = call.GetLanguageContext();
  if (context != nullptr && gHost->IsDialogDatabase(context)) return;
  gLogger->LogEnd(nullptr, nullptr);
  if (gLevel >= 4 && IsQueryCommand(call.number)) {
    std::string description = gHost->GetLastQueryDescription(context);
    if (!description.empty()) {
      gLogger->StartLine(false);
      gLogger->Write(description);
      gLogger->EndLine(true, kTimingNone);
    }
  }
}

// ---- Methods, forms, objects, triggers, error and web methods

namespace {

// A record on a line of its own, no depth, timed from its start.
void TimedRecord(VDBLanguageContext* context, const std::string& text) {
  if (!PrepareDebugLog(context)) return;
  VDebugLogger& logger = Logger();
  logger.StartLine(false);
  logger.Write(text);
  logger.EndLine(true, kTimingStart);
}

void EndRecord(VDBLanguageContext* context, const char* name, const std::string* text) {
  if (!PrepareDebugLog(context)) return;
  Logger().LogEnd(name, text);
}

}  // namespace

void DebugLogMethodCall(VDBLanguageContext* context, const std::string& name, int32_t count,
                        const ValueCell* parameters) {
  if (!PrepareDebugLog(context)) return;
  std::string text = "meth: " + Cut(name);
  if (gLevel >= 3 && count > 0 && parameters != nullptr) {
    text += "(";
    for (int32_t i = 1; i <= count; ++i) {
      if (i > 1) text += ";";
      text += ValueText(parameters[i], context);
    }
    text += ")";
  }
  TimedRecord(context, text);
}

void DebugLogMethodEnd(VDBLanguageContext* context, const std::string& name) {
  std::string cut = Cut(name);
  EndRecord(context, "meth", &cut);
}

void DebugLogCurrentMethod(VDBLanguageContext* context, const std::string& nameAndDatabase) {
  if (!PrepareDebugLog(context)) return;
  VDebugLogger& logger = Logger();
  logger.StartLine(false);
  logger.Write("meth: " + Cut(nameAndDatabase));
  logger.EndLine(true, kTimingNone);
}

void DebugLogObjectEvent(VDBLanguageContext* context, const std::string& objectName, bool hasDefinition,
                         int32_t event) {
  if (!hasDefinition) return;
  TimedRecord(context, "obj: " + Cut(objectName) + "; event: " + Cut(gHost->GetEventName(event)));
}
void DebugLogObjectEnd(VDBLanguageContext* context) { EndRecord(context, "obj", nullptr); }

void DebugLogFormEvent(VDBLanguageContext* context, const std::string& formName, int32_t event) {
  TimedRecord(context, "form: " + Cut(formName) + "; event: " + Cut(gHost->GetEventName(event)));
}
void DebugLogFormEnd(VDBLanguageContext* context) { EndRecord(context, "form", nullptr); }

void DebugLogTrigger(VDBLanguageContext* context, int32_t table) {
  if (table < 1) return;
  TimedRecord(context, "trigger: " + Cut(gHost->GetTableName(table)));
}
void DebugLogTriggerEnd(VDBLanguageContext* context) { EndRecord(context, "trigger", nullptr); }

void DebugLogOnErrCall(VDBLanguageContext* context) { TimedRecord(context, "onErrCall"); }
void DebugLogOnErrCallEnd(VDBLanguageContext* context) { EndRecord(context, "onErrCall", nullptr); }

void DebugLogWebAuthentication(VDBLanguageContext* context, const std::string& text) {
  if (text.empty()) return;
  TimedRecord(context, "onWebAuthentificationCall: " + Cut(text));
}
void DebugLogWebAuthenticationEnd(VDBLanguageContext* context) {
  EndRecord(context, "onWebAuthentificationCall", nullptr);
}

// ---- Plug-ins

const char* PluginMessageName(int32_t selector) {
  switch (selector) {
    case -1: return "PackMsgClientInit";
    case -2: return "PackMsgClientDeInit";
    case -3: return "PackMsgProcessInit";
    case -4: return "PackMsgProcessDeInit";
    case -200: return "PackMsgServerInit";
    case -201: return "PackMsgServerNewClient";
    case -202: return "PackMsgServerKillClient";
    case -205: return "PackMsgServerReadData";
    case -206: return "PackMsgServerWriteData";
    case -207: return "PackMsgServerDisposeData";
    case -220: return "PackMsgServerDeInit";
    default: return "Unknown";
  }
}

void DebugLogPluginCall(VDBLanguageContext* context, int32_t plugin, int32_t selector, PluginArgument** arguments,
                        int32_t count) {
  if (gLevel < 2 || !PrepareDebugLog(context)) return;
  IPluginCommandHost& plugins = GetPluginCommandHost();
  std::string pluginName = Cut(plugins.GetPluginName(plugin));
  VDebugLogger& logger = Logger();
  if (selector <= 0) {
    logger.StartLine(true);
    logger.Write("plugInName: " + pluginName + "; packMsg: " + PluginMessageName(selector) + "\r\n");
    logger.EndLine(false, kTimingStart);
    return;
  }
  int32_t first = plugins.GetFirstCommand(plugin);
  int32_t command = first > 0 ? first + selector - 1 : 0;
  std::string name;
  if (command > 0 && plugins.GetCommandPlugin(command) == plugin) name = Cut(plugins.GetCommandName(command));
  else command = 0;
  if (name.empty()) name = std::to_string(plugin) + ":" + std::to_string(selector);
  std::string text = "plugInName: " + pluginName + "; cmd: " + name;
  if (!name.empty() && name[0] == '_') {
    // A plug-in area command: only calls with an event code.
    int16_t event = count >= 1 && arguments != nullptr && arguments[0] != nullptr ? arguments[0]->As<int16_t>() : 0;
    if (event == 0) return;
    text += "; eventCode: " + std::to_string(event);
  } else if (gLevel >= 3 && command > 0 && arguments != nullptr) {
    bool newer = plugins.UsesNewerApi(command);
    int32_t declared = plugins.CountCommandParameters(command);
    std::string parameters;
    for (int32_t i = 1; i <= declared && i <= count; ++i) {
      parameters += parameters.empty() ? "(" : ";";
      if (arguments[i - 1] != nullptr)
        parameters += PluginArgumentText(*arguments[i - 1], plugins.GetCommandParamKind(command, i), newer, context);
    }
    if (!parameters.empty()) text += parameters + ")";
  }
  logger.StartLine(true);
  logger.Write(text);
  logger.EndLine(false, kTimingStart);
}

void DebugLogPluginCallEnd(VDBLanguageContext* context) {
  if (gLevel < 2) return;
  EndRecord(context, nullptr, nullptr);
}

void DebugLogPluginExternCall(int32_t selector) {
  if (gLevel < 2) return;
  int32_t plugin = gHost->GetCurrentPluginCall();
  if (plugin == 0 || !PrepareDebugLog(nullptr)) return;
  VDebugLogger& logger = Logger();
  logger.StartLine(true);
  logger.Write("plugInName: " + Cut(GetPluginCommandHost().GetPluginName(plugin)) +
               "; externCall: " + std::to_string(selector));
  logger.EndLine(false, kTimingStart);
}

void DebugLogText(VDBLanguageContext* context, const std::string& text) {
  if (!PrepareDebugLog(context)) return;
  VDebugLogger& logger = Logger();
  logger.StartLine(false);
  logger.Write(text);
  logger.EndLine(true, kTimingNone);
}

void DebugLogEndOfContext(VDBLanguageContext* context) {
  if (!gLogger || !gLineOpen) return;
  if (context != nullptr && gHost->IsDialogDatabase(context)) return;
  gLogger->EndLine(true, kTimingNone);
}

int32_t GetDebugLogFileNumber() { return gLogger ? gLogger->fFileNumber : 1; }
std::string GetDebugLogPath() { return gLogger ? gLogger->fPath : std::string(); }

void ResetDebugLogForTest() {
  gLogger.reset();
  gLevel = 0;
  gLineOpen = false;
  gOpenedBefore = false;
}
