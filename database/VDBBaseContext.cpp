// The per-process base context.
#include "database/VDBBaseContext.h"

#include <algorithm>
#include <new>

#include "core/base/system/StructureServices.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "language/runtime/LanguageContexts.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/events/MacEvents.h"
#include "platform/mosa/app/VPreferences.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VStream.h"
#include "platform/mosa/core/VValueBag.h"

namespace {
constexpr size_t kInitialTableContexts = 100;
uint32_t DefaultTicks() { return TickCount(); }
VDBBaseContext_dbzk::TickSource gTickSource = &DefaultTicks;
}  // namespace

// ---- Base part

VDBBaseContext::VDBBaseContext(oldmosa::VZkDatabase* database) : fDatabase(database) {
  fTableContexts.reserve(kInitialTableContexts);
}

VDBBaseContext::~VDBBaseContext() { ReleaseDependencies(); }

void VDBBaseContext::ClearAllRecordCopies() {
  for (auto& [proxy, context] : fTableContexts) context->ClearRecordCopies();
}

void VDBBaseContext::SetAutomaticRelations(bool one, bool many) {
  fAutomaticOne = one ? 1 : 0;
  fAutomaticMany = many ? 1 : 0;
}

void VDBBaseContext::ReleaseDependencies() {
  while (!fTableContexts.empty()) {
    auto it = fTableContexts.begin();
    VDBTableContext* context = it->second;
    fTableContexts.erase(it);
    context->ReleaseDependencies();
    context->Release();
  }
  fRelationGuards.clear();
}

VDBTableContext* VDBBaseContext::GetTableContext(oldmosa::VDBZkTableProxy* proxy, bool create) {
  if (proxy == nullptr) return nullptr;
  auto it = fTableContexts.find(proxy);
  if (it != fTableContexts.end()) return it->second;
  if (!create) return nullptr;
  VDBTableContext* context = nullptr;
  int16_t field = 0;
  if (oldmosa::VDBZkTableProxy* parent = proxy->GetParentTableProxy(&field)) {
    if (VDBTableContext* parentContext = GetTableContext(parent, true)) {
      context = parentContext->NewSubTableContext(proxy, field);
    }
  } else {
    context = NewTableContext(proxy);
  }
  if (context == nullptr) context = new VDBTableContext_void(this, proxy);
  fTableContexts.emplace(proxy, context);
  fHighestTable = std::max<int32_t>(fHighestTable, proxy->GetTableNumber());
  return context;
}

VDBTableContext* VDBBaseContext::GetTableContextByNumber(int16_t table, bool create) {
  return fDatabase != nullptr ? GetTableContext(fDatabase->GetTableProxy(table), create) : nullptr;
}

VDBTableContext* VDBBaseContext::GetTableContextRetained(oldmosa::VDBZkTableProxy* proxy) {
  VDBTableContext* context = GetTableContext(proxy, true);
  if (context != nullptr) context->Retain();
  return context;
}

void VDBBaseContext::SetAllTablesReadOnly(bool on) {
  if (on) {
    if (fDatabase == nullptr) return;
    for (int16_t t = fDatabase->GetNextTableNumber(0); t != 0; t = fDatabase->GetNextTableNumber(t)) {
      if (VDBTableContext* context = GetTableContext(fDatabase->GetTableProxy(t), true)) context->SetReadOnly(true);
    }
    return;
  }
  for (auto& [proxy, context] : fTableContexts) context->SetReadOnly(false);
}

mosa::VError VDBBaseContext::BuildTableFlags(std::vector<uint8_t>& out) {
  out.clear();
  if (fNoTableFlags != 0) return mosa::VE_OK;
  // Sized to the highest table number a context was made for as well as to the table count:
  // a table added after the count was taken still has its byte.
  int32_t size = fDatabase != nullptr ? fDatabase->CountTableSlots() : 0;
  for (auto& [proxy, context] : fTableContexts) size = std::max<int32_t>(size, context->GetTableNumber());
  try {
    out.assign(size_t(std::max(size, 0)), 1);
  } catch (const std::bad_alloc&) {
    return mosa::VE_MOSA_MEMORY_FULL;
  }
  for (auto& [proxy, context] : fTableContexts) {
    if (context->IsSubtableContext()) continue;
    int32_t t = context->GetTableNumber();
    if (t < 1 || size_t(t) > out.size()) continue;
    if (context->IsRelationGuarded()) out[size_t(t - 1)] = 255;
    else if (context->IsReadOnly()) out[size_t(t - 1)] = 0;
  }
  return mosa::VE_OK;
}

