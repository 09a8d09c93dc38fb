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
  int32_t variable = -1;
  int32_t sub = -1;  // the index expression of an element, the expression of a group
  SmallValue literal;
};

struct Expression {
  std::vector<Node> nodes;
};

enum : uint8_t { kLineOther, kLineAssign, kLineAssignElement, kLineCondition, kLineAppend };

struct Line {
  bool prepared = false;
  uint8_t kind = kLineOther;
  int32_t target = -1;
  int32_t index = -1;       // the element's index expression
  int32_t expression = -1;  // the value or the condition
  mosa::VString appended;   // the text a kLineAppend line appends
};

constexpr int32_t kScanKinds = 5;

}  // namespace

class FastLineSet {
 public:
  std::vector<uint8_t> types;
  std::vector<int32_t> jumps;
  std::vector<Variable> variables;
  std::vector<Expression> expressions;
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

  int32_t VariableOf(const TokenItem& item) {
    uint8_t scope = ScopeOfItem(item.Type());
    if (scope == kScopeLocal && fSet.compiled) return -1;
    const uint8_t* name = item.Name();
    if (name[0] == 0 || name[0] > kTokenNameMax) return -1;
    for (size_t i = 0; i < fSet.variables.size(); ++i) {
      const Variable& v = fSet.variables[i];
      if (v.scope == scope && v.owner == item.Owner() && std::memcmp(v.name, name, size_t(name[0]) + 1) == 0)
        return int32_t(i);
    }
    Variable v;
    v.scope = scope;
    std::memcpy(v.name, name, size_t(name[0]) + 1);
    v.owner = item.Owner();
    fSet.variables.push_back(v);
    return int32_t(fSet.variables.size() - 1);
  }

  // An expression from position to the terminator wanted (read too): its index, -1 when the
  // compact form does not take it.
  int32_t ExpressionAt(size_t& position, uint8_t wanted) {
    Expression e;
    bool operandExpected = true, negate = false;
    uint8_t pending = kOpMultiply;
    for (;;) {
      const TokenItem& item = At(position++);
      const uint8_t t = item.Type();
      Node node;
      if (IsTerminator(t)) {
        if (t != wanted || e.nodes.empty()) return -1;
        break;
      }
      if (t == kTokenOperator) {
        if (!operandExpected) {
          pending = item.OperatorCode();
          operandExpected = true;
        } else if (item.OperatorCode() == kOpSubtract) {
          negate = !negate;
        } else if (item.OperatorCode() != kOpMultiply) {
          return -1;
        }
        continue;
      }
      if (t == kTokenOpenParen) {
        node.what = kNodeGroup;
        node.sub = ExpressionAt(position, kTokenCloseParen);
        if (node.sub < 0) return -1;
      } else if (t == kTokenLiteral) {
        node.what = kNodeLiteral;
        ValueCell cell;
        if (!GetTokenLiteral(item, cell)) return -1;
        if (cell.Kind() == kValueLong) {
          node.literal.kind = kValueLong;
          node.literal.longValue = cell.longint.value;
        } else if (cell.Kind() == kValueReal) {
          node.literal.kind = kValueReal;
          node.literal.realValue = cell.real.value;
        } else {
          return -1;
        }
      } else if (IsVariableItem(t)) {
        node.variable = VariableOf(item);
        if (node.variable < 0) return -1;
        node.what = kNodeVariable;
        if (At(position).Type() == kTokenOpenBrace) {
          ++position;
          node.what = kNodeElement;
          node.sub = ExpressionAt(position, kTokenCloseBrace);
          if (node.sub < 0 || At(position).Type() == kTokenOpenBrace) return -1;
        }
      } else {
        return -1;
      }
      node.op = pending;
      node.negate = negate;
      pending = kOpMultiply;
      negate = false;
      operandExpected = false;
      e.nodes.push_back(node);
    }
    fSet.expressions.push_back(std::move(e));
    return int32_t(fSet.expressions.size() - 1);
  }

