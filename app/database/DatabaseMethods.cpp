// Database methods ('DBPR' 0: the code ids of database methods 1 to 14) and table triggers
// (ids in the structure description): created, deleted and run interpreted; and the language
// runtime's host over the application database.
#include <cstring>

#include "app/database/VZkDatabase_application.h"
#include "app/prefs/ZkSettingsWriter.h"
#include "database/VDBBaseContext.h"
#include "database/engine/VDBLanguageExpression.h"
#include "language/runtime/LanguageProcesses.h"
#include "database/VMethodList.h"
#include "design/structure/MethodInfo.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/VZkTokens.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VBlob.h"
#include "resources/pseudo/CPseudoResContainer.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

bool ValidMethodNumber(int16_t n) { return n >= 1 && n <= kDatabaseMethodCount; }

// The design-object lock of a database method, held for a scope.
class StMethodLock {
 public:
  StMethodLock(const char* name, const char* objectKey, const char* explainKey, const void* user)
      : fLock(AcquireDesignObjectLock(name, objectKey, explainKey, user)) {}
  ~StMethodLock() {
    if (fLock != nullptr) ReleaseDesignObjectLock(fLock);
  }
  explicit operator bool() const { return fLock != nullptr; }

 private:
  VDesignObjectLock* fLock;
};

}  // namespace

// ---- The list

bool VZkDatabase_application_impl::LoadDatabaseMethods() {
  CPseudoResContainer* main = GetMainContainer();
  if (main == nullptr) return false;
  mosa::VBlobWithPtr blob;
  bool swap = false;
  int16_t err = main->ReadResourceData(kDatabaseMethodListType, 0, 1, blob, &swap);
  if (err == kPseudoResMissing) {
    fDatabaseMethods.clear();
    return true;
  }
  if (err != 0) return false;
  std::vector<uint8_t> data(size_t(blob.GetSize()));
  if (!data.empty()) blob.GetData(data.data(), blob.GetSize());
  if (swap && !SwapResourceIn(main, true, kDatabaseMethodListType, int32_t(data.size()), data.data())) return false;
  fDatabaseMethods.assign(data.size() / 4, 0);
  for (size_t i = 0; i < fDatabaseMethods.size(); ++i) std::memcpy(&fDatabaseMethods[i], data.data() + 4 * i, 4);
  return true;
}

bool WriteDatabaseMethodIDs(CPseudoResContainer* container, const std::vector<int32_t>& ids) {
  if (container == nullptr) return false;
  std::vector<uint8_t> data(ids.size() * 4);
  for (size_t i = 0; i < ids.size(); ++i) std::memcpy(data.data() + 4 * i, &ids[i], 4);
  return container->AddResourceData(data.data(), int32_t(data.size()), kDatabaseMethodListType, 0, nullptr, nullptr, 0) == 0;
}

bool VZkDatabase_application_impl::SaveDatabaseMethods() {
  if (!WriteDatabaseMethodIDs(GetMainContainer(), fDatabaseMethods)) return false;
  IncrementStructureStamp();
  return true;
}

int32_t VZkDatabase_application_impl::GetDatabaseMethodID(int16_t n) {
  if (!ValidMethodNumber(n) || size_t(n) > fDatabaseMethods.size()) return 0;
  return fDatabaseMethods[size_t(n - 1)];
}

int16_t VZkDatabase_application_impl::FindDatabaseMethodNumber(int32_t id) {
  for (size_t i = 0; i < fDatabaseMethods.size(); ++i) {
    if (fDatabaseMethods[i] == id) return int16_t(i + 1);
  }
  return 0;
}

bool VZkDatabase_application_impl::SetDatabaseMethodID(int16_t n, int32_t id) {
  if (!ValidMethodNumber(n)) return false;
  LoadDatabaseMethods();
  if (fDatabaseMethods.size() < size_t(n)) fDatabaseMethods.resize(size_t(n), 0);
  fDatabaseMethods[size_t(n - 1)] = id;
  return SaveDatabaseMethods();
}

int32_t StoreMethodCodeIn(CPseudoResContainer* container, VZkTokens* tokens) {
  if (container == nullptr || tokens == nullptr) return 0;
  std::vector<uint8_t> block;
  if (tokens->GetLineCount() > 0 || tokens->GetSize() == 0) {
    if (!WriteTokenLines(tokens->GetLines(), tokens->GetLineCount(), tokens->GetVersion(), block)) return 0;
  } else {
    block.assign(tokens->GetData(), tokens->GetData() + tokens->GetSize());
  }
  int16_t err = 0;
  int32_t id = container->UniqueID(kMethodCodeResourceType, &err);
  if (err != 0 || id == 0) return 0;
  if (container->AddResourceData(block.data(), int32_t(block.size()), kMethodCodeResourceType, id, nullptr, nullptr,
                                 0) != 0)
    return 0;
  return id;
}