bool VDBBaseContext::QueryByFormulaUsesJoins() {
  if (fJoinsOverride == 1 || fJoinsOverride == 2) return fJoinsOverride == 2;
  mosa::VPreferences* settings = fDatabase != nullptr ? fDatabase->GetDatabaseSettings() : nullptr;
  if (settings == nullptr) return true;
  mosa::StBagKeyWithDefault<bool, mosa::VBoolean> key("query_by_formula_uses_joins", "com.zk/server/misc", true);
  return settings->GetValue(key);
}

void VDBBaseContext::GuardRelations(VDBTableContext* context, bool on) {
  if (context == nullptr) return;
  int32_t& n = fRelationGuards[context];
  n += on ? 1 : -1;
  if (n <= 0) fRelationGuards.erase(context);
}

bool VDBBaseContext::IsRelationGuarded(const VDBTableContext* context) const {
  auto it = fRelationGuards.find(context);
  return it != fRelationGuards.end() && it->second > 0;
}

// ---- Read-only set

void VDBBaseContext::WriteReadOnlyTables(mosa::VStream* stream) {
  if (stream == nullptr) return;
  int32_t count = (fHighestTable + 7) / 8;
  std::vector<uint8_t> bits(size_t(std::max(count, 0)), 0);
  for (auto& [proxy, context] : fTableContexts) {
    if (context->IsSubtableContext() || !context->IsReadOnly()) continue;
    int32_t t = context->GetTableNumber();
    if (t < 1 || (t - 1) / 8 >= count) continue;
    bits[size_t((t - 1) / 8)] |= uint8_t(1u << ((t - 1) % 8));
  }
  stream->PutLong(count);
  if (count > 0) stream->PutData(bits.data(), count);
  // The server's request logger is not built yet; nothing else learns of the set.
}

bool VDBBaseContext::WriteReadOnlyTablesIfChanged(mosa::VStream* stream) {
  if (fReadOnlyChanges == fReadOnlySent) {
    if (stream != nullptr) stream->PutLong(0);
    return false;
  }
  WriteReadOnlyTables(stream);
  fReadOnlySent = fReadOnlyChanges;
  return true;
}

void VDBBaseContext::ReadReadOnlyTables(mosa::VStream* stream) {
  if (stream == nullptr) return;
  int32_t count = 0;
  if (stream->GetLong(count) != mosa::VE_OK || count <= 0) return;
  // Bounded by what a 16-bit table number can need.
  constexpr int32_t kMaxBytes = (32767 + 7) / 8;
  if (count > kMaxBytes) return;
  std::vector<uint8_t> bytes(size_t(count), 0);
  if (stream->GetData(bytes.data(), count) != mosa::VE_OK) return;
  if (!fReadOnlySet.SetSize(size_t(count))) return;
  fReadOnlySet.PutData(0, bytes.data(), bytes.size());
}

bool VDBBaseContext::IsTableReadOnlyBit(int16_t table) const {
  if (table < 1) return false;
  size_t need = size_t((int32_t(table) + 7) / 8);
  if (fReadOnlySet.GetDataSize() < need) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(fReadOnlySet.GetDataPtr());
  return (bytes[(table - 1) / 8] >> ((table - 1) % 8)) & 1;
}

// ---- Triggers

void VDBBaseContext::RaiseDatabaseError(VDBLanguageContext*, int16_t item, int32_t code, int16_t table,
                                        int32_t record) {
  mosa::VRefPtr<mosa::VErrorBase> error(new mosa::VErrorBase(mosa::MakeVError(mosa::FourCC("ZkRT"), code)));
  mosa::VRefPtr<mosa::VValueBag> bag(new mosa::VValueBag());
  bag->SetLong("item", item);
  bag->SetLong("table", table);
  bag->SetLong("record", record);
  error->SetBag(bag.Get());
  mosa::_PushRetainedError(error.Get());
}

