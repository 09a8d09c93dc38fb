#include "core/base/system/ToolboxServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/base/system/ClassicColors.h"
#include "core/graphics/FixPICTBeforeDrawing.h"
#include "core/base/system/TokenItems.h"
#include "core/base/system/ToolboxHost.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/menus/MacMenus.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "platform/wm/KeyCodes.h"
#include "platform/wm/WindowServer.h"

namespace oldmosa {

namespace {

// Users are the application's; here only their identity counts.
int gUsers[2];
const VZkUser* const kDesigner = reinterpret_cast<const VZkUser*>(&gUsers[0]);
const VZkUser* const kClerk = reinterpret_cast<const VZkUser*>(&gUsers[1]);

class FakeHost : public IToolboxHost {
 public:
  bool HasCurrentProcess() override { return hasProcess; }
  const VZkUser* GetCurrentProcessUser() override { return processUser; }
  int32_t CountProcesses() override { return processCount; }
  const VZkUser* GetFirstProcessUser() override { return firstUser; }
  bool UserBelongsToGroup(const VZkUser* user, int16_t group) override {
    return user == kDesigner && (group == 3 || group == 7);
  }
  bool GetDesignAccessGroup(int16_t& group) override {
    if (!hasSecurity) return false;
    group = designGroup;
    return true;
  }
  VZkDatabase* GetCurrentDatabase() override { return databaseOpen ? reinterpret_cast<VZkDatabase*>(this) : nullptr; }
  bool IsDatabaseOpen() override { return databaseOpen; }
  void GetDatabaseName(VZkDatabase*, mosa::VString& name) override { name.FromCString("Invoices"); }
  void GetDatabaseLocalizedString(VZkDatabase*, int32_t group, int32_t id, mosa::VString& out) override {
    out.FromCString(group == 121 && id == 3 ? " - " : "?");
  }
  bool FindWindowInfo(WindowRef window, VWindowInfo& info) override {
    auto found = windows.find(window);
    if (found == windows.end()) return false;
    info = found->second;
    return true;
  }
  bool IsApplicationInBackground() override { return background; }
  int32_t GetActiveProcess() override { return activeProcess; }
  void GetWindowTitleString(WindowRef window, mosa::VString& title) override { title.FromCString(titles[window].c_str()); }
  void SetWindowTitleString(WindowRef window, const mosa::VString& title) override { titles[window] = title.ToUTF8(); }

  bool hasProcess = false;
  const VZkUser* processUser = nullptr;
  int32_t processCount = 0;
  const VZkUser* firstUser = nullptr;
  bool hasSecurity = false;
  int16_t designGroup = 0;
  bool databaseOpen = false;
  bool background = false;
  int32_t activeProcess = 0;
  std::map<WindowRef, VWindowInfo> windows;
  std::map<WindowRef, std::string> titles;
};

class ToolboxServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wm::WindowServer::shared().reset();
    SetToolboxHost(&host_);
  }
  void TearDown() override {
    SetToolboxHost(nullptr);
    wm::WindowServer::shared().reset();
  }
  static void Run(const wm::InputScript& script) { wm::WindowServer::shared().runScript(script); }
  FakeHost host_;
};

