// Method calls over prepared code: the lines of a method fetched once while its code stays the
// same and again after an edit, the call pool given back whole after a deep recursion, calls made
// by the compact lines giving what the evaluator's calls give, and texts appended in place to
// their variable leaving a variable that shares the text as it was.
#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <string>
#include <vector>

#include "language/runtime/InterpretedContext.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/bench/InterpreterPrograms.h"
#include "language/values/eval/FastLines.h"

namespace {

using namespace interpreter_bench;
using token_lines::Line;

std::string TextOf(Harness& h, const std::string& name) {
  ValueCell v;
  if (!h.ReadVariable(name, v) || v.Kind() != kValueUnicode) return "(not a text)";
  return mosa::VString(v.uni.value).ToUTF8();
}

VDBLanguageContext_interpreted* Interpreted(Harness& h) {
  return dynamic_cast<VDBLanguageContext_interpreted*>(h.Context()->GetInterpretedContext());
}

// callee: x := value.
std::vector<TokenizedCode> SetX(int32_t value) { return {Line().Var("x").Assign().Long(value).Take()}; }

// For(i;1;calls) callee End for.
std::vector<TokenizedCode> CallInALoop(int32_t calls) {
  return {
      Line().Item(kTokenFor).Open().Var("i").Semi().Long(1).Semi().Long(calls).Close().Take(),
      Line().Add(MethodCallItem("callee")).Take(),
      Line().Item(kTokenEndFor).Take(),
  };
}

TEST(PreparedMethods, AMethodEditedBetweenTwoCallsRunsItsNewCode) {
  Harness h;
  std::vector<TokenizedCode> program = CallInALoop(50);
  h.SetLanguage(&program);
  std::vector<TokenizedCode> callee = SetX(1);
  h.SetMethod(2, "callee", &callee);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(h.LongOf("x"), 1);
  // The caller and the callee were each read once for the 50 calls.
  EXPECT_EQ(h.TokenFetches(), 2);

  std::vector<TokenizedCode> edited = SetX(2);
  h.SetMethod(2, "callee", &edited);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(h.LongOf("x"), 2);
  EXPECT_EQ(h.TokenFetches(), 4);

  // Unchanged, nothing is read again.
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(h.TokenFetches(), 4);
}

// The same program run with the compact form and without it, over the same prepared code: the
// same results.
TEST(PreparedMethods, PreparedCodeServesBothWaysOfRunning) {
  Harness h;
  for (bool fast : {true, false, true}) {
    SetFastLinesEnabled(fast);
    int16_t error = 0;
    EXPECT_EQ(RunOurs(h, 4, SmallSizes(), error), ExpectedChecksum(4, SmallSizes())) << fast;
    EXPECT_EQ(error, 0);
  }
  SetFastLinesEnabled(true);
}

// down: If ($1 > 0) $0 := down($1 - 1) + 1 Else $0 := 0 End if.
std::vector<TokenizedCode> Down() {
  return {
      Line().Item(kTokenIf).Open().Param(1).Op(kOpGreater).Long(0).Close().Take(),
      Line().Param(0).Assign().Add(MethodCallItem("down")).Open().Param(1).Op(kOpSubtract).Long(1).Close()
          .Op(kOpAdd).Long(1).Take(),
      Line().Item(kTokenElse).Take(),
      Line().Param(0).Assign().Long(0).Take(),
      Line().Item(kTokenEndIf).Take(),
  };
}

int64_t PlentyOfStack() { return int64_t(1) << 40; }

struct DeepRun {
  Harness* harness;
  int32_t depth;
  int16_t error = -1;
};

void* RunDown(void* argument) {
  auto* run = static_cast<DeepRun*>(argument);
  std::vector<TokenizedCode> program = {
      Line().Var("r").Assign().Add(MethodCallItem("down")).Open().Long(run->depth).Close().Take()};
  run->harness->SetLanguage(&program);
  run->error = run->harness->Run();
  return nullptr;
}

// Runs down(depth) on a thread with a stack large enough for it.
int16_t RunDeep(Harness& h, int32_t depth) {
  DeepRun run{&h, depth};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, size_t(2) << 30);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, &RunDown, &run) != 0) return -2;
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return run.error;
}

