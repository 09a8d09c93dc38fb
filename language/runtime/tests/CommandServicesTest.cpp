// Date-time records, byte-order marks, field value kinds and the listed windows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "language/runtime/CommandServices.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrorHost.h"
#include "core/base/system/StructureServices.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/windows/MacWindows.h"
#include "platform/wm/WindowServer.h"

using namespace runtime_test;

namespace {

class CommandServicesTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = std::make_unique<calcblock>(fContext, nullptr, -1, nullptr);
  }
  void TearDown() override {
    fBlock.reset();
    fContext->Release();
    fDatabase.root->Release();
    RuntimeTest::TearDown();
  }
  CommandCallBlock Call(ValueCell& cell) {
    fPointer = &cell;
    CommandCallBlock call;
    call.block = fBlock.get();
    call.parameters = &fPointer;
    call.count = 1;
    return call;
  }
  FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
  std::unique_ptr<calcblock> fBlock;
  ValueCell* fPointer = nullptr;
};

TEST_F(CommandServicesTest, TimeAndDateParametersFillTheirPartOfTheRecord) {
  ValueCell time;
  time.SetKind(kValueTime);
  time.longint.value = 3725;
  DateTimeRecord record{2001, 2, 3, 9, 9, 9, 4};
  TimeParameterToRecord(Call(time), 1, record);
  EXPECT_EQ(record.hour, 1);
  EXPECT_EQ(record.minute, 2);
  EXPECT_EQ(record.second, 5);
  EXPECT_EQ(record.year, 2001);
  EXPECT_EQ(record.dayOfWeek, 4);

  ValueCell date;
  date.SetKind(kValueDate);
  date.date.value = DateValue{28, 2, 2024};
  DateParameterToRecord(Call(date), 1, record);
  EXPECT_EQ(record.year, 2024);
  EXPECT_EQ(record.month, 2);
  EXPECT_EQ(record.day, 28);
  EXPECT_EQ(record.hour, 1);  // untouched
}

TEST_F(CommandServicesTest, RecordAndTimeRoundTrip) {
  const DateTimeRecord record{2024, 2, 29, 13, 14, 15, 0};
  mosa::VTime time;
  DateTimeRecordToVTime(record, time);
  DateTimeRecord back{};
  VTimeToDateTimeRecord(time, back);
  EXPECT_EQ(back.year, 2024);
  EXPECT_EQ(back.month, 2);
  EXPECT_EQ(back.day, 29);
  EXPECT_EQ(back.hour, 13);
  EXPECT_EQ(back.minute, 14);
  EXPECT_EQ(back.second, 15);
  EXPECT_EQ(back.dayOfWeek, 5);  // a Thursday, Sunday being 1
}

TEST(CommandTextServicesTest, ByteOrderMarksOnlyForUnicodeSets) {
  const uint8_t utf8[] = {0xEF, 0xBB, 0xBF, 'a'};
  const uint8_t utf16le[] = {0xFF, 0xFE, 'a', 0};
  struct Case {
    mosa::CharSet asked;
    const uint8_t* bytes;
    size_t length;
    size_t answer;
    mosa::CharSet after;
  } cases[] = {
      {mosa::VTC_UTF_8, utf8, 4, 3, mosa::VTC_UTF_8},
      {mosa::VTC_UTF_16_BIGENDIAN, utf16le, 4, 2, mosa::VTC_UTF_16_SMALLENDIAN},
      {mosa::VTC_UNKNOWN, utf8, 4, 0, mosa::VTC_UNKNOWN},  // not examined
      {mosa::VTC_MacOSAnsi, utf16le, 4, 0, mosa::VTC_MacOSAnsi},
  };
  for (const Case& c : cases) {
    mosa::CharSet set = c.asked;
    EXPECT_EQ(ParseTextBOM(set, c.bytes, c.length), c.answer) << int(c.asked);
    EXPECT_EQ(set, c.after) << int(c.asked);
  }
}