  void CompileLine(Line& line) {
    const uint8_t first = At(0).Type();
    if (first == kTokenIf || first == kTokenWhile || first == kTokenUntil || first == kTokenCaseBranch) {
      if (std::any_of(fItems.begin() + 1, fItems.end(), [](const TokenItem& i) { return IsControlFlowItem(i.Type()); }))
        return;
      size_t position = 1;
      line.expression = ExpressionAt(position, kTokenEnd);
      if (line.expression >= 0) line.kind = kLineCondition;
      return;
    }
    if (!IsVariableItem(first)) return;
    for (const TokenItem& i : fItems)
      if (IsControlFlowItem(i.Type())) return;
    line.target = VariableOf(At(0));
    if (line.target < 0) return;
    size_t position = 1;
    if (At(position).Type() == kTokenOpenBrace) {
      ++position;
      line.index = ExpressionAt(position, kTokenCloseBrace);
      if (line.index < 0 || At(position).Type() == kTokenOpenBrace) return;
    }
    if (At(position++).Type() != kTokenAssign) return;
    if (line.index < 0 && fSet.unicode && CompileAppend(line, position)) return;
    line.expression = ExpressionAt(position, kTokenEnd);
    if (line.expression >= 0) line.kind = line.index >= 0 ? kLineAssignElement : kLineAssign;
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

bool EvaluateExpression(FastLineSet& set, int32_t index, LineInterpreterFrame& frame, SmallValue& out);

bool ReadElement(const ValueCell& array, int32_t i, SmallValue& out) {
  if (i < 0 || i > array.array.count || array.array.block == nullptr) return false;
  const uint8_t* e = ArrayElementAddress(array, i);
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

bool ReadEntry(const VariableEntry& entry, SmallValue& out) {
  const ValueCell& v = entry.value;
  switch (v.Kind()) {
    case kValueLong: out.kind = kValueLong; out.longValue = v.longint.value; return true;
    case kValueReal: out.kind = kValueReal; out.realValue = v.real.value; return true;
    case kValueBoolean: out.kind = kValueBoolean; out.boolean = v.boolean.value; return true;
    default: return false;
  }
}

// The index of an element as the evaluator takes it: a long integer other than -1.
bool IndexOf(FastLineSet& set, int32_t expression, LineInterpreterFrame& frame, int32_t& index) {
  SmallValue v;
  if (!EvaluateExpression(set, expression, frame, v) || v.kind != kValueLong || v.longValue == -1) return false;
  index = v.longValue;
  return true;
}

VariableEntry* EntryOf(FastLineSet& set, int32_t variable, LineInterpreterFrame& frame) {
  Variable& v = set.variables[size_t(variable)];
  return ResolveFastVariable(v.slot, frame, v.scope, v.name, v.owner);
}

bool OperandOf(FastLineSet& set, const Node& node, LineInterpreterFrame& frame, SmallValue& out) {
  switch (node.what) {
    case kNodeLiteral:
      out = node.literal;
      return true;
    case kNodeGroup:
      return EvaluateExpression(set, node.sub, frame, out);
    case kNodeVariable: {
      VariableEntry* entry = EntryOf(set, node.variable, frame);
      return entry != nullptr && ReadEntry(*entry, out);
    }
    case kNodeElement: {
      int32_t index = 0;
      if (!IndexOf(set, node.sub, frame, index)) return false;
      VariableEntry* entry = EntryOf(set, node.variable, frame);
      return entry != nullptr && ReadElement(entry->value, index, out);
    }
    default:
      return false;
  }
}

bool EvaluateExpression(FastLineSet& set, int32_t index, LineInterpreterFrame& frame, SmallValue& out) {
  const Expression& e = set.expressions[size_t(index)];
  const Node* node = e.nodes.data();
  const Node* end = node + e.nodes.size();
  if (!OperandOf(set, *node, frame, out)) return false;
  if (node->negate) NegateSmallValue(out);
  for (++node; node != end; ++node) {
    SmallValue operand;
    if (!OperandOf(set, *node, frame, operand)) return false;
    if (!ApplySmallOperator(out, operand, node->op, node->negate, ContextOf(frame))) return false;
  }
  return true;
}

bool StoreElement(ValueCell& array, int32_t i, const SmallValue& value) {
  if (i < 0 || i > array.array.count || array.array.block == nullptr) return false;
  uint8_t* e = nullptr;
  if (array.Kind() == kValueLongArray && value.kind == kValueLong) {
    e = ArrayElementAddress(array, i);
    if (e != nullptr) std::memcpy(e, &value.longValue, 4);
  } else if (array.Kind() == kValueRealArray && value.kind == kValueReal) {
    e = ArrayElementAddress(array, i);
    if (e != nullptr) std::memcpy(e, &value.realValue, 8);
  }
  return e != nullptr;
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

VariableEntry* ResolveFastVariable(FastVariableSlot& slot, LineInterpreterFrame& frame, uint8_t scope,
                                   const uint8_t* name, int32_t owner) {
  const uint64_t now = VariableEntriesEpoch();
  if (slot.entry == nullptr || slot.epoch != now) {
    slot.entry = Host().FindVariableEntry(frame.context, scope, name, owner);
    slot.epoch = now;
  }
  return slot.entry;
}

bool StoreSmallIntoEntry(VariableEntry& entry, uint8_t kind, int32_t longValue, double realValue, uint8_t boolean) {
  ValueCell& cell = entry.value;
  const uint8_t held = cell.Kind();
  if (held != kValueLong && held != kValueReal && held != kValueBoolean) return false;
  if (kind != kValueLong && kind != kValueReal && kind != kValueBoolean) return false;
  if (held != kind && (entry.flags & kVariableDeclared) != 0) return false;
  bool changed = held != kind;
  if (held != kind) {
    cell = ValueCell();
    cell.SetKind(kind);
  }
  switch (kind) {
    case kValueLong:
      changed = changed || cell.longint.value != longValue;
      cell.longint.value = longValue;
      break;
    case kValueReal:
      changed = changed || !(cell.real.value == realValue);
      cell.real.value = realValue;
      break;
    default:
      changed = changed || cell.boolean.value != boolean;
      cell.boolean.value = boolean;
      break;
  }
  cell.raw[1] = 0;
  if (changed && entry.counter < INT32_MAX) ++entry.counter;
  return true;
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

uint8_t FastFirstType(const FastLineSet& lines, int32_t line) {
  return line >= 1 && line <= int32_t(lines.types.size()) ? lines.types[size_t(line - 1)] : uint8_t(kTokenEnd);
}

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
      if (!EvaluateExpression(set, l.expression, frame, value)) return false;
      VariableEntry* entry = EntryOf(set, l.target, frame);
      return entry != nullptr &&
             StoreSmallIntoEntry(*entry, value.kind, value.longValue, value.realValue, value.boolean);
    }
    case kLineAssignElement: {
      int32_t index = 0;
      SmallValue value;
      if (!IndexOf(set, l.index, frame, index) || !EvaluateExpression(set, l.expression, frame, value)) return false;
      VariableEntry* entry = EntryOf(set, l.target, frame);
      return entry != nullptr && StoreElement(entry->value, index, value);
    }
    case kLineAppend: {
      VariableEntry* entry = EntryOf(set, l.target, frame);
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
  if (!EvaluateExpression(set, l.expression, frame, value) || value.kind != kValueBoolean) return -1;
  return value.boolean != 0 ? 1 : 0;
}
