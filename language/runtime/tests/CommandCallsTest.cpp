// The command call block's parameter access, the dispatcher's table and actions, the debug log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/DebugLog.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/runtime/tests/TestPluginRegistry.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueStorage.h"
#include "language/values/ArrayValues.h"
#include "language/values/TextCharacters.h"
#include "core/base/strings/VUniString.h"
#include "platform/mosa/graphics/VPicture.h"

using namespace runtime_test;

namespace {

class QuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

ValueCell TextCell(const char* s) {
  ValueCell c;
  c.SetKind(kValueFixedString);
  c.fixed.maxLength = 255;
  c.fixed.chars[0] = uint8_t(std::strlen(s));
  std::memcpy(c.fixed.chars + 1, s, std::strlen(s));
  return c;
}

struct Recorded {
  int32_t slot = 0;
  int32_t number = 0;
  int32_t selector = 0;
};
std::vector<Recorded>* gRecorded = nullptr;

template <int32_t Slot>
void Record(CommandCallBlock& call, int32_t selector) {
  if (gRecorded != nullptr) gRecorded->push_back({Slot, call.number, selector});
}

class CommandCallsTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = std::make_unique<calcblock>(fContext, nullptr, -1, nullptr);
    gRecorded = &fRecorded;
  }
  void TearDown() override {
    gRecorded = nullptr;
    ClearCommandImplementations();
    fBlock.reset();
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    RuntimeTest::TearDown();
  }

  CommandCallBlock Call(int32_t number, std::vector<ValueCell*> parameters = {}, ValueCell* result = nullptr) {
    fParameters = std::move(parameters);
    CommandCallBlock call;
    call.result = result;
    call.block = fBlock.get();
    call.parameters = fParameters.data();
    call.count = int32_t(fParameters.size());
    call.number = number;
    return call;
  }
  // The language error that the operations raised since the last call.
  int16_t Raised() { return ResolvePendingErrors(fBlock.get()); }

  QuietErrors fQuiet;
  FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
  std::unique_ptr<calcblock> fBlock;
  std::vector<ValueCell*> fParameters;
  std::vector<Recorded> fRecorded;
};

// ---- Dispatcher

TEST_F(CommandCallsTest, NumbersOutsideTheTableOrNotInUseRaise33) {
  for (int32_t number : {0, 1216, -1, 69, 1215 + 100}) {
    CommandCallBlock call = Call(number);
    EXPECT_EQ(ExecuteCommand(call), 33) << number;
  }
  // A number in use whose implementation is not installed raises 33 too.
  CommandCallBlock call = Call(7);
  EXPECT_EQ(ExecuteCommand(call), 33);
}

TEST_F(CommandCallsTest, DoNothingNumbersAndBooleanActions) {
  for (int32_t number : {64, 211, 311, 318, 662, 935, 936, 941, 943, 944, 997, 998}) {
    CommandCallBlock call = Call(number);
    EXPECT_EQ(ExecuteCommand(call), 0) << number;
  }
  struct Case {
    int32_t number;
    bool value;
  } cases[] = {{214, true}, {215, false}};
  for (const Case& c : cases) {
    ValueCell result = TextCell("abc");
    CommandCallBlock call = Call(c.number, {}, &result);
    EXPECT_EQ(ExecuteCommand(call), 0);
    EXPECT_EQ(result.Kind(), kValueBoolean);
    EXPECT_EQ(result.boolean.value != 0, c.value);
  }
}

TEST_F(CommandCallsTest, SharedImplementationsReceiveTheirSelectors) {
  ASSERT_TRUE(InstallCommandImplementation(3, &Record<1>));  // any number of the line installs it
  ASSERT_TRUE(InstallCommandImplementation(26, &Record<26>));
  ASSERT_TRUE(InstallCommandImplementation(873, &Record<873>));
  ASSERT_TRUE(InstallCommandImplementation(282, &Record<282>));
  struct Case {
    int32_t number;
    int32_t slot;
    int32_t selector;
  } cases[] = {{1, 1, 1},     {2, 1, 2},     {3, 1, 3},     {4, 1, 4},     {26, 26, 6},   {27, 26, 7},
               {28, 26, 5},   {877, 873, 6}, {879, 873, 8}, {283, 282, 9}, {352, 282, 9}, {604, 282, 30}};
  for (const Case& c : cases) {
    fRecorded.clear();
    CommandCallBlock call = Call(c.number);
    EXPECT_EQ(ExecuteCommand(call), 0) << c.number;
    ASSERT_EQ(fRecorded.size(), 1u) << c.number;
    EXPECT_EQ(fRecorded[0].slot, c.slot) << c.number;
    EXPECT_EQ(fRecorded[0].selector, c.selector) << c.number;
  }
  EXPECT_FALSE(InstallCommandImplementation(0, &Record<0>));
  EXPECT_FALSE(InstallCommandImplementation(214, &Record<0>));
}

