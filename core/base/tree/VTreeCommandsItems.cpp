// List and item operations of the language on trees designated by number or object name.
#include <algorithm>
#include <functional>

#include "core/base/tree/VTree.h"
#include "core/base/tree/VTreeCommands.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

namespace {

// Walks items depth first (into sub-lists of expanded items only unless all); the visitor
// answers true to stop. Answers true when stopped.
bool Walk(const VTree* tree, bool all, const std::function<bool(VTreeItem*)>& visit) {
  if (tree == nullptr) return false;
  for (int32_t i = 1; i <= tree->CountItems(); ++i) {
    VTreeItem* item = tree->GetItem(i);
    if (visit(item)) return true;
    if (item->HasSubItems() && (all || !item->IsCollapsed()) && Walk(item->GetSubTree(), all, visit)) return true;
  }
  return false;
}

// The list's display: by name when one is given, else the link for the form.
IDisplayLink* DisplayOf(const VTree* tree, const mosa::VString& name, VZkForm* form) {
  if (tree == nullptr) return nullptr;
  if (!name.IsEmpty()) {
    if (IDisplayLink* link = tree->FindLinkByName(name, form)) return link;
  }
  return tree->FindLinkForForm(false, form);
}

bool IsViewArea(IDisplayLink* link) {
  return link != nullptr && GetTreeHost().GetDisplayKind(link) == ETreeDisplayKind::kViewArea;
}

const mosa::VString kDistantChildrenID("DistantChildrenID");

}  // namespace

int32_t VTreeCommands::CountListItems(const VTree* tree, bool allItems) {
  int32_t count = 0;
  Walk(tree, allItems, [&](VTreeItem*) { return ++count == INT32_MAX; });
  return count;
}

VTreeItem* VTreeCommands::FindItemAtPosition(const VTree* tree, int32_t position, bool allItems) {
  if (position < 1) return nullptr;
  VTreeItem* found = nullptr;
  int32_t at = 0;
  Walk(tree, allItems, [&](VTreeItem* item) {
    if (++at != position) return false;
    found = item;
    return true;
  });
  return found;
}

VTreeItem* VTreeCommands::FindItemByReference(const VTree* tree, int32_t reference) {
  VTreeItem* found = nullptr;
  Walk(tree, true, [&](VTreeItem* item) {
    if (item->GetID() != reference) return false;
    found = item;
    return true;
  });
  return found;
}

int32_t VTreeCommands::FindItemPosition(const VTree* tree, const VTreeItem* item, bool allItems) {
  int32_t at = 0;
  bool found = Walk(tree, allItems, [&](VTreeItem* i) {
    ++at;
    return i == item;
  });
  return found ? at : 0;
}

int32_t VTreeCommands::GetListItemDisplayPosition(const VTree* tree, VTreeItem* item, VZkForm* form) {
  if (tree == nullptr) return 0;
  IDisplayLink* link = tree->FindLinkForForm(false, form);
  if (IsViewArea(link)) {
    int32_t position = 0;
    if (GetTreeHost().GetViewItemPosition(link, item, position)) return position;
    return FindItemPosition(tree, item, false);
  }
  return FindItemPosition(tree, item, true);
}

void VTreeCommands::ShowItem(const VTree* tree, VTreeItem* item) {
  // Climbs through first parent items until the list is reached (bounded against odd graphs).
  VTree* level = item != nullptr ? item->GetParentTree() : nullptr;
  for (int32_t guard = 0; level != nullptr && level != tree && guard < 100000; ++guard) {
    VTreeItem* holder = level->GetParentItemAt(1);
    if (holder == nullptr) break;
    holder->SetCollapsed(false);
    level = holder->GetParentTree();
  }
}

VTree* VTreeCommands::ResolveList(int32_t number, const mosa::VString& name, VZkForm* form) const {
  return name.IsEmpty() ? FindTree(number) : FindTreeOfFormObject(name, form);
}

