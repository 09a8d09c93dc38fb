// What the language runtime asks of the database bridge and of the process layer, installed by
// those layers at start-up; the defaults answer "no database service, no process". Tests
// install a fake database through it.
#pragma once

#include <cstdint>

#include "language/values/ValueCell.h"

namespace oldmosa {
class VZkDatabase;
}
class VDBBaseContext;
class VDBLanguageContext;
class VDBLanguageRoot;
class VMethodInfo;
class VZkTokens;
class VLanguageParameterList;
namespace mosa {
class VStream;
}

class ILanguageRuntimeHost {
 public:
  virtual ~ILanguageRuntimeHost() = default;

  // ---- Processes
  // The language context of the running process (null outside a process, or when its record
  // is marked as ending).
  virtual VDBLanguageContext* GetCurrentProcessContext() { return nullptr; }
  virtual VDBBaseContext* GetCurrentProcessBaseContext() { return nullptr; }
  virtual bool IsDatabaseOpen() { return false; }
  // Windows of the running process: their count, closing the frontmost (false when none is
  // left), and ending the print preview when this process shows it.
  virtual int32_t CountCurrentProcessWindows() { return 0; }
  virtual bool CloseCurrentProcessFrontWindow() { return false; }
  virtual void EndCurrentProcessPrintPreview() {}

  // ---- Database bridge
  virtual bool IsUnicodeMode(oldmosa::VZkDatabase* database) { return false; }
  virtual int32_t CountComponents(oldmosa::VZkDatabase* database) { return 0; }
  // Component n (from 1), null when none.
  virtual oldmosa::VZkDatabase* GetComponentDatabase(oldmosa::VZkDatabase* database, int32_t n) { return nullptr; }
  // The database's context factory (its roots' NewLanguageContext with its settings).
  virtual VDBLanguageContext* NewLanguageContext(oldmosa::VZkDatabase* database, VDBBaseContext* base,
                                                 VDBLanguageContext* parent) {
    return nullptr;
  }
  virtual bool IsRemote(oldmosa::VZkDatabase* database) { return false; }
  virtual bool RunsCompiled(oldmosa::VZkDatabase* database) { return false; }
  // Base contexts are reference counted by the database bridge.
  virtual void RetainBaseContext(VDBBaseContext* base) {}
  virtual void ReleaseBaseContext(VDBBaseContext* base) {}
  // A language context made over the base context is being destroyed: whatever still refers to
  // it through the base context forgets it.
  virtual void LanguageContextEnds(VDBLanguageContext* context, VDBBaseContext* base) {}
  // Tells the base context how many windows the language context left open.
  virtual void CloseBaseContextWindowsAbove(VDBBaseContext* base, int32_t n) {}
  // The database's on-error service: runs the process's on-error method for the error.
  virtual void RunOnErrorMethod(oldmosa::VZkDatabase* database, VDBLanguageContext* context, int16_t error) {}

  // ---- Methods of a database
  // Retained method information, or null.
  virtual VMethodInfo* GetMethodInfoByName(oldmosa::VZkDatabase* database, const mosa::VString& name) {
    return nullptr;
  }
  virtual VMethodInfo* GetMethodInfoByNumber(oldmosa::VZkDatabase* database, int32_t number) { return nullptr; }
  // A stamp of the database's methods that changes whenever the code, the name or the list of
  // any of them does; 0 when none is kept (the lines are then fetched again at each call).
  virtual uint64_t GetCodeStamp(oldmosa::VZkDatabase* database) { return 0; }
  // The method's lines (retained), or null with the error: -5 unreadable, -1 not swappable, 0
  // without code.
  virtual VZkTokens* GetMethodTokens(oldmosa::VZkDatabase* database, int32_t number, int16_t* error) {
    if (error != nullptr) *error = 0;
    return nullptr;
  }
  // Empty name: the host database; else the component of that name; null when none.
  virtual oldmosa::VZkDatabase* GetDatabaseByName(const mosa::VString& name) { return nullptr; }
  // Empty for the host database, the name of a component.
  virtual void GetComponentName(oldmosa::VZkDatabase* database, mosa::VString& name) { name.Clear(); }
  // Runs database method number n (1 to 14) of the database with the list: its result.
  virtual int16_t RunDatabaseMethod(oldmosa::VZkDatabase* database, VDBLanguageContext* context, int16_t number,
                                    VLanguageParameterList& list) {
    return -1;
  }

  // ---- Processes and the server
  // Before each line of a method: the scheduler takes the processor when the slice is over.
  // true when other code may have run meanwhile (the scheduler was asked, a pause was taken).
  virtual bool YieldBeforeStatement();
  // Lets the current process start its pending debugger request.
  virtual void ProcessPendingDebugRequest() {}
  // Sends a request to the server and waits for its reply: the request layer's error (0 when
  // the reply stream holds the answer).
  virtual int16_t SendServerRequest(int32_t code, mosa::VStream& request, mosa::VStream& reply) { return -1; }
};

namespace runtime_host_detail {
extern ILanguageRuntimeHost* gInstalledHost;  // never null: the default host when none is installed
}
inline ILanguageRuntimeHost& GetLanguageRuntimeHost() { return *runtime_host_detail::gInstalledHost; }
// Installs a host (not owned; null restores the default).
void SetLanguageRuntimeHost(ILanguageRuntimeHost* host);

// Runs a piece of interpreted code into the result cell: the evaluator's entry, installed by it.
using InterpretedCodeRunner = int16_t (*)(class calcblock& block, Handle code, ValueCell* result);
void SetInterpretedCodeRunner(InterpretedCodeRunner runner);
InterpretedCodeRunner GetInterpretedCodeRunner();

// Installs the runtime's services into the lower layers: the current block and contexts of
// execution blocks, the per-process peek ring of the token reader, the tree registry of a
// process and the display formats' language context.
void InstallLanguageRuntimeServices();
