// The expression evaluator: one accumulator, left to right, parentheses the only grouping; and
// the statement executor that runs one statement (assignment or call) of tokenised code.
#pragma once

#include <cstdint>

#include "language/values/ExecutionBlock.h"
#include "language/values/PointerRecord.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueCell.h"
#include "platform/mosa/core/VObject.h"

class saisierec;
class VDBLanguageContext;

// The error word of the running language process (0 none); the scheduler saves and restores it
// with each process. Any other value stops the evaluator and the statement executor.
extern int16_t LanguageErrorNumber;

// Syntax error numbers of the evaluator and the statements.
constexpr int16_t kErrIndexNotNumeric = 7;
constexpr int16_t kErrNotAText = 8;
constexpr int16_t kErrFieldWrongKind = 18;
constexpr int16_t kErrNotAStatement = 37;
constexpr int16_t kErrParameterNotNumeric = 46;
constexpr int16_t kErrRejectedToken = 48;
constexpr int16_t kErrAssignInExpression = 49;
constexpr int16_t kErrOperandExpected = 50;
constexpr int16_t kErrNotAnArray = 52;
constexpr int16_t kErrIndexOutOfRange = 53;
constexpr int16_t kErrCannotConvert = 54;
constexpr int16_t kErrPointerTarget = 56;
constexpr int16_t kErrCompiledOnly = 60;

// The state of one evaluation of one code handle, shared by nested evaluations, the statement
// executor and the call builders.
class calculLink : public mosa::VObject {
 public:
  calculLink(calcblock* block, TokenizedCode code);
  ~calculLink() override = default;

  int16_t position = 0;
  uint8_t endedBySemicolon = 0;
  uint8_t endedByCloseParen = 0;
  int16_t errorPosition = 0;
  TokenItem scratchItem{};
  TokenItem* scratch = &scratchItem;
  oldmosa::VDBZkTableProxy* defaultTable = nullptr;
  TokenizedCode code = nullptr;
  int16_t currentTable = 0;
  int32_t eventCode = 0;
  saisierec* entryContext = nullptr;
  int32_t parameterCount = -1;
  ValueCell* parameters = nullptr;
  calcblock* block = nullptr;
  void* methodFrame = nullptr;  // the line interpreter's frame, when it made the link

  VDBLanguageContext* Context() const { return block != nullptr ? block->GetContext() : nullptr; }
};

// What the calls of commands, project methods and plug-in commands do for the evaluator; the
// call builders install it. The default leaves the result undefined and answers 0.
using EvaluatorCallHandler = int16_t (*)(calculLink& link, const TokenItem& item, ValueCell* result);
void SetEvaluatorCallHandler(EvaluatorCallHandler handler);
EvaluatorCallHandler GetEvaluatorCallHandler();
// The value of a constant item, installed by the constants manager (default: undefined).
using EvaluatorConstantHandler = void (*)(const TokenItem& item, ValueCell& out);
void SetEvaluatorConstantHandler(EvaluatorConstantHandler handler);

void PeekEvalItem(TokenItem& item, calculLink& link);
void ReadEvalItem(TokenItem& item, calculLink& link);
void RaiseEvalSyntaxError(int16_t code, calculLink* link);
void RaiseBlockSyntaxError(int16_t code, calcblock* block);
bool ReadBracedIndex(uint8_t itemType, int32_t& index, calculLink& link);
void ReadArrayElementOperand(const ValueCell& array, ValueCell& out, calcblock* block, int32_t index, int32_t subIndex);
void EvaluateExpression(ValueCell& result, calculLink& link, bool stopAtReference);
// Combines with ApplyOperator and raises its answer on the link.
void CombineOperands(ValueCell& left, ValueCell& right, uint8_t code, ValueCell& result, bool negate,
                     calculLink& link);

// Executes one statement (no result cell) or evaluates the code as a formula into result.
int16_t ExecuteStatement(calculLink& link, ValueCell* result);
// Stores value into element index (a byte of a BLOB); the value is consumed.
void StoreArrayElement(ValueCell& array, ValueCell& value, calcblock* block, int32_t index, int32_t subIndex);
// Replaces character position (from 1) of the text with the first character of the value.
void SetCharacterInValue(ValueCell& text, int32_t position, const ValueCell& value, calculLink& link);
// Stores a value into a typed target, converting it; the value is consumed.
bool ConvertAssign(ValueCell& value, ValueCell& target, calculLink& link);

// The evaluator's entry for the runtime's code runner: a link over the block and the code,
// then ExecuteStatement.
int16_t RunInterpretedCode(calcblock& block, Handle code, ValueCell* result);
