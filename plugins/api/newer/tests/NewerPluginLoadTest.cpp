// A plug-in built on the newer library, loaded as a shared object and called through its
// exported entry, over the recording host.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "plugins/api/newer/tests/FakeNewerHost.h"
#include "plugins/api/testsupport/ExportedSymbols.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

using EntryProc = void (*)(int32_t, void*, void*, void*);

TEST(NewerPluginLoadTest, OnlyTheEntryIsExportedAndCommandsRunThroughTheLibrary) {
  const std::string path = zk::programpaths::Get("ZK_TEST_PLUGIN");
  EXPECT_EQ(ExportedSymbols(path), std::set<std::string>{"ZephPackex"});
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto entry = reinterpret_cast<EntryProc>(dlsym(module, "ZephPackex"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(dlsym(module, "ZephPack"), nullptr);

  FakeNewerHost host;
  PluginInitParams init;
  init.callZkEx = &FakeNewerHost::CallBack;
  int32_t data = 0, result = -1;
  entry(-1, &init, &data, &result);
  EXPECT_EQ(init.apiVersion, 0x660);

  const std::u16string long300(300, u'm');
  const PA_Unichar* text = long300.c_str();
  void* parameters[] = {&text};
  entry(1, parameters, &data, &result);
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(std::u16string(host.Last().in->uName), long300.substr(0, 255));
  EXPECT_EQ(host.Last().in->oldBlock.param1, 7);

  int32_t length = 0;
  entry(2, nullptr, &data, &length);
  EXPECT_EQ(length, 7);
  EXPECT_EQ(host.LiveBuffers(), 0u);
  dlclose(module);
}

}  // namespace
