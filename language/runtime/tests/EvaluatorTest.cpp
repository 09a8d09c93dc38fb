// The evaluator, the operators and the statement executor over token streams built item by
// item, in an interpreted context of a fake database.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "language/runtime/PluginCalls.h"
#include "language/runtime/tests/RuntimeTestSupport.h"
#include "language/runtime/tests/TokenCode.h"
#include "language/runtime/tests/TestPluginRegistry.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageErrorHost.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/ValueNumbers.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/EvaluatorHost.h"
#include "language/values/eval/Operators.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"

using namespace runtime_test;

namespace {

class QuietErrors : public ILanguageErrorHost {
 public:
  bool CurrentProcessSuppressesErrors() override { return true; }
};

using token_code::Code;

std::string TextOfCell(const ValueCell& c) {
  mosa::VString s;
  GetValueCellText(c, s);
  std::string out;
  for (int32_t i = 0; i < s.GetLength(); ++i) out += char(s.GetCPointer()[i]);
  return out;
}

// A field store that records what it was asked.
class FieldRecorder : public IEvaluatorHost {
 public:
  explicit FieldRecorder(IEvaluatorHost& inner) : fInner(inner) {}
  bool LookupVariable(VDBLanguageContext* c, uint8_t s, const uint8_t* n, int32_t o, ValueCell* v, bool* d) override {
    return fInner.LookupVariable(c, s, n, o, v, d);
  }
  int16_t AssignVariable(VDBLanguageContext* c, uint8_t s, const uint8_t* n, int32_t o, ValueCell* v) override {
    return fInner.AssignVariable(c, s, n, o, v);
  }
  int16_t ReadField(VDBLanguageContext*, const TokenItem& field, oldmosa::VDBZkTableProxy*, ValueCell& out) override {
    fRead = field;
    out = LongCell(5);
    return 0;
  }
  int16_t WriteField(VDBLanguageContext*, const TokenItem& field, oldmosa::VDBZkTableProxy*, ValueCell&,
                     int32_t position, int32_t characterIndex) override {
    fField = field.Field();
    fPosition = position;
    fCharacter = characterIndex;
    return 0;
  }
  IEvaluatorHost& fInner;
  TokenItem fRead = TokenItem::Make(kTokenEnd);
  int16_t fField = 0;
  int32_t fPosition = -2, fCharacter = -2;
};

class EvaluatorTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    SetLanguageErrorHost(&fQuiet);
    MakeRoot(fDatabase);
    fContext = MakeContext(fDatabase.root);
    fBlock = new calcblock(fContext, nullptr, 3, fParameters);
    for (int i = 0; i <= 3; ++i) fParameters[i] = LongCell(i * 10);
    LanguageErrorNumber = 0;
  }
  void TearDown() override {
    for (auto& p : fParameters) ClearValueCell(p);
    delete fBlock;
    fContext->Release();
    fDatabase.root->Release();
    SetLanguageErrorHost(nullptr);
    LanguageErrorNumber = 0;
    RuntimeTest::TearDown();
  }

  // Evaluates the code as a formula: the error number, the value in out.
  int16_t Eval(TokenizedCode code, ValueCell& out) {
    LanguageErrorNumber = 0;
    calculLink link(fBlock, code);
    int16_t r = ExecuteStatement(link, &out);
    LanguageErrorNumber = 0;
    return r;
  }
  int16_t Run(TokenizedCode code) {
    LanguageErrorNumber = 0;
    calculLink link(fBlock, code);
    int16_t r = ExecuteStatement(link, nullptr);
    LanguageErrorNumber = 0;
    return r;
  }
  ValueCell Get(const std::string& name, uint8_t scope = kScopeProcess) {
    ValueCell view;
    GetEvaluatorHost().LookupVariable(fContext, scope, PName(name), 0, &view, nullptr);
    return view;
  }

  QuietErrors fQuiet;
  FakeDatabase fDatabase;
  VDBLanguageContext* fContext = nullptr;
  calcblock* fBlock = nullptr;
  ValueCell fParameters[4];
};

// ---- Operators and expressions

struct NumberCase {
  const char* what;
  void (*build)(Code&);
  uint8_t kind;
  double value;
};

