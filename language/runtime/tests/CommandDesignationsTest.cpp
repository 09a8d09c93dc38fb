// Tables, fields, sort orders, resource file references and formulas read from command parameters.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "core/base/system/StructureServices.h"
#include "language/runtime/CommandDesignations.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/PointerRecord.h"
#include "platform/mac/memory/MacMemory.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"

using namespace runtime_test;
using oldmosa::VDBZkTableProxy;

namespace {

class DesignationQuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

// Three engine-less tables.
class DesignationStructure : public oldmosa::IStructureProvider {
 public:
  DesignationStructure() {
    for (int t = 0; t < 3; ++t) {
      auto proxy = std::make_unique<VDBZkTableProxy>();
      proxy->SetName(mosa::VString(("T" + std::to_string(t + 1)).c_str()));
      for (int f = 0; f < 4; ++f) proxy->AppendField(mosa::VString(("F" + std::to_string(f + 1)).c_str()));
      fTables.push_back(std::move(proxy));
    }
  }
  VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override {
    return n >= 1 && n <= int16_t(fTables.size()) ? fTables[size_t(n - 1)].get() : nullptr;
  }
  int16_t CountTables(oldmosa::VZkDatabase*) override { return int16_t(fTables.size()); }
  oldmosa::VZkDatabase* GetCurrentDatabase() override { return fCurrent; }
  oldmosa::VZkDatabase* fCurrent = nullptr;
  std::vector<std::unique_ptr<VDBZkTableProxy>> fTables;
};

// A sort description that refuses field 4 (as an unsortable field).
struct TestSortLines {
  struct Line {
    VDBZkTableProxy* table;
    int16_t field;
    bool ascending;
  };
  std::vector<Line> lines;
  int32_t CountLines() const { return int32_t(lines.size()); }
  bool AddFieldLine(VDBZkTableProxy* table, int16_t field, bool ascending, int32_t position) {
    if (field == 4 || position != 0) return false;
    lines.push_back({table, field, ascending});
    return true;
  }
};

ValueCell FieldRef(int16_t table, int16_t field, std::vector<int16_t> levels = {}) {
  ValueCell c;
  TokenItem item{};
  item.SetType(kTokenField);
  item.SetField(field, table);
  for (int16_t l : levels) item.AddLevel(l);
  std::memcpy(c.raw, item.bytes, sizeof item.bytes);
  SetAccessMark(c, kParameterReference);
  return c;
}

ValueCell Symbol(uint8_t code) {
  ValueCell c;
  std::memset(c.raw, 0, sizeof c.raw);
  c.raw[0] = kTokenOperator;
  c.raw[2] = code;
  SetAccessMark(c, kParameterReference);
  return c;
}

ValueCell DesignationLong(int32_t v) {
  ValueCell c;
  c.SetKind(kValueLong);
  c.longint.value = v;
  return c;
}

class CommandDesignationsTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    oldmosa::SetStructureProvider(&fStructure);
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = std::make_unique<calcblock>(fContext, nullptr, -1, nullptr);
    fStructure.fCurrent = fBlock->GetDatabase();
  }
  void TearDown() override {
    SetResourceFileChecker(nullptr);
    fBlock.reset();
    fContext->Release();
    fDatabase.root->Release();
    oldmosa::SetStructureProvider(nullptr);
    SetLanguageErrorHost(nullptr);
    RuntimeTest::TearDown();
  }
  CommandCallBlock Call(std::vector<ValueCell>& cells) {
    fPointers.clear();
    for (ValueCell& c : cells) fPointers.push_back(&c);
    CommandCallBlock call;
    call.block = fBlock.get();
    call.parameters = fPointers.data();
    call.count = int32_t(fPointers.size());
    return call;
  }
  int16_t Raised() { return ResolvePendingErrors(fBlock.get()); }

  DesignationQuietErrors fQuiet;
  DesignationStructure fStructure;
  FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
  std::unique_ptr<calcblock> fBlock;
  std::vector<ValueCell*> fPointers;
};

