// The line interpreter run twice on the same method lines, once with the compact form of lines
// switched off and once with it on: both runs must end with the same error, the same number of
// lines run and the same variables (kind, value bits, change counter; texts by content; the
// array's elements). The input bytes are decoded into at most 12 lines of at most 16 items:
// each line's first byte picks a template (assignment, If, Else, End if, While, End while,
// Repeat, Until, For, End for, Case of, a branch, End case, or free items), the following bytes
// fill it. Each run stops after a budget of lines: the context is aborted, and a little later
// the run is ended outright (loops that evaluate nothing never see the abort).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "language/runtime/bench/InterpreterPrograms.h"
#include "language/values/ArrayValues.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/FastLines.h"
#include "language/values/eval/LineInterpreter.h"
#include "language/values/eval/Operators.h"

namespace {

constexpr int32_t kMaxLines = 12;
constexpr int32_t kMaxItems = 16;
constexpr int32_t kLineBudget = 3000;    // lines run before the context is aborted
constexpr int32_t kHardBudget = 4000;    // lines by which the abort must have ended the run
constexpr int32_t kArrayElements = 5;

// ---- The alphabet

// The text t is only set, appended to and prepended to ("ab" repeated a huge number of times
// would only measure the memory): no other variable ever holds a text.
const char* const kVariables[] = {"x", "y", "i", "b", "t"};
constexpr int32_t kVariableCount = 4;  // t apart
const int32_t kLongs[] = {0, 1, 2, 3, 5, -1, 2147483647, -2147483647 - 1, 32, 10};
constexpr int32_t kLongCount = int32_t(sizeof kLongs / sizeof kLongs[0]);
const double kReals[] = {0.5, 1e-7, 2.5};
const char* const kText = "ab";

struct OperatorName {
  uint8_t code;
  const char* text;
};
const OperatorName kOperators[] = {
    {kOpAdd, "+"},          {kOpSubtract, "-"},       {kOpMultiply, "*"},        {kOpDivide, "/"},
    {kOpIntegerDivide, "\\"}, {kOpModulo, "%"},        {kOpPower, "^"},           {kOpLess, "<"},
    {kOpGreater, ">"},      {kOpEqual, "="},          {kOpNotEqual, "#"},        {kOpLessOrEqual, "<="},
    {kOpGreaterOrEqual, ">="}, {kOpAnd, "&"},          {kOpOr, "|"},              {kOpXor, "^|"},
    {kOpShiftLeft, "<<"},   {kOpShiftRight, ">>"},    {kOpSetBit, "?+"},         {kOpClearBit, "?-"},
    {kOpTestBit, "??"},     {kOpHorizontalScale, "+/"}, {kOpVerticalScale, "*/"},
};
constexpr int32_t kOperatorCount = int32_t(sizeof kOperators / sizeof kOperators[0]);

// Line templates (first byte of a line, modulo 16) and operands (modulo 10).
enum : uint8_t {
  kTplAssign = 0,  // 0 to 2
  kTplRaw = 3,
  kTplIf, kTplElse, kTplEndIf, kTplWhile, kTplEndWhile, kTplRepeat, kTplUntil, kTplFor, kTplEndFor,
  kTplCaseOf, kTplBranch, kTplEndCase,
};
enum : uint8_t {
  kOpdX = 0, kOpdY, kOpdI, kOpdB, kOpdLong, kOpdReal, kOpdElement, kOpdParen, kOpdMinus, kOpdElementOf,
};
// Assignment targets (modulo 7): x y i b as their operands, the text t, an element a{expression},
// the array a itself. The text's forms (modulo 3): t:=t+"ab", t:="ab", t:="ab"+t.
enum : uint8_t { kTargetText = 4, kTargetElement = 5, kTargetArray = 6 };
enum : uint8_t { kTextAppend = 0, kTextSet, kTextPrepend };
// After an operand: an even byte (or the input's end) ends the expression, an odd one adds the
// operator kOperators[byte >> 1].
inline uint8_t OpByte(int32_t index) { return uint8_t((index << 1) | 1); }
constexpr uint8_t kStop = 0;

// ---- Decoding

class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
  bool Empty() const { return fSize == 0; }
  uint8_t Next() {
    if (fSize == 0) return 0;
    --fSize;
    return *fData++;
  }

 private:
  const uint8_t* fData;
  size_t fSize;
};

