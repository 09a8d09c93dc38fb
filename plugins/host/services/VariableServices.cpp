// Language variables for plug-ins: read and write by name (selectors 19, 20, 125, 126), an
// independent copy (677), values through pointers (585, 586, 662), dispose of a value a plug-in
// holds (410) and sort several arrays together (518, 553).
#include "plugins/host/services/PluginServices.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "language/runtime/Accessors.h"
#include "language/runtime/DataSources.h"
#include "language/runtime/LanguageContexts.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/MultiArraySort.h"
#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "language/values/text/FormulaChecks.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VString.h"
#include "plugins/host/PluginValueCollector.h"

namespace {

constexpr int16_t kErrSortNotArray = 52;
constexpr int16_t kErrSortMemory = -108;

// A length-prefixed name of at most 255 characters.
struct VariableName {
  uint8_t bytes[256] = {};
  mosa::VString Text() const {
    return mosa::VString(reinterpret_cast<const char*>(bytes + 1), bytes[0], mosa::VTC_SystemCharSet);
  }
};

VariableName NameOfCall(const PluginCallbackCall& call, bool newer) {
  VariableName name;
  if (newer) {
    const PluginCallBlockEx& block = *static_cast<const PluginCallBlockEx*>(call.block);
    size_t n = 0;
    while (n < 255 && block.uName[n] != 0) ++n;
    std::string bytes;
    mosa::VString(std::u16string(block.uName, n).c_str()).ToBlock(bytes, mosa::VTC_SystemCharSet);
    name.bytes[0] = uint8_t(std::min<size_t>(bytes.size(), 255));
    std::memcpy(name.bytes + 1, bytes.data(), name.bytes[0]);
  } else {
    const PluginCallBlock& block = *static_cast<const PluginCallBlock*>(call.block);
    std::memcpy(name.bytes, block.name, size_t(block.name[0]) + 1);
  }
  return name;
}

void ReadVariable(PluginCallbackCall& call, bool newer, uint8_t scope) {
  PluginCallBlock& block = PluginServiceOlderBlock(call, newer);
  auto* cell = reinterpret_cast<ValueCell*>(block.handle);
  if (cell == nullptr) return;
  const VariableName name = NameOfCall(call, newer);
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  ValueCell view;
  int32_t stamp = 0;
  if (language == nullptr || !language->LookupVariable(scope, name.bytes, 0, &view, nullptr, nullptr, &stamp)) {
    *cell = ValueCell();
    cell->MarkUndefined();
    return;
  }
  // The plug-in shares the variable's own storage unless its texts need another form.
  *cell = view;
  PluginCV_GarbageCollector* collector = GetPluginCVGarbageCollector(scope);
  if (collector != nullptr)
    if (PluginCVEntry* entry = collector->Find(name.Text()))
      if (entry->stamp == stamp && entry->newApiForm == (newer ? 1 : 0)) {
        CopyPluginValue(entry->value, *cell, newer);
        return;
      }
  ValueCell converted = view;
  bool changed = false;
  if (ConvertValueCellText(newer, converted, false, &changed) != 0 || !changed) return;
  *cell = converted;
  if (collector != nullptr) collector->Store(name.Text(), *cell, newer, stamp, true);
  // Without a collector the converted storage is the plug-in's to dispose of.
}

void WriteVariable(PluginCallbackCall& call, bool newer, uint8_t scope) {
  PluginCallBlock& block = PluginServiceOlderBlock(call, newer);
  auto* cell = reinterpret_cast<ValueCell*>(block.handle);
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  if (cell == nullptr || language == nullptr) return;
  const VariableName name = NameOfCall(call, newer);
  // The variable takes over the storage: the collector must not dispose of it later.
  if (PluginCV_GarbageCollector* collector = GetPluginCVGarbageCollector(scope)) collector->Forget(*cell);
  const bool unicode = language->GetRoot() != nullptr && language->GetRoot()->IsUnicodeMode();
  bool changed = false;
  if (ConvertValueCellText(unicode, *cell, true, &changed) == 0 && changed) {
    language->StoreVariable(scope, name.bytes, 0, cell, kStoreHandOver, nullptr, nullptr);
    return;
  }
  // The variable's table frees its old value when the new one replaces it (clearOldValue or
  // not): clearing it beforehand would free it twice, or free the very value written back.
  language->AssignVariable(scope, name.bytes, 0, cell);
}

void ReadProcessVariable(PluginCallbackCall& call) { ReadVariable(call, false, kScopeProcess); }
void WriteProcessVariable(PluginCallbackCall& call) { WriteVariable(call, false, kScopeProcess); }
void ReadInterprocessVariable(PluginCallbackCall& call) { ReadVariable(call, false, kScopeInterprocess); }
void WriteInterprocessVariable(PluginCallbackCall& call) { WriteVariable(call, false, kScopeInterprocess); }
void ReadProcessVariableEx(PluginCallbackCall& call) { ReadVariable(call, true, kScopeProcess); }
void WriteProcessVariableEx(PluginCallbackCall& call) { WriteVariable(call, true, kScopeProcess); }
void ReadInterprocessVariableEx(PluginCallbackCall& call) { ReadVariable(call, true, kScopeInterprocess); }
void WriteInterprocessVariableEx(PluginCallbackCall& call) { WriteVariable(call, true, kScopeInterprocess); }

// An independent copy of a variable for the plug-in (newer block; flagA: interprocess).
void ServeVariableCopy(PluginCallbackCall& call) {
  PluginCallBlock& block = PluginServiceOlderBlock(call, true);
  auto* cell = reinterpret_cast<ValueCell*>(block.handle);
  const VariableName name = NameOfCall(call, true);
  const uint8_t scope = block.flagA != 0 ? kScopeInterprocess : kScopeProcess;
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  ValueCell view;
  view.MarkUndefined();
  if (language != nullptr && !language->LookupVariable(scope, name.bytes, 0, &view, nullptr, nullptr, nullptr))
    view.MarkUndefined();
  // The looked-up value is the variable's own storage: converted into new storage, or copied.
  ValueCell local = view;
  bool changed = false;
  const int16_t status = ConvertValueCellText(true, local, false, &changed);
  if (cell == nullptr) return;
  *cell = ValueCell();
  cell->MarkUndefined();
  if (status != 0) {
    block.error = status == -3 ? int16_t(-108) : status == -1 ? int16_t(-1) : int16_t(-2);
    return;
  }
  if (changed) {
    CopyValueCellFields(local, *cell);
  } else if (!DuplicateValueCell(view, *cell)) {
    *cell = ValueCell();
    cell->MarkUndefined();
    block.error = -108;
    return;
  }
  block.error = 0;
}

// A data source over the pointer record at param1 in the calling method's language context.
VDataSource* PointerSourceOfBlock(const PluginCallbackCall& call, const PluginCallBlock& block) {
  const auto* pointer = reinterpret_cast<const PointerRecord*>(block.param1);
  VDBLanguageContext* language = PluginServiceLanguageContext(call);
  return pointer != nullptr && language != nullptr ? NewDataSourceFromPointer(language, *pointer) : nullptr;
}

// Read (585) or write (586) through the pointer record at param1, in the calling method's
// language context. Older API: one-byte texts.
void PointerValue(PluginCallbackCall& call, bool write) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  auto* cell = reinterpret_cast<ValueCell*>(block.handle);
  if (!write && cell != nullptr) {
    *cell = ValueCell();
    cell->MarkUndefined();
  }
  block.error = -1;
  VDataSource* source = PointerSourceOfBlock(call, block);
  if (source == nullptr) return;
  if (write) {
    if (cell != nullptr && source->SetValue(*cell, kSourceHandOver | kSourceConvert) == kSourceOK) block.error = 0;
  } else {
    ValueCell view;  // the source's own value
    if (cell != nullptr && source->GetValue(view) == kSourceOK && DuplicateValueCell(view, *cell)) {
      bool changed = false;
      ConvertValueCellText(false, *cell, true, &changed);
      block.error = 0;
    }
  }
  source->Release();
}

