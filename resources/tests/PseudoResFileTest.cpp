#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "resources/files/CPseudoResFile.h"
#include "resources/files/ResFileWriter.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/tests/SwapTestSupport.h"

namespace {

constexpr uint32_t kText = 0x54455854;  // 'TEXT'
constexpr uint32_t kPict = 0x50494354;  // 'PICT'
constexpr uint32_t kMepi = 0x4D455049;  // 'MEPI'
constexpr uint32_t kNames = 0x4E414D23; // 'NAM#'

std::vector<std::pair<uint32_t, bool>> gSwaps;
bool RecordSwap(bool fileToNative, uint32_t type, int32_t, void*) {
  gSwaps.emplace_back(type, fileToNative);
  return true;
}

ResFileWriterEntry Res(uint32_t type, int16_t id, std::string data, uint16_t attributes = 0, uint32_t stamp = 1000) {
  ResFileWriterEntry e;
  e.type = type;
  e.id = id;
  e.data.assign(data.begin(), data.end());
  e.attributes = attributes;
  e.stamp = stamp;
  return e;
}

std::string Data(Handle h) { return h == nullptr ? "<null>" : std::string(*h, size_t(GetHandleSize(h))); }

class PseudoResFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(LoadShippedSwapRules(), 0); }
  void SetUp() override {
    gSwaps.clear();
    fDir = std::filesystem::temp_directory_path() / ("resfile-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fDir);
  }
  void TearDown() override {
    for (auto* c : fOpen) c->Close(false);
    std::filesystem::remove_all(fDir);
  }
  // Writes the bytes and opens them; the open's answer in err.
  CPseudoResFile* Open(const std::vector<uint8_t>& bytes, int16_t& err, bool record = false) {
    const auto path = fDir / ("f" + std::to_string(fCount++));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    auto* file = new mosa::VFile(mosa::VFilePath(path.string()));
    auto* c = new CPseudoResFile(file, true, nullptr);
    file->Release();
    if (record) c->SetSwapProc(RecordSwap);
    err = c->OpenFile(false, true);
    if (err != 0) {
      delete c;
      return nullptr;
    }
    fOpen.push_back(c);
    return c;
  }
  CPseudoResFile* OpenOk(const std::vector<ResFileWriterEntry>& entries, const ResFileWriterOptions& options = {},
                         bool record = false) {
    int16_t err = 0;
    CPseudoResFile* c = Open(WriteResFileImage(entries, options), err, record);
    EXPECT_EQ(err, 0);
    return c;
  }
  std::filesystem::path fDir;
  int fCount = 0;
  std::vector<CPseudoResFile*> fOpen;
};

TEST_F(PseudoResFileTest, ByteOrdersAndSwapDirections) {
  const std::vector<ResFileWriterEntry> entries = {Res(kText, 1, "hello"), Res(kPict, 2, "pict"), Res(kMepi, 3, "mepi")};
  for (bool big : {true, false}) {
    SCOPED_TRACE(big);
    gSwaps.clear();
    ResFileWriterOptions o;
    o.bigEndian = big;
    auto bytes = WriteResFileImage(entries, o);
    EXPECT_EQ(bytes[0], big ? 0x44 : 0x58);
    CPseudoResFile* c = OpenOk(entries, o, true);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->IsNativeOrder(), !big);
    EXPECT_EQ(c->CountTypes(), 3);
    EXPECT_EQ(c->GetResourceSize(kText, 1), 5);
    uint32_t stamp = 0;
    EXPECT_EQ(c->GetResourceStamp(kPict, 2, &stamp), 0);
    EXPECT_EQ(stamp, 1000u);
    EXPECT_EQ(Data(c->GetResource(kText, 1, nullptr)), "hello");
    EXPECT_EQ(Data(c->GetResource(kPict, 2, nullptr)), "pict");
    EXPECT_EQ(Data(c->GetResource(kMepi, 3, nullptr)), "mepi");
    // Only the calls with doIt true reach the swap procedure.
    std::vector<std::pair<uint32_t, bool>> expected;
    if (big) expected = {{kText, true}};
    else expected = {{kPict, true}, {kMepi, true}};
    EXPECT_EQ(gSwaps, expected);
    EXPECT_TRUE(c->CheckMap(nullptr, nullptr));
  }
}