// A token line and its text, with the count of items and of closing items still owed.
class Builder {
 public:
  bool Room(int32_t needed) const { return fItems + fOwed + needed <= kMaxItems; }
  void Owe(int32_t n) { fOwed += n; }
  void Pay() { --fOwed; }
  Builder& Item(uint8_t type, const char* text) {
    fLine.Item(type);
    return Count(text);
  }
  Builder& Var(const char* name) {
    fLine.Var(name);
    return Count(name);
  }
  Builder& Long(int32_t v) {
    fLine.Long(v);
    return Count(std::to_string(v));
  }
  Builder& Real(double v) {
    fLine.Real(v);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return Count(buf);
  }
  Builder& Str(const char* s) {
    fLine.Str(s);
    return Count(std::string("\"") + s + "\"");
  }
  Builder& Op(int32_t index) {
    fLine.Op(kOperators[index].code);
    return Count(kOperators[index].text);
  }
  TokenizedCode Take() { return fLine.Take(); }
  const std::string& Text() const { return fText; }

 private:
  Builder& Count(const std::string& text) {
    ++fItems;
    if (!fText.empty()) fText += ' ';
    fText += text;
    return *this;
  }
  token_lines::Line fLine;
  std::string fText;
  int32_t fItems = 0;
  int32_t fOwed = 0;
};

void Expression(Reader& in, Builder& line);

void Operand(Reader& in, Builder& line) {
  uint8_t what = in.Next() % 10;
  // a { operand }, ( operand ), - operand: without room, a variable.
  if ((what == kOpdElement || what == kOpdElementOf) && !line.Room(4)) what = kOpdI;
  if ((what == kOpdParen && !line.Room(3)) || (what == kOpdMinus && !line.Room(2))) what = kOpdI;
  switch (what) {
    case kOpdLong: line.Long(kLongs[in.Next() % kLongCount]); break;
    case kOpdReal: line.Real(kReals[in.Next() % 3]); break;
    case kOpdElement:
    case kOpdElementOf:
      line.Var("a").Item(kTokenOpenBrace, "{").Owe(1);
      if (what == kOpdElement) Expression(in, line);
      else Operand(in, line);
      line.Pay();
      line.Item(kTokenCloseBrace, "}");
      break;
    case kOpdParen:
      line.Item(kTokenOpenParen, "(").Owe(1);
      Expression(in, line);
      line.Pay();
      line.Item(kTokenCloseParen, ")");
      break;
    case kOpdMinus:
      line.Op(1);
      Operand(in, line);
      break;
    default: line.Var(kVariables[what]); break;
  }
}

void Expression(Reader& in, Builder& line) {
  Operand(in, line);
  while (line.Room(2)) {
    const uint8_t more = in.Next();
    if ((more & 1) == 0) break;
    line.Op((more >> 1) % kOperatorCount);
    Operand(in, line);
  }
}

// Any item of the alphabet, for free lines.
void AnyItem(uint8_t b, Builder& line) {
  struct Fixed {
    uint8_t type;
    const char* text;
  };
  static const Fixed kFixed[] = {
      {kTokenOpenParen, "("}, {kTokenCloseParen, ")"}, {kTokenOpenBrace, "{"}, {kTokenCloseBrace, "}"},
      {kTokenAssign, ":="}, {kTokenSeparator, ";"}, {kTokenIf, "If"}, {kTokenElse, "Else"},
      {kTokenEndIf, "End if"}, {kTokenWhile, "While"}, {kTokenEndWhile, "End while"}, {kTokenRepeat, "Repeat"},
      {kTokenUntil, "Until"}, {kTokenFor, "For"}, {kTokenEndFor, "End for"}, {kTokenCaseOf, "Case of"},
      {kTokenCaseBranch, ":"}, {kTokenEndCase, "End case"},
  };
  constexpr int32_t kFixedCount = int32_t(sizeof kFixed / sizeof kFixed[0]);
  int32_t n = b % (kVariableCount + 1 + kLongCount + 3 + kOperatorCount + kFixedCount);
  if (n < kVariableCount) {
    line.Var(kVariables[n]);
    return;
  }
  n -= kVariableCount;
  if (n == 0) {
    line.Var("a");
    return;
  }
  n -= 1;
  if (n < kLongCount) {
    line.Long(kLongs[n]);
    return;
  }
  n -= kLongCount;
  if (n < 3) {
    line.Real(kReals[n]);
    return;
  }
  n -= 3;
  if (n < kOperatorCount) {
    line.Op(n);
    return;
  }
  n -= kOperatorCount;
  line.Item(kFixed[n].type, kFixed[n].text);
}

