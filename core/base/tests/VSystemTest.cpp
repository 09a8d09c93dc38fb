// The system object: extension codes, the file-type registry and its 'FMAP' resources, random
// ranges, click counting, font lists, international settings, screens and serial ports.
#include "core/base/system/VSystem.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/mac/events/MacEvents.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/quickdraw/QuickDraw.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "platform/wm/WindowServer.h"
#include "tools/testsupport/ProgramPaths.h"

namespace oldmosa {
namespace {

constexpr uint32_t kTEXT = MacFourCC("TEXT");

// The code of up to four bytes, first one first in memory.
uint32_t Bytes(const char (&s)[5]) {
  uint32_t v = 0;
  std::memcpy(&v, s, 4);
  return v;
}

std::string Text(const uint8_t* pascal) { return std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]); }

// One 'FMAP' record as loaded: library type, Mac type and extension as native 32-bit codes,
// the flags as stored (big-endian).
void AddRecord(std::string& b, const char (&type)[5], const char (&mac)[5], const char (&ext)[5], uint16_t flags) {
  for (const char* code : {type, mac, ext}) {
    const uint32_t v = uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 |
                       uint32_t(uint8_t(code[2])) << 8 | uint32_t(uint8_t(code[3]));
    b.append(reinterpret_cast<const char*>(&v), 4);
  }
  b.push_back(char(flags >> 8));
  b.push_back(char(flags));
}

// A 16-bit count in native order, as the resource layer delivers it.
std::string FileMap(uint16_t count) { return std::string(reinterpret_cast<const char*>(&count), 2); }