TEST(PreparedMethods, TenThousandDeepRecursionLeavesThePoolAsItFoundIt) {
  SetFreeStackProbe(&PlentyOfStack);
  Harness h;
  std::vector<TokenizedCode> down = Down();
  h.SetMethod(2, "down", &down);
  VDBLanguageContext_interpreted* cx = Interpreted(h);
  ASSERT_NE(cx, nullptr);
  ASSERT_EQ(RunDeep(h, 100), 0);
  EXPECT_EQ(h.LongOf("r"), 100);
  const auto before = cx->GetCallPoolCounts();
  EXPECT_EQ(before.lentLocals, 0);
  EXPECT_EQ(before.lentParameters, 0);

  ASSERT_EQ(RunDeep(h, 10000), 0);
  EXPECT_EQ(h.LongOf("r"), 10000);
  const auto after = cx->GetCallPoolCounts();
  EXPECT_EQ(after.pooledLocals, before.pooledLocals);
  EXPECT_EQ(after.pooledParameters, before.pooledParameters);
  EXPECT_EQ(after.lentLocals, 0);
  EXPECT_EQ(after.lentParameters, 0);
  SetFreeStackProbe(nullptr);
}

// t := "abc" (grown once, so its buffer has room); u := t; t := t + <operand>; u := u + "Q": each
// keeps its own text, whichever way the lines run.
enum class Operand { kLiteral, kCharacter, kItself, kTheOther };

TokenizedCode AppendLine(Operand operand) {
  Line l;
  l.Var("t").Assign().Var("t").Op(kOpAdd);
  switch (operand) {
    case Operand::kLiteral: l.Str("de"); break;
    case Operand::kCharacter: l.Var("s").Item(kTokenOpenBracket).Long(2).Item(kTokenCloseBracket); break;
    case Operand::kItself: l.Var("t"); break;
    case Operand::kTheOther: l.Var("u"); break;
  }
  return l.Take();
}

TEST(PreparedMethods, AppendingToATextAnotherVariableSharesLeavesTheOtherUnchanged) {
  struct Case {
    const char* name;
    Operand operand;
    const char* t;
  };
  const Case cases[] = {
      {"literal", Operand::kLiteral, "abcde"},
      {"character index", Operand::kCharacter, "abcy"},
      {"itself", Operand::kItself, "abcabc"},
      {"the other", Operand::kTheOther, "abcabc"},
  };
  for (bool fast : {true, false}) {
    SetFastLinesEnabled(fast);
    for (const Case& c : cases) {
      Harness h;
      std::vector<TokenizedCode> program = {
          Line().Var("s").Assign().Str("xyz").Take(),
          Line().Var("t").Assign().Str("ab").Take(),
          Line().Var("t").Assign().Var("t").Op(kOpAdd).Str("c").Take(),
          Line().Var("u").Assign().Var("t").Take(),
          AppendLine(c.operand),
          Line().Var("u").Assign().Var("u").Op(kOpAdd).Str("Q").Take(),
          // Once more with t's text its own.
          Line().Var("w").Assign().Var("t").Take(),
          AppendLine(c.operand),
      };
      h.SetLanguage(&program);
      ASSERT_EQ(h.Run(), 0) << c.name;
      std::string twice = c.t;
      switch (c.operand) {
        case Operand::kLiteral: twice += "de"; break;
        case Operand::kCharacter: twice += "y"; break;
        case Operand::kItself: twice += twice; break;
        case Operand::kTheOther: twice += "abcQ"; break;
      }
      EXPECT_EQ(TextOf(h, "t"), twice) << c.name << (fast ? " compact" : "");
      EXPECT_EQ(TextOf(h, "u"), "abcQ") << c.name << (fast ? " compact" : "");
      EXPECT_EQ(TextOf(h, "w"), c.t) << c.name << (fast ? " compact" : "");
    }
  }
  SetFastLinesEnabled(true);
}

// An operand that is not a text: the same error as the sum written another way, and the variable
// left as it was.
TEST(PreparedMethods, AppendingANumberFailsAsTheSumDoes) {
  int16_t errors[2] = {0, 0};
  for (int way = 0; way < 2; ++way) {
    Harness h;
    Line sum;
    if (way == 0) sum.Var("t").Assign().Var("t").Op(kOpAdd).Var("n");
    else sum.Var("t").Assign().Open().Var("t").Close().Op(kOpAdd).Var("n");
    std::vector<TokenizedCode> program = {
        Line().Var("t").Assign().Str("ab").Take(),
        Line().Var("n").Assign().Long(5).Take(),
        sum.Take(),
    };
    h.SetLanguage(&program);
    errors[way] = h.Run();
    EXPECT_EQ(TextOf(h, "t"), "ab") << way;
  }
  EXPECT_NE(errors[0], 0);
  EXPECT_EQ(errors[0], errors[1]);
}

