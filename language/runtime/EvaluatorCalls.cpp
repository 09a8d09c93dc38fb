#include "language/runtime/EvaluatorCalls.h"

#include <cstring>
#include <memory>

#include "language/runtime/CommandDispatcher.h"
#include "language/runtime/InterpretedContext.h"
#include "language/runtime/LanguageContexts.h"
#include "language/runtime/MethodExecution.h"
#include "language/runtime/PluginCalls.h"
#include "language/values/ArrayValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/FastLines.h"
#include "language/values/eval/LineInterpreter.h"
#include "language/values/eval/Operators.h"

namespace {

CommandSyntaxProvider gSyntaxProvider = nullptr;

constexpr int32_t kMaxSlots = 130;
constexpr int16_t kErrNoOpenParen = 1;
constexpr int16_t kErrSeparatorExpected = 24;
constexpr int16_t kErrCloseParenExpected = 58;
constexpr int16_t kErrWrongParameterKind = 59;

bool IsVariableItemType(uint8_t t) {
  return t == kTokenProcessVariable || t == kTokenLocalVariable || t == kTokenInterprocessVariable;
}

// The operator code that kinds 20 to 32 ask for (30 takes 4 or 5).
bool OperatorMatches(uint8_t kind, uint8_t code) {
  switch (kind) {
    case 20: return code == 3;
    case 21: return code == 5;
    case 22: return code == 4;
    case 23: return code == 12;
    case 24: return code == 11;
    case 25: return code == 7;
    case 26: return code == 8;
    case 27: return code == 9;
    case 28: return code == 6;
    case 29: return code == 13;
    case 30: return code == 4 || code == 5;
    case 32: return code == 17;
    default: return false;
  }
}

void ToReal(ValueCell& value) {
  double d = 0;
  switch (value.Kind()) {
    case kValueLong: case kValueTime: d = value.longint.value; break;
    case kValueLong8: d = double(value.long8.value); break;
    case kValueInteger: d = value.integer.value; break;
    default: return;
  }
  value = ValueCell();
  value.SetKind(kValueReal);
  value.real.value = d;
}

// Tests a value against kinds 1 to 10, converting it in place.
bool AcceptValue(uint8_t kind, ValueCell& value) {
  uint8_t k = value.Kind();
  switch (kind) {
    case 1:
      if (k == kValueReal || k == kValueLong) return true;
      if (k == kValueTime || k == kValueLong8) {
        ToReal(value);
        return true;
      }
      return false;
    case 2:
      if (k == kValueReal) return true;
      if (k == kValueLong || k == kValueTime || k == kValueLong8) {
        ToReal(value);
        return true;
      }
      return false;
    case 3: case 4: return IsTextValueKind(k);
    case 5: return k == kValueDate;
    case 6: return k == kValueBoolean;
    case 7: return k == kValueTime;
    case 8: return k == kValuePointer;
    case 9: return true;
    case 10: return k != kValueUndefined;
    default: return false;
  }
}

// Tests a plain reference item against kinds 11 to 19.
bool AcceptReference(uint8_t kind, const TokenItem& item) {
  uint8_t t = item.Type();
  bool variable = IsVariableItemType(t);
  bool field = t == kTokenField && item.Field() != 0;
  bool parameter = t == kTokenParameter;
  switch (kind) {
    case 11: return variable;
    case 12: return field;
    case 13: return variable || field;
    case 14: return t == kTokenField && (item.Field() == 0 || item.Table() != 0);
    case 15: return t == kTokenField && item.Field() == 0 && item.Table() != 0;
    case 16: return parameter;
    case 17: return t == kTokenField;
    case 18: return variable || field || parameter;
    case 19: return variable || parameter;
    default: return false;
  }
}

class CommandParameters {
 public:
  ~CommandParameters() {
    for (ValueCell* cell : fOwned) {
      if (GetAccessMark(*cell) == kParameterValue) ClearValueCell(*cell);
      delete cell;
    }
  }
  void AddValue(ValueCell& value) {
    auto* cell = new ValueCell(value);
    value.MarkUndefined();
    SetAccessMark(*cell, kParameterValue);
    fOwned.push_back(cell);
    fSlots.push_back(cell);
  }
  void AddReference(const TokenItem& item) {
    auto* cell = new ValueCell();
    TokenItem unpacked = item;
    if (item.Type() == kTokenLocalVariable || item.Type() == kTokenInterprocessVariable) {
      // Variables travel as type 9 with their scope byte.
      unpacked.SetScope(item.Type() == kTokenLocalVariable ? kScopeLocal : kScopeInterprocess);
      unpacked.SetType(kTokenProcessVariable);
    }
    std::memcpy(cell->raw, unpacked.bytes, sizeof unpacked.bytes);
    SetAccessMark(*cell, kParameterReference);
    fOwned.push_back(cell);
    fSlots.push_back(cell);
  }
  void AddRest(TokenizedCode code, int16_t position) {
    fSlots.push_back(reinterpret_cast<ValueCell*>(code));
    fSlots.push_back(reinterpret_cast<ValueCell*>(intptr_t(position)));
    fSlots.push_back(nullptr);
  }
  int32_t Count() const { return int32_t(fSlots.size()); }
  ValueCell** Slots() { return fSlots.data(); }