// Every number reaches its implementation through one read of the table (its index), whatever
// its place in the table; numbers outside the table read none.
TEST_F(CommandCallsTest, ANumberReachesItsImplementationByIndex) {
  static std::vector<Recorded>* sCalls;
  sCalls = &fRecorded;
  CommandRoutine any = [](CommandCallBlock& call, int32_t selector) {
    sCalls->push_back({0, call.number, selector});
  };
  for (int32_t n = 0; n < kCommandCount; ++n) {
    if (GetCommandEntry(n).kind == CommandEntryKind::kImplementation) ASSERT_TRUE(InstallCommandImplementation(n, any));
  }
  int32_t reached = 0;
  for (int32_t n = 0; n < kCommandCount; ++n) {
    const CommandEntry entry = GetCommandEntry(n);
    if (entry.kind == CommandEntryKind::kAction) continue;  // actions act on the process
    fRecorded.clear();
    CommandCallBlock call = Call(n);
    const int64_t before = CountCommandEntryReads();
    const int32_t error = ExecuteCommand(call);
    ASSERT_EQ(CountCommandEntryReads() - before, 1) << n;
    if (entry.kind == CommandEntryKind::kImplementation) {
      ++reached;
      EXPECT_EQ(error, 0) << n;
      ASSERT_EQ(fRecorded.size(), 1u) << n;
      EXPECT_EQ(fRecorded[0].number, n);
      EXPECT_EQ(fRecorded[0].selector, entry.selector) << n;
    } else {
      EXPECT_EQ(error, entry.kind == CommandEntryKind::kNotInUse ? 33 : 0) << n;
      EXPECT_TRUE(fRecorded.empty()) << n;
    }
  }
  EXPECT_GT(reached, 1000);
  for (int32_t n : {-1, kCommandCount, kCommandCount + 1, INT32_MAX, INT32_MIN}) {
    CommandCallBlock call = Call(n);
    const int64_t before = CountCommandEntryReads();
    EXPECT_EQ(ExecuteCommand(call), 33) << n;
    EXPECT_EQ(CountCommandEntryReads() - before, 0) << n;
  }
}

TEST_F(CommandCallsTest, TableCounts1114NumbersInUseBySubsystem) {
  std::map<CommandOwner, int32_t> counts;
  int32_t inUse = 0;
  for (int32_t n = 0; n < kCommandCount; ++n) {
    CommandEntry entry = GetCommandEntry(n);
    if (entry.kind == CommandEntryKind::kNotInUse) continue;
    ++inUse;
    ++counts[entry.owner];
  }
  EXPECT_EQ(inUse, 1114);
  EXPECT_EQ(counts[CommandOwner::kDataAndMethods], 377);
  EXPECT_EQ(counts[CommandOwner::kUserInterface], 271);
  EXPECT_EQ(counts[CommandOwner::kFilesAndSystem], 317);
  EXPECT_EQ(counts[CommandOwner::kXml], 75);
  EXPECT_EQ(counts[CommandOwner::kSql], 25);
  EXPECT_EQ(counts[CommandOwner::kBackup], 11);
  EXPECT_EQ(counts[CommandOwner::kText], 6);
  EXPECT_EQ(counts[CommandOwner::kWebServer], 4);
  EXPECT_EQ(counts[CommandOwner::kExplorer], 2);
  EXPECT_EQ(counts[CommandOwner::kSelfTests], 1);
  EXPECT_EQ(counts[CommandOwner::kDispatcher], 25);
  EXPECT_EQ(GetCommandEntry(0).kind, CommandEntryKind::kNotInUse);
}

class EndRequest : public ICommandProcessServices {
 public:
  bool HasEndRequest() override { return ended; }
  void Yield() override { ++yields; }
  int16_t GetToolbarHeight() override { return 30; }
  bool ended = false;
  int32_t yields = 0;
};

TEST_F(CommandCallsTest, LoopActionsYieldOnAnEndRequestAndToolbarHeight) {
  EndRequest services;
  SetCommandProcessServices(&services);
  ASSERT_TRUE(InstallCommandImplementation(56, &Record<56>));
  ASSERT_TRUE(InstallCommandImplementation(204, &Record<59>));
  CommandCallBlock call56 = Call(56);
  EXPECT_EQ(ExecuteCommand(call56), 0);
  CommandCallBlock call204 = Call(204);
  EXPECT_EQ(ExecuteCommand(call204), 0);
  ASSERT_EQ(fRecorded.size(), 2u);
  EXPECT_EQ(fRecorded[1].slot, 59);
  EXPECT_EQ(fRecorded[1].selector, 1);
  services.ended = true;
  EXPECT_EQ(ExecuteCommand(call56), 0);
  EXPECT_EQ(fRecorded.size(), 2u);
  EXPECT_EQ(services.yields, 1);
  ValueCell result;
  CommandCallBlock call1016 = Call(1016, {}, &result);
  EXPECT_EQ(ExecuteCommand(call1016), 0);
  EXPECT_EQ(result.Kind(), kValueLong);
  EXPECT_EQ(result.longint.value, 30);
  SetCommandProcessServices(nullptr);
}

