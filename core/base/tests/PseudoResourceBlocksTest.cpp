// Pseudo-resource block routines over a fake host.
#include "core/base/memory/PseudoResourceBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/base/memory/HandleRoutines.h"
#include "platform/mac/memory/MacMemory.h"

class CPseudoResContainer {
 public:
  std::map<std::pair<ResType, int16_t>, std::string> resources;
};

namespace oldmosa {
namespace {

constexpr ResType kType = MacFourCC("TEST");

// Hands out fresh handles and counts what is released; every handle must come back.
struct FakeHost : IPseudoResourceHost {
  CPseudoResContainer first, other;
  bool open = true;
  bool readOnly = false;
  std::set<Handle> outstanding;
  std::map<Handle, CPseudoResContainer*> owners;
  int16_t detachResult = 0;

  Handle Make(CPseudoResContainer* c, ResType t, int16_t id) {
    auto it = c->resources.find({t, id});
    if (it == c->resources.end()) return nullptr;
    Handle h = NewHandle(Size(it->second.size()));
    std::memcpy(*h, it->second.data(), it->second.size());
    outstanding.insert(h);
    owners[h] = c;
    return h;
  }
  void Release(Handle h) {
    ASSERT_EQ(outstanding.erase(h), 1u);
    owners.erase(h);
    DisposeHandle(h);
  }
  CPseudoResContainer* GetFirstOpenContainer() override { return open ? &first : nullptr; }
  Handle ManagerGetResource(ResType t, int16_t id, int16_t*) override { return Make(&first, t, id); }
  void ManagerReleaseResource(Handle h) override { Release(h); }
  CPseudoResContainer* FindHandleContainer(Handle h) override {
    auto it = owners.find(h);
    return it == owners.end() ? nullptr : it->second;
  }
  Handle ContainerGetResource(CPseudoResContainer* c, ResType t, int16_t id, int16_t*) override {
    return Make(c, t, id);
  }
  int16_t ContainerAddResource(CPseudoResContainer* c, Handle h, ResType t, int16_t id, ConstStr255Param name,
                               int16_t flags) override {
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(flags, 1);
    c->resources[{t, id}] = std::string(*h, size_t(GetHandleSize(h)));
    outstanding.insert(h);  // released through the manager by the caller
    return 0;
  }
  void ContainerReleaseResource(CPseudoResContainer*, Handle h) override { Release(h); }
  int16_t ContainerDetachResource(CPseudoResContainer*, Handle h) override {
    outstanding.erase(h);
    owners.erase(h);
    return detachResult;
  }
  bool IsCurrentDatabaseReadOnly() override { return readOnly; }
};

struct HostFixture : testing::Test {
  FakeHost host;
  void SetUp() override { SetPseudoResourceHost(&host); }
  void TearDown() override {
    SetPseudoResourceHost(nullptr);
    EXPECT_TRUE(host.outstanding.empty()) << "every handle obtained is released";
  }
};

TEST_F(HostFixture, ReadsBlocksAndReleasesEveryHandle) {
  host.first.resources[{kType, 1}] = std::string("\x04\x03\x02\x01", 4);
  host.first.resources[{kType, 2}] = std::string("\x03" "abc", 4);
  host.first.resources[{kType, 3}] = std::string("\x09" "ab", 3);

  char buf[8];
  std::memset(buf, 'z', sizeof buf);
  EXPECT_EQ(GetPseudoResourceData(kType, 1, buf, 8), kPseudoResTooShort);
  EXPECT_EQ(buf[0], 'z');
  EXPECT_EQ(GetPseudoResourceData(kType, 1, buf, 4), 0);
  EXPECT_EQ(GetPseudoResourceData(kType, 9, buf, 4), kPseudoResNotFound);
  EXPECT_EQ(GetPseudoResourceLong(kType, 1, -5), 0x01020304);
  EXPECT_EQ(GetPseudoResourceLong(kType, 9, -5), -5);

  unsigned char p[256];
  EXPECT_EQ(GetPseudoResourcePString(kType, 2, p), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), "abc");
  EXPECT_EQ(GetPseudoResourcePString(kType, 3, p), kPseudoResTooShort);
  EXPECT_EQ(p[0], 9);  // the count byte stays
  EXPECT_EQ(GetPseudoResourcePString(kType, 9, p), kPseudoResNotFound);
  EXPECT_EQ(p[0], 0);

  Handle copy = reinterpret_cast<Handle>(1);
  EXPECT_EQ(GetPseudoResourceCopy(kType, 2, &copy), 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(std::string(*copy, 4), "\x03" "abc");
  DisposeHandle(copy);

  host.other.resources[{kType, 7}] = "xyz";
  EXPECT_EQ(GetContainerResourceCopy(&host.other, kType, 7, &copy), 0);
  DisposeHandle(copy);
  EXPECT_EQ(CopyResourceBytes(&host.other, kType, 7, buf, 3), 0);
  EXPECT_EQ(CopyResourceBytes(nullptr, kType, 7, buf, 3), kPseudoResNoManager);
  EXPECT_EQ(GetContainerResourceCopy(&host.other, kType, 8, &copy), kPseudoResNotFound);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(HostFixture, WritesOnlyToAnOpenWritableStructure) {
  EXPECT_EQ(SetPseudoResourceLong(kType, 5, 0x0A0B0C0D), 0);
  EXPECT_EQ(GetPseudoResourceLong(kType, 5, 0), 0x0A0B0C0D);
  EXPECT_EQ(SetContainerResourceData(&host.other, kType, 6, "hi", 2), 0);
  EXPECT_EQ(host.other.resources[std::make_pair(kType, int16_t(6))], "hi");

  host.readOnly = true;
  EXPECT_EQ(SetPseudoResourceData(kType, 5, "x", 1), kPseudoResNoManager);
  EXPECT_EQ(SetContainerResourceData(&host.other, kType, 6, "yy", 2), 0);  // no read-only test here
  host.readOnly = false;
  host.open = false;
  EXPECT_EQ(SetPseudoResourceData(kType, 5, "x", 1), kPseudoResNoManager);
  EXPECT_EQ(GetPseudoResourceLong(kType, 5, 42), 42);
  Handle copy;
  EXPECT_EQ(GetPseudoResourceCopy(kType, 5, &copy), kPseudoResNoManager);
  EXPECT_EQ(copy, nullptr);
}

TEST_F(HostFixture, DetachRecordsTheContainersResult) {
  host.first.resources[{kType, 1}] = "data";
  int16_t ignored;
  Handle h = host.ManagerGetResource(kType, 1, &ignored);
  host.detachResult = -192;
  LastToolboxError = 0;
  EXPECT_EQ(DetachPseudoResource(h), -192);
  EXPECT_EQ(LastToolboxError, -192);
  LastToolboxError = 3;
  EXPECT_EQ(DetachPseudoResource(h), 0);  // no longer owned: nothing recorded
  EXPECT_EQ(LastToolboxError, 3);
  DisposeHandle(h);
}

TEST(PseudoResourceBlocks, NoHostMeansNoManager) {
  SetPseudoResourceHost(nullptr);
  char buf[4];
  EXPECT_EQ(GetPseudoResourceData(kType, 1, buf, 4), kPseudoResNoManager);
  EXPECT_EQ(SetPseudoResourceData(kType, 1, buf, 4), kPseudoResNoManager);
  EXPECT_EQ(DetachPseudoResource(nullptr), 0);
}

}  // namespace
}  // namespace oldmosa
