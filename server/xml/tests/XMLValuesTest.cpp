// Values to and from XML text, the option commands and element paths.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "platform/mac/memory/MacMemory.h"
#include "server/xml/XMLMgr.h"
#include "server/xml/XMLValues.h"

using namespace runtime_test;

namespace {

class XmlQuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

ValueCell XmlCell(uint8_t kind) {
  ValueCell c;
  InitValueCell(kind, 0, c);
  return c;
}

ValueCell XmlRead(const char* text, uint8_t kind) {
  ValueCell c = XmlCell(kind);
  XMLTextToValueCell(mosa::VString(text), c);
  return c;
}

class XmlValuesTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = std::make_unique<calcblock>(fContext, nullptr, -1, nullptr);
    InstallXMLValueCommands();
    XMLMgr::CreateInstance();
  }
  void TearDown() override {
    XMLMgr::DeleteInstance();
    ClearCommandImplementations();
    fBlock.reset();
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    RuntimeTest::TearDown();
  }
  CommandCallBlock Call(int32_t number, std::vector<ValueCell*> parameters) {
    fParameters = std::move(parameters);
    CommandCallBlock call;
    call.block = fBlock.get();
    call.parameters = fParameters.data();
    call.count = int32_t(fParameters.size());
    call.number = number;
    return call;
  }
  int16_t Raised() { return ResolvePendingErrors(fBlock.get()); }

  XmlQuietErrors fQuiet;
  FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
  std::unique_ptr<calcblock> fBlock;
  std::vector<ValueCell*> fParameters;
};

TEST_F(XmlValuesTest, NumbersScanDigitsElseGoThroughTheRealConversion) {
  struct Case {
    const char* text;
    double real;
    int32_t longValue;
  } cases[] = {{"12", 12, 12},     {"-12", -12, -12}, {"3,5", 3.5, 3},  {"3.5", 3.5, 3}, {"", 0, 0},
               {"1-2", 1, 1},      {"+12", 12, 12},   {" 12", 12, 12},  {"-2.7", -2.7, -2}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(XmlRead(c.text, kValueReal).real.value, c.real) << c.text;
    EXPECT_EQ(XmlRead(c.text, kValueLong).longint.value, c.longValue) << c.text;
  }
  EXPECT_EQ(XmlRead("65537", kValueInteger).integer.value, 1);  // the low 16 bits
  EXPECT_EQ(XmlRead("4294967297", kValueLong).longint.value, 1);
  EXPECT_EQ(XmlRead("9223372036854775807", kValueLong8).long8.value, INT64_MAX);
}

TEST_F(XmlValuesTest, DatesKeepTheWrittenDayTimesAndBooleans) {
  for (const char* text : {"2009-05-01T23:30:00+02:00", "2009-05-01", "2009-05-01-05:00", "2009-05-01T23:30:00Z"}) {
    DateValue d = XmlRead(text, kValueDate).date.value;
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 20090501) << text;
  }
  EXPECT_EQ(XmlRead("PT1H", kValueTime).longint.value, 3600);
  EXPECT_EQ(XmlRead("01:02:03", kValueTime).longint.value, 3723);
  struct BoolCase {
    const char* text;
    bool value;
  } bools[] = {{"true", true}, {"1", true}, {"vrai", true}, {"false", false}, {"faux", false}, {"yes", false}};
  for (const BoolCase& b : bools) EXPECT_EQ(XmlRead(b.text, kValueBoolean).boolean.value != 0, b.value) << b.text;
}

TEST_F(XmlValuesTest, BlobsDecodeBase64ElseKeepTheTextWithAZero) {
  ValueCell decoded = XmlRead("data:;base64,AAEC", kValueBlob);
  ASSERT_EQ(decoded.blob.size, 3);
  EXPECT_EQ(std::memcmp(*decoded.blob.handle, "\0\1\2", 3), 0);
  ClearValueCell(decoded);
  ValueCell raw = XmlRead("not base64 é!", kValueBlob);
  std::string expected("not base64 \xC3\xA9!", 14);
  ASSERT_EQ(raw.blob.size, int32_t(expected.size() + 1));
  EXPECT_EQ(std::string(*raw.blob.handle, size_t(raw.blob.size)), expected + std::string(1, '\0'));

  // And back: Base64, with the data prefix when both allow it.
  VXMLSettings settings;
  mosa::VString out;
  ASSERT_TRUE(ValueCellToXMLText(raw, out, true, settings, false));
  settings.fDataURIPrefix = true;
  mosa::VString prefixed;
  ASSERT_TRUE(ValueCellToXMLText(raw, prefixed, true, settings, false));
  EXPECT_EQ(prefixed.ToUTF8(), "data:;base64," + out.ToUTF8());
  ValueCell back = XmlRead(prefixed.ToUTF8().c_str(), kValueBlob);
  EXPECT_EQ(std::string(*back.blob.handle, size_t(back.blob.size)), expected + std::string(1, '\0'));
  ClearValueCell(back);
  ClearValueCell(raw);
}

