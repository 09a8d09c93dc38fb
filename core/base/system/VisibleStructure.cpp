// Visible tables and fields, and the field trees of the field choosers.
#include "core/base/system/VisibleStructure.h"

#include <algorithm>

#include "core/base/system/LibraryHelpers.h"
#include "core/base/system/StructureIterators.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/tree/VTree.h"

namespace oldmosa {

namespace {

int32_t gDesignatedProcess = -1;
FieldTypeIconLoader gFieldTypeIconLoader = nullptr;

// The current database's table (a subtable through its top table) and not trashed.
bool IsValidTable(const VDBZkTableProxy* table) {
  if (table == nullptr || table->IsTrashed()) return false;
  if (table->IsSubtableView()) return IsValidTableNumber(table->GetRootTableNumber());
  return table->GetTableNumber() >= 1 && GetTableProxy(table->GetTableNumber()) == table;
}

bool IsShownTable(const VDBZkTableProxy* table) { return IsValidTable(table) && table->IsVisible(); }

VVirtualStructure* StructureIf(bool useVirtual, int16_t number) {
  return useVirtual ? GetCurrentVirtualStructure(number) : nullptr;
}

// The options of one field tree and the tables on the path being filled.
struct FieldTreeWalk {
  bool followSubtables = false;
  bool followRelations = false;
  bool useVirtual = false;
  VVirtualStructure* structure = nullptr;
  bool withIcons = false;
  const uint8_t* excludedTypes = nullptr;
  int32_t* counter = nullptr;
  std::vector<const VDBZkTableProxy*> inProgress;

  bool IsExcluded(uint8_t type) const {
    for (const uint8_t* e = excludedTypes; e != nullptr && *e != 0; ++e) {
      if (*e == type + 1) return true;
    }
    return false;
  }

  // One level: a table already on the path is not entered again.
  void Fill(VDBZkTableProxy* table, VTree* tree, int32_t depth) {
    if (table == nullptr || tree == nullptr) return;
    if (std::find(inProgress.begin(), inProgress.end(), table) != inProgress.end()) return;
    inProgress.push_back(table);
    for (VVirtualFieldIterator it(table, structure); it.GetRealField() != 0; it.Next()) {
      const int16_t field = it.GetRealField();
      if (useVirtual && !table->IsFieldVisible(field)) continue;
      const uint8_t type = table->GetFieldType(field);
      if (IsExcluded(type)) continue;

      VTree* children = new VTree(tree->GetContext());
      int32_t style = 0;
      if (type == kFieldSubtable && followSubtables && depth > 0) {
        Fill(table->GetSubtableProxy(field), children, depth - 1);
        style |= kFieldTreeSubtableStyle;
      } else if (followRelations && type != kFieldPicture && type != kFieldBlob && depth > 0) {
        VDBZkTableProxy* related = nullptr;
        if (table->GetRelatedOneField(field, &related, nullptr) && !IsSubtableOfStructure(related))
          Fill(related, children, depth - 1);
      }
      if (table->IsFieldIndexed(field)) style |= kFieldTreeIndexedStyle;

      mosa::VString name;
      it.GetFieldName(name);
      const int32_t id = counter != nullptr ? (*counter)++ : 0;
      VTreeItem* item = tree->AddItem(name, id, 0, table, 0);
      SetBagLongLazily(item->GetCustomBagAddress(), field);
      if (style != 0) item->SetFontStyle(style);
      item->SetSubTree(children);
      children->Release();
      if (withIcons && gFieldTypeIconLoader != nullptr) item->SetIcon(gFieldTypeIconLoader(type));
      item->Release();
    }
    inProgress.pop_back();
  }
};

}  // namespace

void SetDesignatedProcessNumber(int32_t process) { gDesignatedProcess = process; }

int32_t GetDesignatedProcessNumber() { return gDesignatedProcess; }

bool IsDesignatedProcessCurrent() {
  return gDesignatedProcess != -1 && GetToolboxHost().HasCurrentProcess() &&
         GetToolboxHost().GetCurrentProcessNumber() == gDesignatedProcess;
}

VVirtualStructure* GetCurrentVirtualStructure(int16_t number) {
  IStructureProvider* provider = GetStructureProvider();
  VZkDatabase* database = provider->GetCurrentDatabase();
  return database != nullptr ? provider->GetVirtualStructure(database, number) : nullptr;
}

bool IsTableVisible(VVirtualStructure* structure, VDBZkTableProxy* table, bool needsVisibleField) {
  if (structure != nullptr && structure->IsDefined() && structure->FindTableOfProxy(table) == nullptr) return false;
  if (!IsShownTable(table)) return false;
  if (!needsVisibleField) return true;
  for (VVirtualFieldIterator it(table, structure); it.GetRealField() != 0; it.Next()) {
    if (table->IsFieldVisible(it.GetRealField())) return true;
  }
  return false;
}

bool IsTableVisibleInDatabase(VDBZkTableProxy* table, bool needsVisibleField) {
  return IsTableVisible(GetCurrentVirtualStructure(0), table, needsVisibleField);
}

void CollectVisibleTables(std::vector<VDBZkTableProxy*>& tables, bool useVirtual) {
  tables.clear();
  const bool all = IsDesignatedProcessCurrent();
  for (VVirtualTableIterator it(StructureIf(useVirtual, 0)); it.GetCurrent() != 0; it.Next()) {
    VDBZkTableProxy* table = it.GetProxy();
    if (table != nullptr && (all || IsShownTable(table))) tables.push_back(table);
  }
}

void CollectVisibleTableNumbers(std::vector<int16_t>& numbers, bool useVirtual) {
  std::vector<VDBZkTableProxy*> tables;
  CollectVisibleTables(tables, useVirtual);
  numbers.clear();
  for (VDBZkTableProxy* table : tables) numbers.push_back(table->GetTableNumber());
}

void CollectVisibleFields(VDBZkTableProxy* table, std::vector<int16_t>& fields, bool useVirtual) {
  fields.clear();
  if (table == nullptr) return;
  const bool all = IsDesignatedProcessCurrent();
  for (VVirtualFieldIterator it(table, StructureIf(useVirtual, 0)); it.GetRealField() != 0; it.Next()) {
    if (all || table->IsFieldVisible(it.GetRealField())) fields.push_back(it.GetRealField());
  }
}

void SetFieldTypeIconLoader(FieldTypeIconLoader loader) { gFieldTypeIconLoader = loader; }

void BuildFieldTree(VDBZkTableProxy* table, VTree* tree, bool followSubtables, bool followRelations, bool useVirtual,
                    bool withIcons, const uint8_t* excludedTypes, int32_t* counter, int16_t structureNumber) {
  FieldTreeWalk walk;
  walk.followSubtables = followSubtables;
  walk.followRelations = followRelations;
  walk.useVirtual = useVirtual;
  walk.structure = StructureIf(useVirtual, structureNumber);
  walk.withIcons = withIcons;
  walk.excludedTypes = excludedTypes;
  walk.counter = counter;
  walk.Fill(table, tree, 4);
}

}  // namespace oldmosa