TEST_F(CommandDesignationsTest, TableZeroIsTheCallingBlocksCurrentTable) {
  fBlock->SetTableNumber(2);
  std::vector<ValueCell> cells{FieldRef(0, 3), FieldRef(1, 0)};
  CommandCallBlock call = Call(cells);
  VDBZkTableProxy* proxy = nullptr;
  int16_t field = 0;
  ASSERT_TRUE(GetFieldParameter(call, 1, proxy, field, true));
  EXPECT_EQ(proxy, fStructure.fTables[1].get());
  EXPECT_EQ(field, 3);
  int16_t table = 0;
  EXPECT_TRUE(GetTableNumberParameter(call, 1, table, true));
  EXPECT_EQ(table, 2);
  // A table reference is no field (error 2) but is a table.
  EXPECT_FALSE(GetFieldParameter(call, 2, proxy, field, true));
  EXPECT_EQ(Raised(), kErrFieldRequired);
  EXPECT_TRUE(GetFieldOrTableParameter(call, 2, proxy, field, true));
  EXPECT_EQ(proxy, fStructure.fTables[0].get());
  EXPECT_EQ(field, 0);
}

// A pointer cell designating table and field (0: the table), or a variable.
ValueCell PointerTo(int16_t table, int16_t field, uint8_t kind = 0) {
  PointerRecord record{};
  record.SetPointerKind(kind);
  record.SetTable(table);
  record.SetField(field);
  ValueCell c;
  c.SetKind(kValuePointer);
  c.pointer.handle = NewPointerRecordHandle(record);
  return c;
}

TEST_F(CommandDesignationsTest, NumbersOrPointersDesignateTablesAndFields) {
  std::vector<ValueCell> cells{PointerTo(2, 3), PointerTo(3, 0), PointerTo(2, 3, 1), PointerTo(9, 1),
                               DesignationLong(1), DesignationLong(4)};
  CommandCallBlock call = Call(cells);
  struct Case {
    int32_t n;
    int32_t next;
    int16_t table;  // 0: none
    int16_t field;
  } cases[] = {{1, 2, 2, 3}, {2, 3, 3, 0}, {3, 4, 0, 0}, {4, 5, 0, 0}, {5, 7, 1, 4}};
  for (const Case& c : cases) {
    VDBZkTableProxy* proxy = nullptr;
    int16_t field = -1;
    EXPECT_EQ(GetFieldByNumbersOrPointer(call, c.n, proxy, field), c.next) << c.n;
    EXPECT_EQ(proxy, c.table != 0 ? fStructure.fTables[size_t(c.table - 1)].get() : nullptr) << c.n;
    EXPECT_EQ(field, c.field) << c.n;
  }
  VDBZkTableProxy* proxy = nullptr;
  EXPECT_EQ(GetTableByNumberOrPointer(call, 2, proxy), 3);
  EXPECT_EQ(proxy, fStructure.fTables[2].get());
  for (ValueCell& c : cells) ClearValueCell(c);
}

TEST_F(CommandDesignationsTest, FailuresRaiseOnlyWhenRequired) {
  fBlock->SetTableNumber(0);
  // Table 0 without a current table, a value, a level through a field that holds no subtable.
  std::vector<ValueCell> cells{FieldRef(0, 1), DesignationLong(7), FieldRef(1, 2, {1})};
  CommandCallBlock call = Call(cells);
  struct Case {
    int32_t n;
    int16_t error;
  } cases[] = {{1, kErrFieldRequired}, {2, kErrFieldRequired}, {3, kErrFieldRequired}};
  for (const Case& c : cases) {
    VDBZkTableProxy* proxy = nullptr;
    int16_t field = 0;
    EXPECT_FALSE(GetFieldParameter(call, c.n, proxy, field, false)) << c.n;
    EXPECT_EQ(Raised(), 0) << c.n;
    EXPECT_FALSE(GetFieldParameter(call, c.n, proxy, field, true)) << c.n;
    EXPECT_EQ(Raised(), c.error) << c.n;
  }
  // The subtable walk stops at the field that is not a subtable field: the proxy reached so far.
  VDBZkTableProxy* proxy = nullptr;
  int16_t field = 0;
  EXPECT_FALSE(ReadFieldReference(call, 3, proxy, field));
  EXPECT_EQ(proxy, fStructure.fTables[0].get());
  EXPECT_EQ(field, 2);
  EXPECT_FALSE(GetTableOrSubtableParameter(call, 3, proxy, true));
  EXPECT_EQ(Raised(), kErrSubtableFieldRequired);
  EXPECT_EQ(GetSubtableFieldParameter(call, 2), nullptr);
  EXPECT_EQ(Raised(), kErrSubtableFieldRequired);
  int16_t table = 5;
  EXPECT_FALSE(GetTableNumberParameter(call, 2, table, true));
  EXPECT_EQ(table, 0);
  EXPECT_EQ(Raised(), kErrTableNumberRequired);
}

