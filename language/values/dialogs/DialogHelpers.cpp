// List variables, dragging, the command-theme menu, field trees and the table helpers of the
// internal dialogs.
#include "language/values/dialogs/DialogHelpers.h"

#include <algorithm>
#include <cstring>

#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/mac/memory/MacMemory.h"
#include "core/base/strings/VUniString.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/text-conversion/PStringText.h"
#include "core/base/tree/VTree.h"
#include "core/base/values/VArrayString.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VValueBag.h"

using mosa::VString;
using oldmosa::VDBZkTableProxy;

namespace {

IDialogStructure gDefaultStructure;
IDialogStructure* gStructure = nullptr;

constexpr ResType kPictType = 0x50494354;  // 'PICT'

bool Same(const char* a, const char* b) { return a != nullptr && b != nullptr && std::strcmp(a, b) == 0; }

VString Bracketed(const VString& name) {
  VString out("[");
  out.AppendString(name).AppendString(VString("]"));
  return out;
}

}  // namespace

void SetDialogStructure(IDialogStructure* structure) { gStructure = structure; }
IDialogStructure& GetDialogStructure() { return gStructure != nullptr ? *gStructure : gDefaultStructure; }

// ---- List variables

void FillStringListVariable(oldmosa::VDialogContext* context, const char* name, int32_t selected) {
  if (context == nullptr) return;
  std::vector<VString> items;
  for (int16_t item = 1; item <= 3; ++item) {
    VString text;
    oldmosa::GetLocalizedSTRString(868, item, text);
    items.push_back(text);
  }
  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  runtime.SetDialogTextArray(context, name, items);
  runtime.SetDialogTextArraySelection(context, name, selected);
}

int32_t FillFormListVariable(oldmosa::VDialogContext* context, const char* name, const VDBZkTableProxy* table,
                             int16_t kind, const VString& defaultForm) {
  std::vector<DialogFormInfo> forms;
  GetDialogStructure().GetForms(table, forms);
  std::vector<VString> names;
  int32_t selected = 1;
  for (const DialogFormInfo& form : forms) {
    if (!form.selectable || (form.kind != kind && form.kind != 0)) continue;
    names.push_back(form.name);
    if (form.name == defaultForm) selected = int32_t(names.size());
  }
  if (context != nullptr) {
    oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
    runtime.SetDialogTextArray(context, name, names);
    runtime.SetDialogTextArraySelection(context, name, selected);
  }
  return int32_t(names.size());
}

void FillPictureListVariable(oldmosa::VDialogContext* context, const char* name, std::vector<int16_t>& ids,
                             int16_t selectedId) {
  std::vector<VString> names;
  int32_t selected = 0;
  SetResLoad(false);  // the names only
  for (int16_t id = 652; id <= 676; ++id) {
    Handle h = GetResource(kPictType, id);
    if (h == nullptr) continue;
    ResID foundId = 0;
    ResType type = 0;
    Str255 pictureName = {0};
    GetResInfo(h, &foundId, &type, pictureName);
    names.push_back(oldmosa::PStringToVString(pictureName));
    ids.push_back(id);
    if (id == selectedId) selected = int32_t(names.size());
  }
  SetResLoad(true);
  if (context == nullptr) return;
  oldmosa::IDialogContextRuntime& runtime = oldmosa::GetDialogContextRuntime();
  runtime.SetDialogTextArray(context, name, names);
  runtime.SetDialogTextArraySelection(context, name, selected);
}

// ---- Dragging

bool AcceptDialogDrag(const ADialZk&, const DialogDragEvent& drag, int32_t eventKind, const char* source,
                      const char* target, int32_t* position, bool* accepted) {
  bool ok = false;
  switch (eventKind) {
    case 13:  // a drop on a named list
      if (Same(drag.objectName, source)) {
        ok = true;
        if (position != nullptr) *position = -1;
      }
      break;
    case 16:  // a drag inside the dialog
      ok = drag.fromThisDialog && (Same(drag.draggedName, source) || Same(drag.draggedName, target));
      break;
    case 4:
    case 17:
      if ((drag.objectKind == 3 || drag.objectKind == 5) && (drag.objectType == 8 || drag.objectType == 127) &&
          Same(drag.objectName, target)) {
        ok = true;
        if (position != nullptr) *position = -2;
      }
      break;
    default: break;
  }
  if (accepted != nullptr) *accepted = ok;
  return ok;
}

