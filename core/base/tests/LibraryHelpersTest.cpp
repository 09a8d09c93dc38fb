// Small helpers: length-prefixed copies, the lazy bag, dictionary strings, the drawing-state
// guard and the resource map of a file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FileTestSupport.h"
#include "core/base/files/VFile.h"
#include "core/base/system/LibraryHelpers.h"
#include "platform/gfx/Canvas.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/quickdraw/GrafPort.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/core/VValueBag.h"

using namespace oldmosa;

namespace {

std::string PString(const uint8_t* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

TEST(LibraryHelpers, CopyPStringFitsTheDestination) {
  uint8_t source[11] = {10, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  struct Case {
    int32_t size;
    int32_t written;  // bytes written; the rest keeps its filler
    std::string text;
  } cases[] = {{8, 8, "abcdefg"}, {11, 11, "abcdefghij"}, {12, 11, "abcdefghij"}, {1, 1, ""}, {0, 0, ""}, {-4, 0, ""}};
  for (const Case& c : cases) {
    uint8_t out[16];
    std::memset(out, 0xEE, sizeof out);
    CopyPString(source, out, c.size);
    if (c.written > 0) {
      EXPECT_EQ(PString(out), c.text) << c.size;
    }
    EXPECT_EQ(out[c.written], 0xEE) << c.size;
  }
}

TEST(LibraryHelpers, CStringToPStringKeepsAtMost255Characters) {
  uint8_t out[256];
  CStringToPString(out, "Hello");
  EXPECT_EQ(PString(out), "Hello");
  CStringToPString(out, "");
  EXPECT_EQ(out[0], 0);
  CStringToPString(out, nullptr);
  EXPECT_EQ(out[0], 0);
  std::string longText(300, 'x');
  CStringToPString(out, longText.c_str());  // not 300 mod 256
  EXPECT_EQ(out[0], 255);
}

TEST(LibraryHelpers, SetBagLongLazilyMakesTheBagOnce) {
  mosa::VValueBag* bag = nullptr;
  SetBagLongLazily(&bag, 42);
  ASSERT_NE(bag, nullptr);
  int32_t value = 0;
  EXPECT_TRUE(bag->GetLong("X", value));
  EXPECT_EQ(value, 42);
  mosa::VValueBag* first = bag;
  SetBagLongLazily(&bag, -7);
  EXPECT_EQ(bag, first);
  EXPECT_TRUE(bag->GetLong("X", value));
  EXPECT_EQ(value, -7);
  bag->Release();
  SetBagLongLazily(nullptr, 1);  // nothing to store into
}

TEST(LibraryHelpers, GetDictionaryStringEmptiesTheStringUnlessAFittingStringIsStored) {
  CFMutableDictionaryRef dict =
      CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
  auto key = [](const char* k) { return CFStringCreateWithCString(nullptr, k, kCFStringEncodingUTF8); };
  auto put = [&](const char* k, CFTypeRef v) {
    CFStringRef kr = key(k);
    CFDictionarySetValue(dict, kr, v);
    CFRelease(kr);
    CFRelease(v);
  };
  put("name", CFStringCreateWithCString(nullptr, "Zk \xC3\xA9t\xC3\xA9", kCFStringEncodingUTF8));
  int32_t number = 12;
  put("number", CFNumberCreate(nullptr, kCFNumberSInt32Type, &number));
  std::u16string fits(499, u'a'), tooLong(500, u'b');
  put("fits", CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(fits.data()), CFIndex(fits.size())));
  put("long", CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(tooLong.data()),
                                           CFIndex(tooLong.size())));

  struct Case {
    const char* key;
    std::u16string expected;
  } cases[] = {{"name", u"Zk \u00E9t\u00E9"}, {"missing", u""}, {"number", u""}, {"fits", fits}, {"long", u""}};
  for (const Case& c : cases) {
    mosa::VString out("stale");
    CFStringRef k = key(c.key);
    GetDictionaryString(dict, k, out);
    CFRelease(k);
    EXPECT_EQ(std::u16string(out.GetCPointer(), out.GetLength()), c.expected) << c.key;
  }
  mosa::VString out("stale");
  GetDictionaryString(nullptr, nullptr, out);
  EXPECT_TRUE(out.IsEmpty());
  CFRelease(dict);
}

TEST(LibraryHelpers, NormalizeDrawingStateRestoresThePortAfterwards) {
  CGrafPtr port = CreateNewPort();
  ASSERT_NE(port, nullptr);
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(port);
  const RGBColor red = {0xFFFF, 0, 0};
  RGBForeColor(&red);
  PenSize(3, 4);
  TextFace(1);
  TextMode(srcXor);
  {
    StNormalizeDrawingState guard;
    RGBColor fore;
    GetForeColor(&fore);
    EXPECT_EQ(fore.red, 0);
    PenState pen;
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 1);
    EXPECT_EQ(port->canvas->text.face, 0);
    EXPECT_EQ(port->canvas->text.mode, srcOr);
    PenSize(9, 9);  // changed while drawing
  }
  RGBColor fore;
  GetForeColor(&fore);
  EXPECT_EQ(fore.red, 0xFFFF);
  PenState pen;
  GetPenState(&pen);
  EXPECT_EQ(pen.pnSize.h, 3);
  EXPECT_EQ(pen.pnSize.v, 4);
  EXPECT_EQ(port->canvas->text.face, 1);
  EXPECT_EQ(port->canvas->text.mode, srcXor);
  SetPort(saved);
  DisposePort(port);
}

class ResourceForkTest : public FileClassTest {};

TEST_F(ResourceForkTest, OpenResourceForkOfFileAnswersItsReferenceOrMinusOne) {
  VFile missing(Colon("missing.rsrc"), 'rsrc', 'ZK01');
  EXPECT_EQ(OpenResourceForkOfFile(missing, 3), -1);

  VFile file(Colon("map.rsrc"), 'rsrc', 'ZK01');
  ASSERT_EQ(file.Create(false), 0);
  file.Close(false);
  FSSpec spec;
  FSRef ref;
  ASSERT_EQ(file.GetFSSpec(spec), 0);
  ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
  EXPECT_EQ(OpenResourceForkOfFile(file, 3), -1);  // no map yet
  ASSERT_EQ(FSCreateResourceFork(&ref, 0, nullptr, 0), noErr);
  int16_t refNum = OpenResourceForkOfFile(file, 3);
  EXPECT_GT(refNum, 0);
  if (refNum > 0) CloseResFile(refNum);
}

}  // namespace