TEST(CommandTextServicesTest, FieldValueKinds) {
  struct Case {
    uint8_t type;
    int32_t alpha;
    bool unicode;
    uint8_t kind;
    int32_t width;
  } cases[] = {
      {kValueString, 0, false, kValueFixedString, 32}, {kValueString, 0, true, kValueUnicode, 0},
      {kValueString, 20, false, kValueFixedString, 20}, {kValueText, 0, false, kValueText, 0},
      {kValueText, 0, true, kValueUnicode, 0},         {35, 0, false, kValueReal, 0},
      {kValueReal, 0, true, kValueReal, 0},            {kValueDate, 0, true, kValueDate, 0},
  };
  for (const Case& c : cases) {
    int32_t width = -1;
    EXPECT_EQ(ValueKindOfFieldType(c.type, c.alpha, c.unicode, width), c.kind) << int(c.type) << c.unicode;
    EXPECT_EQ(width, c.width) << int(c.type) << c.unicode;
  }
}

// The value kinds of real fields of an engine table: Code is an alpha field of length 20.
TEST_F(CommandServicesTest, FieldValueKindsOfRealFields) {
  std::string folder = ::testing::TempDir() + "/fieldkinds-XXXXXX";
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  {
    mosa::VRefPtr<dbmg::CDBZkManager> manager(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    mosa::VRefPtr<dbmg::CDBZkBase> base(manager->CreateBase(folder + "/s.ZkB", 0, nullptr, &err));
    ASSERT_TRUE(base) << err;
    mosa::VRefPtr<dbmg::CDBZkTable> table(base->CreateTable(u"Things", &err));
    ASSERT_TRUE(table);
    for (auto [name, kind, width] : {std::tuple{u"Code", mosa::VK_STRING, 20}, std::tuple{u"Note", mosa::VK_TEXT, 0},
                                     std::tuple{u"Price", mosa::VK_REAL, 0}}) {
      ASSERT_TRUE(mosa::VRefPtr<dbmg::CDBZkField>(table->AddField(name, kind, width, 0, &err))) << err;
    }
    oldmosa::VDBZkTableProxy proxy(table.Get());

    FakeDatabase unicodeDatabase{"unicode"};
    unicodeDatabase.unicode = true;
    VDBLanguageContext* unicodeContext = MakeContext(MakeRoot(unicodeDatabase));
    ASSERT_NE(unicodeContext, nullptr);
    const struct {
      int16_t field;
      bool unicode;
      uint8_t kind;
      int32_t width;
    } cases[] = {{1, false, kValueFixedString, 20}, {1, true, kValueUnicode, 0}, {2, false, kValueText, 0},
                 {2, true, kValueUnicode, 0},         {3, false, kValueReal, 0},   {3, true, kValueReal, 0}};
    for (const auto& c : cases) {
      int32_t width = -1;
      EXPECT_EQ(GetFieldValueKind(c.unicode ? unicodeContext : fContext, &proxy, c.field, width), c.kind)
          << c.field << c.unicode;
      EXPECT_EQ(width, c.width) << c.field << c.unicode;
    }
    unicodeContext->Release();
    unicodeDatabase.root->Release();
    base->CloseBase(true);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

TEST(CommandWindowServicesTest, ListedWindowsAndTheirReferences) {
  wm::WindowServer::shared().reset();
  Rect bounds{50, 50, 150, 250};
  WindowRef first = nullptr, second = nullptr, helper = nullptr;
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &first), noErr);
  ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &second), noErr);
  const bool made9 = CreateNewWindow(WindowClass(9), kWindowNoAttributes, &bounds, &helper) == noErr;
  std::vector<WindowRef> walked;
  WindowRef cursor = nullptr;
  for (WindowRef w = GetFirstListedWindow(cursor); w != nullptr && walked.size() < 10; w = GetNextListedWindow(cursor)) {
    walked.push_back(w);
  }
  EXPECT_EQ(walked.size(), 2u);
  for (WindowRef w : {first, second}) {
    EXPECT_TRUE(IsListedWindow(w));
    const int32_t reference = WindowRefFromWindow(w);
    EXPECT_NE(reference, 0);
    EXPECT_EQ(WindowFromWindowRef(reference), w);
  }
  if (made9) {
    EXPECT_FALSE(IsListedWindow(helper));
    DisposeWindow(helper);
  }
  DisposeWindow(first);
  EXPECT_FALSE(IsListedWindow(first));
  EXPECT_EQ(WindowFromWindowRef(0), nullptr);
  EXPECT_EQ(WindowRefFromWindow(nullptr), 0);
  DisposeWindow(second);
  wm::WindowServer::shared().reset();
}

}  // namespace
