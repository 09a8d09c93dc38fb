// The lines of one method run prepared once: the first item type of each line, the lines the
// control-flow statements jump to, and a compact form of the lines the line interpreter runs
// without value cells: assignments and conditions over long integers, reals and booleans
// (variables, elements of long integer and real arrays, the method's parameters, literals, the
// operators, project method calls with such parameters in the value of an assignment), a text
// appended in place to the Unicode text of a variable (t:=t+"ab", t:=t+s[[i]]), and the
// control-flow lines that need no scan once their target is known. Each line is turned at its
// first use into instructions over an accumulator; consecutive such lines run in one loop, each
// after its yield.
//
// The compact form only reads until its store, and answers "not handled" before changing
// anything whenever a value, a kind or a variable is not one it takes, or an error would be
// raised: the line then runs the usual way and does what it always did, errors included.
// A line that made method calls and then meets something it does not take hands the calls made
// to the evaluator with the line (see MadeCall), which takes them instead of calling again.
// Variables are found by name once and kept while VariableEntriesEpoch() stays the same; the
// epoch, the context's abort and the real comparison precision are looked at again only when
// other code may have run (before the first line, after a yield that says so).
#pragma once

#include <climits>
#include <cstring>
#include <cstdint>
#include <memory>
#include <vector>

#include "language/values/ValueCell.h"
#include "language/values/VariableTables.h"
#include "language/values/eval/Evaluator.h"
#include "platform/mosa/core/VString.h"

struct LineInterpreterFrame;
struct LoopRecord;
struct VariableEntry;
class FastLineSet;

struct FastLinesDeleter {
  void operator()(FastLineSet* lines) const;
};
using FastLines = std::unique_ptr<FastLineSet, FastLinesDeleter>;

// Prepares the frame's lines (its context decides the text mode and whether locals may be read);
// null while the compact form is switched off.
FastLines PrepareFastLines(LineInterpreterFrame& frame);
// On by default; tests switch it off to compare both ways of running the same lines.
void SetFastLinesEnabled(bool enabled);
bool FastLinesEnabled();
// Whether lines prepared before still suit the frame (same line count, text mode, compiled mode):
// the runs of one method share them, each finding its own variables.
bool FastLinesFit(const FastLineSet& lines, LineInterpreterFrame& frame);

// The runs using the lines (a set in use is not replaced: its callers go on with it).
void EnterFastLines(FastLineSet& lines);
void LeaveFastLines(FastLineSet& lines);
bool FastLinesInUse(const FastLineSet& lines);

// Calls a project method for the compact form, as a method call item with its parameters does in
// an expression: the method of the call item's name, with the parameters already evaluated. The
// call's answer (0, or the error, as the evaluator takes it); its result in value when the call
// answered 0 and the result is a long integer, a real or a boolean, else in result (value's kind
// then undefined). Installed by the language runtime; without one, lines calling methods are left
// to the evaluator. It does what the evaluator's call handler given with it does, and is used only
// while that handler is installed.
struct SmallValue;
using FastMethodCaller = int16_t (*)(LineInterpreterFrame& frame, const uint8_t* name, const SmallValue* parameters,
                                     int32_t count, SmallValue& value, ValueCell& result);
void SetFastMethodCaller(FastMethodCaller caller, EvaluatorCallHandler handler);

// The first item type of each line (line 1 first), as long as the set lives.
const uint8_t* FastLineTypes(const FastLineSet& lines);
// The scans the line interpreter makes from a control-flow line.
enum : uint8_t { kScanIfFalse, kScanElse, kScanWhileFalse, kScanCaseBranch, kScanFor };
// The remembered result of a scan of the kind from line: the line it went to + 1 (0: none yet).
int32_t& FastJumpTarget(FastLineSet& lines, int32_t line, uint8_t scanKind);

// Runs the current line (its yield before the line taken) and then, each after its own yield,
// the lines it leads to, as long as the compact form takes them: plain lines, conditions of If,
// While and Until, Else, the ends of blocks and loops, End for over a variable held in place.
// false: it stopped at frame.currentLine, which it does not take: nothing was done for it but
// its yield. true: line, the last line it ran, left an error pending or moved the current line
// out of the method.
bool RunFastLines(FastLineSet& lines, LineInterpreterFrame& frame, std::vector<LoopRecord>& loops, int32_t& line);

// Evaluates line as a condition: 1 true, 0 false, -1 when not handled (nothing done).
int32_t RunFastCondition(FastLineSet& lines, LineInterpreterFrame& frame, int32_t line);

// Appends n units to the Unicode text the entry holds, in place when its buffer is its own and
// large enough, else into a new buffer with room to grow (twice the length): a text built by
// appending is copied a logarithmic number of times. The entry takes a new tag and counts a
// change. false, nothing done, for an entry holding anything else or a text that would grow too
// long.
bool AppendTextToEntry(VariableEntry& entry, const mosa::UniChar* text, int32_t n);

// A variable slot of the loop stack: the variable's entry by name, kept while the epoch holds.
struct FastVariableSlot {
  VariableEntry* entry = nullptr;
  uint64_t epoch = 0;
};
VariableEntry* FindFastVariable(FastVariableSlot& slot, LineInterpreterFrame& frame, uint8_t scope,
                                const uint8_t* name, int32_t owner);
inline VariableEntry* ResolveFastVariable(FastVariableSlot& slot, LineInterpreterFrame& frame, uint8_t scope,
                                          const uint8_t* name, int32_t owner) {
  if (slot.entry != nullptr && slot.epoch == VariableEntriesEpoch()) return slot.entry;
  return FindFastVariable(slot, frame, scope, name, owner);
}
// End for over a long integer or real variable held in an entry: the variable moves in place and
// the current line becomes the loop's first line or the line after End for. false, nothing done,
// for any other variable.
bool EndForInPlace(LineInterpreterFrame& frame, int32_t line, std::vector<LoopRecord>& loops);

// Whether a long integer, real, boolean or undefined cell has every byte past its first 16 at 0:
// clearing those 16 then leaves the cell as a new one.
inline bool IsSmallCellClean(const ValueCell& cell) {
  const uint8_t k = cell.Kind();
  if (k != kValueLong && k != kValueReal && k != kValueBoolean && k != kValueUndefined) return false;
  static const uint8_t kZeros[sizeof(ValueCell) - 16] = {};
  return std::memcmp(cell.raw + 16, kZeros, sizeof kZeros) == 0;
}

// Stores a long integer, real or boolean into an entry holding one, as assigning it does
// (declared kinds kept, counter raised when the value changes): false, nothing done, when the
// kinds do not allow it.
[[gnu::noinline]] bool StoreSmallChangingKind(VariableEntry& entry, uint8_t kind, int32_t longValue, double realValue,
                                              uint8_t boolean);
inline bool StoreSmallIntoEntry(VariableEntry& entry, uint8_t kind, int32_t longValue, double realValue, uint8_t boolean) {
  ValueCell& cell = entry.value;
  bool changed;
  if (cell.Kind() != kind) return StoreSmallChangingKind(entry, kind, longValue, realValue, boolean);
  switch (kind) {
    case kValueLong:
      changed = cell.longint.value != longValue;
      cell.longint.value = longValue;
      break;
    case kValueReal:
      changed = !(cell.real.value == realValue);
      cell.real.value = realValue;
      break;
    case kValueBoolean:
      changed = cell.boolean.value != boolean;
      cell.boolean.value = boolean;
      break;
    default:
      return false;
  }
  cell.raw[1] = 0;
  if (changed && entry.counter < INT32_MAX) ++entry.counter;
  return true;
}
