// The execution block of one call of language code (a method, a form or object method, a
// formula): what the code runs against. One is current per process, kept by the process's top
// language context; the block owns nothing.
#pragma once

#include <cstdint>

#include "language/values/LanguageErrors.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"

class VDBLanguageContext;  // language runtime
class VDBBaseContext;      // the process's table contexts (database bridge)
class VFormContext;        // form runtime
class saisierec;           // record-entry context of a form (form runtime)
namespace oldmosa {
class VZkDatabase;
class VDBZkTableProxy;
}  // namespace oldmosa

class calcblock;

// What a block asks of the language runtime, which installs its own at start-up. The defaults
// answer "no process, no context".
class ICalcblockHost {
 public:
  virtual ~ICalcblockHost() = default;
  // The block that the running process executes (null outside a process or when none runs).
  virtual calcblock* GetCurrentCalcblock() { return nullptr; }
  // The database of the context's language root.
  virtual oldmosa::VZkDatabase* GetDatabase(VDBLanguageContext* context) { return nullptr; }
  // The context's base context, else the current process's once a database is open.
  virtual VDBBaseContext* GetBaseContext(VDBLanguageContext* context) { return nullptr; }
  // The form context that the context currently designates (null: none).
  virtual VFormContext* GetDesignatedFormContext(VDBLanguageContext* context) { return nullptr; }
  // The context as the error handler sees it.
  virtual ILanguageErrorContext* GetErrorContext(VDBLanguageContext* context) { return nullptr; }
  virtual bool IsAborted(VDBLanguageContext* context) { return false; }
  // Keeps the task's errors in the top context: the language code of what was kept.
  virtual int16_t KeepLastErrors(VDBLanguageContext* context) { return 0; }
};
ICalcblockHost& GetCalcblockHost();
// Installs a host (not owned; null restores the default).
void SetCalcblockHost(ICalcblockHost* host);

// What a block asks of the form runtime (installed by it; the defaults answer "none").
class ICalcblockFormServices {
 public:
  virtual ~ICalcblockFormServices() = default;
  virtual oldmosa::VDBZkTableProxy* GetTableProxy(VFormContext* form) { return nullptr; }
  // 0 for a project form.
  virtual int16_t GetTableNumber(VFormContext* form) { return 0; }
  virtual VDBLanguageContext* GetLanguageContext(VFormContext* form) { return nullptr; }
  virtual saisierec* GetSaisierec(VFormContext* form) { return nullptr; }
};
ICalcblockFormServices& GetCalcblockFormServices();
void SetCalcblockFormServices(ICalcblockFormServices* services);

class calcblock : public mosa::VObject, public ILanguageCalcBlock {
 public:
  // A block of the context: default table null, table number 0, flag 1, event 0, code null.
  calcblock(VDBLanguageContext* context, VFormContext* form, int32_t parameterCount, ValueCell* parameters);
  // A block for code run by a form: its table and table number, its language context, no
  // parameters (count -1).
  explicit calcblock(VFormContext* form);
  ~calcblock() override = default;
  calcblock(const calcblock&) = delete;
  calcblock& operator=(const calcblock&) = delete;

  oldmosa::VZkDatabase* GetDatabase() const;
  VDBBaseContext* GetBaseContext() const;
  // The form context the language context designates, else the block's own.
  VFormContext* GetFormContext() const;
  // The record-entry context of GetFormContext, null without one.
  saisierec* GetEntryContext() const;

  VDBLanguageContext* GetContext() const { return fLanguageContext; }
  VFormContext* GetOwnFormContext() const { return fFormContext; }

  // ILanguageCalcBlock
  ILanguageErrorContext* GetLanguageContext() override;
  int16_t GetOwnerTable() override { return fTableNumber; }

  // A negative number is stored as its absolute value.
  void SetTableNumber(int16_t number);

  oldmosa::VDBZkTableProxy* fDefaultTable = nullptr;
  int16_t fTableNumber = 0;
  uint8_t fFlag = 1;
  int32_t fEventCode = 0;
  TokenizedCode fCode = nullptr;
  int32_t fParameterCount = -1;
  ValueCell* fParameters = nullptr;
  uint8_t fDebuggerRequest = 0;
  VDBLanguageContext* fLanguageContext = nullptr;
  VFormContext* fFormContext = nullptr;
};

// The block that the current process executes; null when no code runs.
calcblock* GetCurrentCalcblock();

// Turns the errors pending in the running task into the language error number: 0 when there
// are none; -1000 or 0 once handled at once; else the code of the errors kept in the top
// context. The task's errors are flushed.
int16_t ResolvePendingErrors(calcblock* block);
