// Handle BLOBs, the string-or-handle holder, event conversions, resource forks of framework
// files and the conversions between the two libraries.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/base/files/VFile.h"
#include "core/base/files/VFolder.h"
#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "core/base/values/VArrayNumeric.h"
#include "core/base/values/VArrayString.h"
#include "core/base/values/VBigLong.h"
#include "core/base/values/VScalarValues.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VPtrStream.h"
#include "resources/glue/Conversions.h"
#include "resources/glue/EventConversions.h"
#include "resources/glue/LibraryConversions.h"
#include "resources/glue/VBlobWithMacHandle.h"

namespace {

Handle HandleOf(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}
std::string Bytes(Handle h) { return h == nullptr ? "<none>" : std::string(*h, size_t(GetHandleSize(h))); }
std::string BlobBytes(const mosa::VBlob& blob) {
  std::string out(size_t(blob.GetSize()), '\0');
  if (!out.empty()) blob.GetData(out.data(), int64_t(out.size()), 0);
  return out;
}

TEST(BlobWithMacHandle, FlatAndStreamFormsKeepTheBytes) {
  mosa::StErrorContextInstaller errors(false);
  VBlobWithMacHandle blob(HandleOf("hello"));
  EXPECT_FALSE(blob.IsNull());
  ASSERT_EQ(blob.GetSpace(), 9);
  std::string flat(9, '\0');
  EXPECT_EQ(blob.WriteToPtr(flat.data()), flat.data() + 9);
  VBlobWithMacHandle loaded;
  EXPECT_TRUE(loaded.IsNull());
  EXPECT_EQ(loaded.LoadFromPtr(flat.data(), flat.data() + 9), flat.data() + 9);
  EXPECT_EQ(BlobBytes(loaded), "hello");
  EXPECT_FALSE(loaded.IsNull());
  // A length that promises more bytes than there are loads nothing.
  EXPECT_EQ(loaded.LoadFromPtr(flat.data(), flat.data() + 8), nullptr);

  VBlobWithMacHandle empty;
  EXPECT_EQ(empty.GetSpace(), 4);
  int32_t length = -1;
  empty.WriteToPtr(&length);
  EXPECT_EQ(length, 0);

  mosa::VPtrStream stream;
  ASSERT_EQ(stream.OpenWriting(), mosa::VE_OK);
  ASSERT_EQ(blob.WriteToStream(&stream), mosa::VE_OK);
  stream.CloseWriting();
  ASSERT_EQ(stream.OpenReading(), mosa::VE_OK);
  VBlobWithMacHandle read;
  ASSERT_EQ(read.ReadFromStream(&stream), mosa::VE_OK);
  EXPECT_EQ(BlobBytes(read), "hello");
  stream.CloseReading();

  std::unique_ptr<mosa::VValue> clone(blob.Clone());
  EXPECT_EQ(BlobBytes(static_cast<VBlobWithMacHandle&>(*clone)), "hello");
  EXPECT_NE(static_cast<VBlobWithMacHandle&>(*clone).GetHandle(), blob.GetHandle());
}

TEST(BlobWithMacHandle, DataAccessAndAssignment) {
  mosa::StErrorContextInstaller errors(false);
  VBlobWithMacHandle blob;
  EXPECT_EQ(blob.SetSize(0), mosa::VE_OK);  // no handle, size 0: nothing
  EXPECT_EQ(blob.GetHandle(), nullptr);
  ASSERT_EQ(blob.PutData("abc", 3, 2), mosa::VE_OK);  // a new handle of offset + n bytes
  EXPECT_EQ(blob.GetSize(), 5);
  char buffer[8] = {};
  int64_t read = -1;
  EXPECT_EQ(blob.GetData(buffer, 8, 2, &read), mosa::VE_MOSA_STREAM_EOF);
  EXPECT_EQ(read, 3);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  EXPECT_EQ(blob.GetData(buffer, 1, 5, &read), mosa::VE_MOSA_STREAM_EOF);  // at the end: none
  EXPECT_EQ(read, 0);
  EXPECT_EQ(blob.GetLong(), 0);
  EXPECT_FALSE(blob.CanBeEvaluated());

  VBlobWithMacHandle other(HandleOf("xyz"));
  EXPECT_TRUE(blob.Assign(other));
  EXPECT_EQ(BlobBytes(blob), "xyz");
  EXPECT_FALSE(blob.Assign(mosa::VLong(3)));  // only from another handle BLOB
  EXPECT_EQ(BlobBytes(blob), "xyz");
}

TEST(StringOrBlob, HoldsOneOrTheOther) {
  auto* holder = new VStringOrBlob();
  holder->SetString(mosa::VString(u"e\u0301"));  // composed on the way in
  holder->AppendString(mosa::VString("x"));
  mosa::VString text("kept");
  holder->GetString(text);
  EXPECT_EQ(text, mosa::VString(u"\u00E9x"));
  Handle h = nullptr;
  holder->GetHandle(h);
  EXPECT_EQ(h, nullptr);  // a string is held

  holder->SetString(mosa::VString("\n\taGVsbG8="));
  Handle decoded = holder->DecodeBase64();
  EXPECT_EQ(Bytes(decoded), "hello");
  DisposeHandle(decoded);

  Handle source = HandleOf("data");
  holder->SetHandle(source);
  EXPECT_FALSE(holder->HoldsString());
  holder->GetHandle(h);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, source);  // a copy
  text = mosa::VString("kept");
  holder->GetString(text);
  EXPECT_EQ(text, mosa::VString("kept"));
  Handle detached = HandleOf("old");
  holder->DetachHandle(detached);
  EXPECT_EQ(Bytes(detached), "data");
  holder->GetHandle(h);
  EXPECT_EQ(h, nullptr);  // cleared
  Handle empty = holder->DecodeBase64();
  EXPECT_EQ(GetHandleSize(empty), 0);
  DisposeHandle(empty);
  DisposeHandle(detached);
  DisposeHandle(source);
  holder->Release();
}

