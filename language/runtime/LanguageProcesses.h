// Language processes: the records of processes, the process table, starting and ending a
// process and its entry procedure, and the lookups by number, name and unique id.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mac/windows/MacWindows.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "language/values/ValueCell.h"

namespace oldmosa {
class VZkDatabase;
}
class VDBLanguageContext;
class taskuser;

// Start-up option bits.
enum : int32_t {
  kStartDatabaseOption = 0x01,
  kStartMakeWindow = 0x02,
  kStartDatabaseContext = 0x04,
  kStartLanguageContext = 0x08,
  kStartInitInterpreter = 0x10,
  kStartNoResourceFile = 0x20,
  kStartWaitUntilStarted = 0x40,
};

class VTaskStartupOptions : public mosa::VObject, public mosa::IRefCountable {
 public:
  VTaskStartupOptions(int32_t bits, oldmosa::VZkDatabase* database) : fBits(bits), fDatabase(database) {}
  int32_t GetBits() const { return fBits; }
  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }

 private:
  int32_t fBits;
  oldmosa::VZkDatabase* fDatabase;
};

// The part of a process record that outlives its process.
class TaskUserBasic {
 public:
  virtual ~TaskUserBasic() = default;
  bool ended = false;
  bool inUse = false;
  int32_t processNumber = 0;  // the scheduler's number
  int16_t index = 0;          // 1-based table index
  bool starting = false;
  bool startFailed = false;
  int32_t uniqueId = 0;
};

// The entry procedure of a language process: record and start-up parameters.
using LanguageProcessEntry = void (*)(taskuser* record, void* parameters);

// The windows a process opened with the language's window commands (kept by the application
// shell): each with the method its close box runs and whether it counted for activation.
struct ProcessWindowEntry {
  WindowRef window = nullptr;
  mosa::VString closeMethod;
  bool counted = false;
};
struct ProcessWindowStack {
  std::vector<ProcessWindowEntry> entries;
  WindowRef current = nullptr;  // normally the window of the last entry
  WindowRef formWindow = nullptr;
  mosa::VString pendingTitle;
  int32_t pendingPosition[2] = {-1, -1};
  int32_t offsets[2] = {0, 0};
};

// The record of a live process.
class taskuser : public TaskUserBasic {
 public:
  ~taskuser() override;

  VTaskStartupOptions* options = nullptr;  // retained
  LanguageProcessEntry entry = nullptr;
  int32_t kind = 0;
  WindowRef processWindow = nullptr;
  std::vector<WindowRef> windows;             // registered by the process, closed at its end
  mosa::IRefCountable* inherited = nullptr;   // retained
  mosa::IRefCountable* dragContext = nullptr; // retained
  void* databaseContext = nullptr;            // made by the database layer
  VDBLanguageContext* languageContext = nullptr;
  int16_t errorDialogCount = 0;
  bool ready = true;
  bool inModalWait = false;
  mosa::IRefCountable* parameters = nullptr;  // retained start-up parameters
  void* parametersData = nullptr;             // what the entry receives
  ProcessWindowStack windowStack;
};

// What the database, window and plug-in layers do for processes; each null entry is skipped
// (a missing database context maker fails the start that asks for one).
struct LanguageProcessServices {
  bool (*makeDatabaseContext)(taskuser* record) = nullptr;
  bool (*makeLanguageContext)(taskuser* record, bool initInterpreter) = nullptr;
  void (*releaseContexts)(taskuser* record) = nullptr;
  void (*pluginEvent)(int32_t event, int32_t index) = nullptr;  // -3 start, -4 end
};
void SetLanguageProcessServices(const LanguageProcessServices& services);

// Starts a process running entry(record, parametersData): the table index, or 0.
int32_t StartLanguageProcess(LanguageProcessEntry entry, int32_t stackSize, const mosa::VString& name, int32_t kind,
                             VTaskStartupOptions* options, mosa::IRefCountable* inherited,
                             mosa::IRefCountable* parameters, void* parametersData, int32_t* uniqueIdOut);
// The same with options made of the bits and the given database, inheriting the current
// record's context.
int32_t NewLanguageProcess(LanguageProcessEntry entry, int32_t stackSize, const mosa::VString& name, int32_t kind,
                           int32_t optionBits, oldmosa::VZkDatabase* database, void* parametersData,
                           int32_t* uniqueIdOut);
// The clean-up of a process (nothing when its record has already ended).
void EndLanguageProcess(int32_t index);

// The stack size a kind takes when the creator gives 0: the 'ZSTK' resource of its kind, else
// 0x80000 bytes.
int32_t DefaultProcessStackSize(int32_t kind);

// The start-up parameters of a process that runs a project method: by number (not 0) or by
// name in the database, with parameter cells (cell 0 receives the result).
class VTaskStartupParameters_zkmethod : public mosa::VObject, public mosa::IRefCountable {
 public:
  ~VTaskStartupParameters_zkmethod() override;
  int16_t methodNumber = 0;
  oldmosa::VZkDatabase* database = nullptr;
  mosa::VString path;
  mosa::VString name;
  int32_t parameterCount = 0;
  std::vector<ValueCell> parameters;  // count + 1 cells
  int16_t result = 0;                 // the run's error code (-10508: no such method)
};
// The entry of method processes: runs the method in the record's language context.
void RunMethodProcessEntry(taskuser* record, void* parameters);
// A process running the method of the database by name: the index, or 0.
int32_t NewMethodProcess(oldmosa::VZkDatabase* database, const mosa::VString& method, int32_t stackSize,
                         const mosa::VString& name, int32_t kind, int32_t optionBits, int32_t* uniqueIdOut,
                         VTaskStartupParameters_zkmethod** parametersOut = nullptr);

// Whether the user of process `index` (its inherited context) belongs to the access group.
bool IsProcessUserInGroup(int16_t group, int32_t index);

// Lookups (index = 1-based table position).
int32_t CountProcessRecords();
int32_t CountLiveProcesses();
TaskUserBasic* GetProcessTableRecord(int32_t index);
taskuser* GetLiveProcessRecord(int32_t index, int32_t uniqueId);
taskuser* GetCurrentProcessRecord();
taskuser* GetProcessRecord(int32_t processNumber);
void GetProcessName(int32_t index, mosa::VString& name);
int32_t FindProcessByName(const mosa::VString& name);
int32_t GetProcessKind(int32_t processNumber);
void SetProcessKind(int32_t index, int32_t kind);
int32_t CountUserProcesses();
void WaitForProcessEnd(int32_t index, int32_t uniqueId);
mosa::IRefCountable* RetainInheritedContext();
// The record's window list (closed at its end).
void RegisterRecordWindow(taskuser* record, WindowRef window);
// Between cycles: deletes the ended records at the end of the table and shrinks it.
void PurgeEndedProcessTail();
// At quit: deletes every record and empties the table.
void ReleaseProcessTable();
// Resource change notices go to the process records (installed with the scheduler).
void InstallResourceNoticeProcesses(bool install);