TEST_F(PseudoResFileTest, Signatures) {
  struct Case {
    uint32_t signature;
    bool big;
    int16_t err;
  } cases[] = {{0x44445557, false, 0}, {0x44445557, true, 0}, {0x44445556, false, 0}, {0x44445559, true, 0},
               {0x44445555, false, 4}, {0x44445555, true, 4}, {0x41424344, false, -1}, {0x41424344, true, -1}};
  for (const auto& k : cases) {
    ResFileWriterOptions o;
    o.bigEndian = k.big;
    o.signature = k.signature;
    int16_t err = 99;
    CPseudoResFile* c = Open(WriteResFileImage({Res(kText, 1, "x")}, o), err);
    EXPECT_EQ(err, k.err) << std::hex << k.signature << " big " << k.big;
    if (c != nullptr) {
      EXPECT_EQ(c->GetSignature(), k.signature == 0x44445557 ? 0x44445558u : k.signature);
    }
  }
  int16_t err = 0;
  EXPECT_EQ(Open(std::vector<uint8_t>(20, 0x44), err), nullptr);
  EXPECT_EQ(err, -36);
  EXPECT_EQ(Open({}, err), nullptr);
  EXPECT_EQ(err, -36);
}

TEST_F(PseudoResFileTest, StampsFetchesAndDuplicates) {
  uint32_t before = 0, after = 0;
  TimeToResourceSeconds(mosa::VTime::Now(), &before);
  CPseudoResFile* c = OpenOk({Res(kText, 1, "unknown", 0, 0xFFFFFFFF), Res(kText, 7, "first"), Res(kText, 7, "second")},
                             {.bigEndian = true}, true);
  TimeToResourceSeconds(mosa::VTime::Now(), &after);
  ASSERT_NE(c, nullptr);
  uint32_t stamp = 0;
  ASSERT_EQ(c->GetResourceStamp(kText, 1, &stamp), 0);
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  Handle h1 = c->GetResource(kText, 1, nullptr);
  Handle h2 = c->GetResource(kText, 1, nullptr);
  EXPECT_EQ(h1, h2);
  EXPECT_EQ(gSwaps.size(), 1u);  // read (and swapped) once
  int16_t t = 0, j = 0;
  ASSERT_TRUE(c->FindEntry(kText, 7, &t, &j));
  EXPECT_EQ(j, 3);
  EXPECT_EQ(Data(c->GetResource(kText, 7, nullptr)), "second");
  EXPECT_EQ(Data(c->GetIndResource(kText, 2)), "first");
  EXPECT_EQ(Data(c->GetIndResource(kText, 3)), "second");
  EXPECT_EQ(c->GetIndResource(kText, 4), nullptr);
  EXPECT_EQ(c->GetLastError(), -5);
  // One duplicate record: type, id, later size, earlier position.
  Handle dups = c->FindDuplicateIDs(nullptr, nullptr);
  ASSERT_NE(dups, nullptr);
  ASSERT_EQ(GetHandleSize(dups), 20);
  uint32_t v[5];
  std::memcpy(v, *dups, 20);
  EXPECT_EQ(v[0], kText);
  EXPECT_EQ(v[1], 7u);
  EXPECT_EQ(v[2], 6u);
  DisposeHandle(dups);
  EXPECT_EQ(c->FindDuplicateIDs([](int32_t, int32_t, void*) { return int32_t(1); }, nullptr), nullptr);
  EXPECT_EQ(c->GetLastError(), -128);
}

TEST_F(PseudoResFileTest, Scrambling) {
  for (size_t size : {0u, 3u, 4u, 7u, 66u}) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 7 + 1);
    auto copy = data;
    ScrambleResourceData(copy.data(), size, 0x12345678, true);
    if (size >= 4) {
      EXPECT_NE(copy, data);
    }
    for (size_t i = size / 4 * 4; i < size; ++i) EXPECT_EQ(copy[i], data[i]);
    ScrambleResourceData(copy.data(), size, 0x12345678, true);
    EXPECT_EQ(copy, data);
  }
  for (bool big : {true, false}) {
    CPseudoResFile* c = OpenOk({Res(kText, 1, "protected data!", 0x0800, 77), Res(kText, 2, "variant keyed", 0x0C00, 78)},
                               {.bigEndian = big});
    ASSERT_NE(c, nullptr);
    Handle h = c->GetResource(kText, 1, nullptr);
    EXPECT_EQ(Data(h), "protected data!");
    EXPECT_TRUE(c->IsResourceProtected(h));
    EXPECT_EQ(Data(c->GetResource(kText, 2, nullptr)), "variant keyed");
  }
}