// t := t + s[[index]] both ways: the same text or the same error, for indexes in and out of the
// text and sources that are not texts.
TEST(PreparedMethods, ACharacterAppendedByIndexGivesTheSameBothWays) {
  struct Case {
    const char* name;
    std::function<void(Line&)> source;  // s := ...
    std::function<void(Line&)> index;
    const char* t;  // null: an error
  };
  const Case cases[] = {
      {"in the text", [](Line& l) { l.Str("xyz"); }, [](Line& l) { l.Long(2); }, "aby"},
      {"an expression", [](Line& l) { l.Str("xyz"); }, [](Line& l) { l.Var("n").Op(kOpSubtract).Long(4); }, "abx"},
      {"past the end", [](Line& l) { l.Str("xyz"); }, [](Line& l) { l.Long(4); }, nullptr},
      {"zero", [](Line& l) { l.Str("xyz"); }, [](Line& l) { l.Long(0); }, nullptr},
      {"a real index", [](Line& l) { l.Str("xyz"); }, [](Line& l) { l.Real(3); }, "abz"},
      {"a number as the source", [](Line& l) { l.Long(12); }, [](Line& l) { l.Long(1); }, nullptr},
  };
  for (const Case& c : cases) {
    std::pair<int16_t, std::string> results[2];
    for (int way = 0; way < 2; ++way) {
      SetFastLinesEnabled(way == 0);
      Harness h;
      Line source, append;
      source.Var("s").Assign();
      c.source(source);
      append.Var("t").Assign().Var("t").Op(kOpAdd).Var("s").Item(kTokenOpenBracket);
      c.index(append);
      append.Item(kTokenCloseBracket);
      std::vector<TokenizedCode> program = {
          Line().Var("n").Assign().Long(5).Take(),
          Line().Var("t").Assign().Str("ab").Take(),
          source.Take(),
          append.Take(),
      };
      h.SetLanguage(&program);
      results[way] = {h.Run(), TextOf(h, "t")};
    }
    EXPECT_EQ(results[0], results[1]) << c.name;
    if (c.t != nullptr) EXPECT_EQ(results[0], std::make_pair(int16_t(0), std::string(c.t))) << c.name;
    else EXPECT_NE(results[0].first, 0) << c.name;
  }
  SetFastLinesEnabled(true);
}

// The kind and value of a process variable, for comparing runs.
std::string Describe(Harness& h, const std::string& name) {
  ValueCell v;
  if (!h.ReadVariable(name, v)) return "(none)";
  switch (v.Kind()) {
    case kValueLong: return "long " + std::to_string(v.longint.value);
    case kValueReal: return "real " + std::to_string(v.real.value);
    case kValueBoolean: return std::string("boolean ") + (v.boolean.value != 0 ? "true" : "false");
    case kValueUnicode: return "text " + mosa::VString(v.uni.value).ToUTF8();
    default: return "kind " + std::to_string(v.Kind());
  }
}

// f: $0 := $1 × factor.
std::vector<TokenizedCode> Times(int32_t factor) {
  return {Line().Param(0).Assign().Param(1).Op(kOpMultiply).Long(factor).Take()};
}

TEST(PreparedMethods, AMethodEditedBetweenTwoCompactCallsRunsItsNewCode) {
  Harness h;
  std::vector<TokenizedCode> program = {
      Line().Var("r").Assign().Long(0).Take(),
      Line().Var("r").Assign().Add(MethodCallItem("f")).Open().Long(3).Close().Op(kOpAdd).Long(1).Take()};
  h.SetLanguage(&program);
  std::vector<TokenizedCode> f = Times(2);
  h.SetMethod(2, "f", &f);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(h.LongOf("r"), 7);
  std::vector<TokenizedCode> edited = Times(10);
  h.SetMethod(2, "f", &edited);
  ASSERT_EQ(h.Run(), 0);
  EXPECT_EQ(h.LongOf("r"), 31);
}

// Methods that count their calls in n.
struct CountedMethod {
  const char* name;
  std::function<void(Line&)> result;  // $0 := ... (null: none set)
};