int32_t VZkDatabase_application_impl::StoreMethodCode(VZkTokens* tokens) {
  return StoreMethodCodeIn(GetMainContainer(), tokens);
}

int32_t VZkDatabase_application_impl::CreateDatabaseMethod(int16_t n, VZkTokens* tokens, const void* user) {
  if (!ValidMethodNumber(n)) return 0;
  StMethodLock lock("database_method_list", "LOCKED_CS_DatabaseMethodList", "LOCKED_CS_ExplainCantEdit", user);
  if (!lock) return 0;
  LoadDatabaseMethods();
  if (int32_t existing = GetDatabaseMethodID(n)) return existing;
  int32_t id = StoreMethodCode(tokens);
  if (id != 0) {
    if (fDatabaseMethods.size() < size_t(n)) fDatabaseMethods.resize(size_t(n), 0);
    fDatabaseMethods[size_t(n - 1)] = id;
    SaveDatabaseMethods();
  }
  return id;
}

bool VZkDatabase_application_impl::DeleteDatabaseMethod(int16_t n, int32_t* idOut) {
  if (idOut != nullptr) *idOut = 0;
  if (!ValidMethodNumber(n)) return false;
  StMethodLock listLock("database_method_list", "LOCKED_CS_DatabaseMethodList", "LOCKED_CS_ExplainCantEdit", nullptr);
  if (!listLock) return false;
  LoadDatabaseMethods();
  int32_t id = GetDatabaseMethodID(n);
  if (idOut != nullptr) *idOut = id;
  if (id == 0) return false;
  StMethodLock methodLock(("method:" + std::to_string(id)).c_str(), "LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater",
                          nullptr);
  if (!methodLock || !DeleteMethodResources(id)) return false;
  fDatabaseMethods[size_t(n - 1)] = 0;
  return SaveDatabaseMethods();
}

// ---- Triggers

int32_t VZkDatabase_application_impl::GetTriggerMethodID(oldmosa::VDBZkTableProxy* table) {
  if (table == nullptr || table->IsSubtableView()) return 0;
  return EntryLong(table->GetTableNumber(), kTableEntryTrigger);
}

int32_t VZkDatabase_application_impl::RetainTriggerMethod(oldmosa::VDBZkTableProxy* table, VZkTokens* tokens,
                                                          const void*) {
  if (table == nullptr || table->IsSubtableView()) return 0;
  if (int32_t existing = GetTriggerMethodID(table)) return existing;
  LoadStructureDescription();
  int16_t n = table->GetTableNumber();
  if (n < 1 || n > DescriptionTableCount()) return 0;
  int32_t id = EntryLong(n, kTableEntryTrigger);
  if (id != 0) return id;
  id = StoreMethodCode(tokens);
  if (id != 0 && SetEntryLong(n, kTableEntryTrigger, id)) SaveStructureDescription();
  return id;
}

bool VZkDatabase_application_impl::SetTriggerMethodID(oldmosa::VDBZkTableProxy* table, int32_t id) {
  if (table == nullptr) return false;
  int16_t n = table->GetTableNumber();
  if (n < 1 || n > DescriptionTableCount()) return false;
  if (!SetEntryLong(n, kTableEntryTrigger, id)) return false;
  SaveStructureDescription();
  return true;
}

bool VZkDatabase_application_impl::DeleteTriggerMethod(oldmosa::VDBZkTableProxy* table, const void* user,
                                                       int32_t* idOut) {
  if (idOut != nullptr) *idOut = 0;
  int32_t id = GetTriggerMethodID(table);
  if (id == 0) return false;
  StMethodLock methodLock(("method:" + std::to_string(id)).c_str(), "LOCKED_CS_Method", "LOCKED_CS_ExplainRetryLater",
                          user);
  if (!methodLock || !DeleteMethodResources(id)) return false;
  SetEntryLong(table->GetTableNumber(), kTableEntryTrigger, 0);
  SaveStructureDescription();
  IncrementStructureStamp();
  if (idOut != nullptr) *idOut = id;
  return true;
}