TEST_F(PseudoResFileTest, TypesNamesAndRemoval) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big);
    ResFileWriterOptions o;
    o.bigEndian = big;
    o.names = {{kText, {{1, "one"}, {2, "two"}}}};
    CPseudoResFile* c = OpenOk({Res(kText, 1, "a"), Res(kText, 2, "b"), Res(kPict, 5, "p")}, o);
    ASSERT_NE(c, nullptr);
    const int16_t count = c->CountTypes();
    EXPECT_EQ(count, 3);
    for (int16_t i : {int16_t(0), int16_t(-1), int16_t(count + 1)}) EXPECT_EQ(c->GetIndType(i), 0x3F3F3F3Fu);
    EXPECT_EQ(c->GetIndType(1), kText);
    mosa::VString name;
    EXPECT_EQ(c->GetResourceName(kText, 1, name), 0);
    EXPECT_TRUE(name.EqualToUSASCIICString("one"));
    EXPECT_EQ(c->GetNamedResourceID(kText, mosa::VString("two")), 2);
    EXPECT_EQ(c->RemoveResource(kText, 1), 0);
    EXPECT_FALSE(c->HasResource(kText, 1));
    EXPECT_EQ(c->GetResourceName(kText, 2, name), 0);
    EXPECT_TRUE(name.EqualToUSASCIICString("two"));
    Handle list = c->GetResource(kNames, 128, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetHandleSize(list), 4 + 8 + 34);
    EXPECT_EQ(c->RemoveResource(kText, 1), -3);
    // Without a name list the entry goes and the answer is -5.
    CPseudoResFile* bare = OpenOk({Res(kText, 1, "a"), Res(kPict, 5, "p")}, {.bigEndian = big});
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->RemoveResource(kText, 1), -5);
    EXPECT_FALSE(bare->HasResource(kText, 1));
    EXPECT_EQ(bare->CountTypes(), 1);
    EXPECT_EQ(bare->GetIndType(1), kPict);
  }
}

TEST_F(PseudoResFileTest, ReleaseMemoryAndUniqueIDs) {
  CPseudoResFile* c = OpenOk({Res(kText, 1, "released"), Res(kText, 2, "changed"), Res(kText, 3, "kept")});
  ASSERT_NE(c, nullptr);
  Handle h1 = c->GetResource(kText, 1, nullptr);
  Handle h2 = c->GetResource(kText, 2, nullptr);
  c->GetResource(kText, 3, nullptr);
  EXPECT_TRUE(c->ReleaseResource(h1));
  EXPECT_TRUE(c->ReleaseResource(h2));
  EXPECT_EQ(c->WriteResource(h2), 0);  // changed in memory
  EXPECT_EQ(c->ReleaseMemory(1 << 20, 254), 0);
  EXPECT_EQ(c->GetLoadedResource(kText, 1), h1);
  EXPECT_EQ(c->ReleaseMemory(1 << 20, 255), 8);
  EXPECT_EQ(c->ReleaseMemory(1 << 20, 1023), 0);  // the changed one stays
  EXPECT_EQ(c->GetLoadedResource(kText, 1), nullptr);
  EXPECT_NE(c->GetLoadedResource(kText, 2), nullptr);
  EXPECT_NE(c->GetLoadedResource(kText, 3), nullptr);
  EXPECT_EQ(Data(c->GetResource(kText, 1, nullptr)), "released");  // read again
  EXPECT_FALSE(c->HandleOperation(reinterpret_cast<Handle>(&h1), 3));
  EXPECT_EQ(c->GetLastError(), -3);
  for (int i = 0; i < 200; ++i) {
    int16_t err = 1;
    const int16_t id = c->UniqueID(kText, &err);
    EXPECT_EQ(err, 0);
    EXPECT_FALSE(c->FindEntry(kText, id, nullptr, nullptr));
  }
}

Handle NewData(const std::string& s) {
  Handle h = NewHandle(Size(s.size()));
  std::memcpy(*h, s.data(), s.size());
  return h;
}