mosa::VMenu* BuildCommandThemeMenu() {
  std::vector<DialogCommandTheme> themes;
  GetDialogStructure().GetCommandThemes(themes);
  auto* menu = new mosa::VMenu();
  for (const DialogCommandTheme& theme : themes) {
    auto* sub = new mosa::VMenu(theme.name);
    for (const auto& [name, number] : theme.commands) sub->AppendItem(name, new mosa::VLong(number));
    menu->AppendSubMenu(theme.name, sub);
  }
  return menu;
}

// ---- Tables and fields

VDBZkTableProxy* GetRootTableProxy(VDBZkTableProxy* table) {
  if (oldmosa::GetStructureProvider()->GetCurrentDatabase() == nullptr || table == nullptr) return nullptr;
  IDialogStructure& structure = GetDialogStructure();
  for (int32_t depth = 0; depth < 64; ++depth) {  // subtables nest a few levels at most
    VDBZkTableProxy* parent = structure.GetParentTable(table);
    if (parent == nullptr) return table;
    table = parent;
  }
  return table;
}

void CollectRelationFields(const std::vector<std::vector<uint32_t>>& fieldLists, const VDBZkTableProxy* target,
                           std::vector<int16_t>& ids) {
  ids.clear();
  IDialogStructure& structure = GetDialogStructure();
  const int16_t targetNumber = structure.GetTableNumber(target);
  for (const std::vector<uint32_t>& list : fieldLists) {
    for (uint32_t packed : list) {
      const int16_t table = int16_t(packed >> 16);
      if (table == targetNumber) continue;
      std::vector<int16_t> visited;
      int16_t field = FindRelationField(structure, table, targetNumber, false, visited);
      if (field != -1 && std::find(ids.begin(), ids.end(), field) == ids.end()) ids.push_back(field);
    }
  }
}

namespace {

// Whether a field of the table (or of its subtables) leads to the target.
bool LeadsTo(IDialogStructure& structure, int16_t table, int16_t target) {
  const int16_t count = structure.CountFields(table);
  for (int16_t f = 1; f <= count; ++f)
    if (structure.GetRelatedTable(table, f) == target) return true;
  return false;
}

}  // namespace

int32_t FillSubtableAndRelatedNames(oldmosa::VArrayString& names, const VDBZkTableProxy* table,
                                    std::vector<int32_t>& numbers) {
  if (table == nullptr) return 0;
  IDialogStructure& structure = GetDialogStructure();
  int32_t count = 0;
  auto append = [&](const VString& text, int32_t number) {
    oldmosa::VText element;
    element.FromUniChars(text.View().data(), 0, text.GetLength(), nullptr);
    names.AppendString(element, false);
    numbers.push_back(number);
    ++count;
  };
  for (int16_t f = VDBZkTableProxy::GetNextFieldIndex(table, 0); f != 0; f = VDBZkTableProxy::GetNextFieldIndex(table, f)) {
    if (VDBZkTableProxy::GetSubtableProxy(table, f) == nullptr) continue;
    VString name;
    VDBZkTableProxy::GetFieldName(table, f, name);
    append(name, f);
  }
  const int16_t root = structure.GetTableNumber(GetRootTableProxy(const_cast<VDBZkTableProxy*>(table)));
  for (int16_t t = oldmosa::GetFirstTableNumber(); t != 0; t = oldmosa::GetNextTableNumber(t)) {
    bool related = LeadsTo(structure, t, root);
    // Its subtables too.
    VDBZkTableProxy* proxy = oldmosa::GetTableProxy(t);
    for (int16_t f = VDBZkTableProxy::GetNextFieldIndex(proxy, 0); !related && f != 0;
         f = VDBZkTableProxy::GetNextFieldIndex(proxy, f)) {
      VDBZkTableProxy* sub = VDBZkTableProxy::GetSubtableProxy(proxy, f);
      if (sub != nullptr) related = LeadsTo(structure, structure.GetTableNumber(sub), root);
    }
    if (!related) continue;
    VString name;
    structure.GetTableName(t, false, name);
    append(Bracketed(name), -t);
  }
  return count;
}

