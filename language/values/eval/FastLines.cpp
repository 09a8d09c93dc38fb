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
enum : uint8_t { kNodeLiteral, kNodeVariable, kNodeElement, kNodeGroup };

struct Node {
  uint8_t what = kNodeLiteral;
  uint8_t op = kOpMultiply;
  bool negate = false;
  Variable* variable = nullptr;
  const struct Expression* sub = nullptr;  // the index expression of an element, the expression of a group
  SmallValue literal;
};

struct Expression {
  std::vector<Node> nodes;
};

// An expression as run: instructions over registers of small values. Each binary instruction
// applies its operator to its register and a right operand: a literal (K), a variable (V) or
// the next register (R).
enum : uint8_t {
  kInsEnd,
  kInsLoadK,
  kInsLoadV,
  kInsLoadElement,  // the element of the variable at the index in the register
  kInsNegate,
  kInsBinary,  // + form × kOperatorCodes + operator code
};
enum : uint8_t { kFormK, kFormV, kFormR };
constexpr uint8_t kOperatorCodes = 25;

struct Instruction {
  uint8_t what = kInsEnd;
  uint8_t reg = 0;
  Variable* variable = nullptr;
  SmallValue literal;
};
using Code = std::vector<Instruction>;

constexpr uint8_t Binary(uint8_t form, uint8_t code) { return uint8_t(kInsBinary + form * kOperatorCodes + code); }

enum : uint8_t { kLineOther, kLineAssign, kLineAssignElement, kLineCondition, kLineAppend };

// What RunFastLines does with a line.
enum : uint8_t {
  kStepOther,  // left to the line interpreter's switch
  kStepNothing,
  kStepAssign,
  kStepAssignElement,
  kStepAppend,
  kStepIf,
  kStepElse,
  kStepWhile,
  kStepEndWhile,
  kStepRepeat,
  kStepUntil,
  kStepEndFor,
};

struct Line {
  bool prepared = false;
  uint8_t kind = kLineOther;
  uint8_t step = kStepOther;
  Variable* target = nullptr;
  const Expression* index = nullptr;       // the element's index expression
  const Expression* expression = nullptr;  // the value or the condition
  Code indexCode;
  Code code;
  mosa::VString appended;  // the text a kLineAppend line appends
};

constexpr int32_t kScanKinds = 5;
constexpr int32_t kMaxNesting = 32;  // parentheses and braces within one expression

}  // namespace

