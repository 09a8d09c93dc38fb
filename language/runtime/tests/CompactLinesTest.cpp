// The line interpreter's compact lines do what the statement executor does: the same lines run
// both ways give the same variables (kind, value, change counter), the same error and the same
// number of yields, also when the run is aborted or other code runs in a yield.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "language/runtime/InterpretedContext.h"
#include "language/runtime/bench/InterpreterPrograms.h"
#include "language/values/ArrayElements.h"
#include "language/values/VariableTables.h"
#include "language/values/eval/FastLines.h"
#include "language/values/eval/LineInterpreter.h"

namespace {

using namespace interpreter_bench;
using token_lines::Line;

// A value as text: its kind and value; arrays element by element from element 0.
std::string ValueText(const ValueCell& v) {
  std::string s = "kind " + std::to_string(v.Kind()) + " = ";
  char buf[64];
  switch (v.Kind()) {
    case kValueLong: case kValueTime: return s + std::to_string(v.longint.value);
    case kValueLong8: return s + std::to_string(v.long8.value);
    case kValueReal: std::snprintf(buf, sizeof buf, "%.17g", v.real.value); return s + buf;
    case kValueBoolean: return s + (v.boolean.value != 0 ? "true" : "false");
    case kValueUndefined: return s + "undefined";
    case kValueUnicode: {
      mosa::VString text(v.uni.value);
      for (char16_t c : text.View()) {
        if (c >= 32 && c < 127) {
          s += char(c);
        } else {
          std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(c));
          s += buf;
        }
      }
      return s;
    }
    case kValueLongArray: case kValueRealArray: case kValueIntegerArray: case kValueBooleanArray:
    case kValueUnicodeArray: {
      const int32_t count = GetArrayValueCount(v);
      s += std::to_string(count) + " [";
      for (int32_t i = 0; i <= count; ++i) {
        ValueCell e;
        bool owned = false;
        if (GetArrayElementValue(v, i, 0, e, &owned, false) != 0) {
          s += "? ";
          continue;
        }
        s += ValueText(e) + "; ";
        if (owned) ClearValueCell(e);
      }
      return s + "]";
    }
    default: return s + "?";
  }
}

// A process variable, or an interprocess one for a name starting with "<>".
std::string Describe(VDBLanguageContext* cx, const std::string& name) {
  const bool interprocess = name.rfind("<>", 0) == 0;
  const std::string bare = interprocess ? name.substr(2) : name;
  uint8_t pname[256] = {uint8_t(bare.size())};
  std::memcpy(pname + 1, bare.data(), bare.size());
  ValueCell v;
  bool declared = false;
  int32_t counter = 0;
  if (!cx->LookupVariable(interprocess ? kScopeInterprocess : kScopeProcess, pname, 0, &v, &declared, nullptr,
                          &counter))
    return name + " absent";
  return name + (declared ? " declared" : "") + " counter " + std::to_string(counter) + " " + ValueText(v);
}

class YieldingHarness;
// Other code run in a yield (the yield's number given): true when it did something.
using YieldHook = std::function<bool(YieldingHarness&, int64_t)>;

// The bench harness with a host yield that counts its calls, can abort the run at a given call or
// run other code, and answers that other code may have run (always, or only when it did). A run
// that yields far more than any case needs is aborted, so a loop that does not end shows as a
// difference.
class YieldingHarness : public Harness {
 public:
  bool YieldBeforeStatement() override {
    ++yields;
    if (yields == abortAt || yields == kMostYields) {
      Context()->Abort(false);
      return true;
    }
    if (hook && hook(*this, yields)) return true;
    if (runtimeYield) return ILanguageRuntimeHost::YieldBeforeStatement();
    return answerTrue;
  }
  static constexpr int64_t kMostYields = 20000;
  int64_t yields = 0;
  int64_t abortAt = 0;  // 0: never
  bool answerTrue = false;
  bool runtimeYield = false;  // the runtime's own yield answers
  YieldHook hook;
};

// The other variables every case may use, beside the long integer array a of 5 elements: the
// real array f {0.5 1.5 2.5 -3.25 4}, the integer array ia {1 2 3}, the boolean array
// ba {true false true}, the text array ta {"p" ""}, and dl, dr, db declared long integer, real
// and boolean.
void MakeOtherVariables(Harness& harness) {
  VDBLanguageContext* cx = harness.Context();
  for (const auto& [name, kind] : {std::pair<const char*, uint8_t>{"dl", kValueLong}, {"dr", kValueReal},
                                   {"db", kValueBoolean}}) {
    const uint8_t pname[3] = {2, uint8_t(name[0]), uint8_t(name[1])};
    EXPECT_EQ(cx->DeclareVariable(kScopeProcess, pname, kind, 0), 0) << name;
  }
  auto store = [cx](const char* name, ValueCell& array) {
    uint8_t pname[32] = {uint8_t(std::strlen(name))};
    std::memcpy(pname + 1, name, pname[0]);
    EXPECT_EQ(cx->StoreVariable(kScopeProcess, pname, 0, &array, 0, nullptr, nullptr), 0) << name;
    ClearValueCell(array);
  };
  ValueCell reals;
  ASSERT_EQ(NewRealArrayValue(reals, 5), 0);
  const double realValues[] = {0.5, 1.5, 2.5, -3.25, 4};
  for (int32_t i = 1; i <= 5; ++i) std::memcpy(ArrayElementAddress(reals, i), &realValues[i - 1], 8);
  store("f", reals);
  ValueCell integers;
  ASSERT_EQ(NewIntegerArrayValue(integers, 3), 0);
  for (int16_t i = 1; i <= 3; ++i) std::memcpy(ArrayElementAddress(integers, i), &i, 2);
  store("ia", integers);
  ValueCell booleans;
  ASSERT_EQ(NewBooleanArrayValue(booleans, 3), 0);
  SetBooleanBit(booleans.array.block, 1, true);
  SetBooleanBit(booleans.array.block, 3, true);
  store("ba", booleans);
  ValueCell texts;
  ASSERT_EQ(NewUnicodeTextArrayValue(texts, 0), 0);
  ASSERT_EQ(AppendVStringToArrayValue(texts, mosa::VString("p")), 0);
  ASSERT_EQ(AppendVStringToArrayValue(texts, mosa::VString("")), 0);
  store("ta", texts);
}

struct Outcome {
  int16_t error = 0;
  std::vector<std::string> variables;
  int64_t yields = 0;
};

using Program = std::function<std::vector<TokenizedCode>()>;

// How a program runs: the statement executor only; the compact form with a host yield that says
// nothing ran (variables and precision kept between lines); the compact form with a yield that
// says other code may have run before every line; the compact form with the runtime's own yield
// (which says so every few lines).
enum class Way { kUsual, kCompact, kCompactYieldsTell, kCompactRuntimeYield };

const char* WayName(Way way) {
  switch (way) {
    case Way::kUsual: return "usual";
    case Way::kCompact: return "compact";
    case Way::kCompactYieldsTell: return "compact, yields tell";
    default: return "compact, runtime yield";
  }
}

Outcome RunWith(Way way, const Program& program, const std::vector<std::string>& names, int64_t abortAt = 0,
                const YieldHook& hook = nullptr) {
  SetFastLinesEnabled(way != Way::kUsual);
  Outcome out;
  {
    YieldingHarness harness;
    harness.answerTrue = way == Way::kCompactYieldsTell;
    harness.runtimeYield = way == Way::kCompactRuntimeYield;
    harness.abortAt = abortAt;
    harness.hook = hook;
    EXPECT_TRUE(harness.MakeSortArray(5));
    MakeOtherVariables(harness);
    std::vector<TokenizedCode> lines = program();
    harness.SetLanguage(&lines);
    out.error = harness.Run();
    out.yields = harness.yields;
    for (const std::string& name : names) out.variables.push_back(Describe(harness.Context(), name));
  }
  SetFastLinesEnabled(true);
  return out;
}

// Runs the program the usual way and with the compact form (both yield answers): the same error,
// variables and number of yields. error is what the usual way must give.
void ExpectSameRuns(const std::string& what, const Program& program, const std::vector<std::string>& names,
                    int16_t error, int64_t abortAt = 0, const YieldHook& hook = nullptr) {
  const Outcome usual = RunWith(Way::kUsual, program, names, abortAt, hook);
  EXPECT_EQ(usual.error, error) << what;
  for (Way way : {Way::kCompact, Way::kCompactYieldsTell, Way::kCompactRuntimeYield}) {
    const Outcome compact = RunWith(way, program, names, abortAt, hook);
    EXPECT_EQ(compact.error, usual.error) << what << " (" << WayName(way) << ")";
    EXPECT_EQ(compact.variables, usual.variables) << what << " (" << WayName(way) << ")";
    EXPECT_EQ(compact.yields, usual.yields) << what << " (" << WayName(way) << ")";
  }
}

// For(i;1;3) body End for, after the lines before.
std::vector<TokenizedCode> Loop(std::vector<TokenizedCode> before, std::vector<TokenizedCode> body,
                                std::vector<TokenizedCode> after = {}) {
  std::vector<TokenizedCode> lines = std::move(before);
  lines.push_back(Line().Item(kTokenFor).Open().Var("i").Semi().Long(1).Semi().Long(3).Close().Take());
  for (TokenizedCode l : body) lines.push_back(l);
  lines.push_back(Line().Item(kTokenEndFor).Take());
  for (TokenizedCode l : after) lines.push_back(l);
  return lines;
}

struct Case {
  const char* what;
  Program program;
  std::vector<std::string> names;
  int16_t error;  // expected from both
};