VTreeItem* VTreeCommands::RetainTargetItem(int32_t list, const mosa::VString& name, int32_t reference, bool current,
                                           VZkForm* form) const {
  VTree* tree = ResolveList(list, name, form);
  if (tree == nullptr) return nullptr;
  VTreeItem* item = nullptr;
  if (current) {
    if (IDisplayLink* display = DisplayOf(tree, name, form)) {
      item = GetTreeHost().GetDisplayCurrentItem(display);
    } else if (tree->HasPendingReferences()) {
      int32_t last = 0;
      tree->GetPendingReference(tree->CountPendingReferences(), last);
      item = FindItemByReference(tree, last);
    } else if (tree->HasPendingPositions()) {
      int32_t last = 0;
      tree->GetPendingPosition(tree->CountPendingPositions(), last);
      item = FindItemAtPosition(tree, last, false);
    }
  } else if (reference != 0) {
    item = FindItemByReference(tree, reference);
  } else {
    item = tree->GetLastAddedItem();
  }
  if (item != nullptr) item->Retain();
  return item;
}

// ---- one item

namespace {

template <class F>
void WithItem(const VTreeCommands& commands, int32_t number, const mosa::VString& name, int32_t reference,
              bool current, VZkForm* form, F&& f) {
  VTreeItem* item = commands.RetainTargetItem(number, name, reference, current, form);
  if (item == nullptr) return;
  f(item);
  item->Release();
}

}  // namespace

void VTreeCommands::GetItemParameterArrays(int32_t number, const mosa::VString& name, int32_t reference,
                                           bool current, VZkForm* form, std::vector<mosa::VString>& names,
                                           std::vector<mosa::VString>* values) const {
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) {
    const mosa::VValueBag* bag = item->GetCustomBag();
    if (bag == nullptr) return;
    for (int32_t i = 1; i <= bag->GetAttributesCount(); ++i) {
      mosa::VString key;
      const mosa::VValueSingle* value = bag->GetNthAttribute(i, &key);
      if (key.EqualToString(kDistantChildrenID, true)) continue;
      names.push_back(key);
      if (values != nullptr) {
        mosa::VString text;
        if (value != nullptr) value->GetString(text);
        values->push_back(text);
      }
    }
  });
}

void VTreeCommands::GetItemParameterLong(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                         VZkForm* form, const mosa::VString& key, int32_t& value) const {
  WithItem(*this, number, name, reference, current, form,
           [&](VTreeItem* item) { ReadLongFromBag(item->GetCustomBagAddress(), key, value); });
}

void VTreeCommands::GetItemParameterReal(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                         VZkForm* form, const mosa::VString& key, double& value) const {
  WithItem(*this, number, name, reference, current, form,
           [&](VTreeItem* item) { GetBagRealByKey(item->GetCustomBagAddress(), key, value); });
}

void VTreeCommands::GetItemParameterText(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                         VZkForm* form, const mosa::VString& key, mosa::VString& value) const {
  WithItem(*this, number, name, reference, current, form,
           [&](VTreeItem* item) { GetBagTextByKey(item->GetCustomBagAddress(), key, value); });
}

void VTreeCommands::SetItemParameterLong(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                         VZkForm* form, const mosa::VString& key, int32_t value) {
  WithItem(*this, number, name, reference, current, form,
           [&](VTreeItem* item) { StoreLongInBag(item->GetCustomBagAddress(), key, value); });
}

void VTreeCommands::SetItemParameterReal(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                         VZkForm* form, const mosa::VString& key, double value) {
  WithItem(*this, number, name, reference, current, form,
           [&](VTreeItem* item) { SetBagRealByKey(item->GetCustomBagAddress(), key, value); });
}

void VTreeCommands::SetItemParameterValue(int32_t number, const mosa::VString& name, int32_t reference,
                                          bool current, VZkForm* form, const mosa::VString& key,
                                          const mosa::VValueSingle& value) {
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) {
    SetBagValueByKey(item->GetCustomBagAddress(), key, value);
    if (key.EqualToString(mosa::VString("Zk_additional_text"), true)) {
      if (IDisplayLink* view = FindViewForList(number, name, form)) GetTreeHost().RedrawView(view);
    }
  });
}

void VTreeCommands::GetItemProperties(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                      VZkForm* form, bool& editable, int32_t& style, int32_t& iconID,
                                      uint32_t& color) const {
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) {
    editable = item->IsEditable();
    style = item->GetFontStyle();
    iconID = item->GetIconID();
    item->GetColor(color);
  });
}

void VTreeCommands::SetItemProperties(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                      VZkForm* form, bool editable, int32_t style, int32_t iconID, uint32_t color,
                                      bool colorGiven) {
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) {
    item->SetEditable(editable);
    item->SetFontStyle(style);
    item->SetIconID(iconID, true);
    if (colorGiven) item->SetColor(color);
  });
}