// Each line r := ... run with the compact lines and without, r new or already a long integer: the
// same error, the same r and the same number of calls (a call the compact lines made is never
// made again by the evaluator).
TEST(PreparedMethods, CompactCallsGiveWhatTheEvaluatorsCallsGive) {
  const CountedMethod methods[] = {
      {"one", [](Line& l) { l.Long(1); }},
      {"half", [](Line& l) { l.Param(1).Op(kOpDivide).Long(2); }},
      {"big", [](Line& l) { l.Param(1).Op(kOpGreater).Long(3); }},
      {"text", [](Line& l) { l.Str("ab"); }},
      {"twice", [](Line& l) { l.Param(1).Op(kOpMultiply).Long(2); }},
      {"pass", [](Line& l) { l.Add(MethodCallItem("twice")).Open().Param(1).Close(); }},
      {"fails", [](Line& l) { l.Param(1).Op(kOpAdd).Str("a"); }},
      {"none", nullptr},
  };
  auto call = [](const char* name, std::function<void(Line&)> argument) {
    return [name, argument](Line& l) {
      l.Add(MethodCallItem(name));
      if (argument) {
        l.Open();
        argument(l);
        l.Close();
      }
    };
  };
  auto number = [](int32_t v) { return [v](Line& l) { l.Long(v); }; };
  struct Case {
    const char* name;
    std::vector<std::function<void(Line&)>> terms;  // added together
    const char* r;                                  // null: an error
    int32_t calls;
  };
  const Case cases[] = {
      {"without parentheses", {call("one", nullptr), call("one", nullptr)}, "long 2", 2},
      {"a real result", {call("half", number(3)), call("one", number(0))}, "real 2.500000", 2},
      {"a boolean result", {call("big", number(5))}, "boolean true", 1},
      {"a text result", {call("text", number(0))}, "text ab", 1},
      {"two text results", {call("text", number(0)), call("text", number(1))}, "text abab", 2},
      {"a text after a number", {call("one", number(0)), call("text", number(0))}, nullptr, 2},
      {"a numeric parameter passed on", {call("pass", number(4))}, "long 8", 2},
      {"a text parameter passed on", {call("pass", [](Line& l) { l.Str("ab"); })}, "text abab", 2},
      {"an error in the second call", {call("one", number(0)), call("fails", number(1))}, nullptr, 2},
      {"an error in the first call", {call("fails", number(1)), call("one", number(0))}, nullptr, 1},
      {"no such method", {call("nosuch", number(1)), call("one", number(0))}, nullptr, 0},
      {"no result", {call("none", number(1)), number(1)}, nullptr, 1},
  };
  for (const Case& c : cases)
  for (bool existing : {false, true}) {
    std::string results[2];
    int16_t errors[2] = {-1, -1};
    for (int way = 0; way < 2; ++way) {
      SetFastLinesEnabled(way == 0);
      Harness h;
      int32_t number = 2;
      for (const CountedMethod& m : methods) {
        std::vector<TokenizedCode> lines = {Line().Var("n").Assign().Var("n").Op(kOpAdd).Long(1).Take()};
        if (m.result) {
          Line result;
          result.Param(0).Assign();
          m.result(result);
          lines.push_back(result.Take());
        }
        h.SetMethod(number++, m.name, &lines);
      }
      Line sum;
      sum.Var("r").Assign();
      for (size_t i = 0; i < c.terms.size(); ++i) {
        if (i > 0) sum.Op(kOpAdd);
        c.terms[i](sum);
      }
      std::vector<TokenizedCode> program = {Line().Var("n").Assign().Long(0).Take()};
      if (existing) program.push_back(Line().Var("r").Assign().Long(0).Take());
      program.push_back(sum.Take());
      h.SetLanguage(&program);
      errors[way] = h.Run();
      results[way] = Describe(h, "r") + ", " + std::to_string(h.LongOf("n")) + " calls";
    }
    const std::string label = std::string(c.name) + (existing ? ", r existing" : "");
    EXPECT_EQ(errors[0], errors[1]) << label;
    EXPECT_EQ(results[0], results[1]) << label;
    const std::string calls = ", " + std::to_string(c.calls) + " calls";
    if (c.r != nullptr) {
      EXPECT_EQ(errors[0], 0) << label;
      EXPECT_EQ(results[0], c.r + calls) << label;
    } else {
      EXPECT_NE(errors[0], 0) << label;
      EXPECT_EQ(results[0], (existing ? "long 0" : "(none)") + calls) << label;
    }
  }
  SetFastLinesEnabled(true);
}

}  // namespace