TEST(VSystemExtension, SpellingsOfOneExtensionGiveOneCode) {
  const uint32_t txt = Bytes("TXT\0");
  struct Case {
    const char* what;
    uint32_t code;
    uint32_t expected;
  } cases[] = {
      {"txt", VSystem::MakeExtensionCode("txt"), txt},
      {".txt", VSystem::MakeExtensionCode(".txt"), txt},
      {"TXT blank", VSystem::MakeExtensionCode("TXT "), txt},
      {"notes.txt", VSystem::GetExtensionCode("notes.txt"), txt},
      {"a.tar.gz", VSystem::GetExtensionCode("a.tar.gz"), Bytes("GZ\0\0")},
      {"longer than four", VSystem::GetExtensionCode("page.html"), Bytes("HTML")},
      {"five after dot", VSystem::GetExtensionCode("a.jpeg2"), Bytes("JPEG")},
      {"digits and upper stay", VSystem::MakeExtensionCode("MP3"), Bytes("MP3\0")},
      {"mixed is upper-cased", VSystem::MakeExtensionCode("Mp3"), Bytes("MP3\0")},
      {"all blanks", VSystem::MakeExtensionCode("    "), 0},
      {"no dot", VSystem::GetExtensionCode("README"), 0},
      {"only dot is last", VSystem::GetExtensionCode("name."), 0},
      {"dot too far back", VSystem::GetExtensionCode("a.bcdefgh"), 0},
      {"short name", VSystem::GetExtensionCode("a.b"), Bytes("B\0\0\0")},
      {"empty", VSystem::GetExtensionCode(""), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.code, c.expected) << c.what;
}

class VSystemTest : public ::testing::Test {
 protected:
  void SetUp() override { wm::WindowServer::shared().reset(); }
  void TearDown() override { wm::WindowServer::shared().reset(); }
  VSystem sys;
};

TEST_F(VSystemTest, RegistryLookupsAndReRegistration) {
  const uint32_t doc = MacFourCC("Ddoc"), mac = MacFourCC("DOCU");
  EXPECT_EQ(sys.RegisterFileType(doc, Bytes("doc "), mac), 1);
  EXPECT_EQ(sys.RegisterFileType(MacFourCC("Dtxt"), Bytes(".txt"), kTEXT), 2);
  // A registered type keeps its entry whatever the new arguments say.
  EXPECT_EQ(sys.RegisterFileType(doc, Bytes("zzz "), MacFourCC("ZZZZ")), 1);
  EXPECT_EQ(sys.CountFileTypes(), 2);
  EXPECT_EQ(sys.GetMacType(doc), mac);
  EXPECT_EQ(sys.GetExtension(doc), Bytes("DOC\0"));
  EXPECT_EQ(sys.GetTypeOfExtension(Bytes("TXT\0")), MacFourCC("Dtxt"));
  EXPECT_TRUE(sys.IsKnownFileType(doc));

  // Unknown codes answer 0, '????' itself.
  EXPECT_FALSE(sys.IsKnownFileType(MacFourCC("none")));
  EXPECT_EQ(sys.GetMacType(MacFourCC("none")), 0u);
  EXPECT_EQ(sys.GetExtension(MacFourCC("none")), 0u);
  EXPECT_EQ(sys.GetTypeOfExtension(Bytes("XYZ\0")), 0u);
  EXPECT_EQ(sys.GetMacType(kAnyFileType), kAnyFileType);
  EXPECT_TRUE(sys.IsKnownFileType(kAnyFileType));
  EXPECT_FALSE(sys.IsStationeryType(kAnyFileType));

  sys.UnregisterFileType(doc);
  EXPECT_FALSE(sys.IsKnownFileType(doc));
  EXPECT_EQ(sys.GetTypeOfExtension(Bytes("TXT\0")), MacFourCC("Dtxt"));
  EXPECT_EQ(sys.CountFileTypes(), 1);
}

TEST_F(VSystemTest, NewTypeCodesNeverNameAnExistingType) {
  const uint32_t first = sys.RegisterExtension(Bytes("abc "));
  EXPECT_EQ(first, (uint32_t(8) << 24) | (uint32_t('1') << 16) | (uint32_t(' ') << 8) | ' ');
  EXPECT_EQ(sys.GetMacType(first), first);
  EXPECT_EQ(sys.GetTypeOfExtension(Bytes("ABC\0")), first);
  const uint32_t second = sys.RegisterMacType(MacFourCC("WXYZ"));
  EXPECT_EQ(second, (uint32_t(8) << 24) | (uint32_t('2') << 16) | (uint32_t(' ') << 8) | ' ');
  EXPECT_EQ(sys.GetExtension(second), second);
  EXPECT_EQ(sys.GetLibraryType(MacFourCC("WXYZ"), false, {}), second);

  // With the first removed, the count points at the second's number again: the code moves on.
  sys.UnregisterFileType(first);
  const uint32_t third = sys.RegisterExtension(Bytes("def "));
  EXPECT_NE(third, second);
  EXPECT_EQ(sys.GetTypeOfExtension(Bytes("DEF\0")), third);
  EXPECT_EQ(sys.GetMacType(second), MacFourCC("WXYZ"));
}

TEST_F(VSystemTest, LibraryTypeOfMacTypeStationeryAndName) {
  std::string map = FileMap(5);
  AddRecord(map, "Dtxt", "TEXT", "txt ", 0);
  AddRecord(map, "Stxt", "TEXT", "stx ", 0x80);
  AddRecord(map, "Dst1", "DATA", "dat ", 0x80);
  AddRecord(map, "Dpl1", "DATA", "da2 ", 0);
  AddRecord(map, "Dpl2", "DATA", "da3 ", 0);
  ASSERT_TRUE(sys.AppendFileTypeMappings(reinterpret_cast<const uint8_t*>(map.data()), map.size()));

  struct Case {
    const char* mac;
    bool stationery;
    const char* name;
    const char* expected;  // null: 0
  } cases[] = {
      {"TEXT", false, "notes.txt", "Dtxt"},
      {"TEXT", true, "notes.txt", "TEXT"},    // stationery differs
      {"TEXT", true, "form.stx", "Stxt"},
      {"TEXT", false, "notes.md", "TEXT"},    // extension without entry
      {"TEXT", false, "notes", "TEXT"},       // no extension
      {"DATA", true, nullptr, "Dst1"},
      {"DATA", false, nullptr, "Dpl1"},       // the stationery entry passed over once
      {"TEXT", false, nullptr, "Dtxt"},       // no name: by Mac type
      {"NONE", false, nullptr, nullptr},
      {"????", true, "x.txt", "????"},
  };
  for (const Case& c : cases) {
    const uint32_t mac = (uint32_t(uint8_t(c.mac[0])) << 24) | (uint32_t(uint8_t(c.mac[1])) << 16) |
                         (uint32_t(uint8_t(c.mac[2])) << 8) | uint8_t(c.mac[3]);
    uint32_t expected = 0;
    if (c.expected != nullptr)
      expected = (uint32_t(uint8_t(c.expected[0])) << 24) | (uint32_t(uint8_t(c.expected[1])) << 16) |
                 (uint32_t(uint8_t(c.expected[2])) << 8) | uint8_t(c.expected[3]);
    EXPECT_EQ(sys.GetLibraryType(mac, c.stationery, c.name ? c.name : ""), expected)
        << c.mac << " " << c.stationery << " " << (c.name ? c.name : "-");
  }
  EXPECT_TRUE(sys.IsStationeryType(MacFourCC("Stxt")));
  EXPECT_FALSE(sys.IsStationeryType(MacFourCC("Dtxt")));
}

TEST_F(VSystemTest, DamagedFileMapsAppendNothing) {
  std::string good = FileMap(1);
  AddRecord(good, "Dtxt", "TEXT", "txt ", 0);
  std::string tooMany = good;
  tooMany[1] = 2;  // claims two records, holds one
  const std::string huge = FileMap(0xFFFF);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {{"count past the end", tooMany}, {"huge count", huge}, {"one byte", std::string(1, '\0')}};
  for (const Case& c : cases) {
    EXPECT_FALSE(sys.AppendFileTypeMappings(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()))
        << c.what;
    EXPECT_EQ(sys.CountFileTypes(), 0) << c.what;
  }
  EXPECT_FALSE(sys.AppendFileTypeMappings(nullptr, 0));
  // A trailing partial record beyond the count is ignored.
  std::string extra = good + "xyz";
  EXPECT_TRUE(sys.AppendFileTypeMappings(reinterpret_cast<const uint8_t*>(extra.data()), extra.size()));
  EXPECT_EQ(sys.CountFileTypes(), 1);
}

class VSystemResources : public TempFolderTest {
 protected:
  void TearDown() override {
    if (file_ > 0) CloseResFile(file_);
    TempFolderTest::TearDown();
  }
  ResFileRefNum file_ = -1;
};

TEST_F(VSystemResources, MappingsLoadFromEveryFileMapOfTheChainThenAnyType) {
  file_ = CreateResourceFile(u"maps");
  ASSERT_NE(file_, -1);
  auto add = [](const std::string& bytes, ResID id) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, MacFourCC("FMAP"), id, nullptr);
  };
  std::string first = FileMap(2);
  AddRecord(first, "Dtxt", "TEXT", "txt ", 0);
  AddRecord(first, "Dst1", "DATA", ".dat", 0x80);
  std::string damaged = FileMap(9);
  std::string second = FileMap(1);
  AddRecord(second, "Dpic", "PICT", "pict", 0);
  add(first, 128);
  add(damaged, 129);
  add(second, 130);

  VSystem sys;
  sys.LoadFileTypeMappings();
  ASSERT_EQ(sys.CountFileTypes(), 4);
  EXPECT_EQ(sys.GetTypeOfExtension(Bytes("TXT\0")), MacFourCC("Dtxt"));
  EXPECT_EQ(sys.GetTypeOfExtension(Bytes("DAT\0")), MacFourCC("Dst1"));
  EXPECT_TRUE(sys.IsStationeryType(MacFourCC("Dst1")));
  EXPECT_EQ(sys.GetMacType(MacFourCC("Dpic")), MacFourCC("PICT"));
  EXPECT_EQ(sys.GetExtension(MacFourCC("Dpic")), Bytes("PICT"));
  // '????' comes last; types registered later follow it.
  EXPECT_EQ(sys.RegisterFileType(kAnyFileType, 0, 0), 4);
  EXPECT_EQ(sys.RegisterFileType(MacFourCC("Dnew"), Bytes("new "), MacFourCC("NEWT")), 5);
}