TEST(EventConversions, RecordsClicksAndKeySwitches) {
  struct KeyCase {
    EventKind kind;
    uint32_t message;
    int32_t keyCode;
    const char* text;
    bool repeat;
  };
  const KeyCase keys[] = {
      {keyDown, 0x7A10, 112, "\x10", false},  // F1
      {keyDown, 0x0041, 0, "a", false},       // a single capital is lowered
      {autoKey, 0x7E1E, 38, "\x1e", true},    // up arrow, repeated
      {updateEvt, 0x0041, -1, "", false},     // no key event
  };
  for (const KeyCase& c : keys) {
    EventRecord record{c.kind, c.message, 0, {0, 0}, shiftKey};
    auto event = KeyRecordToKeyEvent(record);
    if (c.keyCode < 0) {
      EXPECT_EQ(event, nullptr);
      continue;
    }
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->keyCode, c.keyCode);
    EXPECT_EQ(event->text.ToUTF8(), c.text);
    EXPECT_EQ(event->modifiers, mosa::MODIFIER_SHIFT);
    EXPECT_EQ(event->isRepeat, c.repeat);
  }

  EventRecord up{keyDown, 0x7E1E, 0, {0, 0}, 0};
  auto keySwitch = EventToKeySwitch(up);
  ASSERT_NE(keySwitch, nullptr);
  EXPECT_EQ(keySwitch->GetKeyCode(), oldmosa::kKeyTypeUpArrow);
  EXPECT_EQ(KeySwitchToKeyEvent(*keySwitch).keyCode, 38);
  oldmosa::VKeySwitch letter(u'q', 'Q', true);
  mosa::VKeyEvent fromLetter = KeySwitchToKeyEvent(letter);
  EXPECT_EQ(fromLetter.text.ToUTF8(), "q");
  EXPECT_EQ(fromLetter.modifiers, mosa::MODIFIER_COMMAND);

  EventRecord click{mouseDown, 0, 0, {20, 10}, optionKey};
  auto mouse = MouseRecordToMouseEvent(click);
  ASSERT_NE(mouse, nullptr);
  EXPECT_EQ(mouse->x, 10);
  EXPECT_EQ(mouse->y, 20);
  EXPECT_EQ(MouseEventToMacModifiers(*mouse), optionKey);
  mouse->modifiers |= mosa::MODIFIER_CONTROL;
  EXPECT_EQ(MouseEventToMacModifiers(*mouse), optionKey | controlKey);
  mosa::VMouseEvent contextual;
  contextual.contextual = true;
  EXPECT_EQ(MouseEventToMacModifiers(contextual), controlKey);
  EXPECT_NE(MouseEventToClic(*mouse, 3, 4), nullptr);
  mouse->kind = mosa::VMouseEvent::kMouseMoved;
  EXPECT_EQ(MouseEventToClic(*mouse, 3, 4), nullptr);  // a move gives no click

  EXPECT_EQ(CurrentEventToMouseEvent(), nullptr);  // no current event
  oldmosa::CurrentToolboxEvent current;
  current.kind = mouseUp;
  current.record = click;
  oldmosa::SetCurrentToolboxEvent(&current);
  auto currentMouse = CurrentEventToMouseEvent();
  EXPECT_EQ(CurrentEventToKeyEvent(), nullptr);
  EXPECT_EQ(CurrentEventToWheelEvent(), nullptr);
  current.kind = 39;
  current.record.message = 0x1FFFD;  // horizontal, -3
  auto wheel = CurrentEventToWheelEvent();
  oldmosa::SetCurrentToolboxEvent(nullptr);
  ASSERT_NE(currentMouse, nullptr);
  EXPECT_EQ(currentMouse->kind, mosa::VMouseEvent::kMouseUp);
  ASSERT_NE(wheel, nullptr);
  EXPECT_EQ(wheel->delta, -3);
  EXPECT_TRUE(wheel->horizontal);
}

