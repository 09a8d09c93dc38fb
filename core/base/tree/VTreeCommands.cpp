// The tree registry of a process and its list-level operations.
#include "core/base/tree/VTreeCommands.h"

#include "core/base/streams/CHandleBuffer.h"
#include "core/base/tree/TreeStorage.h"
#include "core/base/tree/VTree.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa {

// ---- registry

int32_t VTreeCommands::RegisterTree(VTree* tree) {
  if (tree == nullptr) return 0;
  int32_t number = FindNumber(tree);
  if (number != 0) return number;
  if (fLastNumber == INT32_MAX) return 0;  // numbers are never given twice
  number = ++fLastNumber;
  fTreesByNumber[number] = tree;
  fNumbersByTree[tree] = number;
  return number;
}

void VTreeCommands::UnregisterTree(int32_t number) {
  auto it = fTreesByNumber.find(number);
  if (it == fTreesByNumber.end()) return;
  fNumbersByTree.erase(it->second);
  fTreesByNumber.erase(it);
}

int32_t VTreeCommands::FindNumber(const VTree* tree) const {
  auto it = fNumbersByTree.find(tree);
  return it == fNumbersByTree.end() ? 0 : it->second;
}

VTree* VTreeCommands::FindTree(int32_t number) const {
  auto it = fTreesByNumber.find(number);
  return it == fTreesByNumber.end() ? nullptr : it->second;
}

VTree* VTreeCommands::RetainTree(int32_t number) const {
  VTree* tree = FindTree(number);
  if (tree != nullptr) tree->Retain();
  return tree;
}

bool VTreeCommands::IsList(int32_t number, VZkDatabase* callerContext) const {
  if (number == 0) return false;
  VTree* tree = FindTree(number);
  if (tree == nullptr) return false;
  return callerContext == nullptr || !tree->IsMenuTree();
}

// ---- lists

int32_t VTreeCommands::NewList(VZkDatabase* context) {
  VTree* tree = new VTree(context);
  tree->SetHeld(true);
  return RegisterTree(tree);
}

namespace {

// Copies each source item's collapsed state in the view into the copy, walking both in step.
void CopyCollapsedStates(VTree* source, VTree* copy, IDisplayLink* view) {
  int32_t count = std::min(source->CountItems(), copy->CountItems());
  for (int32_t i = 1; i <= count; ++i) {
    VTreeItem* from = source->GetItem(i);
    VTreeItem* to = copy->GetItem(i);
    bool collapsed = from->IsCollapsed();
    GetTreeHost().GetViewCollapsed(view, from, collapsed);
    to->SetCollapsed(collapsed);
    if (from->HasSubTree() && to->HasSubTree()) {
      VTree* a = from->RetainSubTree();
      VTree* b = to->RetainSubTree();
      if (a != nullptr && b != nullptr) CopyCollapsedStates(a, b, view);
      if (a != nullptr) a->Release();
      if (b != nullptr) b->Release();
    }
  }
}

}  // namespace

void VTreeCommands::CopyList(int32_t number, int32_t& copyNumber, VZkForm* form) {
  copyNumber = 0;
  VTree* source = FindTree(number);
  if (source == nullptr) return;
  VTree* copy = new VTree(*source);
  copy->SetHeld(true);
  copyNumber = RegisterTree(copy);
  if (IDisplayLink* view = FindViewForList(number, mosa::VString(), form)) CopyCollapsedStates(source, copy, view);
}

void VTreeCommands::GetListProperties(int32_t number, int32_t& appearance, int32_t& icon, int32_t& lineHeight,
                                      bool& doubleClickExpands, bool& multipleSelection, bool& editable) const {
  VTree* tree = FindTree(number);
  if (tree == nullptr) return;
  appearance = tree->GetAppearance();
  icon = tree->GetIcon();
  lineHeight = tree->GetLineHeight();
  doubleClickExpands = tree->GetDoubleClickExpands();
  multipleSelection = tree->GetMultipleSelection();
  editable = tree->GetEditable();
}

void VTreeCommands::SetListProperties(int32_t number, int32_t appearance, int32_t icon, bool iconGiven,
                                      int32_t lineHeight, bool lineHeightGiven, bool doubleClickExpands,
                                      bool doubleClickGiven, bool multipleSelection, bool multipleGiven,
                                      bool editable, bool editableGiven) {
  VTree* tree = FindTree(number);
  if (tree == nullptr) return;
  tree->SetAppearance(appearance);
  tree->DataChanged();
  if (iconGiven) {
    tree->SetIcon(icon);
    tree->DataChanged();
  }
  if (lineHeightGiven && lineHeight != 0) {
    tree->SetLineHeight(lineHeight);
    tree->DataChanged();
  }
  if (doubleClickGiven) {
    tree->SetDoubleClickExpands(doubleClickExpands);
    tree->DataChanged();
  }
  if (multipleGiven) tree->SetMultipleSelection(multipleSelection);
  if (editableGiven) {
    tree->SetEditable(editable);
    tree->DataChanged();
  }
  tree->DataChanged();
}

void VTreeCommands::SortList(int32_t number, bool ascending, const ITreeCollator* collator) {
  if (VTree* tree = FindTree(number)) tree->Sort(ascending, collator, nullptr);
}

void VTreeCommands::ClearList(int32_t number, bool recursive) {
  if (number == 0) return;
  VTree* tree = FindTree(number);
  if (tree == nullptr) return;
  for (int32_t i = 1; i <= tree->CountLinks(); ++i) {
    IDisplayLink* link = tree->GetLink(i);
    if (GetTreeHost().GetDisplayKind(link) == ETreeDisplayKind::kViewArea) GetTreeHost().ClearViewSelection(link);
  }
  tree->RemoveAllItems(recursive, true, true, true, true);
}

