// The tree model: items, trees, custom bags, notification, lazy sub-trees.
#include "core/base/tree/VTree.h"

#include <algorithm>

#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VString.h"
#include "core/base/tree/VTreeCommands.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

namespace {

const mosa::StPackedDictionaryKey kKeyDistantChildren("DistantChildrenID");

mosa::StPackedDictionaryKey Key(const mosa::VString& key) { return mosa::StPackedDictionaryKey(key); }

mosa::VValueBag* Need(mosa::VValueBag** bag) {
  if (*bag == nullptr) *bag = new mosa::VValueBag();
  return *bag;
}

}  // namespace

// ---- bag operations

bool GetBagTextByKey(mosa::VValueBag* const* bag, const mosa::VString& key, mosa::VString& text) {
  if (bag == nullptr || *bag == nullptr) return false;
  const mosa::VValueSingle* value = (*bag)->GetAttribute(Key(key));
  if (value == nullptr) return false;
  value->GetString(text);
  return true;
}

void SetBagValueByKey(mosa::VValueBag** bag, const mosa::VString& key, const mosa::VValueSingle& value) {
  Need(bag)->SetAttribute(Key(key), value);
}

void SetBagRealByKey(mosa::VValueBag** bag, const mosa::VString& key, double value) {
  Need(bag)->SetReal(Key(key), value);
}

bool GetBagRealByKey(mosa::VValueBag* const* bag, const mosa::VString& key, double& value) {
  value = 0.0;
  if (bag == nullptr || *bag == nullptr) return false;
  return (*bag)->GetReal(Key(key), value);
}

void SetBagBoolByKey(mosa::VValueBag** bag, const mosa::VString& key, bool value) {
  Need(bag)->SetBool(Key(key), value);
}

bool GetBagBoolByKey(mosa::VValueBag* const* bag, const mosa::VString& key, bool& value) {
  value = false;
  if (bag == nullptr || *bag == nullptr) return false;
  return (*bag)->GetBool(Key(key), value);
}

void StoreLongInBag(mosa::VValueBag** bag, const mosa::VString& key, int32_t value) {
  Need(bag)->SetLong(Key(key), value);
}

bool ReadLongFromBag(mosa::VValueBag* const* bag, const mosa::VString& key, int32_t& value) {
  value = 0;
  if (bag == nullptr || *bag == nullptr) return false;
  return (*bag)->GetLong(Key(key), value);
}

// ---- VTreeCustomData

VTreeCustomData::VTreeCustomData(const VTreeCustomData& other) { SetCustomBag(other.fBag); }

VTreeCustomData& VTreeCustomData::operator=(const VTreeCustomData& other) {
  if (this != &other) SetCustomBag(other.fBag);
  return *this;
}

VTreeCustomData::~VTreeCustomData() { mosa::ReleaseRefCountable(&fBag); }

void VTreeCustomData::SetCustomBag(const mosa::VValueBag* bag) {
  mosa::VValueBag* copy = bag != nullptr ? bag->Clone() : nullptr;
  mosa::ReleaseRefCountable(&fBag);
  fBag = copy;
}

mosa::VValueBag* VTreeCustomData::RetainCustomBag() const { return fBag != nullptr ? fBag->Clone() : nullptr; }

// ---- VTreeItem

VTreeItem::VTreeItem(const mosa::VString& text, int32_t reference, int32_t iconID, void* userData,
                     VZkDatabase* context)
    : fContext(context), fUserData(userData), fText(text), fIconID(iconID), fReference(reference) {
  ResolveIcon();
}

VTreeItem::VTreeItem(VZkDatabase* context) : fContext(context) {}

VTreeItem::VTreeItem(const VTreeItem& source, VZkDatabase* context)
    : VTreeCustomData(source),
      IRefCountable(),
      VObject(),
      fContext(context != nullptr ? context : source.fContext),
      fUserData(source.fUserData),
      fText(source.fText),
      fColor(source.fColor),
      fFont(source.fFont),
      fFontStyle(source.fFontStyle),
      fFontSize(source.fFontSize),
      fIconID(source.fIconID),
      fSelectedIconID(source.fSelectedIconID),
      fReference(source.fReference),
      fFlags(source.fFlags) {
  if (source.fIcon != nullptr) fIcon = GetTreeHost().CopyIconProxy(source.fIcon);
  if (source.fSubTree != nullptr) {
    VTree* copy = new VTree(*source.fSubTree);
    SetSubTree(copy);
    copy->Release();
  }
}

