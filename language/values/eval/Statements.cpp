// The statement executor: targets, assignment and the stores into elements, characters and
// typed targets.
#include <algorithm>
#include <cstring>

#include "core/base/values/RealConversion.h"
#include "language/values/ArrayElements.h"
#include "language/values/ArrayValues.h"
#include "language/values/TextCharacters.h"
#include "language/values/ValueNumbers.h"
#include "language/values/ValueStorage.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/EvaluatorHost.h"
#include "language/values/eval/FastLines.h"
#include "language/values/eval/Operators.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

IEvaluatorHost& Host() { return GetEvaluatorHost(); }

enum class TargetKind { kNone, kVariable, kParameter, kField };

struct Target {
  TargetKind kind = TargetKind::kNone;
  uint8_t scope = kScopeProcess;
  uint8_t name[32] = {};
  int32_t element = -1;
  int32_t secondElement = -1;
  int32_t owner = 0;
  int32_t parameter = -1;
  TokenItem field{};
  int32_t fieldIndex = -1;
};

bool IsVariableItem(uint8_t t) {
  return t == kTokenProcessVariable || t == kTokenLocalVariable || t == kTokenInterprocessVariable;
}
uint8_t ScopeOfItem(uint8_t t) {
  return t == kTokenLocalVariable ? kScopeLocal : t == kTokenInterprocessVariable ? kScopeInterprocess : kScopeProcess;
}
uint8_t ScopeItemType(uint8_t scope) {
  return scope == kScopeLocal ? kTokenLocalVariable : scope == kScopeInterprocess ? kTokenInterprocessVariable
                                                                                  : kTokenProcessVariable;
}
bool IsDereferencingCommand(int16_t n) { return n == 252 || n == 253 || n == 278 || n == 304 || n == 308; }

TokenItem PeekNext(calculLink& link) {
  TokenItem item;
  PeekEvalItem(item, link);
  return item;
}

// A target from the record of a pointer; a variable pointer without element takes an optional
// braced index.
void TargetFromPointer(const PointerRecord& record, Target& target, calculLink& link) {
  if (record.PointerKind() == 1) {
    target.kind = TargetKind::kVariable;
    target.scope = record.Scope();
    std::memcpy(target.name, record.Name(), 32);
    target.owner = record.Owner();
    target.element = record.ElementIndex();
    target.secondElement = -1;
    if (target.element < 0) ReadBracedIndex(kTokenOpenBrace, target.element, link);
  } else {
    target.kind = TargetKind::kField;
    // The whole path the record holds.
    target.field = TokenItem::Make(kTokenField);
    target.field.SetField(record.Field(), record.Table());
    int16_t levels = std::clamp<int16_t>(record.PathLength(), 0, int16_t(kPointerPathSteps));
    for (int32_t i = 0; i < levels; ++i) target.field.AddLevel(record.PathStep(i));
    target.fieldIndex = -1;
    ReadBracedIndex(kTokenOpenBrace, target.fieldIndex, link);
  }
}

// Follows a pointer value when a pointer item comes next: true when the target changed.
bool FollowPointerValue(const ValueCell& value, Target& target, calculLink& link) {
  if (value.Kind() != kValuePointer || value.pointer.handle == nullptr) return false;
  const PointerRecord* r = PointerRecordOfHandle(value.pointer.handle);
  if (r == nullptr || PeekNext(link).Type() != kTokenPointerOperator) return false;
  PointerRecord record = *r;
  TokenItem item;
  ReadEvalItem(item, link);
  TargetFromPointer(record, target, link);
  return true;
}

