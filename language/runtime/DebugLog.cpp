#include "language/runtime/DebugLog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>

#include "language/runtime/CommandCalls.h"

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

void DebugLogCommand(const CommandCallBlock& call) {
  if (!PrepareDebugLog(call.GetLanguageContext())) return;
  VDebugLogger& logger = Logger();
  logger.StartLine(true);
  logger.Write("cmd: " + gHost->GetCommandName(call.number));
  logger.EndLine(false, kTimingStart);
}

void DebugLogCommandEnd(const CommandCallBlock& call) {
  if (!gLogger) return;
  VDBLanguageContext* context = call.GetLanguageContext();
  if (context != nullptr && gHost->IsDialogDatabase(context)) return;
  gLogger->LogEnd(nullptr, nullptr);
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
