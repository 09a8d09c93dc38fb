// The debug log: one text line per language event (commands, texts, level changes) in numbered
// files "ZkDebugLog_%d.txt" of the database's "Logs" folder; a file past 10 MiB rolls over to the
// next number. Off (level 0) by default.
#pragma once

#include <cstdint>
#include <string>

struct CommandCallBlock;
class VDBLanguageContext;

// What the log needs of the program; the shell installs it. The defaults: no database open.
class IDebugLogHost {
 public:
  virtual ~IDebugLogHost() = default;
  // Whether a database is open (set by the open sequence, cleared by the close).
  virtual bool IsDatabaseOpen() { return false; }
  // Whether the context's database is the internal database of the program's own dialogs.
  virtual bool IsDialogDatabase(VDBLanguageContext* context) { return false; }
  // The native path of the "Logs" folder (created when missing); empty when there is none.
  virtual std::string GetLogFolder() { return {}; }
  // The name of command n from the language's command table.
  virtual std::string GetCommandName(int32_t number) { return std::to_string(number); }
  // The current process number and unique id (0 when no process runs).
  virtual int32_t GetProcessNumber() { return 0; }
  virtual int32_t GetProcessUniqueId() { return 0; }
  // The depth of the process's stack of running methods.
  virtual int32_t GetMethodDepth() { return 0; }
  // Elapsed-time clock of the lines, and the profiling counter with its frequency.
  virtual int64_t GetCurrentTime();
  virtual int64_t GetProfilingCounter();
  virtual int64_t GetProfilingFrequency();
};
void SetDebugLogHost(IDebugLogHost* host);

constexpr int64_t kDebugLogFileLimit = 10485760;

void SetDebugLogLevel(int32_t level);
int32_t GetDebugLogLevel();
// Closes the file (when the level is not 0) and sets the level to 0.
void CloseDebugLog();
// Whether records of code of the context are written; opens the file when needed.
bool PrepareDebugLog(VDBLanguageContext* context);
void DebugLogCommand(const CommandCallBlock& call);
void DebugLogCommandEnd(const CommandCallBlock& call);
void DebugLogText(VDBLanguageContext* context, const std::string& text);
// Ends an open line (no named end record).
void DebugLogEndOfContext(VDBLanguageContext* context);
// The current file's number and path (tests and the explorer).
int32_t GetDebugLogFileNumber();
std::string GetDebugLogPath();
// Forgets the logger and the "opened before" mark (tests).
void ResetDebugLogForTest();