class ResourceForkTest : public TempFolderTest {};

TEST_F(ResourceForkTest, OpensTheResourceForkOrTheDataFork) {
  int16_t refNum = 7;
  bool open = true;
  EXPECT_EQ(OpenResourceFork(nullptr, fsRdPerm, &refNum, &open), -199);
  EXPECT_EQ(refNum, -1);
  EXPECT_EQ(CreateResourceFork(nullptr, false), noErr);
  mosa::VFile missing(mosa::VFilePath(Path("missing")));
  EXPECT_EQ(OpenResourceFork(&missing, fsRdPerm, &refNum, &open), -43);
  EXPECT_EQ(refNum, -1);
  EXPECT_FALSE(open);
  EXPECT_EQ(CreateResourceFork(&missing, false), -43);
  FSSpec spec{};
  EXPECT_FALSE(GetFileFSSpec(&missing, &spec));

  // Resources in the data fork.
  HFSUniStr255 dataFork;
  FSGetDataForkName(&dataFork);
  const std::u16string name = u"flat.rsrc";
  FSRef ref{};
  ASSERT_EQ(FSCreateResourceFile(&dirRef_, name.size(), reinterpret_cast<const UniChar*>(name.data()), 0, nullptr,
                                 dataFork.length, dataFork.unicode, &ref, nullptr),
            noErr);
  mosa::VFile flat(mosa::VFilePath(Path("flat.rsrc")));
  ASSERT_EQ(OpenResourceFork(&flat, fsRdWrPerm, &refNum, &open), noErr);
  EXPECT_NE(refNum, -1);
  EXPECT_FALSE(open);
  Handle h = HandleOf("x");
  UseResFile(refNum);
  AddResource(h, MacFourCC("TEST"), 128, nullptr);
  CloseResFile(refNum);
  EXPECT_TRUE(GetFileFSSpec(&flat, &spec));

  // A new resource fork on a plain file, then opened as that fork.
  WriteFile(Path("plain"), "data bytes");
  mosa::VFile plain(mosa::VFilePath(Path("plain")));
  ASSERT_EQ(CreateResourceFork(&plain, false), noErr);
  ASSERT_EQ(OpenResourceFork(&plain, fsRdPerm, &refNum, &open), noErr);
  EXPECT_NE(refNum, -1);
  int16_t again = -1;
  EXPECT_EQ(OpenResourceFork(&plain, 0, &again, &open), noErr);
  EXPECT_TRUE(open);  // already open: the same file
  EXPECT_EQ(again, refNum);
  CloseResFile(refNum);
  EXPECT_EQ(ReadFile(Path("plain")), "data bytes");
}

TEST_F(ResourceForkTest, FilesAndFoldersBetweenTheLibraries) {
  WriteFile(Path("a.txt"), "a");
  mosa::VFile file(mosa::VFilePath(Path("a.txt")));
  std::unique_ptr<oldmosa::VFile> old(FileToOldFile(file));
  ASSERT_NE(old, nullptr);
  EXPECT_TRUE(old->Exists());
  std::unique_ptr<mosa::VFile> back(OldFileToFile(*old));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->GetPath().GetPosixPath(), Path("a.txt"));

  mosa::VFolder folder(mosa::VFilePath(dir_, true));
  std::unique_ptr<oldmosa::VFolder> oldFolder(FolderToOldFolder(folder));
  ASSERT_NE(oldFolder, nullptr);
  EXPECT_TRUE(oldFolder->Exists());
  std::unique_ptr<mosa::VFolder> folderBack(OldFolderToFolder(*oldFolder));
  ASSERT_NE(folderBack, nullptr);
  EXPECT_EQ(folderBack->GetPath().GetPosixPath(), dir_ + "/");

  // A file that does not exist yet goes by its path.
  mosa::VFile later(mosa::VFilePath(Path("later.txt")));
  std::unique_ptr<oldmosa::VFile> oldLater(FileToOldFile(later));
  ASSERT_NE(oldLater, nullptr);
  EXPECT_FALSE(oldLater->Exists());
  std::unique_ptr<mosa::VFile> laterBack(OldFileToFile(*oldLater));
  ASSERT_NE(laterBack, nullptr);
  EXPECT_EQ(laterBack->GetPath().GetPosixPath(), Path("later.txt"));
}

