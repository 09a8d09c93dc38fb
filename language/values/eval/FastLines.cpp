// The lines of one method run prepared once, and their compact form.
#include "language/values/eval/FastLines.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "language/values/ArrayValues.h"
#include "language/values/ExecutionBlock.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/VariableTables.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/EvaluatorHost.h"
#include "language/values/eval/LineInterpreter.h"
#include "language/values/eval/SmallOperators.h"
#include "platform/mosa/core/VString.h"

namespace {

IEvaluatorHost& Host() { return GetEvaluatorHost(); }

bool IsVariableItem(uint8_t t) {
  return t == kTokenProcessVariable || t == kTokenLocalVariable || t == kTokenInterprocessVariable;
}
uint8_t ScopeOfItem(uint8_t t) {
  return t == kTokenLocalVariable ? kScopeLocal : t == kTokenInterprocessVariable ? kScopeInterprocess : kScopeProcess;
}
bool IsControlFlowItem(uint8_t t) {
  return (t >= kTokenWhile && t <= kTokenEndCase) || (t >= kTokenFor && t <= kTokenUntil);
}
bool IsTerminator(uint8_t t) {
  return t == kTokenCloseParen || t == kTokenSeparator || t == kTokenEnd || t == kTokenCloseBrace ||
         t == kTokenCloseBracket;
}

// A variable of the lines, its entry found on first use and forgotten when the entries epoch
// moves (see CheckEpoch).
struct Variable {
  uint8_t scope = kScopeProcess;
  uint8_t name[32] = {};
  int32_t owner = 0;
  VariableEntry* entry = nullptr;
};

// An expression as read: its operands left to right, each with the operator before it.
enum : uint8_t { kNodeLiteral, kNodeVariable, kNodeElement, kNodeGroup, kNodeParameter, kNodeCall };

// A project method call: the call item's name and its parameters (literals and the method's own
// parameters only, which no call can change).
struct CallSite {
  uint8_t name[32] = {};
  std::vector<const struct Expression*> parameters;
};

struct Node {
  uint8_t what = kNodeLiteral;
  uint8_t op = kOpMultiply;
  bool negate = false;
  Variable* variable = nullptr;
  const struct Expression* sub = nullptr;  // the index expression of an element, the expression of a group
  SmallValue literal;
  int32_t parameter = 0;  // its number, for a parameter
  const CallSite* call = nullptr;
};

struct Expression {
  std::vector<Node> nodes;
};

// A line as run: instructions over an accumulator (A) and a stack of small values, ending with
// the line's step, which answers the next line. Binary instructions apply their operator to A
// and a right operand: a literal (K), a variable (V), a variable loaded into A first (VK) or A
// itself after the left operand is popped (P).
enum : uint8_t {
  kInsDecline,       // the line is not one the compact form takes
  kInsLoadK,
  kInsLoadV,
  kInsLoadElement,   // A := the element of variable at index A
  kInsLoadElementV,  // A := the element of variable at the index held by variable index
  kInsPush,
  kInsNegate,
  kInsStore,         // variable := A
  kInsStoreElement,  // the element of variable at the popped index := A
  kInsAppend,        // appends text to variable
  kInsAppendUnit,    // appends the unit of the text of variable index at A to variable
  kInsLoadP,         // A := the parameter
  kInsStoreP,        // the parameter := A
  kInsCall,          // A := the method's result, its parameters popped
  // Steps
  kInsNext,
  kInsIf,
  kInsWhile,
  kInsUntil,
  kInsValue,  // a condition only evaluated (a Case of branch)
  kInsElse,
  kInsEndWhile,
  kInsRepeat,
  kInsEndFor,
  kInsBinary,  // + form × kOperatorCodes + operator code
};
enum : uint8_t { kFormK, kFormV, kFormVK, kFormP, kForms };
constexpr uint8_t kOperatorCodes = 25;
constexpr int32_t kInstructionKinds = kInsBinary + kForms * kOperatorCodes;

struct Instruction {
  uint8_t what = kInsDecline;
  Variable* variable = nullptr;
  Variable* index = nullptr;
  // The variables' entries, found at first use; forgotten with those of the variables.
  mutable VariableEntry* entry = nullptr;
  mutable VariableEntry* indexEntry = nullptr;
  SmallValue literal;
  const mosa::VString* text = nullptr;
  int32_t parameter = 0;
  const CallSite* call = nullptr;
};
using Code = std::vector<Instruction>;

constexpr uint8_t Binary(uint8_t form, uint8_t code) { return uint8_t(kInsBinary + form * kOperatorCodes + code); }

enum : uint8_t {
  kLineOther,
  kLineAssign,
  kLineAssignElement,
  kLineCondition,
  kLineAppend,
  kLineAppendCharacter,
  kLineAssignParameter
};

struct Line {
  bool prepared = false;
  bool evaluated = false;  // the abort check follows the line
  uint8_t kind = kLineOther;
  Variable* target = nullptr;
  const Expression* index = nullptr;       // the element's index expression
  const Expression* expression = nullptr;  // the value or the condition
  int32_t parameter = 0;                    // the parameter a kLineAssignParameter line sets
  Code code;
  mosa::VString appended;  // the text a kLineAppend line appends
  Variable* source = nullptr;  // the text whose character a kLineAppendCharacter line appends (at index)
};

constexpr int32_t kScanKinds = 5;
constexpr int32_t kMaxNesting = 32;  // parentheses and braces within one expression
constexpr int32_t kStackSize = kMaxNesting + 4;  // each nesting pushes at most one value
constexpr int32_t kMaxLineCalls = 8;             // method calls in one line

FastMethodCaller gFastMethodCaller = nullptr;
EvaluatorCallHandler gFastCallerHandler = nullptr;  // the evaluator's handler it stands for
bool FastCallsUsable() { return gFastMethodCaller != nullptr && GetEvaluatorCallHandler() == gFastCallerHandler; }

}  // namespace

class FastLineSet {
 public:
  std::vector<uint8_t> types;
  std::vector<int32_t> jumps;
  std::vector<std::unique_ptr<Variable>> variables;
  std::vector<std::unique_ptr<Expression>> expressions;
  std::vector<std::unique_ptr<CallSite>> calls;
  std::vector<Line> lines;
  std::vector<SmallValue> stack;
  bool unicode = false;
  bool compiled = false;  // locals may not be read (a compiled database)
  uint64_t epoch = 0;     // of the entries the variables hold
  uint64_t run = 0;       // the run the entries were found for (a method's runs share the set)
  // The real comparison precision, asked once until other code may have run.
  bool precisionKnown = false;
  double precision = 0;
  int32_t users = 0;  // runs in progress
  ValueCell callResult;  // a call's result the compact form does not take, on its way to the evaluator
};

