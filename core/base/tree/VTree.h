// The reference-counted tree model: items, trees, their custom attribute bags, iterators.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/base/tree/TreeHost.h"
#include "core/base/tree/VTreeDisplayLinkManager.h"
#include "core/base/tree/VTreeSynchronizableData.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValue.h"

namespace mosa {
class VValueBag;
}

namespace oldmosa {

class VString;
class VValue;
class VTree;
class VTreeCommands;

// Attribute-bag operations on the address of a bag pointer; setters create the bag.
bool GetBagTextByKey(mosa::VValueBag* const* bag, const mosa::VString& key, mosa::VString& text);
void SetBagValueByKey(mosa::VValueBag** bag, const mosa::VString& key, const mosa::VValueSingle& value);
void SetBagRealByKey(mosa::VValueBag** bag, const mosa::VString& key, double value);
bool GetBagRealByKey(mosa::VValueBag* const* bag, const mosa::VString& key, double& value);
void SetBagBoolByKey(mosa::VValueBag** bag, const mosa::VString& key, bool value);
bool GetBagBoolByKey(mosa::VValueBag* const* bag, const mosa::VString& key, bool& value);
void StoreLongInBag(mosa::VValueBag** bag, const mosa::VString& key, int32_t value);
bool ReadLongFromBag(mosa::VValueBag* const* bag, const mosa::VString& key, int32_t& value);

// An owned custom attribute bag (or none). Setting stores a private copy.
class VTreeCustomData {
 public:
  VTreeCustomData() = default;
  VTreeCustomData(const VTreeCustomData& other);
  VTreeCustomData& operator=(const VTreeCustomData& other);
  ~VTreeCustomData();

  // Stores a copy of bag (null only clears).
  void SetCustomBag(const mosa::VValueBag* bag);
  // A new copy for the caller, null when there is none.
  mosa::VValueBag* RetainCustomBag() const;
  bool HasCustomBag() const { return fBag != nullptr; }
  const mosa::VValueBag* GetCustomBag() const { return fBag; }
  mosa::VValueBag** GetCustomBagAddress() { return &fBag; }
  mosa::VValueBag* const* GetCustomBagAddress() const { return &fBag; }

 private:
  mosa::VValueBag* fBag = nullptr;
};

// Item flag bits.
enum : uint32_t {
  kTreeItemFontDefined = 1u << 0,
  kTreeItemFontStyleDefined = 1u << 1,
  kTreeItemFontSizeDefined = 1u << 2,
  kTreeItemSelectable = 1u << 3,
  kTreeItemEditable = 1u << 4,
  kTreeItemCollapsed = 1u << 5,
  kTreeItemFakeParenthood = 1u << 6,
  kTreeItemExclusiveExpandable = 1u << 7,
  kTreeItemHideCollapseExpand = 1u << 8,
  kTreeItemCollapseExpandOnFullItem = 1u << 9,
  kTreeItemSelectOnCollapseExpand = 1u << 10,
  kTreeItemLocalizable = 1u << 11,
  kTreeItemInitialFlags = 0x0C28
};

class VTreeItem : public VTreeCustomData, public mosa::IRefCountable, public mosa::VObject {
 public:
  VTreeItem(const mosa::VString& text, int32_t reference, int32_t iconID, void* userData,
            VZkDatabase* context);
  // A blank item: empty text, every number 0.
  explicit VTreeItem(VZkDatabase* context);
  // Copies bag, user data, text, looks, icon, reference and flags, and a copy of the sub-tree;
  // the context is the source's when null.
  VTreeItem(const VTreeItem& source, VZkDatabase* context);
  VTreeItem& operator=(const VTreeItem&) = delete;
  ~VTreeItem() override;

  // Passes a tree change up to the parent tree unless it is null or the origin.
  virtual void Notify(VTree* origin, VTreeItem* item, int32_t change, bool flag);
  // The attribute "Zk_tip" as text; false when absent.
  virtual bool GetTip(mosa::VString& tip) const;
  void SetTip(const mosa::VValueSingle& value);
  bool GetAdditionalText(mosa::VString& text) const;
  void SetAdditionalText(const mosa::VValueSingle& value);