TEST(CompactLines, RunTheSameAsTheStatementExecutor) {
  const std::vector<Case> cases = {
      {"operators",
       [] {
         return Loop({}, {
             Line().Var("x").Assign().Var("i").Op(kOpMultiply).Long(7).Op(kOpSubtract).Long(3).Take(),
             Line().Var("y").Assign().Var("x").Op(kOpDivide).Long(2).Take(),
             Line().Var("z").Assign().Var("x").Op(kOpIntegerDivide).Long(2).Op(kOpAdd).Var("x").Op(kOpModulo)
                 .Long(3).Take(),
             Line().Var("w").Assign().Op(kOpSubtract).Var("x").Op(kOpPower).Long(2).Take(),
             Line().Var("b").Assign().Open().Var("x").Op(kOpGreater).Long(3).Close().Op(kOpAnd).Open().Var("y")
                 .Op(kOpNotEqual).Real(2.5).Close().Take(),
             Line().Var("c").Assign().Var("x").Op(kOpShiftLeft).Long(2).Op(kOpOr).Real(2.6).Take(),
             Line().Var("e").Assign().Long(5).Op(kOpIntegerDivide).Long(0).Op(kOpAdd).Open().Long(7)
                 .Op(kOpModulo).Long(0).Close().Take(),
             Line().Var("g").Assign().Real(1).Op(kOpDivide).Long(0).Op(kOpLessOrEqual).Var("x").Take(),
             Line().Var("k").Assign().Open().Var("i").Op(kOpGreater).Long(1).Close().Op(kOpEqual).Open().Var("i")
                 .Op(kOpLess).Long(3).Close().Take(),
             Line().Var("m").Assign().Op(kOpSubtract).Op(kOpSubtract).Var("x").Var("i").Take(),
             Line().Var("n").Assign().Op(kOpMultiply).Real(4.5).Op(kOpModulo).Real(2.5).Take(),
             Line().Var("p").Assign().Real(0.1).Op(kOpAdd).Real(0.2).Op(kOpEqual).Real(0.3).Take(),
         });
       },
       {"x", "y", "z", "w", "b", "c", "e", "g", "k", "m", "n", "p"},
       0},
      {"kinds and counters",
       [] {
         return Loop({Line().Var("p").Assign().Long(1).Take(), Line().Var("q").Assign().Long(4).Take()},
                     {
                         Line().Var("p").Assign().Var("p").Op(kOpAdd).Real(0.5).Take(),
                         Line().Var("q").Assign().Var("i").Op(kOpEqual).Long(2).Take(),
                         Line().Var("r").Assign().Long(5).Take(),
                         Line().Var("s").Assign().Var("i").Op(kOpGreater).Long(0).Take(),
                     });
       },
       {"p", "q", "r", "s", "i"},
       0},
      {"a kind the compact form does not take, met on the third pass",
       [] {
         return Loop({Line().Var("v").Assign().Long(1).Take()},
                     {
                         Line().Item(kTokenIf).Open().Var("i").Op(kOpEqual).Long(3).Close().Take(),
                         Line().Var("v").Assign().Long(1).Op(kOpEqual).Long(1).Take(),
                         Line().Item(kTokenEndIf).Take(),
                         Line().Var("s").Assign().Var("v").Op(kOpAdd).Long(1).Take(),
                     });
       },
       {"v", "s", "i"},
       kErrKindsMismatch},
      {"a condition that stops being boolean",
       [] {
         return Loop({Line().Var("v").Assign().Long(1).Op(kOpEqual).Long(1).Take(), Line().Var("c").Assign().Long(0).Take()},
                     {
                         Line().Item(kTokenIf).Open().Var("v").Close().Take(),
                         Line().Var("c").Assign().Var("c").Op(kOpAdd).Long(1).Take(),
                         Line().Item(kTokenElse).Take(),
                         Line().Var("d").Assign().Long(1).Take(),
                         Line().Item(kTokenEndIf).Take(),
                         Line().Item(kTokenIf).Open().Var("i").Op(kOpEqual).Long(2).Close().Take(),
                         Line().Var("v").Assign().Long(7).Take(),
                         Line().Item(kTokenEndIf).Take(),
                     });
       },
       {"v", "c", "d", "i"},
       kErrNotABoolean},
      {"array elements, conversions and an index out of range",
       [] {
         return Loop({},
                     {
                         Line().Var("a").Brace().Var("i").EndBrace().Assign().Var("a").Brace().Var("i").Op(kOpAdd)
                             .Long(1).EndBrace().Op(kOpAdd).Var("i").Take(),
                         Line().Var("k").Assign().Var("a").Brace().Var("i").EndBrace().Take(),
                         Line().Var("r").Assign().Var("a").Brace().Var("i").EndBrace().Op(kOpGreater).Var("a")
                             .Brace().Long(0).EndBrace().Take(),
                         Line().Var("a").Brace().Long(0).EndBrace().Assign().Real(2.7).Take(),
                         Line().Var("a").Brace().Real(4.6).EndBrace().Assign().Var("i").Take(),
                     },
                     {Line().Var("a").Brace().Long(6).EndBrace().Assign().Long(1).Take()});
       },
       {"a", "k", "r"},
       kErrIndexOutOfRange},
      {"an element read out of range",
       [] {
         return Loop({}, {Line().Var("k").Assign().Var("a").Brace().Var("i").Op(kOpAdd).Long(3).EndBrace().Take()});
       },
       {"k", "i"},
       kErrIndexOutOfRange},
      {"appending to a text shared with another variable",
       [] {
         return Loop({Line().Var("t").Assign().Str("").Take()},
                     {
                         Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("ab").Take(),
                         Line().Var("u").Assign().Var("t").Take(),
                         Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("c").Take(),
                     });
       },
       {"t", "u"},
       0},
      {"deeply nested parentheses",
       [] {
         Line deep;
         deep.Var("x").Assign();
         for (int i = 0; i < 40; ++i) deep.Open();
         deep.Var("i");
         for (int i = 0; i < 40; ++i) deep.Op(kOpAdd).Long(1).Close();
         return Loop({}, {deep.Take()});
       },
       {"x"},
       0},
      {"loops and branches",
       [] {
         return Loop({Line().Var("w").Assign().Long(0).Take(), Line().Var("c").Assign().Long(0).Take()},
                     {
                         Line().Item(kTokenWhile).Open().Var("w").Op(kOpLess).Open().Var("i").Op(kOpMultiply)
                             .Long(2).Close().Close().Take(),
                         Line().Var("w").Assign().Var("w").Op(kOpAdd).Real(0.75).Take(),
                         Line().Item(kTokenEndWhile).Take(),
                         Line().Item(kTokenCaseOf).Take(),
                         Line().Item(kTokenCaseBranch).Open().Var("i").Op(kOpEqual).Long(1).Close().Take(),
                         Line().Var("c").Assign().Var("c").Op(kOpAdd).Long(10).Take(),
                         Line().Item(kTokenCaseBranch).Open().Var("w").Op(kOpGreater).Long(4).Close().Take(),
                         Line().Var("c").Assign().Var("c").Op(kOpAdd).Long(100).Take(),
                         Line().Item(kTokenElse).Take(),
                         Line().Var("c").Assign().Var("c").Op(kOpAdd).Long(1000).Take(),
                         Line().Item(kTokenEndCase).Take(),
                     });
       },
       {"w", "c", "i"},
       0},
  };
  for (const Case& c : cases) ExpectSameRuns(c.what, c.program, c.names, c.error);
}

// ---- One line in a loop, over variables of each kind

// x:=7 y:=-3 r:=2.5 z:=0 zr:=0.0 b:=True m:=-2147483648 h:=2147483647 t:="q", then
// For(i;1;3) the line End for.
std::vector<TokenizedCode> LineInLoop(const std::function<void(Line&)>& build) {
  Line line;
  build(line);
  return Loop(
      {
          Line().Var("x").Assign().Long(7).Take(),
          Line().Var("y").Assign().Long(-3).Take(),
          Line().Var("r").Assign().Real(2.5).Take(),
          Line().Var("z").Assign().Long(0).Take(),
          Line().Var("zr").Assign().Real(0).Take(),
          Line().Var("b").Assign().Cond(1).Take(),
          Line().Var("m").Assign().Long(INT32_MIN).Take(),
          Line().Var("h").Assign().Long(INT32_MAX).Take(),
          Line().Var("t").Assign().Str("q").Take(),
      },
      {line.Take()});
}

// v :=
Line& V(Line& l) { return l.Var("v").Assign(); }

// Literals of kinds the compact form leaves to the statement executor.
Line& Long8(Line& l, int64_t value) {
  ValueCell c;
  c.SetKind(kValueLong8);
  c.long8.value = value;
  return l.Literal(c);
}
Line& Time(Line& l, int32_t seconds) {
  ValueCell c;
  c.SetKind(kValueTime);
  c.longint.value = seconds;
  return l.Literal(c);
}

struct LineCase {
  const char* what;
  std::function<void(Line&)> build;
  int16_t error;
};

void ExpectSameLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    const std::function<void(Line&)> build = c.build;
    ExpectSameRuns(c.what, [build] { return LineInLoop(build); }, {"v", "i", "a", "f", "ia", "ba", "x", "r", "t"},
                   c.error);
  }
}

