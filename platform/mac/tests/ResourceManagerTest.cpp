// Resource Manager stand-in: a fixture written and read back, the exact map layout, damaged
// maps, the chain, and the life of resource handles.
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"

#include <cstring>
#include <vector>

namespace {

constexpr ResType kSTRList = MacFourCC("STR#");
constexpr ResType kSTR = MacFourCC("STR ");
constexpr ResType kTEXT = MacFourCC("TEXT");
constexpr ResType kDATA = MacFourCC("DATA");

// Length-prefixed string for the calls.
struct P {
  explicit P(const std::string& s) : bytes(1, char(s.size())) { bytes += s; }
  ConstStr255Param p() const { return reinterpret_cast<const unsigned char*>(bytes.data()); }
  std::string bytes;
};

Handle NewData(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}
std::string Bytes(Handle h) { return std::string(*h, size_t(GetHandleSize(h))); }

// One 'TEXT' 128 named "hi" holding "abc", as the format lays it out.
std::string OneResourceFork() {
  std::string b;
  auto u32 = [&](UInt32 v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(char(v >> s));
  };
  auto u16 = [&](UInt16 v) {
    b.push_back(char(v >> 8));
    b.push_back(char(v));
  };
  u32(256), u32(263), u32(7), u32(53);
  b.resize(256, '\0');
  u32(3), b += "abc";
  u32(256), u32(263), u32(7), u32(53);  // map: header copy
  b.append(6, '\0');
  u16(0), u16(28), u16(50);
  u16(0), u32(kTEXT), u16(0), u16(10);  // one type, one resource, references at 10
  u16(128), u16(0), u32(0), u32(0);     // id, name offset, attributes + data offset, reserved
  b += "\x02hi";
  return b;
}

class ResourceManager : public TempFolderTest {
 protected:
  void TearDown() override {
    for (ResFileRefNum r : opened_) CloseResFile(r);
    SetResLoad(true);
    TempFolderTest::TearDown();
  }
  // Opens a file's data fork as a resource file.
  OSErr OpenData(const std::string& name, SInt8 permission, ResFileRefNum* refNum) {
    FSRef ref = RefOf(Path(name));
    OSErr err = FSOpenResourceFile(&ref, 0, nullptr, permission, refNum);
    if (err == noErr) opened_.push_back(*refNum);
    return err;
  }
  OSErr OpenRsrc(const FSRef& ref, SInt8 permission, ResFileRefNum* refNum) {
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    OSErr err = FSOpenResourceFile(&ref, fork.length, fork.unicode, permission, refNum);
    if (err == noErr) opened_.push_back(*refNum);
    return err;
  }
  void Close(ResFileRefNum r) {
    CloseResFile(r);
    opened_.erase(std::remove(opened_.begin(), opened_.end(), r), opened_.end());
  }
  FSRef NewResourceFile(const std::u16string& name) {
    HFSUniStr255 fork;
    FSGetResourceForkName(&fork);
    FSRef ref{};
    EXPECT_EQ(FSCreateResourceFile(&dirRef_, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr,
                                   fork.length, fork.unicode, &ref, nullptr),
              noErr);
    return ref;
  }
  std::vector<ResFileRefNum> opened_;
};

TEST_F(ResourceManager, KnownLayoutReadsAndWritesBackTheSameBytes) {
  WriteFile(Path("one"), OneResourceFork());
  ResFileRefNum file = -1;
  ASSERT_EQ(OpenData("one", fsRdWrPerm, &file), noErr);
  EXPECT_EQ(CurResFile(), file);
  Handle h = Get1Resource(kTEXT, 128);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Bytes(h), "abc");
  Str255 name;
  ResID id = 0;
  ResType type = 0;
  GetResInfo(h, &id, &type, name);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(id, 128);
  EXPECT_EQ(type, kTEXT);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "hi");
  EXPECT_EQ(HGetState(h) & 0x20, 0x20);
  // Marking it changed and writing gives the same bytes back.
  ChangedResource(h);
  UpdateResFile(file);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(ReadFile(Path("one")), OneResourceFork());
}