// A variable designation, following pointers: true for a variable, false when a field (or
// nothing) resulted.
bool ReadVariableDesignation(Target& target, calculLink& link) {
  TokenItem item;
  PeekEvalItem(item, link);
  if (IsVariableItem(item.Type())) {
    ReadEvalItem(item, link);
    target.kind = TargetKind::kVariable;
    target.scope = ScopeOfItem(item.Type());
    std::memcpy(target.name, item.Name(), 32);
    target.owner = item.Owner();
    target.element = -1;
    target.secondElement = -1;
    ReadBracedIndex(kTokenOpenBrace, target.element, link);
    while (LanguageErrorNumber == 0 && target.kind == TargetKind::kVariable) {
      if (target.element >= 0) ReadBracedIndex(kTokenOpenBrace, target.secondElement, link);
      if (PeekNext(link).Type() != kTokenPointerOperator) break;
      ValueCell view, value;
      if (!Host().LookupVariable(link.Context(), target.scope, target.name, target.owner, &view, nullptr)) break;
      if (target.element >= 0) ReadArrayElementOperand(view, value, link.block, target.element, target.secondElement);
      else if (!DuplicateValueCell(view, value)) value = ValueCell();
      bool followed = FollowPointerValue(value, target, link);
      ClearValueCell(value);
      if (!followed) break;
    }
  } else if (item.Type() == kTokenParameter) {
    ValueCell value;
    EvaluateExpression(value, link, true);
    if (LanguageErrorNumber == 0) FollowPointerValue(value, target, link);
    ClearValueCell(value);
  }
  return target.kind == TargetKind::kVariable;
}

void ReadReference(Target& target, calculLink& link) {
  TokenItem item;
  PeekEvalItem(item, link);
  switch (item.Type()) {
    case kTokenCommand: case kTokenOpenParen: case kTokenMethodCall: case kTokenPluginCommand: {
      ValueCell value;
      EvaluateExpression(value, link, true);
      if (LanguageErrorNumber == 0) FollowPointerValue(value, target, link);
      ClearValueCell(value);
      break;
    }
    case kTokenField:
      ReadEvalItem(item, link);
      target.kind = TargetKind::kField;
      target.field = item;
      ReadBracedIndex(kTokenOpenBrace, target.fieldIndex, link);
      break;
    case kTokenProcessVariable: case kTokenLocalVariable: case kTokenInterprocessVariable: case kTokenParameter:
      ReadVariableDesignation(target, link);
      break;
    case kTokenRejected:
      RaiseEvalSyntaxError(kErrRejectedToken, &link);
      break;
    default:
      break;
  }
}

void SelectArrayElement(ValueCell& view, const ValueCell& value, const Target& target, calculLink& link) {
  int16_t n = 0;
  switch (value.Kind()) {
    case kValueReal: n = oldmosa::RoundRealToShort(&value.real.value); break;
    case kValueLong: n = oldmosa::LowWord(value.longint.value); break;
    case kValueLong8: n = oldmosa::LowWord(int32_t(uint32_t(uint64_t(value.long8.value)))); break;
    default: return;  // anything else is dropped without error
  }
  ValueCell copy;
  if (!DuplicateValueCell(view, copy)) return;
  SetArrayCurrentElement(copy, n);
  Host().AssignVariable(link.Context(), target.scope, target.name, target.owner, &copy);
  ClearValueCell(copy);
}

void Long8ToReal(ValueCell& value) {
  if (value.Kind() != kValueLong8) return;
  double d = double(value.long8.value);
  value = ValueCell();
  value.SetKind(kValueReal);
  value.real.value = d;
}

void StoreIntoField(const Target& target, ValueCell& value, int32_t characterIndex, calculLink& link) {
  int32_t position = characterIndex < 0 && target.fieldIndex >= 0 ? target.fieldIndex + 1 : -1;
  TokenItem field = target.field;
  int16_t answer = Host().WriteField(link.Context(), field, link.defaultTable, value, position, characterIndex);
  if (answer == -2) RaiseEvalSyntaxError(kErrFieldWrongKind, &link);
  else if (answer == -7) RaiseEvalSyntaxError(kErrIndexOutOfRange, &link);
  else if (answer != 0) LanguageErrorNumber = -1;
}