TEST_F(EvaluatorTest, ExpressionsGiveValueAndKind) {
  const NumberCase cases[] = {
      {"1+2*3", [](Code& c) { c.Long(1).Op(0).Long(2).Op(3).Long(3); }, kValueLong, 9},
      {"1+(2*3)", [](Code& c) { c.Long(1).Op(0).Open().Long(2).Op(3).Long(3).Close(); }, kValueLong, 7},
      {"-5-3", [](Code& c) { c.Op(1).Long(5).Op(1).Long(3); }, kValueLong, -8},
      {"2*-3", [](Code& c) { c.Long(2).Op(3).Op(1).Long(3); }, kValueLong, -6},
      {"--4", [](Code& c) { c.Op(1).Op(1).Long(4); }, kValueLong, 4},
      {"7\\0", [](Code& c) { c.Long(7).Op(16).Long(0); }, kValueLong, 0},
      {"7%0", [](Code& c) { c.Long(7).Op(17).Long(0); }, kValueLong, 0},
      {"7\\0 64", [](Code& c) { c.Long8(7).Op(16).Long8(0); }, kValueLong8, 0},
      {"7%0 64", [](Code& c) { c.Long8(7).Op(17).Long8(0); }, kValueLong8, 0},
      {"7\\0 time", [](Code& c) { c.Time(7).Op(16).Time(0); }, kValueTime, 0},
      {"7%0 time", [](Code& c) { c.Time(7).Op(17).Time(0); }, kValueTime, 0},
      {"1<<32", [](Code& c) { c.Long(1).Op(21).Long(32); }, kValueLong, 0},
      {"1>>32", [](Code& c) { c.Long(1).Op(20).Long(32); }, kValueLong, 0},
      {"5 set bit 40", [](Code& c) { c.Long(5).Op(22).Long(40); }, kValueLong, 5},
      {"5 clear bit 40", [](Code& c) { c.Long(5).Op(23).Long(40); }, kValueLong, 5},
      {"1<<-31 (low five bits)", [](Code& c) { c.Long(1).Op(21).Long(-31); }, kValueLong, 2},
      {"long+64", [](Code& c) { c.Long(1).Op(0).Long8(2); }, kValueLong8, 3},
      {"long/long", [](Code& c) { c.Long(7).Op(2).Long(2); }, kValueReal, 3.5},
      {"min\\-1", [](Code& c) { c.Long(INT32_MIN).Op(16).Long(-1); }, kValueLong, double(INT32_MIN)},
      {"min%-1", [](Code& c) { c.Long(INT32_MIN).Op(17).Long(-1); }, kValueLong, 0},
      {"max+1 wraps", [](Code& c) { c.Long(INT32_MAX).Op(0).Long(1); }, kValueLong, double(INT32_MIN)},
      {"max*2 wraps", [](Code& c) { c.Long(INT32_MAX).Op(3).Long(2); }, kValueLong, -2},
      {"time+real", [](Code& c) { c.Time(60).Op(0).Real(1.5); }, kValueReal, 61.5},
      {"real floor div", [](Code& c) { c.Real(-7).Op(16).Real(2); }, kValueReal, -4},
      {"2^10", [](Code& c) { c.Long(2).Op(10).Long(10); }, kValueReal, 1024},
  };
  for (const auto& k : cases) {
    Code code;
    k.build(code);
    ValueCell out;
    EXPECT_EQ(Eval(code, out), 0) << k.what;
    ASSERT_EQ(out.Kind(), k.kind) << k.what;
    double v = out.Kind() == kValueReal ? out.real.value
               : out.Kind() == kValueLong8 ? double(out.long8.value)
                                           : double(out.longint.value);
    EXPECT_EQ(v, k.value) << k.what;
    ClearValueCell(out);
  }
}

TEST_F(EvaluatorTest, SmallestLong8ByMinusOneWraps) {
  ValueCell l, r, out;
  l.SetKind(kValueLong8);
  l.long8.value = INT64_MIN;
  r.SetKind(kValueLong8);
  r.long8.value = -1;
  EXPECT_EQ(ApplyOperator(l, r, kOpIntegerDivide, out, false, fContext), 0);
  EXPECT_EQ(out.long8.value, INT64_MIN);
  EXPECT_EQ(ApplyOperator(l, r, kOpModulo, out, false, fContext), 0);
  EXPECT_EQ(out.long8.value, 0);
  l.long8.value = INT64_MAX;
  r.long8.value = 1;
  EXPECT_EQ(ApplyOperator(l, r, kOpAdd, out, false, fContext), 0);
  EXPECT_EQ(out.long8.value, INT64_MIN);
}

TEST_F(EvaluatorTest, EmptyExpressionIsUndefinedAndRealsUsePrecision) {
  Code empty;
  ValueCell out;
  EXPECT_EQ(Eval(empty, out), 0);
  EXPECT_EQ(out.Kind(), kValueUndefined);

  Code inf;
  inf.Real(7).Op(2).Long(0);
  Eval(inf, out);
  ASSERT_EQ(out.Kind(), kValueReal);
  EXPECT_TRUE(std::isinf(out.real.value));

  Code sum;
  sum.Real(0.1).Op(0).Real(0.2).Op(6).Real(0.3);
  Eval(sum, out);
  ASSERT_EQ(out.Kind(), kValueBoolean);
  EXPECT_EQ(out.boolean.value, 1);

  Code less;
  less.Long(1).Op(4).Real(1.0000001);
  Eval(less, out);
  ASSERT_EQ(out.Kind(), kValueBoolean);
  EXPECT_EQ(out.boolean.value, 0);

  Code bit;
  bit.Long(-1).Op(24).Long(40);
  Eval(bit, out);
  ASSERT_EQ(out.Kind(), kValueBoolean);
  EXPECT_EQ(out.boolean.value, 0);
}