void VTreeCommands::GetItemIcon(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                VZkForm* form, VZkPicture& picture) const {
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) { item->GetIconPicture(picture); });
}

void VTreeCommands::SetItemIcon(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                VZkForm* form, const VZkPicture* picture) {
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) { item->SetIconPicture(picture); });
}

int32_t VTreeCommands::GetItemFont(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                   VZkForm* form, mosa::VString& fontName) const {
  int32_t font = 0;
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) {
    bool found = (item->GetFlags() & kTreeItemFontDefined) != 0;
    if (found) {
      font = item->GetFont();
    } else if (IDisplayLink* view = FindViewForList(number, name, form)) {
      found = GetTreeHost().GetViewFont(view, font);
    }
    if (found) GetTreeHost().GetFontName(font, fontName);
  });
  return font;
}

void VTreeCommands::SetItemFont(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                VZkForm* form, int32_t font, const mosa::VString* fontName) {
  WithItem(*this, number, name, reference, current, form, [&](VTreeItem* item) {
    int32_t chosen = font;
    if (fontName != nullptr) chosen = fontName->IsEmpty() ? -1 : GetTreeHost().GetFontID(*fontName);
    item->SetFont(chosen);
  });
}

void VTreeCommands::GetItemParent(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                                  VZkForm* form, int32_t& parentReference) const {
  VTree* tree = ResolveList(number, name, form);
  if (tree == nullptr) return;
  VTreeItem* item = nullptr;
  IDisplayLink* view = FindViewForList(number, name, form);
  if (view != nullptr && current) {
    item = GetTreeHost().GetDisplayCurrentItem(view);
  } else if (view != nullptr || !current) {
    item = FindItemByReference(tree, reference);
  } else if (tree->HasPendingReferences()) {
    int32_t last = 0;
    tree->GetPendingReference(tree->CountPendingReferences(), last);
    item = FindItemByReference(tree, last);
  } else if (!tree->HasPendingPositions()) {
    if (IDisplayLink* display = DisplayOf(tree, name, form)) item = GetTreeHost().GetDisplayCurrentItem(display);
  } else {
    int32_t last = 0;
    tree->GetPendingPosition(tree->CountPendingPositions(), last);
    item = FindItemAtPosition(tree, last, true);
  }
  parentReference = 0;
  if (item == nullptr) return;
  VTreeItem* parent = item->RetainParentItem();
  if (parent != nullptr) {
    parentReference = parent->GetID();
    parent->Release();
  }
}

// ---- structure

bool VTreeCommands::AppendItem(int32_t number, const mosa::VString& text, int32_t reference, int32_t subListNumber,
                               bool expanded) {
  VTree* tree = FindTree(number);
  if (tree == nullptr) return false;
  VTreeItem* item = tree->AddNewItem(0);
  item->SetEditable(true);
  item->SetText(text);
  item->SetID(reference);
  tree->SetLastAddedItem(item);
  bool result = true;
  if (subListNumber != 0 && subListNumber != number) {
    if (VTree* sub = FindTree(subListNumber)) {
      result = item->SetSubTree(sub);
      item->SetCollapsed(!expanded);
    }
  }
  item->Release();
  return result;
}

bool VTreeCommands::InsertItem(int32_t number, const mosa::VString& name, int32_t beforeReference, bool current,
                               const mosa::VString& text, int32_t reference, VZkForm* form, int32_t subListNumber) {
  VTree* list = ResolveList(number, name, form);
  VTreeItem* before = RetainTargetItem(number, name, beforeReference, current, form);
  if (list == nullptr || before == nullptr || before->GetParentTree() == nullptr) {
    if (before != nullptr) before->Release();
    return false;
  }
  VTree* own = before->GetParentTree();
  VTreeItem* item = own->AddNewItem(before->GetIndex());
  before->Release();
  item->SetText(text);
  item->SetID(reference);
  list->SetLastAddedItem(item);
  bool result = true;
  int32_t listNumber = FindNumber(list);
  if (subListNumber != 0 && subListNumber != listNumber) {
    if (VTree* sub = FindTree(subListNumber)) result = item->SetSubTree(sub);
  }
  item->Release();
  return result;
}