void StoreIntoVariable(Target& target, ValueCell& value, int32_t characterIndex, calculLink& link) {
  VDBLanguageContext* cx = link.Context();
  if (target.scope == kScopeLocal && Host().IsCompiledDatabase(cx)) {
    RaiseEvalSyntaxError(kErrCompiledOnly, &link);
    return;
  }
  ValueCell view;
  bool declared = false;
  bool found = Host().LookupVariable(cx, target.scope, target.name, target.owner, &view, &declared);
  if (target.element >= 0) {
    if (found && (IsArrayValueKind(view.Kind()) || view.Kind() == kValueBlob)) {
      if (characterIndex >= 0) {
        ValueCell element;
        ReadArrayElementOperand(view, element, link.block, target.element, target.secondElement);
        if (LanguageErrorNumber == 0) {
          SetCharacterInValue(element, characterIndex, value, link);
          StoreArrayElement(view, element, link.block, target.element, target.secondElement);
        }
        ClearValueCell(element);
      } else {
        StoreArrayElement(view, value, link.block, target.element, target.secondElement);
      }
      if (LanguageErrorNumber == 0) Host().AssignVariable(cx, target.scope, target.name, target.owner, nullptr);
      return;
    }
    RaiseEvalSyntaxError(kErrNotAnArray, &link);
    if (LanguageErrorNumber != 0) return;
  }
  if (characterIndex >= 0) {
    ValueCell copy;
    if (found && DuplicateValueCell(view, copy)) {
      SetCharacterInValue(copy, characterIndex, value, link);
      if (LanguageErrorNumber == 0) Host().AssignVariable(cx, target.scope, target.name, target.owner, &copy);
    }
    ClearValueCell(copy);
    return;
  }
  if (!found || view.Kind() == kValueUndefined) {
    Long8ToReal(value);
    Host().AssignVariable(cx, target.scope, target.name, target.owner, &value);
    return;
  }
  if (IsArrayValueKind(view.Kind())) {
    SelectArrayElement(view, value, target, link);
    return;
  }
  bool textIntoText = view.Kind() == kValueText && IsTextValueKind(value.Kind());
  if (declared || textIntoText) {
    ValueCell typed;
    int16_t maxLength = 0;
    uint8_t kind = GetValueKindAndMaxLength(view, &maxLength);
    InitValueCell(kind, maxLength, typed);
    if (ConvertAssign(value, typed, link)) Host().AssignVariable(cx, target.scope, target.name, target.owner, &typed);
    ClearValueCell(typed);
    return;
  }
  Long8ToReal(value);
  Host().AssignVariable(cx, target.scope, target.name, target.owner, &value);
}

void StoreIntoParameter(Target& target, ValueCell& value, int32_t characterIndex, calculLink& link) {
  int32_t n = target.parameter;
  if (n < 0 || n > link.parameterCount || link.parameters == nullptr) return;
  ValueCell& cell = link.parameters[n];
  if (characterIndex >= 0) {
    SetCharacterInValue(cell, characterIndex, value, link);
    return;
  }
  uint8_t typed = cell.raw[1];
  int16_t ma = 0, mb = 0;
  uint8_t ka = GetValueKindAndMaxLength(cell, &ma), kb = GetValueKindAndMaxLength(value, &mb);
  if (typed != 0 && (ka != kb || (ka == kValueFixedString && ma != mb))) {
    ValueCell target2;
    InitValueCell(ka, ma, target2);
    if (ConvertAssign(value, target2, link)) {
      ClearValueCell(cell);
      cell = target2;
    } else {
      ClearValueCell(target2);
    }
    cell.raw[1] = typed;
    return;
  }
  ClearValueCell(cell);
  cell = value;
  value = ValueCell();
  cell.raw[1] = typed;
}

}  // namespace

void StoreArrayElement(ValueCell& array, ValueCell& value, calcblock* block, int32_t index, int32_t subIndex) {
  if (array.Kind() == kValueBlob) {
    int32_t v = 0;
    if (array.blob.handle == nullptr || *array.blob.handle == nullptr || index < 0 || index >= array.blob.size ||
        index >= int32_t(GetHandleSize(array.blob.handle))) {
      RaiseBlockSyntaxError(kErrIndexOutOfRange, block);
    } else if (!GetValueAsLong(value, &v, false)) {
      RaiseBlockSyntaxError(kErrCannotConvert, block);
    } else {
      reinterpret_cast<uint8_t*>(*array.blob.handle)[index] = uint8_t(uint32_t(v) & 0xff);
    }
    ClearValueCell(value);
    return;
  }
  int16_t err = SetArrayElementValue(array, index, subIndex, value, kValueWriteConvert | kValueWriteMove);
  if (err == kValueOutOfRange) RaiseBlockSyntaxError(kErrIndexOutOfRange, block);
  else if (err != 0) RaiseBlockSyntaxError(kErrCannotConvert, block);
  ClearValueCell(value);
}