TEST_F(XmlValuesTest, WritingFollowsTheEncodingsAndReadsBack) {
  VXMLSettings settings;
  ValueCell date = XmlCell(kValueDate);
  date.date.value = DateValue{1, 5, 2009};
  ValueCell time = XmlCell(kValueTime);
  time.longint.value = 3723;
  mosa::VString out;
  for (int32_t encoding = 1; encoding <= 5; ++encoding) {
    settings.fDateEncoding = settings.fTimeEncoding = encoding;
    ASSERT_TRUE(ValueCellToXMLText(date, out, false, settings, false));
    DateValue d = XmlRead(out.ToUTF8().c_str(), kValueDate).date.value;
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, 20090501) << encoding << " " << out.ToUTF8();
    ASSERT_TRUE(ValueCellToXMLText(time, out, false, settings, false));
    EXPECT_EQ(XmlRead(out.ToUTF8().c_str(), kValueTime).longint.value, 3723) << encoding << " " << out.ToUTF8();
  }
  settings.fDateEncoding = 0;
  settings.fTimeEncoding = 6;
  ASSERT_TRUE(ValueCellToXMLText(date, out, false, settings, false));
  EXPECT_EQ(out.ToUTF8(), "0000-00-00T00:00:00Z");
  ASSERT_TRUE(ValueCellToXMLText(time, out, false, settings, false));
  EXPECT_EQ(out.ToUTF8(), "0000-00-00T00:00:00Z");

  ValueCell long8 = XmlCell(kValueLong8);
  out = "kept";
  EXPECT_FALSE(ValueCellToXMLText(long8, out, false, settings, false));
  EXPECT_EQ(out.ToUTF8(), "kept");
  ValueCell empty = XmlCell(kValueBlob);
  EXPECT_TRUE(ValueCellToXMLText(empty, out, false, settings, false));
  EXPECT_TRUE(out.IsEmpty());
  ValueCell real = XmlCell(kValueReal);
  real.real.value = 3.5;
  ASSERT_TRUE(ValueCellToXMLText(real, out, false, settings, false));
  EXPECT_DOUBLE_EQ(XmlRead(out.ToUTF8().c_str(), kValueReal).real.value, 3.5);
}

TEST_F(XmlValuesTest, BlobAsTextRefusesBytesThatAreNotUTF8) {
  VXMLSettings settings;
  ValueCell blob = XmlCell(kValueBlob);
  blob.blob.handle = NewHandle(2);
  blob.blob.size = 2;
  std::memcpy(*blob.blob.handle, "\xFF\xFE", 2);
  mosa::VString out;
  {
    mosa::StErrorContextInstaller errors(false);
    EXPECT_FALSE(ValueCellToXMLText(blob, out, false, settings, true));
  }
  ClearValueCell(blob);
}

TEST_F(XmlValuesTest, Command1091ConvertsIntoTheParameterKind) {
  struct Case {
    const char* text;
    uint8_t kind;
  } cases[] = {{"3,5", kValueReal}, {"2009-05-01-05:00", kValueDate}, {"PT1H", kValueTime}};
  ValueCell text, target;
  for (const Case& c : cases) {
    text = XmlCell(kValueUnicode);
    SetUnicodeTextValue(mosa::VString(c.text), text);
    target = XmlCell(c.kind);
    SetAccessMark(target, kParameterLent);
    CommandCallBlock call = Call(1091, {&text, &target});
    EXPECT_EQ(ExecuteCommand(call), 0);
    EXPECT_TRUE(fContext->GetOKVariable());
    ClearValueCell(text);
  }
  EXPECT_EQ(target.longint.value, 3600);
}

TEST_F(XmlValuesTest, OptionsAreAllCheckedBeforeAnyIsStored) {
  VXMLSettings settings;
  auto longs = std::make_unique<std::vector<ValueCell>>();
  for (int32_t v : {0, 4, 2, 2, 3, 2, 6}) longs->push_back(LongCell(v));
  std::vector<ValueCell*> cells;
  for (ValueCell& c : *longs) cells.push_back(&c);
  int16_t error = 0;
  CommandCallBlock call = Call(1090, cells);
  EXPECT_FALSE(ApplyXMLOptions(call, 2, settings, error));
  EXPECT_EQ(error, kXMLErrInvalidOption);
  EXPECT_TRUE(settings.fIndent);
  EXPECT_EQ(settings.fDateEncoding, 1);

  (*longs)[6] = LongCell(5);  // option 2 given twice: the last value holds
  call = Call(1090, cells);
  ASSERT_TRUE(ApplyXMLOptions(call, 2, settings, error));
  EXPECT_FALSE(settings.fIndent);
  EXPECT_EQ(settings.fDateEncoding, 5);
  int32_t value = 0;
  ASSERT_TRUE(GetXMLOption(settings, 4, value));
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(GetXMLOption(settings, 7, value));

  // The command answers -9915 while no document or element is open.
  ValueCell reference = XmlCell(kValueTime);
  (*longs)[0] = reference;
  call = Call(1090, cells);
  EXPECT_EQ(ExecuteCommand(call), kXMLErrInvalidReference);
  EXPECT_FALSE(fContext->GetOKVariable());
}

TEST(XmlElementPath, StepsNeedNamesAndPositiveIndexes) {
  struct Case {
    const char* text;
    bool valid;
    bool path;
  } cases[] = {{"a", true, false},     {"/a/b", true, true},  {"/a/b[2]/c", true, true}, {"/a[0]", false, true},
               {"/a/1", false, true},  {"a[1", false, true},  {"/a//b", false, true},    {"1a", true, false},
               {"a[x]", false, true}};
  for (const Case& c : cases) {
    bool isPath = !c.path;
    EXPECT_EQ(CheckXMLElementPath(mosa::VString(c.text), &isPath), c.valid) << c.text;
    EXPECT_EQ(isPath, c.path) << c.text;
  }
  EXPECT_FALSE(IsValidXMLName("1a"));
  EXPECT_TRUE(IsValidXMLName("ns:a-b.c"));
}

}  // namespace