// A process with no known user never passes a group check; group 0 passes for everyone.
TEST_F(ToolboxServicesTest, UserGroupsNeedAKnownUserExceptGroupZero) {
  struct Case {
    const char* what;
    bool hasProcess;
    const VZkUser* processUser;
    int32_t processCount;
    const VZkUser* firstUser;
    const VZkUser* given;
    int16_t group;
    bool passes;
  } cases[] = {
      {"group 0, nobody", false, nullptr, 0, nullptr, nullptr, 0, true},
      {"empty process table", false, nullptr, 0, nullptr, nullptr, 3, false},
      {"process without user", true, nullptr, 1, nullptr, nullptr, 3, false},
      {"first process without user", false, nullptr, 2, nullptr, nullptr, 3, false},
      {"current process's user", true, kDesigner, 1, nullptr, nullptr, 3, true},
      {"current user not in group", true, kClerk, 1, nullptr, nullptr, 3, false},
      {"first process's user", false, nullptr, 2, kDesigner, nullptr, 7, true},
      {"given user wins", true, kDesigner, 1, nullptr, kClerk, 3, false},
      {"given user in group", false, nullptr, 0, nullptr, kDesigner, 7, true},
      {"other group", true, kDesigner, 1, nullptr, nullptr, 4, false},
  };
  for (const Case& c : cases) {
    host_.hasProcess = c.hasProcess;
    host_.processUser = c.processUser;
    host_.processCount = c.processCount;
    host_.firstUser = c.firstUser;
    EXPECT_EQ(IsUserInGroup(c.group, c.given), c.passes) << c.what;
  }
  // The design group: only with an open database and its security settings.
  host_.hasProcess = true;
  host_.processUser = kClerk;
  host_.hasSecurity = true;
  host_.designGroup = 0;
  EXPECT_FALSE(IsCurrentUserInDesignGroup());
  host_.databaseOpen = true;
  EXPECT_TRUE(IsCurrentUserInDesignGroup());
  host_.designGroup = 3;
  EXPECT_FALSE(IsCurrentUserInDesignGroup());
  host_.processUser = kDesigner;
  EXPECT_TRUE(IsCurrentUserInDesignGroup());
  host_.hasSecurity = false;
  EXPECT_FALSE(IsCurrentUserInDesignGroup());
}

TEST_F(ToolboxServicesTest, ClassicColourCodes) {
  struct Case {
    int16_t foreground, background;
    int32_t fore, back;
  } cases[] = {
      {0, 0, 0x000000, 0xFFFFFF},   // background 0 is white
      {1, 1, 0xFFFFFF, 0x000000},   // background 1 is black
      {2, 3, 0xDD0806, 0x008011},
      {4, 5, 0x0000D4, 0x02ABEA},
      {6, 7, 0xF20884, 0xFCF305},
      {1000, 1001, -1, -2},
  };
  for (const Case& c : cases) {
    int32_t fore = 7, back = 7;
    GetColorCodesRGB(c.foreground, c.background, &fore, &back);
    EXPECT_EQ(fore, c.fore) << c.foreground;
    EXPECT_EQ(back, c.back) << c.background;
  }
  EXPECT_EQ(PackRGBColor(RGBColor{0x12FF, 0x3400, 0xABCD}), 0x1234ABu);

  VZkDrawingSpec spec;
  spec.foreground.SetFromLong(0x112233);
  spec.background.SetFromLong(0x445566);
  SetDrawingSpecColors(1000, 1001, spec);
  EXPECT_EQ(spec.foreground.GetIndex(), -1);
  EXPECT_EQ(spec.foreground.GetColor(), (mosa::VColor{0x11, 0x22, 0x33, 255}));  // kept by the automatic colour
  EXPECT_EQ(spec.background.GetIndex(), -2);
  EXPECT_EQ(spec.background.GetColor(), (mosa::VColor{0x44, 0x55, 0x66, 255}));
  SetDrawingSpecColors(2, 0, spec);
  EXPECT_EQ(spec.foreground.ToLongColor(), 0xDD0806);
  EXPECT_EQ(spec.background.ToLongColor(), 0xFFFFFF);
  EXPECT_EQ(spec.background.GetIndex(), 0);
}

class PaletteTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    ResetPaletteCache();
  }
  void TearDown() override {
    ResetPaletteCache();
    if (file_ > 0) CloseResFile(file_);
    TempFolderTest::TearDown();
  }
  void OpenFile() {
    file_ = CreateResourceFile(u"palette");
    ASSERT_NE(file_, -1);
  }
  // A palette of the given count with entries of the given colours (host order).
  static Handle MakePalette(int16_t count, const std::vector<RGBColor>& entries) {
    std::vector<uint8_t> bytes(16 + 16 * entries.size(), 0);
    std::memcpy(bytes.data(), &count, 2);
    for (size_t i = 0; i < entries.size(); ++i) std::memcpy(bytes.data() + 16 + 16 * i, &entries[i], 6);
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  }
  ResFileRefNum file_ = -1;
};