void FastLinesDeleter::operator()(FastLineSet* lines) const { delete lines; }

namespace {

// ---- Preparing

class Compiler {
 public:
  Compiler(FastLineSet& set, const std::vector<TokenItem>& items) : fSet(set), fItems(items) {}

  const TokenItem& At(size_t i) const {
    static const TokenItem end = TokenItem::Make(kTokenEnd);
    return i < fItems.size() ? fItems[i] : end;
  }

  Variable* VariableOf(const TokenItem& item) {
    uint8_t scope = ScopeOfItem(item.Type());
    if (scope == kScopeLocal && fSet.compiled) return nullptr;
    const uint8_t* name = item.Name();
    if (name[0] == 0 || name[0] > kTokenNameMax) return nullptr;
    for (const auto& v : fSet.variables) {
      if (v->scope == scope && v->owner == item.Owner() && std::memcmp(v->name, name, size_t(name[0]) + 1) == 0)
        return v.get();
    }
    auto v = std::make_unique<Variable>();
    v->scope = scope;
    std::memcpy(v->name, name, size_t(name[0]) + 1);
    v->owner = item.Owner();
    fSet.variables.push_back(std::move(v));
    return fSet.variables.back().get();
  }

  // An expression from position to the terminator wanted (read too); null when the compact form
  // does not take it. Deep nesting is left to the evaluator, which watches the stack.
  // With ended, a separator ends it too (a parameter of a call): ended tells which ended it.
  const Expression* ExpressionAt(size_t& position, uint8_t wanted, int32_t depth = 0, uint8_t* ended = nullptr) {
    if (depth > kMaxNesting) return nullptr;
    auto e = std::make_unique<Expression>();
    bool operandExpected = true, negate = false;
    uint8_t pending = kOpMultiply;
    for (;;) {
      const TokenItem& item = At(position++);
      const uint8_t t = item.Type();
      Node node;
      if (IsTerminator(t)) {
        if ((t != wanted && (ended == nullptr || t != kTokenSeparator)) || e->nodes.empty()) return nullptr;
        if (ended != nullptr) *ended = t;
        break;
      }
      if (t == kTokenOperator) {
        if (!operandExpected) {
          pending = item.OperatorCode();
          operandExpected = true;
        } else if (item.OperatorCode() == kOpSubtract) {
          negate = !negate;
        } else if (item.OperatorCode() != kOpMultiply) {
          return nullptr;
        }
        continue;
      }
      if (t == kTokenOpenParen) {
        node.what = kNodeGroup;
        node.sub = ExpressionAt(position, kTokenCloseParen, depth + 1);
        if (node.sub == nullptr) return nullptr;
      } else if (t == kTokenLiteral) {
        node.what = kNodeLiteral;
        ValueCell cell;
        if (!GetTokenLiteral(item, cell)) return nullptr;
        if (cell.Kind() == kValueLong) {
          node.literal.kind = kValueLong;
          node.literal.longValue = cell.longint.value;
        } else if (cell.Kind() == kValueReal) {
          node.literal.kind = kValueReal;
          node.literal.realValue = cell.real.value;
        } else {
          return nullptr;
        }
      } else if (t == kTokenParameter) {
        // $n with n written out; an element, a character or what it points to is left to the evaluator.
        const uint8_t after = At(position).Type();
        if (item.Number() < 0 || after == kTokenOpenBrace || after == kTokenOpenBracket || after == kTokenPointerOperator)
          return nullptr;
        node.what = kNodeParameter;
        node.parameter = item.Number();
      } else if (t == kTokenMethodCall) {
        node.call = CallAt(item, position, depth);
        if (node.call == nullptr) return nullptr;
        node.what = kNodeCall;
      } else if (IsVariableItem(t)) {
        if (fInParameters != 0) return nullptr;  // a call could change it before the next call
        node.variable = VariableOf(item);
        if (node.variable == nullptr) return nullptr;
        node.what = kNodeVariable;
        if (At(position).Type() == kTokenOpenBrace) {
          ++position;
          node.what = kNodeElement;
          node.sub = ExpressionAt(position, kTokenCloseBrace, depth + 1);
          if (node.sub == nullptr || At(position).Type() == kTokenOpenBrace) return nullptr;
        }
      } else {
        return nullptr;
      }
      node.op = pending;
      node.negate = negate;
      pending = kOpMultiply;
      negate = false;
      operandExpected = false;
      if (e->nodes.empty() && node.what == kNodeGroup && !node.negate) {
        // (E) first: the accumulator starts as E does, left to right, so E's operands come first.
        e->nodes = node.sub->nodes;
      } else {
        e->nodes.push_back(node);
      }
    }
    fSet.expressions.push_back(std::move(e));
    return fSet.expressions.back().get();
  }

  // A method call item at position - 1 and its parameters, each a compact expression of
  // literals and the method's parameters; null when the compact form does not take it.
  const CallSite* CallAt(const TokenItem& item, size_t& position, int32_t depth) {
    const uint8_t* name = item.Name();
    if (!fCallsAllowed || fInParameters != 0 || !FastCallsUsable() || ++fCalls > kMaxLineCalls ||
        name[0] == 0 || name[0] > kTokenNameMax)
      return nullptr;
    auto call = std::make_unique<CallSite>();
    std::memcpy(call->name, name, size_t(name[0]) + 1);
    if (At(position).Type() == kTokenOpenParen) {
      ++position;
      ++fInParameters;
      uint8_t ended = kTokenSeparator;
      while (ended == kTokenSeparator) {
        const Expression* p = ExpressionAt(position, kTokenCloseParen, depth + 1, &ended);
        if (p == nullptr) break;
        call->parameters.push_back(p);
      }
      --fInParameters;
      if (ended != kTokenCloseParen) return nullptr;
    }
    // Its result followed by an index, a character index or a pointer dereference: the evaluator.
    const uint8_t after = At(position).Type();
    if (after == kTokenOpenBrace || after == kTokenOpenBracket || after == kTokenPointerOperator) return nullptr;
    fSet.calls.push_back(std::move(call));
    return fSet.calls.back().get();
  }