  const mosa::VString& GetText() const { return fText; }
  void GetTextInto(mosa::VString& text) const { text = fText; }
  // At most size-1 characters in the Mac character set.
  void GetTextAsPString(uint8_t* buffer, size_t size) const;
  void SetText(const mosa::VString& text);
  // The text from a library string (converted to UTF-16); notifies change 5 as SetText.
  void SetTextFromClassicText(const VString& text);
  // Sets a library value from the text (an empty text clears it).
  void SetTextToClassicValue(VValue& value) const;
  // The text, localised as a reference when flag bit 11 is set and the context can.
  void GetDisplayText(mosa::VString& text) const;

  int32_t GetID() const { return fReference; }
  void SetID(int32_t reference) { fReference = reference; }
  void* GetData() const { return fUserData; }
  void* SetData(void* data);
  int32_t GetAuxValue() const { return fAuxValue; }
  void SetAuxValue(int32_t value) { fAuxValue = value; }
  VZkDatabase* GetContext() const { return fContext; }

  // Colour packed 0x00BBGGRR.
  void GetColor(uint32_t& color) const { color = fColor; }
  void SetColor(uint32_t color);
  int32_t GetFont() const { return fFont; }
  // -1 clears the font (bit 0 off, font 0); anything else sets it.
  void SetFont(int32_t font);
  int32_t GetFontStyle() const { return fFontStyle; }
  void SetFontStyle(int32_t style);
  int32_t GetFontSize() const { return fFontSize; }
  void SetFontSize(int32_t size);
  int32_t GetSelectedIconID() const { return fSelectedIconID; }
  void SetSelectedIconID(int32_t id);
  int32_t GetIconID() const { return fIconID; }
  // Stores the id, drops the icon, resolves a new one when load; notifies change 5.
  void SetIconID(int32_t id, bool load);
  // Replaces the icon object (owned), no notification.
  void SetIcon(VZkPictureProxy* icon);
  VZkPictureProxy* GetIcon() const { return fIcon; }
  void GetIconPicture(VZkPicture& picture) const;
  // Replaces the icon by a proxy made from the picture (none for null); notifies change 5.
  void SetIconPicture(const VZkPicture* picture);

  uint32_t GetFlags() const { return fFlags; }
  void SetFlags(uint32_t flags) { fFlags = flags; }
  bool IsSelectable() const { return (fFlags & kTreeItemSelectable) != 0; }
  bool IsEditable() const { return (fFlags & kTreeItemEditable) != 0; }
  bool IsCollapsed() const { return (fFlags & kTreeItemCollapsed) != 0; }
  bool IsFakeParenthood() const { return (fFlags & kTreeItemFakeParenthood) != 0; }
  bool IsExclusiveExpandable() const { return (fFlags & kTreeItemExclusiveExpandable) != 0; }
  bool IsHideCollapseExpand() const { return (fFlags & kTreeItemHideCollapseExpand) != 0; }
  bool IsCollapseExpandOnFullItem() const { return (fFlags & kTreeItemCollapseExpandOnFullItem) != 0; }
  void SetEditable(bool on) { SetFlag(kTreeItemEditable, on); }
  void SetCollapsed(bool on) { SetFlag(kTreeItemCollapsed, on); }
  // The enabled flag of menus and pop-ups is the editable bit.
  bool IsEnabled() const { return IsEditable(); }
  void SetEnabled(bool on) { SetEditable(on); }
  void SetFlag(uint32_t bit, bool on) { fFlags = on ? (fFlags | bit) : (fFlags & ~bit); }

