// The expression evaluator.
#include "language/values/eval/Evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/base/system/Alerts.h"
#include "core/base/values/RealConversion.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/LanguageErrors.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/EvaluatorHost.h"
#include "language/values/eval/LineInterpreter.h"
#include "language/values/eval/Operators.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/graphics/VPicture.h"
#include "platform/mosa/ipc/VTask.h"

int16_t LanguageErrorNumber = 0;

namespace {

EvaluatorCallHandler gCallHandler = nullptr;
EvaluatorConstantHandler gConstantHandler = nullptr;

bool IsControlFlowItem(uint8_t t) { return (t >= kTokenWhile && t <= kTokenEndCase) || (t >= kTokenFor && t <= kTokenUntil); }
bool IsVariableItem(uint8_t t) {
  return t == kTokenProcessVariable || t == kTokenLocalVariable || t == kTokenInterprocessVariable;
}
uint8_t ScopeOfItem(uint8_t t) {
  return t == kTokenLocalVariable ? kScopeLocal : t == kTokenInterprocessVariable ? kScopeInterprocess : kScopeProcess;
}
bool IsIndexKind(uint8_t k) { return k == kValueReal || k == kValueLong || k == kValueLong8; }
bool IsArrayOrBlob(uint8_t k) { return IsArrayValueKind(k) || k == kValueBlob; }

void SetRealCell(ValueCell& c, double v) {
  c = ValueCell();
  c.SetKind(kValueReal);
  c.real.value = v;
}
void SetLongCell(ValueCell& c, int32_t v) {
  c = ValueCell();
  c.SetKind(kValueLong);
  c.longint.value = v;
}

IEvaluatorHost& Host() { return GetEvaluatorHost(); }

// Reads the item at position into item, without moving when peek.
void ReadItemAt(TokenItem& item, calculLink& link, bool peek) {
  int16_t pos = link.position;
  ReadTokenItem(link.code, item, pos);
  if (IsControlFlowItem(item.Type())) ReadTokenItem(link.code, item, pos);
  link.errorPosition = pos;
  if (!peek) link.position = pos;
}

// A literal as an operand: a string becomes a fixed string of capacity 255.
void ReadLiteralOperand(const TokenItem& item, ValueCell& out) {
  out = ValueCell();
  uint8_t kind = item.LiteralKind();
  if (kind == kValueFixedString) {
    std::memcpy(out.raw, item.bytes + 2, 4 + 256);
    out.raw[1] = 0;
    return;
  }
  if (kind == kValueString) {
    out.SetKind(kValueFixedString);
    out.fixed.maxLength = 255;
    std::memcpy(out.fixed.chars, item.bytes + 4, size_t(item.bytes[4]) + 1);
    return;
  }
  if (!GetTokenLiteral(item, out)) out = ValueCell();
  out.raw[1] = 0;
}

}  // namespace

void SetEvaluatorCallHandler(EvaluatorCallHandler handler) { gCallHandler = handler; }
EvaluatorCallHandler GetEvaluatorCallHandler() { return gCallHandler; }
void SetEvaluatorConstantHandler(EvaluatorConstantHandler handler) { gConstantHandler = handler; }

calculLink::calculLink(calcblock* b, TokenizedCode c) : code(c), block(b) {
  if (b != nullptr) {
    defaultTable = b->fDefaultTable;
    currentTable = b->fTableNumber;
    eventCode = b->fEventCode;
    parameterCount = b->fParameterCount;
    parameters = b->fParameters;
    entryContext = b->GetEntryContext();
  }
}

void PeekEvalItem(TokenItem& item, calculLink& link) { ReadItemAt(item, link, true); }

void ReadEvalItem(TokenItem& item, calculLink& link) {
  ReadItemAt(item, link, false);
  if (item.Type() == kTokenLiteral && item.LiteralKind() == kValueString) {
    // A string literal reads as a fixed string of capacity 255; the cache byte stays.
    TokenItem& s = link.scratchItem;
    s = TokenItem::Make(kTokenLiteral);
    s.bytes[2] = kValueFixedString;
    s.bytes[3] = item.bytes[3];
    s.Set16(4, 255);
    std::memcpy(s.bytes + 6, item.bytes + 4, size_t(item.bytes[4]) + 1);
    item = s;
  }
}

