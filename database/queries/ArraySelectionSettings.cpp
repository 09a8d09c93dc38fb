// Array-selection transfers: the kind check of each (array, field) pair, the count check, the
// retyping of the arrays that receive field values; and the filling of related fields.
#include "database/queries/ArraySelectionSettings.h"

#include <memory>
#include <new>

#include "core/base/system/StructureServices.h"
#include "database/VDBBaseContext.h"
#include "database/VDBTableContext.h"
#include "database/VZkDatabase.h"
#include "language/runtime/Accessors.h"
#include "language/runtime/CommandCalls.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/EvaluatorHost.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

// The language kind of the values of field (the record number for field 0).
uint8_t TransferFieldKind(oldmosa::VDBZkTableProxy* table, int16_t field, int32_t* width) {
  if (width != nullptr) *width = 0;
  if (field == 0) return kValueLong;
  return table != nullptr ? table->GetFieldType(field, width) : uint8_t(kValueUndefined);
}

// Raises a transfer error on the context's current block.
void RaiseTransferError(VDBLanguageContext* language, int16_t code, oldmosa::VDBZkTableProxy* table) {
  calcblock* block = language != nullptr ? language->GetCurrentBlock() : nullptr;
  ThrowSyntaxError(block, code, table != nullptr ? table->GetTableNumber() : 0);
}

// The array data sources of one run and their bindings, destroyed (and written back) together.
struct TransferArrays {
  std::vector<std::unique_ptr<VDataSource_array>> arrays;
  VArrayBindingList bindings;
  void Add(std::unique_ptr<VDataSource_array> array, const VArraySelectionItems::Item& item) {
    bindings.push_back(VArrayBinding{array.get(), item.table, item.field});
    arrays.push_back(std::move(array));
  }
};

// The target table's context with its record unloaded (position kept or not), or null.
VDBTableContext* TransferContext(VDBLanguageContext* language, oldmosa::VDBZkTableProxy* target, bool keepPosition) {
  VDBBaseContext* base = language != nullptr ? language->GetBaseContext() : nullptr;
  VDBTableContext* context = base != nullptr ? base->GetTableContext(target, true) : nullptr;
  if (context != nullptr) context->UnloadRecord(keepPosition);
  return context;
}

}  // namespace

int16_t CheckArrayFieldKinds(VDataSource_array* array, uint8_t fieldKind) {
  if (array == nullptr || !array->HoldsArray()) return kErrTransferArrayKind;
  if (array->AcceptsElementKind(fieldKind)) return 0;
  if (fieldKind == kValueBlob && array->GetArrayKind(nullptr) == kValuePictureArray) return 0;
  switch (fieldKind) {
    case kValueReal: case kValueInteger: case kValueLong: return kErrTransferNumericField;
    case kValuePointerArray: case kValuePointer: return kErrTransferPointerField;
    default: return kErrTransferArrayKind;
  }
}

// ---- The item list

void VArraySelectionItems::Clear() {
  for (Item& item : fItems)
    if (item.source != nullptr) item.source->Release();
  fItems.clear();
}

int16_t VArraySelectionItems::Append(VDataSource* source, oldmosa::VDBZkTableProxy* table, int16_t field) {
  try {
    fItems.push_back(Item{source, table, field});
  } catch (const std::bad_alloc&) {
    return kErrTransferMemory;
  }
  source->Retain();
  return 0;
}

// ---- Arrays into the selection

int16_t VArrayToSelectionSettings::AddItem(VDataSource* array, oldmosa::VDBZkTableProxy* table, int16_t field) {
  if (array == nullptr) return kErrTransferArrayKind;
  VDataSource_array check(array);
  int16_t error = CheckArrayFieldKinds(&check, TransferFieldKind(table, field, nullptr));
  if (error != 0) return error;
  return Append(array, table, field);
}

bool VArrayToSelectionSettings::Run(VDBLanguageContext* language, int32_t a, int32_t b) {
  if (fItems.empty()) return false;
  oldmosa::VDBZkTableProxy* target = fItems.front().table;
  TransferArrays run;
  int32_t count = 0;
  for (const Item& item : fItems) {
    if (item.table != target) continue;
    std::unique_ptr<VDataSource_array> array(item.source != nullptr ? new (std::nothrow) VDataSource_array(item.source)
                                                                    : nullptr);
    if (item.source != nullptr && array == nullptr) {
      RaiseTransferError(language, kErrTransferMemory, target);
      return false;
    }
    int16_t error = CheckArrayFieldKinds(array.get(), TransferFieldKind(item.table, item.field, nullptr));
    if (error != 0) {
      RaiseTransferError(language, error, target);
      return false;
    }
    int32_t n = array->GetCount();
    if (run.arrays.empty()) {
      count = n;
    } else if (n != count) {
      RaiseTransferError(language, kErrTransferArrayCounts, target);
      return false;
    }
    run.Add(std::move(array), item);
  }
  VDBTableContext* context = TransferContext(language, target, false);
  if (context == nullptr) return false;
  context->ArraysToSelection(language, run.bindings, a, b);
  return true;
}