bool VTreeCommands::SetItem(int32_t number, const mosa::VString& name, int32_t reference, bool current,
                            const mosa::VString& text, int32_t newReference, int32_t subListNumber, bool expanded,
                            VZkForm* form) {
  VTree* tree = ResolveList(number, name, form);
  if (tree == nullptr) return true;
  IDisplayLink* view = FindViewForList(number, name, form);
  if (view == nullptr) {
    VTreeItem* holder = nullptr;
    view = FindDisplayedAncestor(FindNumber(tree), form, holder);
  }
  VTreeItem* item = nullptr;
  if (!current) {
    item = reference != 0 ? FindItemByReference(tree, reference) : tree->GetItem(tree->CountItems());
  } else if (view != nullptr) {
    item = GetTreeHost().GetDisplayCurrentItem(view);
  } else {
    int32_t last = 0;
    if (tree->HasPendingReferences()) {
      tree->GetPendingReference(tree->CountPendingReferences(), last);
      item = FindItemByReference(tree, last);
    }
    if (tree->HasPendingPositions()) {
      tree->GetPendingPosition(tree->CountPendingPositions(), last);
      item = FindItemAtPosition(tree, last, true);
    }
  }
  bool result = true;
  if (item == nullptr) return result;
  item->Retain();
  item->SetText(text);
  item->SetID(newReference);
  if (subListNumber == 0) {
    result = item->SetSubTree(nullptr);
  } else if (subListNumber != -1) {
    result = item->SetSubTree(FindTree(subListNumber));
  }
  if (view != nullptr) {
    GetTreeHost().SetViewCollapsed(view, item, !expanded);
  } else {
    item->SetCollapsed(!expanded);
  }
  item->Release();
  return result;
}

void VTreeCommands::DeleteItem(int32_t number, const mosa::VString& name, bool current, int32_t reference,
                               bool deleteSubLists, VZkForm* form) {
  VTreeItem* item = RetainTargetItem(number, name, reference, current, form);
  if (item == nullptr) return;
  VTree* list = ResolveList(number, name, form);
  IDisplayLink* display = DisplayOf(list, name, form);
  if (item->HasSubItems()) {
    VTree* sub = item->GetSubTree();
    if (deleteSubLists) {
      sub->RemoveAllItems(true, false, false, false, true);
    } else if (!sub->IsHeld()) {
      sub->SetHeld(true);
      sub->Retain();
    }
  }
  if (VTree* own = item->GetParentTree()) own->RemoveItem(item, true);
  // A deleted item cannot stay the one that reference 0 designates.
  if (list != nullptr && ((!current && reference == 0) || list->GetLastAddedItem() == item)) {
    list->SetLastAddedItem(nullptr);
  }
  if (display != nullptr && GetTreeHost().GetDisplayKind(display) == ETreeDisplayKind::kPopUpMenu) {
    GetTreeHost().ResetPopUpCurrentItem(display);
  }
  item->Release();
}

void VTreeCommands::CountItems(int32_t number, const mosa::VString& name, bool allItems, int32_t& count,
                               VZkForm* form) const {
  count = 0;
  VTree* tree = ResolveList(number, name, form);
  if (tree == nullptr) return;
  if (IDisplayLink* view = FindViewForList(number, name, form)) {
    if (GetTreeHost().CountDisplayItems(view, allItems, count)) return;
  }
  if (!name.IsEmpty() || allItems) {
    count = CountListItems(tree, allItems);
    return;
  }
  VTreeItem* holder = nullptr;
  IDisplayLink* ancestor = FindDisplayedAncestor(number, form, holder);
  bool collapsed = false;
  if (ancestor != nullptr && holder != nullptr && GetTreeHost().GetViewCollapsed(ancestor, holder, collapsed) &&
      collapsed) {
    return;
  }
  count = CountListItems(tree, false);
}