void RaiseEvalSyntaxError(int16_t code, calculLink* link) {
  if (link == nullptr) return;
  ThrowSyntaxError(link->block, code, link->currentTable);
  LanguageErrorNumber = ResolvePendingErrors(link->block);
}

void RaiseBlockSyntaxError(int16_t code, calcblock* block) {
  ThrowSyntaxError(block, code, block != nullptr ? block->fTableNumber : int16_t(0));
  LanguageErrorNumber = ResolvePendingErrors(block);
}

bool ReadBracedIndex(uint8_t itemType, int32_t& index, calculLink& link) {
  index = -1;
  TokenItem item;
  PeekEvalItem(item, link);
  if (item.Type() != itemType) return false;
  ReadEvalItem(item, link);
  ValueCell value;
  EvaluateExpression(value, link, false);
  bool ok = false;
  int32_t v = -1;
  if (LanguageErrorNumber == 0) {
    if (!IsIndexKind(value.Kind()) || !GetValueAsLong(value, &v, false)) {
      RaiseEvalSyntaxError(kErrIndexNotNumeric, &link);
    } else if (v == -1) {
      RaiseEvalSyntaxError(kErrIndexOutOfRange, &link);
    } else {
      index = v;
      ok = true;
    }
  }
  ClearValueCell(value);
  return ok;
}

void ReadArrayElementOperand(const ValueCell& array, ValueCell& out, calcblock* block, int32_t index,
                             int32_t subIndex) {
  out = ValueCell();
  if (array.Kind() == kValueBlob) {
    if (array.blob.handle != nullptr && *array.blob.handle != nullptr && index >= 0 && index < array.blob.size &&
        index < int32_t(GetHandleSize(array.blob.handle))) {
      SetLongCell(out, reinterpret_cast<uint8_t*>(*array.blob.handle)[index]);
    } else {
      RaiseBlockSyntaxError(kErrIndexOutOfRange, block);
    }
    return;
  }
  ValueCell element;
  bool owned = false;
  int16_t err = GetArrayElementValue(array, index, subIndex, element, &owned, true);
  if (err == kValueOutOfRange) {
    RaiseBlockSyntaxError(kErrIndexOutOfRange, block);
    return;
  }
  if (err != 0) return;
  // Elements are views of the array: the operand takes its own copy.
  if (owned) out = element;
  else if (!DuplicateValueCell(element, out)) out = ValueCell();
  if (out.Kind() == kValueInteger) SetLongCell(out, out.integer.value);
  if (out.Kind() == kValueFixedString) {
    ValueCell text;
    InitValueCell(kValueText, 0, text);
    if (text.Kind() == kValueText)
      ReplaceTextWithBlock(TextOf(text), out.fixed.chars + 1, out.fixed.chars[0]);
    out = text;
  }
}