TEST(CompactLines, OperandsInEveryPosition) {
  ExpectSameLines({
      {"v:=i-(x*2)", [](Line& l) { V(l).Var("i").Op(kOpSubtract).Open().Var("x").Op(kOpMultiply).Long(2).Close(); }, 0},
      {"v:=x+a{i+1}", [](Line& l) {
         V(l).Var("x").Op(kOpAdd).Var("a").Brace().Var("i").Op(kOpAdd).Long(1).EndBrace();
       }, 0},
      {"v:=a{i}-a{i+1}*i", [](Line& l) {
         V(l).Var("a").Brace().Var("i").EndBrace().Op(kOpSubtract).Var("a").Brace().Var("i").Op(kOpAdd).Long(1)
             .EndBrace().Op(kOpMultiply).Var("i");
       }, 0},
      {"v:=-x+-(i+1)--a{i}", [](Line& l) {
         V(l).Op(kOpSubtract).Var("x").Op(kOpAdd).Op(kOpSubtract).Open().Var("i").Op(kOpAdd).Long(1).Close()
             .Op(kOpSubtract).Op(kOpSubtract).Var("a").Brace().Var("i").EndBrace();
       }, 0},
      {"v:=-(i)*2", [](Line& l) { V(l).Op(kOpSubtract).Open().Var("i").Close().Op(kOpMultiply).Long(2); }, 0},
      {"v:=-a{i}", [](Line& l) { V(l).Op(kOpSubtract).Var("a").Brace().Var("i").EndBrace(); }, 0},
      {"v:=x--3-i", [](Line& l) { V(l).Var("x").Op(kOpSubtract).Op(kOpSubtract).Long(3).Op(kOpSubtract).Var("i"); }, 0},
      {"v:=x-y-(y-x)", [](Line& l) {
         V(l).Var("x").Op(kOpSubtract).Var("y").Op(kOpSubtract).Open().Var("y").Op(kOpSubtract).Var("x").Close();
       }, 0},
      {"v:=((x-1)*(i+(2)))-((i))", [](Line& l) {
         V(l).Open().Open().Var("x").Op(kOpSubtract).Long(1).Close().Op(kOpMultiply).Open().Var("i").Op(kOpAdd)
             .Open().Long(2).Close().Close().Close().Op(kOpSubtract).Open().Open().Var("i").Close().Close();
       }, 0},
      {"v:=*x+1 (a leading * is ignored)", [](Line& l) { V(l).Op(kOpMultiply).Var("x").Op(kOpAdd).Long(1); }, 0},
      {"v:=-b (a boolean is not negated)", [](Line& l) { V(l).Op(kOpSubtract).Var("b"); }, 0},
      {"v:=r*-(x-i)/4", [](Line& l) {
         V(l).Var("r").Op(kOpMultiply).Op(kOpSubtract).Open().Var("x").Op(kOpSubtract).Var("i").Close()
             .Op(kOpDivide).Long(4);
       }, 0},
      {"v:=a{i*2-1}", [](Line& l) {
         V(l).Var("a").Brace().Var("i").Op(kOpMultiply).Long(2).Op(kOpSubtract).Long(1).EndBrace();
       }, 0},
      {"v:=a{a{i}%5+1}", [](Line& l) {
         V(l).Var("a").Brace().Var("a").Brace().Var("i").EndBrace().Op(kOpModulo).Long(5).Op(kOpAdd).Long(1).EndBrace();
       }, 0},
      {"v:=a{2.5}", [](Line& l) { V(l).Var("a").Brace().Real(2.5).EndBrace(); }, 0},
      {"v:=a{r}", [](Line& l) { V(l).Var("a").Brace().Var("r").EndBrace(); }, 0},
      {"v:=a{i/2}", [](Line& l) { V(l).Var("a").Brace().Var("i").Op(kOpDivide).Long(2).EndBrace(); }, 0},
      {"v:=a{0}+a{z}", [](Line& l) {
         V(l).Var("a").Brace().Long(0).EndBrace().Op(kOpAdd).Var("a").Brace().Var("z").EndBrace();
       }, 0},
      {"v:=a{-1}", [](Line& l) { V(l).Var("a").Brace().Long(-1).EndBrace(); }, kErrIndexOutOfRange},
      {"v:=a{-i}", [](Line& l) { V(l).Var("a").Brace().Op(kOpSubtract).Var("i").EndBrace(); }, kErrIndexOutOfRange},
      {"v:=a{6}", [](Line& l) { V(l).Var("a").Brace().Long(6).EndBrace(); }, kErrIndexOutOfRange},
      {"v:=a{i+3}", [](Line& l) { V(l).Var("a").Brace().Var("i").Op(kOpAdd).Long(3).EndBrace(); }, kErrIndexOutOfRange},
      {"v:=a{b}", [](Line& l) { V(l).Var("a").Brace().Var("b").EndBrace(); }, kErrIndexNotNumeric},
      {"v:=f{i}+a{i}", [](Line& l) {
         V(l).Var("f").Brace().Var("i").EndBrace().Op(kOpAdd).Var("a").Brace().Var("i").EndBrace();
       }, 0},
      {"v:=-f{i+1}*f{0}", [](Line& l) {
         V(l).Op(kOpSubtract).Var("f").Brace().Var("i").Op(kOpAdd).Long(1).EndBrace().Op(kOpMultiply).Var("f")
             .Brace().Long(0).EndBrace();
       }, 0},
      {"v:=a{f{i}}", [](Line& l) { V(l).Var("a").Brace().Var("f").Brace().Var("i").EndBrace().EndBrace(); }, 0},
      {"v:=ia{i}+1", [](Line& l) { V(l).Var("ia").Brace().Var("i").EndBrace().Op(kOpAdd).Long(1); }, 0},
      {"v:=ba{i}", [](Line& l) { V(l).Var("ba").Brace().Var("i").EndBrace(); }, 0},
      {"v:=ta{1}", [](Line& l) { V(l).Var("ta").Brace().Long(1).EndBrace(); }, 0},
      {"v:=x{1}", [](Line& l) { V(l).Var("x").Brace().Long(1).EndBrace(); }, kErrNotAnArray},
      {"v:=+x", [](Line& l) { V(l).Op(kOpAdd).Var("x"); }, kErrOperandExpected},
  });
}

TEST(CompactLines, ElementAssignments) {
  ExpectSameLines({
      {"a{i+1}:=a{i}*2", [](Line& l) {
         l.Var("a").Brace().Var("i").Op(kOpAdd).Long(1).EndBrace().Assign().Var("a").Brace().Var("i").EndBrace()
             .Op(kOpMultiply).Long(2);
       }, 0},
      {"a{i}:=r*i (a real into a long array)", [](Line& l) {
         l.Var("a").Brace().Var("i").EndBrace().Assign().Var("r").Op(kOpMultiply).Var("i");
       }, 0},
      {"a{i}:=-2.5", [](Line& l) { l.Var("a").Brace().Var("i").EndBrace().Assign().Real(-2.5); }, 0},
      {"f{i}:=x+i (a long into a real array)", [](Line& l) {
         l.Var("f").Brace().Var("i").EndBrace().Assign().Var("x").Op(kOpAdd).Var("i");
       }, 0},
      {"f{i+2}:=f{i}/3", [](Line& l) {
         l.Var("f").Brace().Var("i").Op(kOpAdd).Long(2).EndBrace().Assign().Var("f").Brace().Var("i").EndBrace()
             .Op(kOpDivide).Long(3);
       }, 0},
      {"a{0}:=-1", [](Line& l) { l.Var("a").Brace().Long(0).EndBrace().Assign().Long(-1); }, 0},
      {"a{r}:=i", [](Line& l) { l.Var("a").Brace().Var("r").EndBrace().Assign().Var("i"); }, 0},
      {"f{2.5}:=9.5", [](Line& l) { l.Var("f").Brace().Real(2.5).EndBrace().Assign().Real(9.5); }, 0},
      {"a{i}:=b", [](Line& l) { l.Var("a").Brace().Var("i").EndBrace().Assign().Var("b"); }, kErrCannotConvert},
      {"ia{i}:=x*1000", [](Line& l) {
         l.Var("ia").Brace().Var("i").EndBrace().Assign().Var("x").Op(kOpMultiply).Long(1000);
       }, 0},
      {"ba{i}:=i>1", [](Line& l) {
         l.Var("ba").Brace().Var("i").EndBrace().Assign().Var("i").Op(kOpGreater).Long(1);
       }, 0},
      {"ta{1}:=x", [](Line& l) { l.Var("ta").Brace().Long(1).EndBrace().Assign().Var("x"); }, kErrCannotConvert},
      {"a{-1}:=5", [](Line& l) { l.Var("a").Brace().Long(-1).EndBrace().Assign().Long(5); }, kErrIndexOutOfRange},
      {"a{i+3}:=1", [](Line& l) { l.Var("a").Brace().Var("i").Op(kOpAdd).Long(3).EndBrace().Assign().Long(1); },
       kErrIndexOutOfRange},
      {"f{6}:=1.5", [](Line& l) { l.Var("f").Brace().Long(6).EndBrace().Assign().Real(1.5); }, kErrIndexOutOfRange},
      {"x{1}:=1", [](Line& l) { l.Var("x").Brace().Long(1).EndBrace().Assign().Long(1); }, kErrNotAnArray},
  });
}