  void CompileLine(Line& line) {
    const uint8_t first = At(0).Type();
    if (first == kTokenIf || first == kTokenWhile || first == kTokenUntil || first == kTokenCaseBranch) {
      if (std::any_of(fItems.begin() + 1, fItems.end(), [](const TokenItem& i) { return IsControlFlowItem(i.Type()); }))
        return;
      size_t position = 1;
      line.expression = ExpressionAt(position, kTokenEnd);
      if (line.expression != nullptr) line.kind = kLineCondition;
      return;
    }
    if (first == kTokenParameter) {
      CompileParameterAssignment(line);
      return;
    }
    if (!IsVariableItem(first)) return;
    for (const TokenItem& i : fItems)
      if (IsControlFlowItem(i.Type())) return;
    line.target = VariableOf(At(0));
    if (line.target == nullptr) return;
    size_t position = 1;
    if (At(position).Type() == kTokenOpenBrace) {
      ++position;
      line.index = ExpressionAt(position, kTokenCloseBrace);
      if (line.index == nullptr || At(position).Type() == kTokenOpenBrace) return;
    }
    if (At(position++).Type() != kTokenAssign) return;
    if (line.index == nullptr && fSet.unicode && CompileAppend(line, position)) return;
    fCallsAllowed = line.index == nullptr;
    line.expression = ExpressionAt(position, kTokenEnd);
    if (line.expression != nullptr) line.kind = line.index != nullptr ? kLineAssignElement : kLineAssign;
  }

  // $n := expression, n written out (a compiled database takes no parameter as a target).
  void CompileParameterAssignment(Line& line) {
    if (fSet.compiled || At(0).Number() < 0 || At(1).Type() != kTokenAssign) return;
    for (const TokenItem& i : fItems)
      if (IsControlFlowItem(i.Type())) return;
    size_t position = 2;
    fCallsAllowed = true;
    line.expression = ExpressionAt(position, kTokenEnd);
    if (line.expression == nullptr) return;
    line.parameter = At(0).Number();
    line.kind = kLineAssignParameter;
  }

  // t := t + "literal", or t := t + s[[index]], the variable the target itself.
  bool CompileAppend(Line& line, size_t position) {
    const TokenItem& same = At(position);
    const TokenItem& plus = At(position + 1);
    const TokenItem& text = At(position + 2);
    if (!IsVariableItem(same.Type()) || VariableOf(same) != line.target) return false;
    if (plus.Type() != kTokenOperator || plus.OperatorCode() != kOpAdd) return false;
    if (IsVariableItem(text.Type()) && At(position + 3).Type() == kTokenOpenBracket) {
      Variable* source = VariableOf(text);
      size_t at = position + 4;
      const Expression* index = source != nullptr ? ExpressionAt(at, kTokenCloseBracket) : nullptr;
      if (index == nullptr || At(at).Type() != kTokenEnd) return false;
      line.source = source;
      line.index = index;
      line.kind = kLineAppendCharacter;
      return true;
    }
    if (text.Type() != kTokenLiteral || text.LiteralKind() != kValueString || At(position + 3).Type() != kTokenEnd)
      return false;
    if (!BytesToVString(text.bytes + 5, text.bytes[4], line.appended)) return false;
    line.kind = kLineAppend;
    return true;
  }

 private:
  FastLineSet& fSet;
  const std::vector<TokenItem>& fItems;
  // Calls are taken in the value of an assignment to a variable or a parameter only: the
  // evaluator reads nothing there before the value that could fail.
  bool fCallsAllowed = false;
  int32_t fInParameters = 0;
  int32_t fCalls = 0;
};

// ---- Assembling

class Assembler {
 public:
  explicit Assembler(Code& code) : fCode(code) {}

  // Instructions leaving the expression's value in A.
  void Value(const Expression& e) {
    size_t i = 1;
    const Node& first = e.nodes.front();
    if (first.what == kNodeVariable && !first.negate && e.nodes.size() > 1 && e.nodes[1].what == kNodeLiteral) {
      Instruction& in = EmitBinary(kFormVK, e.nodes[1]);
      in.variable = first.variable;
      in.literal = Literal(e.nodes[1]);
      i = 2;
    } else {
      Operand(first);
    }
    for (; i < e.nodes.size(); ++i) {
      const Node& n = e.nodes[i];
      if (n.what == kNodeLiteral) {
        EmitBinary(kFormK, n).literal = Literal(n);
      } else if (n.what == kNodeVariable && !n.negate) {
        EmitBinary(kFormV, n).variable = n.variable;
      } else {
        Push();
        Operand(n);
        EmitBinary(kFormP, n);
        --fDepth;
      }
    }
  }
  void Push() {
    Emit(kInsPush);
    fTop = std::max(fTop, ++fDepth);
  }
  void Pop() { --fDepth; }
  Instruction& Emit(uint8_t what) {
    Instruction& i = fCode.emplace_back();
    i.what = what;
    return i;
  }
  int32_t Top() const { return fTop; }
  // An operator code out of the table: the compact form does not take the expression.
  bool Usable() const { return !fUnknownOperator; }

 private:
  static SmallValue Literal(const Node& n) {
    SmallValue k = n.literal;
    if (n.negate) NegateSmallValue(k);
    return k;
  }
  Instruction& EmitBinary(uint8_t form, const Node& n) {
    if (n.op >= kOperatorCodes) fUnknownOperator = true;
    return Emit(Binary(form, n.op < kOperatorCodes ? n.op : 0));
  }
  void Operand(const Node& n) {
    switch (n.what) {
      case kNodeLiteral:
        Emit(kInsLoadK).literal = Literal(n);
        return;
      case kNodeVariable:
        Emit(kInsLoadV).variable = n.variable;
        break;
      case kNodeElement: {
        const Node& index = n.sub->nodes.front();
        if (n.sub->nodes.size() == 1 && index.what == kNodeVariable && !index.negate) {
          Instruction& in = Emit(kInsLoadElementV);
          in.variable = n.variable;
          in.index = index.variable;
        } else {
          Value(*n.sub);
          Emit(kInsLoadElement).variable = n.variable;
        }
        break;
      }
      case kNodeParameter:
        Emit(kInsLoadP).parameter = n.parameter;
        break;
      case kNodeCall:
        for (const Expression* p : n.call->parameters) {
          Value(*p);
          Push();
        }
        Emit(kInsCall).call = n.call;
        fDepth -= int32_t(n.call->parameters.size());
        break;
      default:
        Value(*n.sub);
        break;
    }
    if (n.negate) Emit(kInsNegate);
  }

