// Data sources: typed readings and writings over value cells, the null source, variable and
// array-element sources, parameter sources.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "language/runtime/DataSources.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/LineInterpreter.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VLong.h"

using namespace runtime_test;

namespace {

ValueCell Real(double v) {
  ValueCell c;
  c.SetKind(kValueReal);
  c.real.value = v;
  return c;
}
ValueCell Long8(int64_t v) {
  ValueCell c;
  c.SetKind(kValueLong8);
  c.long8.value = v;
  return c;
}
ValueCell Bool(bool v) {
  ValueCell c;
  c.SetKind(kValueBoolean);
  c.boolean.value = v ? 1 : 0;
  return c;
}
ValueCell Time(int32_t v) {
  ValueCell c;
  c.SetKind(kValueTime);
  c.longint.value = v;
  return c;
}
ValueCell Date() {
  ValueCell c;
  c.SetKind(kValueDate);
  c.date.value = DateValue{1, 1, 1904};
  return c;
}

enum class Read { kLong, kLong8, kReal, kWord, kBoolean };

struct NumericCase {
  const char* what;
  ValueCell cell;
  uint32_t options;
  Read read;
  int32_t status;
  double value;
};

TEST(DataSources, NumericReadings) {
  const double two32plus5 = 4294967301.0;
  const NumericCase cases[] = {
      {"GetLong of 2.6", Real(2.6), 4, Read::kLong, 0, 3},
      {"GetLong of -2.6", Real(-2.6), 4, Read::kLong, 0, -3},
      {"GetLong8 of -2.7", Real(-2.7), 4, Read::kLong8, 0, -2},
      {"GetLong of a boolean without option 8", Bool(true), 4, Read::kLong, -2, 0},
      {"GetLong of a boolean with option 8", Bool(true), 12, Read::kLong, 0, 1},
      {"GetReal of a boolean with option 8", Bool(true), 12, Read::kReal, 0, 1},
      {"GetLong of 2^32+5", Long8(4294967301LL), 4, Read::kLong, 0, 5},
      {"GetReal of 2^32+5", Long8(4294967301LL), 4, Read::kReal, 0, two32plus5},
      {"GetLong8 of 2^32+5", Long8(4294967301LL), 4, Read::kLong8, 0, two32plus5},
      {"GetWord of 70000", LongCell(70000), 4, Read::kWord, 0, 4464},
      {"GetLong of a time", Time(100), 4, Read::kLong, 0, 100},
      {"GetReal of a time", Time(100), 4, Read::kReal, 0, 100},
      {"GetLong8 of a time", Time(100), 4, Read::kLong8, -2, 0},
      {"GetLong of a date", Date(), 4, Read::kLong, -2, 0},
      {"GetReal of a date is its day number", Date(), 4, Read::kReal, 0, 0},
      {"GetBoolean of a real without option 8", Real(0.6), 4, Read::kBoolean, -2, 0},
      {"GetBoolean of a real with option 8", Real(0.6), 12, Read::kBoolean, 0, 1},
      {"GetBoolean of a long with option 8", LongCell(0), 12, Read::kBoolean, 0, 0},
      {"GetBoolean of a boolean", Bool(true), 4, Read::kBoolean, 0, 1},
  };
  for (const NumericCase& c : cases) {
    SCOPED_TRACE(c.what);
    ValueCell cell = c.cell;
    VDataSource_const_value source(&cell, c.options);
    int32_t status = 0;
    double value = 0;
    switch (c.read) {
      case Read::kLong: { int32_t v = -1; status = source.GetLong(v); value = v; break; }
      case Read::kLong8: { int64_t v = -1; status = source.GetLong8(v); value = double(v); break; }
      case Read::kReal: { double v = -1; status = source.GetReal(v); value = v; break; }
      case Read::kWord: { int16_t v = -1; status = source.GetWord(v); value = v; break; }
      case Read::kBoolean: { bool v = true; status = source.GetBoolean(v); value = v ? 1 : 0; break; }
    }
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(value, c.value);
  }
}

TEST(DataSources, NullSourceReadsNothingAndRefusesWrites) {
  VDataSource_null source;
  int32_t l = 1;
  int64_t l8 = 1;
  double r = 1;
  bool b = true;
  mosa::VString s("keep");
  int32_t length = 5;
  EXPECT_EQ(source.GetLong(l), -1);
  EXPECT_EQ(source.GetLong8(l8), -1);
  EXPECT_EQ(source.GetReal(r), -1);
  EXPECT_EQ(source.GetBoolean(b), -1);
  EXPECT_EQ(source.GetString(s), -1);
  EXPECT_EQ(source.GetTextLength(length), -1);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 0);
  EXPECT_FALSE(b);
  EXPECT_EQ(length, 0);
  DateValue d{1, 2, 3};
  int32_t t = 1;
  PointerRecord p{};
  Handle h = nullptr;
  EXPECT_EQ(source.GetDate(d), -2);
  EXPECT_EQ(d.year, 0);
  EXPECT_EQ(source.GetTime(t), -2);
  EXPECT_EQ(source.GetPointer(p), -2);
  EXPECT_EQ(source.CopyBlobHandle(h), -2);
  EXPECT_EQ(source.GetBlobSize(length), -2);
  // Every write: -6 (the setters free their own storage; the sanitizer checks it).
  EXPECT_EQ(source.SetLong(1), -6);
  EXPECT_EQ(source.SetReal(1), -6);
  EXPECT_EQ(source.SetString(mosa::VString("text")), -6);
  EXPECT_EQ(source.SetPointer(p), -6);
  EXPECT_EQ(source.SetBlobBytes("abc", 3), -6);
  EXPECT_EQ(source.SetTextFromBytes(std::string(300, 'x').data(), 300), -6);
  EXPECT_EQ(source.ClearPicture(), -6);
  VDataSource* clone = source.Clone();
  EXPECT_EQ(clone->GetOptions(), 4u);
  clone->Release();
}

