// Table contexts: current record, record stack, read-only state.
#include "database/VDBTableContext.h"

#include "core/base/system/StructureServices.h"
#include "database/VDBBaseContext.h"
#include "platform/dbmg/core/DBZkEngine.h"

VDBRecord::VDBRecord(VDBTableContext* context, dbmg::CDBZkRecord* record) : fContext(context), fRecord(record) {
  if (fRecord != nullptr) fRecord->Retain();
}

VDBRecord::~VDBRecord() {
  if (fRecord != nullptr) fRecord->Release();
}

int32_t VDBRecord::GetRecordNumber() const { return fRecord != nullptr ? fRecord->GetRecordNumber() : -1; }

VDBTableContext::VDBTableContext(VDBBaseContext* base, oldmosa::VDBZkTableProxy* proxy) : fBase(base), fProxy(proxy) {}

VDBTableContext::~VDBTableContext() { ReleaseDependencies(); }

int16_t VDBTableContext::GetTableNumber() const { return fProxy != nullptr ? fProxy->GetRootTableNumber() : 0; }

void VDBTableContext::SetReadOnly(bool readOnly) {
  if (readOnly == fReadOnly) return;
  fReadOnly = readOnly;
  if (fBase != nullptr) fBase->NoteReadOnlyChange();
}

bool VDBTableContext::IsRelationGuarded() const { return fBase != nullptr && fBase->IsRelationGuarded(this); }

VDBTableContext* VDBTableContext::NewSubTableContext(oldmosa::VDBZkTableProxy* proxy, int16_t field) {
  if (proxy == nullptr || field < 1) return nullptr;
  return new VDBTableContext_dbzk_SubTable(fBase, proxy, this, field);
}

void VDBTableContext::ReleaseDependencies() {
  fCopies.clear();
  for (VDBRecord* r : fStack) r->Release();
  fStack.clear();
  if (fCurrent != nullptr) fCurrent->Release();
  fCurrent = nullptr;
}

void VDBTableContext::SetCurrentRecordObject(VDBRecord* record) {
  if (record == fCurrent) return;
  if (record != nullptr) record->Retain();
  if (fCurrent != nullptr) fCurrent->Release();
  fCurrent = record;
  ++fRecordStamp;
}

void VDBTableContext::PushCurrentRecord() {
  if (fCurrent != nullptr) fCurrent->Retain();
  fStack.push_back(fCurrent);
}

void VDBTableContext::PopCurrentRecord() {
  if (fStack.empty()) return;
  VDBRecord* top = fStack.back();
  fStack.pop_back();
  SetCurrentRecordObject(top);
  if (top != nullptr) top->Release();
}

VDBTableContext_dbzk_Table_local::VDBTableContext_dbzk_Table_local(VDBBaseContext* base,
                                                                   oldmosa::VDBZkTableProxy* proxy)
    : VDBTableContext(base, proxy), fTable(proxy != nullptr ? proxy->RetainTable() : nullptr) {}

VDBTableContext_dbzk_Table_local::~VDBTableContext_dbzk_Table_local() {
  if (fTable != nullptr) fTable->Release();
}