TEST(CompactLines, Operators) {
  ExpectSameLines({
      // + - * / \ % on long integers, reals and both.
      {"v:=x*i-y/2", [](Line& l) {
         V(l).Var("x").Op(kOpMultiply).Var("i").Op(kOpSubtract).Var("y").Op(kOpDivide).Long(2);
       }, 0},
      {"v:=x\\i+x%i", [](Line& l) {
         V(l).Var("x").Op(kOpIntegerDivide).Var("i").Op(kOpAdd).Open().Var("x").Op(kOpModulo).Var("i").Close();
       }, 0},
      {"v:=y\\2", [](Line& l) { V(l).Var("y").Op(kOpIntegerDivide).Long(2); }, 0},
      {"v:=y%2", [](Line& l) { V(l).Var("y").Op(kOpModulo).Long(2); }, 0},
      {"v:=r+i", [](Line& l) { V(l).Var("r").Op(kOpAdd).Var("i"); }, 0},
      {"v:=i-r", [](Line& l) { V(l).Var("i").Op(kOpSubtract).Var("r"); }, 0},
      {"v:=r*r/i", [](Line& l) { V(l).Var("r").Op(kOpMultiply).Var("r").Op(kOpDivide).Var("i"); }, 0},
      {"v:=r\\i", [](Line& l) { V(l).Var("r").Op(kOpIntegerDivide).Var("i"); }, 0},
      {"v:=x\\r", [](Line& l) { V(l).Var("x").Op(kOpIntegerDivide).Var("r"); }, 0},
      {"v:=-7.5\\2", [](Line& l) { V(l).Real(-7.5).Op(kOpIntegerDivide).Long(2); }, 0},
      {"v:=r%i", [](Line& l) { V(l).Var("r").Op(kOpModulo).Var("i"); }, 0},
      {"v:=x%r", [](Line& l) { V(l).Var("x").Op(kOpModulo).Var("r"); }, 0},
      {"v:=-7.5%2.5", [](Line& l) { V(l).Real(-7.5).Op(kOpModulo).Real(2.5); }, 0},
      // Division by zero, modulo by 0 and -1, the smallest long integer.
      {"v:=x/z", [](Line& l) { V(l).Var("x").Op(kOpDivide).Var("z"); }, 0},
      {"v:=z/z", [](Line& l) { V(l).Var("z").Op(kOpDivide).Var("z"); }, 0},
      {"v:=x\\z", [](Line& l) { V(l).Var("x").Op(kOpIntegerDivide).Var("z"); }, 0},
      {"v:=x%z", [](Line& l) { V(l).Var("x").Op(kOpModulo).Var("z"); }, 0},
      {"v:=x%-1", [](Line& l) { V(l).Var("x").Op(kOpModulo).Long(-1); }, 0},
      {"v:=r/zr", [](Line& l) { V(l).Var("r").Op(kOpDivide).Var("zr"); }, 0},
      {"v:=zr/zr", [](Line& l) { V(l).Var("zr").Op(kOpDivide).Var("zr"); }, 0},
      {"v:=r\\zr", [](Line& l) { V(l).Var("r").Op(kOpIntegerDivide).Var("zr"); }, 0},
      {"v:=r%zr", [](Line& l) { V(l).Var("r").Op(kOpModulo).Var("zr"); }, 0},
      {"v:=r%0.4", [](Line& l) { V(l).Var("r").Op(kOpModulo).Real(0.4); }, 0},
      {"v:=m\\-1", [](Line& l) { V(l).Var("m").Op(kOpIntegerDivide).Long(-1); }, 0},
      {"v:=m%-1", [](Line& l) { V(l).Var("m").Op(kOpModulo).Long(-1); }, 0},
      {"v:=m*-1", [](Line& l) { V(l).Var("m").Op(kOpMultiply).Long(-1); }, 0},
      {"v:=-m", [](Line& l) { V(l).Op(kOpSubtract).Var("m"); }, 0},
      {"v:=m-i", [](Line& l) { V(l).Var("m").Op(kOpSubtract).Var("i"); }, 0},
      {"v:=h+i", [](Line& l) { V(l).Var("h").Op(kOpAdd).Var("i"); }, 0},
      {"v:=h*h", [](Line& l) { V(l).Var("h").Op(kOpMultiply).Var("h"); }, 0},
      {"v:=-2147483648\\-1", [](Line& l) { V(l).Long(INT32_MIN).Op(kOpIntegerDivide).Long(-1); }, 0},
      {"v:=m/-1", [](Line& l) { V(l).Var("m").Op(kOpDivide).Long(-1); }, 0},
      // Power.
      {"v:=x^i", [](Line& l) { V(l).Var("x").Op(kOpPower).Var("i"); }, 0},
      {"v:=r^0.5", [](Line& l) { V(l).Var("r").Op(kOpPower).Real(0.5); }, 0},
      {"v:=y^0.5", [](Line& l) { V(l).Var("y").Op(kOpPower).Real(0.5); }, 0},
      {"v:=2^-i", [](Line& l) { V(l).Long(2).Op(kOpPower).Op(kOpSubtract).Var("i"); }, 0},
      {"v:=z^z", [](Line& l) { V(l).Var("z").Op(kOpPower).Var("z"); }, 0},
  });
}

TEST(CompactLines, Comparisons) {
  ExpectSameLines({
      {"v:=i<2", [](Line& l) { V(l).Var("i").Op(kOpLess).Long(2); }, 0},
      {"v:=i>2", [](Line& l) { V(l).Var("i").Op(kOpGreater).Long(2); }, 0},
      {"v:=i=2", [](Line& l) { V(l).Var("i").Op(kOpEqual).Long(2); }, 0},
      {"v:=i#2", [](Line& l) { V(l).Var("i").Op(kOpNotEqual).Long(2); }, 0},
      {"v:=i<=2", [](Line& l) { V(l).Var("i").Op(kOpLessOrEqual).Long(2); }, 0},
      {"v:=i>=2", [](Line& l) { V(l).Var("i").Op(kOpGreaterOrEqual).Long(2); }, 0},
      {"v:=m<h", [](Line& l) { V(l).Var("m").Op(kOpLess).Var("h"); }, 0},
      // Reals closer than the precision are equal.
      {"v:=r=2.5000001", [](Line& l) { V(l).Var("r").Op(kOpEqual).Real(2.5000001); }, 0},
      {"v:=r#2.5000001", [](Line& l) { V(l).Var("r").Op(kOpNotEqual).Real(2.5000001); }, 0},
      {"v:=r<2.5000001", [](Line& l) { V(l).Var("r").Op(kOpLess).Real(2.5000001); }, 0},
      {"v:=r>2.4999999", [](Line& l) { V(l).Var("r").Op(kOpGreater).Real(2.4999999); }, 0},
      {"v:=r<=2.4999999", [](Line& l) { V(l).Var("r").Op(kOpLessOrEqual).Real(2.4999999); }, 0},
      {"v:=r>=2.5000001", [](Line& l) { V(l).Var("r").Op(kOpGreaterOrEqual).Real(2.5000001); }, 0},
      {"v:=r<2.500002", [](Line& l) { V(l).Var("r").Op(kOpLess).Real(2.500002); }, 0},
      {"v:=r=2.500002", [](Line& l) { V(l).Var("r").Op(kOpEqual).Real(2.500002); }, 0},
      {"v:=zr/zr=zr/zr", [](Line& l) {
         V(l).Var("zr").Op(kOpDivide).Var("zr").Op(kOpEqual).Open().Var("zr").Op(kOpDivide).Var("zr").Close();
       }, 0},
      // Long integers with reals.
      {"v:=x=7.0000001", [](Line& l) { V(l).Var("x").Op(kOpEqual).Real(7.0000001); }, 0},
      {"v:=x<7.0000001", [](Line& l) { V(l).Var("x").Op(kOpLess).Real(7.0000001); }, 0},
      {"v:=r>i", [](Line& l) { V(l).Var("r").Op(kOpGreater).Var("i"); }, 0},
      {"v:=i<=r", [](Line& l) { V(l).Var("i").Op(kOpLessOrEqual).Var("r"); }, 0},
      {"v:=f{i}>=(a{i}/10000)", [](Line& l) {
         V(l).Var("f").Brace().Var("i").EndBrace().Op(kOpGreaterOrEqual).Open().Var("a").Brace().Var("i").EndBrace()
             .Op(kOpDivide).Long(10000).Close();
       }, 0},
      {"v:=f{i}>=a{i}/10000 (a boolean divided)", [](Line& l) {
         V(l).Var("f").Brace().Var("i").EndBrace().Op(kOpGreaterOrEqual).Var("a").Brace().Var("i").EndBrace()
             .Op(kOpDivide).Long(10000);
       }, kErrKindsMismatch},
      // Booleans.
      {"v:=b=(i>1)", [](Line& l) { V(l).Var("b").Op(kOpEqual).Open().Var("i").Op(kOpGreater).Long(1).Close(); }, 0},
      {"v:=b#b", [](Line& l) { V(l).Var("b").Op(kOpNotEqual).Var("b"); }, 0},
      {"v:=(i=2)&b", [](Line& l) { V(l).Open().Var("i").Op(kOpEqual).Long(2).Close().Op(kOpAnd).Var("b"); }, 0},
      {"v:=(i=2)|(i=3)", [](Line& l) {
         V(l).Open().Var("i").Op(kOpEqual).Long(2).Close().Op(kOpOr).Open().Var("i").Op(kOpEqual).Long(3).Close();
       }, 0},
      {"v:=b<b", [](Line& l) { V(l).Var("b").Op(kOpLess).Var("b"); }, kErrBooleanOperator},
      {"v:=b=1", [](Line& l) { V(l).Var("b").Op(kOpEqual).Long(1); }, kErrKindsMismatch},
      {"v:=i=b", [](Line& l) { V(l).Var("i").Op(kOpEqual).Var("b"); }, kErrKindsMismatch},
      {"v:=b+b", [](Line& l) { V(l).Var("b").Op(kOpAdd).Var("b"); }, kErrBooleanOperator},
      {"v:=i<t", [](Line& l) { V(l).Var("i").Op(kOpLess).Var("t"); }, kErrKindsMismatch},
  });
}

