// Compiled code in memory (our 64-bit ABI of the code header, process block, call-back table
// and cells), its root and per-process context. Machine code is never run: a method's code
// block names a C++ function of the CompiledMethodRegistry, which the tests register and the
// code builder writes into 'MX86' blocks.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "language/runtime/CompiledCode.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ValueCell.h"

struct CommandCallBlock;
struct CompiledProcessBlock;
struct CompiledCodeHeader;
class VDBLanguageRoot_compiled;
class VDBLanguageContext_compiled;

extern "C" {
// A fixed call-back, cast to its own signature by the caller.
typedef void (*CompiledEntry)();
// A method: the count, then cells[0] the result and cells[1..count] the parameters (count -1:
// no cells at all).
typedef void (*CompiledMethodFunction)(CompiledProcessBlock* block, int32_t count, ValueCell** cells);
// Fixed entries built here.
typedef uint8_t (*CompiledCommandEntry)(CompiledProcessBlock* block, int32_t command, int32_t count,
                                        ValueCell** cells);
typedef int32_t (*CompiledRaiseEntry)(CompiledProcessBlock* block);
typedef void (*CompiledAbortEntry)(CompiledProcessBlock* block);
typedef int32_t (*CompiledArrayIndexEntry)(CompiledProcessBlock* block, int32_t index, int32_t size, uint8_t kind);
typedef int32_t (*CompiledIndexPairEntry)(CompiledProcessBlock* block, int32_t a, int32_t b);
typedef int32_t (*CompiledStackEntry)(CompiledProcessBlock* block, int32_t amount);
typedef void (*CompiledDebugMessageEntry)(void* ignored, const uint8_t* message);
}

enum : int32_t {
  kEntryCommand = 0,
  kEntryRaise11 = 18,
  kEntryAbort = 32,
  kEntryCheckArrayIndex = 38,
  kEntryCheckIndexPair = 39,
  kEntryCheckStack = 40,
  kEntryDebugMessage = 49,
};

// How a method entry of the table is reached.
enum class CompiledMethodState : uint8_t { kLazy, kServer, kCode, kFailedLoad };
struct CompiledMethodSlot {
  CompiledMethodState state = CompiledMethodState::kLazy;
  CompiledMethodFunction code = nullptr;
};
struct RuntimeCallbackTable {
  CompiledEntry fixed[kCompiledFixedEntries] = {};
  std::vector<CompiledMethodSlot> methods;  // entry 55 + m - 1 is methods[m - 1]
};

struct CompiledCodeHeader {
  int32_t fixedEntries = 0;
  int32_t methodCount = 0;
  int32_t processVariableCount = 0;
  int32_t blockSize = 0;  // bytes of a process block's variable area
  const CompiledVariableDescriptor* processVariables = nullptr;
  int32_t interprocessVariableCount = 0;
  const CompiledVariableDescriptor* interprocessVariables = nullptr;
  uint8_t* interprocessBase = nullptr;  // form 1 offsets count from here
  int64_t interprocessSize = 0;
  RuntimeCallbackTable* callbacks = nullptr;
  int16_t* entryFlags = nullptr;  // fixed entries, then methods
  uint32_t codeWord = 0;          // bit 31: range checking
  uint8_t unicode = 0;
  const CompiledCodeHeader* const* componentHeaders = nullptr;
  const int32_t* importedEntries = nullptr;
  VDBLanguageRoot_compiled* root = nullptr;
  bool RangeChecking() const { return (codeWord & 0x80000000u) != 0; }
};

// The current method record kept by code compiled with range checking.
struct CompiledMethodRecord {
  int32_t entry = 0;
  uint8_t name[32] = {};
};

struct CompiledProcessBlock {
  VDBLanguageContext_compiled* context = nullptr;
  const CompiledMethodRecord* currentMethod = nullptr;
  int32_t currentLine = 0;
  int32_t stackReserve = 0;
  uint8_t abort = 0;
  uint8_t rangeChecking = 0;
  uint8_t codeOption = 0;
  CompiledProcessBlock* const* linkedBlocks = nullptr;
  const CompiledCodeHeader* header = nullptr;
  uint8_t* variables = nullptr;  // header->blockSize bytes; form 7 offsets count from here
};

// C++ functions standing for compiled method code, by id.
class CompiledMethodRegistry {
 public:
  static void Register(uint32_t id, CompiledMethodFunction function);
  static void Unregister(uint32_t id);
  static CompiledMethodFunction Find(uint32_t id);
};

// Load and link errors, component 'zkcm'.
class VCompilerRuntimeError : public mosa::VErrorBase {
 public:
  VCompilerRuntimeError(int32_t number, const std::string& databaseName, const std::string& component = {},
                        const std::string& method = {});
};
constexpr mosa::OsType kCompilerRuntimeComponent = mosa::FourCC("zkcm");

