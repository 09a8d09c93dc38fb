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
  // Tells the base context how many windows the language context left open.
  virtual void CloseBaseContextWindowsAbove(VDBBaseContext* base, int32_t n) {}
  // The database's on-error service: runs the process's on-error method for the error.
  virtual void RunOnErrorMethod(oldmosa::VZkDatabase* database, VDBLanguageContext* context, int16_t error) {}
};

ILanguageRuntimeHost& GetLanguageRuntimeHost();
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