VTreeItem::~VTreeItem() {
  if (fSubTree != nullptr) {
    VTree* sub = fSubTree;
    fSubTree = nullptr;
    sub->RemoveParentItem(this);
    sub->Release();
  }
  if (fParentTree != nullptr) fParentTree->QuietRemove(this);
  if (fIcon != nullptr) GetTreeHost().DeleteIconProxy(fIcon);
}

void VTreeItem::Notify(VTree* origin, VTreeItem* item, int32_t change, bool flag) {
  if (fParentTree != nullptr && fParentTree != origin) fParentTree->Notify(origin, item, change, flag);
}

void VTreeItem::NotifyChanged() {
  if (fParentTree != nullptr) fParentTree->Notify(fParentTree, this, kTreeChangeChanged, false);
}

bool VTreeItem::GetTip(mosa::VString& tip) const {
  return GetBagTextByKey(GetCustomBagAddress(), mosa::VString("Zk_tip"), tip);
}

void VTreeItem::SetTip(const mosa::VValueSingle& value) {
  SetBagValueByKey(GetCustomBagAddress(), mosa::VString("Zk_tip"), value);
}

bool VTreeItem::GetAdditionalText(mosa::VString& text) const {
  return GetBagTextByKey(GetCustomBagAddress(), mosa::VString("Zk_additional_text"), text);
}

void VTreeItem::SetAdditionalText(const mosa::VValueSingle& value) {
  SetBagValueByKey(GetCustomBagAddress(), mosa::VString("Zk_additional_text"), value);
}

void VTreeItem::GetTextAsPString(uint8_t* buffer, size_t size) const {
  if (buffer == nullptr || size == 0) return;
  fText.ToPString(buffer, size, mosa::VTC_SystemCharSet);
}

void VTreeItem::SetText(const mosa::VString& text) {
  fText = text;
  NotifyChanged();
}

void VTreeItem::SetTextFromClassicText(const VString& text) {
  VStringFromClassicText(text, fText);
  NotifyChanged();
}

void VTreeItem::SetTextToClassicValue(VValue& value) const { SetClassicValueFromVString(value, fText); }

void VTreeItem::GetDisplayText(mosa::VString& text) const {
  if ((fFlags & kTreeItemLocalizable) != 0 && fContext != nullptr &&
      GetTreeHost().LocalizeReference(fContext, fText, text)) {
    return;
  }
  text = fText;
}

void* VTreeItem::SetData(void* data) {
  void* previous = fUserData;
  fUserData = data;
  return previous;
}

void VTreeItem::SetColor(uint32_t color) {
  fColor = color;
  NotifyChanged();
}

void VTreeItem::SetFont(int32_t font) {
  if (font == -1) {
    fFont = 0;
    SetFlag(kTreeItemFontDefined, false);
  } else {
    fFont = font;
    SetFlag(kTreeItemFontDefined, true);
  }
  NotifyChanged();
}

void VTreeItem::SetFontStyle(int32_t style) {
  fFontStyle = style;
  SetFlag(kTreeItemFontStyleDefined, true);
  NotifyChanged();
}

void VTreeItem::SetFontSize(int32_t size) {
  fFontSize = size;
  SetFlag(kTreeItemFontSizeDefined, true);
  NotifyChanged();
}

void VTreeItem::SetSelectedIconID(int32_t id) {
  fSelectedIconID = id;
  NotifyChanged();
}

void VTreeItem::ResolveIcon() {
  if (fContext == nullptr) return;
  uint32_t high = uint32_t(fIconID) >> 16;
  uint32_t low = uint32_t(fIconID) & 0xFFFF;
  if (high == 1 || high == 2 || (high == 0 && low != 0)) fIcon = GetTreeHost().NewIconProxy(fContext, fIconID);
}

void VTreeItem::SetIconID(int32_t id, bool load) {
  fIconID = id;
  SetIcon(nullptr);
  if (load) ResolveIcon();
  NotifyChanged();
}

void VTreeItem::SetIcon(VZkPictureProxy* icon) {
  if (fIcon != nullptr && fIcon != icon) GetTreeHost().DeleteIconProxy(fIcon);
  fIcon = icon;
}

void VTreeItem::GetIconPicture(VZkPicture& picture) const { GetTreeHost().GetIconPicture(fIcon, picture); }

void VTreeItem::SetIconPicture(const VZkPicture* picture) {
  SetIcon(picture != nullptr ? GetTreeHost().NewIconProxyFromPicture(*picture) : nullptr);
  NotifyChanged();
}

bool VTreeItem::HasSubItems() const { return fSubTree != nullptr && fSubTree->HasItems(); }