void VTreeCommands::GetItem(int32_t number, const mosa::VString& name, int32_t position, bool current,
                            int32_t& reference, mosa::VValueSingle* text, bool wantSubList, int32_t& subListNumber,
                            bool wantExpanded, bool& expanded, VZkForm* form) {
  VTree* tree = ResolveList(number, name, form);
  if (tree == nullptr) return;
  IDisplayLink* view = FindViewForList(number, name, form);
  IDisplayLink* display = view;
  VTreeItem* item = nullptr;
  auto firstSelected = [&]() -> VTreeItem* {
    bool byReference = tree->HasPendingReferences() || !tree->HasPendingPositions();
    std::vector<int32_t> selected;
    GetSelectedItems(FindNumber(tree), name, selected, byReference, form);
    if (selected.empty()) return nullptr;
    return byReference ? FindItemByReference(tree, selected[0]) : FindItemAtPosition(tree, selected[0], true);
  };
  if (view != nullptr) {
    item = current ? GetTreeHost().GetDisplayCurrentItem(view) : FindItemAtPosition(tree, position, false);
  } else if (!name.IsEmpty() && (display = tree->FindLinkByName(name, form)) != nullptr &&
             GetTreeHost().GetDisplayKind(display) != ETreeDisplayKind::kViewArea) {
    item = current ? firstSelected() : FindItemAtPosition(tree, position, true);
  } else {
    VTreeItem* holder = nullptr;
    IDisplayLink* ancestor = name.IsEmpty() ? FindDisplayedAncestor(number, form, holder) : nullptr;
    if (ancestor != nullptr && holder != nullptr) {
      view = ancestor;
      item = current ? GetTreeHost().GetDisplayCurrentItem(ancestor) : FindItemAtPosition(tree, position, false);
    } else {
      item = current ? firstSelected() : FindItemAtPosition(tree, position, false);
    }
  }
  if (item == nullptr) return;
  reference = item->GetID();
  if (text != nullptr) text->FromString(item->GetText());
  if (wantSubList) {
    subListNumber = 0;
    if (item->HasSubTree()) {
      if (VTree* sub = item->RetainSubTree()) {
        subListNumber = sub->GetTreeID();
        sub->Release();
      }
    }
  }
  if (wantExpanded) {
    bool collapsed = item->IsCollapsed();
    if (view != nullptr) GetTreeHost().GetViewCollapsed(view, item, collapsed);
    expanded = !collapsed;
  }
}

void VTreeCommands::GetItemPosition(int32_t number, const mosa::VString& name, int32_t reference, int32_t& position,
                                    VZkForm* form) const {
  position = 0;
  VTree* tree = ResolveList(number, name, form);
  if (tree == nullptr) return;
  VTreeItem* item = FindItemByReference(tree, reference);
  if (item == nullptr) return;
  ShowItem(tree, item);
  position = FindItemPosition(tree, item, false);
  if (IDisplayLink* view = FindViewForList(number, name, form)) GetTreeHost().RedrawView(view);
}

// ---- selections

void VTreeCommands::SelectItemsByReference(int32_t number, const std::vector<int32_t>& references, VZkForm* form) {
  VTree* tree = FindTree(number);
  if (tree == nullptr) return;
  if (IDisplayLink* display = tree->FindLinkForForm(false, form)) {
    std::vector<VTreeItem*> items;
    for (int32_t reference : references) {
      if (VTreeItem* item = FindItemByReference(tree, reference)) items.push_back(item);
    }
    GetTreeHost().SetDisplaySelection(display, items);
    return;
  }
  tree->ResetSelection();
  for (int32_t reference : references) {
    tree->AddPendingReference(reference);
    ShowItem(tree, FindItemByReference(tree, reference));
  }
}

void VTreeCommands::SelectItemsByPosition(int32_t number, const mosa::VString& name,
                                          const std::vector<int32_t>& positions, VZkForm* form) {
  VTree* tree = ResolveList(number, name, form);
  if (tree == nullptr) return;
  if (IDisplayLink* display = DisplayOf(tree, name, form)) {
    std::vector<VTreeItem*> items;
    for (int32_t position : positions) {
      if (VTreeItem* item = FindItemAtPosition(tree, position, !IsViewArea(display))) items.push_back(item);
    }
    GetTreeHost().SetDisplaySelection(display, items);
    return;
  }
  tree->ResetSelection();
  int32_t all = CountListItems(tree, true);
  for (int32_t position : positions) {
    if (position >= 1 && position <= all) tree->AddPendingPosition(position);
  }
}