TEST_F(EvaluatorTest, TextsJoinRepeatAndRefuseNumbers) {
  std::string a200(200, 'a'), b55(55, 'b'), b56(56, 'b');
  ValueCell out;
  Code fixed;
  fixed.Str(a200).Op(0).Str(b55);
  EXPECT_EQ(Eval(fixed, out), 0);
  ASSERT_EQ(out.Kind(), kValueFixedString);
  EXPECT_EQ(out.fixed.maxLength, 255);
  EXPECT_EQ(out.fixed.chars[0], 255);
  ClearValueCell(out);

  Code text;
  text.Str(a200).Op(0).Str(b56);
  EXPECT_EQ(Eval(text, out), 0);
  ASSERT_EQ(out.Kind(), kValueText);
  EXPECT_EQ(TextOfCell(out), a200 + b56);
  ClearValueCell(out);

  Code times;
  times.Str("ab").Op(3).Long(3);
  EXPECT_EQ(Eval(times, out), 0);
  EXPECT_EQ(TextOfCell(out), "ababab");
  ClearValueCell(out);

  Code reversed;
  reversed.Long(3).Op(3).Str("ab");
  EXPECT_EQ(Eval(reversed, out), 0);
  EXPECT_EQ(TextOfCell(out), "ababab");
  ClearValueCell(out);

  Code plus;
  plus.Str("ab").Op(0).Long(3);
  EXPECT_EQ(Eval(plus, out), kErrKindsMismatch);
  ClearValueCell(out);

  // The length times the count is kept within the classic limit, not overflowed.
  Code big;
  big.Str("ab").Op(3).Long(INT32_MAX);
  EXPECT_EQ(Eval(big, out), 0);
  EXPECT_EQ(TextByteCount(out.text.length, out.text.handle), 32000);
  ClearValueCell(out);

  Code compare;
  compare.Str("Abc").Op(6).Str("a@");
  Eval(compare, out);
  ASSERT_EQ(out.Kind(), kValueBoolean);
  EXPECT_EQ(out.boolean.value, 1);
}

TEST_F(EvaluatorTest, DatesTimesAndPointers) {
  ValueCell out;
  Code next;
  next.Date(31, 12, 2020).Op(0).Long(1);
  EXPECT_EQ(Eval(next, out), 0);
  ASSERT_EQ(out.Kind(), kValueDate);
  EXPECT_EQ(out.date.value.day, 1);
  EXPECT_EQ(out.date.value.month, 1);
  EXPECT_EQ(out.date.value.year, 2021);

  Code back;
  back.Long(5).Op(1).Date(10, 3, 2021);
  EXPECT_EQ(Eval(back, out), 0);
  ASSERT_EQ(out.Kind(), kValueDate);
  EXPECT_EQ(out.date.value.day, 5);
  EXPECT_EQ(out.date.value.month, 3);

  Code null;
  null.Date(0, 0, 0).Op(0).Long(1);
  EXPECT_EQ(Eval(null, out), 0);
  EXPECT_EQ(out.date.value.day, 0);
  EXPECT_EQ(out.date.value.year, 0);

  Code twice;
  twice.Date(1, 1, 2020).Op(3).Long(2);
  EXPECT_EQ(Eval(twice, out), kErrKindsMismatch);

  Code time;
  time.Time(10).Op(0).Real(2);
  EXPECT_EQ(Eval(time, out), 0);
  EXPECT_EQ(out.Kind(), kValueReal);

  // Two pointers to the same variable are equal; ordering them is error 15.
  Code same;
  same.Pointer().Var("v").Op(6).Pointer().Var("v");
  EXPECT_EQ(Eval(same, out), 0);
  ASSERT_EQ(out.Kind(), kValueBoolean);
  EXPECT_EQ(out.boolean.value, 1);
  Code order;
  order.Pointer().Var("v").Op(4).Pointer().Var("v");
  EXPECT_EQ(Eval(order, out), kErrKindsMismatch);
  ClearValueCell(out);
}

// ---- Operands and errors

TEST_F(EvaluatorTest, ParametersCharactersAndArrays) {
  ValueCell out;
  Code p3;
  p3.Param(-1).Brace().Long(2).Op(0).Long(1).EndBrace();
  EXPECT_EQ(Eval(p3, out), 0);
  ASSERT_EQ(out.Kind(), kValueLong);
  EXPECT_EQ(out.longint.value, 30);

  Code bad;
  bad.Param(-1).Brace().Str("x").EndBrace();
  EXPECT_EQ(Eval(bad, out), kErrParameterNotNumeric);
  ClearValueCell(out);

  const int32_t indexes[] = {0, 4};
  for (int32_t i : indexes) {
    Code ch;
    ch.Str("abc").Bracket().Long(i).EndBracket();
    EXPECT_EQ(Eval(ch, out), kErrIndexOutOfRange) << i;
    ClearValueCell(out);
  }
  Code ok;
  ok.Str("abc").Bracket().Long(3).EndBracket();
  EXPECT_EQ(Eval(ok, out), 0);
  EXPECT_EQ(TextOfCell(out), "c");
  ClearValueCell(out);

  // An array without index reads as its selected element number.
  ValueCell array;
  ASSERT_EQ(NewLongArrayValue(array, 5), 0);
  SetArrayCurrentElement(array, 2);
  ASSERT_EQ(GetEvaluatorHost().AssignVariable(fContext, kScopeProcess, PName("arr"), 0, &array), 0);
  ClearValueCell(array);
  Code sel;
  sel.Var("arr");
  EXPECT_EQ(Eval(sel, out), 0);
  ASSERT_EQ(out.Kind(), kValueReal);
  EXPECT_EQ(out.real.value, 2);
}