void FillFieldTree(const VDBZkTableProxy* table, int32_t flags, oldmosa::VTree& tree) {
  if (table == nullptr) return;
  IDialogStructure& structure = GetDialogStructure();
  const bool virtualNames = (flags & kFieldTreeVirtual) != 0;
  for (int16_t f = VDBZkTableProxy::GetNextFieldIndex(table, 0); f != 0; f = VDBZkTableProxy::GetNextFieldIndex(table, f)) {
    DialogFieldInfo info;
    if (!structure.GetFieldInfo(table, f, info)) VDBZkTableProxy::GetFieldName(table, f, info.name);
    if (virtualNames && !info.visible) continue;
    uint32_t color = 0;
    oldmosa::VTree* subTree = nullptr;
    VString text = info.name;
    switch (info.type) {
      case kDialogFieldText:
        if (flags & kFieldTreeNoTexts) continue;
        color = info.indexed ? 1 : 0;
        break;
      case kDialogFieldPicture:
        if (flags & kFieldTreeNoPictures) continue;
        break;
      case kDialogFieldBlob:
        if (flags & kFieldTreeNoBlobs) continue;
        break;
      case kDialogFieldSubtable: {
        if (flags & kFieldTreeNoSubtables) continue;
        VDBZkTableProxy* sub = VDBZkTableProxy::GetSubtableProxy(table, f);
        if (sub == nullptr) continue;
        subTree = new oldmosa::VTree(tree.GetContext());
        FillFieldTree(sub, flags & ~kFieldTreeSort, *subTree);
        int16_t number = structure.GetTableNumber(sub);
        structure.GetTableName(number, virtualNames, text);
        if (!virtualNames) text = Bracketed(text);
        color = 2;
        break;
      }
      default: color = info.indexed ? 1 : 0;
    }
    oldmosa::VTreeItem* item = tree.AddItem(text, f, structure.GetFieldTypeIcon(info.type), nullptr, 0);
    item->SetAuxValue(f);
    item->SetColor(color);
    if (subTree != nullptr) {
      item->SetSubTree(subTree);
      subTree->Release();
    }
    item->Release();
  }
  if ((flags & kFieldTreeSort) && !(virtualNames && structure.KeepsOwnOrder())) tree.Sort(true, nullptr);
}

void FillTableFieldTree(const VDBZkTableProxy* table, int32_t listType, int32_t flags, oldmosa::VTree& tree) {
  tree.RemoveAllItems(true, false, true, false, true);
  IDialogStructure& structure = GetDialogStructure();
  const bool virtualNames = (flags & kFieldTreeVirtual) != 0;
  if (listType == 1 && table != nullptr) {
    FillFieldTree(table, flags, tree);  // sorts itself with flag 1
    return;
  } else if (listType == 2 && table != nullptr) {
    std::vector<int16_t> excluded;
    if (flags & 2) excluded.push_back(8);
    if (flags & 4) excluded.push_back(31);
    if (flags & 16) excluded.push_back(3);
    if (flags & 32) excluded.push_back(4);
    structure.BuildEngineFieldList(table, excluded, virtualNames, tree);
  } else {
    for (int16_t t = oldmosa::GetFirstTableNumber(); t != 0; t = oldmosa::GetNextTableNumber(t)) {
      if (!structure.IsTableListed(t)) continue;
      VString name;
      structure.GetTableName(t, virtualNames, name);
      if (!virtualNames) name = Bracketed(name);
      auto* fields = new oldmosa::VTree(tree.GetContext());
      FillFieldTree(oldmosa::GetTableProxy(t), flags & ~kFieldTreeSort, *fields);
      oldmosa::VTreeItem* item = tree.AddItem(name, t, 0, nullptr, 0);
      item->SetSubTree(fields);
      fields->Release();
      item->Release();
    }
  }
  if (flags & kFieldTreeSort) tree.Sort(true, nullptr);
}

bool MoveTreeItem(oldmosa::VTree& tree, int32_t position, int32_t target) {
  oldmosa::VTreeItem* item = tree.RetainItem(position);
  if (item == nullptr) return false;
  const int32_t count = tree.CountItems();
  bool toEnd = false;
  if (target == -2) {
    tree.RemoveItem(item, true);
    tree.InsertItem(item, 0);
    toEnd = true;
  } else if (target > count) {
    tree.RemoveItem(item, true);  // beyond the tree: removed
  } else {
    tree.RemoveItem(item, true);
    tree.InsertItem(item, target);
  }
  item->Release();
  return toEnd;
}

