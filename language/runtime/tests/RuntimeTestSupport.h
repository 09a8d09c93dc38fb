// Shared set-up of the runtime tests: the international layer, the value services, the runtime's
// services, and a fake database bridge with a current process.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/text/intl/VIntlMgr.h"
#include "core/text/tests/IntlTestSupport.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/RuntimeHost.h"
#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

namespace runtime_test {

// Databases are plain tokens here; each has a name, components and a root.
struct FakeDatabase {
  std::string name;
  std::vector<FakeDatabase*> components;
  VDBLanguageRoot* root = nullptr;
  bool unicode = false;
  bool refuseContexts = false;
};

inline oldmosa::VZkDatabase* Db(FakeDatabase* d) { return reinterpret_cast<oldmosa::VZkDatabase*>(d); }
inline FakeDatabase* Fake(oldmosa::VZkDatabase* d) { return reinterpret_cast<FakeDatabase*>(d); }

class FakeDatabaseHost : public ILanguageRuntimeHost {
 public:
  VDBLanguageContext* GetCurrentProcessContext() override { return fProcessContext; }
  bool IsUnicodeMode(oldmosa::VZkDatabase* database) override { return database != nullptr && Fake(database)->unicode; }
  int32_t CountComponents(oldmosa::VZkDatabase* database) override {
    return database != nullptr ? int32_t(Fake(database)->components.size()) : 0;
  }
  oldmosa::VZkDatabase* GetComponentDatabase(oldmosa::VZkDatabase* database, int32_t n) override {
    if (database == nullptr || n < 1 || n > int32_t(Fake(database)->components.size())) return nullptr;
    return Db(Fake(database)->components[size_t(n - 1)]);
  }
  VDBLanguageContext* NewLanguageContext(oldmosa::VZkDatabase* database, VDBBaseContext* base,
                                         VDBLanguageContext* parent) override {
    FakeDatabase* d = Fake(database);
    if (d->refuseContexts || d->root == nullptr) return nullptr;
    return ::NewLanguageContext(d->root, base, parent, nullptr);
  }
  void RunOnErrorMethod(oldmosa::VZkDatabase*, VDBLanguageContext*, int16_t error) override {
    fOnErrorCalls.push_back(error);
  }

  int32_t CountCurrentProcessWindows() override { return fWindows; }
  bool CloseCurrentProcessFrontWindow() override {
    if (fWindows == 0) return false;
    --fWindows;
    return true;
  }

  VDBLanguageContext* fProcessContext = nullptr;
  std::vector<int16_t> fOnErrorCalls;
  int32_t fWindows = 0;
};

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(oldmosa::IntlInit(1033), nullptr);
    InstallValueCellServices();
    InstallLanguageRuntimeServices();
    SetLanguageRuntimeHost(&fHost);
    VDBLanguageRoot::SetCountersForTest(0, 0);
  }
  void TearDown() override {
    SetLanguageRuntimeHost(nullptr);
    SetInterpretedCodeRunner(nullptr);
    MacMemorySetFailAfter(-1);
    mosa::VErrorTaskContext::GetCurrent()->Flush();
  }

  // A root for the database (owned by the test's database record).
  VDBLanguageRoot* MakeRoot(FakeDatabase& d, VDBLanguageRoot* parent = nullptr) {
    d.root = CreateInterpretedRoot(Db(&d), parent);
    return d.root;
  }
  // A context with no parent and US English settings.
  VDBLanguageContext* MakeContext(VDBLanguageRoot* root, mosa::DialectCode language = 1033) {
    mosa::VIntlMgr settings(language);
    return NewLanguageContext(root, nullptr, nullptr, &settings);
  }

  oldmosa::test::IntlEnvironmentScope fScope;
  FakeDatabaseHost fHost;
};

struct PName {
  uint8_t bytes[256] = {};
  explicit PName(const std::string& s) {
    bytes[0] = uint8_t(s.size());
    std::memcpy(bytes + 1, s.data(), s.size());
  }
  operator const uint8_t*() const { return bytes; }
};

inline ValueCell LongCell(int32_t v) {
  ValueCell c;
  InitValueCell(kValueLong, 0, c);
  c.longint.value = v;
  return c;
}

}  // namespace runtime_test