// An indexed character keeps the kind of its text, so that it combines like the text would.
TEST_F(EvaluatorTest, IndexedCharacterKeepsTheKindOfItsText) {
  ValueCell out;
  Code one;
  one.Str("hello").Bracket().Long(2).EndBracket();
  EXPECT_EQ(Eval(one, out), 0);
  ASSERT_EQ(out.Kind(), kValueFixedString);
  EXPECT_EQ(out.fixed.chars[0], 1);
  EXPECT_EQ(out.fixed.chars[1], 'e');
  ClearValueCell(out);

  Code joined;
  joined.Str("ab").Op(0).Str("cd").Bracket().Long(1).EndBracket();
  EXPECT_EQ(Eval(joined, out), 0);
  ASSERT_EQ(out.Kind(), kValueFixedString);
  EXPECT_EQ(TextOfCell(out), "abc");
  ClearValueCell(out);

  // The character index met by the loop applies to the accumulator "abab".
  Code accumulated;
  accumulated.Str("ab").Op(3).Long(2).Bracket().Long(3).EndBracket().Op(0).Str("z");
  EXPECT_EQ(Eval(accumulated, out), 0);
  EXPECT_EQ(TextOfCell(out), "az");
  ClearValueCell(out);

  // A character of a text (kind 2) is a text and concatenates with a text.
  std::string long300(300, 'x');
  long300[4] = 'Q';
  Code make;
  make.Var("t").Assign().Str(std::string(200, 'x')).Op(0).Str(std::string(100, 'x'));
  ASSERT_EQ(Run(make), 0);
  ASSERT_EQ(Get("t").Kind(), kValueText);
  Code set;
  set.Var("t").Bracket().Long(5).EndBracket().Assign().Str("Q");
  ASSERT_EQ(Run(set), 0);
  Code character;
  character.Var("t").Bracket().Long(5).EndBracket();
  EXPECT_EQ(Eval(character, out), 0);
  EXPECT_EQ(out.Kind(), kValueText);
  EXPECT_EQ(TextOfCell(out), "Q");
  ClearValueCell(out);
  Code withText;
  withText.Var("t").Bracket().Long(5).EndBracket().Op(0).Var("t");
  EXPECT_EQ(Eval(withText, out), 0);
  EXPECT_EQ(out.Kind(), kValueText);
  EXPECT_EQ(TextOfCell(out), "Q" + long300);
  ClearValueCell(out);

  // Storing past the end of a 5-character text changes nothing and raises nothing.
  Code five;
  five.Var("s").Assign().Str("hello");
  ASSERT_EQ(Run(five), 0);
  Code past;
  past.Var("s").Bracket().Long(9).EndBracket().Assign().Str("J");
  EXPECT_EQ(Run(past), 0);
  EXPECT_EQ(TextOfCell(Get("s")), "hello");
}

TEST_F(EvaluatorTest, StopAtReferenceLeavesPositionOnAssignment) {
  Code code;
  code.Var("x").Assign().Long(1);
  calculLink link(fBlock, code);
  ValueCell out;
  EvaluateExpression(out, link, true);
  TokenItem item;
  PeekEvalItem(item, link);
  EXPECT_EQ(item.Type(), kTokenAssign);
  ClearValueCell(out);
}

// ---- Statements

TEST_F(EvaluatorTest, AssignmentsToVariables) {
  Code a;
  a.Var("x").Assign().Long(1).Op(0).Long(2);
  EXPECT_EQ(Run(a), 0);
  ValueCell x = Get("x");
  ASSERT_EQ(x.Kind(), kValueLong);
  EXPECT_EQ(x.longint.value, 3);

  // A 64-bit value into an untyped variable stores a real.
  Code b;
  b.Var("y").Assign().Long8(5);
  EXPECT_EQ(Run(b), 0);
  ValueCell y = Get("y");
  ASSERT_EQ(y.Kind(), kValueReal);
  EXPECT_EQ(y.real.value, 5);
  Code b2;
  b2.Var("x").Assign().Long8(6);
  Run(b2);
  EXPECT_EQ(Get("x").Kind(), kValueReal);

  // A bare variable is not a statement.
  Code bare;
  bare.Var("x");
  EXPECT_EQ(Run(bare), kErrNotAStatement);

  // The runtime runs code through the evaluator.
  Code viaRunner;
  viaRunner.Var("z").Assign().Str("hi");
  EXPECT_EQ(GetInterpretedCodeRunner()(*fBlock, viaRunner, nullptr), 0);
  LanguageErrorNumber = 0;
  EXPECT_EQ(TextOfCell(Get("z")), "hi");
}

