// Plug-in bundles built in a scratch folder from the test plug-ins, loaded from the program's
// and the structure's plug-in folders, listed, initialised and called.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "plugins/host/PluginCallbacks.h"
#include "plugins/host/PluginCommandTable.h"
#include "plugins/host/PluginHostServices.h"
#include "plugins/host/PluginInvocation.h"
#include "plugins/host/VZkPluginList.h"
#include "resources/localisation/VResourceChain.h"
#include "plugins/host/tests/PluginBundleMaker.h"
#include "tools/testsupport/ProgramPaths.h"

namespace fs = std::filesystem;

using namespace plugin_bundles;

namespace {

struct Folders {
  std::string appPlugins, structureMacZkX, executable, structure;
} gFolders;

struct Raised {
  int16_t code;
  std::string text;
};
std::vector<Raised> gRaised;

struct Report {
  int16_t pluginIndex;
  intptr_t selector;
  intptr_t newer;
};
std::vector<Report> gReports;

std::string FolderOfKind(int32_t kind, uint32_t variant) {
  if (kind == 3) return gFolders.appPlugins;
  if (kind == 0 && variant == 0x4D5A6B58) return gFolders.structureMacZkX;
  return {};
}
std::string ExecutableFolder() { return gFolders.executable; }
std::string StructureFolder() { return gFolders.structure; }
void RecordRaise(int16_t code, int16_t, int16_t, const mosa::VString& text) { gRaised.push_back({code, text.ToUTF8()}); }
void RecordReport(PluginCallbackCall& call) {
  auto* block = static_cast<PluginCallBlock*>(call.block);
  gReports.push_back({call.pluginIndex, block->param1, block->param2});
}
void QuietLog(const std::string& line) { if (getenv("ZK_PLUGIN_LOG")) fprintf(stderr, "%s\n", line.c_str()); }

class PluginLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zk-plugins-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    chmod(root_.c_str(), 0755);
    gFolders.executable = root_ + "/app/MacOS";
    gFolders.appPlugins = root_ + "/app/Plugins";
    gFolders.structure = root_ + "/base";
    gFolders.structureMacZkX = root_ + "/base/MacZkX";
    for (const std::string& f : {gFolders.executable, gFolders.appPlugins, gFolders.structureMacZkX})
      fs::create_directories(f);
    gRaised.clear();
    gReports.clear();
    PluginHostServices services;
    services.pluginFolder = &FolderOfKind;
    services.executableFolder = &ExecutableFolder;
    services.structureFolder = &StructureFolder;
    services.raiseError = &RecordRaise;
    services.log = &QuietLog;
    SetPluginHostServices(services);
    previous_ = SetPluginCallbackService(700, &RecordReport);
    // The program's own command sets.
    const std::string app = root_ + "/app/zkapp.rsrc";
    ASSERT_TRUE(WritePluginResourceFile(
        app, {{kSTR, 14950, "", MakePluginStringList({"Built In(&L)"})}, {kSTR, 14900, "", MakePluginStringList({"QR Run"})}}));
    FSRef ref{};
    FSPathMakeRef(reinterpret_cast<const UInt8*>(app.c_str()), &ref, nullptr);
    ResFileRefNum refNum = -1;
    ASSERT_EQ(FSOpenResourceFile(&ref, 0, nullptr, fsRdPerm, &refNum), noErr);
    appChain_ = new VResourceChain();
    appChain_->AddResFile(refNum, true);
    InstallApplicationResourceChain(appChain_);
  }
  void TearDown() override {
    UnloadAllPlugins();
    list_.reset();
    InstallApplicationResourceChain(nullptr);
    appChain_->Release();
    SetPluginCallbackService(700, previous_);
    SetPluginHostServices(PluginHostServices());
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  bool Load() {
    list_ = std::make_unique<VZkPluginList>();
    const bool ok = list_->LoadAllPlugins();
    list_->SetLoaded(true);
    return ok;
  }
  VZkPlugin* Named(const char* name) const { return list_->FindByName(mosa::VString(name)); }
  int16_t Command(const char* name) const {
    uint8_t p[256] = {uint8_t(std::strlen(name))};
    std::memcpy(p + 1, name, p[0]);
    return FindPluginCommand(p, false);
  }

  std::string root_;
  VResourceChain* appChain_ = nullptr;
  std::unique_ptr<VZkPluginList> list_;
  PluginCallbackService previous_ = nullptr;
};