bool VZkDatabase_application_impl::HasTrigger(oldmosa::VDBZkTableProxy* table, int16_t kind) {
  if (table == nullptr || kind < 1 || kind > 4) return false;
  return table->HasTrigger(uint8_t(kind)) && GetTriggerMethodID(table) != 0;
}

// ---- Runs

int16_t VZkDatabase_application_impl::RunCode(VDBLanguageContext* context, VCodeDescriptor* descriptor,
                                              oldmosa::VDBZkTableProxy* table, int16_t tableNumber, int32_t a,
                                              int32_t b, int32_t* resultValue) {
  if (resultValue != nullptr) *resultValue = 0;
  // Cell 0 the result ($0), cells 1 and 2 the two execution arguments.
  ValueCell cells[3];
  for (int i = 0; i < 3; ++i) {
    InitValueCell(kValueLong, 0, cells[i]);
    cells[i].longint.value = 0;
  }
  cells[1].longint.value = a;
  cells[2].longint.value = b;
  int16_t r = ExecuteMethodInContext(context, table, nullptr, tableNumber, 0, 2, cells, descriptor);
  if (resultValue != nullptr && cells[0].Kind() == kValueLong) *resultValue = cells[0].longint.value;
  for (ValueCell& c : cells) ClearValueCell(c);
  return r;
}

int16_t VZkDatabase_application_impl::ExecuteDatabaseMethod(VDBLanguageContext* context, int16_t n, int32_t a,
                                                            int32_t b) {
  LanguageErrorNumber = 0;
  int32_t id = GetDatabaseMethodID(n);
  if (id == 0 || context == nullptr) return 0;
  context->PushExecutionFrame(nullptr, nullptr);
  context->SetRunningDatabaseMethod(n);
  auto* descriptor = new VDatabaseMethodDesc(this, n, id);
  int16_t r = RunCode(context, descriptor, nullptr, 0, a, b, nullptr);
  descriptor->Release();
  context->SetRunningDatabaseMethod(0);
  context->PopExecutionFrame();
  return r;
}

int16_t VZkDatabase_application_impl::ExecuteDatabaseMethodWithCells(VDBLanguageContext* context, int16_t n,
                                                                     int32_t count, ValueCell* cells) {
  LanguageErrorNumber = 0;
  const int32_t id = GetDatabaseMethodID(n);
  if (id == 0 || context == nullptr || cells == nullptr) return -1;
  context->PushExecutionFrame(nullptr, nullptr);
  context->SetRunningDatabaseMethod(n);
  auto* descriptor = new VDatabaseMethodDesc(this, n, id);
  const int16_t r = ExecuteMethodInContext(context, nullptr, nullptr, 0, 0, count, cells, descriptor);
  descriptor->Release();
  context->SetRunningDatabaseMethod(0);
  context->PopExecutionFrame();
  return r;
}

int16_t VZkDatabase_application_impl::ExecuteTrigger(VDBLanguageContext* context, oldmosa::VDBZkTableProxy* table,
                                                     int16_t kind, int32_t a, int32_t b) {
  LanguageErrorNumber = 0;
  if (context == nullptr || !HasTrigger(table, kind)) return 0;
  int16_t number = table->GetTableNumber();
  context->PushExecutionFrame(reinterpret_cast<void*>(intptr_t(number)), nullptr);
  auto* descriptor = new VTriggerMethodDesc(this, table, GetTriggerMethodID(table));
  int16_t r = RunCode(context, descriptor, table, number, a, b, nullptr);
  descriptor->Release();
  context->PopExecutionFrame();
  return r;
}

int16_t VZkDatabase_application_impl::RunTableTrigger(VDBLanguageContext* context, oldmosa::VDBZkTableProxy* table,
                                                      uint8_t event, int32_t, int16_t* result) {
  if (result != nullptr) *result = 0;
  if (context == nullptr || !HasTrigger(table, event)) return -1;
  // The trigger refuses by the run's error or by a non-zero $0.
  int16_t number = table->GetTableNumber();
  context->PushExecutionFrame(reinterpret_cast<void*>(intptr_t(number)), nullptr);
  auto* descriptor = new VTriggerMethodDesc(this, table, GetTriggerMethodID(table));
  int32_t value = 0;
  int16_t r = RunCode(context, descriptor, table, number, event, 0, &value);
  descriptor->Release();
  context->PopExecutionFrame();
  if (result != nullptr) *result = r != 0 ? r : int16_t(value);
  return 0;
}

// ---- The language runtime's host

