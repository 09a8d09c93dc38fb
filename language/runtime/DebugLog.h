// The debug log: one text line per language event (commands, texts, level changes) in numbered
// files "ZkDebugLog_%d.txt" of the database's "Logs" folder; a file past 10 MiB rolls over to the
// next number. Off (level 0) by default.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "language/values/ValueCell.h"

struct CommandCallBlock;
struct PluginArgument;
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
  // The language's symbols: 12 local-variable prefix, 39 interprocess prefix, 9 and 10 the
  // element brackets, 40 and 41 the quotes.
  virtual std::string GetLanguageSymbol(int32_t symbol);
  // For the commands with a table and a formula: the bracketed table name (false when there
  // is no table) and the formula as text.
  virtual bool GetTableAndFormula(const CommandCallBlock& call, std::string& table, std::string& formula) {
    return false;
  }
  // Whether the context's database runs compiled code.
  virtual bool RunsCompiled(VDBLanguageContext* context) { return false; }
  // The text the process's base context keeps of its last query.
  virtual std::string GetLastQueryDescription(VDBLanguageContext* context) { return {}; }
  // Event names (item event + 1 of the localised list) and table names.
  virtual std::string GetEventName(int32_t event) { return std::to_string(event); }
  virtual std::string GetTableName(int32_t table) { return std::to_string(table); }
  // The plug-in number of the plug-in call the current process is in, 0 when none.
  virtual int32_t GetCurrentPluginCall() { return 0; }
  // Elapsed-time clock of the lines, and the profiling counter with its frequency.
  virtual int64_t GetCurrentTime();
  virtual int64_t GetProfilingCounter();
  virtual int64_t GetProfilingFrequency();
};
void SetDebugLogHost(IDebugLogHost* host);

constexpr int64_t kDebugLogFileLimit = 10485760;

void SetDebugLogLevel(int32_t level);
int32_t GetDebugLogLevel();
// The commands logged: an empty filter logs every command.
void SetDebugLogCommandFilter(const std::set<int32_t>& commands);
std::set<int32_t> GetDebugLogCommandFilter();
// Closes the file (when the level is not 0) and sets the level to 0.
void CloseDebugLog();
// Whether records of code of the context are written; opens the file when needed.
bool PrepareDebugLog(VDBLanguageContext* context);
void DebugLogCommand(const CommandCallBlock& call);
void DebugLogCommandEnd(const CommandCallBlock& call);
void DebugLogText(VDBLanguageContext* context, const std::string& text);

// Project methods: the call with its parameter cells (1 to count), the end, and the current
// method of compiled code (its name and database as one text).
void DebugLogMethodCall(VDBLanguageContext* context, const std::string& name, int32_t count, const ValueCell* parameters);
void DebugLogMethodEnd(VDBLanguageContext* context, const std::string& name);
void DebugLogCurrentMethod(VDBLanguageContext* context, const std::string& nameAndDatabase);
// Form and object events (objects without a definition are not logged), triggers (tables from 1),
// the error method and the web authentication method.
void DebugLogObjectEvent(VDBLanguageContext* context, const std::string& objectName, bool hasDefinition,
                         int32_t event);
void DebugLogObjectEnd(VDBLanguageContext* context);
void DebugLogFormEvent(VDBLanguageContext* context, const std::string& formName, int32_t event);
void DebugLogFormEnd(VDBLanguageContext* context);
void DebugLogTrigger(VDBLanguageContext* context, int32_t table);
void DebugLogTriggerEnd(VDBLanguageContext* context);
void DebugLogOnErrCall(VDBLanguageContext* context);
void DebugLogOnErrCallEnd(VDBLanguageContext* context);
void DebugLogWebAuthentication(VDBLanguageContext* context, const std::string& text);
void DebugLogWebAuthenticationEnd(VDBLanguageContext* context);
// Plug-ins (level 2 and above): a command (selector from 1) with its argument areas, or an
// event (selector 0 or below); the end of the call; an extern call of the current plug-in call.
void DebugLogPluginCall(VDBLanguageContext* context, int32_t plugin, int32_t selector, PluginArgument** arguments,
                        int32_t count);
void DebugLogPluginCallEnd(VDBLanguageContext* context);
void DebugLogPluginExternCall(int32_t selector);
// The message name of a plug-in event selector ("Unknown" for others).
const char* PluginMessageName(int32_t selector);
// Ends an open line (no named end record).
void DebugLogEndOfContext(VDBLanguageContext* context);
// The current file's number and path (tests and the explorer).
int32_t GetDebugLogFileNumber();
std::string GetDebugLogPath();
// Forgets the logger and the "opened before" mark (tests).
void ResetDebugLogForTest();