// ---- Parameters

TEST_F(CommandCallsTest, ReadersOfLongsAndWords) {
  ValueCell text = TextCell("12");
  ValueCell big = LongCell(40000);
  ValueCell small = LongCell(-12);
  ValueCell real;
  InitValueCell(kValueReal, 0, real);
  real.real.value = 2.6;
  CommandCallBlock call = Call(1, {&text, &big, &small, &real});
  struct Case {
    int32_t n;
    int32_t expected;
    int16_t error;
  } longs[] = {{0, 0, 0}, {5, 0, 0}, {-1, 0, 0}, {1, 0, 7}, {2, 40000, 0}, {3, -12, 0}, {4, 3, 0}};
  for (const Case& c : longs) {
    EXPECT_EQ(call.GetLongParameter(c.n), c.expected) << c.n;
    EXPECT_EQ(Raised(), c.error) << c.n;
  }
  EXPECT_EQ(call.GetWordParameter(2), 0);
  EXPECT_EQ(Raised(), 53);
  EXPECT_EQ(call.GetWordParameter(3), -12);
  EXPECT_EQ(Raised(), 0);
  int32_t out = 99;
  EXPECT_FALSE(call.TryGetLongParameter(0, out));
  EXPECT_FALSE(call.TryGetLongParameter(1, out));
  EXPECT_EQ(out, 99);
  EXPECT_EQ(Raised(), 0);
  // A long read as a real converts through the constant source.
  EXPECT_DOUBLE_EQ(call.GetRealParameter(2), 40000.0);
  mosa::VString s;
  EXPECT_TRUE(call.GetTextParameter(1, s));
  EXPECT_EQ(s.ToUTF8(), "12");
  EXPECT_FALSE(call.GetTextParameter(2, s));
  EXPECT_EQ(Raised(), 8);
}

TEST_F(CommandCallsTest, WritersNeedAReferenceOrALentValue) {
  ValueCell value = TextCell("x");
  CommandCallBlock call = Call(1, {&value});
  EXPECT_FALSE(call.SetLongParameter(1, 5));
  EXPECT_EQ(Raised(), 45);
  EXPECT_EQ(value.Kind(), kValueFixedString);
  EXPECT_FALSE(call.SetLongParameter(2, 5));  // absent
  EXPECT_EQ(Raised(), 45);
  // Lent by a plug-in: the written value replaces value and kind.
  SetAccessMark(value, kParameterLent);
  EXPECT_TRUE(call.SetLongParameter(1, 5));
  EXPECT_EQ(Raised(), 0);
  EXPECT_EQ(value.Kind(), kValueLong);
  EXPECT_EQ(value.longint.value, 5);
  EXPECT_EQ(GetAccessMark(value), kParameterValue);
}

TEST_F(CommandCallsTest, ResultWriters) {
  ValueCell result;
  CommandCallBlock call = Call(1, {}, &result);
  call.SetLongResult(7);
  EXPECT_EQ(result.Kind(), kValueLong);
  EXPECT_EQ(result.longint.value, 7);
  ValueCell real;
  InitValueCell(kValueReal, 0, real);
  call.result = &real;
  call.SetLongResult(3);
  EXPECT_EQ(real.Kind(), kValueReal);
  EXPECT_DOUBLE_EQ(real.real.value, 3.0);
  EXPECT_EQ(Raised(), 0);
}

TEST_F(CommandCallsTest, DataSourceStatusesBecomeOneLanguageError) {
  struct Case {
    int32_t status;
    uint8_t kind;
    int16_t error;
  } cases[] = {
      {0, kValueLong, 0},         {-1, kValueLong, 48},      {-2, kValueLong, 7},        {-2, kValueReal, 7},
      {-2, kValueUnicode, 8},     {-2, kValuePicture, 64},   {-2, kValueDate, 32},       {-2, kValueBoolean, 55},
      {-2, kValueLongArray, 73},  {-2, kValuePointerArray, 72}, {-2, kValueTextArray, 52}, {-2, kValueTime, 54},
      {-5, kValueLong, 59},       {-6, kValueLong, 45},      {-7, kValueLong, 53},       {-3, 0, -108},
      {-4, 0, -108},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaiseDataSourceError(fBlock.get(), c.status, c.kind), c.status == 0) << c.status;
    EXPECT_EQ(Raised(), c.error) << c.status << " " << int(c.kind);
  }
}

// ---- Parameters of more kinds, checks, array and BLOB links