TEST_F(PluginLoadingTest, BundlesAreListedWithTheirStatusEntryAndCommands) {
  MakeBundle({gFolders.appPlugins, "Both", 15001, {"Double(&L):L", "CallBack(&L):L"}});
  MakeBundle({gFolders.appPlugins, "Older", 15001, {"Older One(&I):L"}, "BNDL", "older"});
  MakeBundle({gFolders.appPlugins, "Wrong", 15003, {"Wrong Kind(&L)"}, "APPL"});
  MakeBundle({gFolders.appPlugins, "NoCode", 15004, {"No Code"}, "ZkCB", "none"});
  ASSERT_TRUE(Load());
  ASSERT_EQ(list_->CountPlugins(), 6);
  EXPECT_EQ(list_->GetPlugin(1)->id, kBuiltinSetId);
  EXPECT_EQ(list_->GetPlugin(1)->loadStatus, kPluginCommandsOnly);
  EXPECT_EQ(list_->GetPlugin(2)->id, kQuickReportSetId);
  EXPECT_TRUE(gRaised.empty());

  const VZkPlugin* both = Named("Both");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(both->loadStatus, kPluginLoaded);
  EXPECT_EQ(both->enabled, 1);
  EXPECT_EQ(both->apiKind, 1);  // "ZephPackex" is preferred
  EXPECT_EQ(both->bundleKind, 3);
  EXPECT_EQ(both->version.ToUTF8(), "1.2");
  const VZkPlugin* older = Named("Older");  // the same id 15001 with another name
  ASSERT_NE(older, nullptr);
  EXPECT_EQ(older->apiKind, 0);
  EXPECT_EQ(older->loadStatus, kPluginLoaded);
  for (const char* name : {"Wrong", "NoCode"}) {
    const VZkPlugin* p = Named(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->loadStatus, kPluginCodeNotLoadable) << name;
    EXPECT_EQ(p->enabled, 0) << name;
    EXPECT_EQ(p->entry, nullptr) << name;
  }
  // Every plug-in's commands, listed plug-in by plug-in.
  EXPECT_EQ(Command("Built In"), 1);
  EXPECT_EQ(Command("QR Run"), 2);
  const int16_t doubled = Command("Double");
  ASSERT_NE(doubled, 0);
  EXPECT_EQ(GetPluginCommandEntry(doubled)->pluginIndex, both->listIndex);
  EXPECT_NE(Command("Wrong Kind"), 0);
  EXPECT_NE(Command("Older One"), 0);
  // The parser's view.
  EXPECT_EQ(list_->GetCommandNames(mosa::VString("double")), doubled);
  EXPECT_EQ(list_->GetCommand(doubled)->pluginId, 15001);
}

TEST_F(PluginLoadingTest, DuplicateIdStopsTheStructureFolder) {
  MakeBundle({gFolders.appPlugins, "First", 12000, {"First Cmd"}});
  MakeBundle({gFolders.structureMacZkX, "Again", 12000, {"Again Cmd"}});
  MakeBundle({gFolders.structureMacZkX, "Later", 15010, {"Later Cmd"}});
  EXPECT_FALSE(Load());
  ASSERT_EQ(gRaised.size(), 1u);
  EXPECT_EQ(gRaised[0].code, -9983);
  EXPECT_EQ(gRaised[0].text, "Again");
  EXPECT_NE(Named("First"), nullptr);
  EXPECT_EQ(Named("Again"), nullptr);
  EXPECT_EQ(Named("Later"), nullptr);  // the walk stopped
  EXPECT_TRUE(GetVisiblePluginCommands().empty());  // no command lists after a failed load
}

TEST_F(PluginLoadingTest, StructureInTheProgramFolderSkipsMacZkX) {
  MakeBundle({gFolders.structureMacZkX, "Skipped", 15020, {"Skipped Cmd"}});
  gFolders.structure = gFolders.executable;
  EXPECT_TRUE(Load());
  EXPECT_EQ(Named("Skipped"), nullptr);
  gFolders.structure = root_ + "/base";
}

TEST_F(PluginLoadingTest, ChartPluginIsTheOneWithId14500) {
  EXPECT_TRUE(Load());
  EXPECT_FALSE(IsChartPluginPresent());
  UnloadAllPlugins();
  MakeBundle({gFolders.appPlugins, "Chart", 14500, {"Chart Cmd"}});
  EXPECT_TRUE(Load());
  EXPECT_TRUE(IsChartPluginPresent());
  EXPECT_EQ(GetChartPluginEntry(), Named("Chart")->entry);
}

TEST_F(PluginLoadingTest, CodeIsRefusedThroughLinksOutOrWhenWritableByOthers) {
  // An executable that is a link to a file outside the bundle.
  const std::string linked = MakeBundle({gFolders.appPlugins, "Linked", 15030, {"Linked Cmd"}});
  const fs::path linkedCode = fs::path(linked) / "Contents" / "MacOS" / "Linked";
  fs::remove(linkedCode);
  fs::create_symlink(zk::programpaths::Get("ZK_PROBE_PLUGIN"), linkedCode);
  // An executable that others may write.
  const std::string open = MakeBundle({gFolders.appPlugins, "Open", 15031, {"Open Cmd"}});
  chmod((fs::path(open) / "Contents" / "MacOS" / "Open").c_str(), 0777);
  // A bundle that is a link to a folder outside the plug-in folder.
  fs::create_directories(root_ + "/elsewhere");
  const std::string outside = MakeBundle({root_ + "/elsewhere", "Outside", 15032, {"Outside Cmd"}});
  fs::create_directory_symlink(outside, gFolders.appPlugins + "/Outside.bundle");
  ASSERT_TRUE(Load());
  for (const char* name : {"Linked", "Open", "Outside"}) {
    const VZkPlugin* p = Named(name);
    ASSERT_NE(p, nullptr) << name;
    EXPECT_EQ(p->loadStatus, kPluginCodeNotLoadable) << name;
    EXPECT_EQ(p->entry, nullptr) << name;
  }
}