  Code& fCode;
  int32_t fDepth = 0;
  int32_t fTop = 0;
  bool fUnknownOperator = false;
};

// ---- Running

// The element of a long integer or real array (laid out from byte 0 of its block, 4 and 8
// bytes each); null for any other kind, an index out of range or no block.
inline uint8_t* ElementAddress(const ValueCell& array, int32_t i) {
  const uint8_t kind = array.Kind();
  if ((kind != kValueLongArray && kind != kValueRealArray) || i < 0 || i > array.array.count ||
      array.array.block == nullptr || *array.array.block == nullptr)
    return nullptr;
  return reinterpret_cast<uint8_t*>(*array.array.block) + size_t(i) * (kind == kValueLongArray ? 4u : 8u);
}

// The entries found stay valid while the epoch does not move: checked again whenever other
// code may have run.
void ForgetEntries(FastLineSet& set) {
  if (set.variables.empty()) return;  // nothing found
  for (const auto& v : set.variables) v->entry = nullptr;
  for (const Line& l : set.lines)
    for (const Instruction& in : l.code) in.entry = in.indexEntry = nullptr;
}
inline void CheckEpoch(FastLineSet& set) {
  const uint64_t epoch = VariableEntriesEpoch();
  if (epoch == set.epoch) return;
  set.epoch = epoch;
  ForgetEntries(set);
}

[[gnu::noinline]] VariableEntry* FindEntry(Variable& v, LineInterpreterFrame& frame) {
  if (v.entry == nullptr) v.entry = Host().FindVariableEntry(frame.context, v.scope, v.name, v.owner);
  return v.entry;
}

inline VariableEntry* EntryAt(const Instruction& in, LineInterpreterFrame& frame) {
  if (in.entry == nullptr) in.entry = FindEntry(*in.variable, frame);
  return in.entry;
}

// A long integer, a real or a boolean.
inline bool ReadCell(const VariableEntry* entry, SmallValue& out) {
  if (entry == nullptr) return false;
  const ValueCell& c = entry->value;
  switch (c.Kind()) {
    case kValueLong: out.kind = kValueLong; out.longValue = c.longint.value; return true;
    case kValueReal: out.kind = kValueReal; out.realValue = c.real.value; return true;
    case kValueBoolean: out.kind = kValueBoolean; out.boolean = c.boolean.value; return true;
    default: return false;
  }
}

// The element of a long integer or real array at index, the index as the evaluator takes it: a
// long integer other than -1.
inline bool ReadElement(const VariableEntry* entry, const SmallValue& index, SmallValue& out) {
  if (entry == nullptr || index.kind != kValueLong || index.longValue == -1) return false;
  const uint8_t* e = ElementAddress(entry->value, index.longValue);
  if (e == nullptr) return false;
  if (entry->value.Kind() == kValueLongArray) {
    int32_t v;
    std::memcpy(&v, e, 4);
    out.kind = kValueLong;
    out.longValue = v;
  } else {
    double v;
    std::memcpy(&v, e, 8);
    out.kind = kValueReal;
    out.realValue = v;
  }
  return true;
}

struct RunState {
  FastLineSet& set;
  LineInterpreterFrame& frame;
  std::vector<LoopRecord>* loops = nullptr;
  bool single = false;  // one line; a condition's value only, into value
  SmallValue value;
  double Precision() {
    if (!set.precisionKnown) {
      set.precision = Host().GetRealComparisonPrecision(frame.context);
      set.precisionKnown = true;
    }
    return set.precision;
  }
};

// Any other pair of operands or operator, out of the loop.
[[gnu::noinline]] bool Combine(SmallValue left, SmallValue right, uint8_t code, RunState& run, SmallValue* out) {
  if (left.kind == kValueReal && right.kind == kValueReal && !small_operators::IsBitCode(code))
    return small_operators::RealWithRealAt(left.realValue, right.realValue, code, *out,
                                           [&run] { return run.Precision(); }) == 0;
  if (!ApplySmallOperator(left, right, code, false, run.frame.context)) return false;
  *out = left;
  return true;
}

// The operator on two long integers or two reals as LongWithLong and RealWithReal do it; any
// other pair through Combine.
template <uint8_t kCode>
inline bool Apply(SmallValue& l, const SmallValue& r, RunState& run) {
  using namespace small_operators;
  if (l.kind == kValueLong && r.kind == kValueLong) {
    const int32_t a = l.longValue, b = r.longValue;
    switch (kCode) {
      case kOpAdd: l.longValue = Add32(a, b); return true;
      case kOpSubtract: l.longValue = Sub32(a, b); return true;
      case kOpMultiply: l.longValue = Mul32(a, b); return true;
      case kOpDivide: SmallReal(l, double(a) / double(b)); return true;
      case kOpIntegerDivide: l.longValue = Quotient<int32_t>(a, b); return true;
      case kOpModulo: l.longValue = Remainder<int32_t>(a, b); return true;
      case kOpLess: SmallBool(l, a < b); return true;
      case kOpGreater: SmallBool(l, a > b); return true;
      case kOpEqual: SmallBool(l, a == b); return true;
      case kOpNotEqual: SmallBool(l, a != b); return true;
      case kOpLessOrEqual: SmallBool(l, a <= b); return true;
      case kOpGreaterOrEqual: SmallBool(l, a >= b); return true;
      default: break;
    }
  } else if (l.kind == kValueReal && r.kind == kValueReal) {
    const double a = l.realValue, b = r.realValue;
    switch (kCode) {
      case kOpAdd: l.realValue = a + b; return true;
      case kOpSubtract: l.realValue = a - b; return true;
      case kOpMultiply: l.realValue = a * b; return true;
      case kOpDivide: l.realValue = a / b; return true;
      case kOpLess: SmallBool(l, run.Precision() < b - a); return true;
      case kOpGreater: SmallBool(l, run.Precision() < a - b); return true;
      default: break;
    }
  }
  SmallValue out;
  if (!Combine(l, r, kCode, run, &out)) return false;
  l = out;
  return true;
}

// The frame's result after a condition, as evaluating it leaves it.
[[gnu::noinline]] void SetBooleanResultSlow(LineInterpreterFrame& frame, bool holds) {
  if (frame.result.Kind() == kValueUndefined) {
    // Nothing to release; a run's result starts undefined, every byte 0.
    frame.result.SetKind(kValueBoolean);
    frame.result.raw[1] = 0;
    frame.result.boolean.value = holds ? 1 : 0;
    return;
  }
  ClearValueCell(frame.result);
  frame.result = ValueCell();
  frame.result.SetKind(kValueBoolean);
  frame.result.boolean.value = holds ? 1 : 0;
}
inline void SetBooleanResult(LineInterpreterFrame& frame, bool holds) {
  if (frame.result.Kind() != kValueBoolean) return SetBooleanResultSlow(frame, holds);
  frame.result.boolean.value = holds ? 1 : 0;
}

bool StoreElement(ValueCell& array, int32_t i, const SmallValue& value);

// The run's parameter n: a long integer, a real or a boolean (anything else, or a parameter the
// run does not have, is left to the evaluator).
inline ValueCell* ParameterCell(LineInterpreterFrame& frame, int32_t n) {
  const calcblock* block = frame.block;
  if (block == nullptr || block->fParameters == nullptr || n < 0 || n > block->fParameterCount) return nullptr;
  return &block->fParameters[n];
}
inline bool ReadParameter(LineInterpreterFrame& frame, int32_t n, SmallValue& out) {
  const ValueCell* cell = ParameterCell(frame, n);
  if (cell == nullptr) return false;
  switch (cell->Kind()) {
    case kValueLong: out.kind = kValueLong; out.longValue = cell->longint.value; return true;
    case kValueReal: out.kind = kValueReal; out.realValue = cell->real.value; return true;
    case kValueBoolean: out.kind = kValueBoolean; out.boolean = cell->boolean.value; return true;
    default: return false;
  }
}
// As assigning it does: a typed parameter keeps its kind (another kind is converted by the
// evaluator), one holding a pointer is assigned through it (by the evaluator).
inline bool StoreParameter(LineInterpreterFrame& frame, int32_t n, const SmallValue& value) {
  ValueCell* cell = ParameterCell(frame, n);
  if (cell == nullptr) return false;
  const uint8_t held = cell->Kind();
  if (held != kValueUndefined && held != kValueLong && held != kValueReal && held != kValueBoolean) return false;
  const uint8_t typed = cell->raw[1];
  if (typed != 0 && held != value.kind) return false;
  // The value's bytes are all within the first 16; the others are read for no small kind.
  std::memset(cell->raw, 0, 16);
  cell->SetKind(value.kind);
  switch (value.kind) {
    case kValueLong: cell->longint.value = value.longValue; break;
    case kValueReal: cell->real.value = value.realValue; break;
    case kValueBoolean: cell->boolean.value = value.boolean; break;
    default: return false;
  }
  cell->raw[1] = typed;
  return true;
}

// The results of the calls made so far in a line left to the evaluator, as the calls gave them.
[[gnu::noinline]] void KeepMadeCalls(LineInterpreterFrame& frame, const SmallValue* results, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    MadeCall& made = frame.madeCalls.emplace_back();
    made.result.SetKind(results[i].kind);
    switch (results[i].kind) {
      case kValueLong: made.result.longint.value = results[i].longValue; break;
      case kValueReal: made.result.real.value = results[i].realValue; break;
      default: made.result.boolean.value = results[i].boolean; break;
    }
  }
}