void ServePointerRead(PluginCallbackCall& call) { PointerValue(call, false); }
void ServePointerWrite(PluginCallbackCall& call) { PointerValue(call, true); }

// Kind (param1) and element count (param3) of the value the pointer at param1 designates.
void ServePointerProperties(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  block.error = -1;
  VDataSource* source = PointerSourceOfBlock(call, block);
  if (source == nullptr) return;
  ValueCell view;
  if (source->GetValue(view) != kSourceOK) view.MarkUndefined();
  block.param1 = view.Kind();
  block.param3 = IsArrayValueKind(view.Kind()) ? view.array.count : 0;
  block.error = 0;
  source->Release();
}

// param1: a plug-in value; left alone when the process's collector holds its storage.
void ServeClearVariable(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  auto* value = reinterpret_cast<ValueCell*>(block.param1);
  if (value == nullptr) return;
  PluginCV_GarbageCollector* collector = GetPluginCVGarbageCollector(kScopeProcess);
  if (collector != nullptr && collector->FindValue(*value)) return;
  DisposePluginValue(*value, false);
}

// The arrays of one sort call: variable arrays through their data sources, index lines as
// long integer arrays over the plug-in's handle.
struct PluginArraySort {
  std::vector<std::unique_ptr<VDataSource_array>> links;  // null for an index line
  std::vector<ValueCell> indexCells;                       // one per line (used by index lines)
  std::vector<MultiSortLevel> levels;
  bool sorted = false;  // a refused call leaves every array as it was

  ~PluginArraySort() {
    if (!sorted) return;
    for (auto& link : links)
      if (link != nullptr) {
        int16_t width = 0;
        const uint8_t kind = link->GetArrayKind(&width);
        link->Retype(kind, width);
        link->Flush();
      }
  }
  ValueCell* CellOf(size_t i) {
    return links[i] != nullptr ? const_cast<ValueCell*>(&links[i]->Cell()) : &indexCells[i];
  }
};