VTree* VTreeItem::RetainSubTree() {
  if (fSubTree != nullptr) {
    fSubTree->Retain();
    return fSubTree;
  }
  int32_t distant = 0;
  if (ReadLongFromBag(GetCustomBagAddress(), mosa::VString("DistantChildrenID"), distant) && distant > 0) {
    return nullptr;
  }
  fSubTree = new VTree(fContext);
  fSubTree->AddParentItem(this);
  fSubTree->Retain();
  return fSubTree;
}

bool VTreeItem::SetSubTree(VTree* tree) {
  if (tree == fSubTree) return true;
  if (tree != nullptr && tree->ContainsItem(this, true)) return false;
  VTree* previous = fSubTree;
  if (tree != nullptr) {
    tree->Retain();
    tree->AddParentItem(this);
    Need(GetCustomBagAddress())->SetLong(kKeyDistantChildren, 0);
  }
  fSubTree = tree;
  if (previous != nullptr) {
    previous->RemoveParentItem(this);
    previous->Release();
  }
  return true;
}

VTreeItem* VTreeItem::RetainFirstSubItem() const {
  return fSubTree != nullptr ? fSubTree->RetainItem(1) : nullptr;
}

void VTreeItem::SortSubTree(bool ascending, const ITreeCollator* collator,
                            bool (*less)(VTreeItem*, VTreeItem*, bool)) {
  if (HasSubItems()) fSubTree->Sort(ascending, collator, less);
}

VTree* VTreeItem::RetainParentTree() const {
  if (fParentTree != nullptr) fParentTree->Retain();
  return fParentTree;
}

VTreeItem* VTreeItem::RetainParentItem() const {
  return fParentTree != nullptr ? fParentTree->RetainParentItemAt(1) : nullptr;
}

int32_t VTreeItem::GetIndex() const { return fParentTree != nullptr ? fParentTree->GetItemIndex(this) : 0; }

VTreeItem* VTreeItem::RetainNextSibling() const {
  if (fParentTree == nullptr) return nullptr;
  int32_t index = GetIndex();
  return index >= 1 && index + 1 <= fParentTree->CountItems() ? fParentTree->RetainItem(index + 1) : nullptr;
}

// ---- VTree

VTree::VTree(VZkDatabase* context) : fContext(context) { GetTreeID(); }

VTree::VTree(const VTree& source)
    : VTreeDisplayLinkManager(),
      VTreeSynchronizableData(source),
      VTreeCustomData(source),
      IRefCountable(),
      VObject(),
      fMenuTree(source.fMenuTree),
      fContext(source.fContext) {
  if (source.fItems) {
    for (VTreeItem* item : *source.fItems) {
      VTreeItem* clone = CloneItem(*item);
      InsertItem(clone, 0);
      clone->Release();
    }
  }
  GetTreeID();
}

VTree::~VTree() {
  while (CountItems() > 0) RemoveItemAt(1, true);
  fItems.reset();
  if (VTreeCommands* commands = GetTreeCommands()) {
    int32_t number = commands->FindNumber(this);
    if (number != 0) commands->UnregisterTree(number);
  }
  mosa::ReleaseRefCountable(&fEditedItem);
  mosa::ReleaseRefCountable(&fLastAddedItem);
}

bool VTree::GetWatchedPropertyName(int32_t index, mosa::VString& name) const {
  static const char* const kNames[] = {"VTree", "Refcount", "TreeRef", "ChildrenCount", "ParentCount"};
  if (index < 0 || index > 4) return false;
  name = mosa::VString(kNames[index]);
  return true;
}

bool VTree::GetWatchedPropertyValue(int32_t index, int64_t& value) {
  switch (index) {
    case 1: value = GetRefCount(); return true;
    case 2: value = GetTreeID(); return true;
    case 3: value = CountItems(); return true;
    case 4: value = CountParents(); return true;
    default: return false;
  }
}

void VTree::Notify(VTree* origin, VTreeItem* item, int32_t change, bool flag) {
  int32_t count = CountLinks();
  for (int32_t i = 1; i <= count; ++i) {
    if (IDisplayLink* link = GetLink(i)) link->DisplayChanged(this, item, change, flag);
  }
  for (size_t i = 0; i < fParentItems.size(); ++i) fParentItems[i]->Notify(origin, item, change, flag);
}

VTreeItem* VTree::CreateItem() { return new VTreeItem(fContext); }

VTreeItem* VTree::CloneItem(const VTreeItem& source) { return new VTreeItem(source, fContext); }

VTreeItem* VTree::GetItem(int32_t position) const {
  if (position < 1 || position > CountItems()) return nullptr;
  return (*fItems)[size_t(position - 1)];
}