// ---- choice lists

VTree* VTreeCommands::LoadChoiceList(int32_t id, VZkDatabase* context) {
  VTree* tree = GetTreeHost().LoadChoiceList(context, id);
  if (tree == nullptr) tree = new VTree(context);
  // The loaded tree's own reference becomes the held one.
  if (tree->IsHeld()) {
    tree->Release();
  } else {
    tree->SetHeld(true);
  }
  return tree;
}

VTree* VTreeCommands::GetChoiceList(int32_t id, VZkDatabase* context) {
  if (id == 0 || id == -1) return nullptr;
  return LoadChoiceList(id, context);
}

void VTreeCommands::GetChoiceListNumber(int32_t id, int32_t& number, VZkDatabase* context) {
  number = 0;
  if (id == 0 || id == -1) return;
  number = RegisterTree(LoadChoiceList(id, context));
}

VTree* VTreeCommands::LoadChoiceListByName(const mosa::VString& name, VZkDatabase* context) {
  int32_t id = GetTreeHost().FindChoiceListByName(context, name);
  if (id == 0) return nullptr;
  return LoadChoiceList(id, context);
}

void VTreeCommands::GetChoiceListNumberByName(const mosa::VString& name, int32_t& number, VZkDatabase* context) {
  if (VTree* tree = LoadChoiceListByName(name, context)) number = RegisterTree(tree);
}

void VTreeCommands::SaveChoiceList(int32_t number, const mosa::VString& name, VZkDatabase* context,
                                   int32_t option) {
  VTree* tree = FindTree(number);
  if (tree == nullptr) return;
  if (GetTreeHost().StoreChoiceList(context, tree, name, option) == 0) GetTreeHost().NotifyTableChange(context, -1);
}

void VTreeCommands::SaveChoiceListTree(VTree* tree, int32_t id, VZkDatabase* context, int32_t extra) {
  if (tree == nullptr) return;
  if (GetTreeHost().StoreChoiceListTree(context, tree, id, extra) == 0) GetTreeHost().NotifyTableChange(context, -1);
}

// ---- lists in BLOBs

bool VTreeCommands::WriteTree(CHandleBuffer& buffer, int32_t number) {
  if (VTree* tree = FindTree(number)) {
    WriteTreeHeader(buffer);
    WriteTreeBag(buffer, tree);
  }
  return true;
}

void VTreeCommands::LoadListFromBlob(Handle handle, int32_t& number, int32_t& offset, VZkDatabase* context) {
  number = 0;
  if (handle == nullptr || offset < 0) return;
  int64_t size = GetHandleSize(handle);
  if (int64_t(offset) > size + 10) return;
  CHandleBuffer reader;
  reader.InitRead(true, handle, offset);
  VTree* tree = nullptr;
  int32_t version = ReadTreeHeader(reader);
  if (version == 1) {
    tree = ReadTreeBag(reader, context);
  } else if (version != 0) {
    return;
  } else {
    CHandleBuffer legacy;
    legacy.InitRead(true, handle, offset);
    int32_t tag = 0;
    if (legacy.BufferReadLong(tag) != 0 ||
        (uint32_t(tag) != kLegacyListTag && uint32_t(tag) != kLegacyListTagSwapped)) {
      return;
    }
    tree = ReadLegacyList(legacy, context);
    reader = legacy;
  }
  offset = reader.GetPosition();
  if (tree != nullptr) {
    tree->SetHeld(true);
    number = RegisterTree(tree);
  }
}

// ---- views

VTree* VTreeCommands::FindTreeOfFormObject(const mosa::VString& name, VZkForm* form) const {
  if (form == nullptr) return nullptr;
  int32_t number = GetTreeHost().FindListNumberOfFormObject(form, name);
  return number != 0 ? FindTree(number) : nullptr;
}

IDisplayLink* VTreeCommands::FindLinkForList(int32_t number, const mosa::VString& name, VZkForm* form) const {
  if (name.IsEmpty()) {
    VTree* tree = FindTree(number);
    return tree != nullptr ? tree->FindLinkForForm(false, form) : nullptr;
  }
  VTree* tree = FindTreeOfFormObject(name, form);
  return tree != nullptr ? tree->FindLinkByName(name, form) : nullptr;
}

IDisplayLink* VTreeCommands::FindViewForList(int32_t number, const mosa::VString& name, VZkForm* form) const {
  IDisplayLink* link = FindLinkForList(number, name, form);
  return link != nullptr && GetTreeHost().GetDisplayKind(link) == ETreeDisplayKind::kViewArea ? link : nullptr;
}

IDisplayLink* VTreeCommands::FindDisplayedAncestor(int32_t number, VZkForm* form, VTreeItem*& parentItem) const {
  // Bounded by the number of registered trees: a tree may hang below several parents.
  for (size_t depth = 0; depth <= fTreesByNumber.size(); ++depth) {
    if (IDisplayLink* view = FindViewForList(number, mosa::VString(), form)) return view;
    VTree* tree = FindTree(number);
    if (tree == nullptr) return nullptr;
    VTree* above = nullptr;
    for (int32_t i = 1; i <= tree->CountParents(); ++i) {
      VTreeItem* parent = tree->GetParentItemAt(i);
      if (parent->GetParentTree() != nullptr) {
        if (depth == 0) parentItem = parent;
        above = parent->GetParentTree();
        break;
      }
    }
    if (above == nullptr) return nullptr;
    number = FindNumber(above);
    if (number == 0) return nullptr;
  }
  return nullptr;
}

}  // namespace oldmosa