TEST_F(PaletteTest, PaletteEntriesOutOfRangeGiveTheLastOneAndAMissingPaletteGivesZero) {
  EXPECT_EQ(GetPaletteColor(0), 0u);  // no palette
  OpenFile();
  // The count says 4 but only 3 entries are stored: the stored ones count.
  AddResource(MakePalette(4, {{0x1100, 0x2200, 0x3300}, {0xFFFF, 0, 0}, {0x0A00, 0x0B00, 0x0C00}}),
              MacFourCC("pltt"), 1010, nullptr);
  EXPECT_EQ(GetPaletteColor(0), 0x112233u);
  EXPECT_EQ(GetPaletteColor(1), 0xFF0000u);
  EXPECT_EQ(GetPaletteColor(-1), 0x0A0B0Cu);
  EXPECT_EQ(GetPaletteColor(3), 0x0A0B0Cu);
  EXPECT_EQ(GetPaletteColor(1000), 0x0A0B0Cu);
  int32_t fore = 0, back = 0;
  GetColorCodesRGB(257, 8, &fore, &back);  // code - 256: entry 1; code 8 gives -248: the last entry
  EXPECT_EQ(fore, 0xFF0000);
  EXPECT_EQ(back, 0x0A0B0C);
}

TEST_F(ToolboxServicesTest, MenuChoicesComeFromTheMenuBarOrCommandKeys) {
  MenuRef menu = NewMenu(128, reinterpret_cast<ConstStr255Param>("\x04" "File"));
  AppendMenu(menu, reinterpret_cast<ConstStr255Param>("\x04" "Open"));
  SetItemCmd(menu, 1, 'O');
  InsertMenu(menu, 0);

  int32_t choice = 99;
  EventRecord key{keyDown, uint32_t('o'), 0, {}, 0};
  EXPECT_FALSE(GetMenuChoiceForEvent(&key, &choice));
  EXPECT_EQ(choice, 0);
  key.modifiers = cmdKey;
  EXPECT_TRUE(GetMenuChoiceForEvent(&key, &choice));
  EXPECT_EQ(choice, (128 << 16) | 1);
  key.what = keyUp;
  EXPECT_FALSE(GetMenuChoiceForEvent(&key, &choice));

  // A click in the menu bar carrying a tool-bar choice.
  EventRecord click{mouseDown, MacFourCC("Tool"), (129u << 16) | 4, {5, 40}, 0};
  EXPECT_TRUE(GetMenuChoiceForEvent(&click, &choice));
  EXPECT_EQ(choice, (129 << 16) | 4);
  // A click elsewhere computes nothing.
  click.where = {400, 400};
  EXPECT_FALSE(GetMenuChoiceForEvent(&click, &choice));
  EXPECT_EQ(choice, 0);
  DisposeMenu(menu);
}

TEST_F(ToolboxServicesTest, KeysContextualClicksAndStillDown) {
  EXPECT_FALSE(IsShiftKeyDown());
  EXPECT_FALSE(SetContextualMenuCursor());
  Point where{-7, -7};
  EXPECT_FALSE(IsStillDownInWindow(nullptr, &where));  // button up: no tracking
  EXPECT_EQ(where.h, -7);
  EXPECT_EQ(wm::WindowServer::shared().ticks(), 0u);

  Run(wm::InputScript().holdModifiers(controlKey | shiftKey).idle(1).press(100, 120).idle(3).release());
  wm::WindowServer::shared().poll();
  wm::WindowServer::shared().poll();
  EXPECT_TRUE(IsShiftKeyDown());
  EXPECT_TRUE(IsControlKeyDown());
  EXPECT_FALSE(IsOptionKeyDown());
  EXPECT_TRUE(SetContextualMenuCursor());
  EXPECT_EQ(wm::WindowServer::shared().cursor().theme(), 3);
  EventRecord click{mouseDown, 0, 0, {120, 100}, controlKey};
  EXPECT_TRUE(IsContextualClick(&click));
  click.what = kHighLevelEvent;
  EXPECT_FALSE(IsContextualClick(&click));

  // Down until the release arrives.
  int downs = 0;
  while (IsStillDownInWindow(nullptr, &where) && downs < 100) ++downs;
  EXPECT_LT(downs, 100);
  EXPECT_EQ(where.h, 100);
  EXPECT_EQ(where.v, 120);
  EXPECT_FALSE(IsStillDownInWindow2(nullptr, &where));
}