VTreeItem* VTree::RetainItem(int32_t position) const {
  VTreeItem* item = GetItem(position);
  if (item != nullptr) item->Retain();
  return item;
}

int32_t VTree::GetItemIndex(const VTreeItem* item) const {
  if (!fItems || item == nullptr) return 0;
  auto it = std::find(fItems->begin(), fItems->end(), item);
  return it == fItems->end() ? 0 : int32_t(it - fItems->begin()) + 1;
}

void VTree::EnsureQueue() {
  if (!fItems) fItems = std::make_unique<std::deque<VTreeItem*>>();
}

void VTree::InsertItem(VTreeItem* item, int32_t position) {
  EnsureQueue();
  if (item == nullptr) return;
  Notify(this, item, kTreeChangeBeforeInsert, false);
  item->Retain();
  if (position < 1 || position > CountItems()) {
    fItems->push_back(item);
  } else {
    fItems->insert(fItems->begin() + (position - 1), item);
  }
  item->fParentTree = this;
  Notify(this, item, kTreeChangeAfterInsert, false);
}

VTreeItem* VTree::AddItem(const mosa::VString& text, int32_t reference, int32_t iconID, void* userData,
                          int32_t position) {
  VTreeItem* item = new VTreeItem(text, reference, iconID, userData, fContext);
  InsertItem(item, position);
  return item;
}

VTreeItem* VTree::AddItemFromPString(const uint8_t* text, int32_t reference, int32_t iconID, void* userData,
                                     int32_t position) {
  mosa::VString s;
  if (text != nullptr) s.FromPString(text, mosa::VTC_SystemCharSet);
  return AddItem(s, reference, iconID, userData, position);
}

VTreeItem* VTree::AddNewItem(int32_t position) {
  VTreeItem* item = CreateItem();
  InsertItem(item, position);
  return item;
}

void VTree::QuietRemove(VTreeItem* item) {
  if (!fItems) return;
  auto it = std::find(fItems->begin(), fItems->end(), item);
  if (it != fItems->end()) fItems->erase(it);
  item->fParentTree = nullptr;
}

void VTree::RemoveItem(VTreeItem* item, bool release) {
  if (!fItems || item == nullptr) return;
  Notify(this, item, kTreeChangeBeforeRemove, false);
  item->fParentTree = nullptr;
  auto it = std::find(fItems->begin(), fItems->end(), item);
  if (it != fItems->end()) fItems->erase(it);
  if (release) item->Release();
  Notify(this, nullptr, kTreeChangeAfterRemove, false);
}

void VTree::RemoveItemAt(int32_t position, bool release) {
  if (VTreeItem* item = GetItem(position)) RemoveItem(item, release);
}

bool VTree::RemoveAllItems(bool recursive, bool detachViews, bool detachParents, bool releaseHeld, bool notify) {
  bool wasHeld = fHeld;
  mosa::ReleaseRefCountable(&fLastAddedItem);
  if (notify) Notify(this, nullptr, kTreeChangeBeforeRemoveAll, false);
  if (fItems) {
    while (!fItems->empty()) {
      VTreeItem* item = fItems->back();
      if (recursive && item->HasSubItems()) {
        // Keep the sub-tree alive while it is emptied: detaching its parents may drop it.
        VTree* sub = item->fSubTree;
        sub->Retain();
        sub->RemoveAllItems(true, detachViews, detachParents, releaseHeld, false);
        sub->Release();
      }
      if (fItems->empty() || fItems->back() != item) continue;
      item->fParentTree = nullptr;
      fItems->pop_back();
      item->Release();
    }
    fItems->shrink_to_fit();
  }
  if (notify) Notify(this, nullptr, kTreeChangeAfterRemoveAll, true);
  // Detaching views and parents may give back the last references held elsewhere.
  Retain();
  if (detachViews) DetachAllLinks();
  if (detachParents) {
    std::vector<VTreeItem*> parents(fParentItems.rbegin(), fParentItems.rend());
    for (VTreeItem* parent : parents) parent->SetSubTree(nullptr);
  }
  if (releaseHeld && fHeld) {
    fHeld = false;
    Release();
  }
  Release();
  return wasHeld;
}

void VTree::Sort(bool ascending, const ITreeCollator* collator, LessProc less) {
  if (!fItems) return;
  VTreeDefaultCollator fallback;
  const ITreeCollator* order = collator != nullptr ? collator : &fallback;
  int32_t wanted = ascending ? -1 : 1;
  std::stable_sort(fItems->begin(), fItems->end(), [&](VTreeItem* a, VTreeItem* b) {
    if (less != nullptr) return less(a, b, ascending);
    return order->CompareString(a->GetText(), b->GetText()) == wanted;
  });
  for (VTreeItem* item : *fItems) {
    if (item->HasSubItems()) item->fSubTree->Sort(ascending, collator, less);
  }
  Notify(this, nullptr, kTreeChangeChanged, false);
}

