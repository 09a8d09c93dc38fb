// Language roots (one per open database) and language contexts (one per process and database):
// the chains that link them, the registry that gives every context an id, the per-process state
// kept in the top context, and the variables by scope with their references and the system
// variables that every new context gets.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "core/base/containers/AStack.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/LanguageContext.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"

struct VariableEntry;
#include "language/values/ValueCell.h"
#include "language/values/VariableTables.h"
#include "language/runtime/ServiceObjects.h"
#include "platform/mosa/core/VCollator.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VIntlMgr.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {
class VTreeCommands;
class VZkDatabase;
class VDBZkTableProxy;
}  // namespace oldmosa
class VDBBaseContext;
class VFormContext;
class VCodeDescriptor;
class VDBLanguageContext;
class VDBLanguageContext_interpreted;
class VDBLanguageRoot_interpreted;

// Language ids of collators that do not order variable names well: their contexts get a 1033
// collator instead.
constexpr mosa::DialectCode kReplacedCollatorLanguages[] = {1055, 1029, 1063, 1061};
constexpr mosa::DialectCode kVariableNameCollatorLanguage = 1033;

class VDBLanguageRoot : public mosa::VObject, public mosa::IRefCountable {
 public:
  VDBLanguageRoot(oldmosa::VZkDatabase* database, VDBLanguageRoot* parent, bool unicodeMode);
  ~VDBLanguageRoot() override;
  VDBLanguageRoot(const VDBLanguageRoot&) = delete;
  VDBLanguageRoot& operator=(const VDBLanguageRoot&) = delete;

  // ---- Slots
  virtual void* GetDebugger() const { return nullptr; }
  virtual VDBLanguageRoot* GetInterpretedRoot() { return nullptr; }
  // This root as the interpreted one it is (null: it is not); cheaper than a dynamic_cast.
  virtual VDBLanguageRoot_interpreted* AsInterpretedRoot() { return nullptr; }
  virtual VDBLanguageRoot* GetCompiledRoot() { return nullptr; }
  virtual VDBLanguageRoot* GetAlternateRoot() { return nullptr; }
  virtual void SetRealComparisonPrecision(double precision) = 0;
  virtual double GetRealComparisonPrecision() const = 0;
  virtual bool LinkToDatabase(oldmosa::VZkDatabase* database) { return true; }
  virtual VDBLanguageContext* NewContext(VDBBaseContext* base, VDBLanguageContext* parent) = 0;

  // ---- Chains
  // Wrapper, then parent, then the parent's wrapper: three fixed steps.
  static VDBLanguageRoot* GetTopRoot(VDBLanguageRoot* root);
  VDBLanguageRoot* GetTopRoot() { return GetTopRoot(this); }
  void SetWrapperRoot(VDBLanguageRoot* wrapper) { fWrapper = wrapper; }
  VDBLanguageRoot* GetWrapperRoot() const { return fWrapper; }
  VDBLanguageRoot* GetParentRoot() const { return fParent; }
  oldmosa::VZkDatabase* GetDatabase() const { return fDatabase; }
  int32_t GetRootId() const { return fRootId; }
  bool IsUnicodeMode() const { return fUnicodeMode != 0; }
  uint8_t GetCodeOption() const { return fCodeOption; }

  // ---- Registry (kept in the top root)
  // id = (sequence << 10) | (root id & 0x3ff), the sequence program-wide from 1; an id still
  // registered is skipped when the sequence wraps.
  static uint32_t RegisterContext(VDBLanguageRoot* root, VDBLanguageContext* context);
  static void UnregisterContext(VDBLanguageRoot* root, VDBLanguageContext* context);
  // By root: the first context registered by a root whose id equals id & 0x3ff.
  static VDBLanguageContext* FindContextById(VDBLanguageRoot* root, uint32_t id, bool byRoot);
  // Sets the code option of every registered context, then of the top root.
  static void SetCodeOptionForAllContexts(VDBLanguageRoot* root, uint8_t option);