TEST(LibraryConversions, ValuesBothWays) {
  oldmosa::VLong oldLong(42);
  oldmosa::VHour oldHour(90);
  oldmosa::VDate oldDate(oldmosa::VDayMonthYear{17, 12, 2026});
  oldmosa::VText oldText;
  oldmosa::SetClassicValueFromVString(oldText, mosa::VString("text"));
  oldmosa::VBlob oldBlob("abc", 3);
  oldmosa::VEmpty oldEmpty;

  std::unique_ptr<mosa::VValue> v(OldValueToValue(oldLong));
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(static_cast<mosa::VValueSingle&>(*v).GetLong(), 42);
  v.reset(OldValueToValue(oldHour));
  ASSERT_EQ(v->GetValueKind(), mosa::VK_DURATION);
  EXPECT_EQ(static_cast<mosa::VDuration&>(*v).ConvertToMilliseconds(), 90000);
  v.reset(OldValueToValue(oldDate));
  ASSERT_EQ(v->GetValueKind(), mosa::VK_TIME);
  int32_t y, mo, d, h, mi, s, ms;
  static_cast<mosa::VTime&>(*v).GetUTCTime(y, mo, d, h, mi, s, ms);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20261217);
  v.reset(OldValueToValue(oldText));
  ASSERT_EQ(v->GetValueKind(), mosa::VK_STRING);
  EXPECT_EQ(static_cast<mosa::VString&>(*v).ToUTF8(), "text");
  v.reset(OldValueToValue(oldBlob));
  ASSERT_EQ(v->GetValueKind(), mosa::VK_BLOB);
  EXPECT_EQ(BlobBytes(static_cast<mosa::VBlob&>(*v)), "abc");
  v.reset(OldValueToValue(oldEmpty));
  EXPECT_EQ(v->GetValueKind(), mosa::VK_EMPTY);

  std::unique_ptr<oldmosa::VValue> o(ValueToOldValue(mosa::VLong8(int64_t(1) << 40), false));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->GetLong8(-1), int64_t(1) << 40);
  EXPECT_FALSE(o->IsNull(-1));
  o.reset(ValueToOldValue(mosa::VDuration(90500), false));
  EXPECT_EQ(o->GetHour(-1), 90);
  mosa::VTime moment;
  moment.FromUTCTime(2026, 12, 17, 23, 0);
  o.reset(ValueToOldValue(moment, false));
  oldmosa::VDayMonthYear date;
  o->GetDate(date, -1);
  EXPECT_EQ(date.year * 10000 + date.month * 100 + date.day, 20261217);
  o.reset(ValueToOldValue(mosa::VTime(), false));  // a null moment: the zero date
  o->GetDate(date, -1);
  EXPECT_EQ(date.day + date.month + date.year, 0);
  o.reset(ValueToOldValue(mosa::VString("abc"), false));
  mosa::VString units;
  oldmosa::VStringFromClassicText(static_cast<oldmosa::VString&>(*o), units);
  EXPECT_EQ(units.ToUTF8(), "abc");
  mosa::VBlobWithPtr blob("x", 1, true);
  EXPECT_EQ(ValueToOldValue(blob, false), nullptr);  // no older kind for it

  mosa::VTime local;
  DateAndTimeToTime(oldmosa::VDayMonthYear{2, 1, 2020}, 3 * 3600 + 4 * 60 + 5, local);
  local.GetLocalTime(y, mo, d, h, mi, s, ms);
  EXPECT_EQ((std::vector<int32_t>{y, mo, d, h, mi, s, ms}), (std::vector<int32_t>{2020, 1, 2, 3, 4, 5, 0}));
}