TEST_F(CommandDesignationsTest, OptionalTableFallsBackToTheDefaultTable) {
  std::vector<ValueCell> cells{FieldRef(3, 0), DesignationLong(1), FieldRef(9, 0)};
  CommandCallBlock call = Call(cells);
  int16_t table = 0;
  EXPECT_EQ(GetOptionalTableNumberParameter(call, 1, table, true), 2);
  EXPECT_EQ(table, 3);
  fContext->SetDefaultTable(2);
  EXPECT_EQ(GetOptionalTableNumberParameter(call, 2, table, true), 2);
  EXPECT_EQ(table, 2);
  // An invalid table number is replaced by the default table, but still consumed.
  EXPECT_EQ(GetOptionalTableNumberParameter(call, 3, table, true), 4);
  EXPECT_EQ(table, 2);
  fContext->SetDefaultTable(0);
  EXPECT_EQ(GetOptionalTableNumberParameter(call, 2, table, true), 2);
  EXPECT_EQ(table, 0);
  EXPECT_EQ(Raised(), kErrTableRequired);
}

TEST_F(CommandDesignationsTest, SortParametersTakeThirtyFieldsAndAFinalStar) {
  // f1 <, f2 >, f3 (ascending by default), star.
  std::vector<ValueCell> cells{FieldRef(1, 1), Symbol(kSymbolLess), FieldRef(1, 2), Symbol(kSymbolGreater),
                               FieldRef(2, 3), Symbol(kSymbolStar)};
  CommandCallBlock call = Call(cells);
  TestSortLines lines;
  bool star = false;
  ASSERT_TRUE(GetSortParameters(call, 1, lines, &star));
  EXPECT_TRUE(star);
  ASSERT_EQ(lines.CountLines(), 3);
  EXPECT_FALSE(lines.lines[0].ascending);
  EXPECT_TRUE(lines.lines[1].ascending);
  EXPECT_TRUE(lines.lines[2].ascending);
  EXPECT_EQ(lines.lines[2].table, fStructure.fTables[1].get());
  EXPECT_EQ(Raised(), 0);

  // Thirty fields pass, a thirty-first raises 25.
  std::vector<ValueCell> many;
  for (int i = 0; i < 31; ++i) many.push_back(FieldRef(1, int16_t(1 + i % 3)));
  for (int count : {30, 31}) {
    std::vector<ValueCell> part(many.begin(), many.begin() + count);
    CommandCallBlock c = Call(part);
    TestSortLines l;
    EXPECT_EQ(GetSortParameters(c, 1, l, nullptr), count == 30) << count;
    EXPECT_EQ(Raised(), count == 30 ? 0 : kErrTooManySortLines) << count;
  }
}

TEST_F(CommandDesignationsTest, SortParameterErrors) {
  struct Case {
    std::vector<ValueCell> cells;
    bool withStar;
    int16_t error;
  } cases[] = {
      {{Symbol(kSymbolStar), FieldRef(1, 1)}, true, kErrBadSortParameter},  // star not last
      {{FieldRef(1, 1), Symbol(kSymbolStar)}, false, kErrBadSortParameter},  // no star flag asked
      {{FieldRef(1, 1), DesignationLong(3)}, true, kErrBadSortParameter},           // a value
      {{FieldRef(1, 4)}, true, kErrSortLineRefused},                         // refused field
  };
  for (Case& c : cases) {
    CommandCallBlock call = Call(c.cells);
    TestSortLines lines;
    bool star = false;
    EXPECT_FALSE(GetSortParameters(call, 1, lines, c.withStar ? &star : nullptr));
    EXPECT_FALSE(star);
    EXPECT_EQ(Raised(), c.error);
  }
}

bool gResourceCheckerCalled = false;
bool OnlyFile12(oldmosa::VZkDatabase*, int16_t reference) {
  gResourceCheckerCalled = true;
  return reference == 12;
}

