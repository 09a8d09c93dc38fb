// Tree menus: a menu is a tree of the tree model whose items are each wrapped by a menu item
// carrying its attributes ("Zk_" keys of the tree item's bag). A menu bar is a tree menu whose
// items open the bar's menus. Menus and items are reference counted and change-tracked by one
// program-wide stamp counter.
#pragma once

#include <cstdint>
#include <map>

#include "core/base/tree/VTree.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

namespace oldmosa {

class VTreeMenu;

// Adds 1 to the program's menu change counter and answers the new value.
int32_t NextMenuChangeStamp();
int32_t GetMenuChangeStamp();

enum : int32_t { kMenuActionQuit = 27, kMenuActionPreferences = 32 };

class VTreeMenuItem : public mosa::VObject, public mosa::IRefCountable {
 public:
  // A new item with a new tree item, the defaults stored; one reference for the caller.
  static VTreeMenuItem* Create(VZkDatabase* database);
  // Wraps an existing tree item of a menu's tree (retained); null tree item: Create.
  static VTreeMenuItem* CreateForTreeItem(VTreeItem* treeItem, VZkDatabase* database);
  // A copy of source (tree item, attributes, sub-tree); copySubMenus copies a held sub-menu.
  static VTreeMenuItem* CreateCopy(const VTreeMenuItem& source, bool resolve, bool copySubMenus,
                                   VZkDatabase* database);
  ~VTreeMenuItem() override;

  VTreeItem* GetTreeItem() const { return fTreeItem; }
  void BindToTreeItem(VTreeItem* treeItem);

  void GetTitle(mosa::VString& text) const;
  // Older item text with style codes and markers (parsed only when asked).
  void SetFromItemText(const mosa::VString& text, bool parseMarkers);

  // Generic access to the attribute bag: long, real, string or boolean values only.
  void GetAttribute(const char* key, mosa::VValueSingle& value) const;
  void SetAttribute(const char* key, const mosa::VValueSingle& value);

  void GetMethodName(mosa::VString& name) const;
  void SetMethodName(const mosa::VString& name);
  bool GetStartNewProcess() const;
  void SetStartNewProcess(bool on);
  bool GetExecuteWithoutValidating() const;
  void SetExecuteWithoutValidating(bool on);
  int32_t GetStandardAction() const;
  void SetStandardAction(int32_t action);
  int32_t GetAccessGroup() const;
  void SetAccessGroup(int32_t group);
  int32_t GetOwner() const;
  void SetOwner(int32_t group);
  bool GetSeparator() const;
  void SetSeparator(bool on);
  bool GetEnabled() const;
  void SetEnabled(bool on);
  bool GetCheckable() const;
  void SetCheckable(bool on);
  int32_t GetChecked() const;
  void SetChecked(int32_t mark);
  void GetCheckedString(mosa::VString& text) const;
  void SetCheckedString(const mosa::VString& text);
  int32_t GetStyle() const;
  void SetStyle(int32_t style);
  void GetFont(mosa::VString& name) const;
  void SetFont(const mosa::VString& name);
  bool GetSystemFont() const;
  void SetSystemFont(bool on);
  void GetSystemFontDefault(mosa::VString& name) const;
  void SetSystemFontDefault(const mosa::VString& name);
  void GetShortcutKey(mosa::VString& key) const;
  void SetShortcutKey(const mosa::VString& key);
  int32_t GetModifiers() const;
  void SetModifiers(int32_t modifiers);
  void GetItemRef(mosa::VString& ref) const;
  void SetItemRef(const mosa::VString& ref);
  int32_t GetCustomDataLong() const;
  void SetCustomDataLong(int32_t value);
  int32_t GetToolbarIconID() const { return fToolbarIconID; }
  void SetToolbarIconID(int32_t id);
  int32_t GetDistantChildrenID() const;
  void SetDistantChildrenID(int32_t id);

  bool HasSubMenu() const;
  // The item's sub-menu with one reference for the caller, or null.
  VTreeMenu* RetainSubMenu();
  // Holds menu (or none) and makes its tree the tree item's sub-tree; the tree model's answer.
  bool SetSubMenu(VTreeMenu* menu);

  void SaveToBag(mosa::VValueBag& bag);
  void LoadFromBag(const mosa::VValueBag& bag, bool loadSubMenus);

