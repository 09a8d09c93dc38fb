#include "language/values/text/FormulaChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "core/base/tests/ApplicationResources.h"
#include "core/base/text-conversion/PStringText.h"
#include "language/values/PointerRecord.h"
#include "language/values/tests/ValuesTestSupport.h"
#include "platform/mosa/core/VPtrStream.h"

namespace {

using namespace values_test;
using mosa::VString;
using oldmosa::PStringBytes;
using oldmosa::VDBZkTableProxy;

TokenItem Item(uint8_t type, int16_t number = 0) {
  TokenItem item = TokenItem::Make(type);
  item.SetNumber(number);
  return item;
}
TokenItem Variable(uint8_t type, const std::string& name) {
  TokenItem item = TokenItem::Make(type);
  item.SetName(name.data(), int32_t(name.size()));
  item.SetElementIndex(-1);
  return item;
}
TokenItem RealLiteral(double v) {
  TokenItem item = TokenItem::Make(kTokenLiteral);
  EXPECT_TRUE(SetTokenLiteral(item, Real(v)));
  return item;
}

// Owns a code handle built from items.
struct Code {
  explicit Code(const std::vector<TokenItem>& items) : handle(NewTokenizedCode()) {
    for (const TokenItem& item : items) EXPECT_EQ(AppendTokenItem(handle, item), noErr);
  }
  ~Code() { DisposeHandle(handle); }
  TokenizedCode handle;
};

class FormulaChecksTest : public ValuesTest {
 protected:
  oldmosa::test::ScopedResourceFile resources_;
};

TEST_F(FormulaChecksTest, BalanceMessagesInRuleOrder) {
  const TokenItem open = Item(kTokenOpenParen), close = Item(kTokenCloseParen);
  const TokenItem openBrace = Item(kTokenOpenBrace), closeBrace = Item(kTokenCloseBrace);
  const TokenItem openBracket = Item(kTokenOpenBracket), closeBracket = Item(kTokenCloseBracket);
  const TokenItem x = Variable(kTokenProcessVariable, "x");
  struct Case {
    std::vector<TokenItem> items;
    bool assignmentForbidden;
    int16_t entry;  // 0: accepted
  } cases[] = {
      {{open, x, close}, true, 0},
      {{}, true, 0},
      {{close, x, open}, true, 3},  // the counts end equal, the order does not
      {{close, open, open, close}, true, 3},
      {{open, open, x, close}, true, 4},
      {{Item(kTokenIf), open, x}, true, 10},  // keywords are tested before parentheses
      {{x, Item(kTokenAssign), x}, true, 9},
      {{x, Item(kTokenAssign), x}, false, 0},
      {{Item(kTokenInvalidText), Item(kTokenAssign), Item(kTokenIf)}, true, 8},
      {{closeBrace, openBrace}, true, 1},
      {{openBrace}, true, 2},
      {{closeBracket}, true, 5},
      {{openBracket, x}, true, 6},
      {{x, Item(kTokenComment)}, true, 7},
      {{open, Item(kTokenComment)}, true, 4},
  };
  for (const Case& c : cases) {
    Code code(c.items);
    uint8_t message[256];
    std::memset(message, 0xEE, sizeof message);
    bool ok = CheckFormulaBalance(code.handle, c.assignmentForbidden, message);
    EXPECT_EQ(ok, c.entry == 0) << c.entry;
    uint8_t expected[256] = {0};
    if (c.entry != 0) oldmosa::GetIndexedPString(expected, 872, c.entry);
    EXPECT_EQ(PStringBytes(message), PStringBytes(expected)) << c.entry;
    if (c.entry != 0) EXPECT_GT(message[0], 0) << c.entry;
  }
}

TEST_F(FormulaChecksTest, SideEffectFreeItemsAndCommands) {
  const TokenItem x = Variable(kTokenProcessVariable, "x");
  struct Case {
    std::vector<TokenItem> items;
    bool allowed;
  } cases[] = {
      {{Item(kTokenCommand, 25)}, true},
      {{Item(kTokenCommand, 26)}, false},
      {{Item(kTokenCommand, 7), Item(kTokenCommand, 633), Item(kTokenCommand, 214)}, true},
      {{Item(kTokenCommand, 6)}, false},
      {{Item(kTokenCommand, 634)}, false},
      {{x, Item(kTokenOperator), RealLiteral(1), Item(kTokenOpenBrace), Item(kTokenCloseBrace)}, true},
      {{Variable(kTokenLocalVariable, "l"), Item(kTokenPointerOperator), Item(kTokenParameter, 1)}, true},
      {{x, Item(kTokenAssign), x}, false},
      {{Variable(kTokenMethodCall, "Do")}, false},
      {{Item(kTokenIf)}, false},
      {{Variable(kTokenPluginCommand, "PL")}, false},
      {{Item(kTokenBeginSQL)}, false},
      {{Variable(kTokenPeriodName, "p")}, false},
      {{}, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Code code(cases[i].items);
    EXPECT_EQ(IsSideEffectFreeFormula(code.handle), cases[i].allowed) << i;
  }
}

TEST_F(FormulaChecksTest, CommandsCalled) {
  Code calls({Item(kTokenCommand, 12), Variable(kTokenProcessVariable, "x"), Item(kTokenCommand, 40)});
  bool none = true;
  EXPECT_TRUE(CodeCallsCommand(calls.handle, 40, &none));
  EXPECT_FALSE(none);
  EXPECT_FALSE(CodeCallsCommand(calls.handle, 41, &none));
  Code noCommand({Variable(kTokenProcessVariable, "x")});
  EXPECT_FALSE(CodeCallsCommand(noCommand.handle, 12, &none));
  EXPECT_TRUE(none);
  EXPECT_FALSE(CodeCallsCommand(nullptr, 12, nullptr));
}

TEST_F(FormulaChecksTest, ElementIndexesAfterAVariable) {
  const TokenItem array = Variable(kTokenProcessVariable, "aList");
  const TokenItem other = Variable(kTokenProcessVariable, "aOther");
  const TokenItem open = Item(kTokenOpenBrace), close = Item(kTokenCloseBrace);
  const TokenItem sameOtherCase = Variable(kTokenProcessVariable, "ALIST");
  struct Case {
    std::vector<TokenItem> rest;
    bool ok;
    int32_t first, second;
  } cases[] = {
      {{}, true, -1, -1},
      {{open, RealLiteral(2), close}, true, 2, -1},
      {{open, RealLiteral(2.9), close, open, RealLiteral(-3.7), close}, true, 2, -3},
      {{open, array, close}, true, -2, -1},
      {{open, sameOtherCase, close}, true, -2, -1},
      {{open, array, close, open, RealLiteral(4), close}, true, -2, 4},
      {{open, RealLiteral(1), close, open, array, close}, false, -1, -1},  // never the array as second index
      {{open, other, close}, false, -1, -1},
      {{open, Variable(kTokenLocalVariable, "aList"), close}, false, -1, -1},
      {{open, RealLiteral(1)}, false, -1, -1},
      {{open, RealLiteral(1), close, Item(kTokenOperator)}, false, -1, -1},
      {{Item(kTokenOperator)}, false, -1, -1},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    std::vector<TokenItem> items{array};
    items.insert(items.end(), cases[i].rest.begin(), cases[i].rest.end());
    Code code(items);
    TokenItem variable;
    int16_t position = 0;
    ReadTokenItem(code.handle, variable, position);
    int32_t first = 99, second = 99;
    EXPECT_EQ(ParseVariableIndexes(code.handle, position, &first, &second, &variable), cases[i].ok) << i;
    EXPECT_EQ(first, cases[i].first) << i;
    EXPECT_EQ(second, cases[i].second) << i;
  }
  // Without the variable item, the array's own name is not recognised.
  Code self({array, open, array, close});
  TokenItem variable;
  int16_t position = 0;
  ReadTokenItem(self.handle, variable, position);
  int32_t first = 0, second = 0;
  EXPECT_FALSE(ParseVariableIndexes(self.handle, position, &first, &second, nullptr));
}

class Structure : public oldmosa::IStructureProvider {
 public:
  Structure() {
    table.AppendField(VString().FromUTF8("Number"));
    table.AppendField(VString().FromUTF8("Lines"), &lines);
    lines.AppendField(VString().FromUTF8("Amount"));
    lines.AppendField(VString().FromUTF8("Parts"), &parts);
    parts.AppendField(VString().FromUTF8("Code"));
  }
  oldmosa::VZkDatabase* GetCurrentDatabase() override { return reinterpret_cast<oldmosa::VZkDatabase*>(this); }
  int16_t GetFirstTableNumber(oldmosa::VZkDatabase*) override { return 1; }
  int16_t GetNextTableNumber(oldmosa::VZkDatabase*, int16_t n) override { return n == 1 ? 3 : 0; }
  VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override {
    return n == 1 ? &empty : n == 3 ? &table : nullptr;
  }
  VDBZkTableProxy empty, table, lines, parts;
};

std::string Write(const VDBZkTableProxy* proxy, int16_t field) {
  mosa::VPtrStream out;
  out.OpenWriting();
  EXPECT_EQ(WriteFieldDesignation(out, proxy, field), mosa::VE_OK);
  out.CloseWriting();
  return std::string(static_cast<const char*>(out.GetDataPtr()), size_t(out.GetDataSize()));
}

mosa::VError Read(const std::string& bytes, VDBZkTableProxy** proxy, int16_t* field) {
  mosa::VPtrStream in(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
  in.OpenReading();
  return ReadFieldDesignation(in, proxy, field);
}

std::string Words(std::vector<int16_t> words) {
  return std::string(reinterpret_cast<const char*>(words.data()), words.size() * 2);
}

TEST_F(FormulaChecksTest, FieldDesignationsInStreams) {
  Structure structure;
  oldmosa::SetStructureProvider(&structure);
  struct Case {
    VDBZkTableProxy* proxy;
    int16_t field;
    std::vector<int16_t> words;
  } cases[] = {
      {nullptr, 0, {0}},
      {&structure.table, 1, {3, 1, 0}},
      {&structure.lines, 1, {3, 2, 1, 1}},
      {&structure.parts, 1, {3, 2, 2, 2, 1}},
  };
  for (const Case& c : cases) {
    std::string bytes = Write(c.proxy, c.field);
    EXPECT_EQ(bytes, Words(c.words));
    VDBZkTableProxy* proxy = &structure.empty;
    int16_t field = -1;
    ASSERT_EQ(Read(bytes, &proxy, &field), mosa::VE_OK);
    EXPECT_EQ(proxy, c.proxy);
    EXPECT_EQ(field, c.field);
  }
  VDBZkTableProxy* proxy = nullptr;
  int16_t field = 0;
  EXPECT_EQ(Read(Words({3, 2, 6, 1, 1, 1, 1, 1, 1}), &proxy, &field), mosa::VE_MOSA_UNKNOWN_ERROR);
  EXPECT_EQ(Read(Words({3, 2, -1}), &proxy, &field), mosa::VE_MOSA_UNKNOWN_ERROR);
  EXPECT_NE(Read(Words({3, 2, 2, 2}), &proxy, &field), mosa::VE_OK);  // the path ends early
  EXPECT_EQ(Read(Words({9, 1, 0}), &proxy, &field), mosa::VE_OK);     // a missing table
  EXPECT_EQ(proxy, nullptr);
  EXPECT_EQ(field, 0);
  oldmosa::SetStructureProvider(nullptr);
}

// Records what the evaluation sees of the process's state.
class RecordingHost : public IQuietEvaluationHost {
 public:
  void GetState(void* context, State& s) override { s = state; }
  void SetState(void* context, const State& s) override { state = s; }
  int16_t EvaluateInFrame(void* context, void* entry, TokenizedCode, ValueCell* result) override {
    during = state;
    framed = entry;
    if (result != nullptr) *result = Long(7);
    state.lastError = 55;  // the evaluation fails
    return -5;
  }
  int16_t ExecuteCode(void* context, void* form, TokenizedCode, ValueCell* result) override {
    during = state;
    formSeen = form;
    state.quietDepth = 40;  // whatever the evaluation does
    return 3;
  }
  void* ContextOfStackEntry(void* entry) override { return this; }
  State state, during;
  void* framed = nullptr;
  void* formSeen = nullptr;
};

TEST_F(FormulaChecksTest, QuietEvaluationRestoresTheProcessState) {
  RecordingHost host;
  SetQuietEvaluationHost(&host);
  host.state.traceable = true;
  host.state.quietDepth = 2;
  host.state.errorMethod.FromUTF8("OnErr");
  host.state.errorMethodEnabled = false;
  host.state.lastError = 12;
  ValueCell result = Long(1);
  int entry = 0, form = 0;
  EXPECT_EQ(EvaluateInFrameQuietly(&entry, nullptr, &result), -5);
  EXPECT_EQ(host.framed, &entry);
  EXPECT_EQ(result.longint.value, 7);
  EXPECT_FALSE(host.during.traceable);
  EXPECT_EQ(host.during.quietDepth, 3);
  EXPECT_TRUE(host.during.errorMethod.IsEmpty());
  EXPECT_TRUE(host.during.errorMethodEnabled);
  EXPECT_EQ(host.during.lastError, 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(host.state.traceable);
    EXPECT_EQ(host.state.quietDepth, 2);
    EXPECT_EQ(host.state.errorMethod.ToUTF8(), "OnErr");
    EXPECT_FALSE(host.state.errorMethodEnabled);
    EXPECT_EQ(host.state.lastError, 0);
    EXPECT_EQ(EvaluateInFormQuietly(&host, &form, nullptr, &result), 3);
    EXPECT_EQ(host.formSeen, &form);
    EXPECT_EQ(result.Kind(), kValueUndefined);
  }
  SetQuietEvaluationHost(nullptr);
  EXPECT_EQ(EvaluateQuietly(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace

namespace {

// Makes tagged sources and remembers what it was asked.
class RecordingMaker : public IDataSourceMaker {
 public:
  VDataSource* Tag(int n) { return reinterpret_cast<VDataSource*>(&tags[n]); }
  VDataSource* NewVariableSource(void*, const PointerRecord& record, int32_t options) override {
    asked = "pointer variable " + PStringBytes(record.Name()) + " " + std::to_string(options);
    return Tag(0);
  }
  VDataSource* NewVariableSource(void*, uint8_t scope, const uint8_t* name, int32_t first, int32_t second,
                                 int32_t options) override {
    asked = "variable " + std::to_string(scope) + " " + PStringBytes(name) + " " + std::to_string(first) + " " +
            std::to_string(second) + " " + std::to_string(options);
    return Tag(1);
  }
  void* GetTableContextRetained(void*, int16_t table) override {
    ++retained;
    lastTable = table;
    return &tags[5];
  }
  void ReleaseTableContext(void* tableContext) override {
    EXPECT_EQ(tableContext, &tags[5]);
    --retained;
  }
  VDataSource* NewFieldSource(void*, int16_t field, int32_t options) override {
    asked = "field " + std::to_string(lastTable) + " " + std::to_string(field) + " " + std::to_string(options);
    return Tag(2);
  }
  VDataSource* NewExpressionSource(void*, void* form, TokenizedCode, int32_t evaluation, int32_t options) override {
    asked = "expression " + std::to_string(evaluation) + " " + std::to_string(options);
    return Tag(3);
  }
  int tags[6] = {};
  int retained = 0;
  int16_t lastTable = 0;
  std::string asked;
};

TEST_F(FormulaChecksTest, DataSourcesFromPointersAndFormulas) {
  Structure structure;
  oldmosa::SetStructureProvider(&structure);
  RecordingMaker maker;
  SetDataSourceMaker(&maker);
  int context = 0;

  PointerRecord record{};
  ClearPointerRecord(record);
  record.SetPointerKind(1);
  record.SetName(reinterpret_cast<const uint8_t*>("\x02vX"));
  EXPECT_EQ(NewDataSourceFromPointer(nullptr, record), nullptr);
  EXPECT_EQ(NewDataSourceFromPointer(&context, record), maker.Tag(0));
  EXPECT_EQ(maker.asked, "pointer variable vX 4");
  record.SetName(reinterpret_cast<const uint8_t*>("\x00"));
  EXPECT_EQ(NewDataSourceFromPointer(&context, record), nullptr);
  ClearPointerRecord(record);
  record.SetTable(3);
  EXPECT_EQ(NewDataSourceFromPointer(&context, record), nullptr);  // no field
  record.SetField(1);
  EXPECT_EQ(NewDataSourceFromPointer(&context, record), maker.Tag(2));
  EXPECT_EQ(maker.asked, "field 3 1 4");
  record.SetTable(9);
  EXPECT_EQ(NewDataSourceFromPointer(&context, record), nullptr);

  TokenItem field = TokenItem::Make(kTokenField);
  field.SetField(2, 3);
  field.AddLevel(1);
  const TokenItem array = Variable(kTokenInterprocessVariable, "aList");
  const TokenItem open = Item(kTokenOpenBrace), close = Item(kTokenCloseBrace);
  struct Case {
    std::vector<TokenItem> items;
    const char* asked;
  } cases[] = {
      {{field}, "field 3 1 6"},
      {{field, Item(kTokenOperator)}, "expression 1 6"},
      {{array}, "variable 2 aList -1 -1 6"},
      {{array, open, array, close}, "variable 2 aList -2 -1 6"},
      {{Variable(kTokenLocalVariable, "l"), open, RealLiteral(3), close}, "variable 0 l 3 -1 6"},
      {{array, open, RealLiteral(1), close, open, array, close}, "expression 1 6"},
      {{Item(kTokenCommand, 12)}, "expression 1 6"},
  };
  for (const Case& c : cases) {
    Code code(c.items);
    maker.asked.clear();
    EXPECT_NE(NewDataSourceFromFormula(&context, nullptr, code.handle, 1, 6), nullptr);
    EXPECT_EQ(maker.asked, c.asked);
  }
  EXPECT_EQ(NewDataSourceFromFormula(&context, nullptr, nullptr, 1, 6), nullptr);
  EXPECT_EQ(maker.retained, 0);
  SetDataSourceMaker(nullptr);
  oldmosa::SetStructureProvider(nullptr);
}

}  // namespace