void SetCharacterInValue(ValueCell& text, int32_t position, const ValueCell& value, calculLink& link) {
  bool unicode = Host().IsUnicodeMode(link.Context()) || text.Kind() == kValueUnicode;
  int16_t err = SetCharacterAt(text, position, value, unicode);
  if (err == kValueWrongKind) RaiseEvalSyntaxError(kErrNotAText, &link);
}

bool ConvertAssign(ValueCell& value, ValueCell& target, calculLink& link) {
  if (IsSameValueType(value, target)) {
    ClearValueCell(target);
    target = value;
    value = ValueCell();
    return true;
  }
  bool ok = ConvertIntoTypedCell(value, target, false, true);
  if (!ok) RaiseEvalSyntaxError(kErrCannotConvert, &link);
  ClearValueCell(value);
  return ok;
}

// variable := variable + operand, the operand a text: appended in place to the variable's own
// Unicode text. The operand is one term (no operator outside parentheses, brackets or braces)
// calling no command or method, so it reads the variable as it was before, as the sum would.
// false, the position kept, when the line is not of that form or the variable holds anything
// else; true when it was done or the operand left an error pending.
bool AppendInPlace(const Target& target, calculLink& link) {
  const int16_t start = link.position;
  auto decline = [&] {
    link.position = start;
    return false;
  };
  TokenItem item;
  ReadEvalItem(item, link);
  if (item.Type() != ScopeItemType(target.scope) || item.Owner() != target.owner ||
      std::memcmp(item.Name(), target.name, size_t(std::min<int>(target.name[0], 31)) + 1) != 0)
    return decline();
  ReadEvalItem(item, link);
  if (item.Type() != kTokenOperator || item.OperatorCode() != kOpAdd) return decline();
  const int16_t operand = link.position;
  int32_t depth = 0;
  bool any = false;
  for (;;) {
    const int16_t before = link.position;
    ReadEvalItem(item, link);
    const uint8_t t = item.Type();
    if (t == kTokenEnd || t == kTokenComment || link.position == before) break;
    if (t == kTokenCommand || t == kTokenMethodCall || t == kTokenPluginCommand || t == kTokenAssign ||
        t == kTokenRejected || t == kTokenInvalidText)
      return decline();
    if (t == kTokenOpenParen || t == kTokenOpenBracket || t == kTokenOpenBrace) ++depth;
    else if (t == kTokenCloseParen || t == kTokenCloseBracket || t == kTokenCloseBrace) --depth;
    else if (depth == 0 && (t == kTokenOperator || t == kTokenSeparator)) return decline();
    if (depth < 0) return decline();
    any = true;
  }
  if (!any || depth != 0) return decline();
  VDBLanguageContext* cx = link.Context();
  if (target.scope == kScopeLocal && Host().IsCompiledDatabase(cx)) return decline();
  VariableEntry* entry = Host().FindVariableEntry(cx, target.scope, target.name, target.owner);
  if (entry == nullptr || entry->value.Kind() != kValueUnicode) return decline();
  link.position = operand;
  ValueCell value;
  EvaluateExpression(value, link, false);
  if (LanguageErrorNumber != 0) {
    ClearValueCell(value);
    return true;
  }
  bool done = false;
  if (value.Kind() == kValueUnicode) {
    entry = Host().FindVariableEntry(cx, target.scope, target.name, target.owner);
    done = entry != nullptr &&
           AppendTextToEntry(*entry, value.uni.value.fString, value.uni.value.fString != nullptr ? value.uni.value.fLength : 0);
  }
  ClearValueCell(value);
  if (!done) return decline();  // evaluated again as a sum: it reads no command, so nothing else happens
  return true;
}