  bool HasChanges() const;
  int32_t GetLatestStamp() const;
  void SetChanged(bool on) { fChanged = on; }
  bool GetChangedFlag() const { return fChanged; }
  int32_t GetStamp() const { return fStamp; }

 private:
  VTreeMenuItem() = default;
  void Touch(bool renew);
  int32_t ReadLong(const char* key, int32_t absent = 0) const;
  bool ReadString(const char* key, mosa::VString& out) const;
  // Stores value; true when it differs from the one held before.
  bool StoreLong(const char* key, int32_t value, int32_t absent = 0);
  bool StoreString(const char* key, const mosa::VString& value);
  mosa::VValueBag& Bag();

  bool fChanged = true;
  int32_t fStamp = 0;
  VTreeItem* fTreeItem = nullptr;
  VTreeMenu* fSubMenu = nullptr;
  int32_t fToolbarIconID = 0;
};

class VTreeMenu : public mosa::VObject, public mosa::IRefCountable {
 public:
  // An empty menu, or a copy of source; one reference for the caller.
  static VTreeMenu* Create(const VTreeMenu* source, bool shareItems, bool resolve, bool copySubMenus,
                           VZkDatabase* database);
  // A menu over a deep copy of tree (an empty menu without one).
  static VTreeMenu* CreateFromTree(const VTree* tree, VZkDatabase* database);
  ~VTreeMenu() override;

  VTree* GetTree() const { return fTree; }
  VZkDatabase* GetDatabase() const { return fTree->GetContext(); }

  int32_t CountItems() const { return fTree->CountItems(); }
  // Position below 1 or past the end appends; an item without a tree item is refused.
  void InsertItem(VTreeMenuItem* item, int32_t position);
  VTreeMenuItem* InsertNewItem(int32_t position);
  VTreeMenuItem* InsertItemWithText(const mosa::VString& text, int32_t position, bool parseMarkers);
  void RemoveItem(int32_t position);
  // The item at a position (visible numbering skips what a custom bar does not show).
  VTreeMenuItem* RetainItemByNumber(int32_t number, bool visibleNumbering) const;
  VTreeMenuItem* GetItemAt(int32_t position) const;  // not retained
  int32_t GetItemPosition(const VTreeMenuItem* item) const;
  void SetLastInsertedItem(VTreeMenuItem* item);
  VTreeMenuItem* RetainLastInsertedItem() const;

  int32_t GetID() const { return ReadLong("Zk_id"); }
  void SetID(int32_t id) { StoreLong("Zk_id", id); }
  int32_t GetResourceID() const { return ReadLong("Zk_resource_id"); }
  void SetResourceID(int32_t id) { StoreLong("Zk_resource_id", id); }
  int32_t GetDistantID() const { return ReadLong("DistantID"); }
  void SetDistantID(int32_t id) { StoreLong("DistantID", id); }
  void GetDistantName(mosa::VString& name) const;
  void SetDistantName(const mosa::VString& name);
  int32_t GetCustomDataLong() const { return fTree->GetCustomLong(); }
  void SetCustomDataLong(int32_t value) { fTree->SetCustomLong(value); }
  // The menu's reference in the menu manager.
  const mosa::VString& GetName() const { return fReference; }
  const mosa::VString& GetSourceReference() const { return fSourceReference; }

  virtual void SaveToBag(mosa::VValueBag& bag) const;
  virtual void LoadFromBag(const mosa::VValueBag& bag, bool loadSubMenus);

  bool HasChanges() const;
  int32_t GetLatestStamp() const;
  void SetChanged(bool on);
  bool GetChangedFlag() const { return fChanged; }
  int32_t GetStamp() const { return fStamp; }

 private:
  explicit VTreeMenu(VZkDatabase* database);
  void Register();
  int32_t ReadLong(const char* key) const;
  void StoreLong(const char* key, int32_t value);
  void Touch();

  bool fChanged = true;
  int32_t fStamp = 0;
  VTree* fTree = nullptr;
  std::map<const VTreeItem*, VTreeMenuItem*> fItems;  // one reference per entry
  VTreeMenuItem* fLastInserted = nullptr;
  mosa::VString fSourceReference;
  mosa::VString fReference;
};

}  // namespace oldmosa
