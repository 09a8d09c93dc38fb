// Command prototypes parsed into the table: names, kinds, flags, alerts, look-ups by name and
// by reference, and the two command lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plugins/host/PluginCommandTable.h"
#include "plugins/host/PluginHostServices.h"
#include "plugins/host/VZkPluginList.h"

namespace {

struct Alert {
  int16_t list;
  int16_t item;
  std::string name;
};
std::vector<Alert> gAlerts;

void RecordAlert(int16_t list, int16_t item, const mosa::VString& appended) {
  gAlerts.push_back({list, item, appended.ToUTF8()});
}

std::vector<uint8_t> PString(const std::string& s) {
  std::vector<uint8_t> p(256, 0);
  p[0] = uint8_t(s.size());
  std::memcpy(p.data() + 1, s.data(), s.size());
  return p;
}

std::string NameOf(const PluginCommandEntry& e) { return std::string(reinterpret_cast<const char*>(e.name + 1), e.name[0]); }

class PluginCommandTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gAlerts.clear();
    ClearPluginCommandTable();
    PluginHostServices services;
    services.alert = &RecordAlert;
    SetPluginHostServices(services);
    list_.SetLoaded(true);
    SetCurrentPluginList(&list_);
  }
  void TearDown() override {
    SetCurrentPluginList(nullptr);
    ClearPluginCommandTable();
    SetPluginHostServices(PluginHostServices());
  }
  // A plug-in of id with its items entered; answers it.
  VZkPlugin* Enter(int32_t id, const std::vector<std::string>& items) {
    VZkPlugin* plugin = list_.AddPlugin(mosa::VString("P"), "", nullptr, id, id, 3, nullptr, nullptr, 2, 0);
    int16_t n = 0;
    for (const std::string& item : items) {
      std::vector<uint8_t> p = PString(item);
      AddPluginCommand(*plugin, int16_t(id), ++n, p.data());
    }
    return plugin;
  }
  VZkPluginList list_;
};