// Other code may have run: entries may have gone, the precision may have changed, another run
// of the same method (a recursive call, another process) may have found its own entries.
inline void AfterOtherCode(FastLineSet& set, const LineInterpreterFrame& frame) {
  if (set.run != frame.run) {
    set.run = frame.run;
    set.epoch = VariableEntriesEpoch();
    ForgetEntries(set);
  } else {
    CheckEpoch(set);
  }
  set.precisionKnown = false;
}

void PrepareLine(FastLineSet& set, LineInterpreterFrame& frame, int32_t line, Line& l);

inline Line& PreparedLine(FastLineSet& set, LineInterpreterFrame& frame, int32_t line) {
  Line& l = set.lines[size_t(line - 1)];
  if (!l.prepared) PrepareLine(set, frame, line, l);
  return l;
}

// Runs lines from line (its yield taken), each after its own yield, as long as the compact form
// takes them; with run.single, that line only. false: it stopped at frame.currentLine, nothing
// done for it but its yield. true: last, the last line run, left an error pending or moved the
// current line out of the method (or the single line ran; a condition's value in run.value).
// Each instruction jumps straight to the next one's handler.
bool RunLines(RunState& run, int32_t line, int32_t& last) {
#define ZK_FORM_LABELS(F)                                                                                \
  &&F##_add, &&F##_subtract, &&F##_divide, &&F##_multiply, &&F##_less, &&F##_greater, &&F##_equal,        \
      &&F##_notEqual, &&F##_other, &&F##_other, &&F##_other, &&F##_lessOrEqual, &&F##_greaterOrEqual,     \
      &&F##_other, &&F##_other, &&F##_other, &&F##_integerDivide, &&F##_modulo, &&F##_other, &&F##_other, \
      &&F##_other, &&F##_other, &&F##_other, &&F##_other, &&F##_other
  static const void* const kHandlers[kInstructionKinds] = {
      &&decline, &&loadK, &&loadV, &&loadElement, &&loadElementV, &&push, &&negate, &&store, &&storeElement,
      &&append, &&appendUnit, &&loadP, &&storeP, &&call, &&next, &&ifStep, &&whileStep, &&untilStep, &&valueStep, &&elseStep, &&endWhile, &&repeat,
      &&endFor, ZK_FORM_LABELS(K), ZK_FORM_LABELS(V), ZK_FORM_LABELS(VK), ZK_FORM_LABELS(P)};
#undef ZK_FORM_LABELS
  static_assert(kInsBinary == 23 && kOperatorCodes == 25);

  FastLineSet& set = run.set;
  LineInterpreterFrame& frame = run.frame;
  std::vector<LoopRecord>& loops = *run.loops;
  IEvaluatorHost& host = Host();
  VDBLanguageContext* const cx = frame.context;
  uint8_t noBlock = 0;
  uint8_t& debuggerRequest = frame.block != nullptr ? frame.block->fDebuggerRequest : noBlock;
  const uint32_t count = uint32_t(set.lines.size());
  SmallValue* const stack = set.stack.data();
  // Only other code (lines run the usual way before, other processes during a yield) aborts the
  // context, makes variables go or changes the precision: all are looked at again only after it
  // may have run.
  AfterOtherCode(set, frame);
  // A debugger request is cleared after each yield and only set by other code: none is pending
  // after a line of the compact form.
  bool aborted = !run.single && host.IsAborted(cx);
  const Line* ln = &PreparedLine(set, frame, line);
  const Instruction* in = ln->code.data();
  int32_t depth = 0;
  int32_t next = line + 1;
  bool holds = false;
  SmallValue a;
  SmallValue right;
  // The results of the calls made in the current line.
  SmallValue madeResults[kMaxLineCalls];
  int32_t made = 0;

#define ZK_NEXT() goto* kHandlers[(++in)->what]
  goto* kHandlers[in->what];

#define ZK_LINE_END() \
    if (run.single) return true; \
    made = 0; \
    frame.currentLine = next; \
    if (aborted && ln->evaluated) { \
      frame.currentCode = frame.lines[line - 1]; \
      frame.position = 0; \
      CheckAfterStatement(frame); \
      if (LanguageErrorNumber != 0) { \
        last = line; \
        return true; \
      } \
    } \
    if (uint32_t(next - 1) >= count) { \
      last = line; \
      return true; \
    } \
    line = next; \
    if (host.YieldBeforeLine(cx)) { \
      AfterOtherCode(set, frame); \
      aborted = host.IsAborted(cx); \
      if (LanguageErrorNumber != 0) { \
        debuggerRequest = 0; \
        goto decline; \
      } \
    } \
    debuggerRequest = 0; \
    ln = &PreparedLine(set, frame, line); \
    in = ln->code.data(); \
    depth = 0; \
    next = line + 1; \
    goto* kHandlers[in->what];

decline:
  // Calls made in the line go to the evaluator with it, which takes them instead of calling again.
  if (made != 0) KeepMadeCalls(frame, madeResults, made);
  return false;
loadK:
  a = in->literal;
  ZK_NEXT();
loadV:
  if (!ReadCell(EntryAt(*in, frame), a)) goto decline;
  ZK_NEXT();
loadElement:
  if (!ReadElement(EntryAt(*in, frame), a, a)) goto decline;
  ZK_NEXT();
loadElementV: {
  if (in->indexEntry == nullptr) in->indexEntry = FindEntry(*in->index, frame);
  if (!ReadCell(in->indexEntry, right) || !ReadElement(EntryAt(*in, frame), right, a)) goto decline;
  ZK_NEXT();
}
push:
  stack[depth++] = a;
  ZK_NEXT();
negate:
  NegateSmallValue(a);
  ZK_NEXT();
store: {
  VariableEntry* entry = EntryAt(*in, frame);
  if (entry == nullptr || !StoreSmallIntoEntry(*entry, a.kind, a.longValue, a.realValue, a.boolean)) goto decline;
  ZK_NEXT();
}
storeElement: {
  const SmallValue& index = stack[--depth];
  if (index.kind != kValueLong || index.longValue == -1) goto decline;
  VariableEntry* entry = EntryAt(*in, frame);
  if (entry == nullptr || !StoreElement(entry->value, index.longValue, a)) goto decline;
  ZK_NEXT();
}
append: {
  VariableEntry* entry = EntryAt(*in, frame);
  if (entry == nullptr || !AppendTextToEntry(*entry, in->text->GetCPointer(), in->text->GetLength())) goto decline;
  ZK_NEXT();
}
appendUnit: {
  // The unit of the Unicode text at a long integer index within it, as a character index of a
  // text reads it; any other operand is left to the evaluator, which raises the error.
  if (in->indexEntry == nullptr) in->indexEntry = FindEntry(*in->index, frame);
  const VariableEntry* source = in->indexEntry;
  if (source == nullptr || source->value.Kind() != kValueUnicode || a.kind != kValueLong) goto decline;
  const mosa::VInlineString& text = source->value.uni.value;
  if (text.fString == nullptr || a.longValue < 1 || a.longValue > text.fLength) goto decline;
  const mosa::UniChar unit = text.fString[a.longValue - 1];
  VariableEntry* entry = EntryAt(*in, frame);
  if (entry == nullptr || !AppendTextToEntry(*entry, &unit, 1)) goto decline;
  ZK_NEXT();
}
loadP:
  if (!ReadParameter(frame, in->parameter, a)) goto decline;
  ZK_NEXT();
storeP:
  if (!StoreParameter(frame, in->parameter, a)) goto decline;
  ZK_NEXT();
call: {
  // The method runs these lines too (recursion): the values stacked below its parameters are
  // kept aside, and the variables found are looked at again afterwards.
  if (!FastCallsUsable()) goto decline;
  const int32_t n = int32_t(in->call->parameters.size());
  depth -= n;
  alignas(SmallValue) unsigned char kept[kStackSize * sizeof(SmallValue)];
  std::memcpy(kept, stack, size_t(depth) * sizeof(SmallValue));
  const int16_t answer = gFastMethodCaller(frame, in->call->name, stack + depth, n, a, set.callResult);
  std::memcpy(stack, kept, size_t(depth) * sizeof(SmallValue));
  AfterOtherCode(set, frame);
  aborted = !run.single && (host.IsAborted(cx) || debuggerRequest != 0);
  LanguageErrorNumber = 0;  // the evaluator sets it from the answer
  if (answer != 0 || a.kind == kValueUndefined) {
    // An error, or a value the compact form does not take: the evaluator goes on with it.
    if (made != 0) KeepMadeCalls(frame, madeResults, made);
    made = 0;
    frame.madeCalls.push_back(MadeCall{answer, set.callResult});
    set.callResult.MarkUndefined();
    return false;
  }
  madeResults[made++] = a;
  ZK_NEXT();
}
next:
  ZK_LINE_END();

// Conditions: a boolean, else the line is left to the switch (which raises the error).
ifStep:
  if (a.kind != kValueBoolean) goto decline;
  if (run.single) goto value;
  holds = a.boolean != 0;
  if (!holds) {
    const int32_t target = FastJumpTarget(set, line, kScanIfFalse);
    if (target == 0) goto decline;  // the switch scans once
    next = target - 1;
  }
  SetBooleanResult(frame, holds);
  ZK_LINE_END();
whileStep:
  if (a.kind != kValueBoolean) goto decline;
  if (run.single) goto value;
  holds = a.boolean != 0;
  if (holds) {
    loops.emplace_back().line = int16_t(line);
  } else {
    const int32_t target = FastJumpTarget(set, line, kScanWhileFalse);
    if (target == 0) goto decline;
    next = target - 1;
  }
  SetBooleanResult(frame, holds);
  ZK_LINE_END();
untilStep:
  if (a.kind != kValueBoolean) goto decline;
  if (run.single) goto value;
  if (loops.empty()) goto decline;
  holds = a.boolean != 0;
  if (holds) loops.pop_back();
  else next = loops.back().line + 1;
  SetBooleanResult(frame, holds);
  ZK_LINE_END();
valueStep:  // a Case of branch reached after its branch ran: the switch scans
  if (a.kind != kValueBoolean || !run.single) goto decline;
value:
  run.value = a;
  return true;

// Steps without an expression.
elseStep: {
  const int32_t target = FastJumpTarget(set, line, kScanElse);
  if (target == 0) goto decline;
  next = target - 1;
  ZK_LINE_END();
}
endWhile:
  if (loops.empty()) goto decline;
  next = loops.back().line;
  loops.pop_back();
  ZK_LINE_END();
repeat:
  loops.emplace_back().line = int16_t(line);
  ZK_LINE_END();
endFor: {
  if (loops.empty()) goto decline;
  LoopRecord& loop = loops.back();
  VariableEntry* entry = loop.slot.entry;
  if (entry != nullptr && loop.slot.epoch == set.epoch && loop.started != 0 && entry->value.Kind() == kValueLong) {
    // A long integer loop variable found before: steps in place.
    const int32_t v = int32_t(uint32_t(uint64_t(int64_t(entry->value.longint.value) + loop.roundedStep)));
    StoreSmallIntoEntry(*entry, kValueLong, v, 0, 0);
    if (LoopPastEnd(loop, double(v))) {
      loops.pop_back();
    } else {
      next = loop.line;
    }
    ZK_LINE_END();
  }
  if (!EndForInPlace(frame, line, loops)) goto decline;
  next = frame.currentLine;
  ZK_LINE_END();
}

#define ZK_BINARY(F, name, code, fetch)                     \
  F##_##name : {                                            \
    fetch;                                                  \
    if (!Apply<code>(a, right, run)) goto decline;          \
    ZK_NEXT();                                              \
  }