TEST_F(CommandDesignationsTest, ResourceFileReferences) {
  SetResourceFileChecker(&OnlyFile12);
  struct Case {
    int32_t value;
    bool ok;
    bool consultsChain;
  } cases[] = {{-1, true, false}, {0, true, false}, {12, true, true}, {13, false, true}, {40000, false, false}};
  for (const Case& c : cases) {
    ValueCell cell;
    cell.SetKind(kValueTime);
    cell.longint.value = c.value;
    std::vector<ValueCell> cells{cell};
    CommandCallBlock call = Call(cells);
    gResourceCheckerCalled = false;
    int32_t reference = 99;
    EXPECT_EQ(GetResourceFileParameter(call, 1, reference), c.ok) << c.value;
    EXPECT_EQ(reference, c.ok ? c.value : -1) << c.value;
    EXPECT_EQ(gResourceCheckerCalled, c.consultsChain) << c.value;
    EXPECT_EQ(Raised(), c.ok ? 0 : -38) << c.value;
  }
  std::vector<ValueCell> none;
  CommandCallBlock call = Call(none);
  int32_t reference = 5;
  EXPECT_TRUE(GetResourceFileParameter(call, 1, reference));
  EXPECT_EQ(reference, -1);
}

// Items: a(1; b) + c   as  [var a] ( 1 ; [var b] ) + [var c] [end]
TokenizedCode MakeFormulaCode(std::vector<int16_t>& starts) {
  TokenizedCode code = NewTokenizedCode();
  auto add = [&](TokenItem item) {
    starts.push_back(TokenizedCodeUsed(code));
    AppendTokenItem(code, item);
  };
  auto variable = [](const char* name) {
    TokenItem item{};
    item.SetType(kTokenProcessVariable);
    item.SetName(name, int32_t(std::strlen(name)));
    return item;
  };
  auto simple = [](uint8_t type, uint8_t code = 0) {
    TokenItem item{};
    item.SetType(type);
    item.bytes[2] = code;
    return item;
  };
  add(simple(kTokenCommand));
  add(simple(kTokenOpenParen));
  add(variable("x"));
  add(simple(kTokenSeparator));
  add(variable("a"));
  add(simple(kTokenOpenParen));
  add(variable("b"));
  add(simple(kTokenSeparator));
  add(variable("c"));
  add(simple(kTokenCloseParen));
  add(simple(kTokenOperator, 1));
  add(variable("d"));
  add(simple(kTokenCloseParen));
  return code;
}

TEST_F(CommandDesignationsTest, FormulaParameterStopsAtTheCallersParenthesis) {
  std::vector<int16_t> starts;
  TokenizedCode code = MakeFormulaCode(starts);
  // The second parameter of the call: a(b; c) + d, up to the call's closing parenthesis.
  int16_t position = starts[4];
  int32_t count = 0;
  TokenizedCode formula = ExtractParameterTokens(code, position, &count);
  ASSERT_NE(formula, nullptr);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(position, starts[12]);  // the closing parenthesis is left for the caller
  TokenItem item;
  int16_t p = position;
  ReadTokenItem(code, item, p);
  EXPECT_EQ(item.Type(), kTokenCloseParen);
  DisposeHandle(formula);
  // The first parameter stops after its separator.
  position = starts[2];
  formula = ExtractParameterTokens(code, position, &count);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(position, starts[4]);
  DisposeHandle(formula);
  // At the end of the code nothing is copied.
  position = TokenizedCodeUsed(code);
  EXPECT_EQ(ExtractParameterTokens(code, position, &count), nullptr);
  EXPECT_EQ(count, 0);

  // Through the parameter entries: interpreted and compiled.
  std::vector<ValueCell*> entries(3);
  SetFormulaParameterEntries(entries.data(), code, starts[4]);
  CommandCallBlock call;
  call.block = fBlock.get();
  call.parameters = entries.data();
  call.count = 3;
  bool compiled = true;
  formula = GetFormulaParameter(call, 1, &compiled);
  ASSERT_NE(formula, nullptr);
  EXPECT_FALSE(compiled);
  EXPECT_EQ(TokenizedCodeUsed(formula), starts[12] - starts[4]);
  DisposeHandle(formula);
  int dummyFormula = 0, dummyEnvironment = 0;
  SetCompiledFormulaParameterEntries(entries.data(), &dummyFormula, &dummyEnvironment);
  formula = GetFormulaParameter(call, 1, &compiled);
  ASSERT_NE(formula, nullptr);
  EXPECT_TRUE(compiled);
  EXPECT_TRUE(IsCompiledFormulaHandle(formula));
  EXPECT_EQ(GetCompiledFormula(formula), &dummyFormula);
  EXPECT_EQ(GetCompiledFormulaEnvironment(formula), &dummyEnvironment);
  DisposeHandle(formula);
  EXPECT_EQ(GetFormulaParameter(call, 0, &compiled), nullptr);
  EXPECT_EQ(GetFormulaParameter(call, 4, &compiled), nullptr);
  DisposeHandle(code);
}