// What the loader asks of the database layer. The default reads the current structure's
// pseudo-resources and the runtime host's components.
class ICompiledCodeHost {
 public:
  virtual ~ICompiledCodeHost() = default;
  virtual bool ReadResource(oldmosa::VZkDatabase* database, uint32_t type, int32_t id, std::vector<uint8_t>& out);
  // The name components are known by (the runtime host's component name).
  virtual std::string GetDatabaseName(oldmosa::VZkDatabase* database);
  virtual int32_t CountComponents(oldmosa::VZkDatabase* database);
  virtual oldmosa::VZkDatabase* GetComponentDatabase(oldmosa::VZkDatabase* database, int32_t n);
  // The compiled root of a (component) database, or null.
  virtual VDBLanguageRoot_compiled* GetCompiledRoot(oldmosa::VZkDatabase* database) { return nullptr; }
  virtual bool IsUnicodeMode(oldmosa::VZkDatabase* database);
  virtual bool IsRemote(oldmosa::VZkDatabase* database);
  // Numbers of the methods the catalogue marks to run on the server.
  virtual std::vector<int32_t> GetServerMethods(oldmosa::VZkDatabase* database) { return {}; }
  virtual void* FindPluginById(int32_t id) { return nullptr; }
  virtual void* FindPluginByName(const std::u16string& name) { return nullptr; }
  // Runs method `number` on the server with the cells (request 66): 0 on success.
  virtual int16_t ExecuteMethodOnServer(VDBLanguageContext* context, int32_t number, int32_t count,
                                        ValueCell* cells) {
    return -1;
  }
};
void SetCompiledCodeHost(ICompiledCodeHost* host);  // null restores the default
ICompiledCodeHost& GetCompiledCodeHost();

class VDBLanguageRoot_compiled : public VDBLanguageRoot {
 public:
  VDBLanguageRoot_compiled(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent, bool unicodeMode);
  ~VDBLanguageRoot_compiled() override;

  VDBLanguageRoot* GetCompiledRoot() override { return this; }
  void SetRealComparisonPrecision(double precision) override { fPrecision = precision; }
  double GetRealComparisonPrecision() const override { return fPrecision; }
  bool LinkToDatabase(oldmosa::VZkDatabase* database) override;
  VDBLanguageContext* NewContext(VDBBaseContext* base, VDBLanguageContext* parent) override;

  bool LoadCompiledCode();
  const CompiledCodeHeader* GetHeader() const { return fHeader ? &*fHeader : nullptr; }
  CompiledCodeHeader* GetHeader() { return fHeader ? &*fHeader : nullptr; }
  int32_t GetMethodNumber(int32_t entry) const;
  int32_t GetMethodEntryIndex(int32_t number) const;
  bool ReadMethodParameterDescriptor(int32_t number, std::vector<int16_t>& words);
  void GetPluginName(int32_t index, std::u16string& out) const;
  void* GetPlugin(int32_t index) const;
  const std::vector<int32_t>& GetComponentNumbers() const { return fComponentNumbers; }
  const std::vector<int32_t>& GetImportedEntries() const { return fImported; }
  const std::vector<VDBLanguageContext_compiled*>& GetContexts() const { return fContexts; }
  const std::vector<uint8_t>* GetStoredFormulas() const { return fHasFormulas ? &fFormulas : nullptr; }

  // The code of a method entry (1-based past the fixed ones), loading it on first use.
  CompiledMethodFunction LoadMethodCode(int32_t entryIndex, CompiledProcessBlock* block);
  const LinkTable& GetOfferedMethods() const { return fOffered; }

 private:
  friend class VDBLanguageContext_compiled;
  bool LoadLinkInfo();
  bool LinkComponents(oldmosa::VZkDatabase* database);
  bool LoadPluginTable(oldmosa::VZkDatabase* database);
  void PushError(int32_t number, const std::string& component = {}, const std::string& method = {});

  std::optional<CompiledCodeHeader> fHeader;
  std::vector<uint8_t> fArea;
  std::vector<CompiledVariableDescriptor> fProcessVars, fInterprocessVars;
  RuntimeCallbackTable fCallbacks;
  std::vector<int16_t> fEntryFlags;
  std::vector<VDBLanguageContext_compiled*> fContexts;
  double fPrecision = 1e-6;
  std::vector<int32_t> fMethodNumbers;
  LinkTable fRequired, fOffered, fComponents;
  std::vector<uint8_t> fFormulas;
  bool fHasFormulas = false;
  std::vector<int32_t> fComponentNumbers;
  std::vector<const CompiledCodeHeader*> fComponentHeaders;
  std::vector<int32_t> fImported;
  std::vector<std::pair<std::u16string, void*>> fPlugins;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> fLoadedBlocks;
};

// A new compiled root loaded from the database's code, or null (the errors stay pushed).
VDBLanguageRoot* CreateCompiledRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent);

// ---- Run-time interface
void FillRuntimeCallbackTable(CompiledCodeHeader& header, const std::vector<int32_t>& methodNumbers,
                              std::vector<int32_t> serverMethods);