#define ZK_FORM(F, fetch)                                                                     \
  ZK_BINARY(F, add, kOpAdd, fetch)                                                            \
  ZK_BINARY(F, subtract, kOpSubtract, fetch)                                                  \
  ZK_BINARY(F, divide, kOpDivide, fetch)                                                      \
  ZK_BINARY(F, multiply, kOpMultiply, fetch)                                                  \
  ZK_BINARY(F, less, kOpLess, fetch)                                                          \
  ZK_BINARY(F, greater, kOpGreater, fetch)                                                    \
  ZK_BINARY(F, equal, kOpEqual, fetch)                                                        \
  ZK_BINARY(F, notEqual, kOpNotEqual, fetch)                                                  \
  ZK_BINARY(F, lessOrEqual, kOpLessOrEqual, fetch)                                            \
  ZK_BINARY(F, greaterOrEqual, kOpGreaterOrEqual, fetch)                                      \
  ZK_BINARY(F, integerDivide, kOpIntegerDivide, fetch)                                        \
  ZK_BINARY(F, modulo, kOpModulo, fetch)                                                      \
  F##_other : {                                                                               \
    fetch;                                                                                    \
    SmallValue out;                                                                           \
    if (!Combine(a, right, uint8_t((in->what - kInsBinary) % kOperatorCodes), run, &out)) goto decline; \
    a = out;                                                                                  \
    ZK_NEXT();                                                                                \
  }

  ZK_FORM(K, right = in->literal)
  ZK_FORM(V, if (!ReadCell(EntryAt(*in, frame), right)) return false)
  ZK_FORM(VK, if (!ReadCell(EntryAt(*in, frame), a)) goto decline; right = in->literal)
  ZK_FORM(P, right = a; a = stack[--depth])