mosa::VString& VArrayToSelectionSettings::DebugDump(mosa::VString& out) const {
  out.FromCString("arrays to selection: ");
  return out.AppendLong(CountItems());
}

// ---- The selection into arrays

int16_t VSelectionToArraySettings::AddItem(VDataSource* source, oldmosa::VDBZkTableProxy* table, int16_t field) {
  if (source == nullptr) return kErrTransferArrayKind;
  return Append(source, table, field);
}

bool VSelectionToArraySettings::Run(VDBLanguageContext* language, int32_t first, int32_t last) {
  if (fItems.empty()) return false;
  oldmosa::VDBZkTableProxy* target = fItems.front().table;
  TransferArrays run;
  bool unicode = GetEvaluatorHost().IsUnicodeMode(language);
  for (const Item& item : fItems) {
    std::unique_ptr<VDataSource_array> array(new (std::nothrow) VDataSource_array(item.source));
    if (array == nullptr) {
      RaiseTransferError(language, kErrTransferMemory, target);
      return false;
    }
    int32_t width = 0;
    uint8_t kind = TransferFieldKind(item.table, item.field, &width);
    switch (kind) {
      case kValueBlob: kind = kValuePicture; break;
      case kValueLong8: kind = kValueReal; break;
      case kValueString: case kValueText: case kValueFixedString: case kValueUnicode:
        kind = unicode ? kValueUnicode : kValueText;
        width = 0;
        break;
      default: break;
    }
    int32_t status = array->Resize(0, kind, width, true);
    if (status != kSourceOK) {
      calcblock* block = language != nullptr ? language->GetCurrentBlock() : nullptr;
      RaiseDataSourceError(block, status, kind);
      RaiseTransferError(language, kErrTransferArrayCounts, target);
      return false;
    }
    run.Add(std::move(array), item);
  }
  VDBTableContext* context = TransferContext(language, target, true);
  return context != nullptr && context->SelectionToArrays(run.bindings, first, last);
}

mosa::VString& VSelectionToArraySettings::DebugDump(mosa::VString& out) const {
  out.FromCString("selection to arrays: ");
  return out.AppendLong(CountItems());
}

// ---- Related fields

namespace {

// The one end of field's many-to-one relation and whether it fills the field on entry (the
// table proxy's own look-up of related fields is not built yet).
bool RelatedOneField(oldmosa::VZkDatabase* database, oldmosa::VDBZkTableProxy* proxy, int16_t field,
                     oldmosa::VDBZkTableProxy** table, int16_t* oneField, bool* autofill) {
  mosa::VRefPtr<dbmg::CDBZkTable> engine(proxy != nullptr ? proxy->RetainTable() : nullptr);
  if (!engine || database == nullptr) return false;
  for (auto& relation : engine->GetManyToOneRelations()) {
    mosa::VRefPtr<dbmg::CDBZkField> source(relation->RetainSource());
    if (!source || source->GetFieldNumber() != field) continue;
    mosa::VRefPtr<dbmg::CDBZkField> destination(relation->RetainDestination());
    if (!destination || destination->GetOwner() == nullptr) return false;
    *table = database->GetTableProxy(int16_t(destination->GetOwner()->GetTableNumber()));
    *oneField = int16_t(destination->GetFieldNumber());
    mosa::VRefPtr<mosa::VValueBag> properties(relation->RetainExtraProperties());
    bool flag = false;
    *autofill = properties && properties->GetBool("entry_autofill", flag) && flag;
    return *table != nullptr;
  }
  return false;
}

}  // namespace

void FillRelatedFields(VDBTableContext* context) {
  oldmosa::VDBZkTableProxy* proxy = context != nullptr ? context->GetTableProxy() : nullptr;
  VDBBaseContext* base = context != nullptr ? context->GetBaseContext() : nullptr;
  if (proxy == nullptr || base == nullptr) return;
  for (int16_t field = 1; field <= proxy->CountFields(); ++field) {
    oldmosa::VDBZkTableProxy* oneTable = nullptr;
    int16_t oneField = 0;
    bool autofill = false;
    if (!RelatedOneField(base->GetDatabase(), proxy, field, &oneTable, &oneField, &autofill) || !autofill) continue;
    if (oneTable->GetFieldType(oneField) != proxy->GetFieldType(field)) continue;
    VDBTableContext* one = base->GetTableContext(oneTable, true);
    if (one == nullptr) continue;
    VDataSource_field from(one, oneField, 0);
    VDataSource_field to(context, field, 0);
    ValueCell value;
    if (from.GetValue(value) != kSourceOK) continue;
    // The value read is a view of the source's cache: the field receives a copy of its own.
    ValueCell copy;
    if (!DuplicateValueCell(value, copy)) continue;
    to.SetValue(copy, kSourceHandOver);
  }
}