// keyword ( expression )
void Condition(Reader& in, Builder& line, uint8_t type, const char* text) {
  line.Item(type, text).Item(kTokenOpenParen, "(").Owe(1);
  Expression(in, line);
  line.Pay();
  line.Item(kTokenCloseParen, ")");
}

struct Program {
  std::vector<TokenizedCode> lines;
  std::vector<std::string> text;
};

Program Decode(const uint8_t* data, size_t size) {
  Reader in(data, size);
  Program p;
  while (!in.Empty() && int32_t(p.lines.size()) < kMaxLines) {
    Builder line;
    const uint8_t tpl = in.Next() % 16;
    switch (tpl) {
      case kTplRaw: {
        const int32_t n = in.Next() % (kMaxItems + 1);
        for (int32_t k = 0; k < n; ++k) AnyItem(in.Next(), line);
        break;
      }
      case kTplIf: Condition(in, line, kTokenIf, "If"); break;
      case kTplElse: line.Item(kTokenElse, "Else"); break;
      case kTplEndIf: line.Item(kTokenEndIf, "End if"); break;
      case kTplWhile: Condition(in, line, kTokenWhile, "While"); break;
      case kTplEndWhile: line.Item(kTokenEndWhile, "End while"); break;
      case kTplRepeat: line.Item(kTokenRepeat, "Repeat"); break;
      case kTplUntil: Condition(in, line, kTokenUntil, "Until"); break;
      case kTplFor:
        line.Item(kTokenFor, "For").Item(kTokenOpenParen, "(");
        line.Var(kVariables[in.Next() % 3 == 0 ? kOpdI : in.Next() % kVariableCount]).Item(kTokenSeparator, ";");
        line.Owe(3);  // ; end )
        Operand(in, line);
        line.Pay();
        line.Item(kTokenSeparator, ";");
        line.Pay();
        Operand(in, line);
        line.Pay();
        line.Item(kTokenCloseParen, ")");
        break;
      case kTplEndFor: line.Item(kTokenEndFor, "End for"); break;
      case kTplCaseOf: line.Item(kTokenCaseOf, "Case of"); break;
      case kTplBranch: Condition(in, line, kTokenCaseBranch, ":"); break;
      case kTplEndCase: line.Item(kTokenEndCase, "End case"); break;
      default: {  // an assignment
        const uint8_t target = in.Next() % 7;
        if (target == kTargetText) {
          line.Var("t").Item(kTokenAssign, ":=");
          const uint8_t form = in.Next() % 3;
          if (form == kTextAppend) line.Var("t").Op(0).Str(kText);
          else if (form == kTextSet) line.Str(kText);
          else line.Str(kText).Op(0).Var("t");
          break;
        }
        if (target == kTargetElement) {
          line.Var("a").Item(kTokenOpenBrace, "{").Owe(3);  // } := value
          Expression(in, line);
          line.Pay();
          line.Item(kTokenCloseBrace, "}");
          line.Pay();
          line.Pay();
        } else {
          line.Var(target == kTargetArray ? "a" : kVariables[target]);
        }
        line.Item(kTokenAssign, ":=");
        Expression(in, line);
        break;
      }
    }
    p.text.push_back(line.Text());
    p.lines.push_back(line.Take());
  }
  return p;
}

// ---- Running

// The harness with a budget of lines.
class BoundedHarness : public interpreter_bench::Harness {
 public:
  bool YieldBeforeStatement() override {
    ++fYields;
    // Every loop passes a line that looks at the abort: a run going on long after it is a fault.
    if (fYields > kHardBudget) __builtin_trap();
    if (fYields > kLineBudget) {
      Context()->Abort(false);
      return true;
    }
    return false;
  }
  int32_t fYields = 0;
};