namespace {

// The variable's value made independent of the variable; an element when index >= 0.
void ReadVariableOperand(calculLink& link, uint8_t scope, const uint8_t* name, int32_t owner, int32_t index,
                         int32_t secondIndex, ValueCell& out) {
  out = ValueCell();
  ValueCell view;
  if (!Host().LookupVariable(link.Context(), scope, name, owner, &view, nullptr)) return;
  if (index < 0) {
    if (IsArrayValueKind(view.Kind())) {
      SetRealCell(out, GetArrayCurrentElement(view));
    } else if (view.Kind() == kValueOldPicture) {
      out.SetKind(kValuePicture);
      out.picture.picture = nullptr;
    } else if (!DuplicateValueCell(view, out)) {
      out = ValueCell();
    }
    return;
  }
  ReadArrayElementOperand(view, out, link.block, index, secondIndex >= 0 ? secondIndex : -1);
  if (LanguageErrorNumber != 0 || !IsArrayValueKind(out.Kind())) return;
  // A row of a two-dimensional array: an element by a second index, else its selected number.
  ValueCell row = out;
  out = ValueCell();
  int32_t second = -1;
  if (ReadBracedIndex(kTokenOpenBrace, second, link)) ReadArrayElementOperand(row, out, link.block, second, -1);
  else if (LanguageErrorNumber == 0) SetRealCell(out, GetArrayCurrentElement(row));
  ClearValueCell(row);
}

// A field's value in the evaluator's form: numbers as reals, strings as texts.
void ReadFieldOperand(const TokenItem& field, ValueCell& out, calculLink& link) {
  out = ValueCell();
  ValueCell value;
  int16_t status = Host().ReadField(link.Context(), field, link.defaultTable, value);
  if (status != 0) {
    ClearValueCell(value);
    LanguageErrorNumber = status;
    return;
  }
  switch (value.Kind()) {
    case kValueInteger: SetRealCell(out, value.integer.value); break;
    case kValueLong: SetRealCell(out, value.longint.value); break;
    case kValueLong8: SetRealCell(out, double(value.long8.value)); break;
    case kValueString: case kValueFixedString: {
      const uint8_t* chars = value.Kind() == kValueString ? value.str.chars : value.fixed.chars;
      InitValueCell(kValueText, 0, out);
      if (out.Kind() == kValueText) ReplaceTextWithBlock(TextOf(out), chars + 1, chars[0]);
      break;
    }
    default:
      out = value;
      return;
  }
  ClearValueCell(value);
}

// A pointer record made of the item after the pointer operator.
void ReadPointerOperand(calculLink& link, ValueCell& out) {
  out = ValueCell();
  TokenItem item;
  ReadEvalItem(item, link);
  PointerRecord record;
  std::memset(record.bytes, 0, sizeof record.bytes);
  if (item.Type() == kTokenField) {
    int16_t levels = std::clamp<int16_t>(item.LevelCount(), 0, int16_t(kPointerPathSteps));
    if (item.Table() != 0) {
      record.SetField(item.Field());
      record.SetTable(item.Table());
      record.SetPathLength(levels);
      for (int32_t i = 0; i < levels; ++i) record.SetPathStep(i, item.Level(i));
    } else if (link.currentTable == 0) {
      record.SetPointerKind(1);
      record.SetScope(kScopeProcess);
      record.SetElementIndex(-1);
    } else {
      record.SetField(item.Field());
      record.SetTable(link.currentTable);
      record.SetPathLength(levels);
      for (int32_t i = 0; i < levels; ++i) record.SetPathStep(i, item.Level(i));
    }
  } else if (IsVariableItem(item.Type())) {
    uint8_t scope = ScopeOfItem(item.Type());
    uint8_t name[32];
    std::memcpy(name, item.Name(), 32);
    int32_t index = -1;
    if (ReadBracedIndex(kTokenOpenBrace, index, link)) {
      ValueCell view;
      Host().LookupVariable(link.Context(), scope, name, item.Owner(), &view, nullptr);
      if (!IsArrayOrBlob(view.Kind())) {
        RaiseEvalSyntaxError(kErrNotAnArray, &link);
        index = -1;
      }
    }
    record.SetPointerKind(1);
    record.SetScope(scope);
    record.SetName(name);
    record.SetElementIndex(index);
    record.SetOwner(Host().GetOwnerForScope(link.Context(), scope));
  } else {
    RaiseEvalSyntaxError(kErrPointerTarget, &link);
    return;
  }
  Handle h = NewPointerRecordHandle(record);
  if (h == nullptr) return;
  out.SetKind(kValuePointer);
  out.pointer.handle = h;
}

// Follows a pointer operand when a pointer item comes next.
void DereferencePointerOperand(ValueCell& operand, calculLink& link, bool stopAtReference) {
  if (operand.Kind() != kValuePointer || operand.pointer.handle == nullptr || stopAtReference) return;
  const PointerRecord* r = PointerRecordOfHandle(operand.pointer.handle);
  if (r == nullptr) return;
  TokenItem next;
  PeekEvalItem(next, link);
  if (next.Type() != kTokenPointerOperator) return;
  PointerRecord record = *r;
  if (record.PointerKind() == 1) {
    ReadEvalItem(next, link);
    int32_t index = record.ElementIndex();
    if (index < 0) ReadBracedIndex(kTokenOpenBrace, index, link);
    ClearValueCell(operand);
    if (LanguageErrorNumber != 0) return;
    ReadVariableOperand(link, record.Scope(), record.Name(), record.Owner(), index, -1, operand);
  } else if (record.Field() != 0) {
    // The whole path the record holds is copied into the field item.
    TokenItem& field = link.scratchItem;
    field = TokenItem::Make(kTokenField);
    field.SetField(record.Field(), record.Table());
    int16_t levels = std::clamp<int16_t>(record.PathLength(), 0, int16_t(kPointerPathSteps));
    for (int32_t i = 0; i < levels; ++i) field.AddLevel(record.PathStep(i));
    ReadEvalItem(next, link);
    ClearValueCell(operand);
    TokenItem copy = field;
    ReadFieldOperand(copy, operand, link);
  }
}

// The character at index (1-based) of a text (2), fixed string (24) or Unicode text (33), of
// the text's own kind: a fixed string of length 1, a text of one character, a Unicode text of
// one code unit. False (character undefined) when index is outside the text.
bool CharacterOfText(const ValueCell& text, int32_t index, ValueCell& character) {
  const uint8_t k = text.Kind();
  const bool unicode = k == kValueUnicode;
  int32_t length = 0;
  GetTextLength(text, &length, unicode);
  ValueCell one;
  if (index < 1 || index > length || GetCharacterAt(text, index, one, unicode) != 0) {
    ClearValueCell(one);
    character = ValueCell();
    return false;
  }
  if (one.Kind() == k) {
    character = one;
    return true;
  }
  const bool converted = ConvertValueCellToKind(one, character, k, 1, 0);
  ClearValueCell(one);
  if (!converted) character = ValueCell();
  return converted;
}

// The character of a text operand at a following character index (a byte of a BLOB).
void ApplyCharacterIndex(ValueCell& operand, calculLink& link) {
  uint8_t k = operand.Kind();
  if (k == kValueBlob) {
    int32_t index = -1;
    if (!ReadBracedIndex(kTokenOpenBrace, index, link)) return;
    ValueCell blob = operand;
    ReadArrayElementOperand(blob, operand, link.block, index, -1);
    if (operand.Kind() != kValueLong) SetLongCell(operand, 0);
    ClearValueCell(blob);
    return;
  }
  if (k != kValueText && k != kValueFixedString && k != kValueUnicode) return;
  int32_t index = -1;
  if (!ReadBracedIndex(kTokenOpenBracket, index, link)) return;
  ValueCell character;
  if (!CharacterOfText(operand, index, character)) {
    RaiseEvalSyntaxError(kErrIndexOutOfRange, &link);
    return;
  }
  ClearValueCell(operand);
  operand = character;
}

void ReadParameterOperand(const TokenItem& item, ValueCell& out, calculLink& link) {
  out = ValueCell();
  int32_t n = item.Number();
  if (n == -1) {
    TokenItem next;
    PeekEvalItem(next, link);
    if (next.Type() == kTokenOpenBrace) {
      ReadEvalItem(next, link);
      ValueCell number;
      EvaluateExpression(number, link, false);
      if (LanguageErrorNumber == 0) {
        if (IsIndexKind(number.Kind())) {
          double d = 0;
          GetValueAsReal(number, &d, false);
          n = oldmosa::RoundRealToLong(d);
        } else {
          RaiseEvalSyntaxError(kErrParameterNotNumeric, &link);
        }
      }
      ClearValueCell(number);
    }
  }
  if (LanguageErrorNumber != 0) return;
  if (n >= 0 && n <= link.parameterCount && link.parameters != nullptr) {
    const ValueCell& cell = link.parameters[n];
    if (IsArrayValueKind(cell.Kind())) {
      int32_t index = -1;
      if (ReadBracedIndex(kTokenOpenBrace, index, link)) {
        ReadArrayElementOperand(cell, out, link.block, index, -1);
        if (IsArrayValueKind(out.Kind())) {
          double current = GetArrayCurrentElement(out);
          ClearValueCell(out);
          SetRealCell(out, current);
        }
      } else if (LanguageErrorNumber == 0) {
        SetRealCell(out, GetArrayCurrentElement(cell));
      }
    } else if (!DuplicateValueCell(cell, out)) {
      out = ValueCell();
    }
    out.raw[1] = 0;
    DereferencePointerOperand(out, link, false);
    DereferencePointerOperand(out, link, false);
    ApplyCharacterIndex(out, link);
  } else if (Host().IsCompiledDatabase(link.Context())) {
    RaiseEvalSyntaxError(kErrCompiledOnly, &link);
  }
}

}  // namespace