TEST_F(PseudoResFileTest, ChangesLiveInMemory) {
  CPseudoResFile* c = OpenOk({Res(kText, 1, "file data"), Res(kText, 2, "other")});
  ASSERT_NE(c, nullptr);
  const int32_t end = c->GetAllocatedEnd();
  // Replacing with a handle: GetResource answers the new handle at once.
  Handle fresh = NewData("replaced");
  EXPECT_EQ(c->AddResource(fresh, kText, 1, nullptr, 0), 0);
  EXPECT_EQ(c->GetResource(kText, 1, nullptr), fresh);
  Handle added = NewData(std::string(200, 'n'));
  EXPECT_EQ(c->AddResource(added, kPict, 9, nullptr, 0), 0);
  EXPECT_EQ(c->GetResource(kPict, 9, nullptr), added);
  EXPECT_EQ(c->CountTypes(), 2);
  // New space never overlaps the entries still in the file.
  Handle list = c->GetResourceList();
  ASSERT_NE(list, nullptr);
  std::vector<std::pair<uint32_t, uint32_t>> spans;
  for (Size at = 0; at < GetHandleSize(list); at += 20) {
    uint32_t v[5];
    std::memcpy(v, *list + at, 20);
    spans.emplace_back(v[3], v[3] + v[2] + 8);
  }
  DisposeHandle(list);
  for (size_t i = 0; i < spans.size(); ++i)
    for (size_t k = i + 1; k < spans.size(); ++k)
      EXPECT_TRUE(spans[i].second <= spans[k].first || spans[k].second <= spans[i].first) << i << " " << k;
  EXPECT_GE(c->GetAllocatedEnd(), end);
  // A block write fails on the read-only file; the entry stays but is never read from the file.
  uint32_t stamp = 0;
  EXPECT_EQ(c->AddResourceData("abc", 3, kText, 30, nullptr, &stamp, 0), -36);
  EXPECT_TRUE(c->HasResource(kText, 30));
  int16_t err = 0;
  EXPECT_EQ(c->GetResource(kText, 30, &err), nullptr);
  EXPECT_EQ(err, -36);
  // Names: a type without a group appends one; a second name goes first in the group.
  mosa::VString name;
  EXPECT_EQ(c->SetResourceName(kText, 2, mosa::VString("second")), 0);
  EXPECT_EQ(c->SetResourceName(kPict, 9, mosa::VString("picture")), 0);
  EXPECT_EQ(c->SetResourceName(kText, 1, mosa::VString("a name longer than thirty-one characters")), 0);
  EXPECT_EQ(c->GetResourceName(kText, 1, name), 0);
  EXPECT_TRUE(name.EqualToUSASCIICString("a name longer than thirty-one c"));
  EXPECT_EQ(c->GetResourceName(kText, 2, name), 0);
  EXPECT_TRUE(name.EqualToUSASCIICString("second"));
  EXPECT_EQ(c->GetNamedResourceID(kPict, mosa::VString("picture")), 9);
  Handle names = c->GetResourceNameList(kText);
  ASSERT_NE(names, nullptr);
  EXPECT_EQ(GetHandleSize(names), 3 * 32);
  EXPECT_EQ(std::string(*names + 33, 6), "second");
  DisposeHandle(names);
  Handle nameList = c->GetResource(kNames, 128, nullptr);
  ASSERT_NE(nameList, nullptr);
  int32_t records = 0;
  std::memcpy(&records, *nameList + 8, 4);
  EXPECT_EQ(records, 2);
  int16_t firstID = 0;
  std::memcpy(&firstID, *nameList + 12, 2);
  EXPECT_EQ(firstID, 1);
}

struct CopyFunctor : IPseudoResFunctor {
  std::string seen;
  mosa::VError Apply(CPseudoResContainer*, uint32_t, int32_t, const mosa::VBlob& data) override {
    seen.resize(size_t(data.GetSize()));
    data.GetData(seen.data(), data.GetSize());
    return 0;
  }
};

TEST_F(PseudoResFileTest, ApplyKeepsTheReleasedAttribute) {
  CPseudoResFile* c = OpenOk({Res(kText, 4, "applied")}, {.bigEndian = true});
  ASSERT_NE(c, nullptr);
  Handle h = c->GetResource(kText, 4, nullptr);
  ASSERT_TRUE(c->ReleaseResource(h));
  CopyFunctor f;
  EXPECT_EQ(c->ApplyToResource(kText, 4, &f), 0);
  EXPECT_EQ(f.seen, "applied");
  int32_t id = 0;
  EXPECT_NE(c->GetIndResourceAttributes(kText, 1, &id) & 0x4000, 0);
  EXPECT_EQ(id, 4);
  EXPECT_EQ(c->ApplyToResource(kText, 5, &f), -5);
}

TEST_F(PseudoResFileTest, CheckMapFindsSharedBlocks) {
  auto a = Res(kText, 1, "aaaa");
  auto b = Res(kText, 2, "bbbb");
  a.position = 64;
  b.position = 64 + 16;  // same block
  for (bool big : {true, false}) {
    CPseudoResFile* c = OpenOk({a, b}, {.bigEndian = big});
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->CheckMap(nullptr, nullptr));
    EXPECT_EQ(c->GetLastError(), -7);
  }
}