void VTreeCommands::GetSelectedItems(int32_t number, const mosa::VString& name, std::vector<int32_t>& values,
                                     bool byReference, VZkForm* form) const {
  values.clear();
  VTree* tree = ResolveList(number, name, form);
  if (tree == nullptr) return;
  if (IDisplayLink* display = DisplayOf(tree, name, form)) {
    std::vector<VTreeItem*> items;
    if (GetTreeHost().GetDisplaySelection(display, items)) {
      bool all = !IsViewArea(display);
      for (VTreeItem* item : items) values.push_back(byReference ? item->GetID() : FindItemPosition(tree, item, all));
    }
    return;
  }
  for (int32_t i = 1; i <= tree->CountPendingReferences(); ++i) {
    int32_t reference = 0;
    tree->GetPendingReference(i, reference);
    if (byReference) {
      values.push_back(reference);
    } else if (VTreeItem* item = FindItemByReference(tree, reference)) {
      values.push_back(FindItemPosition(tree, item, false));
    }
  }
  for (int32_t i = 1; i <= tree->CountPendingPositions(); ++i) {
    int32_t position = 0;
    tree->GetPendingPosition(i, position);
    if (!byReference) {
      values.push_back(position);
    } else if (VTreeItem* item = FindItemAtPosition(tree, position, false)) {
      values.push_back(item->GetID());
    }
  }
}

void VTreeCommands::FindItems(int32_t positionList, const mosa::VString& name, int32_t searchedList,
                              const mosa::VString& pattern, bool recursive, std::vector<int32_t>* results,
                              bool byReference, int32_t& first, VZkForm* form, const ITreeCollator* collator) const {
  VTree* searched = name.IsEmpty() ? FindTree(searchedList) : FindTreeOfFormObject(name, form);
  if (!name.IsEmpty() && form != nullptr) {
    int32_t named = GetTreeHost().FindListNumberOfFormObject(form, name);
    if (named != 0) positionList = named;
  }
  VTree* positions = FindTree(positionList);
  VTreeDefaultCollator fallback;
  const ITreeCollator* order = collator != nullptr ? collator : &fallback;
  // Depth bounded by the registered trees (cycles are refused, but stay safe).
  std::function<bool(VTree*, size_t)> search = [&](VTree* tree, size_t depth) -> bool {
    if (tree == nullptr || depth > fTreesByNumber.size()) return false;
    for (int32_t i = 1; i <= tree->CountItems(); ++i) {
      VTreeItem* item = tree->GetItem(i);
      if (order->EqualString_Like(item->GetText(), pattern)) {
        int32_t value = byReference ? item->GetID() : GetListItemDisplayPosition(positions, item, form);
        if (first == 0) first = value;
        if (results != nullptr) results->push_back(value);
        if (results == nullptr && first != 0) return true;
      }
      if (recursive && item->HasSubItems() && (byReference || !item->IsCollapsed())) {
        if (search(item->GetSubTree(), depth + 1)) return true;
      }
    }
    return false;
  };
  search(searched, 0);
}

// ---- arrays and choice lists

void VTreeCommands::ListToArray(const mosa::VString& choiceListName, std::vector<mosa::VString>& texts,
                                std::vector<int32_t>* references, VZkDatabase* context) {
  VTree* tree = LoadChoiceListByName(choiceListName, context);
  if (tree == nullptr) return;
  int32_t count = tree->CountItems();
  texts.assign(size_t(count), mosa::VString());
  if (references != nullptr) references->assign(size_t(count), 0);
  for (int32_t i = 1; i <= count; ++i) {
    texts[size_t(i - 1)] = tree->GetItem(i)->GetText();
    if (references != nullptr) (*references)[size_t(i - 1)] = tree->GetItem(i)->GetID();
  }
  // The loaded list is given back: its held reference goes.
  if (tree->IsHeld()) {
    tree->SetHeld(false);
    tree->Release();
  }
}

void VTreeCommands::ArrayToList(const std::vector<mosa::VString>& texts, const mosa::VString& choiceListName,
                                const std::vector<int32_t>* references, VZkDatabase* context) {
  VTree* tree = LoadChoiceListByName(choiceListName, context);
  if (tree == nullptr) {
    tree = new VTree(context);
    tree->SetHeld(true);
  }
  tree->RemoveAllItems(false, false, false, false, true);
  for (size_t i = 0; i < texts.size(); ++i) {
    int32_t reference = references != nullptr && i < references->size() ? (*references)[i] : int32_t(i + 1);
    VTreeItem* item = tree->AddItem(texts[i], reference, 0, nullptr, 0);
    item->SetEditable(true);
    item->Release();
  }
  SaveChoiceList(RegisterTree(tree), choiceListName, context, 0);
  if (tree->IsHeld()) {
    tree->SetHeld(false);
    tree->Release();
  }
}

}  // namespace oldmosa