void CombineOperands(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result, bool negate,
                     calculLink& link) {
  int16_t err = ApplyOperator(left, right, code, result, negate, link.Context());
  if (err != 0) RaiseEvalSyntaxError(err, &link);
}

namespace {

// The run's Unicode text of a string literal operand, converted when the method started (null
// outside a method run, or when the operand is not that literal).
const mosa::VString* CachedLiteralText(const calculLink& link, const TokenItem& item, const ValueCell& operand) {
  if (link.methodFrame == nullptr || operand.Kind() != kValueFixedString) return nullptr;
  const auto* frame = static_cast<const LineInterpreterFrame*>(link.methodFrame);
  if (frame->literalCache == nullptr || item.LiteralCache() >= frame->literalCache->size()) return nullptr;
  const CachedLiteral& literal = (*frame->literalCache)[item.LiteralCache()];
  const size_t n = size_t(operand.fixed.chars[0]) + 1;
  if (literal.bytes.size() != n || std::memcmp(literal.bytes.data(), operand.fixed.chars, n) != 0) return nullptr;
  return &literal.text;
}

}  // namespace

void EvaluateExpression(ValueCell& result, calculLink& link, bool stopAtReference) {
  result = ValueCell();
  if (mosa::VTask::GetCurrentFreeStack() <= 0x7fff) {
    oldmosa::AlertNotEnoughStackSpace(nullptr);
    link.endedBySemicolon = 0;
    link.endedByCloseParen = 1;
    return;
  }
  ValueCell& accumulator = result;
  uint8_t pending = kOpMultiply;
  bool operandExpected = true, negateNext = false, firstItem = true, ended = false;
  uint8_t terminator = kTokenEnd;
  int16_t itemStart = link.position;
  TokenItem item;
  // The Unicode texts of the accumulator and the operand while each is a string literal as it is.
  const mosa::VString* accumulatorText = nullptr;
  while (LanguageErrorNumber == 0 && !ended) {
    itemStart = link.position;
    ReadEvalItem(item, link);
    uint8_t t = item.Type();
    ValueCell operand;
    const mosa::VString* operandText = nullptr;
    bool haveOperand = false;
    switch (t) {
      case kTokenCloseParen: case kTokenSeparator: case kTokenEnd: case kTokenCloseBrace: case kTokenCloseBracket:
        ended = true;
        terminator = t;
        break;
      case kTokenAssign:
        if (stopAtReference) {
          ended = true;
          terminator = t;
        } else if (!firstItem) {
          RaiseEvalSyntaxError(kErrAssignInExpression, &link);
        }
        break;
      case kTokenPointerOperator:
        if (stopAtReference) {
          ended = true;
          terminator = t;
        } else {
          ReadPointerOperand(link, operand);
          haveOperand = true;
        }
        break;
      case kTokenOperator:
        if (operandExpected) {
          if (item.OperatorCode() == kOpSubtract) negateNext = !negateNext;
          else if (item.OperatorCode() != kOpMultiply) RaiseEvalSyntaxError(kErrOperandExpected, &link);
        } else {
          pending = item.OperatorCode();
          operandExpected = true;
        }
        break;
      case kTokenOpenParen:
        EvaluateExpression(operand, link, false);
        haveOperand = true;
        if (LanguageErrorNumber == 0) {
          DereferencePointerOperand(operand, link, stopAtReference);
          ApplyCharacterIndex(operand, link);
        }
        break;
      case kTokenLiteral: {
        ReadLiteralOperand(item, operand);
        haveOperand = true;
        const int16_t before = link.position;
        ApplyCharacterIndex(operand, link);
        if (link.position == before) operandText = CachedLiteralText(link, item, operand);
        break;
      }
      case kTokenField: {
        TokenItem field = item;
        ReadFieldOperand(field, operand, link);
        haveOperand = true;
        if (LanguageErrorNumber == 0) ApplyCharacterIndex(operand, link);
        break;
      }
      case kTokenConstant:
        if (gConstantHandler != nullptr) gConstantHandler(item, operand);
        haveOperand = true;
        ApplyCharacterIndex(operand, link);
        break;
      case kTokenCommand: case kTokenMethodCall: case kTokenPluginCommand: {
        TokenItem call = item;
        int16_t answer = gCallHandler != nullptr ? gCallHandler(link, call, &operand) : int16_t(0);
        if (t == kTokenMethodCall) LanguageErrorNumber = answer;
        haveOperand = true;
        if (LanguageErrorNumber == 0) {
          if (t != kTokenPluginCommand) DereferencePointerOperand(operand, link, stopAtReference);
          ApplyCharacterIndex(operand, link);
        }
        break;
      }
      case kTokenProcessVariable: case kTokenLocalVariable: case kTokenInterprocessVariable: {
        uint8_t scope = ScopeOfItem(t);
        if (scope == kScopeLocal && Host().IsCompiledDatabase(link.Context())) {
          RaiseEvalSyntaxError(kErrCompiledOnly, &link);
          break;
        }
        uint8_t name[32];
        std::memcpy(name, item.Name(), 32);
        int32_t owner = item.Owner();
        int32_t index = -1;
        if (ReadBracedIndex(kTokenOpenBrace, index, link)) {
          ValueCell view;
          Host().LookupVariable(link.Context(), scope, name, owner, &view, nullptr);
          if (!IsArrayOrBlob(view.Kind())) {
            RaiseEvalSyntaxError(kErrNotAnArray, &link);
            index = -1;
          }
        }
        if (LanguageErrorNumber != 0) break;
        ReadVariableOperand(link, scope, name, owner, index, -1, operand);
        haveOperand = true;
        if (LanguageErrorNumber == 0) {
          DereferencePointerOperand(operand, link, stopAtReference);
          ApplyCharacterIndex(operand, link);
        }
        break;
      }
      case kTokenRejected:
        RaiseEvalSyntaxError(kErrRejectedToken, &link);
        break;
      case kTokenInvalidText:
        link.scratchItem = TokenItem::Make(kTokenEnd);
        ended = true;
        terminator = kTokenEnd;
        RaiseEvalSyntaxError(kErrRejectedToken, &link);
        break;
      case kTokenParameter:
        ReadParameterOperand(item, operand, link);
        haveOperand = true;
        break;
      case kTokenOpenBracket: {
        // A character of the accumulator.
        uint8_t k = accumulator.Kind();
        if (k != kValueText && k != kValueFixedString && k != kValueUnicode) {
          RaiseEvalSyntaxError(kErrNotAText, &link);
          break;
        }
        ValueCell indexCell;
        EvaluateExpression(indexCell, link, false);
        if (LanguageErrorNumber == 0) {
          int32_t index = 0;
          if (!IsIndexKind(indexCell.Kind()) || !GetValueAsLong(indexCell, &index, false)) {
            RaiseEvalSyntaxError(kErrIndexNotNumeric, &link);
          } else {
            ValueCell character;
            if (CharacterOfText(accumulator, index, character)) {
              ClearValueCell(accumulator);
              accumulator = character;
              accumulatorText = nullptr;
            } else {
              RaiseEvalSyntaxError(kErrIndexOutOfRange, &link);
            }
          }
        }
        ClearValueCell(indexCell);
        break;
      }
      default:
        break;  // stray braces, comments and the items the evaluator does not use
    }
    if (haveOperand) {
      if (LanguageErrorNumber == 0) {
        ValueCell combined;
        const bool first = accumulator.Kind() == kValueUndefined && pending == kOpMultiply;
        int16_t err = ApplyOperator(accumulator, operand, pending, combined, negateNext, link.Context(),
                                    accumulatorText, operandText);
        negateNext = false;
        operandExpected = false;
        pending = kOpMultiply;
        if (err == 0) {
          ClearValueCell(accumulator);
          accumulator = combined;
          // The first operand is copied as it is; any combination makes a new value.
          accumulatorText = first ? operandText : nullptr;
        } else {
          // The accumulator keeps what it had.
          ClearValueCell(combined);
          RaiseEvalSyntaxError(err, &link);
        }
      }
      ClearValueCell(operand);
    }
    firstItem = false;
  }
  if (terminator == kTokenAssign || terminator == kTokenPointerOperator) link.position = itemStart;
  link.endedBySemicolon = terminator == kTokenSeparator;
  link.endedByCloseParen = terminator == kTokenCloseParen;
}

int16_t RunInterpretedCode(calcblock& block, Handle code, ValueCell* result) {
  calculLink link(&block, code);
  return ExecuteStatement(link, result);
}