TEST(DataSources, ValueSourceWrites) {
  // An undefined cell takes whatever kind is written.
  ValueCell undefined;
  VDataSource_value any(&undefined, 4);
  EXPECT_EQ(any.SetString(mosa::VString("12")), 0);
  EXPECT_TRUE(IsTextValueKind(undefined.Kind()));
  ClearValueCell(undefined);
  // A long integer converts another kind with option 4 and refuses it without.
  ValueCell target = LongCell(1);
  VDataSource_value convert(&target, 4);
  EXPECT_EQ(convert.SetReal(12.4), 0);
  EXPECT_EQ(target.Kind(), kValueLong);
  EXPECT_EQ(target.longint.value, 12);
  VDataSource_value strict(&target, 0);
  EXPECT_EQ(strict.SetReal(13), -2);
  EXPECT_EQ(strict.SetString(mosa::VString("13")), -2);
  EXPECT_EQ(target.longint.value, 12);

  // Texts from bytes: 255 bytes a fixed string, 256 a text.
  for (int32_t n : {255, 256}) {
    ValueCell cell;
    VDataSource_value source(&cell, 4);
    std::string bytes(size_t(n), 'a');
    EXPECT_EQ(source.SetTextFromBytes(bytes.data(), n), 0);
    EXPECT_EQ(cell.Kind(), n == 255 ? kValueFixedString : kValueText) << n;
    ClearValueCell(cell);
  }
  // BLOB bytes: 0 an empty BLOB without handle, -1 refused.
  ValueCell blob;
  VDataSource_value blobs(&blob, 4);
  EXPECT_EQ(blobs.SetBlobBytes(nullptr, 0), 0);
  EXPECT_EQ(blob.Kind(), kValueBlob);
  EXPECT_EQ(blob.blob.handle, nullptr);
  EXPECT_EQ(blobs.SetBlobBytes("x", -1), -3);
  EXPECT_EQ(blobs.SetBlobBytes("abc", 3), 0);
  int32_t size = 0;
  EXPECT_EQ(blobs.GetBlobSize(size), 0);
  EXPECT_EQ(size, 3);
  EXPECT_EQ(blobs.SetBlobSize(5, true, 7), 0);
  EXPECT_EQ(blobs.GetBlobSize(size), 0);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(uint8_t((*blob.blob.handle)[4]), 7);
  ClearValueCell(blob);
  // A null framework value writes nothing.
  EXPECT_EQ(blobs.SetVValue(nullptr, 2), 0);
  // Clear keeps the width of a fixed string.
  ValueCell fixed;
  InitValueCell(kValueFixedString, 20, fixed);
  fixed.fixed.chars[0] = 2;
  fixed.fixed.chars[1] = 'h';
  fixed.fixed.chars[2] = 'i';
  VDataSource_value fixedSource(&fixed, 4);
  EXPECT_EQ(fixedSource.Clear(), 0);
  EXPECT_EQ(fixed.Kind(), kValueFixedString);
  EXPECT_EQ(fixed.fixed.maxLength, 20);
  EXPECT_EQ(fixed.fixed.chars[0], 0);
  // A real read as a string: -2 and an empty string; the length-prefixed form is empty too.
  ValueCell real = Real(1.5);
  VDataSource_const_value realSource(&real, 4);
  mosa::VString text("x");
  EXPECT_EQ(realSource.GetString(text), -2);
  EXPECT_TRUE(text.IsEmpty());
  uint8_t pascal[32] = {5};
  EXPECT_EQ(realSource.GetPascalString(pascal, 32), -2);
  EXPECT_EQ(pascal[0], 0);
  // Framework values: a copy the caller owns.
  ValueCell seven = LongCell(7);
  VDataSource_const_value sevenSource(&seven, 4);
  mosa::VValueSingle* copy = nullptr;
  EXPECT_EQ(sevenSource.CopyVValue(copy), 0);
  ASSERT_NE(copy, nullptr);
  delete copy;
}

class VariableSourceTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fHost.fProcessContext = fContext;
  }
  void TearDown() override {
    fContext->Release();
    fDatabase.root->Release();
    RuntimeTest::TearDown();
  }
  // A long array 0..count with element i = i * 10, selected element as given, stored as "arr".
  void StoreArray(int32_t count, int16_t selected) {
    ValueCell array;
    ASSERT_EQ(NewArrayValue(array, kValueLongArray, 0, 0), 0);
    for (int32_t i = 1; i <= count; ++i) ASSERT_EQ(AppendInt32ToArrayValue(array, i * 10), 0);
    SetArrayCurrentElement(array, selected);
    ASSERT_EQ(fContext->StoreVariable(kScopeProcess, PName("arr"), 0, &array, 2, nullptr, nullptr), 0);
  }

  FakeDatabase fDatabase{"db"};
  VDBLanguageContext* fContext = nullptr;
};

TEST_F(VariableSourceTest, ElementsAndTheSelectedElement) {
  StoreArray(6, 3);
  VDataSource_variable selected(fContext, kScopeProcess, PName("arr"), -2, -1, 4);
  int32_t v = 0;
  EXPECT_EQ(selected.GetLong(v), 0);
  EXPECT_EQ(v, 30);
  StoreArray(6, 5);
  EXPECT_EQ(selected.GetLong(v), 0);
  EXPECT_EQ(v, 50);
  EXPECT_FALSE(selected.IsRetypable());
  PointerRecord record{};
  EXPECT_TRUE(selected.MakePointer(record));
  EXPECT_EQ(record.ElementIndex(), 5);

  struct Case {
    int32_t element;
    int32_t status;
    int32_t value;
  } cases[] = {{0, 0, 0}, {1, 0, 10}, {6, 0, 60}, {7, -7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    VDataSource_variable element(fContext, kScopeProcess, PName("arr"), c.element, -1, 4);
    int32_t got = -1;
    EXPECT_EQ(element.GetLong(got), c.status);
    EXPECT_EQ(got, c.value);
    EXPECT_EQ(element.GetKind(nullptr), kValueLong);
  }
  // Writing an element counts a change of the array.
  VDataSource_variable second(fContext, kScopeProcess, PName("arr"), 2, -1, 4);
  int32_t before = second.GetChangeStamp();
  EXPECT_EQ(second.SetLong(99), 0);
  EXPECT_EQ(second.GetLong(v), 0);
  EXPECT_EQ(v, 99);
  EXPECT_GT(second.GetChangeStamp(), before);
  // A missing variable: -1 reading, -1 writing an element (the handed-over value is freed).
  VDataSource_variable missing(fContext, kScopeProcess, PName("none"), 1, -1, 4);
  EXPECT_EQ(missing.GetLong(v), -1);
  EXPECT_EQ(missing.SetString(mosa::VString("freed")), -1);
  EXPECT_EQ(missing.GetKind(nullptr), kValueUndefined);
}

TEST_F(VariableSourceTest, WholeVariables) {
  VDataSource_variable whole(fContext, kScopeProcess, PName("x"), 4);
  int32_t v = 0;
  EXPECT_EQ(whole.GetLong(v), -1);
  EXPECT_EQ(whole.SetLong(5), 0);
  EXPECT_EQ(whole.GetLong(v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_TRUE(whole.IsRetypable());
  int32_t stamp = whole.GetChangeStamp();
  whole.Touch();
  EXPECT_EQ(whole.GetChangeStamp(), stamp + 1);
  VDataSource* clone = whole.Clone();
  EXPECT_EQ(clone->GetLong(v), 0);
  EXPECT_EQ(v, 5);
  clone->Release();
  // A reference-made process source with owner 0 writes the context's id.
  PointerRecord from{};
  from.SetPointerKind(1);
  from.SetScope(kScopeProcess);
  from.SetName(PName("x"));
  from.SetElementIndex(-1);
  VDataSource_variable made(fContext, from, 4);
  PointerRecord out{};
  EXPECT_TRUE(made.MakePointer(out));
  EXPECT_EQ(out.Owner(), int32_t(fContext->GetId()));
}

TEST_F(VariableSourceTest, Parameters) {
  ValueCell cells[3] = {ValueCell(), LongCell(4), Real(1.5)};
  calcblock block(fContext, nullptr, 2, cells);
  VDataSource_parameter one(&block, 1, 4);
  VDataSource_parameter three(&block, 3, 4);
  int32_t v = 0;
  EXPECT_EQ(one.GetLong(v), 0);
  EXPECT_EQ(v, 4);
  EXPECT_EQ(three.GetLong(v), -1);
  EXPECT_EQ(three.SetLong(1), -1);
  EXPECT_TRUE(one.IsRetypable());
  EXPECT_EQ(one.DeclareKind(kValueLongArray, 0), -5);
  EXPECT_EQ(one.DeclareKind(kValueLong, 0), 0);
  EXPECT_FALSE(one.IsRetypable());
  EXPECT_EQ(cells[1].longint.value, 4);
  VDataSource_parameter two(&block, 2, 4);
  EXPECT_EQ(two.DeclareKind(kValueLong, 0), 0);
  EXPECT_EQ(cells[2].Kind(), kValueLong);
  EXPECT_EQ(cells[2].longint.value, 2);
  EXPECT_EQ(one.GetLanguageContext(), fContext);
}

}  // namespace

namespace {

TokenizedCode FailingCode() {
  TokenizedCode code = NewTokenizedCode();
  TokenItem one = TokenItem::Make(kTokenLiteral);
  SetTokenLiteral(one, LongCell(1));
  TokenItem plus = TokenItem::Make(kTokenOperator);
  plus.bytes[2] = 0;
  ValueCell text;
  text.SetKind(kValueString);
  text.str.chars[0] = 1;
  text.str.chars[1] = 'a';
  TokenItem a = TokenItem::Make(kTokenLiteral);
  SetTokenLiteral(a, text);
  AppendTokenItem(code, one);
  AppendTokenItem(code, plus);
  AppendTokenItem(code, a);
  return code;
}

class QuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

}  // namespace

TEST_F(VariableSourceTest, ExpressionsEvaluateOnceAndShowTheirError) {
  QuietErrors quiet;
  SetLanguageErrorHost(&quiet);
  TokenizedCode good = NewTokenizedCode();
  TokenItem seven = TokenItem::Make(kTokenLiteral);
  SetTokenLiteral(seven, LongCell(7));
  AppendTokenItem(good, seven);
  VDataSource_expression expression(fContext, nullptr, good, false, 4);
  DisposeHandle(good);  // the source keeps its own copy
  int32_t v = 0;
  EXPECT_EQ(expression.GetChangeStamp(), 0);
  EXPECT_EQ(expression.GetLong(v), 0);
  EXPECT_EQ(v, 7);
  EXPECT_EQ(expression.GetLong(v), 0);
  EXPECT_EQ(expression.GetChangeStamp(), 1);
  expression.Touch();
  EXPECT_EQ(expression.GetChangeStamp(), 2);
  EXPECT_EQ(expression.SetLong(1), -6);
  VDataSource* clone = expression.Clone();
  EXPECT_EQ(clone->GetChangeStamp(), 0);
  EXPECT_EQ(clone->GetLong(v), 0);
  EXPECT_EQ(v, 7);
  clone->Release();

  TokenizedCode bad = FailingCode();
  for (bool asText : {true, false}) {
    SCOPED_TRACE(asText);
    VDataSource_expression failing(fContext, nullptr, bad, asText, 4);
    ValueCell view;
    EXPECT_EQ(failing.GetValue(view), 0);
    int16_t error = failing.GetErrorText(nullptr);
    EXPECT_NE(error, 0);
    if (asText) {
      mosa::VString text;
      EXPECT_EQ(failing.GetString(text), 0);
      EXPECT_EQ(text.ToUTF8(), "Error " + std::to_string(error));
    } else {
      EXPECT_EQ(view.Kind(), kValueUndefined);
    }
  }
  DisposeHandle(bad);
  mosa::VErrorTaskContext::GetCurrent()->Flush();
  SetLanguageErrorHost(nullptr);
}

TEST_F(VariableSourceTest, EvaluateInFrameNeedsAFrameOnTheStack) {
  auto* interpreted = dynamic_cast<VDBLanguageContext_interpreted*>(fContext);
  ASSERT_NE(interpreted, nullptr);
  LineInterpreterFrame stranger;
  TokenizedCode code = NewTokenizedCode();
  ValueCell result = LongCell(3);
  EXPECT_EQ(interpreted->EvaluateInFrame(&stranger, code, &result), 0);
  EXPECT_EQ(result.longint.value, 3);  // nothing evaluated
  DisposeHandle(code);
}
