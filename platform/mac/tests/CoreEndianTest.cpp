// CoreEndian stand-in: the flipper registry, and the Resource Manager flipping resource data
// on loading and writing (the handle stays native, the file holds big-endian data).
#include "platform/mac/resources/CoreEndian.h"

#include <cstring>
#include <string>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/script/TextUtilities.h"
#include "platform/mac/tests/FileManagerFixture.h"

namespace {

constexpr OSType kRsrc = kCoreEndianResourceManagerDomain;
constexpr ResType kWord = MacFourCC("WRD1");

int gCalls = 0;
// Reverses the first word; counts its calls.
OSStatus FlipFirstWord(OSType, OSType, SInt16, void* data, ByteCount size, Boolean, void*) {
  ++gCalls;
  if (size >= 2) std::swap(static_cast<UInt8*>(data)[0], static_cast<UInt8*>(data)[1]);
  return noErr;
}

class CoreEndianTest : public TempFolderTest {
 protected:
  void TearDown() override {
    CoreEndianResetFlippers();
    TempFolderTest::TearDown();
  }
};

TEST_F(CoreEndianTest, RegistryReplacesAndReportsMissingFlippers) {
  CoreEndianFlipProc proc = nullptr;
  EXPECT_EQ(CoreEndianGetFlipper(kRsrc, MacFourCC("STR#"), &proc, nullptr), noErr);  // built in
  EXPECT_EQ(CoreEndianGetFlipper(kRsrc, kWord, &proc, nullptr), kCoreEndianFlipperNotFound);
  EXPECT_EQ(CoreEndianInstallFlipper(kRsrc, kWord, nullptr, nullptr), paramErr);
  int ref = 0;
  EXPECT_EQ(CoreEndianInstallFlipper(kRsrc, kWord, FlipFirstWord, &ref), noErr);
  EXPECT_EQ(CoreEndianInstallFlipper(kRsrc, kWord, FlipFirstWord, &ref), noErr);  // a type listed twice
  void* refcon = nullptr;
  EXPECT_EQ(CoreEndianGetFlipper(kRsrc, kWord, &proc, &refcon), noErr);
  EXPECT_EQ(proc, &FlipFirstWord);
  EXPECT_EQ(refcon, &ref);
  UInt8 data[3] = {1, 2, 3};
  EXPECT_EQ(CoreEndianFlipData(kRsrc, kWord, 0, data, 3, false), noErr);
  EXPECT_EQ(data[0], 2);
  EXPECT_EQ(CoreEndianFlipData(kCoreEndianAppleEventManagerDomain, kWord, 0, data, 3, false),
            kCoreEndianFlipperNotFound);
  CoreEndianResetFlippers();
  EXPECT_EQ(CoreEndianGetFlipper(kRsrc, kWord, &proc, nullptr), kCoreEndianFlipperNotFound);
}

TEST_F(CoreEndianTest, ResourceManagerFlipsOnLoadingAndWriting) {
  ASSERT_EQ(CoreEndianInstallFlipper(kRsrc, kWord, FlipFirstWord, nullptr), noErr);
  ResFileRefNum refNum = CreateResourceFile(u"flip.rsrc");
  ASSERT_NE(refNum, -1);
  Handle h = NewHandle(3);
  std::memcpy(*h, "\x01\x02\x03", 3);
  AddResource(h, kWord, 128, nullptr);
  Handle list = NewHandle(5);
  std::memcpy(*list, "\x01\x00\x02hi", 5);  // one item, count in native order
  AddResource(list, MacFourCC("STR#"), 128, nullptr);
  gCalls = 0;
  UpdateResFile(refNum);
  ASSERT_EQ(ResError(), noErr);
  EXPECT_EQ(gCalls, 1);
  EXPECT_EQ(std::string(*h, 3), "\x01\x02\x03");  // a copy was flipped
  CloseResFile(refNum);
  const std::string fork = ReadFile(Path("._flip.rsrc"));
  EXPECT_NE(fork.find(std::string("\x02\x01\x03", 3)), std::string::npos);
  EXPECT_NE(fork.find(std::string("\x00\x01\x02hi", 5)), std::string::npos);  // big-endian count

  FSRef ref = RefOf(Path("flip.rsrc"));
  HFSUniStr255 name;
  FSGetResourceForkName(&name);
  ASSERT_EQ(FSOpenResourceFile(&ref, name.length, name.unicode, fsRdPerm, &refNum), noErr);
  Handle loaded = Get1Resource(kWord, 128);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(std::string(*loaded, 3), "\x01\x02\x03");
  Str255 item;
  GetIndString(item, 128, 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(item + 1), item[0]), "hi");
  CloseResFile(refNum);
}

}  // namespace