// A reference to process variable name, as the call builder passes it.
ValueCell VariableReference(const std::string& name) {
  TokenItem item = TokenItem::Make(kTokenProcessVariable);
  item.SetName(name.data(), int32_t(name.size()));
  item.SetElementIndex(-1);
  item.SetScope(kScopeProcess);
  ValueCell cell;
  std::memcpy(cell.raw, item.bytes, sizeof item.bytes);
  SetAccessMark(cell, kParameterReference);
  return cell;
}

class ParameterKindsTest : public CommandCallsTest {
 protected:
  // A copy of the variable's value (the caller clears it).
  ValueCell Variable(const std::string& name) {
    VDataSource_variable source(fContext, kScopeProcess, PName(name), kSourceConvert);
    ValueCell view, copy;
    if (source.GetValue(view) == 0) DuplicateValueCell(view, copy);
    return copy;
  }
  void SetVariable(const std::string& name, ValueCell value) {
    VDataSource_variable source(fContext, kScopeProcess, PName(name), kSourceConvert);
    ASSERT_EQ(source.SetValue(value, kSourceHandOver), 0);
  }
  std::string TextOf(const ValueCell& cell) {
    mosa::VString s;
    GetValueCellText(cell, s);
    return s.ToUTF8();
  }
};

TEST_F(ParameterKindsTest, PictureAndClassicTextReaders) {
  ValueCell picture;
  InitValueCell(kValuePicture, 0, picture);
  ValueCell text = TextCell("abc");
  ValueCell number = LongCell(4);
  CommandCallBlock call = Call(1, {&picture, &text, &number});
  mosa::VPicture out;
  EXPECT_TRUE(call.GetPictureParameter(1, out));
  EXPECT_FALSE(call.GetPictureParameter(4, out));  // absent
  EXPECT_EQ(Raised(), 0);
  EXPECT_FALSE(call.GetPictureParameter(3, out));
  EXPECT_EQ(Raised(), 64);
  oldmosa::VText classic;
  EXPECT_TRUE(call.GetClassicTextParameter(2, classic));
  EXPECT_EQ(classic.GetLength(), 3);
  EXPECT_EQ(classic.GetUniChar(1), u'a');
  EXPECT_FALSE(call.GetClassicTextParameter(3, classic));
  EXPECT_EQ(Raised(), 8);
  ClearValueCell(picture);
}

TEST_F(ParameterKindsTest, WritersFromRecordsHandlesAndOlderTexts) {
  ValueCell d = VariableReference("d"), t = VariableReference("t"), s = VariableReference("s");
  ValueCell e = VariableReference("e"), o = VariableReference("o");
  CommandCallBlock call = Call(1, {&d, &t, &s, &e, &o});
  DateTimeRecord record;
  record.year = 2024;
  record.month = 2;
  record.day = 29;
  record.hour = 1;
  record.minute = 2;
  record.second = 3;
  EXPECT_TRUE(call.SetDateParameterFromRecord(1, record));
  EXPECT_TRUE(call.SetTimeParameterFromRecord(2, record));
  Handle bytes = NewHandle(3);
  std::memcpy(*bytes, "xyz", 3);
  EXPECT_TRUE(call.SetTextParameterFromHandle(3, bytes));
  EXPECT_EQ(GetHandleSize(bytes), 3);  // the caller keeps its handle
  DisposeHandle(bytes);
  EXPECT_TRUE(call.SetTextParameterFromHandle(4, nullptr));
  oldmosa::VText older;
  older.AppendUniChars(u"old", 3);
  EXPECT_TRUE(call.SetTextParameterFromText(5, older));
  EXPECT_EQ(Raised(), 0);
  ValueCell date = Variable("d"), time = Variable("t"), text = Variable("s"), empty = Variable("e"), old = Variable("o");
  EXPECT_EQ(date.Kind(), kValueDate);
  EXPECT_EQ(date.date.value.year, 2024);
  EXPECT_EQ(date.date.value.day, 29);
  EXPECT_EQ(time.Kind(), kValueTime);
  EXPECT_EQ(time.longint.value, 3723);
  EXPECT_EQ(TextOf(text), "xyz");
  EXPECT_TRUE(IsTextValueKind(empty.Kind()));
  EXPECT_EQ(TextOf(empty), "");
  EXPECT_EQ(TextOf(old), "old");
  for (ValueCell* c : {&date, &time, &text, &empty, &old}) ClearValueCell(*c);
  // A plain value cannot be written.
  ValueCell value = LongCell(1);
  CommandCallBlock plain = Call(1, {&value});
  EXPECT_FALSE(plain.SetPictureParameter(1, mosa::VPicture()));
  EXPECT_EQ(Raised(), 45);
}