TEST_F(ToolboxServicesTest, WindowSelectionFollowsTheWindowTable) {
  Rect r{100, 100, 300, 400};
  WindowRef form = nullptr, plugin = nullptr, palette = nullptr;
  CreateNewWindow(kDocumentWindowClass, 0, &r, &form);
  CreateNewWindow(kDocumentWindowClass, 0, &r, &plugin);
  CreateNewWindow(kDocumentWindowClass, 0, &r, &palette);
  for (WindowRef w : {form, plugin, palette}) ShowWindow(w);
  SelectWindow(palette);  // front
  host_.windows[form] = VWindowInfo{0, 0, 0, true, true, false};
  host_.windows[plugin] = VWindowInfo{0, 0, 0, true, false, true};
  host_.windows[palette] = VWindowInfo{8, 0, 0, false, false, true};
  EXPECT_TRUE(IsWindowSelectable(form));
  EXPECT_FALSE(IsWindowSelectable(plugin));   // plug-in area window
  EXPECT_FALSE(IsWindowSelectable(palette));  // kind 8
  WindowRef unregistered = nullptr;
  CreateNewWindow(kDocumentWindowClass, 0, &r, &unregistered);
  EXPECT_FALSE(IsWindowSelectable(unregistered));
  // The first visible registered selectable window is the form, though it is not in front.
  EXPECT_TRUE(IsFrontSelectableWindow(form));
  EXPECT_FALSE(IsFrontSelectableWindow(plugin));
  host_.background = true;
  EXPECT_FALSE(IsFrontSelectableWindow(form));
  for (WindowRef w : {form, plugin, palette, unregistered}) DisposeWindow(w);
}

TEST_F(ToolboxServicesTest, CursorFollowsTheActiveProcessesWindows) {
  Rect r{100, 100, 300, 400};
  WindowRef window = nullptr;
  CreateNewWindow(kDocumentWindowClass, 0, &r, &window);
  ShowWindow(window);
  host_.windows[window] = VWindowInfo{0, 3, 5, true, true, false};
  wm::CursorState& cursor = wm::WindowServer::shared().cursor();
  Run(wm::InputScript().moveTo(200, 150));
  wm::WindowServer::shared().poll();

  cursor.setTheme(4);
  SetCursorForFrontWindow(nullptr, nullptr);  // level-3 window of process 5; process 0 is active
  EXPECT_EQ(cursor.theme(), 4);
  host_.activeProcess = 5;
  SetCursorForFrontWindow(nullptr, nullptr);
  EXPECT_EQ(cursor.theme(), 0);  // the arrow
  cursor.setTheme(4);
  host_.background = true;
  SetCursorForFrontWindow(nullptr, nullptr);
  EXPECT_EQ(cursor.theme(), 4);
  DisposeWindow(window);
}

TEST_F(ToolboxServicesTest, WindowTitlesTakeTheDatabaseName) {
  WindowRef window = reinterpret_cast<WindowRef>(uintptr_t(1));
  host_.titles[window] = "Customers";
  PrefixWindowTitleWithDatabase(window);
  EXPECT_EQ(host_.titles[window], "Customers");  // no database open
  host_.databaseOpen = true;
  PrefixWindowTitleWithDatabase(window);
  EXPECT_EQ(host_.titles[window], "Invoices - Customers");
}