TEST(CompactLines, BitOperators) {
  ExpectSameLines({
      {"v:=x&3", [](Line& l) { V(l).Var("x").Op(kOpAnd).Long(3); }, 0},
      {"v:=x|8", [](Line& l) { V(l).Var("x").Op(kOpOr).Long(8); }, 0},
      {"v:=x^|i", [](Line& l) { V(l).Var("x").Op(kOpXor).Var("i"); }, 0},
      {"v:=x<<i", [](Line& l) { V(l).Var("x").Op(kOpShiftLeft).Var("i"); }, 0},
      {"v:=m>>i", [](Line& l) { V(l).Var("m").Op(kOpShiftRight).Var("i"); }, 0},
      {"v:=y?+i", [](Line& l) { V(l).Var("y").Op(kOpSetBit).Var("i"); }, 0},
      {"v:=y?-i", [](Line& l) { V(l).Var("y").Op(kOpClearBit).Var("i"); }, 0},
      {"v:=x??i", [](Line& l) { V(l).Var("x").Op(kOpTestBit).Var("i"); }, 0},
      {"v:=x<<32", [](Line& l) { V(l).Var("x").Op(kOpShiftLeft).Long(32); }, 0},
      {"v:=x<<-i", [](Line& l) { V(l).Var("x").Op(kOpShiftLeft).Op(kOpSubtract).Var("i"); }, 0},
      {"v:=x>>33", [](Line& l) { V(l).Var("x").Op(kOpShiftRight).Long(33); }, 0},
      {"v:=x?+31", [](Line& l) { V(l).Var("x").Op(kOpSetBit).Long(31); }, 0},
      {"v:=m??31", [](Line& l) { V(l).Var("m").Op(kOpTestBit).Long(31); }, 0},
      // Reals are rounded first.
      {"v:=r&3", [](Line& l) { V(l).Var("r").Op(kOpAnd).Long(3); }, 0},
      {"v:=x|r", [](Line& l) { V(l).Var("x").Op(kOpOr).Var("r"); }, 0},
      {"v:=r^|r", [](Line& l) { V(l).Var("r").Op(kOpXor).Var("r"); }, 0},
      {"v:=-r<<1.5", [](Line& l) { V(l).Op(kOpSubtract).Var("r").Op(kOpShiftLeft).Real(1.5); }, 0},
      {"v:=f{i}??1", [](Line& l) { V(l).Var("f").Brace().Var("i").EndBrace().Op(kOpTestBit).Long(1); }, 0},
      {"v:=x&b", [](Line& l) { V(l).Var("x").Op(kOpAnd).Var("b"); }, kErrKindsMismatch},
      // Operators over numbers that pictures take.
      {"v:=x*+1", [](Line& l) { V(l).Var("x").Op(kOpHorizontalScale).Long(1); }, kErrNumberOperator},
  });
}

// ---- Programs of several lines

TokenizedCode Key(uint8_t token) { return Line().Item(token).Take(); }
// name := value
TokenizedCode Set(const char* name, int32_t value) { return Line().Var(name).Assign().Long(value).Take(); }
// name := name + value
TokenizedCode Add(const char* name, int32_t value) {
  return Line().Var(name).Assign().Var(name).Op(kOpAdd).Long(value).Take();
}
// token(name op value), for If, While, Until and ":".
TokenizedCode Check(uint8_t token, const char* name, uint8_t op, int32_t value) {
  return Line().Item(token).Open().Var(name).Op(op).Long(value).Close().Take();
}
// token(name), the variable alone as the condition.
TokenizedCode TestVar(uint8_t token, const char* name) { return Line().Item(token).Open().Var(name).Close().Take(); }
// A number literal: a long integer when given one, else a real.
struct Number {
  Number(int32_t v) : isLong(true), longValue(v) {}  // NOLINT: literals read as numbers
  Number(double v) : realValue(v) {}                   // NOLINT
  bool isLong = false;
  int32_t longValue = 0;
  double realValue = 0;
};
Line& Put(Line& l, const Number& n) { return n.isLong ? l.Long(n.longValue) : l.Real(n.realValue); }
// For(name;start;end) or For(name;start;end;step).
TokenizedCode For(const char* name, Number start, Number end) {
  Line l;
  l.Item(kTokenFor).Open().Var(name).Semi();
  Put(l, start).Semi();
  Put(l, end).Close();
  return l.Take();
}
TokenizedCode For(const char* name, Number start, Number end, Number step) {
  Line l;
  l.Item(kTokenFor).Open().Var(name).Semi();
  Put(l, start).Semi();
  Put(l, end).Semi();
  Put(l, step).Close();
  return l.Take();
}

struct ProgramCase {
  const char* what;
  std::vector<std::string> names;
  int16_t error;
  Program program;
};

void ExpectSamePrograms(const std::vector<ProgramCase>& cases) {
  for (const ProgramCase& c : cases) ExpectSameRuns(c.what, c.program, c.names, c.error);
}

std::vector<ProgramCase> LoopAndBranchPrograms() {
  return {
      {"Repeat and Until nested in For and While",
       {"c", "n", "w", "i"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0), Set("w", 0),
             For("i", 1, 3),
               Set("n", 0),
               Key(kTokenRepeat),
                 Add("n", 1),
                 Line().Var("c").Assign().Var("c").Op(kOpAdd).Var("i").Take(),
               Line().Item(kTokenUntil).Open().Var("n").Op(kOpGreaterOrEqual).Var("i").Close().Take(),
             Key(kTokenEndFor),
             Check(kTokenWhile, "w", kOpLess, 2),
               Add("w", 1),
               Key(kTokenRepeat),
                 Add("c", 100),
                 Key(kTokenRepeat),
                   Add("c", 1000),
                 Check(kTokenUntil, "c", kOpGreater, 0),
               Line().Item(kTokenUntil).Open().Var("c").Op(kOpGreaterOrEqual).Open().Long(2500).Op(kOpMultiply)
                   .Var("w").Close().Close().Take(),
             Key(kTokenEndWhile),
         };
       }},
      {"Until over a long integer",
       {"n"},
       kErrNotABoolean,
       [] {
         return std::vector<TokenizedCode>{Set("n", 0), Key(kTokenRepeat), Add("n", 1), TestVar(kTokenUntil, "n"),
                                           Add("n", 100)};
       }},
      {"Until over a variable that stops being boolean on the second pass",
       {"n", "b"},
       kErrNotABoolean,
       [] {
         return std::vector<TokenizedCode>{
             Set("n", 0), Line().Var("b").Assign().Cond(0).Take(),
             Key(kTokenRepeat),
               Add("n", 1),
               Check(kTokenIf, "n", kOpEqual, 2), Set("b", 5), Key(kTokenEndIf),
             TestVar(kTokenUntil, "b"),
             Add("n", 100),
         };
       }},
      {"While false at first, nested While loops, a While over reals",
       {"c", "j", "k", "x"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0), Set("j", 0),
             Check(kTokenWhile, "c", kOpGreater, 0), Set("c", 99), Key(kTokenEndWhile),
             Check(kTokenWhile, "j", kOpLess, 3),
               Add("j", 1),
               Set("k", 0),
               Line().Item(kTokenWhile).Open().Var("k").Op(kOpLess).Var("j").Close().Take(),
                 Add("k", 1),
                 Line().Var("c").Assign().Var("c").Op(kOpAdd).Var("k").Op(kOpMultiply).Var("j").Take(),
                 Check(kTokenWhile, "c", kOpLess, 0), Set("c", -1), Key(kTokenEndWhile),
               Key(kTokenEndWhile),
             Key(kTokenEndWhile),
             Line().Var("x").Assign().Real(0).Take(),
             Line().Item(kTokenWhile).Open().Var("x").Op(kOpLess).Real(1.0000001).Close().Take(),
               Line().Var("x").Assign().Var("x").Op(kOpAdd).Real(0.1).Take(),
             Key(kTokenEndWhile),
         };
       }},
      {"a While condition that stops being boolean",
       {"w", "n"},
       kErrNotABoolean,
       [] {
         return std::vector<TokenizedCode>{
             Line().Var("w").Assign().Cond(1).Take(), Set("n", 0),
             TestVar(kTokenWhile, "w"),
               Add("n", 1),
               Check(kTokenIf, "n", kOpEqual, 3), Set("w", 0), Key(kTokenEndIf),
             Key(kTokenEndWhile),
         };
       }},
      {"If and Else chains inside loops, Else reached after its branch ran",
       {"c", "d", "i", "j"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0), Set("d", 0),
             For("i", 1, 4),
               Check(kTokenIf, "i", kOpEqual, 1),
                 Add("c", 1),
               Key(kTokenElse),
                 Line().Item(kTokenIf).Open().Var("i").Op(kOpModulo).Long(2).Op(kOpEqual).Long(0).Close().Take(),
                   Add("c", 10),
                 Key(kTokenElse),
                   Add("c", 100),
                 Key(kTokenEndIf),
               Key(kTokenEndIf),
               Check(kTokenIf, "i", kOpGreater, 2), Add("d", 1), Key(kTokenEndIf),
               Check(kTokenIf, "i", kOpLess, 0), Key(kTokenElse), Add("d", 1000), Key(kTokenEndIf),
               Set("j", 0),
               Check(kTokenWhile, "j", kOpLess, 2),
                 Add("j", 1),
                 Check(kTokenIf, "j", kOpEqual, 1), Add("d", 10), Key(kTokenElse), Add("d", 20), Key(kTokenEndIf),
               Key(kTokenEndWhile),
             Key(kTokenEndFor),
         };
       }},
      {"Case of: true and false branches, Else, a branch line reached after its branch ran",
       {"c", "d", "i"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0), Set("d", 0),
             For("i", 1, 4),
               Key(kTokenCaseOf),
                 Check(kTokenCaseBranch, "i", kOpEqual, 1),
                   Add("c", 1),
                 Check(kTokenCaseBranch, "i", kOpEqual, 2),
                   Add("c", 10),
                   Key(kTokenCaseOf),
                     Check(kTokenCaseBranch, "c", kOpGreater, 5), Add("d", 5),
                     Check(kTokenCaseBranch, "c", kOpGreater, 0), Add("d", 50),
                   Key(kTokenEndCase),
                 Check(kTokenCaseBranch, "i", kOpLess, 4),
                   Add("c", 100),
               Key(kTokenElse),
                 Add("c", 1000),
               Key(kTokenEndCase),
               Key(kTokenCaseOf),
                 Check(kTokenCaseBranch, "i", kOpEqual, 9), Add("d", 1),
               Key(kTokenEndCase),
             Key(kTokenEndFor),
         };
       }},
      {"a Case of branch that is not boolean",
       {"c", "i"},
       kErrNotABoolean,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0),
             For("i", 1, 3),
               Key(kTokenCaseOf),
                 Check(kTokenCaseBranch, "i", kOpEqual, 1), Add("c", 1),
                 TestVar(kTokenCaseBranch, "i"), Add("c", 10),
               Key(kTokenEndCase),
             Key(kTokenEndFor),
         };
       }},
      {"an If false without End if ends the method",
       {"c"},
       0,
       [] {
         return std::vector<TokenizedCode>{Set("c", 1), Check(kTokenIf, "c", kOpEqual, 2), Set("c", 2), Set("c", 3)};
       }},
  };
}