bool VTree::ContainsItem(const VTreeItem* item, bool recursive) const {
  if (!fItems || item == nullptr) return false;
  if (std::find(fItems->begin(), fItems->end(), item) != fItems->end()) return true;
  if (!recursive) return false;
  for (VTreeItem* child : *fItems) {
    if (child->HasSubItems()) {
      VTree* sub = child->RetainSubTree();
      bool found = sub != nullptr && sub->ContainsItem(item, true);
      if (sub != nullptr) sub->Release();
      if (found) return true;
    }
  }
  return false;
}

VTreeItem* VTree::GetParentItemAt(int32_t position) const {
  if (position < 1 || position > CountParents()) return nullptr;
  return fParentItems[size_t(position - 1)];
}

VTreeItem* VTree::RetainParentItemAt(int32_t position) const {
  VTreeItem* item = GetParentItemAt(position);
  if (item != nullptr) item->Retain();
  return item;
}

void VTree::AddParentItem(VTreeItem* item) {
  if (std::find(fParentItems.begin(), fParentItems.end(), item) == fParentItems.end()) {
    fParentItems.push_back(item);
  }
}

void VTree::RemoveParentItem(VTreeItem* item) {
  auto it = std::find(fParentItems.begin(), fParentItems.end(), item);
  if (it != fParentItems.end()) fParentItems.erase(it);
}

void VTree::SetLastAddedItem(VTreeItem* item) { mosa::CopyRefCountable(&fLastAddedItem, item); }

VTreeItem* VTree::RetainLastAddedItem() const {
  if (fLastAddedItem != nullptr) fLastAddedItem->Retain();
  return fLastAddedItem;
}

void VTree::SetEditedItem(VTreeItem* item) { mosa::CopyRefCountable(&fEditedItem, item); }

VTreeItem* VTree::RetainEditedItem() const {
  if (fEditedItem != nullptr) fEditedItem->Retain();
  return fEditedItem;
}

VTreeCommands* VTree::GetTreeCommands() const {
  return fContext != nullptr ? GetTreeHost().GetTreeCommands(fContext) : nullptr;
}

int32_t VTree::GetTreeID() {
  VTreeCommands* commands = GetTreeCommands();
  return commands != nullptr ? commands->RegisterTree(this) : 0;
}

void VTree::GetDistantName(mosa::VString& name) const {
  if (!GetBagTextByKey(GetCustomBagAddress(), mosa::VString("DistantName"), name)) name.Clear();
}

void VTree::SetDistantName(const mosa::VValueSingle& value) {
  SetBagValueByKey(GetCustomBagAddress(), mosa::VString("DistantName"), value);
}

int32_t VTree::GetDistantID() const {
  int32_t id = 0;
  ReadLongFromBag(GetCustomBagAddress(), mosa::VString("DistantID"), id);
  return id;
}

void VTree::SetDistantID(int32_t id) { StoreLongInBag(GetCustomBagAddress(), mosa::VString("DistantID"), id); }

VTree* VTree::GetChoiceList(int32_t id, VZkDatabase* context) {
  VTreeCommands* commands = context != nullptr ? GetTreeHost().GetTreeCommands(context) : nullptr;
  return commands != nullptr ? commands->GetChoiceList(id, context) : nullptr;
}

VTree* VTree::RetainTreeByID(int32_t number, VZkDatabase* context) {
  VTreeCommands* commands = context != nullptr ? GetTreeHost().GetTreeCommands(context) : nullptr;
  return commands != nullptr ? commands->RetainTree(number) : nullptr;
}

// ---- iterators

VTreeItemIterator::VTreeItemIterator(const VTree* tree) {
  if (tree != nullptr && tree->fItems) {
    fTree = tree;
    fPos = tree->fItems->cbegin();
  }
}

VTreeItem* VTreeItemIterator::Next() {
  if (fTree == nullptr || fPos == fTree->fItems->cend()) return nullptr;
  return *fPos++;
}

VTreeItemReverseIterator::VTreeItemReverseIterator(const VTree* tree) {
  if (tree != nullptr && tree->fItems) {
    fTree = tree;
    fPos = tree->fItems->cend();
  }
}

VTreeItem* VTreeItemReverseIterator::Next() {
  if (fTree == nullptr || fPos == fTree->fItems->cbegin()) return nullptr;
  return *--fPos;
}

}  // namespace oldmosa