TEST_F(VSystemResources, BooleanTextsAreItemsOfTheirStringListCutTo15) {
  file_ = CreateResourceFile(u"strings");
  ASSERT_NE(file_, -1);
  std::string list = FileMap(2);
  list += "\x04" "Nein";
  list += "\x14" "Ja, ganz sicher wahr";
  Handle h = NewHandle(Size(list.size()));
  std::memcpy(*h, list.data(), list.size());
  AddResource(h, MacFourCC("STR#"), 9003, nullptr);

  VSystem sys;
  uint8_t t[16], f[16];
  sys.GetBooleanText(false, f);
  sys.GetBooleanText(true, t);
  EXPECT_EQ(Text(f), "Nein");
  EXPECT_EQ(Text(t), "Ja, ganz sicher");
}

TEST(VSystemRandom, RangeNeverReachesItsUpperEnd) {
  EXPECT_EQ(VSystem::RandomInRangeOf(0, 10, -32768), 0);
  EXPECT_EQ(VSystem::RandomInRangeOf(0, 10, 32767), 9);
  EXPECT_EQ(VSystem::RandomInRangeOf(5, 5, 32767), 5);
  EXPECT_EQ(VSystem::RandomInRangeOf(10, 0, 32767), 19);  // a + |b - a| - 1
  // Full 32-bit spans neither overflow nor leave the range.
  EXPECT_EQ(VSystem::RandomInRangeOf(INT_MIN, INT_MAX, -32768), INT_MIN);
  EXPECT_LT(VSystem::RandomInRangeOf(INT_MIN, INT_MAX, 32767), INT_MAX);
  bool seen[10] = {};
  for (int i = 0; i < 100000; ++i) {
    const int32_t r = VSystem::RandomInRange(0, 10);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 10);
    seen[r] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
  EXPECT_EQ(VSystem::RandomInRange(5, 5), 5);
}

