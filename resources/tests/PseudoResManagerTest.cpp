// The pseudo-resource manager's chain over containers kept in memory, the container table,
// resource times and the copy of a whole store with its damaged-resource message.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/ui/VAlert.h"
#include "resources/pseudo/CPseudoResContainer.h"
#include "resources/pseudo/CPseudoResManager.h"

namespace {

constexpr uint32_t T(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

// A container of resources in memory, enough for the manager's and the copy's calls.
class MemoryContainer : public CPseudoResContainer {
 public:
  struct Entry {
    std::string data;
    std::string name;
    Handle handle = nullptr;
    bool missing = false;  // listed, but its handle cannot be had
  };
  explicit MemoryContainer(CPseudoResManager* manager) : CPseudoResContainer(nullptr, false, manager) {}
  ~MemoryContainer() override {
    for (auto& [key, e] : fEntries)
      if (e.handle != nullptr) DisposeHandle(e.handle);
  }
  void Put(uint32_t type, int32_t id, const std::string& data, const std::string& name = "") {
    fEntries[{type, id}] = Entry{data, name};
  }
  std::map<std::pair<uint32_t, int32_t>, Entry> fEntries;

  int16_t AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id, const VResourceInfo* info,
                          uint32_t*, uint8_t) override {
    Put(type, id, std::string(static_cast<const char*>(data), size_t(length)),
        info != nullptr ? info->GetName().ToUTF8() : "");
    return 0;
  }
  int16_t AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info, uint8_t) override {
    Put(type, id, std::string(*handle, size_t(GetHandleSize(handle))), info != nullptr ? info->GetName().ToUTF8() : "");
    fEntries[{type, id}].handle = handle;
    return 0;
  }
  bool HasResource(uint32_t type, int32_t id) override { return fEntries.count({type, id}) != 0; }
  Handle GetResource(uint32_t type, int32_t id, int16_t* error) override {
    auto it = fEntries.find({type, id});
    if (it == fEntries.end() || it->second.missing) return nullptr;
    Entry& e = it->second;
    if (e.handle == nullptr) {
      e.handle = NewHandle(Size(e.data.size()));
      std::memcpy(*e.handle, e.data.data(), e.data.size());
    }
    if (error != nullptr) *error = 0;
    return e.handle;
  }
  int32_t GetResourceSize(uint32_t type, int32_t id) override {
    auto it = fEntries.find({type, id});
    return it == fEntries.end() ? -1 : int32_t(it->second.data.size());
  }
  int32_t GetNamedResourceID(uint32_t type, const mosa::VString& name) override {
    for (auto& [key, e] : fEntries)
      if (key.first == type && e.name == name.ToUTF8()) return key.second;
    return 0;
  }
  int16_t GetResourceName(uint32_t type, int32_t id, mosa::VString& name) override {
    auto it = fEntries.find({type, id});
    if (it == fEntries.end()) return kPseudoResMissing;
    name.FromUTF8(it->second.name);
    return 0;
  }
  bool OwnsHandle(Handle h) override {
    for (auto& [key, e] : fEntries)
      if (e.handle == h) return true;
    return false;
  }
  bool GetResInfo(Handle h, int32_t* id, uint32_t* type) override {
    for (auto& [key, e] : fEntries) {
      if (e.handle == h) {
        *id = key.second;
        *type = key.first;
        return true;
      }
    }
    return false;
  }
  bool HandleOperation(Handle h, int16_t) override { return OwnsHandle(h); }
  std::vector<uint32_t> Types() const {
    std::vector<uint32_t> types;
    for (auto& [key, e] : fEntries)
      if (types.empty() || types.back() != key.first) types.push_back(key.first);
    return types;
  }
  int16_t CountTypes() override { return int16_t(Types().size()); }
  uint32_t GetIndType(int16_t i) override {
    auto types = Types();
    return i >= 1 && size_t(i) <= types.size() ? types[size_t(i) - 1] : T("????");
  }
  int32_t CountResources(uint32_t type) override {
    int32_t n = 0;
    for (auto& [key, e] : fEntries) n += key.first == type;
    return n;
  }
  Handle GetIndResource(uint32_t type, int32_t index) override {
    int32_t n = 0;
    for (auto& [key, e] : fEntries)
      if (key.first == type && ++n == index) return GetResource(type, key.second, nullptr);
    return nullptr;
  }
  bool RemoveAllResources() override {
    fEntries.clear();
    return true;
  }
};