void GetNeighbourItems(const oldmosa::VTreeItem* item, oldmosa::VTreeItem** previous, oldmosa::VTreeItem** first) {
  if (previous != nullptr) *previous = nullptr;
  if (first != nullptr) *first = nullptr;
  oldmosa::VTree* tree = item != nullptr ? item->GetParentTree() : nullptr;
  if (tree == nullptr) return;
  const int32_t index = item->GetIndex();
  if (previous != nullptr && index > 1) *previous = tree->GetItem(index - 1);
  if (first != nullptr) *first = tree->GetItem(1);
}

// ---- Field description arrays

int16_t AFieldDescArray::GetAt(int32_t position, int16_t* field) const {
  if (position < 1 || position > GetCount()) {
    if (field != nullptr) *field = 0;
    return 0;
  }
  uint32_t packed = fElements[size_t(position - 1)];
  if (field != nullptr) *field = int16_t(packed & 0xFFFF);
  return int16_t(packed >> 16);
}

void AFieldDescArray::Sort() {
  std::stable_sort(fElements.begin(), fElements.end(),
                   [this](uint32_t a, uint32_t b) { return CompareElements(a, b) < 0; });
}

int16_t GetFieldDescAt(const std::vector<AFieldDescArray>& arrays, int32_t index, int32_t position, int16_t* field) {
  if (index < 1 || index > int32_t(arrays.size())) {
    if (field != nullptr) *field = 0;
    return 0;
  }
  return arrays[size_t(index - 1)].GetAt(position, field);
}

// ---- Extra properties

bool GetExtraPropertyText(const mosa::VValueBag* record, VString& out) {
  out.Clear();
  return record != nullptr && record->GetCData(out);
}

bool GetExtraPropertyBoolean(const mosa::VValueBag* record, const char* key) {
  bool value = false;
  if (record == nullptr || key == nullptr) return false;
  return record->GetBool(mosa::StPackedDictionaryKey(key), value) && value;
}

// ---- Generated forms

namespace {

constexpr ResType kFormType = MacFourCC("FOZk");
constexpr ResType kLayoutCacheType = MacFourCC("LAYc");

// The form's layout cache goes and the container's handle of the stored form is released
// (the container frees it by its own use counts, never under another holder).
void FinishStoredForm(oldmosa::IPseudoResourceHost* host, CPseudoResContainer* container, Handle stored, int16_t id) {
  host->ContainerRemoveResource(container, kLayoutCacheType, id);
  host->ContainerReleaseResource(container, stored);
}

}  // namespace

bool SaveGeneratedForm(const oldmosa::VDBZkTableProxy* table, const mosa::VString& name, Handle form, int16_t* id) {
  oldmosa::IPseudoResourceHost* host = oldmosa::GetPseudoResourceHost();
  CPseudoResContainer* container = host != nullptr ? host->GetFirstOpenContainer() : nullptr;
  IDialogStructure& structure = GetDialogStructure();
  if (form == nullptr || id == nullptr) {
    if (form != nullptr) DisposeHandle(form);
    return false;
  }
  if (container == nullptr || !structure.HasFormList(table)) {
    DisposeHandle(form);
    return false;
  }
  const Size size = GetHandleSize(form);
  if (*id != 0) {
    int16_t error = 0;
    Handle stored = host->ContainerGetResource(container, kFormType, *id, &error);
    if (stored == nullptr) {
      DisposeHandle(form);
      return false;
    }
    SetHandleSize(stored, size);
    const bool resized = MemError() == noErr && GetHandleSize(stored) == size;
    if (resized) std::memcpy(*stored, *form, size_t(size));
    DisposeHandle(form);
    if (!resized || host->ContainerWriteResource(container, stored) != 0) {
      host->ContainerReleaseResource(container, stored);
      return false;
    }
    FinishStoredForm(host, container, stored, *id);
    return true;
  }
  int16_t error = 0;
  const int16_t newID = host->ContainerUniqueID(container, kFormType, &error);
  if (error != 0 || newID == 0 || !structure.AppendToFormList(table, newID, name)) {
    DisposeHandle(form);
    return false;
  }
  if (host->ContainerAddResource(container, form, kFormType, newID, nullptr, 1) != 0) {
    DisposeHandle(form);  // not taken
    return false;
  }
  *id = newID;
  FinishStoredForm(host, container, form, newID);
  return true;
}