TEST_F(VSystemTest, ClickCountsFollowDistanceTimeAndRepeats) {
  ASSERT_EQ(sys.GetDoubleClickTime(), 30u);
  struct Step {
    VClickEvent click;
    int32_t expected;
  } steps[] = {
      {{100, 100, 1000, false}, 1},
      {{101, 100, 1010, false}, 2},  // 1 pixel away, in time
      {{101, 100, 1010, false}, 2},  // the same event seen again
      {{101, 101, 1020, false}, 3},
      {{104, 101, 1025, false}, 1},  // 3 pixels away
      {{104, 101, 1030, true}, 0},   // recorded with the button up: nothing changes
      {{104, 102, 1040, false}, 2},
      {{104, 102, 1070, false}, 1},  // too late
      {{104, 102, 1000, false}, 1},  // earlier than the last click: never a double click
  };
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(sys.GetClickCount(steps[i].click), steps[i].expected) << i;
}

TEST_F(VSystemTest, FontListsSortedDedupedAndHidden) {
  std::vector<VFontFamilyEntry> families = {
      {"Times", u"Times", 20},  {".Hidden", u"x", 900},     {"Arial", u"Arial", 1024},
      {"%Menu", u"y", 901},     {"Times", u"Times 2", 777}, {"Courier", u"Courier", 22},
  };
  sys.BuildFontLists(families);
  EXPECT_EQ(sys.GetFontNames(), (std::vector<std::string>{"Arial", "Courier", "Times"}));
  EXPECT_EQ(sys.GetFontDisplayNames(), (std::vector<std::u16string>{u"Arial", u"Courier", u"Times 2"}));
  EXPECT_EQ(sys.GetFontIds(), (std::vector<int16_t>{1024, 22, 777}));  // the front-most Times stays
  EXPECT_EQ(sys.GetHiddenFontNames(), (std::vector<std::string>{"%Menu", ".Hidden"}));
  EXPECT_EQ(sys.GetFontID("Courier"), 22);
  EXPECT_EQ(sys.GetFontID(".Hidden"), 900);
  uint8_t name[256];
  sys.GetFontName(1024, name);
  EXPECT_EQ(Text(name), "Arial");
  sys.GetFontName(901, name);
  EXPECT_EQ(Text(name), "%Menu");
  sys.GetFontName(4, name);  // from the Font Manager
  EXPECT_EQ(Text(name), "Monaco");
  EXPECT_EQ(sys.GetFontID("Monaco"), 4);
}

