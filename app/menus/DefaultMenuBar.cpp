#include "app/menus/DefaultMenuBar.h"

namespace oldmosa {

namespace {

struct DefaultMenuItem {
  const char* text;
  int32_t action;  // 0: separator
  const char* key;
};

struct DefaultMenu {
  const char* title;
  int32_t id;
  std::vector<DefaultMenuItem> items;
};

const std::vector<DefaultMenu>& DefaultMenus() {
  static const std::vector<DefaultMenu> menus{
      {":xliff:CommonMenuFile", 32001, {{":xliff:CommonMenuItemQuit", 27, "Q"}}},
      {":xliff:CommonMenuEdit",
       32002,
       {{":xliff:CommonMenuItemUndo", 17, "Z"},
        {"(-", 0, ""},
        {":xliff:CommonMenuItemCut", 18, "X"},
        {":xliff:CommonMenuItemCopy", 19, "C"},
        {":xliff:CommonMenuItemPaste", 20, "V"},
        {":xliff:CommonMenuItemClear", 21, ""},
        {":xliff:CommonMenuItemSelectAll", 22, "A"},
        {"(-", 0, ""},
        {":xliff:CommonMenuItemShowClipboard", 23, ""}}},
      {":xliff:CommonMenuMode", 32003, {{":xliff:CommonMenuItemDesign", 35, ""}}},
  };
  return menus;
}

}  // namespace

VTreeMenu* CreateDefaultMenuBar(VZkDatabase* database, std::vector<VTreeMenu*>& menus) {
  VTreeMenu* bar = VTreeMenu::Create(nullptr, false, false, false, database);
  bar->SetID(1);
  bar->SetResourceID(1);
  for (const DefaultMenu& spec : DefaultMenus()) {
    VTreeMenu* menu = VTreeMenu::Create(nullptr, false, false, false, database);
    menu->SetDistantID(spec.id);
    menu->SetDistantName(mosa::VString(spec.title));
    for (const DefaultMenuItem& line : spec.items) {
      VTreeMenuItem* item = menu->InsertItemWithText(mosa::VString(line.text), 0, true);
      if (line.action != 0) item->SetStandardAction(line.action);
      if (line.key[0] != 0) item->SetShortcutKey(mosa::VString(line.key));
      item->Release();
    }
    VTreeMenuItem* title = bar->InsertItemWithText(mosa::VString(spec.title), 0, false);
    title->SetDistantChildrenID(spec.id);
    title->Release();
    menus.push_back(menu);
  }
  return bar;
}

}  // namespace oldmosa