TEST_F(EvaluatorTest, AssignmentsToArraysAndTypedVariables) {
  ValueCell array;
  ASSERT_EQ(NewLongArrayValue(array, 5), 0);
  ASSERT_EQ(GetEvaluatorHost().AssignVariable(fContext, kScopeProcess, PName("arr"), 0, &array), 0);
  ClearValueCell(array);
  Code sel;
  sel.Var("arr").Assign().Long(3);
  EXPECT_EQ(Run(sel), 0);
  ValueCell view = Get("arr");
  EXPECT_EQ(view.Kind(), kValueLongArray);
  EXPECT_EQ(GetArrayCurrentElement(view), 3);
  Code text;
  text.Var("arr").Assign().Str("t");
  EXPECT_EQ(Run(text), 0);
  view = Get("arr");
  EXPECT_EQ(view.Kind(), kValueLongArray);
  EXPECT_EQ(GetArrayCurrentElement(view), 3);

  // An element store.
  Code elem;
  elem.Var("arr").Brace().Long(2).EndBrace().Assign().Long(42);
  EXPECT_EQ(Run(elem), 0);
  Code readElem;
  readElem.Var("arr").Brace().Long(2).EndBrace();
  ValueCell out;
  Eval(readElem, out);
  ASSERT_EQ(out.Kind(), kValueLong);
  EXPECT_EQ(out.longint.value, 42);

  // A typed long integer refuses a text that is no number.
  ASSERT_EQ(fContext->DeclareVariable(kScopeProcess, PName("n"),
                                                                                     kValueLong, 0),
            0);
  Code typed;
  typed.Var("n").Assign().Str("abc");
  EXPECT_EQ(Run(typed), kErrCannotConvert);
  EXPECT_EQ(Get("n").Kind(), kValueLong);
}

TEST_F(EvaluatorTest, ParameterAndFieldTargets) {
  Code p;
  p.Param(2).Assign().Long(7);
  EXPECT_EQ(Run(p), 0);
  EXPECT_EQ(fParameters[2].longint.value, 7);

  FieldRecorder recorder(GetEvaluatorHost());
  IEvaluatorHost& saved = GetEvaluatorHost();
  SetEvaluatorHost(&recorder);
  Code f;
  f.Field(1, 4).Brace().Long(0).EndBrace().Assign().Long(65);
  EXPECT_EQ(Run(f), 0);
  EXPECT_EQ(recorder.fField, 4);
  EXPECT_EQ(recorder.fPosition, 1);
  EXPECT_EQ(recorder.fCharacter, -1);
  SetEvaluatorHost(&saved);
}

// A field pointer with more than five path levels keeps its whole path when followed.
TEST_F(EvaluatorTest, FieldPointerKeepsItsWholePath) {
  FieldRecorder recorder(GetEvaluatorHost());
  IEvaluatorHost& saved = GetEvaluatorHost();
  SetEvaluatorHost(&recorder);
  Code make;
  make.Var("p").Assign().Pointer().Field(2, 3, 6);
  EXPECT_EQ(Run(make), 0);
  Code follow;
  follow.Var("p").Pointer().Op(0).Long(1);
  ValueCell out;
  EXPECT_EQ(Eval(follow, out), 0);
  ASSERT_EQ(out.Kind(), kValueReal);  // a field's long integer reads as a real
  EXPECT_EQ(out.real.value, 6);
  EXPECT_EQ(recorder.fRead.Field(), 3);
  EXPECT_EQ(recorder.fRead.Table(), 2);
  ASSERT_EQ(recorder.fRead.LevelCount(), 6);
  EXPECT_EQ(recorder.fRead.Level(5), 15);
  SetEvaluatorHost(&saved);
}

// A variable pointer followed by the pointer item reads the variable.
TEST_F(EvaluatorTest, VariablePointersDereference) {
  Code set;
  set.Var("v").Assign().Long(41);
  Run(set);
  Code make;
  make.Var("p").Assign().Pointer().Var("v");
  EXPECT_EQ(Run(make), 0);
  Code follow;
  follow.Var("p").Pointer().Op(0).Long(1);
  ValueCell out;
  EXPECT_EQ(Eval(follow, out), 0);
  ASSERT_EQ(out.Kind(), kValueLong);
  EXPECT_EQ(out.longint.value, 42);
  // Assigning through the pointer lands in the pointed variable.
  Code through;
  through.Var("p").Pointer().Assign().Long(7);
  EXPECT_EQ(Run(through), 0);
  EXPECT_EQ(Get("v").longint.value, 7);
}

class UnicodeEvaluatorTest : public EvaluatorTest {
 protected:
  void SetUp() override {
    fDatabase.unicode = true;
    EvaluatorTest::SetUp();
  }
};

TEST_F(UnicodeEvaluatorTest, TextsAreUnicodeAndWordsAreFound) {
  ValueCell out;
  Code join;
  join.Str("ab").Op(0).Str("cd");
  EXPECT_EQ(Eval(join, out), 0);
  ASSERT_EQ(out.Kind(), kValueUnicode);
  EXPECT_EQ(TextOfCell(out), "abcd");
  ClearValueCell(out);

  Code word;
  word.Str("Hello world").Op(17).Str("WORLD");
  EXPECT_EQ(Eval(word, out), 0);
  ASSERT_EQ(out.Kind(), kValueBoolean);
  EXPECT_EQ(out.boolean.value, 1);
  Code part;
  part.Str("Hello world").Op(17).Str("wor");
  Eval(part, out);
  EXPECT_EQ(out.boolean.value, 0);

  Code like;
  like.Str("Abc").Op(6).Str("a@");
  EXPECT_EQ(Eval(like, out), 0);
  EXPECT_EQ(out.boolean.value, 1);

  Code times;
  times.Str("xy").Op(3).Long(2);
  EXPECT_EQ(Eval(times, out), 0);
  ASSERT_EQ(out.Kind(), kValueUnicode);
  EXPECT_EQ(TextOfCell(out), "xyxy");
  ClearValueCell(out);
}