TEST_F(ParameterKindsTest, TextResultsFromStringsAndHandles) {
  ValueCell fixed;
  InitValueCell(kValueFixedString, 3, fixed);
  CommandCallBlock call = Call(1, {}, &fixed);
  const uint8_t hello[] = "\x05hello";
  call.SetPascalStringResult(hello);
  EXPECT_EQ(TextOf(fixed), "hel");
  ValueCell undefined;
  call.result = &undefined;
  call.SetPascalStringResult(hello);
  EXPECT_EQ(undefined.Kind(), kValueFixedString);  // a classic database
  EXPECT_EQ(TextOf(undefined), "hello");
  ValueCell fromHandle;
  call.result = &fromHandle;
  Handle h = NewHandle(2);
  std::memcpy(*h, "ok", 2);
  call.SetTextResultFromHandle(h, false);
  EXPECT_EQ(TextOf(fromHandle), "ok");
  EXPECT_EQ(GetHandleSize(h), 2);  // duplicated: still the caller's
  ClearValueCell(fromHandle);
  call.SetTextResultFromHandle(h, true);  // taken over
  EXPECT_EQ(TextOf(fromHandle), "ok");
  ClearValueCell(fromHandle);
  const UniChar units[] = {u'h', u'i'};
  call.SetTextResultFromUniChars(units, 2);
  EXPECT_EQ(TextOf(fromHandle), "hi");
  ClearValueCell(fromHandle);
  EXPECT_EQ(Raised(), 0);
}

class ComponentHost : public FakeDatabaseHost {
 public:
  void GetComponentName(oldmosa::VZkDatabase* database, mosa::VString& name) override {
    name = database == component ? mosa::VString("comp") : mosa::VString();
  }
  oldmosa::VZkDatabase* component = nullptr;
};

class ListDrawing : public ICommandProcessServices {
 public:
  bool IsDrawingListRecords(VDBLanguageContext*) override { return drawing; }
  bool drawing = false;
};

TEST_F(ParameterKindsTest, ComponentAndInteractionChecks) {
  ComponentHost host;
  SetLanguageRuntimeHost(&host);
  static int32_t sAsked = -1;
  SetCommandNameProvider([](int32_t number) {
    sAsked = number;
    return mosa::VString("SOME COMMAND");
  });
  CommandCallBlock call = Call(1015);
  EXPECT_TRUE(call.CheckNotInComponent());
  host.component = Db(&fDatabase);
  EXPECT_FALSE(call.CheckNotInComponent());
  EXPECT_EQ(sAsked, 1015);
  SetCommandNameProvider(nullptr);
  SetLanguageRuntimeHost(&fHost);
  mosa::VErrorTaskContext::GetCurrent()->Flush();

  ListDrawing services;
  SetCommandProcessServices(&services);
  EXPECT_TRUE(call.CheckInteractionAllowed());
  services.drawing = true;
  EXPECT_FALSE(call.CheckInteractionAllowed());
  EXPECT_EQ(Raised(), 79);
  SetCommandProcessServices(nullptr);
}

TEST_F(ParameterKindsTest, ArrayLinksResizeFillAndCheckKinds) {
  ValueCell a = VariableReference("a"), l = VariableReference("l");
  CommandCallBlock call = Call(1, {&a, &l});
  EXPECT_TRUE(call.SetTextArrayParameter(1, {mosa::VString("x"), mosa::VString("yz")}));
  EXPECT_TRUE(call.SetLongArrayParameter(2, {5, 6, 7}));
  EXPECT_EQ(Raised(), 0);
  ValueCell texts = Variable("a"), longs = Variable("l");
  ASSERT_EQ(texts.Kind(), kValueTextArray);  // a classic database
  EXPECT_EQ(GetArrayValueCount(texts), 2);
  ASSERT_EQ(longs.Kind(), kValueLongArray);
  EXPECT_EQ(GetArrayValueCount(longs), 3);
  int32_t third = 0;
  std::memcpy(&third, ArrayElementAddress(longs, 3), 4);
  EXPECT_EQ(third, 7);
  ClearValueCell(texts);
  ClearValueCell(longs);
  struct Case {
    uint8_t kind;
    int16_t error;
  } cases[] = {{kValueLong, 0}, {kValueReal, 0}, {kValueText, 52}, {kValuePointerArray, 72}, {kValueDate, 52}};
  VDataSource_array_link link(call, 2);
  for (const Case& c : cases) {
    EXPECT_EQ(link.CheckElementKind(c.kind), c.error == 0) << int(c.kind);
    EXPECT_EQ(Raised(), c.error) << int(c.kind);
  }
  // An undeclared variable is rebuilt as a text array (the classic form here).
  EXPECT_TRUE(link.Resize(2, kValueText, 0, false));
  EXPECT_EQ(Raised(), 0);
  EXPECT_EQ(link.GetArrayKind(nullptr), kValueTextArray);
}