TEST(PseudoResManager, EmptyChain) {
  CPseudoResManager manager;
  Handle h = NewHandle(2);
  EXPECT_EQ(manager.AddResource(h, T("TEXT"), 1, 0), kPseudoResNoCurrent);
  int16_t err = 0;
  EXPECT_EQ(manager.GetResource(T("TEXT"), 1, &err), nullptr);
  EXPECT_EQ(err, kPseudoResMissing);
  EXPECT_EQ(manager.GetResourceSize(T("TEXT"), 1), -1);
  int32_t id = 0;
  uint32_t type = 0;
  EXPECT_FALSE(manager.GetResInfo(h, &id, &type));
  EXPECT_EQ(id, -10000);
  EXPECT_EQ(type, T("!!!!"));
  mosa::VString name("kept");
  EXPECT_EQ(manager.GetResourceName(T("TEXT"), 1, name), kPseudoResMissing);
  EXPECT_TRUE(name.ToUTF8().empty());
  EXPECT_EQ(manager.WriteResource(nullptr), kPseudoResNoOwner);
  DisposeHandle(h);
}

TEST(PseudoResManager, ChainSearchesFromTheCurrentContainerHandlesEverywhere) {
  CPseudoResManager manager;
  auto* low = new MemoryContainer(&manager);
  auto* high = new MemoryContainer(&manager);
  low->Put(T("TEXT"), 1, "low");
  low->Put(T("TEXT"), 70000, "far", "Far");
  high->Put(T("TEXT"), 1, "high");
  high->Put(T("TEXT"), 2, "only high");
  manager.PushContainer(low);
  manager.PushContainer(high);
  int16_t err = 0;
  Handle h = manager.GetResource(T("TEXT"), 1, &err);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h, 4), "high");
  Handle onlyHigh = manager.GetResource(T("TEXT"), 2, &err);
  ASSERT_NE(onlyHigh, nullptr);
  EXPECT_EQ(manager.GetNamedResourceID(T("TEXT"), mosa::VString("Far")), 4464);  // 70000 in 16 bits

  manager.UseContainer(low);
  h = manager.GetResource(T("TEXT"), 1, &err);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(std::string(*h, 3), "low");
  EXPECT_EQ(manager.GetResource(T("TEXT"), 2, &err), nullptr);
  EXPECT_EQ(err, kPseudoResMissing);
  // The handle of the container above is still found.
  EXPECT_EQ(manager.FindHandleContainerOf(onlyHigh), high);
  int32_t id = 0;
  uint32_t type = 0;
  EXPECT_TRUE(manager.GetResInfo(onlyHigh, &id, &type));
  EXPECT_EQ(id, 2);

  // Null current: nothing by type and id; a new push becomes current again.
  manager.UseContainer(nullptr);
  EXPECT_EQ(manager.GetResource(T("TEXT"), 1, &err), nullptr);
  manager.UseContainer(high);
  // Unlinking the current container without a next makes the one above it current; the base
  // container's unlinking clears the base.
  manager.SetBaseContainer(low);
  EXPECT_EQ(low->GetKind(), kPseudoResBaseKind);
  manager.UseContainer(low);
  manager.UnlinkContainer(low);
  EXPECT_EQ(manager.GetCurrentContainer(), high);
  EXPECT_EQ(manager.GetBaseContainer(), nullptr);
  // A container taken out leaves the table and the manager's lists.
  const int16_t index = high->GetIndex();
  EXPECT_EQ(GetPseudoResContainerByIndex(index), high);
  high->Close(true);
  EXPECT_EQ(GetPseudoResContainerByIndex(index), nullptr);
  EXPECT_EQ(manager.GetCurrentContainer(), nullptr);
  EXPECT_EQ(manager.FindHandleContainerOf(onlyHigh), nullptr);
  low->Close(false);
  EXPECT_EQ(GetPseudoResContainerByIndex(0), nullptr);
  EXPECT_EQ(GetPseudoResContainerByIndex(-1), nullptr);
}

