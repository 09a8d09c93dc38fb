// Text menus: 'XMNU' records, marks and choices, layout and scrolling, commands left clean.
#include <gtest/gtest.h>

#include "core/base/values/VScalarValues.h"
#include "core/controls/VTextMenu.h"
#include "core/controls/tests/ControlTestSupport.h"

namespace oldmosa::controltest {
namespace {

// One 48-byte item record.
Record& Item(Record& r, const std::string& text, int32_t command, const char (&kind)[5], int16_t flags, int16_t tag) {
  return r.Text(text, 32).Word(0).Word(0).Long(command).Kind(kind).Flags(uint16_t(flags)).Word(tag);
}

class TextMenus : public ControlTest {};

TEST_F(TextMenus, RecordsOfUnknownKindAreSkippedAndDamagedCountsReadAsMissing) {
  Command(40);
  Command(41);
  Record menu;
  menu.Text("Edit", 32).Long(40).Word(4);
  Item(menu, "Cut", 40, "TEXT", 0, 7);
  Item(menu, "Odd", 40, "ABCD", 0, 0);
  Item(menu, "", 0, "LINE", 0, 0);
  Item(menu, "Bold", 41, "TEXT", 0x80, 9);
  Add(Type("XMNU"), 600, menu);
  VTextMenu text(fRoot.get(), nullptr, 0, fFile.get(), 600);
  EXPECT_EQ(Narrow(text.GetTitle()), "Edit");
  EXPECT_EQ(text.GetCommand(), Command(40));
  ASSERT_EQ(text.CountItems(), 3);
  EXPECT_EQ(text.Item(1)->GetTag(), 7);
  EXPECT_TRUE(text.Item(2)->IsSeparator());
  EXPECT_TRUE(text.Item(3)->IsCheckable());
  EXPECT_EQ(text.Item(3)->GetCommandNumber(), 41);

  Record damaged;
  damaged.Text("Edit", 32).Long(40).Word(9);
  Item(damaged, "Cut", 40, "TEXT", 0, 0);
  Add(Type("XMNU"), 601, damaged);
  VTextMenu empty(fRoot.get(), nullptr, 40, fFile.get(), 601);
  EXPECT_EQ(empty.CountItems(), 0);
}

TEST_F(TextMenus, MarksFollowTheValueOrTheGroupLeader) {
  VCommand* c = Command(42);
  VTextMenu menu(fRoot.get(), nullptr, 42, nullptr, 0);
  auto* item = new VMenuItemText(&menu, 42, VStr<15>("Wrap"), nullptr);
  item->SetCheckable(true);
  c->SetLongFromControl(nullptr, 7, 0);
  EXPECT_EQ(item->CurrentMark(), 0);
  menu.DoChoice(1);
  EXPECT_EQ(c->GetLong(), 1);
  EXPECT_EQ(item->CurrentMark(), kMenuGlyphCheck);
  menu.DoChoice(1);
  EXPECT_EQ(c->GetLong(), 0);
  EXPECT_EQ(MessagesWith(42), 2);
  const int32_t mixed = -97, other = 5, own = 42;
  EXPECT_EQ(item->GetMarkChar(0, &mixed, 42), kMenuGlyphMixed);
  EXPECT_EQ(item->GetMarkChar(0, &other, 42), 0);
  EXPECT_EQ(item->GetMarkChar(0, &own, 42), kMenuGlyphCheck);
  EXPECT_EQ(item->GetMarkChar(2, nullptr, 42), kMenuGlyphMixed);
}

TEST_F(TextMenus, RowsThatFitLeaveTheLastForTheBottomArrow) {
  int16_t last = 0;
  int32_t height = 0;
  VTextMenu::Layout(std::vector<int32_t>(40, 18), 18, 600, last, height);
  EXPECT_EQ(last, 32);
  EXPECT_EQ(height, 594);
  VTextMenu::Layout(std::vector<int32_t>(10, 18), 18, 600, last, height);
  EXPECT_EQ(last, 10);
  EXPECT_EQ(height, 180);
}

TEST_F(TextMenus, TheTopArrowScrollsThreeRowsFromFarAndOneNearTheTop) {
  Command(43);
  VTextMenu menu(fRoot.get(), nullptr, 43, nullptr, 0);
  for (int i = 0; i < 40; ++i) new VMenuItemText(&menu, 43, VStr<15>("Row"), nullptr);
  VPainter painter(fRoot->World());
  int32_t width = 0, height = 200;
  menu.ComputeSize(painter, width, height);
  const int32_t r = menu.GetRowHeight();
  ASSERT_LT(height, 40 * r);
  struct Case {
    int16_t first;
    int32_t y;
    int16_t after;
  };
  for (const Case& c : {Case{11, r / 2 - 1, 8}, Case{11, r - 1, 10}, Case{4, 1, 3}}) {
    menu.SetVisibleRange(c.first, int16_t(c.first + 5));
    int16_t under = 0;
    EXPECT_EQ(menu.FindItem(painter, width, height, 5, c.y, 0, under), 0);
    EXPECT_EQ(menu.GetFirstVisible(), c.after) << c.first << " at " << c.y;
    EXPECT_EQ(menu.GetScrollState(), 1);
  }
}

TEST_F(TextMenus, ADestroyedMenuLeavesItsCommandsClean) {
  VCommand* c = Command(44);
  auto* menu = new VTextMenu(fRoot.get(), nullptr, 44, nullptr, 0);
  new VMenuItemText(menu, 44, VStr<15>("One"), nullptr);
  new VMenuItemLine(menu, 0);
  menu->Build(nullptr, false, false);
  ASSERT_NE(menu->GetSystemMenu(), nullptr);
  EXPECT_EQ(CountMenuItems(menu->GetSystemMenu()), 2);
  menu->Build(nullptr, false, false);  // a rebuild adds nothing
  EXPECT_EQ(CountMenuItems(menu->GetSystemMenu()), 2);
  EXPECT_FALSE(menu->Item(2)->IsEnabled());
  delete menu;
  c->SetLongFromControl(nullptr, 3, 0);  // would reach freed items if they were still attached
  EXPECT_EQ(c->GetLong(), 3);
}

}  // namespace
}  // namespace oldmosa::controltest
