// The lines of one method run prepared once, and their compact form.
#include "language/values/eval/FastLines.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "language/values/ArrayValues.h"
#include "language/values/ValueText.h"
#include "language/values/VariableTables.h"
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

struct Variable {
  uint8_t scope = kScopeProcess;
  uint8_t name[32] = {};
  int32_t owner = 0;
  FastVariableSlot slot;
};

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

enum : uint8_t { kLineOther, kLineAssign, kLineAssignElement, kLineCondition, kLineAppend };

struct Line {
  bool prepared = false;
  uint8_t kind = kLineOther;
  Variable* target = nullptr;
  const Expression* index = nullptr;       // the element's index expression
  const Expression* expression = nullptr;  // the value or the condition
  mosa::VString appended;   // the text a kLineAppend line appends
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
  bool unicode = false;
  bool compiled = false;  // locals may not be read (a compiled database)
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

// ---- Running

VDBLanguageContext* ContextOf(LineInterpreterFrame& frame) { return frame.context; }

bool EvaluateExpression(const Expression& e, LineInterpreterFrame& frame, SmallValue& out);

// The element of a long integer or real array (laid out from byte 0 of its block, 4 and 8
// bytes each); null for any other kind, an index out of range or no block.
inline uint8_t* ElementAddress(const ValueCell& array, int32_t i) {
  const uint8_t kind = array.Kind();
  if ((kind != kValueLongArray && kind != kValueRealArray) || i < 0 || i > array.array.count ||
      array.array.block == nullptr || *array.array.block == nullptr)
    return nullptr;
  return reinterpret_cast<uint8_t*>(*array.array.block) + size_t(i) * (kind == kValueLongArray ? 4u : 8u);
}

bool ReadElement(const ValueCell& array, int32_t i, SmallValue& out) {
  const uint8_t* e = ElementAddress(array, i);
  if (e == nullptr) return false;
  switch (array.Kind()) {
    case kValueLongArray: {
      int32_t v;
      std::memcpy(&v, e, 4);
      out.kind = kValueLong;
      out.longValue = v;
      return true;
    }
    case kValueRealArray: {
      double v;
      std::memcpy(&v, e, 8);
      out.kind = kValueReal;
      out.realValue = v;
      return true;
    }
    default:
      return false;
  }
}

// Any other pair of operands, out of the evaluator's loop.
[[gnu::noinline]] bool Combine(SmallValue& left, SmallValue right, uint8_t code, bool negate, VDBLanguageContext* cx) {
  return ApplySmallOperator(left, right, code, negate, cx);
}

inline bool ReadEntry(const VariableEntry& entry, SmallValue& out) {
  const ValueCell& v = entry.value;
  switch (v.Kind()) {
    case kValueLong: out.kind = kValueLong; out.longValue = v.longint.value; return true;
    case kValueReal: out.kind = kValueReal; out.realValue = v.real.value; return true;
    case kValueBoolean: out.kind = kValueBoolean; out.boolean = v.boolean.value; return true;
    default: return false;
  }
}

// The index of an element as the evaluator takes it: a long integer other than -1.
inline bool IndexOf(const Expression& e, LineInterpreterFrame& frame, int32_t& index) {
  SmallValue v;
  if (!EvaluateExpression(e, frame, v) || v.kind != kValueLong || v.longValue == -1) return false;
  index = v.longValue;
  return true;
}

inline VariableEntry* EntryOf(Variable& v, LineInterpreterFrame& frame) {
  return ResolveFastVariable(v.slot, frame, v.scope, v.name, v.owner);
}

inline bool OperandOf(const Node& node, LineInterpreterFrame& frame, SmallValue& out) {
  switch (node.what) {
    case kNodeVariable: {
      VariableEntry* entry = EntryOf(*node.variable, frame);
      return entry != nullptr && ReadEntry(*entry, out);
    }
    case kNodeLiteral:
      out = node.literal;
      return true;
    case kNodeElement: {
      int32_t index = 0;
      if (!IndexOf(*node.sub, frame, index)) return false;
      VariableEntry* entry = EntryOf(*node.variable, frame);
      return entry != nullptr && ReadElement(entry->value, index, out);
    }
    case kNodeGroup:
      return EvaluateExpression(*node.sub, frame, out);
    default:
      return false;
  }
}

bool EvaluateMany(const Expression& e, LineInterpreterFrame& frame, SmallValue& out);

// An expression of one operand is that operand (negated when a minus came before it).
inline bool EvaluateExpression(const Expression& e, LineInterpreterFrame& frame, SmallValue& out) {
  if (e.nodes.size() != 1) return EvaluateMany(e, frame, out);
  const Node& node = e.nodes.front();
  if (!OperandOf(node, frame, out)) return false;
  if (node.negate) NegateSmallValue(out);
  return true;
}

bool EvaluateMany(const Expression& e, LineInterpreterFrame& frame, SmallValue& out) {
  const Node* node = e.nodes.data();
  const Node* end = node + e.nodes.size();
  if (!OperandOf(*node, frame, out)) return false;
  if (node->negate) NegateSmallValue(out);
  for (++node; node != end; ++node) {
    SmallValue operand;
    if (!OperandOf(*node, frame, operand)) return false;
    if (!node->negate && out.kind == operand.kind) {
      if (out.kind == kValueLong && small_operators::FrequentLongOperator(out, operand.longValue, node->op)) continue;
      if (out.kind == kValueReal && small_operators::FrequentRealOperator(out, operand.realValue, node->op)) continue;
    }
    if (!Combine(out, operand, node->op, node->negate, ContextOf(frame))) return false;
  }
  return true;
}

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
}

inline const Line& PreparedLine(FastLineSet& set, LineInterpreterFrame& frame, int32_t line) {
  Line& l = set.lines[size_t(line - 1)];
  if (!l.prepared) PrepareLine(set, frame, line, l);
  return l;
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
  const int32_t count = std::max<int32_t>(frame.lineCount, 0);
  set->types.assign(size_t(count), kTokenEnd);
  set->jumps.assign(size_t(count) * kScanKinds, 0);
  set->lines.resize(size_t(count));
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
  const Line& l = PreparedLine(set, frame, line);
  switch (l.kind) {
    case kLineAssign: {
      SmallValue value;
      if (!EvaluateExpression(*l.expression, frame, value)) return false;
      VariableEntry* entry = EntryOf(*l.target, frame);
      return entry != nullptr &&
             StoreSmallIntoEntry(*entry, value.kind, value.longValue, value.realValue, value.boolean);
    }
    case kLineAssignElement: {
      int32_t index = 0;
      SmallValue value;
      if (!IndexOf(*l.index, frame, index) || !EvaluateExpression(*l.expression, frame, value)) return false;
      VariableEntry* entry = EntryOf(*l.target, frame);
      return entry != nullptr && StoreElement(entry->value, index, value);
    }
    case kLineAppend: {
      VariableEntry* entry = EntryOf(*l.target, frame);
      return entry != nullptr && AppendToEntry(*entry, l.appended);
    }
    default:
      return false;
  }
}

int32_t RunFastCondition(FastLineSet& set, LineInterpreterFrame& frame, int32_t line) {
  if (line < 1 || line > int32_t(set.lines.size())) return -1;
  const Line& l = PreparedLine(set, frame, line);
  if (l.kind != kLineCondition) return -1;
  SmallValue value;
  if (!EvaluateExpression(*l.expression, frame, value) || value.kind != kValueBoolean) return -1;
  return value.boolean != 0 ? 1 : 0;
}
