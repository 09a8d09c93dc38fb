// The command dispatcher: one table of 1,216 command numbers to their implementations (with a
// selector for implementations that serve several numbers), the dispatcher's own actions, and
// ExecuteCommand, through which every built-in command call goes.
#pragma once

#include <cstdint>

#include "language/runtime/CommandCalls.h"

constexpr int32_t kCommandCount = 1216;

// An implementation: the call block and the selector of the number that was called (0 for
// numbers that have no selector).
using CommandRoutine = void (*)(CommandCallBlock& call, int32_t selector);

// Extra implementation slots of the two steps of command 267.
constexpr int32_t kCommandSaxEndDocument = kCommandCount;      // the XML command ending the SAX document
constexpr int32_t kCommandCloseDocument = kCommandCount + 1;   // the file command closing the document

// The subsystem whose library implements a number in use.
enum class CommandOwner : uint8_t {
  kNone,          // not in use
  kDispatcher,    // an action of the dispatcher or a number that does nothing
  kDataAndMethods,
  kUserInterface,
  kFilesAndSystem,
  kXml,
  kSql,
  kBackup,
  kText,
  kWebServer,
  kExplorer,
  kSelfTests,
};

enum class CommandEntryKind : uint8_t { kNotInUse, kImplementation, kNothing, kAction };

struct CommandEntry {
  CommandEntryKind kind = CommandEntryKind::kNotInUse;
  CommandOwner owner = CommandOwner::kNone;
  int16_t implementation = -1;  // the first number of its shared line (the slot it is installed in)
  int16_t selector = 0;
};

// The entry of a number (a not-in-use entry for numbers outside 0 to 1215).
CommandEntry GetCommandEntry(int32_t number);

// Installs the implementation of number and of every number that shares it (or one of the two
// slots of command 267); null uninstalls. False for a number that has no implementation.
bool InstallCommandImplementation(int32_t number, CommandRoutine routine);
// Removes every installed implementation (tests).
void ClearCommandImplementations();
// Table entries read by ExecuteCommand on the calling thread so far: one per call, the number
// being the entry's index (no search).
int64_t CountCommandEntryReads();

// What the dispatcher's own actions need of the process running the call; the scheduler and the
// shell install theirs. The defaults: no end request, nothing shown, no tool bar.
class ICommandProcessServices {
 public:
  virtual ~ICommandProcessServices() = default;
  virtual bool HasEndRequest() { return false; }
  virtual void Yield() {}
  virtual void SetHidesProgress(bool hides) {}
  // The 16-bit answer of the current tool bar's height (30 while shown, else 0).
  virtual int16_t GetToolbarHeight() { return 0; }
  // Whether the current process, or the context, is drawing the records of a list form
  // (false when no process runs).
  virtual bool IsDrawingListRecords(VDBLanguageContext* context) { return false; }
};
ICommandProcessServices& GetCommandProcessServices();
void SetCommandProcessServices(ICommandProcessServices* services);

// Runs the command of the block and answers the call's language error number (the block's
// pending errors resolved, widened from 16 bits).
int32_t ExecuteCommand(CommandCallBlock& call);