 private:
  std::vector<ValueCell*> fOwned;
  std::vector<ValueCell*> fSlots;
};

bool AssertionEnabled(calcblock* block) {
  VDBLanguageContext* context = block != nullptr ? block->GetContext() : nullptr;
  if (context == nullptr) return false;
  if (context->GetCodeOption() != 0) return true;
  VDBLanguageContext* outer = context->GetParent();
  return outer != nullptr && outer->GetCodeOption() != 0;
}

}  // namespace

void SetCommandSyntaxProvider(CommandSyntaxProvider provider) { gSyntaxProvider = provider; }

void CallBuiltinCommand(int32_t number, ValueCell* result, calcblock* block, calculLink& link) {
  if (number == kCommandAssert && !AssertionEnabled(block)) return;
  const std::vector<CommandSyntaxState>* states = gSyntaxProvider != nullptr ? gSyntaxProvider(number) : nullptr;
  int16_t listPosition = link.position;
  CommandParameters parameters;
  if (states != nullptr && !states->empty()) {
    int32_t stateCount = int32_t(states->size());
    TokenItem item;
    PeekEvalItem(item, link);
    bool opened = item.Type() == kTokenOpenParen;
    if (opened) {
      ReadEvalItem(item, link);
    } else if ((*states)[0].kind != 0) {
      RaiseEvalSyntaxError(kErrNoOpenParen, &link);
      return;
    }
    if (opened) {
      int32_t s = 1;
      bool listClosed = false;
      bool haveValue = false;
      bool lastRejected = false;
      ValueCell value;
      int16_t beforeValue = link.position;
      while (s >= 1 && s <= stateCount && LanguageErrorNumber == 0) {
        const CommandSyntaxState& state = (*states)[size_t(s - 1)];
        bool done = false;
        bool closed = false;
        bool ok = false;
        if (parameters.Count() <= 127) {
          uint8_t kind = state.kind;
          if (kind == 0) {
            done = true;
            closed = s >= 2;
            ok = true;
          } else if (listClosed) {
            closed = true;
          } else if (kind == 31) {
            parameters.AddRest(link.code, link.position);
            done = closed = true;
            ok = true;
          } else {
            if (!haveValue) link.endedBySemicolon = link.endedByCloseParen = 0;
            if (kind >= 11 && kind != 31) {
              if (haveValue) link.position = beforeValue;
              int16_t start = link.position;
              TokenItem ref;
              ReadEvalItem(ref, link);
              bool accepted = kind >= 20 ? ref.Type() == kTokenOperator && OperatorMatches(kind, ref.OperatorCode())
                                         : AcceptReference(kind, ref);
              TokenItem next;
              PeekEvalItem(next, link);
              if (accepted && kind < 20 && next.Type() != kTokenSeparator && next.Type() != kTokenCloseParen) {
                accepted = false;  // an indexed or computed designation is not a plain reference
              }
              if (accepted) {
                if (haveValue) {
                  ClearValueCell(value);
                  haveValue = false;
                }
                if (next.Type() == kTokenSeparator || next.Type() == kTokenCloseParen) {
                  ReadEvalItem(next, link);
                  done = next.Type() == kTokenSeparator;
                  closed = next.Type() == kTokenCloseParen;
                }
                parameters.AddReference(ref);
                ok = true;
              } else {
                link.position = start;
              }
            } else {
              if (!haveValue) {
                beforeValue = link.position;
                EvaluateExpression(value, link, false);
                haveValue = LanguageErrorNumber == 0;
              }
              if (haveValue && AcceptValue(kind, value)) {
                haveValue = false;
                done = link.endedBySemicolon != 0;
                closed = link.endedByCloseParen != 0;
                parameters.AddValue(value);
                ok = true;
              }
            }
          }
        }
        int32_t next;
        bool failed = !ok;
        lastRejected = failed && !closed;
        if (ok) {
          if (state.mode == 1) next = state.nextA == -1 ? s : state.nextA;
          else if (state.mode == 2 || state.mode == 3) next = state.nextB;
          else next = state.nextA;
          if (closed) listClosed = true;
        } else {
          if (LanguageErrorNumber != 0) break;
          if (state.alternative > 0) {
            next = state.alternative;
          } else if (state.optional != 0) {
            next = state.mode == 3 ? s + 1 : state.mode == 2 ? state.nextB : state.nextA;
            if (next == -1) {
              if (!(listClosed || closed)) RaiseEvalSyntaxError(kErrWrongParameterKind, &link);
              break;
            }
          } else if (state.mode == 2) {
            next = state.nextA;
          } else if (state.mode == 1) {
            next = state.nextB;
          } else if (state.mode == 3) {
            next = s + 1;
          } else {
            RaiseEvalSyntaxError(kErrWrongParameterKind, &link);
            break;
          }
        }
        if (state.separatorRequired != 0 && !done && !closed && !failed) {
          RaiseEvalSyntaxError(next == -1 ? kErrCloseParenExpected : kErrSeparatorExpected, &link);
          break;
        }
        s = next;
      }
      if (haveValue) ClearValueCell(value);
      // The syntax ended, or a repeat group stopped matching, before the list's ")": the rest
      // of the list would otherwise be dropped without a word.
      if (LanguageErrorNumber == 0 && !listClosed)
        RaiseEvalSyntaxError(lastRejected ? kErrWrongParameterKind : kErrCloseParenExpected, &link);
    }
  }
  if (LanguageErrorNumber != 0) return;
  CommandCallBlock call;
  call.result = result;
  call.block = block;
  call.parameters = parameters.Slots();
  call.count = parameters.Count();
  call.number = number;
  call.position = listPosition;
  LanguageErrorNumber = int16_t(ExecuteCommand(call));
}

