// A plug-in built on the older library, loaded as a shared object and called through its
// exported entry, over the recording host.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "plugins/api/older/tests/FakeOlderHost.h"
#include "plugins/api/testsupport/ExportedSymbols.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

using EntryProc = void (*)(int32_t, void*, void*, void*);

class OlderPluginLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = zk::programpaths::Get("ZK_TEST_PLUGIN");
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    entry = reinterpret_cast<EntryProc>(dlsym(module, "ZephPack"));
    ASSERT_NE(entry, nullptr);
    PluginInitParams init;
    init.callZk = &FakeOlderHost::CallBack;
    int32_t result = -1;
    entry(-1, &init, &data, &result);
    EXPECT_EQ(init.apiVersion, 0x660);
  }
  void TearDown() override {
    if (module != nullptr) dlclose(module);
  }

  std::string path;
  void* module = nullptr;
  EntryProc entry = nullptr;
  int32_t data = 0;
  FakeOlderHost host;
};

TEST_F(OlderPluginLoadTest, OnlyTheEntryIsExported) {
  EXPECT_EQ(ExportedSymbols(path), std::set<std::string>{"ZephPack"});
  EXPECT_EQ(dlsym(module, "ZephPackex"), nullptr);
  EXPECT_EQ(dlsym(module, "_Z16PA_GetLastErrorv"), nullptr);
}

TEST_F(OlderPluginLoadTest, CommandsRunThroughTheLibrary) {
  FakeCommandCall shortCall(1);
  shortCall.areas[0].As<int16_t>() = -1;
  entry(1, shortCall.pointers.data(), &data, shortCall.result.bytes);
  EXPECT_EQ(shortCall.result.As<int32_t>(), -1);

  FakeCommandCall variableCall(2);
  const uint8_t name[] = {6, 'n', 'o', 'b', 'o', 'd', 'y'};
  std::memcpy(variableCall.areas[0].bytes, name, sizeof name);
  variableCall.areas[1].As<int32_t>() = 77;
  entry(3, variableCall.pointers.data(), &data, variableCall.result.bytes);
  EXPECT_EQ(variableCall.result.As<int16_t>(), kKindUndefined);
  EXPECT_EQ(variableCall.areas[1].As<int32_t>(), 0) << "no error for an unknown variable";
  EXPECT_EQ(host.CallsOf(19).size(), 1u);

  const std::string big(40000, 'b');
  FakeCommandCall textCall(2);
  textCall.areas[0].As<PA_TextRecord>() = PA_TextRecord{-1, host.NewHandle(int32_t(big.size()), big.data())};
  entry(2, textCall.pointers.data(), &data, textCall.result.bytes);
  EXPECT_EQ(textCall.result.As<int32_t>(), 40000);
  EXPECT_EQ(textCall.areas[1].As<PA_TextRecord>().length, 32000);
  EXPECT_EQ(host.SizeOf(textCall.areas[1].As<PA_TextRecord>().handle), 32000);
}

TEST_F(OlderPluginLoadTest, AHostHandleCrossesWhole) {
  FakeCommandCall call(1);
  call.areas[0].As<int32_t>() = 12;
  call.result.As<intptr_t>() = 2;
  entry(4, call.pointers.data(), &data, call.result.bytes);
  auto handle = call.result.As<PA_Handle>();
  EXPECT_GT(uint64_t(reinterpret_cast<uintptr_t>(handle)), uint64_t(UINT32_MAX));
  ASSERT_TRUE(host.IsLive(handle));
  EXPECT_EQ(host.SizeOf(handle), 12);
}

}  // namespace