class TestFormServices : public IFormDesignationServices {
 public:
  int32_t GetFormIDByName(oldmosa::VZkDatabase*, VDBZkTableProxy* table, const mosa::VString& name) override {
    const std::string n = name.ToUTF8();
    if (table == nullptr) return n == "Home" ? 10 : n == "Secret" ? 30 : 0;
    return table == entryTable && n == "Entry" ? 20 : 0;
  }
  bool IsFormAccessible(oldmosa::VZkDatabase*, VDBZkTableProxy*, int32_t form) override { return form != 30; }
  VDBZkTableProxy* entryTable = nullptr;
};

ValueCell DesignationText(const char* s) {
  ValueCell c;
  EXPECT_EQ(SetUnicodeTextValue(mosa::VString(s), c), 0);
  return c;
}

TEST_F(CommandDesignationsTest, FormsByOptionalTableAndName) {
  TestFormServices services;
  services.entryTable = fStructure.fTables[1].get();
  SetFormDesignationServices(&services);
  struct Case {
    const char* what;
    std::vector<ValueCell> cells;
    int16_t defaultTable;
    bool required, second;
    int32_t form, next;
    bool projectForm;
    int16_t error;
    const char* secondName;
  } cases[] = {
      {"table and name", {FieldRef(2, 0), DesignationText("Entry")}, 0, true, false, 20, 3, false, 0, ""},
      {"project form when the default table has none", {DesignationText("Home")}, 2, false, false, 10, 2, true, 0, ""},
      {"no fallback when required", {DesignationText("Home")}, 2, true, false, 0, 2, false, kErrNoSuchForm, ""},
      {"no fallback for a given table", {FieldRef(2, 0), DesignationText("Home")}, 0, false, false, 0, 3, false,
       kErrNoSuchForm, ""},
      {"second name", {DesignationText("Entry"), DesignationText("list")}, 2, true, true, 20, 3, false, 0, "list"},
      {"no table when required", {DesignationText("Entry")}, 0, true, false, 0, 1, false, kErrTableRequired, ""},
      {"a form the user may not use", {DesignationText("Secret")}, 0, false, false, 0, 2, true, 0, ""},
  };
  for (Case& c : cases) {
    fContext->SetDefaultTable(c.defaultTable);
    CommandCallBlock call = Call(c.cells);
    FormDesignation designation;
    EXPECT_EQ(GetFormParameter(call, 1, c.required, c.second, designation), c.next) << c.what;
    EXPECT_EQ(designation.form, c.form) << c.what;
    if (c.form != 0) {
      EXPECT_EQ(designation.table == nullptr, c.projectForm) << c.what;
      EXPECT_EQ(designation.secondName.ToUTF8(), c.secondName) << c.what;
    }
    EXPECT_EQ(Raised(), c.error) << c.what;
    for (ValueCell& cell : c.cells) ClearValueCell(cell);
  }
  std::vector<ValueCell> cells{DesignationText("Home"), DesignationText("Nothing")};
  CommandCallBlock call = Call(cells);
  FormDesignation designation;
  EXPECT_TRUE(GetProjectFormParameter(call, 1, designation));
  EXPECT_EQ(designation.form, 10);
  EXPECT_FALSE(GetProjectFormParameter(call, 2, designation));
  EXPECT_EQ(Raised(), kErrNoSuchForm);
  for (ValueCell& cell : cells) ClearValueCell(cell);
  SetFormDesignationServices(nullptr);
}

}  // namespace