TEST_F(ParameterKindsTest, BlobLinksMakeEmptyBlobsOrRefuse) {
  SetVariable("n", LongCell(3));
  ValueCell n = VariableReference("n"), value = LongCell(1);
  CommandCallBlock call = Call(1, {&n, &value});
  {
    VDataSource_blob_link link(call, 1, false);
    EXPECT_FALSE(link.EnsureBlob(false));
    EXPECT_EQ(Raised(), 54);
    EXPECT_TRUE(link.EnsureBlob(true));
    EXPECT_EQ(Raised(), 0);
    EXPECT_EQ(link.GetBlobHandle(), nullptr);  // empty
    Handle h = NewHandle(4);
    EXPECT_TRUE(link.SetBlobHandle(h, true));
  }
  ValueCell blob = Variable("n");
  ASSERT_EQ(blob.Kind(), kValueBlob);
  EXPECT_EQ(blob.blob.size, 4);
  ClearValueCell(blob);
  Handle copy = call.CopyBlobParameter(1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GetHandleSize(copy), 4);
  DisposeHandle(copy);
  // A plain value has no BLOB to link for writing.
  EXPECT_EQ(call.CopyBlobParameter(2), nullptr);
  EXPECT_EQ(Raised(), 54);
  VDataSource_blob_link none(call, 2, false);
  EXPECT_EQ(none.GetBlobHandle(), nullptr);
  EXPECT_EQ(Raised(), 54);
}

// ---- Debug log

class TestLogHost : public IDebugLogHost {
 public:
  bool IsDatabaseOpen() override { return true; }
  bool IsDialogDatabase(VDBLanguageContext* context) override { return context == dialog; }
  std::string GetLogFolder() override { return folder; }
  int64_t GetCurrentTime() override { return 0; }
  int64_t GetProfilingCounter() override { return counter; }
  int64_t GetProfilingFrequency() override { return 1000; }
  bool GetTableAndFormula(const CommandCallBlock&, std::string& t, std::string& f) override {
    t = table;
    f = "a=1";
    return !table.empty();
  }
  bool RunsCompiled(VDBLanguageContext*) override { return compiled; }
  std::string GetLastQueryDescription(VDBLanguageContext*) override { return "query: 3 records"; }
  std::string GetEventName(int32_t event) override { return "On Event " + std::to_string(event); }
  std::string GetTableName(int32_t t) override { return "Table" + std::to_string(t); }
  int32_t GetCurrentPluginCall() override { return currentPlugin; }
  std::string table;
  bool compiled = false;
  int32_t currentPlugin = 0;
  std::string folder;
  VDBLanguageContext* dialog = nullptr;
  int64_t counter = 0;
};