  bool HasSubTree() const { return fSubTree != nullptr; }
  bool HasSubItems() const;
  // The sub-tree, retained; made when missing unless the children are distant (null then).
  VTree* RetainSubTree();
  VTree* GetSubTree() const { return fSubTree; }
  // Attaches a tree (null detaches); false for a tree that holds this item at any depth.
  bool SetSubTree(VTree* tree);
  VTreeItem* RetainFirstSubItem() const;
  void SortSubTree(bool ascending, const ITreeCollator* collator,
                   bool (*less)(VTreeItem*, VTreeItem*, bool) = nullptr);

  VTree* GetParentTree() const { return fParentTree; }
  VTree* RetainParentTree() const;
  // The first parent item of the parent tree (the item above), null at the top.
  VTreeItem* RetainParentItem() const;
  // The same: the first item that holds this item's tree as its sub-tree.
  VTreeItem* RetainFirstSibling() const { return RetainParentItem(); }
  int32_t GetIndex() const;
  VTreeItem* RetainNextSibling() const;

  // Bag form (see TreeStorage.h); view is a display link or null.
  void SaveToBag(mosa::VValueBag& bag, IDisplayLink* view) const;
  void LoadFromBag(const mosa::VValueBag& bag);

 private:
  friend class VTree;
  void ResolveIcon();
  void NotifyChanged();