TEST_F(PluginCommandTableTest, PrototypesGiveNamesKindsAndFlags) {
  struct Case {
    const char* item;
    const char* name;
    std::vector<uint8_t> kinds;  // as callers read them
    uint8_t result;
    uint8_t hidden, menu;
    int16_t alertItem;  // 0: none
  };
  const std::vector<Case> cases = {
      {"wq_Flash(&L;&S):L", "wq_Flash", {2, 4}, 2, 0, 0, 0},
      {"_About", "_About", {}, 0, 1, 1, 0},
      {"_Run(&T)", "_Run", {5}, 0, 0, 1, 0},
      {"%Secret:R", "%Secret", {}, 13, 1, 0, 0},
      {"Foo(&Q)", "Foo", {}, 0, 0, 0, 2},
      {"Bar:X", "Bar", {}, 0, 0, 0, 3},
      {"Kinds(&R;&X;&B;&8;&z):b", "Kinds", {13, 10, 1, 14, 11}, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    gAlerts.clear();
    ClearPluginCommandTable();
    Enter(15001, {c.item});
    ASSERT_EQ(CountPluginCommands(), 1) << c.item;
    const PluginCommandEntry& e = *GetPluginCommandEntry(1);
    EXPECT_EQ(NameOf(e), c.name) << c.item;
    ASSERT_EQ(e.paramCount, int16_t(c.kinds.size())) << c.item;
    for (size_t i = 0; i < c.kinds.size(); ++i) EXPECT_EQ(GetPluginCommandParamKind(1, int32_t(i + 1)), c.kinds[i]) << c.item;
    EXPECT_EQ(GetPluginCommandResultKind(1), c.result) << c.item;
    EXPECT_EQ(e.hidden, c.hidden) << c.item;
    EXPECT_EQ(e.menuCommand, c.menu) << c.item;
    if (c.alertItem == 0) {
      EXPECT_TRUE(gAlerts.empty()) << c.item;
    } else {
      ASSERT_EQ(gAlerts.size(), 1u) << c.item;
      EXPECT_EQ(gAlerts[0].list, 162);
      EXPECT_EQ(gAlerts[0].item, c.alertItem);
      EXPECT_EQ(gAlerts[0].name, c.name);
    }
  }
  // The stored codes stay for the argument builder.
  EXPECT_EQ(GetPluginCommandStoredParamKind(1, 1), 18);
}

TEST_F(PluginCommandTableTest, TwentySixParametersKeepTwentyFiveAndLongNamesAreCut) {
  std::string many = "Many(";
  for (int i = 0; i < 26; ++i) many += "&L;";
  many += ")";
  const std::string forty(40, 'n');
  Enter(15001, {many, forty, forty + "(&L)", "", "Last"});
  ASSERT_EQ(CountPluginCommands(), 4);  // the empty item adds nothing
  EXPECT_EQ(GetPluginCommandEntry(1)->paramCount, 25);
  ASSERT_EQ(gAlerts.size(), 1u);
  EXPECT_EQ(gAlerts[0].item, 1);
  EXPECT_EQ(GetPluginCommandEntry(2)->name[0], 30);
  EXPECT_EQ(GetPluginCommandEntry(3)->name[0], 29);
  // Item numbers go on past the empty item.
  EXPECT_EQ(GetPluginCommandEntry(4)->commandIndex, 5);
}

TEST_F(PluginCommandTableTest, LookUpByNameAndByReference) {
  Enter(15001, {"Zeta(&L)", "alpha", "Mid:L", "@Wild"});
  VZkPlugin* second = Enter(12000, {"One", "Two", "Three"});
  EXPECT_EQ(second->commandBase, 4);
  EXPECT_EQ(FindPluginCommand(PString("alpha").data(), false), 2);
  EXPECT_EQ(FindPluginCommand(PString("ALPHA").data(), false), 2);  // the collator ignores case
  EXPECT_EQ(FindPluginCommand(PString("Three").data(), false), 7);
  EXPECT_EQ(FindPluginCommand(PString("Zeta").data(), false), 1);
  EXPECT_EQ(FindPluginCommand(PString("Nope").data(), false), 0);
  EXPECT_EQ(FindPluginCommand(PString("@Wild").data(), false), 0);  // not indexed

  auto reference = [](int16_t id, int16_t index) {
    std::vector<uint8_t> r(6);
    r[0] = 5;
    r[1] = 2;
    std::memcpy(&r[2], &id, 2);
    std::memcpy(&r[4], &index, 2);
    return r;
  };
  EXPECT_EQ(FindPluginCommand(reference(12000, 3).data(), false), 7);
  EXPECT_EQ(FindPluginCommand(reference(12000, 4).data(), false), 0);  // past the plug-in's commands
  EXPECT_EQ(FindPluginCommand(reference(14000, 1).data(), false), 0);

  // Nothing while the current list is not loaded.
  VZkPluginList unloaded;
  SetCurrentPluginList(&unloaded);
  EXPECT_EQ(FindPluginCommand(PString("alpha").data(), false), 0);
}

TEST_F(PluginCommandTableTest, VisibleAndMenuCommands) {
  Enter(15001, {"_About", "_Run(&T)", "Plain", "%Hidden"});
  BuildPluginCommandLists();
  EXPECT_EQ(GetVisiblePluginCommands(), (std::vector<int16_t>{2, 3}));
  // The plug-in is enabled (no status set): its hidden menu command gets an item.
  EXPECT_EQ(GetPluginMenuCommands(), (std::vector<int16_t>{1}));
  list_.GetPlugin(1)->enabled = 0;
  BuildPluginCommandLists();
  EXPECT_TRUE(GetPluginMenuCommands().empty());
}

TEST_F(PluginCommandTableTest, ParserMapKeepsTheLaterOfTwoEqualNames) {
  list_.SetCommands({{mosa::VString("Same"), 15001, 1}, {mosa::VString("Other"), 15001, 2},
                     {mosa::VString("same"), 15002, 1}});
  EXPECT_EQ(list_.GetCommandNames(mosa::VString("SAME")), 3);
  EXPECT_EQ(list_.GetCommandNames(mosa::VString("Other")), 2);
  VZkPluginList unloaded;
  EXPECT_EQ(unloaded.GetCommandNames(mosa::VString("Same")), 0);
}

}  // namespace