class DebugLogTest : public CommandCallsTest {
 protected:
  void SetUp() override {
    CommandCallsTest::SetUp();
    fFolder = std::filesystem::temp_directory_path() /
              ("zk-debuglog-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(fFolder);
    std::filesystem::create_directories(fFolder);
    fLogHost.folder = fFolder.string();
    SetDebugLogHost(&fLogHost);
    ResetDebugLogForTest();
  }
  void TearDown() override {
    ResetDebugLogForTest();
    SetDebugLogHost(nullptr);
    std::filesystem::remove_all(fFolder);
    CommandCallsTest::TearDown();
  }
  std::string Read(int32_t number) {
    std::ifstream in(fFolder / ("ZkDebugLog_" + std::to_string(number) + ".txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path fFolder;
  TestLogHost fLogHost;
};

TEST_F(DebugLogTest, LevelZeroMakesNoFileLevelOneWritesHeaderAndLevel) {
  CommandCallBlock call = Call(64);
  ExecuteCommand(call);
  EXPECT_TRUE(std::filesystem::is_empty(fFolder));
  SetDebugLogLevel(1);
  std::string text = Read(1);
  EXPECT_EQ(text.rfind("-- Startup on ", 0), 0u) << text;
  EXPECT_NE(text.find(" --\r\n0 p=0 puid=0 Log level: 1\r\n"), std::string::npos) << text;
}

TEST_F(DebugLogTest, CommandLinesEndWithADotAndTheirDurationAtLevelFour) {
  SetDebugLogLevel(1);
  CommandCallBlock call = Call(64);
  ExecuteCommand(call);
  EXPECT_NE(Read(1).find("0 p=0 puid=0 \t(0) cmd: 64.\r\n"), std::string::npos) << Read(1);
  SetDebugLogLevel(4);
  ExecuteCommand(call);
  EXPECT_NE(Read(1).find("cmd: 64. < ms\r\n"), std::string::npos) << Read(1);
  fLogHost.counter = 0;
  // A command that takes 12 ms.
  static TestLogHost* sHost;
  sHost = &fLogHost;
  InstallCommandImplementation(7, +[](CommandCallBlock&, int32_t) { sHost->counter += 12; });
  CommandCallBlock call7 = Call(7);
  ExecuteCommand(call7);
  EXPECT_NE(Read(1).find("cmd: 7. 12 ms\r\n"), std::string::npos) << Read(1);
}

TEST_F(DebugLogTest, OffThenOnAppendsAfterAnEmptyLineAndDialogDatabaseLogsNothing) {
  SetDebugLogLevel(1);
  DebugLogText(nullptr, "first");
  CloseDebugLog();
  SetDebugLogLevel(1);
  DebugLogText(nullptr, "second");
  std::string text = Read(1);
  size_t first = text.find("first\r\n");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find("\r\n-- Startup on ", first), first + 7) << text;  // an empty line, then the header
  EXPECT_NE(text.find("second"), std::string::npos);
  // The dialog database's code writes nothing.
  fLogHost.dialog = fContext;
  size_t before = Read(1).size();
  CommandCallBlock call = Call(64);
  ExecuteCommand(call);
  DebugLogText(fContext, "hidden");
  EXPECT_EQ(Read(1).size(), before);
}

TEST_F(DebugLogTest, AFilePastTenMegabytesRollsToTheNextNumber) {
  SetDebugLogLevel(1);
  DebugLogText(nullptr, std::string(size_t(kDebugLogFileLimit), 'x'));
  CommandCallBlock call = Call(64);
  ExecuteCommand(call);  // its end record closes the line and rolls
  EXPECT_EQ(GetDebugLogFileNumber(), 2);
  ExecuteCommand(call);
  std::string second = Read(2);
  // Opened after the first one in this run: an empty line, then the header.
  EXPECT_EQ(second.rfind("\r\n-- Startup on ", 0), 0u) << second.substr(0, 40);
  EXPECT_NE(second.find("cmd: 64."), std::string::npos) << second;
  EXPECT_EQ(Read(1).find("cmd: 64.", Read(1).size() - 40) != std::string::npos, true);
}

TEST_F(DebugLogTest, CommandParametersAtLevelThree) {
  ValueCell local = VariableReference("loc"), shared = VariableReference("shared"), element = VariableReference("arr");
  local.raw[38] = kScopeLocal;
  shared.raw[38] = kScopeInterprocess;
  TokenItem item;
  std::memcpy(item.bytes, element.raw, sizeof item.bytes);
  item.SetElementIndex(3);
  std::memcpy(element.raw, item.bytes, sizeof item.bytes);
  ValueCell number = LongCell(5), text = TextCell("ab");
  CommandCallBlock call = Call(64, {&local, &shared, &element, &number, &text});
  SetDebugLogLevel(1);
  ExecuteCommand(call);
  EXPECT_NE(Read(1).find("cmd: 64.\r\n"), std::string::npos) << Read(1);
  SetDebugLogLevel(3);
  ExecuteCommand(call);
  EXPECT_NE(Read(1).find("cmd: 64($loc;<>shared;arr{3};5;\"ab\").\r\n"), std::string::npos) << Read(1);
  // A command with a table and a formula; nothing without a table.
  struct Case {
    int32_t number;
    const char* table;
    bool compiled;
    const char* expected;
  } cases[] = {{48, "[People]", false, "cmd: 48([People];a=1)."},
               {300, "[People]", false, "cmd: 300([People];_tokenized_formula_)."},
               {207, "[People]", true, "cmd: 207([People];_tokenized_formula_)."},
               {70, "", false, "cmd: 70.\r\n"}};
  for (const Case& c : cases) {
    fLogHost.table = c.table;
    fLogHost.compiled = c.compiled;
    CommandCallBlock formula = Call(c.number, {&number});
    ExecuteCommand(formula);
    EXPECT_NE(Read(1).find(c.expected), std::string::npos) << Read(1);
  }
  // At level 4 the query commands add the description of the last query.
  SetDebugLogLevel(4);
  CommandCallBlock query = Call(48);
  ExecuteCommand(query);
  EXPECT_NE(Read(1).find("\r\n0 p=0 puid=0 query: 3 records\r\n"), std::string::npos) << Read(1);
}

TEST_F(DebugLogTest, MethodFormObjectTriggerAndCallbackRecords) {
  SetDebugLogLevel(3);
  ValueCell parameters[3] = {ValueCell(), LongCell(1), TextCell("x")};
  DebugLogMethodCall(fContext, "callee", 2, parameters);
  DebugLogMethodEnd(fContext, "callee");
  DebugLogCurrentMethod(fContext, "compiled in db");
  DebugLogObjectEvent(fContext, "Button", true, 4);
  DebugLogObjectEnd(fContext);
  DebugLogObjectEvent(fContext, "Plain", false, 4);  // no definition: nothing
  DebugLogFormEvent(fContext, "Input", 1);
  DebugLogFormEnd(fContext);
  DebugLogTrigger(fContext, 0);  // nothing for table 0
  DebugLogTrigger(fContext, 2);
  DebugLogTriggerEnd(fContext);
  DebugLogOnErrCall(fContext);
  DebugLogOnErrCallEnd(fContext);
  DebugLogWebAuthentication(fContext, "");  // nothing for an empty text
  DebugLogWebAuthentication(fContext, "GET /");
  DebugLogWebAuthenticationEnd(fContext);
  std::string text = Read(1);
  const char* expected[] = {"meth: callee(1;\"x\")\r\n", "end_meth: callee\r\n", "meth: compiled in db\r\n",
                            "obj: Button; event: On Event 4\r\n", "end_obj\r\n", "form: Input; event: On Event 1\r\n",
                            "end_form\r\n", "trigger: Table2\r\n", "end_trigger\r\n", "onErrCall\r\n",
                            "end_onErrCall\r\n", "onWebAuthentificationCall: GET /\r\n",
                            "end_onWebAuthentificationCall\r\n"};
  size_t at = 0;
  for (const char* e : expected) {
    size_t found = text.find(e, at);
    EXPECT_NE(found, std::string::npos) << e << "\n" << text;
    if (found != std::string::npos) at = found;
  }
  EXPECT_EQ(text.find("Plain"), std::string::npos);
  EXPECT_EQ(text.find("trigger: Table0"), std::string::npos);
  EXPECT_EQ(text.find("end_trigger\r\n", text.find("end_trigger\r\n") + 1), std::string::npos);
  // Level 4 closes each timed record with its duration.
  SetDebugLogLevel(4);
  DebugLogFormEvent(fContext, "Timed", 2);
  fLogHost.counter += 7;
  DebugLogFormEnd(fContext);
  EXPECT_NE(Read(1).find("end_form 7 ms\r\n"), std::string::npos) << Read(1);
}

TEST_F(DebugLogTest, PluginCallsEventsAndExternCalls) {
  TestPluginRegistry registry;
  SetPluginCommandHost(&registry);
  int32_t plugin = registry.AddPlugin("Tools", true, {});
  registry.AddCommand(plugin, "Sum", kPluginArgLong, {kPluginArgLong, kPluginArgText});
  registry.AddCommand(plugin, "_Area", kPluginArgNone, {kPluginArgWord});
  PluginArgument a{}, b{}, event{};
  a.As<int32_t>() = 12;
  SetPluginUnistring(b.As<PA_Unistring>(), u"hi", 2);
  PluginArgument* arguments[] = {&a, &b};
  SetDebugLogLevel(1);
  DebugLogPluginCall(fContext, plugin, 1, arguments, 2);  // below level 2: nothing
  EXPECT_EQ(Read(1).find("plugInName"), std::string::npos);
  SetDebugLogLevel(2);
  DebugLogPluginCall(fContext, plugin, -3, nullptr, 0);
  DebugLogPluginCallEnd(fContext);
  DebugLogPluginCall(fContext, plugin, 1, arguments, 2);
  DebugLogPluginCallEnd(fContext);
  PluginArgument* area[] = {&event};
  DebugLogPluginCall(fContext, plugin, 2, area, 1);  // event code 0: nothing
  event.As<int16_t>() = 9;
  DebugLogPluginCall(fContext, plugin, 2, area, 1);
  DebugLogPluginCallEnd(fContext);
  DebugLogPluginCall(fContext, plugin, 5, arguments, 2);  // not a command of the plug-in: a built name
  DebugLogPluginCallEnd(fContext);
  DebugLogPluginExternCall(44);  // outside a plug-in call: nothing
  fLogHost.currentPlugin = plugin;
  DebugLogPluginExternCall(45);
  SetDebugLogLevel(3);
  DebugLogPluginCall(fContext, plugin, 1, arguments, 2);
  DebugLogPluginCallEnd(fContext);
  std::string text = Read(1);
  EXPECT_NE(text.find("\t(0) plugInName: Tools; packMsg: PackMsgProcessInit\r\n.\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("plugInName: Tools; cmd: Sum.\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("plugInName: Tools; cmd: _Area; eventCode: 9.\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("plugInName: Tools; cmd: 1:5.\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("externCall: 44"), std::string::npos) << text;
  EXPECT_NE(text.find("plugInName: Tools; externCall: 45"), std::string::npos) << text;
  EXPECT_NE(text.find("plugInName: Tools; cmd: Sum(12;\"hi\")."), std::string::npos) << text;
  EXPECT_EQ(text.find("eventCode: 0"), std::string::npos) << text;
  EXPECT_STREQ(PluginMessageName(-220), "PackMsgServerDeInit");
  EXPECT_STREQ(PluginMessageName(-5), "Unknown");
  ClearPluginUnistring(b.As<PA_Unistring>());
  SetPluginCommandHost(nullptr);
}

}  // namespace