  // ---- Services of the top root
  VNamedSetList* GetInterprocessSetList(bool create);
  VNamedSelectionList* GetInterprocessNamedSelectionList(bool create);
  VZkFileManager* GetFileManager();
  oldmosa::VTreeCommands* GetTreeCommands();
  // Installs a registry to share (retained).
  void SetTreeCommands(oldmosa::VTreeCommands* commands);
  void SetAboutMethodName(const mosa::VString& name);
  void GetAboutMethodName(mosa::VString& name);
  // The first root on the wrapper links that holds a semaphore list.
  VZkSemaphoreList* GetSemaphoreList();

  // Test hook: the next root gets id rootCounter + 1, the next context sequence + 1.
  static void SetCountersForTest(int32_t rootCounter, uint32_t contextSequence);

 protected:
  VZkSemaphoreList* fSemaphores = nullptr;

 private:
  oldmosa::VZkDatabase* fDatabase;
  VDBLanguageRoot* fParent;
  VDBLanguageRoot* fWrapper = nullptr;
  VNamedSetList* fSets = nullptr;
  VNamedSelectionList* fSelections = nullptr;
  VZkFileManager* fFileManager = nullptr;
  oldmosa::VTreeCommands* fTreeCommands = nullptr;
  std::map<uint32_t, VDBLanguageContext*> fContexts;
  std::multimap<int32_t, VDBLanguageContext*> fContextsByRoot;
  mosa::VString fAboutMethod;
  int32_t fRootId;
  uint8_t fUnicodeMode;
  uint8_t fCodeOption;
};

// An entry of the execution frames: the event data and form object of a running form method.
struct VExecutionFrame {
  void* eventData = nullptr;
  void* formObject = nullptr;
};

class VDBLanguageContext : public mosa::VObject, public mosa::IRefCountable, public ILanguageValueContext {
 public:
  VDBLanguageContext(VDBLanguageRoot* root, VDBBaseContext* base, VDBLanguageContext* parent);
  ~VDBLanguageContext() override;
  VDBLanguageContext(const VDBLanguageContext&) = delete;
  VDBLanguageContext& operator=(const VDBLanguageContext&) = delete;