namespace {

// The process's pool of parameter cells for a call made over the block (null: none).
VDBLanguageContext_interpreted* CallPoolOf(VDBLanguageContext* context) {
  VDBLanguageContext* interpreted = context != nullptr ? context->GetInterpretedContext() : nullptr;
  return interpreted != nullptr ? interpreted->AsInterpretedContext() : nullptr;
}

// After a call: releases parameters 1..count of cells and hands the result (cells[0]) over to
// result (or releases it).
void FinishCall(int32_t count, std::vector<ValueCell>& cells, ValueCell* result) {
  for (int32_t i = 1; i <= count; ++i) {
    ClearValueCell(cells[size_t(i)]);
    cells[size_t(i)] = ValueCell();
  }
  if (result != nullptr) {
    *result = cells[0];
    SetAccessMark(*result, 0);
  } else {
    ClearValueCell(cells[0]);
  }
  cells[0] = ValueCell();
}

// Runs the method with parameters 1..count of cells, then FinishCall.
int16_t RunCalledMethod(VDBLanguageContext* context, const uint8_t* name, int32_t count, std::vector<ValueCell>& cells,
                        calcblock* block, ValueCell* result) {
  const int16_t answer =
      ExecuteProjectMethodByItemName(context, name, count, cells.data(), block != nullptr ? block->fDefaultTable : nullptr,
                                     block != nullptr ? block->GetOwnFormContext() : nullptr,
                                     block != nullptr ? block->fTableNumber : int16_t(0),
                                     block != nullptr ? block->fEventCode : 0);
  FinishCall(count, cells, result);
  return answer;
}

VDBLanguageContext* CallingContext(calcblock* block) {
  VDBLanguageContext* context = block != nullptr ? block->GetContext() : nullptr;
  if (context != nullptr && context->GetParent() != nullptr) context = context->GetParent();
  return context;
}

// A pooled cell made undefined again, every byte 0 (its value released).
inline void ResetPooledCell(ValueCell& cell) {
  if (IsSmallCellClean(cell)) {
    std::memset(cell.raw, 0, 16);
    cell.raw[0] = kValueUndefined;
    return;
  }
  ClearValueCell(cell);
  cell = ValueCell();
}

// The compact lines' calls: parameters that are long integers, reals or booleans. The pool's
// cells are undefined with every byte 0, and given back so.
int16_t CallProjectMethodWithSmallValues(LineInterpreterFrame& frame, const uint8_t* name,
                                         const SmallValue* parameters, int32_t count, SmallValue& value,
                                         ValueCell& result) {
  VDBLanguageContext* context = CallingContext(frame.block);
  VDBLanguageContext_interpreted* pool = CallPoolOf(context);
  std::vector<ValueCell> own;
  std::vector<ValueCell>& cells = pool != nullptr ? *pool->TakeParameterCells(count) : own;
  if (pool == nullptr) own.resize(size_t(count) + 2);
  for (int32_t i = 1; i <= count; ++i) {
    ValueCell& cell = cells[size_t(i)];
    const SmallValue& p = parameters[i - 1];
    cell.SetKind(p.kind);
    switch (p.kind) {
      case kValueLong: cell.longint.value = p.longValue; break;
      case kValueReal: cell.real.value = p.realValue; break;
      default: cell.boolean.value = p.boolean; break;
    }
    SetAccessMark(cell, kParameterValue);
  }
  calcblock* block = frame.block;
  const int16_t answer = ExecuteProjectMethodByItemName(
      context, name, count, cells.data(), block != nullptr ? block->fDefaultTable : nullptr,
      block != nullptr ? block->GetOwnFormContext() : nullptr, block != nullptr ? block->fTableNumber : int16_t(0),
      block != nullptr ? block->fEventCode : 0);
  for (int32_t i = 1; i <= count; ++i) ResetPooledCell(cells[size_t(i)]);
  ValueCell& returned = cells[0];
  value.kind = kValueUndefined;
  if (answer == 0) {
    switch (returned.Kind()) {
      case kValueLong: value.kind = kValueLong; value.longValue = returned.longint.value; break;
      case kValueReal: value.kind = kValueReal; value.realValue = returned.real.value; break;
      case kValueBoolean: value.kind = kValueBoolean; value.boolean = returned.boolean.value; break;
      default: break;
    }
  }
  if (value.kind == kValueUndefined) {
    result = returned;
    SetAccessMark(result, 0);
    returned.MarkUndefined();
  }
  ResetPooledCell(returned);
  if (pool != nullptr) pool->GiveBackParameterCells(&cells);
  return answer;
}

}  // namespace