int16_t VDBBaseContext::CallTrigger(VDBLanguageContext* language, VDBRecord* record, uint8_t event) {
  int16_t result = 0;
  if (record == nullptr || fDatabase == nullptr) return 0;
  VDBTableContext* context = record->GetTableContext();
  oldmosa::VDBZkTableProxy* proxy = context != nullptr ? context->GetTableProxy() : nullptr;
  if (context == nullptr) return 0;
  oldmosa::VZkDatabase* main = fDatabase->GetMainDatabase() != nullptr ? fDatabase->GetMainDatabase() : fDatabase;
  if (fTriggersOff != 0 || !main->HasTableTrigger(proxy, event)) return 0;
  fTriggerStack.push_back(TriggerFrame{record->GetRecordNumber(), event, context->GetTableNumber()});
  context->PushCurrentRecord();
  context->SetCurrentRecordObject(record);
  uint32_t stamp = context->GetRecordStamp();
  int16_t value = 0;
  if (main->RunTableTrigger(language, proxy, event, 0, &value) == 0) result = value;
  if (context->GetRecordStamp() != stamp && result == 0) {
    RaiseDatabaseError(language, kTriggerMovedRecordItem, kTriggerMovedRecordCode, context->GetTableNumber(),
                       record->GetRecordNumber());
  }
  context->PopCurrentRecord();
  if (language != nullptr) language->ShowPendingDebugger();
  fTriggerStack.pop_back();
  return result;
}

bool VDBBaseContext::GetTriggerFrame(int32_t n, int16_t* table, uint8_t* event, int32_t* record) const {
  if (n <= 0 || size_t(n) > fTriggerStack.size()) return false;
  const TriggerFrame& f = fTriggerStack[size_t(n - 1)];
  if (table != nullptr) *table = f.tableNumber;
  if (event != nullptr) *event = f.event;
  if (record != nullptr) *record = f.recordNumber;
  return true;
}

uint8_t VDBBaseContext::GetCurrentTriggerEvent() const {
  return fTriggerStack.empty() ? 0 : fTriggerStack.back().event;
}

// ---- Over the engine

VDBBaseContext_dbzk::VDBBaseContext_dbzk(oldmosa::VZkDatabase* database, dbmg::CDBZkUser* user)
    : VDBBaseContext(database) {
  dbmg::CDBZkBase* base = database != nullptr ? database->GetEngineBase() : nullptr;
  if (base != nullptr && user != nullptr) fEngineContext = base->NewContext(user);
}

VDBBaseContext_dbzk::~VDBBaseContext_dbzk() {
  ReleaseDependencies();
  fRelationGuards.clear();
  if (fEngineContext != nullptr) fEngineContext->Release();
  fEngineContext = nullptr;
}

bool VDBBaseContext_dbzk::StartTransaction() {
  return fEngineContext != nullptr && fEngineContext->StartTransaction() == mosa::VE_OK;
}

bool VDBBaseContext_dbzk::CancelTransaction() {
  return fEngineContext != nullptr && fEngineContext->CancelTransaction() == mosa::VE_OK;
}

bool VDBBaseContext_dbzk::ValidateTransaction() {
  return fEngineContext != nullptr && fEngineContext->ValidateTransaction() == mosa::VE_OK;
}

int32_t VDBBaseContext_dbzk::GetTransactionLevel() {
  return fEngineContext != nullptr ? fEngineContext->GetTransactionLevel() : 0;
}

void VDBBaseContext_dbzk::SetAutomaticRelations(bool one, bool many) {
  VDBBaseContext::SetAutomaticRelations(one, many);
  if (fEngineContext == nullptr) return;
  fEngineContext->SetAutomaticRelations(1, one);
  fEngineContext->SetAutomaticRelations(0, many);
}

void VDBBaseContext_dbzk::SetEngineContext(dbmg::CDBZkBaseContext* context) {
  if (context == fEngineContext) return;
  if (context != nullptr) context->Retain();
  if (fEngineContext != nullptr) fEngineContext->Release();
  fEngineContext = context;
}

void VDBBaseContext_dbzk::MarkEngineUse() {
  fLastEngineUse = gTickSource();
  fUseMarked = 1;
}

void VDBBaseContext_dbzk::Idle() {
  if (fUseMarked == 0 || fEngineContext == nullptr) return;
  if (uint32_t(gTickSource() - fLastEngineUse) <= 60) return;
  if (dbmg::CDBZkBase* base = fEngineContext->GetOwnerBase()) base->NotifyContextIdle(fEngineContext);
  fUseMarked = 0;
}

void VDBBaseContext_dbzk::SetTickSource(TickSource source) { gTickSource = source != nullptr ? source : &DefaultTicks; }

VDBTableContext* VDBBaseContext_dbzk::NewTableContext(oldmosa::VDBZkTableProxy* proxy) {
  mosa::VRefPtr<dbmg::CDBZkTable> table(proxy != nullptr ? proxy->RetainTable() : nullptr);
  if (!table) return nullptr;
  dbmg::CDBZkBase* owner = table->GetOwner();
  if (owner != nullptr && owner->IsRemote()) return new VDBTableContext_dbzk_Table_remote(this, proxy);
  return new VDBTableContext_dbzk_Table_local(this, proxy);
}