  // ---- Slots, with the base behaviour
  virtual bool LinkComponentContexts(oldmosa::VZkDatabase* database, std::vector<VDBLanguageContext*>& list) {
    return true;
  }
  virtual VDBLanguageRoot* GetRoot() const = 0;
  virtual VDBBaseContext* GetBaseContext() const { return fBaseContext; }
  // Variables (the interpreted behaviour is in its context).
  virtual int16_t DeclareVariable(uint8_t scope, const uint8_t* name, uint8_t kind, int32_t size) = 0;
  virtual bool LookupVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* out,
                                       bool* declared, bool* disabled, int32_t* counter) = 0;
  virtual int16_t StoreVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell,
                                         int32_t mode, const bool* disabled, const int32_t* counter) = 0;
  virtual int16_t AssignVariableInContext(uint8_t scope, const uint8_t* name, int32_t frameId, ValueCell* cell) = 0;
  // The variable's own entry in a table of this context (null when absent or held elsewhere).
  virtual VariableEntry* FindVariableEntryInContext(uint8_t scope, const uint8_t* name, int32_t frameId) {
    return nullptr;
  }
  bool MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element, PointerRecord& out) override = 0;
  virtual bool ReadVariableReference(const PointerRecord& record, uint8_t* scope, uint8_t* name, int32_t capacity,
                                     int32_t* element) = 0;
  virtual bool ResolveVariableReference(const PointerRecord& record) { return false; }
  // The name record: scope byte, then the length-prefixed name.
  virtual bool WriteVariableName(uint8_t scope, const uint8_t* name, uint8_t* buffer, int32_t length,
                                 int32_t* written);
  virtual bool ReadVariableName(const uint8_t* buffer, int32_t available, int32_t* consumed, uint8_t* scope,
                                uint8_t* name, int32_t capacity);
  // Forwards to the interpreted context of the top context.
  virtual void ClearFormVariables(int32_t formInstance);
  virtual bool RegisterVariable(uint8_t scope, const uint8_t* name) = 0;
  virtual void RequestBreak(int32_t kind, const mosa::VString* source) {}
  virtual void CancelBreak() {}
  virtual bool IsCurrentCodeTraceable() { return false; }
  virtual bool IsCurrentCodeAvailable() { return false; }
  virtual void Abort(bool sticky) {}
  virtual void ResetAbort() {}
  virtual bool IsAborted() const { return false; }
  virtual void ShowPendingDebugger() {}
  virtual void ShowPendingDebuggerAfterDelay() {}
  virtual bool GetCurrentMethodNameAndLine(mosa::VString& name, bool withDatabase, int32_t* line) {
    name.Clear();
    return false;
  }
  virtual bool GetCurrentMethodNumber(int32_t* number) {
    if (number != nullptr) *number = 0;
    return false;
  }
  virtual bool GetCurrentCodeText(mosa::VString& text) {
    text.Clear();
    return false;
  }
  virtual VDBLanguageContext* GetInterpretedContext() { return nullptr; }
  // This context as the interpreted one it is (null: it is not); cheaper than a dynamic_cast.
  virtual VDBLanguageContext_interpreted* AsInterpretedContext() { return nullptr; }
  virtual VDBLanguageContext* GetCompiledContext() { return nullptr; }
  virtual VDBLanguageContext* GetAlternateContext() { return nullptr; }
  // Into the owner's code option when there is an owner, else into its own.
  virtual void SetCodeOption(uint8_t option);
  virtual bool IsSameVariableReference(const PointerRecord& a, const PointerRecord& b) = 0;
  virtual uint16_t* GetVariableFlags(uint8_t scope, const uint8_t* name, int32_t frameId) { return nullptr; }
  virtual int16_t ExecuteMethod(calcblock& block, VCodeDescriptor* descriptor) = 0;
  virtual int16_t RunCode(calcblock& block, TokenizedCode code, ValueCell* result) = 0;

  // ---- Chains
  uint32_t GetId() const { return fId; }
  VDBLanguageContext* GetOwner() const { return fOwner; }
  void SetOwner(VDBLanguageContext* owner) { fOwner = owner; }
  VDBLanguageContext* GetParent() const { return fParent; }
  // Owner, then parent, then the parent's owner: three fixed steps.
  static VDBLanguageContext* GetTopContext(VDBLanguageContext* context);
  VDBLanguageContext* GetTopContext() { return GetTopContext(this); }
  // Following owners until none.
  VDBLanguageContext* GetOutermostOwner();

  // ---- Component contexts
  bool InitComponentContexts();
  void ReleaseComponentContexts();
  VDBLanguageContext* FindContextForDatabase(oldmosa::VZkDatabase* database);
  bool IsComponentContext(VDBLanguageContext* other);
  VDBLanguageContext* GetComponentContext(int32_t n);

  // ---- Per-process state
  calcblock* SetCurrentBlock(calcblock* block);
  calcblock* GetCurrentBlock() { return GetTopContext()->fCurrentBlock; }
  void PushExecutionFrame(void* eventData, void* formObject);
  void PopExecutionFrame();
  const VExecutionFrame* GetCurrentExecutionFrame();
  void* GetCurrentFrameObject();
  void GetOnErrorMethodName(mosa::VString& name);
  void SetOnErrorMethodName(const mosa::VString& name);
  bool IsOnErrorEnabled();
  void SetOnErrorEnabled(uint8_t enabled);
  int16_t GetDefaultTable();
  void SetDefaultTable(int16_t table);
  VGraphSVG* GetSVGGraphs();
  VNamedSetList* GetCurrentSetList(bool create);
  VNamedSelectionList* GetCurrentNamedSelectionList(bool create);
  VXMLSettings* GetXMLSettings();
  VEnvironmentVariables* GetEnvironmentVariables();
  VCallScriptPHP* GetPHPScript();
  void SetPHPScript(VCallScriptPHP* script);
  VZkUserLock* GetUserLock();
  void SetUserLock(VZkUserLock* lock);
  int32_t GetRunningDatabaseMethod();
  void SetRunningDatabaseMethod(int16_t method);
  bool GetWebTaskString(mosa::VString& out);
  void SetWebTaskString(const mosa::VString& text);
  // The identifier of the web session (or pooled web process) this process serves.
  void SetWebSessionID(const mosa::VString& id) { SetWebTaskString(id); }
  bool GetWebSessionID(mosa::VString& out) { return GetWebTaskString(out); }
  // Keeps the task's errors in the top context: 0 without errors, else the language code.
  int16_t KeepLastErrors();
  const mosa::VErrorContext* GetKeptErrors() { return GetTopContext()->fKeptErrors; }
  VZkHTTPClient* GetHTTPClient() const { return fHTTPClient; }
  void SetHTTPClient(VZkHTTPClient* client);
  VAuthenticationInfos* GetServerAuthentication();
  VAuthenticationInfos* GetProxyAuthentication();
  VZkFileManager* GetFileManager();
  oldmosa::VTreeCommands* GetTreeCommands();
  // Closes the current process's windows until n - 1 are left (none when n is above the count).
  void CloseWindowsAbove(int32_t n);
  bool IsCompiledDatabase();
  bool IsDatabaseRemote();
  uint8_t GetCodeOption() const { return fCodeOption; }
  // International settings and the collator of variable names (top context).
  mosa::VIntlMgr* GetIntlSettings() { return GetTopContext()->fIntl; }
  mosa::VCollator* GetCollator() { return GetTopContext()->fCollator; }
  mosa::VCollator* GetTextCollator() override { return GetCollator(); }
  void SetIntlSettings(mosa::VIntlMgr* intl);
  void SetCollator(mosa::VCollator* collator);
  // The peek ring of the process's token reader (top context).
  TokenPeekRing& GetPeekRing() { return GetTopContext()->fPeekRing; }

  // ---- Variables by scope
  VDBLanguageContext* ResolveContextForScope(uint8_t scope, int32_t ownerId);
  bool LookupVariable(uint8_t scope, const uint8_t* name, int32_t ownerId, ValueCell* out, bool* declared,
                      bool* disabled, int32_t* counter);
  // The entry LookupVariable reads, valid while VariableEntriesEpoch() stays the same; null
  // when there is none or the variable is not held in an entry.
  VariableEntry* FindVariableEntry(uint8_t scope, const uint8_t* name, int32_t ownerId);
  int16_t StoreVariable(uint8_t scope, const uint8_t* name, int32_t ownerId, ValueCell* cell, int32_t mode,
                        const bool* disabled, const int32_t* counter);
  int16_t AssignVariable(uint8_t scope, const uint8_t* name, int32_t ownerId, ValueCell* cell);
  uint16_t* GetVariableFlagsByOwner(uint8_t scope, const uint8_t* name, int32_t ownerId);
  bool ArePointersEqual(const PointerRecord& a, const PointerRecord& b);
  bool ArePointerHandlesEqual(Handle a, Handle b);
  void CreateSystemVariables();
  void SetOKVariable(uint8_t ok);
  bool GetOKVariable();
  void SetDocumentVariable(const mosa::VString& path);
  void GetFieldAndRecordDelimiters(uint8_t* field, uint8_t* record);
  static void MakeFormVariablePrefix(int32_t formInstance, mosa::VString& out);
  void MakeFormVariableName(int32_t formInstance, mosa::VString& out);
  // The comparator of variable names: the top context's collator.
  const IVariableNameComparator& GetNameComparator() const { return fComparator; }

  // ---- ExecuteCode: runs a piece of code under a new current block, restored on every exit.
  int16_t ExecuteCode(TokenizedCode code, oldmosa::VDBZkTableProxy* defaultTable, int16_t tableNumber,
                      VFormContext* form, int32_t eventCode, ValueCell* result, int32_t parameterCount,
                      ValueCell* parameters);

  // ---- The views of other layers
  ILanguageErrorContext& GetErrorView() { return fErrorView; }
  // ILanguageValueContext
  using ILanguageValueContext::ReadVariableName;
  using ILanguageValueContext::WriteVariableName;
  bool IsSameVariable(const PointerRecord& a, const PointerRecord& b) override { return ArePointersEqual(a, b); }
  bool GetVariableValue(const PointerRecord& record, ValueCell& out) override;

 protected:
  uint8_t fCodeOption = 1;

 private:
  friend class VDBLanguageRoot;

  class NameComparator : public IVariableNameComparator {
   public:
    explicit NameComparator(VDBLanguageContext* context) : fContext(context) {}
    int32_t CompareNames(const uint8_t* a, const uint8_t* b) const override;
    bool MatchesName(const uint8_t* name, const uint8_t* pattern) const override;

   private:
    VDBLanguageContext* fContext;
  };

  class ErrorView : public ILanguageErrorContext {
   public:
    explicit ErrorView(VDBLanguageContext* context) : fContext(context) {}
    void Abort(int32_t mode) override { fContext->Abort(false); }
    bool CanTrace() override { return fContext->IsCurrentCodeTraceable(); }
    void GetRunningLocation(mosa::VString& location, int32_t& line) override;
    bool HasRunningBlock() override { return fContext->GetCurrentBlock() != nullptr; }
    void GetRunningStatementText(mosa::VString& text) override { fContext->GetCurrentCodeText(text); }
    bool HasErrorMethodEnabled() override { return fContext->IsOnErrorEnabled(); }

   private:
    VDBLanguageContext* fContext;
  };

  uint32_t fId = 0;
  VDBLanguageRoot* fRoot;
  VDBBaseContext* fBaseContext;
  VDBLanguageContext* fOwner = nullptr;
  VDBLanguageContext* fParent;
  std::vector<VDBLanguageContext*> fContextList;
  mosa::VString fOnErrorMethod;
  uint8_t fOnErrorEnabled = 0;
  mosa::VErrorContext* fKeptErrors = nullptr;
  int16_t fRunningDatabaseMethod = 0;
  calcblock* fCurrentBlock = nullptr;
  std::deque<VExecutionFrame> fExecutionFrames;
  int16_t fDefaultTable = 0;
  VNamedSetList* fSets = nullptr;
  VNamedSelectionList* fSelections = nullptr;
  VGraphSVG* fGraphs = nullptr;
  mosa::VIntlMgr* fIntl = nullptr;
  mosa::VCollator* fCollator = nullptr;
  VZkUserLock* fUserLock = nullptr;
  VCallScriptPHP* fPHP = nullptr;
  VXMLSettings* fXMLSettings = nullptr;
  VEnvironmentVariables* fEnvironment = nullptr;
  int32_t fFormVariableCounter = 0;
  int32_t fWords[2] = {7, 7};
  VZkHTTPClient* fHTTPClient = nullptr;
  VAuthenticationInfos* fServerAuthentication = nullptr;
  VAuthenticationInfos* fProxyAuthentication = nullptr;
  mosa::VString fWebTaskString;
  TokenPeekRing fPeekRing;
  int32_t fRegisteredRootKey = 0;
  NameComparator fComparator{this};
  ErrorView fErrorView{this};
};

// Makes a context through the root; a context without a parent takes a clone of the settings
// and the collator of variable names (a 1033 one for the replaced languages). Null when the
// root makes none or no settings and collator can be had. The new context has its system
// variables.
VDBLanguageContext* NewLanguageContext(VDBLanguageRoot* root, VDBBaseContext* base, VDBLanguageContext* parent,
                                       mosa::VIntlMgr* intlSource);