TEST(CompactLines, LoopsAndBranches) { ExpectSamePrograms(LoopAndBranchPrograms()); }

std::vector<ProgramCase> KindChangePrograms() {
  return {
      {"a long integer that becomes a real and back",
       {"p", "q", "w", "i"},
       0,
       [] {
         return Loop({Set("p", 1), Set("q", 0)},
                     {
                         Line().Var("p").Assign().Var("p").Op(kOpDivide).Long(2).Take(),
                         Line().Var("q").Assign().Var("i").Take(),
                         Check(kTokenIf, "i", kOpEqual, 2),
                           Line().Var("q").Assign().Var("q").Op(kOpAdd).Real(0.5).Take(),
                         Key(kTokenEndIf),
                         Line().Var("w").Assign().Var("q").Op(kOpMultiply).Long(2).Take(),
                         Check(kTokenIf, "i", kOpEqual, 3), Set("p", 1), Key(kTokenEndIf),
                     });
       }},
      {"a real and a boolean that become each other",
       {"v", "i"},
       0,
       [] {
         return Loop({},
                     {
                         Line().Var("v").Assign().Var("i").Op(kOpDivide).Long(2).Take(),
                         Line().Var("v").Assign().Var("v").Op(kOpGreater).Real(0.6).Take(),
                     });
       }},
      {"a text appended to, then given a number, then added to",
       {"t", "u", "i"},
       0,
       [] {
         return Loop({Line().Var("t").Assign().Str("").Take()},
                     {Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("ab\x8e").Take()},
                     {Line().Var("u").Assign().Var("t").Take(), Set("t", 5), Add("t", 1)});
       }},
      {"a number appended to",
       {"t", "i"},
       kErrKindsMismatch,
       [] {
         return Loop({Line().Var("t").Assign().Str("").Take()},
                     {
                         Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("ab").Take(),
                         Check(kTokenIf, "i", kOpEqual, 2), Set("t", 5), Key(kTokenEndIf),
                     });
       }},
      {"a boolean appended to",
       {"t"},
       kErrKindsMismatch,
       [] {
         return std::vector<TokenizedCode>{Line().Var("t").Assign().Cond(1).Take(),
                                           Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("ab").Take()};
       }},
      {"a never assigned variable multiplied",
       {"v", "c", "i"},
       0,
       [] {
         return Loop({Set("c", 0)}, {Add("c", 1), Line().Var("v").Assign().Var("u").Op(kOpMultiply).Var("i").Take()});
       }},
      {"a never assigned variable read in a loop",
       {"v", "c", "i"},
       kErrKindsMismatch,
       [] {
         return Loop({Set("c", 0)}, {Add("c", 1), Line().Var("v").Assign().Var("u").Op(kOpAdd).Long(1).Take()});
       }},
      {"a never assigned variable as a condition",
       {"c", "i"},
       kErrNotABoolean,
       [] { return Loop({Set("c", 0)}, {Add("c", 1), TestVar(kTokenIf, "u"), Add("c", 10), Key(kTokenEndIf)}); }},
      {"a variable assigned from a never assigned one, then read",
       {"v", "c", "i"},
       kErrKindsMismatch,
       [] { return Loop({Set("c", 0)}, {Add("c", 1), Line().Var("v").Assign().Var("u").Take(), Add("v", 1)}); }},
  };
}

TEST(CompactLines, KindsChanging) { ExpectSamePrograms(KindChangePrograms()); }

std::vector<ProgramCase> ForLoopPrograms() {
  return {
      {"a real loop variable, negative and fractional steps, an end below the start, a real end",
       {"c", "r", "i", "j", "k", "n", "q"},
       0,
       [] {
         auto sum = [](const char* name) {
           return Line().Var("c").Assign().Var("c").Op(kOpAdd).Var(name).Take();
         };
         return std::vector<TokenizedCode>{
             Set("c", 0),
             For("r", 0.5, 2.0, 0.5), sum("r"), Key(kTokenEndFor),
             For("i", 5, 1, -2), sum("i"), Key(kTokenEndFor),
             For("j", 1, 3, 0.5), sum("j"), Key(kTokenEndFor),
             For("k", 1, 3, -0.5), sum("k"), Key(kTokenEndFor),
             For("n", 5, 1), Add("c", 1000), Key(kTokenEndFor),
             For("q", 1, 2.5), sum("q"), Key(kTokenEndFor),
             For("q", 3, 1, -1.5), sum("q"), Key(kTokenEndFor),
             For("r", 1.0, 0.0, -0.25), sum("r"), Key(kTokenEndFor),
         };
       }},
      {"a step rounded to 0 while the body moves the variable",
       {"i", "c"},
       0,
       [] {
         return std::vector<TokenizedCode>{Set("c", 0), For("i", 1, 3, 0.4), Add("i", 1), Add("c", 1),
                                           Key(kTokenEndFor)};
       }},
      {"loop variables the body changes: doubled, made real, made boolean",
       {"i", "j", "k", "c"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0),
             For("i", 1, 10), Line().Var("i").Assign().Var("i").Op(kOpMultiply).Long(2).Take(), Add("c", 1),
             Key(kTokenEndFor),
             For("j", 1, 3), Line().Var("j").Assign().Var("j").Op(kOpAdd).Real(0.5).Take(), Add("c", 10),
             Key(kTokenEndFor),
             For("k", -3, -1),
               Add("c", 100),
               Check(kTokenIf, "k", kOpEqual, -2), Line().Var("k").Assign().Cond(1).Take(), Key(kTokenEndIf),
             Key(kTokenEndFor),
         };
       }},
      {"a loop variable made real, then long again",
       {"i", "c"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0),
             For("i", 1, 6),
               Add("c", 1),
               Check(kTokenIf, "i", kOpEqual, 2), Line().Var("i").Assign().Real(2.5).Take(), Key(kTokenEndIf),
               Line().Item(kTokenIf).Open().Var("i").Op(kOpEqual).Real(3.5).Close().Take(), Set("i", 4),
               Key(kTokenEndIf),
             Key(kTokenEndFor),
         };
       }},
      {"nested For loops, the inner one over the outer one's variable",
       {"i", "j", "c", "d"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Set("c", 0), Set("d", 0),
             For("i", 1, 3),
               Line().Item(kTokenFor).Open().Var("j").Semi().Var("i").Semi().Long(3).Close().Take(),
                 Line().Var("c").Assign().Var("c").Op(kOpAdd).Var("i").Op(kOpMultiply).Var("j").Take(),
               Key(kTokenEndFor),
             Key(kTokenEndFor),
             For("i", 1, 3),
               Add("d", 1),
               For("i", 1, 2), Add("d", 10), Key(kTokenEndFor),
             Key(kTokenEndFor),
         };
       }},
  };
}

TEST(CompactLines, ForLoops) { ExpectSamePrograms(ForLoopPrograms()); }

// A local ($name) or interprocess (<>name) variable item.
TokenItem Scoped(uint8_t type, uint8_t scope, const char* name) {
  TokenItem item = TokenItem::Make(type);
  item.SetName(name, int32_t(std::strlen(name)));
  item.SetElementIndex(-1);
  item.SetScope(scope);
  return item;
}
TokenItem L(const char* name) { return Scoped(kTokenLocalVariable, kScopeLocal, name); }
TokenItem G(const char* name) { return Scoped(kTokenInterprocessVariable, kScopeInterprocess, name); }

TEST(CompactLines, LocalAndInterprocessVariables) {
  ExpectSamePrograms({
      {"a For over a local, locals and interprocess variables read and written",
       {"v", "w", "<>g", "<>j"},
       0,
       [] {
         return std::vector<TokenizedCode>{
             Line().Add(L("n")).Assign().Long(0).Take(),
             Line().Add(G("g")).Assign().Real(1.5).Take(),
             Line().Item(kTokenFor).Open().Add(L("k")).Semi().Long(1).Semi().Long(3).Close().Take(),
               Line().Add(L("n")).Assign().Add(L("n")).Op(kOpAdd).Add(L("k")).Op(kOpMultiply).Add(G("g")).Take(),
               Line().Add(G("g")).Assign().Add(G("g")).Op(kOpSubtract).Open().Add(L("n")).Op(kOpDivide).Long(4)
                   .Close().Take(),
               Line().Item(kTokenIf).Open().Add(L("n")).Op(kOpGreater).Add(G("g")).Close().Take(),
                 Line().Var("a").Brace().Add(L("k")).EndBrace().Assign().Add(L("k")).Take(),
               Key(kTokenEndIf),
             Key(kTokenEndFor),
             Line().Item(kTokenFor).Open().Add(G("j")).Semi().Long(3).Semi().Long(1).Semi().Long(-1).Close().Take(),
               Line().Add(L("n")).Assign().Add(L("n")).Op(kOpSubtract).Add(G("j")).Take(),
             Key(kTokenEndFor),
             Line().Var("v").Assign().Add(L("n")).Take(),
             Line().Var("w").Assign().Add(L("k")).Take(),
         };
       }},
  });
}