// ---- Plug-in commands called from the evaluator

class PluginCallTest : public EvaluatorTest {
 protected:
  void SetUp() override {
    EvaluatorTest::SetUp();
    SetPluginCommandHost(&fRegistry);
  }
  void TearDown() override {
    SetPluginCommandHost(nullptr);
    EvaluatorTest::TearDown();
  }
  static Code& Plugin(Code& code, const char* name) {
    TokenItem item = TokenItem::Make(kTokenPluginCommand);
    item.SetName(name, int32_t(std::strlen(name)));
    return code.Add(item);
  }
  TestPluginRegistry fRegistry;
};

double NumberOf(const ValueCell& c) {
  switch (c.Kind()) {
    case kValueReal: return c.real.value;
    case kValueLong: case kValueTime: return c.longint.value;
    case kValueLong8: return double(c.long8.value);
    case kValueInteger: return c.integer.value;
    default: return -1;
  }
}

TEST_F(PluginCallTest, DeclaredWithThreeCalledWithOneGetsTwoAbsent) {
  struct Seen {
    int32_t count = -1;
    int32_t a = -1, b = -1;
    int32_t textLength = -1;
    const char16_t* textChars = u"x";
  } seen;
  int32_t plugin = fRegistry.AddPlugin("P", true, [&](int16_t, PluginArgument** args, int32_t count, PluginArgument* r) {
    seen = Seen{count, args[0]->As<int32_t>(), args[1]->As<int32_t>(), args[2]->As<PA_Unistring>().length,
                args[2]->As<PA_Unistring>().chars};
    r->As<int32_t>() = args[0]->As<int32_t>() + 100;
  });
  fRegistry.AddCommand(plugin, "Sum3", kPluginArgLong, {kPluginArgLong, kPluginArgLong, kPluginArgString});
  ValueCell out;
  Code one;
  Plugin(one, "Sum3").Open().Long(5).Close();
  EXPECT_EQ(Eval(one, out), 0);
  EXPECT_EQ(seen.count, 1);
  EXPECT_EQ(seen.a, 5);
  EXPECT_EQ(seen.b, 0);
  EXPECT_EQ(seen.textLength, 0);
  EXPECT_EQ(seen.textChars, nullptr);
  ASSERT_EQ(out.Kind(), kValueReal);
  EXPECT_EQ(out.real.value, 105);
  // Empty parentheses: nothing given.
  Code empty;
  Plugin(empty, "Sum3").Open().Close();
  EXPECT_EQ(Eval(empty, out), 0);
  EXPECT_EQ(seen.count, 0);
  EXPECT_EQ(seen.a, 0);
  // Without a parameter list every parameter is absent.
  Code none;
  Plugin(none, "Sum3");
  EXPECT_EQ(Eval(none, out), 0);
  EXPECT_EQ(seen.count, 0);
  EXPECT_EQ(seen.a, 0);
  EXPECT_EQ(out.real.value, 100);
}

// The plug-in appends "!" to its text parameter, in each API's form.
TEST_F(PluginCallTest, TextVariableIsWrittenBackAnExpressionNot) {
  std::string received;
  auto append = [&](uint8_t code, bool newer) {
    return [&received, code, newer](int16_t, PluginArgument** args, int32_t, PluginArgument*) {
      if (newer) {
        PA_Unistring& s = args[0]->As<PA_Unistring>();
        std::u16string text(s.chars != nullptr ? s.chars : u"", size_t(s.length));
        received = std::string(text.begin(), text.end());
        text += u"!";
        SetPluginUnistring(s, text.data(), int32_t(text.size()));
      } else if (code == kPluginArgString) {
        uint8_t* p = args[0]->bytes;
        received.assign(reinterpret_cast<char*>(p + 1), p[0]);
        p[++p[0]] = '!';
      } else {
        PluginTextArgument& t = args[0]->As<PluginTextArgument>();
        received.assign(*t.handle, size_t(t.length));
        SetHandleSize(t.handle, t.length + 1);
        (*t.handle)[t.length] = '!';
        ++t.length;
      }
    };
  };
  struct Case {
    const char* name;
    uint8_t code;
    bool newer;
  } cases[] = {{"NewText", kPluginArgText, true},
               {"NewString", kPluginArgString, true},
               {"OldText", kPluginArgText, false},
               {"OldString", kPluginArgString, false}};
  for (const Case& c : cases) {
    int32_t plugin = fRegistry.AddPlugin(c.name, c.newer, append(c.code, c.newer));
    fRegistry.AddCommand(plugin, c.name, kPluginArgNone, {c.code});
    Code set;
    set.Var("v").Assign().Str("ab");
    ASSERT_EQ(Run(set), 0);
    Code byVariable;
    Plugin(byVariable, c.name).Open().Var("v").Close();
    EXPECT_EQ(Run(byVariable), 0) << c.name;
    EXPECT_EQ(received, "ab") << c.name;
    EXPECT_EQ(TextOfCell(Get("v")), "ab!") << c.name;
    Code byExpression;
    Plugin(byExpression, c.name).Open().Var("v").Op(0).Str("c").Close();
    EXPECT_EQ(Run(byExpression), 0) << c.name;
    EXPECT_EQ(received, "ab!c") << c.name;
    EXPECT_EQ(TextOfCell(Get("v")), "ab!") << c.name;
  }
}