int16_t SortPluginArrays(PluginCallBlock& block, VDBLanguageContext* language) {
  const int32_t lineCount = std::max<int16_t>(block.lineCount, 0);
  PluginArraySort sort;
  sort.links.resize(size_t(lineCount));
  sort.indexCells.resize(size_t(lineCount));
  int32_t firstCriterion = -1;
  for (int32_t i = 0; i < lineCount; ++i) {
    const uint8_t* line = PluginCallLine(&block, i);
    int16_t scopeWord = 0;
    int32_t element = 0;
    int16_t element16 = 0;
    std::memcpy(&scopeWord, line + 2, sizeof scopeWord);
    std::memcpy(&element16, line + 4, sizeof element16);
    element = element16;
    const uint8_t order = line[6];
    if (scopeWord == -1) {
      Handle index = nullptr;
      std::memcpy(&index, line + 8, sizeof index);
      if (index == nullptr || firstCriterion < 0) return kErrSortNotArray;
      const int32_t n = sort.links[size_t(firstCriterion)]->GetCount();
      SetHandleSize(index, Size(sizeof(int32_t) * size_t(n + 1)));
      if (MemError() != 0) return kErrSortMemory;  // never sorted past a short handle
      for (int32_t k = 0; k <= n; ++k) reinterpret_cast<int32_t*>(*index)[k] = k;
      ValueCell& cell = sort.indexCells[size_t(i)];
      cell.SetKind(kValueLongArray);
      cell.array.count = n;
      cell.array.block = index;
    } else {
      if (language == nullptr) return kErrSortNotArray;
      PointerRecord pointer;
      std::memset(pointer.bytes, 0, sizeof pointer.bytes);
      pointer.SetPointerKind(1);
      pointer.SetScope(uint8_t(scopeWord & 0xFF));
      uint8_t name[32] = {};
      name[0] = std::min<uint8_t>(line[8], 31);
      std::memcpy(name + 1, line + 9, name[0]);
      pointer.SetName(name);
      pointer.SetElementIndex(element != 0 ? element : -1);
      VDataSource* source = new VDataSource_variable(language, pointer, 0);
      auto array = std::make_unique<VDataSource_array>(source);
      source->Release();
      if (!array->HoldsArray()) return kErrSortNotArray;
      sort.links[size_t(i)] = std::move(array);
    }
    if (order != 0) {
      sort.levels.push_back(MultiSortLevel{i, uint8_t(order == 5 ? 1 : 0), {0, 0, 0}});
      if (firstCriterion < 0 && scopeWord != -1) firstCriterion = i;
    }
  }
  if (lineCount == 0) return 0;
  Handle heads = NewHandle(Size(sizeof(ArrayHeader) * size_t(lineCount)));
  if (heads == nullptr) return kErrSortMemory;
  std::vector<ValueCell*> cells(static_cast<size_t>(lineCount));
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i] = sort.CellOf(i);
    std::memcpy(*heads + sizeof(ArrayHeader) * i, &cells[i]->array, sizeof(ArrayHeader));
  }
  MultiSortRecord record;
  record.collator = language != nullptr ? language->GetCollator() : nullptr;
  record.arrayCount = lineCount;
  record.heads = heads;
  record.levelCount = int32_t(sort.levels.size());
  record.levels = sort.levels.data();
  record.cells = cells.data();
  const int16_t error = sort.levels.empty() ? int16_t(0) : SortArraysTogether(record);
  DisposeHandle(heads);
  sort.sorted = true;
  return error != 0 ? kErrSortMemory : int16_t(0);
}

void ServeSortArrays(PluginCallbackCall& call) {
  PluginCallBlock& block = *static_cast<PluginCallBlock*>(call.block);
  block.error = SortPluginArrays(block, PluginServiceLanguageContext(call));
}

}  // namespace

void InstallVariableServices() {
  SetPluginCallbackService(19, &ReadProcessVariable);
  SetPluginCallbackService(20, &WriteProcessVariable);
  SetPluginCallbackService(125, &ReadInterprocessVariable);
  SetPluginCallbackService(126, &WriteInterprocessVariable);
  SetPluginCallbackServiceEx(19, &ReadProcessVariableEx);
  SetPluginCallbackServiceEx(20, &WriteProcessVariableEx);
  SetPluginCallbackServiceEx(125, &ReadInterprocessVariableEx);
  SetPluginCallbackServiceEx(126, &WriteInterprocessVariableEx);
  SetPluginCallbackServiceEx(677, &ServeVariableCopy);
  SetPluginCallbackService(585, &ServePointerRead);
  SetPluginCallbackService(586, &ServePointerWrite);
  SetPluginCallbackService(662, &ServePointerProperties);
  SetPluginCallbackService(410, &ServeClearVariable);
  SetPluginCallbackService(518, &ServeSortArrays);
  SetPluginCallbackService(553, &ServeSortArrays);
}