TEST_F(ResourceManager, FixtureWrittenAndReadBack) {
  FSRef ref = NewResourceFile(u"fixture.rsrc");
  EXPECT_TRUE(Exists(Path("._fixture.rsrc")));
  ResFileRefNum file = -1;
  ASSERT_EQ(OpenRsrc(ref, fsRdWrPerm, &file), noErr);
  EXPECT_EQ(Count1Types(), 0);
  AddResource(NewData(std::string("\2\0\3one\3two", 9)), kSTRList, 128, P("Errors").p());
  EXPECT_EQ(ResError(), noErr);
  AddResource(NewData("x"), kTEXT, 128, nullptr);
  AddResource(NewData(std::string("\1\0\5three", 8)), kSTRList, 129, nullptr);
  AddResource(NewData(""), kDATA, -5, P("empty").p());
  EXPECT_EQ(Unique1ID(kSTRList), 130);  // 128 and 129 are taken
  EXPECT_EQ(Unique1ID(kDATA), 128);
  Handle again = Get1Resource(kTEXT, 128);
  AddResource(again, kTEXT, 1, nullptr);  // already a resource
  EXPECT_EQ(ResError(), addResFailed);
  AddResource(nullptr, kTEXT, 2, nullptr);
  EXPECT_EQ(ResError(), addResFailed);
  Close(file);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(ReadFile(Path("fixture.rsrc")), "");  // the data fork stays untouched

  ASSERT_EQ(OpenRsrc(ref, fsRdPerm, &file), noErr);
  ASSERT_EQ(Count1Types(), 3);
  ResType type = 0;
  std::vector<ResType> types;
  for (ResID i = 1; i <= 3; ++i) {
    Get1IndType(&type, i);
    types.push_back(type);
  }
  EXPECT_EQ(types, (std::vector<ResType>{kSTRList, kTEXT, kDATA}));
  Get1IndType(&type, 4);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Count1Resources(kSTRList), 2);
  Handle second = Get1IndResource(kSTRList, 2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(Bytes(second), std::string("\1\0\5three", 8));
  Handle named = Get1NamedResource(kSTRList, P("eRRors").p());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(Bytes(named), std::string("\2\0\3one\3two", 9));
  EXPECT_EQ(GetResourceSizeOnDisk(named), 9);
  Handle empty = Get1Resource(kDATA, -5);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(GetHandleSize(empty), 0);
  EXPECT_EQ(Get1Resource(kDATA, 7), nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  EXPECT_EQ(Get1NamedResource(kSTRList, P("Error").p()), nullptr);
  // A map opened for reading takes no additions or removals.
  Handle refused = NewData("y");
  AddResource(refused, kTEXT, 300, nullptr);
  EXPECT_EQ(ResError(), addResFailed);
  DisposeHandle(refused);  // still the caller's
  RemoveResource(named);
  EXPECT_EQ(ResError(), rmvResFailed);
}

TEST_F(ResourceManager, DamagedMapsAreRefused) {
  const std::string good = OneResourceFork();
  auto with32 = [&](size_t at, UInt32 v) {
    std::string b = good;
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char(v >> (24 - 8 * i));
    return b;
  };
  auto with16 = [&](size_t at, UInt16 v) {
    std::string b = good;
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
    return b;
  };
  const size_t map = 263, typeList = map + 28, ref = typeList + 10;
  struct Case {
    const char* what;
    std::string bytes;
    OSErr expected;
  };
  const Case cases[] = {
      {"empty fork", "", eofErr},
      {"short header", good.substr(0, 12), mapReadErr},
      {"data beyond the fork", with32(8, 0x7FFFFFFF), mapReadErr},
      {"map offset wraps", with32(4, 0xFFFFFFFF), mapReadErr},
      {"map too short", with32(12, 20), mapReadErr},
      {"type list offset", with16(map + 24, 0xFFF0), mapReadErr},
      {"name list offset", with16(map + 26, 0x7000), mapReadErr},
      {"type count", with16(typeList, 0x0100), mapReadErr},
      {"resource count", with16(typeList + 6, 0x4000), mapReadErr},
      {"reference list offset", with16(typeList + 8, 0xFFFF), mapReadErr},
      {"name offset", with16(ref + 2, 0x0100), mapReadErr},
      {"negative name offset", with16(ref + 2, 0x8000), mapReadErr},
      {"name length", [&] {
         std::string b = good;
         b[b.size() - 3] = char(200);
         return b;
       }(), mapReadErr},
      {"data offset", with32(ref + 4, 0x00000010), mapReadErr},
      {"data length", with32(256, 0x10000000), mapReadErr},
      {"cut short", good.substr(0, good.size() - 1), mapReadErr},
  };
  ResFileRefNum before = CurResFile();
  for (const Case& c : cases) {
    WriteFile(Path("bad"), c.bytes);
    ResFileRefNum file = 77;
    EXPECT_EQ(OpenData("bad", fsRdPerm, &file), c.expected) << c.what;
    EXPECT_EQ(file, -1) << c.what;
    EXPECT_EQ(ResError(), c.expected) << c.what;
    EXPECT_EQ(CurResFile(), before) << c.what;
  }
  // The fork was closed again each time: a writer is let in.
  FSRef bad = RefOf(Path("bad"));
  SInt16 fork = 0;
  ASSERT_EQ(Open(bad, false, fsRdWrPerm, &fork), noErr);
  EXPECT_EQ(FSCloseFork(fork), noErr);
}

TEST_F(ResourceManager, ChainSearchesTheCurrentFileAndThoseOpenedBefore) {
  FSRef a = NewResourceFile(u"a"), b = NewResourceFile(u"b");
  ResFileRefNum fa = -1, fb = -1;
  ASSERT_EQ(OpenRsrc(a, fsRdWrPerm, &fa), noErr);
  AddResource(NewData("A128"), kSTR, 128, P("shared").p());
  AddResource(NewData("A200"), kSTR, 200, nullptr);
  ASSERT_EQ(OpenRsrc(b, fsRdWrPerm, &fb), noErr);
  AddResource(NewData("B129"), kSTR, 129, nullptr);
  AddResource(NewData("B128"), kSTR, 128, P("shared").p());
  AddResource(NewData("B-t"), kTEXT, 5, nullptr);
  EXPECT_EQ(CurResFile(), fb);

  Handle h = GetResource(kSTR, 200);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(Bytes(h), "A200");
  EXPECT_EQ(HomeResFile(h), fa);
  EXPECT_EQ(Get1Resource(kSTR, 200), nullptr);
  EXPECT_EQ(Bytes(GetResource(kSTR, 128)), "B128");  // the current file first
  EXPECT_EQ(Bytes(GetNamedResource(kSTR, P("shared").p())), "B128");
  EXPECT_EQ(CountResources(kSTR), 4);
  EXPECT_EQ(Bytes(GetIndResource(kSTR, 3)), "A128");
  EXPECT_EQ(CountTypes(), 2);
  EXPECT_EQ(Count1Types(), 2);
  EXPECT_EQ(UniqueID(kSTR), 130);
  EXPECT_EQ(Unique1ID(kSTR), 130);

  UseResFile(fa);
  EXPECT_EQ(GetResource(kSTR, 129), nullptr);  // b was opened after a
  EXPECT_EQ(CountTypes(), 1);
  UseResFile(4242);
  EXPECT_EQ(ResError(), resFNotFound);
  EXPECT_EQ(CurResFile(), fa);

  // Opening a file already in the chain answers its number.
  ResFileRefNum again = -1;
  HFSUniStr255 fork;
  FSGetResourceForkName(&fork);
  ASSERT_EQ(FSOpenResourceFile(&b, fork.length, fork.unicode, fsRdWrPerm, &again), noErr);
  EXPECT_EQ(again, fb);
  Boolean inChain = false;
  ResFileRefNum found = 0;
  EXPECT_EQ(FSResourceFileAlreadyOpen(&a, &inChain, &found), noErr);
  EXPECT_TRUE(inChain);
  EXPECT_EQ(found, fa);
  Close(fb);
  EXPECT_EQ(CurResFile(), fa);
  Close(fa);
  EXPECT_EQ(CurResFile(), 0);
  EXPECT_EQ(GetResource(kSTR, 128), nullptr);
}

TEST_F(ResourceManager, HandlesLoadingReleasingDetachingRemovingAndRenaming) {
  FSRef ref = NewResourceFile(u"life");
  ResFileRefNum file = -1;
  ASSERT_EQ(OpenRsrc(ref, fsRdWrPerm, &file), noErr);
  AddResource(NewData("first"), kTEXT, 128, nullptr);
  AddResource(NewData("second"), kTEXT, 129, nullptr);
  AddResource(NewData("third"), kTEXT, 130, nullptr);
  Close(file);
  ASSERT_EQ(OpenRsrc(ref, fsRdWrPerm, &file), noErr);

  SetResLoad(false);
  Handle h = Get1Resource(kTEXT, 128);
  SetResLoad(true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 0);
  EXPECT_EQ(GetResourceSizeOnDisk(h), 5);
  LoadResource(h);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(Bytes(h), "first");
  EXPECT_EQ(Get1Resource(kTEXT, 128), h);  // one handle per resource

  // A changed resource is neither released nor detached.
  SetHandleSize(h, 7);
  std::memcpy(*h, "changed", 7);
  ChangedResource(h);
  ReleaseResource(h);
  EXPECT_EQ(HomeResFile(h), file);
  DetachResource(h);
  EXPECT_EQ(ResError(), resAttrErr);
  WriteResource(h);
  EXPECT_EQ(ResError(), noErr);

  Handle second = Get1Resource(kTEXT, 129);
  DetachResource(second);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(HomeResFile(second), -1);
  EXPECT_EQ(HGetState(second) & 0x20, 0);
  EXPECT_EQ(Bytes(second), "second");
  DisposeHandle(second);  // the caller's now
  Handle fresh = Get1Resource(kTEXT, 129);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(Bytes(fresh), "second");

  Handle third = Get1Resource(kTEXT, 130);
  RemoveResource(third);
  EXPECT_EQ(ResError(), noErr);
  GetResInfo(third, nullptr, nullptr, nullptr);
  EXPECT_EQ(ResError(), resNotFound);
  DisposeHandle(third);
  SetResInfo(fresh, 400, P("renamed").p());
  EXPECT_EQ(ResError(), noErr);
  SetResAttrs(fresh, resProtected);
  RemoveResource(fresh);
  EXPECT_EQ(ResError(), rmvResFailed);
  Close(file);

  ASSERT_EQ(OpenRsrc(ref, fsRdPerm, &file), noErr);
  EXPECT_EQ(Count1Resources(kTEXT), 2);
  EXPECT_EQ(Bytes(Get1Resource(kTEXT, 128)), "changed");
  EXPECT_EQ(Get1Resource(kTEXT, 130), nullptr);
  Handle renamed = Get1NamedResource(kTEXT, P("renamed").p());
  ASSERT_NE(renamed, nullptr);
  ResID id = 0;
  GetResInfo(renamed, &id, nullptr, nullptr);
  EXPECT_EQ(id, 400);
  EXPECT_EQ(GetResAttrs(renamed) & resProtected, resProtected);
  ReleaseResource(renamed);
  EXPECT_EQ(ResError(), noErr);
  EXPECT_EQ(HomeResFile(renamed), -1);  // released: no longer known
}

TEST_F(ResourceManager, ClassicCreationAndOpening) {
  FSSpec spec{};
  std::string name = Path("classic");
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(dir_.c_str()), &dirRef_, nullptr), noErr);
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&dirRef_, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
  ASSERT_EQ(FSMakeFSSpec(0, SInt32(info.nodeID), reinterpret_cast<const UInt8*>("\x07" "classic"), &spec), fnfErr);
  EXPECT_EQ(FSpOpenResFile(&spec, fsRdPerm), -1);
  EXPECT_EQ(ResError(), fnfErr);
  FSpCreateResFile(&spec, MacFourCC("ZK  "), MacFourCC("rsrc"), 0);
  EXPECT_EQ(ResError(), noErr);
  FSpCreateResFile(&spec, MacFourCC("ZK  "), MacFourCC("rsrc"), 0);
  EXPECT_EQ(ResError(), dupFNErr);
  ResFileRefNum file = FSpOpenResFile(&spec, fsRdWrPerm);
  ASSERT_GT(file, 0);
  opened_.push_back(file);
  EXPECT_EQ(Count1Types(), 0);
  FInfo finfo;
  ASSERT_EQ(FSpGetFInfo(&spec, &finfo), noErr);
  EXPECT_EQ(finfo.fdType, MacFourCC("rsrc"));
  EXPECT_EQ(finfo.fdCreator, MacFourCC("ZK  "));
  FSRef ref = RefOf(name);
  EXPECT_EQ(FSCreateResourceFork(&ref, 0, nullptr, 0), noErr);  // the data fork was empty
  EXPECT_EQ(FSCreateResourceFork(&ref, 0, nullptr, 0), errFSForkExists);
}

}  // namespace
