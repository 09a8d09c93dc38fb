// The line interpreter of methods: runs the lines of an interpreted method, carrying out the
// control-flow statements itself (If, Else, Case of, While, Repeat, For and their ends, SQL
// blocks) and handing every other line to the statement executor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "language/values/ExecutionBlock.h"
#include "language/values/TokenizedCode.h"
#include "language/values/ValueCell.h"
#include "language/values/VZkTokens.h"
#include "language/values/eval/FastLines.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

class VDBLanguageContext;
class VCodeDescriptor;
class calculLink;

// Error numbers of the interpreter.
constexpr int16_t kErrNotAssignable = 45;
constexpr int16_t kErrNotABoolean = 55;
constexpr int16_t kErrorAborted = -1000;
constexpr int16_t kErrorDebuggerStop = 2001;

// One entry of the loop stack. While and Repeat use only the line.
struct LoopRecord {
  int16_t line = 0;
  uint8_t name[32] = {};
  uint8_t scope = 0;
  uint8_t started = 0;
  double step = 1.0;
  double end = 0.0;
  int64_t roundedStep = 1;  // the step as a long integer loop variable moves
  FastVariableSlot slot;    // the loop variable, found once
};

// After a loop step that left the variable at d: leaves the loop past its end, else goes back to
// its first line.
constexpr double kLoopTolerance = 0.000001;
inline void NextLoopLine(LineInterpreterFrame& frame, int32_t line, std::vector<LoopRecord>& loops, double d);

// A string literal of the run (its length-prefixed bytes) and its Unicode text.
struct CachedLiteral {
  std::string bytes;
  mosa::VString text;
};

// A project method call the compact form made in a line it then left to the evaluator: the
// evaluator takes its answer and result, in order, instead of calling again.
struct MadeCall {
  int16_t answer = 0;
  ValueCell result;
};

// The state of one run of an interpreted method.
struct LineInterpreterFrame {
  VDBLanguageContext* context = nullptr;
  int32_t currentLine = 0;
  int16_t position = 0;
  TokenizedCode currentCode = nullptr;
  ValueCell result;
  TokenItem currentItem;  // written before each read (see EvaluateNextArgument)
  TokenizedCode* lines = nullptr;
  int32_t lineCount = 0;
  int16_t tableNumber = 0;
  oldmosa::VDBZkTableProxy* defaultTable = nullptr;
  calcblock* block = nullptr;
  int32_t eventCode = 0;
  ValueCell* parameters = nullptr;
  int32_t parameterCount = -1;
  // Texts of the run's string literals, made on demand in Unicode mode (at most 255).
  std::vector<CachedLiteral>* literalCache = nullptr;
  // The run's prepared lines (see FastLines.h); null outside RunMethodLines.
  FastLineSet* fast = nullptr;
  const uint8_t* lineTypes = nullptr;  // the first item type of each line, with fast
  // Tells this run from the other runs of the same lines (see PreparedLines).
  uint64_t run = 0;
  // The calls the compact form made in the current line before leaving it to the evaluator,
  // and how many of them the evaluator has taken.
  std::vector<MadeCall> madeCalls;
  size_t madeCallsTaken = 0;
  // Kept by the language context.
  int16_t version = 0;
  int32_t methodNumber = 0;
  VCodeDescriptor* descriptor = nullptr;
};

constexpr int32_t kLiteralCacheSize = 255;

// What a method's runs share once its lines are prepared: the texts of its string literals and
// the compact form of its lines. Kept with the lines they were made from; made again when the
// text mode or the compiled mode changes.
struct PreparedLines {
  PreparedLines() = default;
  PreparedLines(const PreparedLines&) = delete;
  PreparedLines& operator=(const PreparedLines&) = delete;
  bool literalsMade = false;
  bool literalsUnicode = false;
  std::vector<CachedLiteral> literals;
  FastLines fast;
};

// Whether the loop ends with its variable at d.
inline bool LoopPastEnd(const LoopRecord& loop, double d) {
  return loop.step < 0 ? d < loop.end - kLoopTolerance : d > loop.end + kLoopTolerance;
}

inline void NextLoopLine(LineInterpreterFrame& frame, int32_t line, std::vector<LoopRecord>& loops, double d) {
  const LoopRecord& loop = loops.back();
  if (LoopPastEnd(loop, d)) {
    loops.pop_back();
    frame.currentLine = line + 1;
  } else {
    frame.currentLine = loop.line;
  }
}

// Runs the lines: the error number of the run (0, -1000 aborted, 2001 stopped by the debugger,
// or the number of the error that stopped it).
// With prepared, the lines' prepared form is taken from it (made there at the first run) and kept.
int16_t RunMethodLines(LineInterpreterFrame& frame, PreparedLines* prepared = nullptr);
// After each statement and condition: -1000 when the context is aborted; else a pending
// debugger request is served and gives 2001.
void CheckAfterStatement(LineInterpreterFrame& frame);
void RaiseLineSyntaxError(int16_t number, LineInterpreterFrame& frame);
// Evaluates the items from the current position to the next ";" or ")" at depth 0 (or the end)
// into result; answers the type of the item that stopped it (8 at the end of the line).
uint8_t EvaluateNextArgument(ValueCell& result, LineInterpreterFrame& frame);
// Runs the opening (948) or closing (949) command of an SQL block.
void RunSQLBlockCommand(bool open, LineInterpreterFrame& frame);
// The next call the compact form made for the line the link evaluates (see MadeCall): false
// when none is left, and the call is to be made.
bool TakeMadeCall(calculLink& link, int16_t& answer, ValueCell& result);
// Releases the made calls the evaluator did not take.
void DropMadeCalls(LineInterpreterFrame& frame);
// Evaluates code over the frame as a statement (no result) or an expression into result.
int16_t EvaluateTokens(LineInterpreterFrame& frame, TokenizedCode code, bool statement, ValueCell& result);