TEST(CompactLines, DeclaredVariablesKeepTheirKind) {
  ExpectSamePrograms({
      {"numbers and booleans into declared variables",
       {"dl", "dr", "db", "v", "i"},
       0,
       [] {
         return Loop({},
                     {
                         Line().Var("dl").Assign().Var("i").Op(kOpDivide).Long(2).Take(),
                         Line().Var("dr").Assign().Var("i").Op(kOpMultiply).Long(3).Take(),
                         Line().Var("db").Assign().Var("i").Op(kOpGreater).Long(1).Take(),
                         Line().Var("v").Assign().Var("dl").Op(kOpAdd).Var("dr").Take(),
                         Line().Var("dl").Assign().Var("dl").Op(kOpAdd).Real(0.5).Take(),
                         Line().Var("dr").Assign().Var("dr").Op(kOpAdd).Long(1).Take(),
                     });
       }},
      {"a number into a declared boolean",
       {"db", "i"},
       kErrCannotConvert,
       [] { return Loop({}, {Line().Var("db").Assign().Var("i").Take()}); }},
      {"a boolean into a declared long integer",
       {"dl", "i"},
       kErrCannotConvert,
       [] { return Loop({}, {Line().Var("dl").Assign().Var("i").Op(kOpLess).Long(3).Take()}); }},
      {"a For over a declared real",
       {"dr", "c"},
       0,
       [] {
         return std::vector<TokenizedCode>{Set("c", 0), For("dr", 1, 2, 0.5),
                                           Line().Var("c").Assign().Var("c").Op(kOpAdd).Var("dr").Take(),
                                           Key(kTokenEndFor)};
       }},
  });
}

// Lines the compact form may misread: items missing or left over, odd condition forms.
TEST(CompactLines, UnusualLines) {
  ExpectSameLines({
      {"v:=x i (two operands)", [](Line& l) { V(l).Var("x").Var("i"); }, 0},
      {"v:=x+ (an operator last)", [](Line& l) { V(l).Var("x").Op(kOpAdd); }, 0},
      {"v:=x--", [](Line& l) { V(l).Var("x").Op(kOpSubtract).Op(kOpSubtract); }, 0},
      {"v:= (nothing)", [](Line& l) { V(l); }, 0},
      {"v:=x+()", [](Line& l) { V(l).Var("x").Op(kOpAdd).Open().Close(); }, kErrKindsMismatch},
      {"v:=x) (a parenthesis left over)", [](Line& l) { V(l).Var("x").Close().Op(kOpAdd).Long(1); }, 0},
      {"v:=(x+1 (a parenthesis not closed)", [](Line& l) { V(l).Open().Var("x").Op(kOpAdd).Long(1); }, 0},
      {"v:=a{i (a brace not closed)", [](Line& l) { V(l).Var("a").Brace().Var("i"); }, 0},
      {"v:=a{i}{1}", [](Line& l) { V(l).Var("a").Brace().Var("i").EndBrace().Brace().Long(1).EndBrace(); }, 0},
      {"v:=a{}", [](Line& l) { V(l).Var("a").Brace().EndBrace(); }, kErrIndexNotNumeric},
      {"v:=x:=1", [](Line& l) { V(l).Var("x").Assign().Long(1); }, kErrAssignInExpression},
      {"v:=x;1", [](Line& l) { V(l).Var("x").Semi().Long(1); }, 0},
      {"x:=x (the same value)", [](Line& l) { l.Var("x").Assign().Var("x"); }, 0},
      {"i:=i (the loop variable)", [](Line& l) { l.Var("i").Assign().Var("i").Op(kOpMultiply).Long(1); }, 0},
      {"v:=- (an operator alone)", [](Line& l) { V(l).Op(kOpSubtract); }, 0},
      {"v:=x+\"1\"", [](Line& l) { V(l).Var("x").Op(kOpAdd).Str("1"); }, kErrKindsMismatch},
      {"v:=i+long8 5", [](Line& l) { Long8(V(l).Var("i").Op(kOpAdd), 5); }, 0},
      {"v:=time 3600+i", [](Line& l) { Time(V(l), 3600).Op(kOpAdd).Var("i"); }, 0},
      {"a:=5 (an array given a number)", [](Line& l) { l.Var("a").Assign().Long(5); }, 0},
      {"f:=x*r", [](Line& l) { l.Var("f").Assign().Var("x").Op(kOpMultiply).Var("r"); }, 0},
      {"x:=a (a number given an array)", [](Line& l) { l.Var("x").Assign().Var("a"); }, 0},
      {"v:=i-(i-(i-...)) 30 deep", [](Line& l) {
         V(l).Var("i");
         for (int n = 0; n < 30; ++n) l.Op(kOpSubtract).Open().Var("i").Op(kOpAdd).Long(n);
         for (int n = 0; n < 30; ++n) l.Close();
       }, 0},
      {"v:=i+1-2+3... 120 operands", [](Line& l) {
         V(l).Var("i");
         for (int n = 1; n < 120; ++n) l.Op(n % 3 == 0 ? kOpMultiply : n % 3 == 1 ? kOpAdd : kOpSubtract).Long(n % 7);
       }, 0},
  });
  ExpectSamePrograms({
      {"conditions without parentheses, over two groups, over a variable and a comment line",
       {"c", "i", "b"},
       0,
       [] {
         return Loop({Set("c", 0), Line().Var("b").Assign().Cond(1).Take()},
                     {
                         Line().Item(kTokenIf).Var("i").Op(kOpEqual).Long(2).Take(),
                         Add("c", 1),
                         Key(kTokenEndIf),
                         Line().Item(kTokenIf).Open().Var("i").Op(kOpEqual).Long(1).Close().Op(kOpOr).Open().Var("i")
                             .Op(kOpEqual).Long(3).Close().Take(),
                         Add("c", 10),
                         Key(kTokenEndIf),
                         Key(kTokenComment),
                         Line().Take(),
                         Line().Item(kTokenIf).Var("b").Op(kOpAnd).Open().Var("i").Op(kOpGreater).Long(1).Close()
                             .Take(),
                         Add("c", 100),
                         Line().Var("b").Assign().Var("i").Op(kOpLess).Long(3).Take(),
                         Key(kTokenEndIf),
                     });
       }},
  });
}

// Texts a variable shares with another or with a literal: appending to it, in place or not,
// leaves the other as it was.
TEST(CompactLines, SharedValuesStayApart) {
  ExpectSamePrograms({
      {"a text from a literal appended to, the literal's line run again",
       {"t", "u", "i"},
       0,
       [] {
         return Loop({},
                     {
                         Line().Var("t").Assign().Str("xyz").Take(),
                         Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("ab").Take(),
                         Line().Var("u").Assign().Str("").Take(),
                         Line().Var("u").Assign().Var("u").Op(kOpAdd).Str("").Take(),
                         Line().Var("u").Assign().Var("u").Op(kOpAdd).Str("c").Take(),
                     });
       }},
      {"texts copied from a text array and another variable, then appended to",
       {"t", "u", "w", "ta", "i"},
       0,
       [] {
         return Loop({Line().Var("w").Assign().Str("w").Take()},
                     {
                         Line().Var("t").Assign().Var("ta").Brace().Long(1).EndBrace().Take(),
                         Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("ab").Take(),
                         Line().Var("u").Assign().Var("w").Take(),
                         Line().Var("w").Assign().Var("w").Op(kOpAdd).Str("!").Take(),
                         Line().Var("ta").Brace().Long(2).EndBrace().Assign().Var("w").Take(),
                         Line().Var("w").Assign().Var("w").Op(kOpAdd).Str("?").Take(),
                     });
       }},
  });
}

// Ends of blocks that close another kind of block: the loop stack is used as it is.
std::vector<ProgramCase> MisnestedPrograms() {
  return {
      {"an Until closing a For", {"c", "i"}, 0, [] {
         return std::vector<TokenizedCode>{Set("c", 0), For("i", 1, 3), Check(kTokenUntil, "c", kOpGreater, 1),
                                           Add("c", 1), Key(kTokenEndFor), Add("c", 100)};
       }},
      {"an End while closing a For", {"c", "i"}, 0, [] {
         return std::vector<TokenizedCode>{Set("c", 0), For("i", 1, 3), Add("c", 1), Key(kTokenEndWhile), Add("c", 10),
                                           Key(kTokenEndFor), Add("c", 100)};
       }},
      {"an End for closing a While", {"c"}, 0, [] {
         return std::vector<TokenizedCode>{Set("c", 0), Check(kTokenWhile, "c", kOpLess, 1), Add("c", 1),
                                           Key(kTokenEndFor), Add("c", 100)};
       }},
      {"an Until alone", {"c"}, 0, [] {
         return std::vector<TokenizedCode>{Set("c", 0), Check(kTokenUntil, "c", kOpEqual, 0), Add("c", 1)};
       }},
      {"an End while alone", {"c"}, 0, [] {
         return std::vector<TokenizedCode>{Set("c", 0), Key(kTokenEndWhile), Add("c", 1)};
       }},
      {"an Else alone", {"c"}, 0, [] {
         return std::vector<TokenizedCode>{Set("c", 0), Key(kTokenElse), Add("c", 1), Key(kTokenEndIf), Add("c", 10)};
       }},
      {"a For over a time", {"c", "tm"}, 0, [] {
         Line start, end;
         start.Item(kTokenFor).Open().Var("tm").Semi();
         Time(start, 1).Semi();
         Time(start, 3).Close();
         return std::vector<TokenizedCode>{Set("c", 0), start.Take(),
                                           Line().Var("c").Assign().Var("c").Op(kOpAdd).Var("tm").Take(),
                                           Key(kTokenEndFor)};
       }},
  };
}