std::string Describe(VDBLanguageContext* cx, const char* name) {
  uint8_t pname[32] = {uint8_t(std::strlen(name))};
  std::memcpy(pname + 1, name, pname[0]);
  ValueCell v;
  bool declared = false;
  int32_t counter = 0;
  if (!cx->LookupVariable(kScopeProcess, pname, 0, &v, &declared, nullptr, &counter))
    return std::string(name) + " absent";
  std::string s = std::string(name) + " kind " + std::to_string(v.Kind()) + " counter " + std::to_string(counter) +
                  (declared ? " declared" : "") + " = ";
  char buf[64];
  switch (v.Kind()) {
    case kValueLong: case kValueTime: return s + std::to_string(v.longint.value);
    case kValueReal: {
      uint64_t bits = 0;
      std::memcpy(&bits, &v.real.value, 8);
      std::snprintf(buf, sizeof buf, "%.17g (%016llx)", v.real.value, static_cast<unsigned long long>(bits));
      return s + buf;
    }
    case kValueBoolean: return s + std::to_string(int(v.boolean.value));
    case kValueUnicode: {
      mosa::VString text(v.uni.value);
      for (char16_t c : text.View()) s += std::to_string(int(c)) + ",";
      return s;
    }
    case kValueLongArray: case kValueRealArray: {
      const int32_t count = GetArrayValueCount(v);
      s += "count " + std::to_string(count) + ":";
      for (int32_t k = 0; k <= count && k <= 64; ++k) {
        if (v.Kind() == kValueLongArray) {
          int32_t e = 0;
          std::memcpy(&e, ArrayElementAddress(v, k), 4);
          s += " " + std::to_string(e);
        } else {
          uint64_t bits = 0;
          std::memcpy(&bits, ArrayElementAddress(v, k), 8);
          std::snprintf(buf, sizeof buf, " %016llx", static_cast<unsigned long long>(bits));
          s += buf;
        }
      }
      return s;
    }
    default: return s + "?";
  }
}

struct Outcome {
  int16_t error = 0;
  int32_t yields = 0;
  std::vector<std::string> variables;
  bool operator==(const Outcome& o) const {
    return error == o.error && yields == o.yields && variables == o.variables;
  }
};

Outcome RunOnce(const uint8_t* data, size_t size, bool compact) {
  SetFastLinesEnabled(compact);
  Outcome out;
  {
    BoundedHarness harness;
    if (!harness.MakeSortArray(kArrayElements)) __builtin_trap();
    Program p = Decode(data, size);
    harness.SetLanguage(&p.lines);
    out.error = harness.Run();
    out.yields = harness.fYields;
    for (const char* name : {"x", "y", "i", "b", "t", "a"}) out.variables.push_back(Describe(harness.Context(), name));
  }
  SetFastLinesEnabled(true);
  return out;
}

void Print(const char* what, const Outcome& o) {
  std::fprintf(stderr, "%s: error %d, lines run %d\n", what, int(o.error), int(o.yields));
  for (const std::string& v : o.variables) std::fprintf(stderr, "  %s\n", v.c_str());
}

void PrintProgram(const uint8_t* data, size_t size) {
  Program p = Decode(data, size);
  std::fprintf(stderr, "program:\n");
  for (size_t k = 0; k < p.text.size(); ++k) std::fprintf(stderr, "  %2zu  %s\n", k + 1, p.text[k].c_str());
  for (TokenizedCode l : p.lines) DisposeHandle(l);
}

// ---- Seeds: programs written in the decoder's bytes

