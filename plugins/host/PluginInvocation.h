// Calling plug-ins: events, commands, the init block, the running-call contexts and the
// command host that the interpreter calls through.
#pragma once

#include <cstdint>
#include <string>

#include "language/runtime/PluginCalls.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/ipc/VMessage.h"

class calcblock;

// Events.
enum : int32_t {
  kPluginEventInit = -1,
  kPluginEventDeinit = -2,
  kPluginEventProcessStart = -3,
  kPluginEventProcessEnd = -4,
};

constexpr int16_t kErrPluginNotCallable = -9949;

// One running plug-in call of the current process; made on entry, removed on exit (also when
// the call ends by an exception). Calls nest.
class VZkPluginContext {
 public:
  VZkPluginContext(int32_t pluginIndex, void* languageContext);
  ~VZkPluginContext();
  VZkPluginContext(const VZkPluginContext&) = delete;
  VZkPluginContext& operator=(const VZkPluginContext&) = delete;

  int32_t pluginIndex;
  void* languageContext;
  VZkPluginContext* next;
};
// The innermost running call of this process, null outside plug-in calls.
VZkPluginContext* GetTopPluginContext();

// A plug-in's procedure run in the main task: the host posts the message there. A plug-in that
// crashes in it is not caught (as in any plug-in call).
class VMessage_RunInMainProcess : public mosa::VMessage {
 public:
  using Procedure = int32_t (*)(int32_t);
  VMessage_RunInMainProcess(Procedure procedure, int32_t argument) : fProcedure(procedure), fArgument(argument) {}
  // The procedure's answer once the message ran (0 before).
  int32_t GetResult() const { return fResult; }

 protected:
  void DoExecute() override;

 private:
  Procedure fProcedure;
  int32_t fArgument;
  int32_t fResult = 0;
};

// The start-up parameters of a process started for a plug-in.
class VTaskParams_Ext_newprocess : public mosa::VObject, public mosa::IRefCountable {
 public:
  static constexpr int32_t kNativeCode = 0x4D414348;  // 'MACH'
  VTaskParams_Ext_newprocess(int32_t codeFormat, void (*procedure)(), int16_t pluginIndex)
      : fCodeFormat(codeFormat), fProcedure(procedure), fPluginIndex(pluginIndex) {}
  // The new process's entry: the procedure runs inside a context for the plug-in, only when
  // the code format is native.
  void Run(void* languageContext) const;

 private:
  int32_t fCodeFormat;
  void (*fProcedure)();
  int16_t fPluginIndex;
};

// The plug-in id (or, during commands, the command-list id) of the innermost call; 0 outside.
int16_t GetCurrentPluginId();
// The process number sent with -3 and -4.
void SetPluginEventProcessNumber(int32_t number);

// The event's answer; -1 when the plug-in was not called.
int32_t CallPluginEvent(int32_t selector, int32_t pluginIndex);
// Index 0: to every plug-in (descending for deinit); the last answer other than -1, else -1.
int32_t BroadcastPluginEvent(int32_t selector, int32_t pluginIndex);
// Sends deinit, forgets the current list's plug-ins (the caller destroys the list) and empties
// the command table.
void UnloadAllPlugins();

// One command call. A plug-in that is not enabled raises -9949 (not when quiet) and is not called.
void CallPluginCommand(calcblock* block, int32_t pluginIndex, int32_t selector, void* params, void* data,
                       void* result, bool quiet);
void CallPluginCommandByNumber(calcblock* block, int32_t commandNumber, void* params, void* spare, void* result,
                               bool quiet);

// The interpreter's view of the loaded plug-ins (install with SetPluginCommandHost).
class VZkPluginCommandHost : public IPluginCommandHost {
 public:
  int32_t FindPluginCommand(const TokenItem& item) override;
  int32_t CountCommandParameters(int32_t command) override;
  uint8_t GetCommandParamKind(int32_t command, int32_t index) override;
  uint8_t GetCommandResultKind(int32_t command) override;
  bool UsesNewerApi(int32_t command) override;
  int32_t GetCommandPlugin(int32_t command) override;
  int32_t GetCommandSelector(int32_t command) override;
  std::string GetCommandName(int32_t command) override;
  std::string GetPluginName(int32_t plugin) override;
  int32_t GetFirstCommand(int32_t plugin) override;
  void CallPluginCommandByNumber(calcblock* block, int32_t command, PluginArgument** arguments, int32_t count,
                                 PluginArgument* result) override;
};