TEST(PseudoResManager, ResourceSecondsRoundTripInUTCAndClamp) {
  mosa::VTime t;
  t.FromUTCTime(2024, 2, 29, 13, 14, 15);
  uint32_t s = 0;
  TimeToResourceSeconds(t, &s);
  mosa::VTime back;
  ResourceSecondsToTime(s, back);
  EXPECT_EQ(back.GetMilliseconds(), t.GetMilliseconds());
  mosa::VTime late;
  late.FromUTCTime(2041, 1, 1);
  TimeToResourceSeconds(late, &s);
  EXPECT_EQ(s, 0xFFFFFFFFu);
  mosa::VTime early;
  early.FromUTCTime(1900, 1, 1);
  TimeToResourceSeconds(early, &s);
  EXPECT_EQ(s, 0u);
}

class CopyAll : public ::testing::Test {
 protected:
  void SetUp() override {
    mosa::VAlert::SetLogSink([this](const std::string& line) { log_ += line + "\n"; });
  }
  void TearDown() override { mosa::VAlert::SetLogSink(nullptr); }
  std::string log_;
};

TEST_F(CopyAll, CopiesEverythingAndStopsAtADamagedResource) {
  MemoryContainer source(nullptr), destination(nullptr);
  source.Put(T("PICT"), 5, "pic", "Logo");
  source.Put(T("TEXT"), 1, "one");
  source.Put(T("TEXT"), 2, "two");
  destination.Put(T("OLD "), 1, "gone");
  EXPECT_TRUE(CopyAllPseudoResources(&destination, &source, nullptr));
  EXPECT_EQ(destination.fEntries.size(), 3u);
  EXPECT_EQ(destination.fEntries[std::make_pair(T("PICT"), 5)].name, "Logo");
  EXPECT_TRUE(log_.empty());

  source.fEntries[std::make_pair(T("TEXT"), 2)].missing = true;
  EXPECT_FALSE(CopyAllPseudoResources(&destination, &source, nullptr));
  EXPECT_NE(log_.find("Pseudo resource ('TEXT',2) damaged."), std::string::npos) << log_;
  log_.clear();
  MemoryContainer odd(nullptr);
  odd.Put(0x00414243, 1, "x");
  odd.fEntries[std::make_pair(uint32_t(0x00414243), 1)].missing = true;
  EXPECT_FALSE(CopyAllPseudoResources(&destination, &odd, nullptr));
  EXPECT_NE(log_.find("Pseudo resource ('?ABC',1) damaged."), std::string::npos) << log_;
  EXPECT_TRUE(destination.fEntries.empty());  // emptied first
}

TEST(PseudoResManager, InstalledForTheLibraryBlockRoutines) {
  ASSERT_TRUE(CreatePseudoResManager());
  CPseudoResManager* manager = GetPseudoResManager();
  ASSERT_EQ(oldmosa::GetPseudoResourceHost(), manager);
  auto* store = new MemoryContainer(manager);
  manager->PushContainer(store);
  ASSERT_EQ(oldmosa::SetPseudoResourceLong(T("LONG"), 3, 0x01020304), 0);
  EXPECT_EQ(oldmosa::GetPseudoResourceLong(T("LONG"), 3, -1), 0x01020304);
  store->Close(false);
  EXPECT_EQ(oldmosa::GetPseudoResourceLong(T("LONG"), 3, -1), -1);
}

}  // namespace