namespace {

class ApplicationRuntimeHost : public ILanguageRuntimeHost {
 public:
  VDBLanguageContext* GetCurrentProcessContext() override {
    taskuser* record = GetCurrentProcessRecord();
    return record != nullptr ? record->languageContext : nullptr;
  }
  VDBBaseContext* GetCurrentProcessBaseContext() override {
    taskuser* record = GetCurrentProcessRecord();
    return record != nullptr ? static_cast<VDBBaseContext*>(record->databaseContext) : nullptr;
  }
  void RetainBaseContext(VDBBaseContext* base) override {
    if (base != nullptr) base->Retain();
  }
  void ReleaseBaseContext(VDBBaseContext* base) override {
    if (base != nullptr) base->Release();
  }
  // The engine context of the base context no longer carries a language context that goes.
  void LanguageContextEnds(VDBLanguageContext* context, VDBBaseContext* base) override {
    if (base != nullptr) DetachLanguageContext(base->GetEngineContext(), context);
  }
  bool IsDatabaseOpen() override {
    VZkDatabase_application* database = GetCurrentApplicationDatabase();
    return database != nullptr && database->GetOpenState() == kDatabaseOpened;
  }
  bool IsUnicodeMode(oldmosa::VZkDatabase* database) override {
    return database != nullptr && database->IsUnicodeModeSetting();
  }
  int32_t CountComponents(oldmosa::VZkDatabase* database) override {
    return database != nullptr ? database->CountComponents() : 0;
  }
  oldmosa::VZkDatabase* GetComponentDatabase(oldmosa::VZkDatabase* database, int32_t n) override {
    return database != nullptr ? database->GetComponentDatabase(n) : nullptr;
  }
  VDBLanguageContext* NewLanguageContext(oldmosa::VZkDatabase* database, VDBBaseContext* base,
                                         VDBLanguageContext* parent) override {
    return database != nullptr ? database->NewLanguageContext(base, parent) : nullptr;
  }
  bool IsRemote(oldmosa::VZkDatabase* database) override { return database != nullptr && database->IsRemote(); }
  bool RunsCompiled(oldmosa::VZkDatabase* database) override {
    return database != nullptr && database->GetCompiledMode() != 0;
  }
  VMethodInfo* GetMethodInfoByName(oldmosa::VZkDatabase* database, const mosa::VString& name) override {
    oldmosa::VMethodList* list = database != nullptr ? database->GetMethodList() : nullptr;
    return list != nullptr ? list->GetMethodByName(name) : nullptr;
  }
  VMethodInfo* GetMethodInfoByNumber(oldmosa::VZkDatabase* database, int32_t number) override {
    oldmosa::VMethodList* list = database != nullptr ? database->GetMethodList() : nullptr;
    return list != nullptr ? list->GetMethodByID(number) : nullptr;
  }
  // Every write to the structure's resources moves the stamp counter of its main container.
  uint64_t GetCodeStamp(oldmosa::VZkDatabase* database) override {
    CPseudoResManager* manager = database != nullptr ? database->GetPseudoResManager() : nullptr;
    CPseudoResContainer* main = manager != nullptr ? manager->GetBaseContainer() : nullptr;
    return main != nullptr ? main->GetStampCounter() : 0;
  }
  // The number a descriptor carries is its code's id.
  VZkTokens* GetMethodTokens(oldmosa::VZkDatabase* database, int32_t number, int16_t* error) override {
    if (error != nullptr) *error = 0;
    if (database == nullptr || number == 0) return nullptr;
    int16_t code = 0;
    VZkTokens* tokens = database->GetMethodTokens(number, &code);
    if (error != nullptr) *error = code;
    return tokens;
  }
  oldmosa::VZkDatabase* GetDatabaseByName(const mosa::VString& name) override {
    oldmosa::VZkDatabase* host = GetCurrentApplicationDatabase();
    if (host == nullptr || name.IsEmpty()) return host;
    return host->FindComponentByName(name);
  }
  void GetComponentName(oldmosa::VZkDatabase* database, mosa::VString& name) override {
    name.Clear();
    if (database != nullptr && database->IsComponent()) database->GetName(name, false);
  }
  int16_t RunDatabaseMethod(oldmosa::VZkDatabase* database, VDBLanguageContext* context, int16_t number,
                            VLanguageParameterList&) override {
    auto* application = dynamic_cast<VZkDatabase_application*>(database);
    return application != nullptr ? application->ExecuteDatabaseMethod(context, number, 0, 0) : int16_t(-1);
  }
};

ApplicationRuntimeHost gRuntimeHost;

}  // namespace

void InstallApplicationRuntimeHost() { SetLanguageRuntimeHost(&gRuntimeHost); }