TEST_F(VSystemTest, InternationalSettingsFromResourceOrDefaults) {
  EXPECT_EQ(sys.GetDecimalSeparator(), u'.');
  EXPECT_EQ(sys.GetTimeSeparator(), u';');
  EXPECT_EQ(sys.GetMorningText(), u" AM");
  EXPECT_TRUE(sys.IsTwelveHourClock());
  EXPECT_TRUE(sys.IsNotOneTo12Cycle());

  uint8_t intl[32] = {};
  intl[0] = ',';
  intl[1] = '.';
  intl[7] = 1;
  intl[9] = '.';
  intl[10] = 0;  // 24-hour cycle
  std::memcpy(intl + 12, "vorm", 4);
  std::memcpy(intl + 16, " pm", 3);
  intl[20] = ':';
  sys.ReadIntlSettings(intl, sizeof intl);
  EXPECT_EQ(sys.GetDecimalSeparator(), u',');
  EXPECT_EQ(sys.GetThousandsSeparator(), u'.');
  EXPECT_EQ(sys.GetDateSeparator(), u'.');
  EXPECT_EQ(sys.GetTimeSeparator(), u':');
  EXPECT_EQ(sys.GetDateOrder(), 1);
  EXPECT_EQ(sys.GetMorningText(), u" vorm");
  EXPECT_EQ(sys.GetEveningText(), u" pm");
  EXPECT_FALSE(sys.IsTwelveHourClock());
  EXPECT_TRUE(sys.IsNotOneTo12Cycle());

  // A resource too short for its fields is not read.
  sys.ReadIntlSettings(intl, 20);
  EXPECT_EQ(sys.GetTimeSeparator(), u';');
  EXPECT_EQ(sys.GetDecimalSeparator(), u'.');
}

TEST_F(VSystemTest, ScreensAndMenuBar) {
  auto& ws = wm::WindowServer::shared();
  ws.setScreens({{{0, 0, 1024, 768}, 22, {0, 22, 1024, 700}}, {{1024, 0, 1824, 600}, 0, {1024, 0, 1824, 600}}});
  Rect r;
  sys.GetMainScreenRect(r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 1024, 768}));
  sys.GetAvailableScreenRect(r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 22, 1024, 700}));
  EXPECT_TRUE(sys.GetScreenRect(r, nullptr));
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 1824, 768}));
  Point onSecond{10, 1500};
  EXPECT_TRUE(sys.GetScreenRect(r, &onSecond));
  EXPECT_EQ(r.left, 1024);
  EXPECT_EQ(sys.GetScreenWidth(&onSecond), 800);
  EXPECT_EQ(sys.GetScreenHeight(&onSecond), 600);
  Point below{700, 1500};
  EXPECT_FALSE(sys.GetScreenRect(r, &below));
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(sys.GetScreenOfRect(Rect{0, 900, 100, 1300}), 1);  // mostly on the second
  EXPECT_EQ(sys.GetScreenOfRect(Rect{2000, 2000, 2100, 2100}), 0);  // on none: the main one
  EXPECT_EQ(sys.GetMenuBarHeight(true), 18);
  EXPECT_EQ(sys.GetMenuBarHeight(false), 22);
}