void InitVariableBlock(const CompiledVariableDescriptor* descriptors, uint8_t* base, int32_t count);
void ReleaseVariableBlock(const CompiledVariableDescriptor* descriptors, uint8_t* base, int32_t count);
// Calls method entry `entryIndex` (1-based past the fixed ones) as the code would.
void CallCompiledMethodEntry(CompiledProcessBlock* block, int32_t entryIndex, int32_t count, ValueCell** cells);

// ---- Run-time errors
int32_t RaiseCompiledError(CompiledProcessBlock* block, int32_t n);
void RaiseLanguageErrorCode(CompiledProcessBlock* block, int16_t code);
extern "C" int32_t CheckArrayIndex(CompiledProcessBlock* block, int32_t index, int32_t size, uint8_t kind);
extern "C" int32_t CheckIndexPair(CompiledProcessBlock* block, int32_t a, int32_t b);
extern "C" int32_t CheckCompiledStack(CompiledProcessBlock* block, int32_t amount);
extern "C" void PrintDebugMessage(void* ignored, const uint8_t* message);

// The code of the last run-time fault raised (-20000 - n), for tests.
int32_t LastRaisedCompiledErrorForTest();

// ---- Calls
extern "C" uint8_t CallCommandFromCompiled(CompiledProcessBlock* block, int32_t command, int32_t count,
                                           ValueCell** cells);
void CallServerMethodFromCompiled(int32_t entryIndex, CompiledProcessBlock* block, int32_t count, ValueCell** cells);
// cells: count + 1 cells (result, parameters) when count >= 0. Answers 0 or the fault raised.
int32_t RunCompiledMethod(const CompiledCodeHeader* header, CompiledProcessBlock* block, int32_t number,
                          int32_t entryIndex, int32_t count, ValueCell* cells);
// Test hooks: the command runner of entry 0 (default ExecuteCommand), the yield of entry 0.
using CompiledCommandRunner = int32_t (*)(CommandCallBlock& call);
void SetCompiledCommandRunner(CompiledCommandRunner runner);
using CompiledYieldHook = void (*)();
void SetCompiledYieldHook(CompiledYieldHook hook);

class VDBLanguageContext_compiled : public VDBLanguageContext {
 public:
  VDBLanguageContext_compiled(VDBLanguageRoot_compiled* root, VDBBaseContext* base, VDBLanguageContext* parent);
  ~VDBLanguageContext_compiled() override;

  bool LinkComponentContexts(oldmosa::VZkDatabase* database, std::vector<VDBLanguageContext*>& list) override;
  VDBLanguageRoot* GetRoot() const override { return fRoot; }
  VDBLanguageContext* GetCompiledContext() override { return this; }
  int16_t DeclareVariable(uint8_t scope, const uint8_t* name, uint8_t kind, int32_t size) override { return -4; }
  bool LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* out, bool* declared,
                               bool* disabled, int32_t* counter) override;
  int16_t StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell, int32_t mode,
                                 const bool* disabled, const int32_t* counter) override;
  int16_t AssignVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell) override;
  bool MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element, PointerRecord& out) override;
  bool ReadVariableReference(const PointerRecord& record, uint8_t* scope, uint8_t* name, int32_t capacity,
                             int32_t* element) override;
  bool RegisterVariable(uint8_t scope, const uint8_t* name) override { return false; }
  void Abort(bool sticky) override;
  void ResetAbort() override;
  bool IsAborted() const override { return fBlock.abort != 0; }
  bool IsSameVariableReference(const PointerRecord& a, const PointerRecord& b) override;
  bool GetCurrentMethodNameAndLine(mosa::VString& name, bool withDatabase, int32_t* line) override;
  bool GetCurrentMethodNumber(int32_t* number) override;
  bool GetCurrentCodeText(mosa::VString& text) override;
  int16_t ExecuteMethod(calcblock& block, VCodeDescriptor* descriptor) override;
  int16_t RunCode(calcblock& block, TokenizedCode code, ValueCell* result) override;

  CompiledProcessBlock* GetProcessBlock() { return &fBlock; }
  // The cell a designation names in this context (scope 1 process, 2 interprocess), or null.
  ValueCell* ResolveDesignation(uint8_t scope, const uint8_t* designation);
  // The context side of entry 0.
  int32_t CallCommandForCompiled(int32_t command, int32_t count, ValueCell** cells);

 private:
  VDBLanguageContext* InterpretedSibling() const;

  VDBLanguageRoot_compiled* fRoot;
  CompiledProcessBlock fBlock;
  std::vector<uint8_t> fVariables;
  uint8_t fAbortSticky = 0;
  std::vector<CompiledProcessBlock*> fLinked;
};

// Stores value into a compiled cell: 0, -1 without a cell.
int16_t StoreCompiledCell(ValueCell* cell, const ValueCell* value, bool force, const bool* disabled,
                          const int32_t* counter);