TEST_F(PseudoResFileTest, DamagedFiles) {
  for (bool big : {true, false}) {
    SCOPED_TRACE(big);
    ResFileWriterOptions o;
    o.bigEndian = big;
    const auto sound = WriteResFileImage({Res(kText, 1, "data"), Res(kPict, 2, "pict")}, o);
    auto put32 = [big](std::vector<uint8_t>& f, size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) f[at + size_t(i)] = uint8_t(v >> (big ? 24 - 8 * i : 8 * i));
    };
    auto get32 = [big](const std::vector<uint8_t>& f, size_t at) {
      uint32_t v = 0;
      for (int i = 0; i < 4; ++i) v |= uint32_t(f[at + size_t(i)]) << (big ? 24 - 8 * i : 8 * i);
      return v;
    };
    const size_t mapAt = get32(sound, 8);
    struct Case {
      const char* what;
      size_t at;
      int width;
      uint32_t value;
      int16_t err;
    } cases[] = {
        {"map past the end", 8, 4, 0x7FFFFF00, -2},
        {"table past the end", 12, 4, 0x7FFFFF00, -2},
        {"map size past the end", 16, 4, 0x7FFFFFFF, -2},
        {"negative map size", 16, 4, 0xFFFFFFF0, -2},
        {"huge allocated end", 4, 4, 0x7FFFFFC0, -2},
        {"type count past the map", mapAt, 2, 0x7FFF, -2},
        {"entry count past the map", mapAt + 2, 2, 0x0100, -2},
        {"negative entry count", mapAt + 2, 2, 0x8000, -2},
    };
    for (const auto& k : cases) {
      auto f = sound;
      if (k.width == 4) {
        put32(f, k.at, k.value);
      } else {
        f[k.at] = uint8_t(big ? k.value >> 8 : k.value);
        f[k.at + 1] = uint8_t(big ? k.value : k.value >> 8);
      }
      int16_t err = 0;
      EXPECT_EQ(Open(f, err), nullptr) << k.what;
      EXPECT_EQ(err, k.err) << k.what;
    }
    // Entries whose data lies outside the file: the open succeeds, the fetch fails with -36.
    const size_t entryAt = mapAt + 2 + 6;
    for (auto [field, value] :
         {std::pair{4, 0x7FFFFFF0u}, {8, 0x7FFFFFF0u}, {8, 3u}, {4, 0xFFFFFFF0u}, {8, 0x80000000u}}) {
      auto f = sound;
      put32(f, entryAt + size_t(field), value);
      int16_t err = 0;
      CPseudoResFile* c = Open(f, err);
      ASSERT_NE(c, nullptr);
      int16_t fetchErr = 0;
      EXPECT_EQ(c->GetResource(kText, 1, &fetchErr), nullptr);
      EXPECT_EQ(fetchErr, -36);
      EXPECT_FALSE(c->CheckMap(nullptr, nullptr));
      EXPECT_NE(c->GetResource(kPict, 2, nullptr), nullptr);  // the sound entry still serves
      // The list reports the damaged entry's stored length as it stands, without overflow.
      Handle list = c->GetResourceList();
      ASSERT_NE(list, nullptr);
      EXPECT_EQ(GetHandleSize(list), 40);
      DisposeHandle(list);
    }
  }
}

TEST_F(PseudoResFileTest, ManagerOpensReadOnlyAndPushes) {
  const auto path = fDir / "managed";
  const auto bytes = WriteResFileImage({Res(kText, 9, "managed")}, {});
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  CPseudoResManager manager;
  auto* file = new mosa::VFile(mosa::VFilePath(path.string()));
  int16_t err = 1;
  CPseudoResContainer* c = manager.OpenResFile(file, &err);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_TRUE(c->IsReadOnly());
  EXPECT_EQ(manager.GetTopContainer(), c);
  EXPECT_EQ(Data(manager.GetResource(kText, 9, nullptr)), "managed");
  c->Close(false);
  EXPECT_EQ(manager.GetTopContainer(), nullptr);
  auto* missing = new mosa::VFile(mosa::VFilePath((fDir / "none").string()));
  EXPECT_EQ(manager.OpenResFile(missing, &err), nullptr);
  EXPECT_EQ(err, -1);
  missing->Release();
  file->Release();
}

}  // namespace