class FastLineSet {
 public:
  std::vector<uint8_t> types;
  std::vector<int32_t> jumps;
  std::vector<std::unique_ptr<Variable>> variables;
  std::vector<std::unique_ptr<Expression>> expressions;
  std::vector<Line> lines;
  std::vector<SmallValue> registers;
  bool unicode = false;
  bool compiled = false;  // locals may not be read (a compiled database)
  uint64_t epoch = 0;     // of the entries the variables hold
  // The real comparison precision, asked once until other code may have run.
  bool precisionKnown = false;
  double precision = 0;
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
  const Expression* ExpressionAt(size_t& position, uint8_t wanted, int32_t depth = 0) {
    if (depth > kMaxNesting) return nullptr;
    auto e = std::make_unique<Expression>();
    bool operandExpected = true, negate = false;
    uint8_t pending = kOpMultiply;
    for (;;) {
      const TokenItem& item = At(position++);
      const uint8_t t = item.Type();
      Node node;
      if (IsTerminator(t)) {
        if (t != wanted || e->nodes.empty()) return nullptr;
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
      } else if (IsVariableItem(t)) {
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
    line.expression = ExpressionAt(position, kTokenEnd);
    if (line.expression != nullptr) line.kind = line.index != nullptr ? kLineAssignElement : kLineAssign;
  }

  // t := t + "literal", the variable the target itself.
  bool CompileAppend(Line& line, size_t position) {
    const TokenItem& same = At(position);
    const TokenItem& plus = At(position + 1);
    const TokenItem& text = At(position + 2);
    if (!IsVariableItem(same.Type()) || VariableOf(same) != line.target) return false;
    if (plus.Type() != kTokenOperator || plus.OperatorCode() != kOpAdd) return false;
    if (text.Type() != kTokenLiteral || text.LiteralKind() != kValueString || At(position + 3).Type() != kTokenEnd)
      return false;
    if (!BytesToVString(text.bytes + 5, text.bytes[4], line.appended)) return false;
    line.kind = kLineAppend;
    return true;
  }

 private:
  FastLineSet& fSet;
  const std::vector<TokenItem>& fItems;
};


// ---- Assembling

class Assembler {
 public:
  explicit Assembler(Code& code) : fCode(code) {}

  // Instructions leaving the expression's value in register reg.
  void Value(const Expression& e, uint8_t reg) {
    fTop = std::max(fTop, reg);
    Operand(e.nodes.front(), reg);
    for (size_t i = 1; i < e.nodes.size(); ++i) {
      const Node& n = e.nodes[i];
      const uint8_t code = n.op < kOperatorCodes ? n.op : uint8_t(kOperatorCodes - 1);
      if (n.what == kNodeLiteral) {
        SmallValue k = n.literal;
        if (n.negate) NegateSmallValue(k);
        Emit(Binary(kFormK, code), reg).literal = k;
      } else if (n.what == kNodeVariable && !n.negate) {
        Emit(Binary(kFormV, code), reg).variable = n.variable;
      } else {
        Operand(n, uint8_t(reg + 1));
        Emit(Binary(kFormR, code), reg);
      }
      if (n.op >= kOperatorCodes) fUnknownOperator = true;
    }
  }
  void End() { Emit(kInsEnd, 0); }
  uint8_t Top() const { return fTop; }
  // An operator code out of the table: the compact form does not take the expression.
  bool Usable() const { return !fUnknownOperator; }

 private:
  Instruction& Emit(uint8_t what, uint8_t reg) {
    Instruction& i = fCode.emplace_back();
    i.what = what;
    i.reg = reg;
    return i;
  }
  void Operand(const Node& n, uint8_t reg) {
    fTop = std::max(fTop, reg);
    switch (n.what) {
      case kNodeLiteral: {
        SmallValue k = n.literal;
        if (n.negate) NegateSmallValue(k);
        Emit(kInsLoadK, reg).literal = k;
        return;
      }
      case kNodeVariable:
        Emit(kInsLoadV, reg).variable = n.variable;
        break;
      case kNodeElement:
        Value(*n.sub, reg);
        Emit(kInsLoadElement, reg).variable = n.variable;
        break;
      default:
        Value(*n.sub, reg);
        break;
    }
    if (n.negate) Emit(kInsNegate, reg);
  }

  Code& fCode;
  uint8_t fTop = 0;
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
inline void CheckEpoch(FastLineSet& set) {
  const uint64_t epoch = VariableEntriesEpoch();
  if (epoch == set.epoch) return;
  set.epoch = epoch;
  for (const auto& v : set.variables) v->entry = nullptr;
}

[[gnu::noinline]] VariableEntry* FindEntry(Variable& v, LineInterpreterFrame& frame) {
  v.entry = Host().FindVariableEntry(frame.context, v.scope, v.name, v.owner);
  return v.entry;
}

inline VariableEntry* EntryOf(Variable& v, LineInterpreterFrame& frame) {
  return v.entry != nullptr ? v.entry : FindEntry(v, frame);
}

// A variable holding a long integer, a real or a boolean.
inline bool ReadVariable(Variable& v, LineInterpreterFrame& frame, SmallValue& out) {
  const VariableEntry* entry = EntryOf(v, frame);
  if (entry == nullptr) return false;
  const ValueCell& c = entry->value;
  switch (c.Kind()) {
    case kValueLong: out.kind = kValueLong; out.longValue = c.longint.value; return true;
    case kValueReal: out.kind = kValueReal; out.realValue = c.real.value; return true;
    case kValueBoolean: out.kind = kValueBoolean; out.boolean = c.boolean.value; return true;
    default: return false;
  }
}

// An element of a long integer or real array, the index as the evaluator takes it: a long
// integer other than -1.
inline bool ReadElement(Variable& v, LineInterpreterFrame& frame, SmallValue& inOut) {
  if (inOut.kind != kValueLong || inOut.longValue == -1) return false;
  const VariableEntry* entry = EntryOf(v, frame);
  if (entry == nullptr) return false;
  const uint8_t* e = ElementAddress(entry->value, inOut.longValue);
  if (e == nullptr) return false;
  if (entry->value.Kind() == kValueLongArray) {
    inOut.kind = kValueLong;
    std::memcpy(&inOut.longValue, e, 4);
  } else {
    inOut.kind = kValueReal;
    std::memcpy(&inOut.realValue, e, 8);
  }
  return true;
}

struct RunState {
  FastLineSet& set;
  LineInterpreterFrame& frame;
  double Precision() {
    if (!set.precisionKnown) {
      set.precision = Host().GetRealComparisonPrecision(frame.context);
      set.precisionKnown = true;
    }
    return set.precision;
  }
};

// Any other pair of operands or operator, out of the loop.
[[gnu::noinline]] bool Combine(SmallValue& left, const SmallValue& right, uint8_t code, RunState& run) {
  if (left.kind == kValueReal && right.kind == kValueReal && !small_operators::IsBitCode(code)) {
    SmallValue out;
    if (small_operators::RealWithRealAt(left.realValue, right.realValue, code, out, [&run] { return run.Precision(); }) != 0)
      return false;
    left = out;
    return true;
  }
  return ApplySmallOperator(left, right, code, false, run.frame.context);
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
  return Combine(l, r, kCode, run);
}

// The right operand of a binary instruction.
template <uint8_t kForm>
inline const SmallValue* RightOperand(const Instruction& in, SmallValue* regs, RunState& run, SmallValue& scratch) {
  if (kForm == kFormK) return &in.literal;
  if (kForm == kFormR) return &regs[in.reg + 1];
  return ReadVariable(*in.variable, run.frame, scratch) ? &scratch : nullptr;
}

template <uint8_t kForm, uint8_t kCode>
inline bool RunBinary(const Instruction& in, SmallValue* regs, RunState& run) {
  SmallValue scratch;
  const SmallValue* r = RightOperand<kForm>(in, regs, run, scratch);
  return r != nullptr && Apply<kCode>(regs[in.reg], *r, run);
}

[[gnu::noinline]] bool RunOtherBinary(const Instruction& in, SmallValue* regs, RunState& run) {
  const uint8_t form = uint8_t((in.what - kInsBinary) / kOperatorCodes);
  const uint8_t code = uint8_t((in.what - kInsBinary) % kOperatorCodes);
  SmallValue scratch;
  const SmallValue* r = form == kFormK   ? RightOperand<kFormK>(in, regs, run, scratch)
                        : form == kFormR ? RightOperand<kFormR>(in, regs, run, scratch)
                                         : RightOperand<kFormV>(in, regs, run, scratch);
  return r != nullptr && Combine(regs[in.reg], *r, code, run);
}

#define ZK_BINARY_CASES(form)                                                                            \
  case Binary(form, kOpAdd): if (!RunBinary<form, kOpAdd>(*in, regs, run)) return false; break;                   \
  case Binary(form, kOpSubtract): if (!RunBinary<form, kOpSubtract>(*in, regs, run)) return false; break;         \
  case Binary(form, kOpMultiply): if (!RunBinary<form, kOpMultiply>(*in, regs, run)) return false; break;         \
  case Binary(form, kOpDivide): if (!RunBinary<form, kOpDivide>(*in, regs, run)) return false; break;             \
  case Binary(form, kOpIntegerDivide): if (!RunBinary<form, kOpIntegerDivide>(*in, regs, run)) return false; break; \
  case Binary(form, kOpModulo): if (!RunBinary<form, kOpModulo>(*in, regs, run)) return false; break;             \
  case Binary(form, kOpLess): if (!RunBinary<form, kOpLess>(*in, regs, run)) return false; break;                 \
  case Binary(form, kOpGreater): if (!RunBinary<form, kOpGreater>(*in, regs, run)) return false; break;           \
  case Binary(form, kOpEqual): if (!RunBinary<form, kOpEqual>(*in, regs, run)) return false; break;               \
  case Binary(form, kOpNotEqual): if (!RunBinary<form, kOpNotEqual>(*in, regs, run)) return false; break;         \
  case Binary(form, kOpLessOrEqual): if (!RunBinary<form, kOpLessOrEqual>(*in, regs, run)) return false; break;   \
  case Binary(form, kOpGreaterOrEqual): if (!RunBinary<form, kOpGreaterOrEqual>(*in, regs, run)) return false; break;

// Runs code: its value in register 0, or false (nothing done) when an operand or an operator is
// not one the compact form takes or would raise an error.
bool RunCode(const Instruction* in, RunState& run) {
  SmallValue* const regs = run.set.registers.data();
  for (;; ++in) {
    switch (in->what) {
      case kInsEnd:
        return true;
      case kInsLoadK:
        regs[in->reg] = in->literal;
        break;
      case kInsLoadV:
        if (!ReadVariable(*in->variable, run.frame, regs[in->reg])) return false;
        break;
      case kInsLoadElement:
        if (!ReadElement(*in->variable, run.frame, regs[in->reg])) return false;
        break;
      case kInsNegate:
        NegateSmallValue(regs[in->reg]);
        break;
      ZK_BINARY_CASES(kFormK)
      ZK_BINARY_CASES(kFormV)
      ZK_BINARY_CASES(kFormR)
      default:
        if (!RunOtherBinary(*in, regs, run)) return false;
        break;
    }
  }
}

#undef ZK_BINARY_CASES

bool StoreElement(ValueCell& array, int32_t i, const SmallValue& value) {
  uint8_t* e = ElementAddress(array, i);
  if (e == nullptr) return false;
  if (array.Kind() == kValueLongArray && value.kind == kValueLong) std::memcpy(e, &value.longValue, 4);
  else if (array.Kind() == kValueRealArray && value.kind == kValueReal) std::memcpy(e, &value.realValue, 8);
  else return false;
  return true;
}

// Appends the units to the entry's Unicode text, in place when its buffer is its own and large
// enough, else into a new buffer with room to grow. The entry takes a new tag and counts a change.
bool AppendToEntry(VariableEntry& entry, const mosa::VString& text) {
  if (entry.value.Kind() != kValueUnicode) return false;
  mosa::VInlineString& u = entry.value.uni.value;
  const int32_t n = text.GetLength();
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
  if (n > 0) std::memcpy(u.fString + u.fLength, text.GetCPointer(), size_t(n) * sizeof(mosa::UniChar));
  u.fString[length] = 0;
  u.fLength = length;
  u.fTag = NextInlineStringTag();
  if (entry.counter < INT32_MAX) ++entry.counter;
  return true;
}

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
  if (l.expression != nullptr) {
    Assembler value(l.code), index(l.indexCode);
    value.Value(*l.expression, 0);
    value.End();
    if (l.index != nullptr) {
      index.Value(*l.index, 0);
      index.End();
    }
    if (!value.Usable() || !index.Usable()) l.kind = kLineOther;
    const size_t top = size_t(std::max(value.Top(), index.Top())) + 2;
    if (set.registers.size() < top) set.registers.resize(top);
  }
  switch (set.types[size_t(line - 1)]) {
    case kTokenEnd: case kTokenEndIf: case kTokenEndCase: case kTokenComment: l.step = kStepNothing; break;
    case kTokenIf: l.step = l.kind == kLineCondition ? kStepIf : kStepOther; break;
    case kTokenWhile: l.step = l.kind == kLineCondition ? kStepWhile : kStepOther; break;
    case kTokenUntil: l.step = l.kind == kLineCondition ? kStepUntil : kStepOther; break;
    case kTokenElse: l.step = kStepElse; break;
    case kTokenEndWhile: l.step = kStepEndWhile; break;
    case kTokenRepeat: l.step = kStepRepeat; break;
    case kTokenEndFor: l.step = kStepEndFor; break;
    default:
      l.step = l.kind == kLineAssign ? kStepAssign
               : l.kind == kLineAssignElement ? kStepAssignElement
               : l.kind == kLineAppend ? kStepAppend
                                        : kStepOther;
      break;
  }
}


inline Line& PreparedLine(FastLineSet& set, LineInterpreterFrame& frame, int32_t line) {
  Line& l = set.lines[size_t(line - 1)];
  if (!l.prepared) PrepareLine(set, frame, line, l);
  return l;
}

// A statement line: true when it ran, false when nothing was done.
inline bool RunStatement(const Line& l, RunState& run) {
  const SmallValue& value = run.set.registers[0];
  switch (l.kind) {
    case kLineAssign: {
      if (!RunCode(l.code.data(), run)) return false;
      VariableEntry* entry = EntryOf(*l.target, run.frame);
      return entry != nullptr &&
             StoreSmallIntoEntry(*entry, value.kind, value.longValue, value.realValue, value.boolean);
    }
    case kLineAssignElement: {
      if (!RunCode(l.indexCode.data(), run)) return false;
      const SmallValue index = value;
      if (index.kind != kValueLong || index.longValue == -1 || !RunCode(l.code.data(), run)) return false;
      VariableEntry* entry = EntryOf(*l.target, run.frame);
      return entry != nullptr && StoreElement(entry->value, index.longValue, value);
    }
    case kLineAppend: {
      VariableEntry* entry = EntryOf(*l.target, run.frame);
      return entry != nullptr && AppendToEntry(*entry, l.appended);
    }
    default:
      return false;
  }
}

// A condition line: 1 true, 0 false, -1 not handled.
inline int32_t RunCondition(const Line& l, RunState& run) {
  if (l.kind != kLineCondition || !RunCode(l.code.data(), run)) return -1;
  const SmallValue& value = run.set.registers[0];
  if (value.kind != kValueBoolean) return -1;
  return value.boolean != 0 ? 1 : 0;
}

// The frame's result after a condition, as evaluating it leaves it.
inline void SetBooleanResult(LineInterpreterFrame& frame, bool holds) {
  if (frame.result.Kind() != kValueBoolean) {
    ClearValueCell(frame.result);
    frame.result = ValueCell();
    frame.result.SetKind(kValueBoolean);
  }
  frame.result.boolean.value = holds ? 1 : 0;
}

// Other code may have run: entries may have gone, the precision may have changed.
inline void AfterOtherCode(FastLineSet& set) {
  CheckEpoch(set);
  set.precisionKnown = false;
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
  set->registers.resize(1);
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

bool RunFastStatement(FastLineSet& set, LineInterpreterFrame& frame, int32_t line) {
  if (line < 1 || line > int32_t(set.lines.size())) return false;
  AfterOtherCode(set);
  RunState run{set, frame};
  return RunStatement(PreparedLine(set, frame, line), run);
}

int32_t RunFastCondition(FastLineSet& set, LineInterpreterFrame& frame, int32_t line) {
  if (line < 1 || line > int32_t(set.lines.size())) return -1;
  AfterOtherCode(set);
  RunState run{set, frame};
  return RunCondition(PreparedLine(set, frame, line), run);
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
  IEvaluatorHost& host = Host();
  VDBLanguageContext* const cx = frame.context;
  uint8_t noBlock = 0;
  uint8_t& debuggerRequest = frame.block != nullptr ? frame.block->fDebuggerRequest : noBlock;
  const uint32_t count = uint32_t(set.lines.size());
  RunState run{set, frame};
  int32_t l = frame.currentLine;
  // Only other code (lines run the usual way before, other processes during a yield) aborts the
  // context, makes variables go or changes the precision: all are looked at again only after it
  // may have run.
  AfterOtherCode(set);
  bool aborted = host.IsAborted(cx);
  for (bool first = true;; first = false) {
    if (!first) {
      if (host.YieldBeforeLine(cx)) {
        AfterOtherCode(set);
        aborted = host.IsAborted(cx);
        if (LanguageErrorNumber != 0) {
          debuggerRequest = 0;
          return false;
        }
      }
      debuggerRequest = 0;
    }
    const Line& ln = PreparedLine(set, frame, l);
    int32_t next = l + 1;
    bool evaluated = true;  // a statement or a condition ran: the abort check follows
    switch (ln.step) {
      case kStepNothing:
        evaluated = false;
        break;
      case kStepAssign: case kStepAssignElement: case kStepAppend:
        if (!RunStatement(ln, run)) return false;
        break;
      case kStepIf: case kStepWhile: {
        const int32_t holds = RunCondition(ln, run);
        if (holds < 0) return false;
        if (holds == 1) {
          if (ln.step == kStepWhile) loops.emplace_back().line = int16_t(l);
        } else {
          const int32_t target = FastJumpTarget(set, l, ln.step == kStepIf ? kScanIfFalse : kScanWhileFalse);
          if (target == 0) return false;  // the switch scans once
          next = target - 1;
        }
        SetBooleanResult(frame, holds == 1);
        break;
      }
      case kStepUntil: {
        if (loops.empty()) return false;
        const int32_t holds = RunCondition(ln, run);
        if (holds < 0) return false;
        if (holds == 0) next = loops.back().line + 1;
        else loops.pop_back();
        SetBooleanResult(frame, holds == 1);
        break;
      }
      case kStepElse: {
        const int32_t target = FastJumpTarget(set, l, kScanElse);
        if (target == 0) return false;
        next = target - 1;
        evaluated = false;
        break;
      }
      case kStepEndWhile:
        if (loops.empty()) return false;
        next = loops.back().line;
        loops.pop_back();
        evaluated = false;
        break;
      case kStepRepeat:
        loops.emplace_back().line = int16_t(l);
        evaluated = false;
        break;
      case kStepEndFor:
        if (loops.empty() || !EndForInPlace(frame, l, loops)) return false;
        next = frame.currentLine;
        evaluated = false;
        break;
      default:
        return false;
    }
    frame.currentLine = next;
    if (evaluated && (aborted || debuggerRequest != 0)) {
      frame.currentCode = frame.lines[l - 1];
      frame.position = 0;
      CheckAfterStatement(frame);
      if (LanguageErrorNumber != 0) {
        line = l;
        return true;
      }
    }
    if (uint32_t(next - 1) >= count) {
      line = l;
      return true;
    }
    l = next;
  }
}