using zkfuzz::Bytes;

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
// Indexes into the alphabet's tables.
int32_t OperatorIndex(uint8_t code) {
  for (int32_t k = 0; k < kOperatorCount; ++k)
    if (kOperators[k].code == code) return k;
  return 0;
}
uint8_t Op(uint8_t code) { return OpByte(OperatorIndex(code)); }
Bytes L(int32_t v) {
  for (uint8_t k = 0; k < kLongCount; ++k)
    if (kLongs[k] == v) return {kOpdLong, k};
  return {kOpdLong, 0};
}
Bytes R(double v) {
  for (uint8_t k = 0; k < 3; ++k)
    if (kReals[k] == v) return {kOpdReal, k};
  return {kOpdReal, 0};
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  // x:=0; For(i;1;5) x:=x+i*3; y:=x%7; t:=t+"ab" End for
  seeds.push_back({"loop-arithmetic",
                   Cat({{kTplAssign, kOpdX}, L(0), {kStop},
                        {kTplAssign, kTargetText, kTextSet},
                        {kTplFor, 0}, L(1), L(5),
                        {kTplAssign, kOpdX, kOpdX, Op(kOpAdd), kOpdI, Op(kOpMultiply)}, L(3), {kStop},
                        {kTplAssign, kOpdY, kOpdX, Op(kOpModulo)}, L(5), {kStop},
                        {kTplAssign, kTargetText, kTextAppend},
                        {kTplEndFor}})});
  // For(i;1;3) y:=5; While(y>i) If(a{y-1}>a{y}) x:=a{y}; a{y}:=a{y-1}; a{y-1}:=x End if;
  // y:=y-1 End while End for
  seeds.push_back({"sort-like",
                   Cat({{kTplFor, 0}, L(1), L(3),
                        {kTplAssign, kOpdY}, L(5), {kStop},
                        {kTplWhile, kOpdY, Op(kOpGreater), kOpdI, kStop},
                        {kTplIf, kOpdElement, kOpdY, Op(kOpSubtract)}, L(1),
                        {kStop, Op(kOpGreater), kOpdElement, kOpdY, kStop, kStop},
                        {kTplAssign, kOpdX, kOpdElement, kOpdY, kStop, kStop},
                        {kTplAssign, kTargetElement, kOpdY, kStop, kOpdElement, kOpdY, Op(kOpSubtract)}, L(1),
                        {kStop, kStop},
                        {kTplAssign, kTargetElement, kOpdY, Op(kOpSubtract)}, L(1), {kStop, kOpdX, kStop},
                        {kTplEndIf},
                        {kTplAssign, kOpdY, kOpdY, Op(kOpSubtract)}, L(1), {kStop},
                        {kTplEndWhile},
                        {kTplEndFor}})});
  // x:=2.5; For(i;-1;3) If(i<0) b:=i=-1 Else If(x>i) y:=x/i Else y:=i\2 End if End if End for
  seeds.push_back({"if-else",
                   Cat({{kTplAssign, kOpdX}, R(2.5), {kStop},
                        {kTplFor, 0}, L(-1), L(3),
                        {kTplIf, kOpdI, Op(kOpLess)}, L(0), {kStop},
                        {kTplAssign, kOpdB, kOpdI, Op(kOpEqual)}, L(-1), {kStop},
                        {kTplElse},
                        {kTplIf, kOpdX, Op(kOpGreater), kOpdI, kStop},
                        {kTplAssign, kOpdY, kOpdX, Op(kOpDivide), kOpdI, kStop},
                        {kTplElse},
                        {kTplAssign, kOpdY, kOpdI, Op(kOpIntegerDivide)}, L(2), {kStop},
                        {kTplEndIf}, {kTplEndIf}, {kTplEndFor}})});
  // x:=0.5; i:=0; Repeat x:=x*2.5; i:=i<<1|1 Until(2147483647*1e-7<x)
  seeds.push_back({"repeat-until",
                   Cat({{kTplAssign, kOpdX}, R(0.5), {kStop},
                        {kTplAssign, kOpdI}, L(0), {kStop},
                        {kTplRepeat},
                        {kTplAssign, kOpdX, kOpdX, Op(kOpMultiply)}, R(2.5), {kStop},
                        {kTplAssign, kOpdI, kOpdI, Op(kOpShiftLeft)}, L(1), {Op(kOpOr)}, L(1), {kStop},
                        {kTplUntil}, L(2147483647), {Op(kOpMultiply)}, R(1e-7), {Op(kOpLess), kOpdX, kStop}})});
  // For(i;0;5) Case of :(i=1) x:=1 :(i%2=0) x:=x+0.5 Else x:=-x End case End for
  seeds.push_back({"case-of",
                   Cat({{kTplAssign, kOpdX}, L(0), {kStop},
                        {kTplFor, 0}, L(0), L(5),
                        {kTplCaseOf},
                        {kTplBranch, kOpdI, Op(kOpEqual)}, L(1), {kStop},
                        {kTplAssign, kOpdX}, L(1), {kStop},
                        {kTplBranch, kOpdParen, kOpdI, Op(kOpModulo)}, L(2), {kStop, Op(kOpEqual)}, L(0), {kStop},
                        {kTplAssign, kOpdX, kOpdX, Op(kOpAdd)}, R(0.5), {kStop},
                        {kTplElse},
                        {kTplAssign, kOpdX, kOpdMinus, kOpdX, kStop},
                        {kTplEndCase}, {kTplEndFor}})});
  // While(1=1) End while: ended by the budget.
  seeds.push_back({"endless", Cat({{kTplWhile}, L(1), {Op(kOpEqual)}, L(1), {kStop}, {kTplEndWhile}})});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool show = std::getenv("ZK_FUZZ_SHOW_PROGRAM") != nullptr;
  if (show) PrintProgram(data, size);
  const Outcome usual = RunOnce(data, size, false);
  const Outcome compact = RunOnce(data, size, true);
  if (show) {
    Print("usual", usual);
    Print("compact", compact);
  }
  if (!(usual == compact)) {
    if (!show) {
      PrintProgram(data, size);
      Print("usual", usual);
      Print("compact", compact);
    }
    __builtin_trap();
  }
  return 0;
}