#undef ZK_FORM
#undef ZK_BINARY
#undef ZK_NEXT
#undef ZK_LINE_END
}

bool StoreElement(ValueCell& array, int32_t i, const SmallValue& value) {
  uint8_t* e = ElementAddress(array, i);
  if (e == nullptr) return false;
  if (array.Kind() == kValueLongArray && value.kind == kValueLong) std::memcpy(e, &value.longValue, 4);
  else if (array.Kind() == kValueRealArray && value.kind == kValueReal) std::memcpy(e, &value.realValue, 8);
  else return false;
  return true;
}

}  // namespace

bool AppendTextToEntry(VariableEntry& entry, const mosa::UniChar* text, int32_t n) {
  if (entry.value.Kind() != kValueUnicode || n < 0 || (n > 0 && text == nullptr)) return false;
  mosa::VInlineString& u = entry.value.uni.value;
  if (u.fLength < 0 || n > INT32_MAX / 4 - u.fLength) return false;
  const int32_t length = u.fLength + n;
  if (u.fString == nullptr || mosa::VString::IsBufferShared(u.fString) || u.fCapacity < length) {
    const int32_t capacity = std::max<int32_t>({length, 16, u.fLength <= INT32_MAX / 8 ? 2 * u.fLength : length});
    mosa::UniChar* units = mosa::VString::AllocateBuffer(capacity);
    if (units == nullptr) return false;
    if (u.fLength > 0 && u.fString != nullptr) std::memcpy(units, u.fString, size_t(u.fLength) * sizeof(mosa::UniChar));
    mosa::VString::ReleaseBuffer(u.fString);
    u.fString = units;
    u.fCapacity = capacity;
  }
  if (n > 0) std::memmove(u.fString + u.fLength, text, size_t(n) * sizeof(mosa::UniChar));
  u.fString[length] = 0;
  u.fLength = length;
  u.fTag = NextInlineStringTag();
  if (entry.counter < INT32_MAX) ++entry.counter;
  return true;
}

namespace {

// The line's compact form, made at its first use in the run.

// The line's compact form, made at its first use in the run.
void PrepareLine(FastLineSet& set, LineInterpreterFrame& frame, int32_t line, Line& l) {
  l.prepared = true;
  TokenizedCode code = frame.lines != nullptr && line <= frame.lineCount ? frame.lines[line - 1] : nullptr;
  std::vector<TokenItem> items;
  int16_t position = 0;
  for (;;) {
    TokenItem item;
    ReadTokenItem(code, item, position);
    if (item.Type() == kTokenEnd) break;
    items.push_back(item);
  }
  Compiler(set, items).CompileLine(l);
  Assembler assembler(l.code);
  uint8_t step = kInsDecline;
  switch (l.kind) {
    case kLineAssign:
      assembler.Value(*l.expression);
      assembler.Emit(kInsStore).variable = l.target;
      step = kInsNext;
      break;
    case kLineAssignElement:
      assembler.Value(*l.index);
      assembler.Push();
      assembler.Value(*l.expression);
      assembler.Pop();
      assembler.Emit(kInsStoreElement).variable = l.target;
      step = kInsNext;
      break;
    case kLineAssignParameter:
      assembler.Value(*l.expression);
      assembler.Emit(kInsStoreP).parameter = l.parameter;
      step = kInsNext;
      break;
    case kLineAppendCharacter: {
      assembler.Value(*l.index);
      Instruction& in = assembler.Emit(kInsAppendUnit);
      in.variable = l.target;
      in.index = l.source;
      step = kInsNext;
      break;
    }
    case kLineAppend: {
      Instruction& in = assembler.Emit(kInsAppend);
      in.variable = l.target;
      in.text = &l.appended;
      step = kInsNext;
      break;
    }
    case kLineCondition:
      assembler.Value(*l.expression);
      switch (set.types[size_t(line - 1)]) {
        case kTokenIf: step = kInsIf; break;
        case kTokenWhile: step = kInsWhile; break;
        case kTokenUntil: step = kInsUntil; break;
        default: step = kInsValue; break;
      }
      break;
    default:
      switch (set.types[size_t(line - 1)]) {
        case kTokenEnd: case kTokenEndIf: case kTokenEndCase: case kTokenComment: step = kInsNext; break;
        case kTokenElse: step = kInsElse; break;
        case kTokenEndWhile: step = kInsEndWhile; break;
        case kTokenRepeat: step = kInsRepeat; break;
        case kTokenEndFor: step = kInsEndFor; break;
        default: break;
      }
      break;
  }
  if (!assembler.Usable() || assembler.Top() > kStackSize) {
    l.code.clear();
    l.kind = kLineOther;
    step = kInsDecline;
  }
  // Statements, conditions and the lines that jump back (see the line interpreter) are followed
  // by the abort check.
  l.evaluated = l.kind != kLineOther || step == kInsEndFor || step == kInsEndWhile;
  assembler.Emit(step);
}

}  // namespace