int16_t ExecuteStatement(calculLink& link, ValueCell* result) {
  if (LanguageErrorNumber != 0 || link.code == nullptr) {
    if (result != nullptr) *result = ValueCell();
    return LanguageErrorNumber;
  }
  TokenizedCode savedCode = link.block != nullptr ? link.block->fCode : nullptr;
  if (link.block != nullptr) link.block->fCode = link.code;
  struct Restore {
    calculLink& link;
    TokenizedCode saved;
    ~Restore() {
      if (link.block != nullptr) link.block->fCode = saved;
    }
  } restore{link, savedCode};
  if (result != nullptr) {
    EvaluateExpression(*result, link, false);
    return LanguageErrorNumber;
  }
  Target target;
  bool targetRead = false, done = false;
  int32_t characterIndex = -1;
  while (LanguageErrorNumber == 0 && !done) {
    TokenItem item = PeekNext(link);
    uint8_t t = item.Type();
    if (t == kTokenEnd || t == kTokenComment) break;
    if (t == kTokenRejected || t == kTokenInvalidText) {
      RaiseEvalSyntaxError(kErrRejectedToken, &link);
      break;
    }
    bool startsTarget = t == kTokenField || IsVariableItem(t) || t == kTokenParameter || t == kTokenOpenParen ||
                        (t == kTokenCommand && IsDereferencingCommand(item.Number()));
    if (!targetRead && startsTarget) {
      int16_t start = link.position;
      Target read;
      ReadReference(read, link);
      if (LanguageErrorNumber != 0) break;
      if (read.kind != TargetKind::kNone) {
        target = read;
        targetRead = true;
        continue;
      }
      link.position = start;
    }
    ReadEvalItem(item, link);
    switch (t) {
      case kTokenParameter: {
        if (Host().IsCompiledDatabase(link.Context())) {
          RaiseEvalSyntaxError(kErrCompiledOnly, &link);
          break;
        }
        int32_t n = item.Number();
        if (n == -1 && PeekNext(link).Type() == kTokenOpenBrace) {
          TokenItem brace;
          ReadEvalItem(brace, link);
          ValueCell number;
          EvaluateExpression(number, link, false);
          double d = 0;
          if (LanguageErrorNumber == 0) {
            if (number.Kind() == kValueReal || number.Kind() == kValueLong || number.Kind() == kValueLong8) {
              GetValueAsReal(number, &d, false);
              n = oldmosa::RoundRealToLong(d);
            } else {
              RaiseEvalSyntaxError(kErrParameterNotNumeric, &link);
            }
          }
          ClearValueCell(number);
        }
        target = Target();
        target.kind = TargetKind::kParameter;
        target.parameter = n;
        targetRead = true;
        break;
      }
      case kTokenOpenBracket: {
        ValueCell index;
        EvaluateExpression(index, link, false);
        int32_t v = 0;
        if (LanguageErrorNumber == 0) {
          if ((index.Kind() == kValueReal || index.Kind() == kValueLong || index.Kind() == kValueLong8) &&
              GetValueAsLong(index, &v, false))
            characterIndex = v;
          else
            RaiseEvalSyntaxError(kErrIndexNotNumeric, &link);
        }
        ClearValueCell(index);
        break;
      }
      case kTokenCommand: case kTokenPluginCommand: case kTokenMethodCall: {
        if (targetRead) {
          RaiseEvalSyntaxError(kErrNotAStatement, &link);
          break;
        }
        ValueCell value;
        EvaluatorCallHandler call = GetEvaluatorCallHandler();
        // A plug-in command as a statement is called without result.
        int16_t answer = call != nullptr ? call(link, item, t == kTokenPluginCommand ? nullptr : &value) : int16_t(0);
        if (t == kTokenMethodCall) {
          LanguageErrorNumber = answer;
          if (LanguageErrorNumber == 0 && FollowPointerValue(value, target, link)) {
            targetRead = true;
            ClearValueCell(value);
            break;
          }
        }
        ClearValueCell(value);
        done = true;
        break;
      }
      case kTokenAssign: {
        if (!targetRead) {
          RaiseEvalSyntaxError(kErrNotAStatement, &link);
          break;
        }
        if (target.kind == TargetKind::kVariable && target.element < 0 && characterIndex < 0 &&
            AppendInPlace(target, link)) {
          targetRead = false;
          done = true;
          break;
        }
        ValueCell value;
        EvaluateExpression(value, link, false);
        if (LanguageErrorNumber == 0) {
          if (target.kind == TargetKind::kField) StoreIntoField(target, value, characterIndex, link);
          else if (target.kind == TargetKind::kParameter) StoreIntoParameter(target, value, characterIndex, link);
          else StoreIntoVariable(target, value, characterIndex, link);
        }
        ClearValueCell(value);
        targetRead = false;
        done = true;
        break;
      }
      default:
        break;
    }
  }
  if (targetRead && LanguageErrorNumber == 0) RaiseEvalSyntaxError(kErrNotAStatement, &link);
  return LanguageErrorNumber;
}