void InstallFastMethodCalls() { SetFastMethodCaller(&CallProjectMethodWithSmallValues, &CallFromEvaluator); }

int16_t CallProjectMethod(const TokenItem& item, ValueCell* result, calculLink& link) {
  if (result != nullptr) {
    ClearValueCell(*result);
    *result = ValueCell();
  }
  VDBLanguageContext* context = CallingContext(link.block);
  // The parameter cells come from the process's pool when it has one.
  VDBLanguageContext_interpreted* pool = CallPoolOf(context);
  std::vector<ValueCell> own;
  std::vector<ValueCell>& cells = pool != nullptr ? *pool->TakeParameterCells(0) : own;
  if (pool == nullptr) own.resize(21);
  int32_t count = 0;
  TokenItem next;
  PeekEvalItem(next, link);
  if (next.Type() == kTokenOpenParen) {
    ReadEvalItem(next, link);
    do {
      if (count + 1 >= int32_t(cells.size())) cells.resize(cells.size() + 20);
      ++count;
      EvaluateExpression(cells[size_t(count)], link, false);
      SetAccessMark(cells[size_t(count)], kParameterValue);
    } while (LanguageErrorNumber == 0 && link.endedBySemicolon != 0);
  }
  int16_t answer = LanguageErrorNumber;
  if (answer != 0) {
    FinishCall(count, cells, result);
  } else if (TakeMadeCall(link, answer, cells[0])) {
    // A call the compact lines already made in this line: its answer and result, not a second run.
    FinishCall(count, cells, result);
  } else {
    answer = RunCalledMethod(context, item.Name(), count, cells, link.block, result);
  }
  if (pool != nullptr) pool->GiveBackParameterCells(&cells);
  return answer;
}

int16_t CallFromEvaluator(calculLink& link, const TokenItem& item, ValueCell* result) {
  switch (item.Type()) {
    case kTokenCommand:
      CallBuiltinCommand(item.Number(), result, link.block, link);
      return LanguageErrorNumber;
    case kTokenMethodCall:
      return CallProjectMethod(item, result, link);
    case kTokenPluginCommand:
      CallPluginFromEvaluator(link, item, result);
      return LanguageErrorNumber;
    default:
      RaiseEvalSyntaxError(kErrPluginCommandNotFound, &link);
      return LanguageErrorNumber;
  }
}