// The plug-in doubles its parameter and returns the doubled value, in the form of each code.
TEST_F(PluginCallTest, NumbersTravelInTheirFormsAndComeBack) {
  struct Case {
    uint8_t code;
    void (*set)(Code&);
    uint8_t resultKind;
  } cases[] = {
      {kPluginArgWord, [](Code& c) { c.Long(21); }, kValueReal},
      {kPluginArgLong, [](Code& c) { c.Long(21); }, kValueReal},
      {kPluginArgExtended, [](Code& c) { c.Real(21); }, kValueReal},
      {18, [](Code& c) { c.Real(21); }, kValueReal},  // stored 18 reads as 13
      {kPluginArgDouble, [](Code& c) { c.Real(21); }, kValueReal},
      {kPluginArgLong8, [](Code& c) { c.Long8(21); }, kValueLong8},
      {kPluginArgTime, [](Code& c) { c.Time(21); }, kValueTime},
  };
  for (const Case& c : cases) {
    std::string name = "Twice" + std::to_string(c.code);
    uint8_t code = c.code == 18 ? kPluginArgExtended13 : c.code;
    int32_t plugin = fRegistry.AddPlugin(name, true, [code](int16_t, PluginArgument** args, int32_t, PluginArgument* r) {
      PluginArgument& a = *args[0];
      switch (code) {
        case kPluginArgWord: a.As<int16_t>() *= 2; r->As<int16_t>() = a.As<int16_t>(); break;
        case kPluginArgLong: case kPluginArgTime: a.As<int32_t>() *= 2; r->As<int32_t>() = a.As<int32_t>(); break;
        case kPluginArgLong8: a.As<int64_t>() *= 2; r->As<int64_t>() = a.As<int64_t>(); break;
        case kPluginArgDouble: a.As<double>() *= 2; r->As<double>() = a.As<double>(); break;
        default: {
          double d = 0;
          Extended80ToDouble(a.bytes, &d);
          DoubleToExtended80(d * 2, a.bytes);
          DoubleToExtended80(d * 2, r->bytes);
        }
      }
    });
    fRegistry.AddCommand(plugin, name, c.code, {c.code});
    Code set;
    set.Var("n").Assign();
    c.set(set);
    ASSERT_EQ(Run(set), 0);
    ValueCell out;
    Code call;
    Plugin(call, name.c_str()).Open().Var("n").Close();
    EXPECT_EQ(Eval(call, out), 0) << name;
    EXPECT_EQ(out.Kind(), c.resultKind) << name;
    EXPECT_EQ(NumberOf(out), 42) << name;
    EXPECT_EQ(NumberOf(Get("n")), 42) << name;
  }
}

// A real array passed as an array (code 10) reaches the plug-in as 8-byte doubles, as the
// plug-in libraries read them, and comes back changed.
TEST_F(PluginCallTest, RealArrayElementsTravelAsDoubles) {
  std::vector<double> seen;
  int32_t plugin = fRegistry.AddPlugin("R", false, [&](int16_t, PluginArgument** args, int32_t, PluginArgument*) {
    ValueCell& cell = args[0]->As<ValueCell>();
    ASSERT_EQ(cell.Kind(), kValueRealArray);
    ASSERT_EQ(GetHandleSize(cell.array.block), Size((cell.array.count + 1) * sizeof(double)));
    auto* elements = reinterpret_cast<double*>(*cell.array.block);
    seen.assign(elements, elements + cell.array.count + 1);
    elements[2] *= 2;
  });
  fRegistry.AddCommand(plugin, "Reals", kPluginArgNone, {kPluginArgArray});
  ValueCell reals;
  ASSERT_EQ(NewRealArrayValue(reals, 2), 0);
  reinterpret_cast<double*>(*reals.array.block)[1] = 1.5;
  reinterpret_cast<double*>(*reals.array.block)[2] = -4.25;
  ASSERT_EQ(GetEvaluatorHost().AssignVariable(fContext, kScopeProcess, PName("ar"), 0, &reals), 0);
  Code call;
  Plugin(call, "Reals").Open().Var("ar").Close();
  EXPECT_EQ(Run(call), 0);
  EXPECT_EQ(seen, (std::vector<double>{0, 1.5, -4.25}));
  const ValueCell back = Get("ar");
  ASSERT_EQ(back.Kind(), kValueRealArray);
  EXPECT_EQ(reinterpret_cast<double*>(*back.array.block)[2], -8.5);
  ClearValueCell(reals);  // the variable holds its own copy
}