TEST(CompactLines, MisnestedEnds) { ExpectSamePrograms(MisnestedPrograms()); }

// One yield before each line, whichever way the line runs.
TEST(CompactLines, OneYieldBeforeEachLine) {
  // c:=0, For, End for (first pass), then the body and End for three times.
  const Program program = [] { return Loop({Set("c", 0)}, {Add("c", 1)}); };
  for (Way way : {Way::kUsual, Way::kCompact, Way::kCompactYieldsTell, Way::kCompactRuntimeYield}) {
    const Outcome out = RunWith(way, program, {"c"});
    EXPECT_EQ(out.error, 0) << WayName(way);
    EXPECT_EQ(out.yields, 9) << WayName(way);
  }
}

// A program with lines of every kind, aborted from the host's yield before each of its lines in
// turn: -1000, after the same lines.
TEST(CompactLines, AbortFromTheYieldStopsAtTheSameLine) {
  const Program program = [] {
    return std::vector<TokenizedCode>{
        Set("c", 0),
        For("i", 1, 2),
          Check(kTokenIf, "i", kOpEqual, 1), Add("c", 1), Key(kTokenElse), Add("c", 2), Key(kTokenEndIf),
          Set("n", 0),
          Key(kTokenRepeat), Add("n", 1), Check(kTokenUntil, "n", kOpEqual, 2),
          Check(kTokenWhile, "n", kOpGreater, 0), Add("n", -1), Key(kTokenEndWhile),
          Key(kTokenCaseOf), Check(kTokenCaseBranch, "i", kOpEqual, 2), Add("c", 10), Key(kTokenEndCase),
          Line().Var("a").Brace().Var("i").EndBrace().Assign().Var("c").Take(),
          Line().Var("t").Assign().Str("t").Take(),
          Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("u").Take(),
        Key(kTokenEndFor),
        Add("c", 100),
    };
  };
  const Outcome whole = RunWith(Way::kUsual, program, {"c"});
  ASSERT_EQ(whole.error, 0);
  ASSERT_GT(whole.yields, 30);
  for (int64_t at = 1; at <= whole.yields; ++at)
    ExpectSameRuns("abort at yield " + std::to_string(at), program, {"c", "i", "n", "a", "t"}, kErrorAborted, at);
}

// The same for every program of the tables that runs to its end.
TEST(CompactLines, AbortAtEachYieldOfThePrograms) {
  std::vector<ProgramCase> all = LoopAndBranchPrograms();
  for (auto more : {KindChangePrograms, ForLoopPrograms, MisnestedPrograms})
    for (ProgramCase& c : more()) all.push_back(std::move(c));
  for (const ProgramCase& c : all) {
    if (c.error != 0) continue;
    const Outcome whole = RunWith(Way::kUsual, c.program, c.names);
    for (int64_t at = 1; at <= whole.yields; ++at)
      ExpectSameRuns(std::string(c.what) + ", aborted at yield " + std::to_string(at), c.program, c.names,
                     kErrorAborted, at);
  }
}

// Other code run in a yield before any line: changing the real comparison precision, storing a
// value of another kind into a variable, removing a variable. The lines after it see the change
// whichever way they run.
TEST(CompactLines, OtherCodeInTheYield) {
  const Program program = [] {
    return std::vector<TokenizedCode>{
        Set("c", 0), Line().Var("r").Assign().Real(1).Take(),
        For("i", -3, -1),  // ends at once when i goes
          Line().Var("w").Assign().Var("i").Op(kOpMultiply).Long(-2).Take(),
          Line().Item(kTokenIf).Open().Var("r").Op(kOpEqual).Open().Var("r").Op(kOpAdd).Real(0.05).Close().Close()
              .Take(),
            Add("c", 100),
          Key(kTokenEndIf),
          Line().Var("c").Assign().Var("c").Op(kOpAdd).Var("w").Take(),
          Line().Var("v").Assign().Var("r").Op(kOpLess).Real(1.05).Take(),
        Key(kTokenEndFor),
    };
  };
  const std::vector<std::string> names = {"c", "i", "w", "v"};
  auto named = [](const char* name) {
    std::vector<uint8_t> p(1, uint8_t(std::strlen(name)));
    p.insert(p.end(), name, name + std::strlen(name));
    return p;
  };
  struct Change {
    const char* what;
    std::function<void(YieldingHarness&)> run;
  };
  const std::vector<Change> changes = {
      {"precision 0.1", [](YieldingHarness& h) { h.Context()->GetRoot()->SetRealComparisonPrecision(0.1); }},
      {"w made real", [named](YieldingHarness& h) {
         ValueCell real;
         real.SetKind(kValueReal);
         real.real.value = 2.5;
         EXPECT_EQ(h.Context()->StoreVariable(kScopeProcess, named("w").data(), 0, &real, 0, nullptr, nullptr), 0);
       }},
      {"c made boolean", [named](YieldingHarness& h) {
         ValueCell boolean;
         boolean.SetKind(kValueBoolean);
         boolean.boolean.value = 1;
         EXPECT_EQ(h.Context()->StoreVariable(kScopeProcess, named("c").data(), 0, &boolean, 0, nullptr, nullptr), 0);
       }},
      {"w removed", [named](YieldingHarness& h) {
         auto* cx = dynamic_cast<VDBLanguageContext_interpreted*>(h.Context());
         ASSERT_NE(cx, nullptr);
         cx->GetProcessVariables()->RemoveVariables(VByteNameComparator(), named("w").data());
       }},
      {"c and r removed", [named](YieldingHarness& h) {
         auto* cx = dynamic_cast<VDBLanguageContext_interpreted*>(h.Context());
         ASSERT_NE(cx, nullptr);
         cx->GetProcessVariables()->RemoveVariables(VByteNameComparator(), named("c").data());
         cx->GetProcessVariables()->RemoveVariables(VByteNameComparator(), named("r").data());
       }},
      {"i removed", [named](YieldingHarness& h) {
         auto* cx = dynamic_cast<VDBLanguageContext_interpreted*>(h.Context());
         ASSERT_NE(cx, nullptr);
         cx->GetProcessVariables()->RemoveVariables(VByteNameComparator(), named("i").data());
       }},
      {"i and w removed and made again", [named](YieldingHarness& h) {
         auto* cx = dynamic_cast<VDBLanguageContext_interpreted*>(h.Context());
         ASSERT_NE(cx, nullptr);
         for (const char* name : {"i", "w"}) {
           ValueCell value;
           if (!cx->LookupVariable(kScopeProcess, named(name).data(), 0, &value, nullptr, nullptr, nullptr)) continue;
           ValueCell copy;
           ASSERT_TRUE(DuplicateValueCell(value, copy));
           cx->GetProcessVariables()->RemoveVariables(VByteNameComparator(), named(name).data());
           EXPECT_EQ(cx->StoreVariable(kScopeProcess, named(name).data(), 0, &copy, 0, nullptr, nullptr), 0);
           ClearValueCell(copy);
         }
       }},
  };
  const Outcome whole = RunWith(Way::kUsual, program, names);
  ASSERT_EQ(whole.error, 0);
  for (const Change& change : changes) {
    for (int64_t at = 1; at <= whole.yields; ++at) {
      const std::function<void(YieldingHarness&)> run = change.run;
      const YieldHook hook = [run, at](YieldingHarness& h, int64_t n) {
        if (n != at) return false;
        run(h);
        return true;
      };
      const Outcome usual = RunWith(Way::kUsual, program, names, 0, hook);
      ExpectSameRuns(std::string(change.what) + " at yield " + std::to_string(at), program, names, usual.error, 0,
                     hook);
    }
  }
}

// A long loop the compact form runs line after line ends at the abort.
TEST(CompactLines, AbortEndsALongLoop) {
  const Program program = [] {
    return std::vector<TokenizedCode>{
        Set("s", 0),
        For("i", 1, 1000000),
          Line().Var("s").Assign().Var("s").Op(kOpAdd).Open().Var("i").Op(kOpModulo).Long(7).Close().Take(),
        Key(kTokenEndFor),
    };
  };
  // Yields 4, 6, 8... come before the body's line: the abort stops the run right after it.
  ExpectSameRuns("abort at yield 1000", program, {"s", "i"}, kErrorAborted, 1000);
  const Outcome compact = RunWith(Way::kCompact, program, {"i"}, 1000);
  EXPECT_EQ(compact.error, kErrorAborted);
  EXPECT_EQ(compact.yields, 1000);
  EXPECT_EQ(compact.variables, std::vector<std::string>{"i counter 499 kind 9 = 499"});
}

// A variable found once is found again once an entry may have gone.
TEST(CompactLines, VariableEntriesEpochMovesWhenEntriesMayGo) {
  const uint8_t name[] = {1, 'x'};
  const uint64_t start = VariableEntriesEpoch();
  auto* table = new VZkVariables(false);
  ValueCell one;
  one.SetKind(kValueLong);
  one.longint.value = 1;
  ASSERT_EQ(table->SetVariable(VByteNameComparator(), name, &one, 0, nullptr, nullptr), 0);
  EXPECT_EQ(VariableEntriesEpoch(), start) << "an insertion keeps found entries";
  const uint8_t all[] = {1, '@'};
  table->RemoveVariables(VByteNameComparator(), all);
  const uint64_t removed = VariableEntriesEpoch();
  EXPECT_GT(removed, start);
  table->Release();
  EXPECT_GT(VariableEntriesEpoch(), removed);
}

}  // namespace