VariableEntry* FindFastVariable(FastVariableSlot& slot, LineInterpreterFrame& frame, uint8_t scope,
                                const uint8_t* name, int32_t owner) {
  slot.epoch = VariableEntriesEpoch();
  slot.entry = Host().FindVariableEntry(frame.context, scope, name, owner);
  return slot.entry;
}

namespace {
bool gFastLinesEnabled = true;
}  // namespace

void SetFastLinesEnabled(bool enabled) { gFastLinesEnabled = enabled; }

void SetFastMethodCaller(FastMethodCaller caller, EvaluatorCallHandler handler) {
  gFastMethodCaller = caller;
  gFastCallerHandler = handler;
}

void EnterFastLines(FastLineSet& lines) { ++lines.users; }
void LeaveFastLines(FastLineSet& lines) { --lines.users; }
bool FastLinesInUse(const FastLineSet& lines) { return lines.users > 0; }

bool FastLinesEnabled() { return gFastLinesEnabled; }

bool FastLinesFit(const FastLineSet& lines, LineInterpreterFrame& frame) {
  return int32_t(lines.types.size()) == std::max<int32_t>(frame.lineCount, 0) &&
         lines.unicode == Host().IsUnicodeMode(frame.context) &&
         lines.compiled == Host().IsCompiledDatabase(frame.context);
}

FastLines PrepareFastLines(LineInterpreterFrame& frame) {
  if (!gFastLinesEnabled) return nullptr;
  FastLines set(new FastLineSet());
  set->unicode = Host().IsUnicodeMode(frame.context);
  set->compiled = Host().IsCompiledDatabase(frame.context);
  set->epoch = VariableEntriesEpoch();
  const int32_t count = std::max<int32_t>(frame.lineCount, 0);
  set->types.assign(size_t(count), kTokenEnd);
  set->jumps.assign(size_t(count) * kScanKinds, 0);
  set->lines.resize(size_t(count));
  set->stack.resize(kStackSize);
  for (int32_t l = 0; l < count; ++l) {
    const TokenItem* first = nullptr;
    int16_t at = 0;
    PeekTokenItem(frame.lines != nullptr ? frame.lines[l] : nullptr, first, at);
    set->types[size_t(l)] = first != nullptr ? first->Type() : uint8_t(kTokenEnd);
  }
  return set;
}

const uint8_t* FastLineTypes(const FastLineSet& lines) { return lines.types.data(); }

int32_t& FastJumpTarget(FastLineSet& lines, int32_t line, uint8_t scanKind) {
  static int32_t none = 0;
  if (line < 1 || line > int32_t(lines.types.size()) || scanKind >= kScanKinds) return none = 0;
  return lines.jumps[size_t(line - 1) * kScanKinds + scanKind];
}

int32_t RunFastCondition(FastLineSet& set, LineInterpreterFrame& frame, int32_t line) {
  if (line < 1 || line > int32_t(set.lines.size())) return -1;
  const Line& l = PreparedLine(set, frame, line);
  if (l.kind != kLineCondition) return -1;
  std::vector<LoopRecord> noLoops;
  RunState run{set, frame, &noLoops};
  run.single = true;
  int32_t last = 0;
  if (!RunLines(run, line, last)) return -1;
  return run.value.boolean != 0 ? 1 : 0;
}

bool StoreSmallChangingKind(VariableEntry& entry, uint8_t kind, int32_t longValue, double realValue, uint8_t boolean) {
  ValueCell& cell = entry.value;
  const uint8_t held = cell.Kind();
  if (held != kValueLong && held != kValueReal && held != kValueBoolean) return false;
  if (kind != kValueLong && kind != kValueReal && kind != kValueBoolean) return false;
  if ((entry.flags & kVariableDeclared) != 0) return false;
  cell = ValueCell();
  cell.SetKind(kind);
  switch (kind) {
    case kValueLong: cell.longint.value = longValue; break;
    case kValueReal: cell.real.value = realValue; break;
    default: cell.boolean.value = boolean; break;
  }
  cell.raw[1] = 0;
  if (entry.counter < INT32_MAX) ++entry.counter;
  return true;
}

bool EndForInPlace(LineInterpreterFrame& frame, int32_t line, std::vector<LoopRecord>& loops) {
  LoopRecord& loop = loops.back();
  VariableEntry* entry = ResolveFastVariable(loop.slot, frame, loop.scope, loop.name, 0);
  if (entry == nullptr) return false;
  const ValueCell& value = entry->value;
  double d = 0;
  if (value.Kind() == kValueLong) {
    if (loop.started != 0) {
      int64_t sum = int64_t(value.longint.value) + loop.roundedStep;
      StoreSmallIntoEntry(*entry, kValueLong, int32_t(uint32_t(uint64_t(sum))), 0, 0);
    }
    d = double(value.longint.value);
  } else if (value.Kind() == kValueReal) {
    if (loop.started != 0) StoreSmallIntoEntry(*entry, kValueReal, 0, value.real.value + loop.step, 0);
    d = value.real.value;
  } else {
    return false;
  }
  loop.started = 1;
  NextLoopLine(frame, line, loops, d);
  return true;
}

bool RunFastLines(FastLineSet& set, LineInterpreterFrame& frame, std::vector<LoopRecord>& loops, int32_t& line) {
  RunState run{set, frame, &loops};
  return RunLines(run, frame.currentLine, line);
}