TEST(LibraryConversions, ArraysColoursAndCodes) {
  oldmosa::VArrayLong longs;
  EXPECT_EQ(CopyLongsToOldArray({1, 2}, longs, false), 2);
  EXPECT_EQ(CopyLongsToOldArray({3}, longs, true), 3);
  EXPECT_EQ(CopyLongsToOldArray({4}, longs, false), 1);
  EXPECT_EQ(longs.GetLong(1), 4);
  oldmosa::VArrayString texts;
  EXPECT_EQ(CopyStringsToOldArray({mosa::VString("a"), mosa::VString("b")}, texts, false), 2);
  std::vector<mosa::VString> back{mosa::VString("old")};
  EXPECT_EQ(CopyOldArrayToStrings(texts, back, true), 3);
  EXPECT_EQ(back[2].ToUTF8(), "b");
  EXPECT_EQ(CopyOldArrayToStrings(texts, back, false), 2);

  mosa::VColor c = RGBColorToVColor(RGBColor{0x1234, 0xFF80, 0x0001});
  EXPECT_EQ((std::vector<int>{c.red, c.green, c.blue, c.alpha}), (std::vector<int>{0x34, 0x80, 0x01, 255}));
  RGBColor rgb = VColorToRGBColor(c);
  EXPECT_EQ(rgb.green, 0x8080);

  struct RightToLeftHost : oldmosa::IToolboxHost {
    bool rtl = false, ignore = false;
    bool IsRightToLeftInterface() override { return rtl; }
    bool IgnoreRightToLeft() override { return ignore; }
  } host;
  oldmosa::SetToolboxHost(&host);
  struct Case {
    int32_t code;
    bool useDefault, rtl, ignore;
    int32_t expected;
  };
  const Case cases[] = {{8, false, false, false, 0}, {10, true, false, false, 0}, {9, false, false, false, 2},
                        {11, false, false, false, 1}, {3, false, true, false, 4},  {3, true, false, false, 0},
                        {3, true, true, false, 2},    {3, true, true, true, 0}};
  for (const Case& k : cases) {
    host.rtl = k.rtl;
    host.ignore = k.ignore;
    EXPECT_EQ(OldAlignmentToFramework(k.code, k.useDefault), k.expected) << k.code << k.useDefault << k.rtl;
  }
  oldmosa::SetToolboxHost(nullptr);

  mosa::VString text("x");
  GetIndexedStringOrDefault(30999, 1, text, "fallback");
  EXPECT_EQ(text.ToUTF8(), "fallback");
  GetIndexedStringOrDefault(30999, 1, text, nullptr);
  EXPECT_TRUE(text.IsEmpty());

  EXPECT_EQ(GetFontNumberFromName(mosa::VString("Times")), 20);
  EXPECT_EQ(GetFontNumberFromName(mosa::VString()), 0);
  mosa::VString fontName;
  GetFontNameFromNumber(22, fontName, false);
  EXPECT_EQ(fontName.ToUTF8(), "Courier");
  GetFontNameFromNumber(1, fontName, true);
  EXPECT_EQ(fontName.ToUTF8(), "Geneva");

  mosa::VRect r = ClassicRectToVRect(oldmosa::VRect(5, 6, 70, 80));
  EXPECT_EQ((std::vector<float>{r.x, r.y, r.width, r.height}), (std::vector<float>{5, 6, 70, 80}));
  RgnHandle region = NewRgn();
  VRectToRegion(mosa::VRect{20, 10, 30, 20}, region);
  Rect bounds{};
  GetRegionBounds(region, &bounds);
  EXPECT_EQ((std::vector<int>{bounds.top, bounds.left, bounds.bottom, bounds.right}), (std::vector<int>{10, 20, 30, 50}));
  DisposeRgn(region);
  VRectToRegion(r, nullptr);  // nothing without a region

  mosa::VBlobWithPtr empty;
  EXPECT_EQ(BlobToPicture(empty), nullptr);
  mosa::VBlobWithPtr garbage("not a picture", 13, true);
  EXPECT_EQ(BlobToPicture(garbage), nullptr);
  // A version 2 PICT of 30 by 20 holding only the end opcode.
  const uint8_t pict[] = {0, 16, 0, 0, 0, 0, 0, 20, 0, 30, 0x00, 0x11, 0x02, 0xFF, 0x00, 0xFF};
  VBlobWithMacHandle pictBlob;
  pictBlob.PutData(pict, sizeof pict, 0);
  std::unique_ptr<mosa::VPicture> picture(BlobToPicture(pictBlob));
  ASSERT_NE(picture, nullptr);
  EXPECT_FALSE(picture->IsNull());
}

}  // namespace
