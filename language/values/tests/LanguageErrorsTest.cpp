#include "language/values/LanguageErrors.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "core/base/system/ToolboxHost.h"
#include "core/base/text-conversion/LocalizedStrings.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/tests/ValuesTestSupport.h"

namespace {

using mosa::VString;

// Every list item reads "[list,item]" unless listed missing or given a text of its own.
class ItemLocalizer : public oldmosa::ILocalizationManager {
 public:
  bool LocalizeSTRSharp(int16_t listId, int16_t item, VString& out) override {
    if (missing.count({listId, item}) != 0) return false;
    auto found = texts.find({listId, item});
    std::string text = found != texts.end() ? found->second
                                             : "[" + std::to_string(listId) + "," + std::to_string(item) + "]";
    out.FromUTF8(text);
    return true;
  }
  bool LocalizeStringWithKey(const VString& key, VString& out) override {
    auto found = keys.find(key.ToUTF8());
    if (found == keys.end()) return false;
    out.FromUTF8(found->second);
    return true;
  }
  std::set<std::pair<int16_t, int16_t>> missing;
  std::map<std::pair<int16_t, int16_t>, std::string> texts;
  std::map<std::string, std::string> keys;
};

class TableHost : public ILanguageErrorHost {
 public:
  void GetTableName(int16_t table, VString& name) override { name.FromUTF8(table == 3 ? "Invoices" : ""); }
};

// A running method: raising inside it leaves the errors pending.
class PendingBlock : public ILanguageCalcBlock {};

class LanguageErrorsTest : public values_test::ValuesTest {
 protected:
  void SetUp() override {
    ValuesTest::SetUp();
    oldmosa::SetLocalizationManager(&localizer_);
    SetLanguageErrorHost(&host_);
    RegisterLanguageErrorLocalizer();
    mosa::VErrorTaskContext::GetCurrent()->Flush();
  }
  void TearDown() override {
    mosa::VErrorTaskContext::GetCurrent()->Flush();
    UnregisterLanguageErrorLocalizer();
    SetLanguageErrorHost(nullptr);
    oldmosa::SetLocalizationManager(nullptr);
    oldmosa::GetToolboxHost().SetLanguageLastError(0);
    ValuesTest::TearDown();
  }
  static std::string Description(const mosa::VErrorBase* error) {
    VString text;
    return error->GetErrorDescription(text).ToUTF8();
  }
  static std::string Action(const mosa::VErrorBase* error) {
    VString text;
    return error->GetActionDescription(text).ToUTF8();
  }
  static mosa::VErrorBase* Last() { return mosa::VErrorTaskContext::GetCurrent()->GetLast(); }