TEST_F(PluginLoadingTest, EventsAndCommandsReachThePluginsWithTheirContext) {
  MakeBundle({gFolders.appPlugins, "A", 15001, {"A Double(&L):L", "A Back(&L):L"}});
  MakeBundle({gFolders.appPlugins, "B", 15002, {"B Cmd"}});
  MakeBundle({gFolders.appPlugins, "C", 15003, {"C Cmd"}, "APPL"});
  ASSERT_TRUE(Load());
  VZkPlugin* a = Named("A");
  VZkPlugin* b = Named("B");
  VZkPlugin* c = Named("C");
  a->data = 0x64F;  // the API version each one answers at init
  b->data = 0x650;
  EXPECT_EQ(BroadcastPluginEvent(kPluginEventInit, 0), -1);
  ASSERT_EQ(gReports.size(), 2u);
  EXPECT_EQ(gReports[0].pluginIndex, a->listIndex);
  EXPECT_EQ(gReports[0].selector, -1);
  EXPECT_EQ(gReports[0].newer, 1);
  EXPECT_FALSE(a->apiVersionAbove64F);
  EXPECT_TRUE(b->apiVersionAbove64F);

  gReports.clear();
  SetPluginEventProcessNumber(5);
  BroadcastPluginEvent(kPluginEventProcessStart, 0);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].pluginIndex, b->listIndex);
  EXPECT_EQ(CallPluginEvent(kPluginEventProcessStart, c->listIndex), -1);

  // A command: its argument list, the data word and the result cell.
  gReports.clear();
  int32_t value = 21, result = 0;
  void* arguments[] = {&value};
  CallPluginCommandByNumber(nullptr, Command("A Double"), arguments, nullptr, &result, false);
  EXPECT_EQ(result, 42);
  ASSERT_EQ(gReports.size(), 1u);
  EXPECT_EQ(gReports[0].selector, 1);
  EXPECT_EQ(gReports[0].pluginIndex, a->listIndex);
  EXPECT_EQ(GetTopPluginContext(), nullptr);
  // A call-back from inside a command goes through the switch: 718 is refused.
  value = 718;
  CallPluginCommandByNumber(nullptr, Command("A Back"), arguments, nullptr, &result, false);
  EXPECT_EQ(result, -1);

  // A plug-in without code: -9949, nothing called; quiet callers get no error.
  gReports.clear();
  CallPluginCommandByNumber(nullptr, Command("C Cmd"), arguments, nullptr, &result, false);
  ASSERT_EQ(gRaised.size(), 1u);
  EXPECT_EQ(gRaised[0].code, -9949);
  EXPECT_NE(gRaised[0].text.find("C (1.2)"), std::string::npos);
  CallPluginCommandByNumber(nullptr, Command("C Cmd"), arguments, nullptr, &result, true);
  EXPECT_EQ(gRaised.size(), 1u);
  EXPECT_TRUE(gReports.empty());

  // Deinit goes to the last loaded first.
  UnloadAllPlugins();
  ASSERT_EQ(gReports.size(), 2u);
  EXPECT_EQ(gReports[0].pluginIndex, b->listIndex);
  EXPECT_EQ(gReports[1].pluginIndex, a->listIndex);
  EXPECT_EQ(CountPluginCommands(), 0);
}

TEST(PluginApiFlagsTest, InitAnswerSetsTheFlags) {
  struct Case {
    int32_t version;
    bool above5FF, above64F, above65F, above116F;
  };
  for (const Case& c : {Case{0x5FF, false, false, false, false}, Case{0x64F, true, false, false, false},
                        Case{0x660, true, true, true, false}, Case{0x1175, true, true, true, false},
                        Case{0x11A0, true, true, true, true}, Case{0x11175, true, true, true, true}}) {
    VZkPlugin p;
    SetPluginApiFlags(p, c.version);
    EXPECT_EQ(p.apiVersionAbove5FF, c.above5FF) << std::hex << c.version;
    EXPECT_EQ(p.apiVersionAbove64F, c.above64F) << std::hex << c.version;
    EXPECT_EQ(p.apiVersionAbove65F, c.above65F) << std::hex << c.version;
    EXPECT_EQ(p.apiVersionAbove116F, c.above116F) << std::hex << c.version;
  }
}

}  // namespace