  VTree* fParentTree = nullptr;  // not counted
  VTree* fSubTree = nullptr;     // counted
  VZkDatabase* fContext = nullptr;
  void* fUserData = nullptr;
  int32_t fAuxValue = 0;
  mosa::VString fText;
  uint32_t fColor = 0;
  int32_t fFont = 0;
  int32_t fFontStyle = 0;
  int32_t fFontSize = 0;
  int32_t fIconID = 0;
  int32_t fSelectedIconID = 0;
  int32_t fReference = 0;
  VZkPictureProxy* fIcon = nullptr;  // owned
  uint32_t fFlags = kTreeItemInitialFlags;
};

// Change codes of VTree::Notify.
enum : int32_t {
  kTreeChangeBeforeInsert = 0,
  kTreeChangeAfterInsert = 1,
  kTreeChangeBeforeRemove = 2,
  kTreeChangeAfterRemove = 3,
  kTreeChangeChanged = 5,
  kTreeChangeLinkAttached = 6,
  kTreeChangeLinkDetached = 7,
  kTreeChangeBeforeRemoveAll = 8,
  kTreeChangeAfterRemoveAll = 9
};

class VTree : public VTreeDisplayLinkManager,
              public VTreeSynchronizableData,
              public VTreeCustomData,
              public mosa::IRefCountable,
              public mosa::VObject {
 public:
  using LessProc = bool (*)(VTreeItem* a, VTreeItem* b, bool ascending);

  // An empty tree for the context (may be null), registered in its process's registry.
  explicit VTree(VZkDatabase* context);
  // Settings, custom bag, menu flag and context of the source, and clones of its items.
  VTree(const VTree& source);
  VTree& operator=(const VTree&) = delete;
  ~VTree() override;

  // Watched properties: "VTree", "Refcount", "TreeRef", "ChildrenCount", "ParentCount".
  int32_t CountWatchedProperties() const { return 5; }
  bool GetWatchedPropertyName(int32_t index, mosa::VString& name) const;
  bool GetWatchedPropertyValue(int32_t index, int64_t& value);

  // Tells the links, then the parent items, of a change.
  virtual void Notify(VTree* origin, VTreeItem* item, int32_t change, bool flag);
  void DataChanged() override { Notify(this, nullptr, kTreeChangeChanged, false); }
  // A new blank item for the tree's context; a new copy of an item (one reference each).
  virtual VTreeItem* CreateItem();
  virtual VTreeItem* CloneItem(const VTreeItem& source);

  int32_t CountItems() const { return fItems ? int32_t(fItems->size()) : 0; }
  bool HasItems() const { return CountItems() > 0; }
  VTreeItem* RetainItem(int32_t position) const;
  VTreeItem* GetItem(int32_t position) const;  // not retained
  int32_t GetItemIndex(const VTreeItem* item) const;
  // Appends when position < 1 or > count, else inserts before the item at position.
  void InsertItem(VTreeItem* item, int32_t position);
  VTreeItem* AddItem(const mosa::VString& text, int32_t reference, int32_t iconID, void* userData,
                     int32_t position);
  VTreeItem* AddItemFromPString(const uint8_t* text, int32_t reference, int32_t iconID,
                                void* userData, int32_t position);
  VTreeItem* AddNewItem(int32_t position);
  void RemoveItem(VTreeItem* item, bool release);
  void RemoveItemAt(int32_t position, bool release);
  // Returns the held flag as it was.
  bool RemoveAllItems(bool recursive, bool detachViews, bool detachParents, bool releaseHeld,
                      bool notify);
  void Sort(bool ascending, const ITreeCollator* collator, LessProc less = nullptr);
  bool ContainsItem(const VTreeItem* item, bool recursive) const;

  int32_t CountParents() const { return int32_t(fParentItems.size()); }
  VTreeItem* RetainParentItemAt(int32_t position) const;
  VTreeItem* GetParentItemAt(int32_t position) const;  // not retained

  void SetLastAddedItem(VTreeItem* item);
  VTreeItem* RetainLastAddedItem() const;
  VTreeItem* GetLastAddedItem() const { return fLastAddedItem; }
  void SetEditedItem(VTreeItem* item);
  VTreeItem* RetainEditedItem() const;
  void SetCustomLong(int32_t value) { fCustomLong = value; }
  int32_t GetCustomLong() const { return fCustomLong; }

  bool IsHeld() const { return fHeld; }
  void SetHeld(bool held) { fHeld = held; }
  bool IsMenuTree() const { return fMenuTree; }
  void SetMenuTree(bool menu) { fMenuTree = menu; }
  VZkDatabase* GetContext() const { return fContext; }

  int32_t GetTreeID();
  VTreeCommands* GetTreeCommands() const;
  void GetDistantName(mosa::VString& name) const;
  void SetDistantName(const mosa::VValueSingle& value);
  int32_t GetDistantID() const;
  void SetDistantID(int32_t id);
  static VTree* GetChoiceList(int32_t id, VZkDatabase* context);
  static VTree* RetainTreeByID(int32_t number, VZkDatabase* context);

  // Bag form (see TreeStorage.h).
  void SaveToBag(mosa::VValueBag& bag, IDisplayLink* view) const;
  void LoadFromBag(const mosa::VValueBag& bag);

 private:
  friend class VTreeItem;
  friend class VTreeItemIterator;
  friend class VTreeItemReverseIterator;
  void AddParentItem(VTreeItem* item);
  void RemoveParentItem(VTreeItem* item);
  void EnsureQueue();
  void QuietRemove(VTreeItem* item);

  bool fHeld = false;
  bool fMenuTree = false;
  std::vector<VTreeItem*> fParentItems;                 // not counted
  std::unique_ptr<std::deque<VTreeItem*>> fItems;       // counted
  VZkDatabase* fContext = nullptr;
  VTreeItem* fEditedItem = nullptr;                     // counted
  VTreeItem* fLastAddedItem = nullptr;                  // counted
  int32_t fCustomLong = 0;
};

// Positions in a tree's items taken at construction; not told of changes.
class VTreeItemIterator : public mosa::VObject {
 public:
  explicit VTreeItemIterator(const VTree* tree);
  // The next item (not retained), null once exhausted.
  VTreeItem* Next();

 private:
  const VTree* fTree = nullptr;
  std::deque<VTreeItem*>::const_iterator fPos;
};

class VTreeItemReverseIterator : public mosa::VObject {
 public:
  explicit VTreeItemReverseIterator(const VTree* tree);
  VTreeItem* Next();

 private:
  const VTree* fTree = nullptr;
  std::deque<VTreeItem*>::const_iterator fPos;
};

}  // namespace oldmosa