TEST(TokenItems, PayloadIsCopiedByKindWithinTheItem) {
  auto item = [](uint8_t kind) {
    std::vector<uint8_t> v(kTokenItemSize);
    for (int i = 0; i < kTokenItemSize; ++i) v[i] = uint8_t(i * 7 + 1);
    v[0] = kind;
    return v;
  };
  auto set16 = [](std::vector<uint8_t>& v, int at, int16_t value) { std::memcpy(&v[at], &value, 2); };
  struct Case {
    uint8_t kind;
    std::vector<int> copied;  // offsets [from, to) pairs copied besides bytes 0 and 1
  };
  const std::vector<Case> cases = {
      {0, {2, 3}},  {1, {2, 4}},   {13, {2, 4}},  {8, {0, 262}}, {10, {0, 262}}, {40, {0, 262}},
      {5, {}},      {36, {2, 34}}, {9, {2, 34, 34, 39, 40, 44}}, {23, {2, 4, 4, 4 + 1 + 16}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> source = item(c.kind);
    if (c.kind == 36 || c.kind == 9) source[2] = 31;
    if (c.kind == 23) source[4] = 16;
    std::vector<uint8_t> destination(kTokenItemSize, 0xEE);
    CopyTokenItem(source.data(), destination.data());
    std::vector<bool> expected(kTokenItemSize, false);
    expected[0] = expected[1] = true;
    for (size_t i = 0; i + 1 < c.copied.size(); i += 2)
      for (int at = c.copied[i]; at < c.copied[i + 1]; ++at) expected[at] = true;
    for (int at = 0; at < kTokenItemSize; ++at)
      EXPECT_EQ(destination[at], expected[at] ? source[at] : 0xEE) << "kind " << int(c.kind) << " byte " << at;
  }

  // Kind 3: three values, then n more; n = 0 copies only the three.
  std::vector<uint8_t> source = item(3);
  set16(source, 6, 0);
  std::vector<uint8_t> destination(kTokenItemSize, 0xEE);
  CopyTokenItem(source.data(), destination.data());
  EXPECT_EQ(0, std::memcmp(&destination[2], &source[2], 6));
  EXPECT_EQ(destination[8], 0xEE);
  set16(source, 6, 2);
  CopyTokenItem(source.data(), destination.data());
  EXPECT_EQ(0, std::memcmp(&destination[8], &source[8], 4));
  EXPECT_EQ(destination[12], 0xEE);
  // A count past the item stops at its end; a negative one copies none.
  set16(source, 6, 30000);
  CopyTokenItem(source.data(), destination.data());
  EXPECT_EQ(0, std::memcmp(destination.data(), source.data(), kTokenItemSize));
  destination.assign(kTokenItemSize, 0xEE);
  set16(source, 6, -4);
  CopyTokenItem(source.data(), destination.data());
  EXPECT_EQ(destination[8], 0xEE);

  // Over-long strings are cut to what the kind holds.
  source = item(11);
  source[2] = 200;
  destination.assign(kTokenItemSize, 0xEE);
  CopyTokenItem(source.data(), destination.data());
  EXPECT_EQ(destination[2], 31);
  EXPECT_EQ(destination[34], 0xEE);
}

// A version 2 picture: header, clip region, then the given opcode bytes.
std::vector<uint8_t> Picture(const std::vector<uint8_t>& afterClip, uint16_t regionSize = 10) {
  std::vector<uint8_t> p(40, 0);
  p[10] = 0x00, p[11] = 0x11, p[12] = 0x02, p[13] = 0xFF, p[14] = 0x0C, p[15] = 0x00;
  p.insert(p.end(), {0x00, 0x01, uint8_t(regionSize >> 8), uint8_t(regionSize)});
  p.insert(p.end(), regionSize >= 2 ? regionSize - 2 : 0, 0);
  p.insert(p.end(), afterClip.begin(), afterClip.end());
  return p;
}

// DirectBitsRect with the given component size (38 bytes from its opcode).
std::vector<uint8_t> DirectBits(uint16_t componentSize) {
  std::vector<uint8_t> op(2 + 38 + 2 + 60, 0);
  op[0] = 0x00, op[1] = 0x9A;
  op[38] = uint8_t(componentSize >> 8);
  op[39] = uint8_t(componentSize);
  return op;
}

Handle ToHandle(const std::vector<uint8_t>& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

TEST(FixPICTBeforeDrawing, DirectComponentSizeIsClampedTo8OnlyInAWellFormedPicture) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t depthAt;
    uint16_t expected;
  };
  const size_t depthAt = 40 + 4 + 8 + 38;  // clip opcode and region, then DirectBitsRect
  auto edited = [](std::vector<uint8_t> v, size_t at, uint8_t value) {
    v[at] = value;
    return v;
  };
  std::vector<uint8_t> padded{0};  // an odd region size: the next opcode starts one byte later
  std::vector<uint8_t> direct = DirectBits(24);
  padded.insert(padded.end(), direct.begin(), direct.end());
  std::vector<uint8_t> secondClip{0x00, 0x01, 0x00, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> twoClips = secondClip;
  twoClips.insert(twoClips.end(), direct.begin(), direct.end());
  std::vector<uint8_t> threeClips = secondClip;
  threeClips.insert(threeClips.end(), twoClips.begin(), twoClips.end());
  std::vector<uint8_t> cut = Picture(DirectBits(32), 60);
  cut.resize(42 + 60 + 38 + 1);  // more than 100 bytes, but the depth field runs past the end
  std::vector<uint8_t> hugeClip = edited(edited(Picture(DirectBits(32)), 42, 0xFF), 43, 0xF0);
  const std::vector<Case> cases = {
      {"32 bits", Picture(DirectBits(32)), depthAt, 8},
      {"16 bits", Picture(DirectBits(16)), depthAt, 8},
      {"8 bits", Picture(DirectBits(8)), depthAt, 8},
      {"1 bit", Picture(DirectBits(1)), depthAt, 1},
      {"two clip regions", Picture(twoClips), depthAt + 12, 8},
      {"three clip regions", Picture(threeClips), depthAt + 24, 24},
      {"larger clip", Picture(DirectBits(32), 28), depthAt + 18, 8},
      {"odd clip size", Picture(padded, 11), depthAt + 2, 8},
      {"version 1", edited(Picture(DirectBits(32)), 13, 0x01), depthAt, 32},
      {"no clip first", edited(Picture(DirectBits(32)), 41, 0x03), depthAt, 32},
      {"other opcode", edited(Picture(DirectBits(32)), 53, 0x98), depthAt, 32},
      {"pixel size left alone", edited(Picture(DirectBits(8)), depthAt - 3, 32), depthAt - 4, 32},
      {"clip past the end", hugeClip, 0, 0},
      {"depth past the end", cut, 0, 0},
  };
  for (const Case& c : cases) {
    Handle h = ToHandle(c.bytes);
    HLock(h);
    SInt8 before = HGetState(h);
    FixPICTBeforeDrawing(h);
    EXPECT_EQ(HGetState(h), before) << c.what;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(*h);
    if (c.depthAt != 0) {
      EXPECT_EQ(uint16_t(p[c.depthAt] << 8 | p[c.depthAt + 1]), c.expected) << c.what;
    } else {
      EXPECT_EQ(0, std::memcmp(p, c.bytes.data(), c.bytes.size())) << c.what;
    }
    DisposeHandle(h);
  }
  // 100 bytes or less, and null, are left alone.
  std::vector<uint8_t> small = Picture(DirectBits(32));
  small.resize(100);
  Handle h = ToHandle(small);
  FixPICTBeforeDrawing(h);
  EXPECT_EQ(0, std::memcmp(*h, small.data(), small.size()));
  DisposeHandle(h);
  FixPICTBeforeDrawing(nullptr);
}

}  // namespace
}  // namespace oldmosa