TEST_F(PluginCallTest, BlobParameterAndResult) {
  int32_t plugin = fRegistry.AddPlugin("B", true, [](int16_t, PluginArgument** args, int32_t, PluginArgument* r) {
    Handle& h = args[0]->As<Handle>();
    Size size = h != nullptr ? GetHandleSize(h) : 0;
    if (h == nullptr) h = NewHandle(0);
    SetHandleSize(h, size + 1);
    (*h)[size] = 7;
    r->Slot() = reinterpret_cast<intptr_t>(NewHandle(3));
  });
  fRegistry.AddCommand(plugin, "Grow", kPluginArgBlob, {kPluginArgBlob});
  int32_t quiet = fRegistry.AddPlugin("Q", true, [](int16_t, PluginArgument**, int32_t, PluginArgument*) {});
  fRegistry.AddCommand(quiet, "Quiet", kPluginArgBlob, {});
  ValueCell blob;
  blob.SetKind(kValueBlob);
  std::string name = "b";
  ASSERT_EQ(GetEvaluatorHost().AssignVariable(fContext, kScopeProcess, PName(name), 0, &blob), 0);
  ValueCell out;
  Code call;
  Plugin(call, "Grow").Open().Var("b").Close();
  EXPECT_EQ(Eval(call, out), 0);
  ClearValueCell(out);
  EXPECT_EQ(Eval(call, out), 0);
  ValueCell b = Get("b");
  ASSERT_EQ(b.Kind(), kValueBlob);
  ASSERT_EQ(b.blob.size, 2);
  EXPECT_EQ((*b.blob.handle)[1], 7);
  ASSERT_EQ(out.Kind(), kValueBlob);
  EXPECT_EQ(out.blob.size, 3);
  ClearValueCell(out);
  // A result slot still holding 2: nothing returned, an empty BLOB.
  Code nothing;
  Plugin(nothing, "Quiet");
  EXPECT_EQ(Eval(nothing, out), 0);
  ASSERT_EQ(out.Kind(), kValueBlob);
  EXPECT_EQ(out.blob.size, 0);
  EXPECT_EQ(out.blob.handle, nullptr);
  ClearValueCell(out);
}

TEST_F(PluginCallTest, UnknownCommandAndMissingResultRaise) {
  int32_t calls = 0;
  int32_t plugin = fRegistry.AddPlugin("P", false, [&](int16_t, PluginArgument**, int32_t, PluginArgument*) { ++calls; });
  fRegistry.AddCommand(plugin, "Act", kPluginArgNone, {kPluginArgLong});
  ValueCell out;
  Code unknown;
  Plugin(unknown, "Nope");
  EXPECT_EQ(Eval(unknown, out), kErrPluginCommandNotFound);
  Code inExpression;
  Plugin(inExpression, "Act").Open().Long(1).Close().Op(kOpAdd).Long(1);
  EXPECT_EQ(Eval(inExpression, out), kErrPluginCommandWithoutResult);
  EXPECT_EQ(calls, 0);
  // As a statement it is called without result.
  Code statement;
  Plugin(statement, "Act").Open().Long(1).Close();
  EXPECT_EQ(Run(statement), 0);
  EXPECT_EQ(calls, 1);
  // The numbered form finds the command by plug-in and index.
  Code numbered;
  TokenItem item = TokenItem::Make(kTokenPluginCommand);
  item.SetNumbered(int16_t(plugin), 1);
  numbered.Add(item);
  EXPECT_EQ(Run(numbered), 0);
  EXPECT_EQ(calls, 2);
  // Empty parentheses of a command that declares nothing.
  fRegistry.AddCommand(plugin, "Bare", kPluginArgNone, {});
  Code bare;
  Plugin(bare, "Bare").Open().Close();
  EXPECT_EQ(Run(bare), 0);
  EXPECT_EQ(calls, 3);
}

// Older plug-ins see pictures as native handles: copies going out, pictures made from what comes back.
TEST_F(PluginCallTest, OlderPluginPicturesTravelAsHandles) {
  bool sawHandle = true;
  int32_t plugin = fRegistry.AddPlugin("Old", false, [&](int16_t, PluginArgument** args, int32_t, PluginArgument* r) {
    sawHandle = args[0]->As<Handle>() != nullptr;
    Handle back = NewHandle(16);
    std::memset(*back, 0x11, 16);
    args[0]->As<Handle>() = back;
    Handle result = NewHandle(8);
    std::memset(*result, 0x22, 8);
    r->Slot() = reinterpret_cast<intptr_t>(result);
  });
  fRegistry.AddCommand(plugin, "Pict", kPluginArgPicture, {kPluginArgPicture});
  ValueCell picture;
  InitValueCell(kValuePicture, 0, picture);
  std::string name = "p";
  ASSERT_EQ(GetEvaluatorHost().AssignVariable(fContext, kScopeProcess, PName(name), 0, &picture), 0);
  ClearValueCell(picture);
  ValueCell out;
  Code call;
  Plugin(call, "Pict").Open().Var("p").Close();
  EXPECT_EQ(Eval(call, out), 0);
  EXPECT_FALSE(sawHandle);  // an empty picture has no native handle
  ASSERT_EQ(out.Kind(), kValuePicture);
  ASSERT_NE(out.picture.picture, nullptr);
  EXPECT_EQ(out.picture.picture->GetDataSize(), 8);
  ClearValueCell(out);
  ValueCell p = Get("p");
  ASSERT_EQ(p.Kind(), kValuePicture);
  ASSERT_NE(p.picture.picture, nullptr);
  EXPECT_EQ(p.picture.picture->GetDataSize(), 16);
}

}  // namespace
