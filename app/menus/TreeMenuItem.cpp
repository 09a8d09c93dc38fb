#include "app/menus/TreeMenu.h"

#include "app/menus/TreeMenuManager.h"
#include "platform/mosa/core/VBoolean.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VReal.h"

namespace oldmosa {

namespace {
int32_t gMenuChangeCounter = 0;
int32_t gMenuItemIdCounter = 0;

mosa::UniChar UpperAscii(mosa::UniChar c) { return (c >= 'a' && c <= 'z') ? mosa::UniChar(c - 'a' + 'A') : c; }

// 1-based position of the first c1 c2 (c2 compared without case when asked), 0 when absent.
int32_t FindPair(const mosa::VString& text, mosa::UniChar c1, mosa::UniChar c2, bool anyCase) {
  for (int32_t i = 1; i < text.GetLength(); ++i) {
    mosa::UniChar a = text.GetUniChar(i), b = text.GetUniChar(i + 1);
    if (a == c1 && (anyCase ? UpperAscii(b) == UpperAscii(c2) : b == c2)) return i;
  }
  return 0;
}

int32_t FindUnit(const mosa::VString& text, mosa::UniChar c) {
  for (int32_t i = 1; i <= text.GetLength(); ++i)
    if (text.GetUniChar(i) == c) return i;
  return 0;
}
}  // namespace

int32_t NextMenuChangeStamp() { return ++gMenuChangeCounter; }
int32_t GetMenuChangeStamp() { return gMenuChangeCounter; }

VTreeMenuItem* VTreeMenuItem::Create(VZkDatabase* database) {
  auto* item = new VTreeMenuItem;
  item->fTreeItem = new VTreeItem(database);
  int32_t id = ++gMenuItemIdCounter;
  item->SetSeparator(false);
  item->SetEnabled(true);
  item->SetCheckable(true);
  item->SetChecked(0);
  item->SetStyle(0);
  item->fTreeItem->SetID(id);
  return item;
}

VTreeMenuItem* VTreeMenuItem::CreateForTreeItem(VTreeItem* treeItem, VZkDatabase* database) {
  if (treeItem == nullptr) return Create(database);
  auto* item = new VTreeMenuItem;
  item->BindToTreeItem(treeItem);
  item->fToolbarIconID = item->ReadLong("Zk_ToolbarIconID");
  return item;
}

VTreeMenuItem* VTreeMenuItem::CreateCopy(const VTreeMenuItem& source, bool resolve, bool copySubMenus,
                                         VZkDatabase* database) {
  auto* item = new VTreeMenuItem;
  item->fTreeItem = new VTreeItem(*source.fTreeItem, database);
  if (VTree* sub = item->fTreeItem->GetSubTree()) sub->SetMenuTree(true);
  item->fTreeItem->SetID(++gMenuItemIdCounter);
  item->fToolbarIconID = source.fToolbarIconID;
  if (resolve && source.GetDistantChildrenID() > 0) {
    item->StoreLong("DistantChildrenID", 0);
    if (VTreeMenu* target = VTreeMenuManager::Get().RetainMenuByID(source.GetDistantChildrenID())) {
      VTreeMenu* copy = VTreeMenu::Create(target, false, true, copySubMenus, database);
      item->SetSubMenu(copy);
      copy->Release();
      mosa::VString title;
      source.GetTitle(title);
      if (title.IsEmpty()) {
        target->GetDistantName(title);
        item->SetFromItemText(title, false);
      }
      target->Release();
    }
  } else if (resolve && copySubMenus && source.fSubMenu != nullptr) {
    VTreeMenu* copy = VTreeMenu::Create(source.fSubMenu, false, true, true, database);
    item->SetSubMenu(copy);
    copy->Release();
  }
  return item;
}

VTreeMenuItem::~VTreeMenuItem() {
  mosa::ReleaseRefCountable(&fSubMenu);
  mosa::ReleaseRefCountable(&fTreeItem);
}

void VTreeMenuItem::BindToTreeItem(VTreeItem* treeItem) {
  if (treeItem != nullptr) treeItem->Retain();
  mosa::ReleaseRefCountable(&fTreeItem);
  fTreeItem = treeItem;
  mosa::ReleaseRefCountable(&fSubMenu);
}

void VTreeMenuItem::Touch(bool renew) {
  fChanged = true;
  if (renew) fStamp = NextMenuChangeStamp();
}

mosa::VValueBag& VTreeMenuItem::Bag() {
  mosa::VValueBag** bag = fTreeItem->GetCustomBagAddress();
  if (*bag == nullptr) *bag = new mosa::VValueBag;
  return **bag;
}

int32_t VTreeMenuItem::ReadLong(const char* key, int32_t absent) const {
  const mosa::VValueBag* bag = fTreeItem != nullptr ? fTreeItem->GetCustomBag() : nullptr;
  int32_t value = absent;
  if (bag != nullptr) bag->GetLong(key, value);
  return value;
}

bool VTreeMenuItem::ReadString(const char* key, mosa::VString& out) const {
  const mosa::VValueBag* bag = fTreeItem != nullptr ? fTreeItem->GetCustomBag() : nullptr;
  return bag != nullptr && bag->GetString(key, out);
}

bool VTreeMenuItem::StoreLong(const char* key, int32_t value, int32_t absent) {
  int32_t old = ReadLong(key, absent);
  Bag().SetLong(key, value);
  return old != value;
}

bool VTreeMenuItem::StoreString(const char* key, const mosa::VString& value) {
  mosa::VString old;
  ReadString(key, old);
  Bag().SetString(key, value);
  return !(old == value);
}

void VTreeMenuItem::GetTitle(mosa::VString& text) const { text = fTreeItem->GetText(); }

void VTreeMenuItem::SetFromItemText(const mosa::VString& source, bool parseMarkers) {
  mosa::VString previous = fTreeItem->GetText();
  mosa::VString text = source;
  int32_t style = 0;
  bool separator = false, disabled = false, checked = false;
  mosa::VString shortcut;
  bool hasShortcut = false;
  if (parseMarkers) {
    if (!text.IsEmpty() && text.GetUniChar(1) == 1) {
      text.Remove(1, 1);
    } else {
      static const char kCodes[] = {'B', 'I', 'U', 'O', 'S', 'C', 'E'};
      for (int32_t bit = 0; bit < 7; ++bit) {
        if (int32_t at = FindPair(text, '<', mosa::UniChar(kCodes[bit]), true)) {
          text.Remove(at, 2);
          style |= 1 << bit;
        }
      }
      if (!text.IsEmpty() && text.GetUniChar(1) == '-') separator = true;
      if (int32_t at = FindPair(text, '(', '-', false)) {
        text.Remove(at, 2);
        separator = true;
      } else if (int32_t paren = FindUnit(text, '(')) {
        text.Remove(paren, 1);
        disabled = true;
      }
      if (int32_t bang = FindUnit(text, '!')) {
        text.Remove(bang, bang < text.GetLength() ? 2 : 1);
        checked = true;
      }
      int32_t slash = FindUnit(text, '/');
      if (slash > 0 && slash < text.GetLength()) {
        shortcut.AppendUniChar(text.GetUniChar(slash + 1));
        text.Remove(slash, 2);
        hasShortcut = true;
      }
    }
  }
  fTreeItem->SetText(text);
  if (parseMarkers) {
    if (style != 0) SetStyle(style);
    if (separator) SetSeparator(true);
    if (disabled) SetEnabled(false);
    if (checked) {
      SetCheckable(true);
      SetChecked(1);
    }
    if (hasShortcut) SetShortcutKey(shortcut);
  }
  Touch(!(previous == text));
}

void VTreeMenuItem::GetAttribute(const char* key, mosa::VValueSingle& value) const {
  const mosa::VValueBag* bag = fTreeItem->GetCustomBag();
  switch (value.GetValueKind()) {
    case mosa::VK_LONG: {
      int32_t v = 0;
      if (bag != nullptr) bag->GetLong(key, v);
      value.FromLong(v);
      break;
    }
    case mosa::VK_REAL: {
      double v = 0;
      if (bag != nullptr) bag->GetReal(key, v);
      static_cast<mosa::VReal&>(value) = mosa::VReal(v);
      break;
    }
    case mosa::VK_STRING: {
      mosa::VString v;
      if (bag != nullptr) bag->GetString(key, v);
      static_cast<mosa::VString&>(value) = v;
      break;
    }
    case mosa::VK_BOOLEAN: {
      bool v = false;
      if (bag != nullptr) bag->GetBool(key, v);
      static_cast<mosa::VBoolean&>(value) = mosa::VBoolean(v);
      break;
    }
    default:
      break;
  }
}

void VTreeMenuItem::SetAttribute(const char* key, const mosa::VValueSingle& value) {
  switch (value.GetValueKind()) {
    case mosa::VK_LONG:
    case mosa::VK_REAL:
    case mosa::VK_STRING:
    case mosa::VK_BOOLEAN:
      Bag().SetAttribute(key, value);
      break;
    default:
      break;
  }
}

void VTreeMenuItem::GetMethodName(mosa::VString& name) const { ReadString("Zk_proc_name", name); }
void VTreeMenuItem::SetMethodName(const mosa::VString& name) {
  StoreString("Zk_proc_name", name);
  Touch(true);
}
bool VTreeMenuItem::GetStartNewProcess() const { return ReadLong("Zk_start_new_process") > 0; }
void VTreeMenuItem::SetStartNewProcess(bool on) { StoreLong("Zk_start_new_process", on ? 1 : 0); }
bool VTreeMenuItem::GetExecuteWithoutValidating() const { return ReadLong("Zk_execute_without_validating") == 1; }
void VTreeMenuItem::SetExecuteWithoutValidating(bool on) { StoreLong("Zk_execute_without_validating", on ? 1 : 0); }
int32_t VTreeMenuItem::GetStandardAction() const { return ReadLong("Zk_standard_action"); }
void VTreeMenuItem::SetStandardAction(int32_t action) { StoreLong("Zk_standard_action", action); }
int32_t VTreeMenuItem::GetAccessGroup() const { return ReadLong("Zk_access_group"); }
void VTreeMenuItem::SetAccessGroup(int32_t group) { StoreLong("Zk_access_group", group); }
int32_t VTreeMenuItem::GetOwner() const { return ReadLong("Zk_owner"); }
void VTreeMenuItem::SetOwner(int32_t group) { StoreLong("Zk_owner", group); }
bool VTreeMenuItem::GetSeparator() const { return ReadLong("Zk_separator") == 1; }
void VTreeMenuItem::SetSeparator(bool on) {
  StoreLong("Zk_separator", on ? 1 : 0);
  Touch(true);
}
bool VTreeMenuItem::GetEnabled() const { return ReadLong("Zk_enable", 1) == 1; }
void VTreeMenuItem::SetEnabled(bool on) { Touch(StoreLong("Zk_enable", on ? 1 : 0, 1)); }
bool VTreeMenuItem::GetCheckable() const { return ReadLong("Zk_checkable") == 1; }
void VTreeMenuItem::SetCheckable(bool on) { Touch(StoreLong("Zk_checkable", on ? 1 : 0)); }
int32_t VTreeMenuItem::GetChecked() const { return ReadLong("Zk_checked"); }
void VTreeMenuItem::SetChecked(int32_t mark) { Touch(StoreLong("Zk_checked", mark)); }
void VTreeMenuItem::GetCheckedString(mosa::VString& text) const { ReadString("Zk_checkedStr", text); }
void VTreeMenuItem::SetCheckedString(const mosa::VString& text) { Touch(StoreString("Zk_checkedStr", text)); }
int32_t VTreeMenuItem::GetStyle() const { return ReadLong("Zk_style"); }
void VTreeMenuItem::SetStyle(int32_t style) { Touch(StoreLong("Zk_style", style)); }
void VTreeMenuItem::GetFont(mosa::VString& name) const { ReadString("Zk_font", name); }
void VTreeMenuItem::SetFont(const mosa::VString& name) {
  StoreString("Zk_font", name);
  Touch(true);
}
bool VTreeMenuItem::GetSystemFont() const { return ReadLong("Zk_system_font") == 1; }
void VTreeMenuItem::SetSystemFont(bool on) {
  StoreLong("Zk_system_font", on ? 1 : 0);
  Touch(true);
}
void VTreeMenuItem::GetSystemFontDefault(mosa::VString& name) const { ReadString("Zk_system_font_default", name); }
void VTreeMenuItem::SetSystemFontDefault(const mosa::VString& name) {
  StoreString("Zk_system_font_default", name);
  Touch(true);
}
void VTreeMenuItem::GetShortcutKey(mosa::VString& key) const {
  mosa::VString text;
  ReadString("Zk_key_string", text);
  if (text.IsEmpty()) {
    int32_t code = ReadLong("Zk_key");
    if (code != 0) text.AppendUniChar(mosa::UniChar(code));
  }
  key = text;
}
void VTreeMenuItem::SetShortcutKey(const mosa::VString& key) {
  mosa::VString previous;
  GetShortcutKey(previous);
  Bag().SetString("Zk_key_string", key);
  Bag().SetLong("Zk_key", 0);
  Touch(!(previous == key));
}
int32_t VTreeMenuItem::GetModifiers() const { return ReadLong("Zk_modifiers"); }
void VTreeMenuItem::SetModifiers(int32_t modifiers) { StoreLong("Zk_modifiers", modifiers); }
void VTreeMenuItem::GetItemRef(mosa::VString& ref) const { ReadString("Zk_item_ref", ref); }
void VTreeMenuItem::SetItemRef(const mosa::VString& ref) {
  StoreString("Zk_item_ref", ref);
  Touch(true);
}
int32_t VTreeMenuItem::GetCustomDataLong() const { return ReadLong("Zk_custom_data_long"); }
void VTreeMenuItem::SetCustomDataLong(int32_t value) {
  StoreLong("Zk_custom_data_long", value);
  Touch(true);
}
void VTreeMenuItem::SetToolbarIconID(int32_t id) {
  bool changed = id != fToolbarIconID;
  fToolbarIconID = id;
  Bag().SetLong("Zk_ToolbarIconID", id);
  Touch(changed);
}
int32_t VTreeMenuItem::GetDistantChildrenID() const { return ReadLong("DistantChildrenID"); }
void VTreeMenuItem::SetDistantChildrenID(int32_t id) { StoreLong("DistantChildrenID", id); }

bool VTreeMenuItem::HasSubMenu() const {
  VTree* sub = fTreeItem->GetSubTree();
  return (sub != nullptr && sub->CountItems() > 0) || GetDistantChildrenID() > 0 ||
         (fSubMenu != nullptr && fSubMenu->CountItems() > 0);
}

bool VTreeMenuItem::SetSubMenu(VTreeMenu* menu) {
  if (menu != nullptr) menu->Retain();
  mosa::ReleaseRefCountable(&fSubMenu);
  fSubMenu = menu;
  return fTreeItem->SetSubTree(menu != nullptr ? menu->GetTree() : nullptr);
}

VTreeMenu* VTreeMenuItem::RetainSubMenu() {
  int32_t distant = GetDistantChildrenID();
  VTree* sub = fTreeItem->GetSubTree();
  if (sub == nullptr && distant <= 0) {
    sub = fTreeItem->RetainSubTree();
    if (sub != nullptr) {
      sub->SetMenuTree(true);
      sub->Release();  // the item keeps its own reference
    }
  }
  if (sub == nullptr) {
    if (distant <= 0) return nullptr;
    VTreeMenu* menu = VTreeMenuManager::Get().RetainMenuByID(distant);
    SetSubMenu(menu);
    Touch(true);
    return menu;
  }
  if (fSubMenu == nullptr) fSubMenu = VTreeMenu::CreateFromTree(sub, fTreeItem->GetContext());
  fSubMenu->Retain();
  return fSubMenu;
}

void VTreeMenuItem::SaveToBag(mosa::VValueBag& bag) {
  bag.SetString("String", fTreeItem->GetText());
  bag.SetLong("Font", fTreeItem->GetFont());
  bag.SetLong("FontSize", fTreeItem->GetFontSize());
  bag.SetLong("FontStyle", fTreeItem->GetFontStyle());
  bag.SetLong("ToolbarIconID", fToolbarIconID);
  bag.SetLong("SelectedIconID", fTreeItem->GetSelectedIconID());
  if (const mosa::VValueBag* custom = fTreeItem->GetCustomBag()) {
    mosa::VValueBag* copy = custom->Clone();
    bag.AddElement("CustomData", copy);
    copy->Release();
  }
  if (!HasSubMenu()) return;
  if (GetDistantChildrenID() > 0 && fTreeItem->GetSubTree() == nullptr) return;
  if (VTreeMenu* sub = RetainSubMenu()) {
    auto* menuBag = new mosa::VValueBag;
    sub->SaveToBag(*menuBag);
    bag.AddElement("Menu", menuBag);
    menuBag->Release();
    sub->Release();
  }
}

void VTreeMenuItem::LoadFromBag(const mosa::VValueBag& bag, bool loadSubMenus) {
  mosa::VString text;
  bag.GetString("String", text);
  int32_t font = 0, size = 0, style = 0, toolbar = 0, older = 0, selected = 0;
  bag.GetLong("Font", font);
  bag.GetLong("FontSize", size);
  bag.GetLong("FontStyle", style);
  bag.GetLong("ToolbarIconID", toolbar);
  bag.GetLong("IconID", older);
  bag.GetLong("SelectedIconID", selected);
  if (toolbar == 0) toolbar = older;
  SetFromItemText(text, false);
  fTreeItem->SetFont(font);
  fTreeItem->SetFontSize(size);
  fTreeItem->SetFontStyle(style);
  const mosa::VValueBag* custom = bag.GetUniqueElement("CustomData");
  fTreeItem->SetCustomBag(custom);
  if (custom != nullptr) {
    // Older group numbering: 1..15000 and -1..-15000 move out of the way of the new numbers.
    int32_t group = ReadLong("Zk_access_group");
    if (group != 0 && group >= -15000 && group <= 15000)
      Bag().SetLong("Zk_access_group", group > 0 ? group + 15000 : group - 15000);
  }
  if (loadSubMenus) {
    if (const mosa::VValueBag* menuBag = bag.GetUniqueElement("Menu")) {
      if (VTreeMenu* sub = RetainSubMenu()) {
        sub->LoadFromBag(*menuBag, true);
        sub->Release();
      }
    }
  }
  SetToolbarIconID(toolbar);
  fTreeItem->SetSelectedIconID(selected);
}

bool VTreeMenuItem::HasChanges() const {
  if (fSubMenu != nullptr) return fSubMenu->HasChanges();
  return fChanged;
}

int32_t VTreeMenuItem::GetLatestStamp() const {
  int32_t stamp = fStamp;
  if (fSubMenu != nullptr && fSubMenu->GetLatestStamp() > stamp) stamp = fSubMenu->GetLatestStamp();
  return stamp;
}

}  // namespace oldmosa
