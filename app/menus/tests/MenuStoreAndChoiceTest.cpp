// The stored menu-bar list, id allocation, and menu choices turned into commands.
#include <gtest/gtest.h>

#include <set>

#include "app/menus/MenuBarStore.h"
#include "app/menus/MenuChoiceCommands.h"
#include "platform/mosa/core/VErrorCode.h"

using namespace oldmosa;

namespace {

TEST(MenuBarStoreTest, DamagedAndValidLists) {
  const uint8_t three[3] = {0, 0, 0};
  EXPECT_TRUE(IsMenuBarListDamaged(three, 3));
  const uint8_t emptyList[4] = {0, 0, 0, 0};
  std::vector<int32_t> ids{9};
  EXPECT_FALSE(IsMenuBarListDamaged(emptyList, 4));
  EXPECT_TRUE(ReadMenuBarList(emptyList, 4, ids));
  EXPECT_TRUE(ids.empty());
  // Count 2 with one id.
  const uint8_t shortList[8] = {2, 0, 0, 0, 7, 0, 0, 0};
  EXPECT_TRUE(IsMenuBarListDamaged(shortList, 8));
  EXPECT_FALSE(ReadMenuBarList(shortList, 8, ids));
  // A huge count never reads past the bytes.
  const uint8_t hugeCount[8] = {0xFF, 0xFF, 0xFF, 0xFF, 7, 0, 0, 0};
  EXPECT_FALSE(ReadMenuBarList(hugeCount, 8, ids));
  EXPECT_TRUE(IsMenuBarListDamaged(nullptr, 0));
}

TEST(MenuBarStoreTest, AppendAndRemoveKeepTheCountInStep) {
  std::vector<uint8_t> data = WriteMenuBarList({});
  AppendToMenuBarList(data, 1);
  AppendToMenuBarList(data, 2);
  std::vector<int32_t> ids;
  ASSERT_TRUE(ReadMenuBarList(data.data(), data.size(), ids));
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(data.size(), 12u);
  EXPECT_FALSE(RemoveFromMenuBarList(data, 5));
  EXPECT_TRUE(RemoveFromMenuBarList(data, 1));
  EXPECT_TRUE(RemoveFromMenuBarList(data, 2));
  EXPECT_EQ(data.size(), 4u);
  EXPECT_FALSE(IsMenuBarListDamaged(data.data(), data.size()));
}

TEST(MenuBarStoreTest, AllocateTakesTheSmallestFreeId) {
  std::vector<int32_t> used{32003, 32000, 32001};
  EXPECT_EQ(AllocateMenuID(used, 32000), 32002);
  EXPECT_EQ(AllocateMenuID(used, 32000), 32004);
  std::vector<int32_t> none;
  EXPECT_EQ(AllocateMenuID(none, 1), 1);
}

struct ChoiceCase {
  int32_t menu, item;
  const char* command;  // nullptr: no command
  int32_t parameter;
};

uint32_t Command(int32_t menu, int32_t item, int32_t* parameter, int32_t* flag = nullptr) {
  return GetCommandForMenuChoice(menu * 65536 + item, parameter, flag);
}

TEST(MenuChoiceTest, FixedAndDynamicRules) {
  const ChoiceCase cases[] = {
      {1400, 22, "QUIT", -2}, {164, 2, "DBST", 1},  {164, 1, "DBST", 0}, {1601, 0, "WAIF", 0},
      {1601, 7, "WSEL", 7},   {1801, 4, "PlLa", 4}, {1801, 3, "CHRT", 0}, {142, 5, "OPOL", 0},
      {1600, 4, "OPOL", 1},   {46, 3, "mEXM", 3},   {143, 1, nullptr, 0}, {999, 1, nullptr, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.menu * 1000 + c.item);
    int32_t parameter = 99;
    uint32_t command = Command(c.menu, c.item, &parameter);
    EXPECT_EQ(command, c.command != nullptr ? mosa::FourCC(*reinterpret_cast<const char(*)[5]>(c.command)) : 0u);
    EXPECT_EQ(parameter, c.parameter);
  }
}

TEST(MenuChoiceTest, ChartMenuFollowsThePlugIn) {
  MenuChoiceContext saved = GetMenuChoiceContext();
  GetMenuChoiceContext().isChartPlugInLoaded = [] { return true; };
  int32_t parameter = 0;
  EXPECT_EQ(Command(1801, 4, &parameter), mosa::FourCC("DATT"));
  EXPECT_EQ(Command(1801, 5, &parameter), 0u);
  GetMenuChoiceContext().countRecentItems = [] { return 3; };
  EXPECT_EQ(Command(143, 3, &parameter), mosa::FourCC("ClRt"));
  EXPECT_EQ(Command(143, 2, &parameter), mosa::FourCC("OpRt"));
  EXPECT_EQ(parameter, 2);
  GetMenuChoiceContext().tableForListItem = [](int32_t item) { return item + 10; };
  int32_t flag = 0;
  EXPECT_EQ(Command(182, 2, &parameter, &flag), mosa::FourCC("oFRM"));
  EXPECT_EQ(parameter, 12);
  EXPECT_EQ(flag, 1);
  GetMenuChoiceContext() = saved;
}

TEST(MenuChoiceTest, TableHasOneCommandPerChoice) {
  int32_t count = 0;
  const MenuChoiceEntry* table = GetMenuChoiceTable(&count);
  EXPECT_EQ(count, 153);
  std::set<std::pair<int32_t, int32_t>> seen;
  for (int32_t i = 0; i < count; ++i) {
    EXPECT_TRUE(seen.insert({table[i].menu, table[i].item}).second) << table[i].menu << ":" << table[i].item;
    EXPECT_NE(table[i].command, 0u);
  }
}

}  // namespace