TEST_F(VSystemTest, WindowScreenRectLosesTheFrameMargins) {
  auto& ws = wm::WindowServer::shared();
  ws.setScreens({{{0, 0, 1024, 768}, 22, {0, 22, 1024, 700}}, {{1024, 0, 1824, 600}, 0, {1024, 0, 1824, 600}}});
  const Rect content{100, 1200, 300, 1500};
  WindowRef w = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &content, &w), noErr);
  Rect structure;
  ASSERT_EQ(GetWindowBounds(w, kWindowStructureRgn, &structure), noErr);
  Rect r;
  sys.GetWindowScreenRect(w, r);
  EXPECT_EQ(r.left, 1024 + (content.left - structure.left));
  EXPECT_EQ(r.top, 0 + (content.top - structure.top));
  EXPECT_EQ(r.right, 1824 - (structure.right - content.right));
  EXPECT_EQ(r.bottom, 600 - (structure.bottom - content.bottom));
  DisposeWindow(w);
}

TEST_F(VSystemTest, KeysFromTheKeyMapAndTheButtonFromTheUser) {
  auto& ws = wm::WindowServer::shared();
  // Each question polls the user once; past the end of the script every key is up.
  wm::InputScript held;
  for (int i = 0; i < 8; ++i) held.holdModifiers(shiftKey | optionKey);
  held.holdModifiers(cmdKey);
  ws.runScript(held);
  EXPECT_TRUE(sys.IsShiftKeyDown());
  EXPECT_TRUE(sys.IsOptionKeyDown());
  EXPECT_FALSE(sys.IsCommandKeyDown());
  EXPECT_FALSE(sys.IsCapsLockDown());
  EXPECT_FALSE(sys.IsClearKeyDown());
  EXPECT_FALSE(sys.IsAnyKeyDown(true));  // only shift and option are down
  EXPECT_TRUE(sys.IsAnyKeyDown(false));
  EXPECT_TRUE(sys.IsAnyKeyDown(false));
  EXPECT_TRUE(sys.IsAnyKeyDown(true));  // command (55) is not one of the ignored keys

  ws.reset();
  ws.runScript(wm::InputScript().press(40, 50).moveTo(41, 50).moveTo(42, 50).release());
  EXPECT_TRUE(sys.StillDown(true));  // the press, then a drag sample
  int32_t x = 0, y = 0;
  sys.GetGlobalMousePosition(x, y);
  EXPECT_EQ(x, 41);
  EXPECT_EQ(y, 50);
  for (int i = 0; i < 10 && sys.StillDown(true); ++i) {
  }
  EXPECT_FALSE(sys.StillDown(false));
  EXPECT_FALSE(sys.IsSecondaryButtonDown(false));
}

TEST_F(VSystemTest, SystemFontListsAreSortedAndKnowTheirIds) {
  sys.BuildFontLists();
  const auto& names = sys.GetFontNames();
  ASSERT_EQ(names.size(), sys.GetFontDisplayNames().size());
  ASSERT_EQ(names.size(), sys.GetFontIds().size());
  for (size_t i = 1; i < names.size(); ++i) EXPECT_LT(names[i - 1], names[i]);
  // Each id is the Font Manager's number for that family.
  for (size_t i = 0; i < names.size(); ++i) {
    Str255 fmName;
    ::GetFontName(sys.GetFontIds()[i], fmName);
    EXPECT_EQ(Text(fmName), names[i]);
  }
}

TEST(VSystemSerial, PortsAreTtysWithADevice) {
  const std::filesystem::path root = std::filesystem::path(ZK_TEST_BINARY_DIR) / "tty-class";
  std::filesystem::remove_all(root);
  for (const char* name : {"ttyUSB0", "ttyS0", "tty1", "ptmx"}) std::filesystem::create_directories(root / name);
  std::filesystem::create_directories(root / "ttyS0" / "device");
  std::filesystem::create_directories(root / "ttyUSB0" / "device");
  std::vector<uint8_t> indexes{9};
  std::vector<std::string> paths{"stale"};
  ASSERT_TRUE(VSystem::GetSerialPortsIn(root.string(), indexes, paths));
  EXPECT_EQ(paths, (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyUSB0"}));
  EXPECT_EQ(indexes, (std::vector<uint8_t>{0, 1}));
  EXPECT_FALSE(VSystem::GetSerialPortsIn((root / "missing").string(), indexes, paths));
  EXPECT_TRUE(indexes.empty());
  EXPECT_TRUE(paths.empty());
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace oldmosa