  ItemLocalizer localizer_;
  TableHost host_;
  PendingBlock block_;
};

// The message of a code: the OS table of list 90 (either sign), ":xliff:" keys above 9000 with
// the localiser's fall-back to list 35, and the general prefix with the number otherwise.
TEST_F(LanguageErrorsTest, MessagesOfCodes) {
  localizer_.keys["Error9980"] = "XSL failed";
  localizer_.texts[{90, 1}] = "Error #";
  struct Case {
    int32_t code;
    bool found;
    const char* message;
    const char* localized;  // what the 'ZkRT' localiser answers
  } cases[] = {
      {43, true, "[90,9]", "[90,9]"},
      {-43, true, "[90,9]", "[90,9]"},
      {-108, true, "[90,23]", "[90,23]"},
      {8151, true, "[90,28]", "[90,28]"},
      {9980, true, "XSL failed", "XSL failed"},
      {9500, false, "Error 9500", "[35,8500]"},
      {-9500, false, "Error -9500", "[29,-9500]"},
      {55, true, "Error #55", "Error #55"},
      {-1234, true, "Error #-1234", "Error #-1234"},
  };
  for (const Case& c : cases) {
    VString message;
    EXPECT_EQ(GetLanguageErrorMessage(c.code, message), c.found) << c.code;
    EXPECT_EQ(message.ToUTF8(), c.message) << c.code;
    mosa::VErrorBase error(mosa::MakeVError(kCOMPONENT_LANGUAGE, c.code));
    EXPECT_EQ(Description(&error), c.localized) << c.code;
  }
  // A missing OS item reports false and keeps the placeholder.
  localizer_.missing.insert({90, 9});
  VString message;
  EXPECT_FALSE(GetLanguageErrorMessage(43, message));
  EXPECT_EQ(message.ToUTF8(), "STR# 90,9");
}

TEST_F(LanguageErrorsTest, FrameworkErrorsToOSNumbers) {
  constexpr mosa::OsType kMosa = mosa::kCOMPONENT_MOSA;
  constexpr mosa::OsType kOther = mosa::FourCC("dbmg");
  struct Case {
    int32_t code;
    mosa::OsType component;
    int32_t os;
  } cases[] = {{600, kMosa, -43},  {600, kOther, 0},  {5, kMosa, -45},     {100, kMosa, -108}, {200, kMosa, -39},
               {401, kMosa, -192}, {614, kMosa, -37}, {650, kMosa, -120},  {651, kMosa, -47},  {658, kMosa, -34},
               {601, kMosa, 0},    {0, kMosa, 0}};
  for (const Case& c : cases) EXPECT_EQ(VErrorToOSErr(c.code, c.component), c.os) << c.code;
  // A pending error of that code with a native code gives its native code, whatever the component.
  mosa::_ThrowError(mosa::MakeVError(kOther, 600), -36);
  EXPECT_EQ(VErrorToOSErr(600, kOther), -36);
  EXPECT_EQ(VErrorToOSErr(600, kMosa), -43);
}

TEST_F(LanguageErrorsTest, RaisedErrorsCarryTheirTexts) {
  // A missing file: the code becomes the last error, the path follows item 1 of list 92.
  EXPECT_EQ(ThrowErrorWithFile(&block_, 4, -43, VString("/no/such/file")), mosa::MakeVError(kCOMPONENT_LANGUAGE, -43));
  EXPECT_EQ(oldmosa::GetToolboxHost().GetLanguageLastError(), -43);
  EXPECT_EQ(Description(Last()), "[90,9] ([92,1]/no/such/file)");
  EXPECT_EQ(Action(Last()), "[91,4]");

  // The parameter text never exceeds 255 characters.
  ThrowErrorWithText(&block_, 2, 37, VString(std::string(400, 'x').c_str()));
  EXPECT_EQ(Description(Last()), "[90,5] ([92,1]" + std::string(255 - 6, 'x') + ")");

  ThrowRecordError(&block_, 7, 1009, 3, 12);
  EXPECT_EQ(Description(Last()), "[90,1]1009 ([92,7]Invoices[92,8]12)");
  ThrowRecordError(&block_, 7, 1009, 3, -1);
  EXPECT_EQ(Description(Last()), "[90,1]1009 ([92,7]Invoices)");

  VString second("again");
  ThrowErrorFromSTRList(&block_, 12, 93, 2, nullptr, &second);
  EXPECT_EQ(Action(Last()), "[93,2]\nagain");
  EXPECT_EQ(Description(Last()), "[90,1]12");

  // An OS error only when the framework code has an OS number.
  oldmosa::GetToolboxHost().SetLanguageLastError(0);
  size_t before = mosa::VErrorTaskContext::GetCurrent()->GetLastContext()->GetErrorCount();
  EXPECT_EQ(ThrowOSError(&block_, 3, 600, mosa::FourCC("dbmg"), VString("/x")), mosa::VE_OK);
  EXPECT_EQ(mosa::VErrorTaskContext::GetCurrent()->GetLastContext()->GetErrorCount(), before);
  mosa::VFile file(mosa::VFilePath("/tmp/gone.txt"));
  ThrowOSErrorWithFile(&block_, 3, 650, mosa::kCOMPONENT_MOSA, &file);
  EXPECT_EQ(Last()->GetNumber(), -120);
  EXPECT_EQ(Description(Last()), "[90,53] ([92,1]/tmp/gone.txt)");
  mosa::VFolder folder(mosa::VFilePath("/tmp/gone/", true));
  ThrowOSErrorWithFolder(&block_, 3, 650, mosa::kCOMPONENT_MOSA, &folder);
  EXPECT_EQ(Description(Last()), "[90,53] ([92,1]/tmp/gone/)");
  ThrowOSError(&block_, 3, 600, mosa::kCOMPONENT_MOSA, VString("/x"));
  EXPECT_EQ(Last()->GetNumber(), -43);
  EXPECT_EQ(oldmosa::GetToolboxHost().GetLanguageLastError(), -43);

  // Errors raised in a method stay pending, in push order.
  const auto& stack = mosa::VErrorTaskContext::GetCurrent()->GetLastContext()->GetErrorStack();
  ASSERT_EQ(stack.size(), 8u);
  EXPECT_EQ(stack.front()->GetNumber(), -43);
  EXPECT_EQ(stack[5]->GetNumber(), -120);
}

TEST_F(LanguageErrorsTest, TextAndXSLRaises) {
  const uint8_t action[] = {4, 'S', 'a', 'v', 0x8E};  // Mac Roman e-acute
  const uint8_t parameter[] = {2, 'p', '1'};
  ThrowErrorWithPStrings(&block_, 43, action, parameter, nullptr);
  EXPECT_EQ(Action(Last()), "Sav\xC3\xA9");
  EXPECT_EQ(Description(Last()), "[90,9] (p1)");
  ThrowErrorWithCString(&block_, 43, "Opening");
  EXPECT_EQ(Action(Last()), "Opening");

  VString message("Unexpected tag");
  ThrowXSLError(&block_, &message, 0, 12, 4);
  EXPECT_EQ(Last()->GetNumber(), 9980);
  EXPECT_EQ(Action(Last()), "Line : 12, Column : 4\nLine : 12, Column : 4");
  EXPECT_EQ(Description(Last()), "[35,8980] (Unexpected tag)");
  ThrowXSLError(&block_, nullptr, 3, 0, 0);
  EXPECT_EQ(Action(Last()), "XSL Error");
  EXPECT_EQ(Description(Last()), "[35,8980] ([1095,3])");
}

TEST_F(LanguageErrorsTest, ByteAndPluginRaises) {
  Handle text = NewHandle(0);
  const uint8_t bytes[] = {'a', 'b', 0x8E};
  ThrowErrorWithBytes(&block_, 5, 43, bytes, 3, text);
  EXPECT_EQ(Action(Last()), "[94,5]");
  EXPECT_EQ(Description(Last()), "[90,9] ([94,5] : ab\xC3\xA9)");
  EXPECT_EQ(std::string(*text, size_t(GetHandleSize(text))), "[94,5] : ab\x8E");
  // At most 255 bytes in all.
  std::string many(400, 'z');
  ThrowErrorWithBytes(&block_, 5, 43, reinterpret_cast<const uint8_t*>(many.data()), 400, text);
  EXPECT_EQ(GetHandleSize(text), 255);
  ThrowErrorWithBytes(&block_, 5, 43, nullptr, 0, nullptr);
  EXPECT_EQ(Description(Last()), "[90,9] ([94,5] : )");
  DisposeHandle(text);

  localizer_.keys["ERR_PLUG_-3"] = "The plug-in could not load";
  PluginErrorInfo plugin;
  plugin.loadStatus = -3;
  plugin.firstText.FromUTF8("Charts");
  plugin.secondText.FromUTF8("v2");
  ThrowPluginError(&block_, 8, 1050, plugin);
  EXPECT_EQ(Action(Last()), "The plug-in could not load\n[91,8]");
  EXPECT_EQ(Description(Last()), "[90,1]1050 (Charts (v2))");
  plugin.secondText.Clear();
  plugin.loadStatus = 9;
  ThrowPluginError(&block_, 8, 1050, plugin);
  EXPECT_EQ(Action(Last()), ":xliff:ERR_PLUG_9\n[91,8]");
  EXPECT_EQ(Description(Last()), "[90,1]1050 (Charts)");
  plugin.loaded = true;
  VString loadText("x");
  GetPluginErrorText(plugin, loadText);
  EXPECT_TRUE(loadText.IsEmpty());
}

TEST_F(LanguageErrorsTest, BagPlaceholdersFillTheMessage) {
  localizer_.texts[{35, 8501}] = "Field {field} of {table} is missing";
  mosa::VValueBag bag;
  bag.SetString("field", VString("Total"));
  bag.SetString("table", VString("Invoices"));
  ThrowErrorWithBag(&block_, 9501, bag);
  bag.SetString("field", VString("Changed"));  // the error kept its own copy
  EXPECT_EQ(Description(Last()), "Field Total of Invoices is missing");
  ASSERT_NE(Last()->GetBag(), nullptr);
  mosa::VValueBag empty;
  Last()->SetBag(&empty);
  EXPECT_EQ(Description(Last()), "Field  of  is missing");
  Last()->SetBag(nullptr);
  EXPECT_EQ(Last()->GetBag(), nullptr);
  EXPECT_EQ(Description(Last()), "Field {field} of {table} is missing");
}

TEST_F(LanguageErrorsTest, SyntaxErrorTexts) {
  localizer_.texts[{35, 5}] = "The field of ^ is not in ^.";
  VSyntaxErrorZk withTable(1005, 3, {}, nullptr, 0, 0);
  EXPECT_EQ(Description(&withTable), "The field of Invoices is not in Invoices.");
  EXPECT_EQ(Action(&withTable), "");
  VSyntaxErrorZk withoutTable(1005, 0, {}, nullptr, 0, 0);
  EXPECT_EQ(Description(&withoutTable), "The field of ^ is not in ^.");

  VSyntaxErrorZk expected(1, 0, {2, 0, 5}, nullptr, 0, 0);
  EXPECT_EQ(Description(&expected), "[142,3][143,2][142,5][143,5][142,4]");

  // Below 1000: list 29, else the message of the code.
  VSyntaxErrorZk small(43, 0, {}, nullptr, 0, 0);
  EXPECT_EQ(Description(&small), "[29,43]");
  localizer_.missing.insert({29, 43});
  EXPECT_EQ(Description(&small), "[90,9]");
}

TEST_F(LanguageErrorsTest, FormulaTextLosesItsMarks) {
  const std::string marked = "a:=\xCA\xA5" "b\xA5\xCA+1";
  VErrorZk_formula error(mosa::MakeVError(kCOMPONENT_LANGUAGE, 1), &marked, 3, 1);
  ASSERT_TRUE(error.HasFormula());
  EXPECT_EQ(error.GetFormula().ToUTF8(), "a:=  b  +1");
  EXPECT_EQ(error.GetStart(), 5);
  EXPECT_EQ(error.GetEnd(), 6);
  const std::string unmarked = "x+y";
  VErrorZk_formula plain(mosa::MakeVError(kCOMPONENT_LANGUAGE, 1), &unmarked, 2, 1);
  EXPECT_EQ(plain.GetStart(), 2);
  EXPECT_EQ(plain.GetEnd(), 3);
  VErrorZk_formula none(mosa::MakeVError(kCOMPONENT_LANGUAGE, 1), nullptr, 2, 1);
  EXPECT_FALSE(none.HasFormula());
  EXPECT_EQ(none.GetStart(), 0);
  EXPECT_EQ(none.GetEnd(), 0);
}

TEST_F(LanguageErrorsTest, OtherErrorClasses) {
  struct Case {
    int32_t native;
    const char* description;
  } cases[] = {{9918, "SQL error 9918. no table"}, {-1, "ODBC error -1. no table"}, {0, "ODBC error 0. no table"}};
  for (const Case& c : cases) {
    VErrorZk_odbc error(mosa::MakeVError(kCOMPONENT_LANGUAGE, 9918), c.native, VString("no table"), VString("sel"));
    EXPECT_EQ(Description(&error), c.description);
    EXPECT_EQ(Action(&error), "sel");
  }
  VErrorZk_compiler_runtime compiled(-20003);
  EXPECT_EQ(Description(&compiled), "[159,3]");
  VString sql("SELECT");
  VErrorZk_SQL sqlError(mosa::MakeVError(mosa::FourCC("dbsq"), 1), VString("syntax"), VString(), &sql, 1, 3);
  EXPECT_EQ(Description(&sqlError), "syntax");
  EXPECT_EQ(sqlError.GetFormula().ToUTF8(), "SELECT");
}

TEST_F(LanguageErrorsTest, LanguageErrorCodeOfAContext) {
  mosa::VErrorContext context;
  EXPECT_EQ(GetLanguageErrorCode(nullptr), 0);
  EXPECT_EQ(GetLanguageErrorCode(&context), 0);
  mosa::VErrorBase other(mosa::MakeVError(mosa::kCOMPONENT_MOSA, 600));
  mosa::VErrorBase first(mosa::MakeVError(kCOMPONENT_LANGUAGE, 12));
  mosa::VErrorBase last(mosa::MakeVError(kCOMPONENT_LANGUAGE, -43));
  context.PushRetainedError(&other);
  EXPECT_EQ(GetLanguageErrorCode(&context), -1);
  mosa::VErrorContext firstOnly;
  firstOnly.PushRetainedError(&first);
  firstOnly.PushRetainedError(&other);
  EXPECT_EQ(GetLanguageErrorCode(&firstOnly), 12);
  firstOnly.PushRetainedError(&last);
  EXPECT_EQ(GetLanguageErrorCode(&firstOnly), -43);
  context.Flush();
  firstOnly.Flush();
}

}  // namespace
