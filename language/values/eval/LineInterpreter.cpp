// The line interpreter of methods.
#include "language/values/eval/LineInterpreter.h"

#include <cmath>
#include <cstring>

#include "language/values/ArrayElements.h"
#include "language/values/ValueStorage.h"
#include "language/values/ValueText.h"
#include "language/values/VariableTables.h"
#include "language/values/eval/Evaluator.h"
#include "language/values/eval/EvaluatorHost.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

constexpr int16_t kCommandSQLText = 947;
constexpr int16_t kCommandSQLOpen = 948;
constexpr int16_t kCommandSQLClose = 949;
constexpr uint8_t kOperatorConcatenate = 0;

IEvaluatorHost& Host() { return GetEvaluatorHost(); }

uint8_t FirstType(LineInterpreterFrame& frame, int32_t line) {
  if (line < 1 || line > frame.lineCount) return kTokenEnd;
  if (frame.lineTypes != nullptr) return frame.lineTypes[line - 1];
  const TokenItem* item = nullptr;
  int16_t position = 0;
  PeekTokenItem(frame.lines[line - 1], item, position);
  return item != nullptr ? item->Type() : uint8_t(kTokenEnd);
}

// CheckAfterStatement when the context is aborted or a debugger request is pending.
void CheckIfPending(LineInterpreterFrame& frame) {
  if (Host().IsAborted(frame.context) || (frame.block != nullptr && frame.block->fDebuggerRequest != 0))
    CheckAfterStatement(frame);
}

// Evaluates the current line as a condition: true when it gives the boolean true. Any other
// value raises 55 (unless an error is already pending) and counts as false; wrongKind tells so.
bool EvaluateCondition(LineInterpreterFrame& frame, int32_t line, bool* notBoolean = nullptr) {
  if (frame.fast != nullptr) {
    const int32_t holds = RunFastCondition(*frame.fast, frame, line);
    if (holds >= 0) {
      if (frame.result.Kind() != kValueBoolean) {
        ClearValueCell(frame.result);
        frame.result = ValueCell();
        frame.result.SetKind(kValueBoolean);
      }
      frame.result.boolean.value = uint8_t(holds);
      CheckIfPending(frame);
      if (notBoolean != nullptr) *notBoolean = false;
      return holds == 1;
    }
  }
  EvaluateTokens(frame, frame.lines[line - 1], false, frame.result);
  CheckAfterStatement(frame);
  if (notBoolean != nullptr) *notBoolean = false;
  if (frame.result.Kind() == kValueBoolean) return frame.result.boolean.value != 0;
  if (LanguageErrorNumber == 0) {
    RaiseLineSyntaxError(kErrNotABoolean, frame);
    if (notBoolean != nullptr) *notBoolean = true;
  }
  return false;
}

// A number as the loop's end or step: reals, long integers, times and 64-bit integers.
bool LoopNumber(const ValueCell& c, double& out) {
  switch (c.Kind()) {
    case kValueReal: out = c.real.value; return true;
    case kValueLong: case kValueTime: out = double(c.longint.value); return true;
    case kValueLong8: {
      uint64_t bits = uint64_t(c.long8.value);
      out = double(int32_t(uint32_t(bits >> 32))) * 4294967296.0 + double(uint32_t(bits));
      return true;
    }
    default: return false;
  }
}

// Scans the lines after from: raise and lower give the nesting; found answers whether a line
// of the given type at depth 0 ends the scan (the current line becomes the line after it, or
// the line itself with onLine). Without a match the current line becomes 0.
// The scan's answer depends on the line types only: each kind of scan from a line is made once
// per run (see FastJumpTarget).
template <typename Raises, typename Lowers, typename Ends>
void Scan(LineInterpreterFrame& frame, uint8_t kind, int32_t from, Raises raises, Lowers lowers, Ends ends,
          bool onLine = false) {
  int32_t* known = frame.fast != nullptr ? &FastJumpTarget(*frame.fast, from, kind) : nullptr;
  if (known != nullptr && *known != 0) {
    frame.currentLine = *known - 1;
    return;
  }
  int32_t depth = 0;
  frame.currentLine = 0;
  for (int32_t l = from + 1; l <= frame.lineCount; ++l) {
    uint8_t t = FirstType(frame, l);
    if (depth == 0 && ends(t)) {
      frame.currentLine = onLine ? l : l + 1;
      break;
    }
    if (raises(t)) ++depth;
    else if (lowers(t)) --depth;
  }
  if (known != nullptr) *known = frame.currentLine + 1;
}

void CacheLiterals(LineInterpreterFrame& frame) {
  if (frame.literalCache != nullptr) frame.literalCache->clear();
  for (int32_t l = 0; l < frame.lineCount; ++l) {
    TokenizedCode code = frame.lines[l];
    if (code == nullptr) continue;
    int16_t position = 0;
    TokenItem item;
    for (;;) {
      int16_t before = position;
      ReadTokenItem(code, item, position);
      if (item.Type() == kTokenEnd && position == before) break;
      if (item.Type() != kTokenLiteral || item.LiteralKind() != kValueString) continue;
      if (frame.literalCache == nullptr) frame.literalCache = new std::vector<CachedLiteral>();
      uint8_t* cacheByte = reinterpret_cast<uint8_t*>(*code) + kTokenizedCodeHeaderSize + before + 3;
      if (int32_t(frame.literalCache->size()) < kLiteralCacheSize) {
        *cacheByte = uint8_t(frame.literalCache->size());
        CachedLiteral literal;
        literal.bytes.assign(reinterpret_cast<const char*>(item.bytes + 4), size_t(item.bytes[4]) + 1);
        BytesToVString(item.bytes + 5, item.bytes[4], literal.text);
        frame.literalCache->push_back(std::move(literal));
      } else {
        *cacheByte = 255;
      }
    }
  }
}

void ForSetUp(LineInterpreterFrame& frame, int32_t line, std::vector<LoopRecord>& loops) {
  LoopRecord entry;
  entry.line = int16_t(line + 1);
  loops.push_back(entry);
  LoopRecord& loop = loops.back();
  TokenItem item;
  frame.position = 0;
  ReadTokenItem(frame.currentCode, item, frame.position);  // For
  ReadTokenItem(frame.currentCode, item, frame.position);
  if (item.Type() == kTokenOpenParen) {
    ReadTokenItem(frame.currentCode, item, frame.position);
    uint8_t t = item.Type();
    if (t != kTokenProcessVariable && t != kTokenLocalVariable && t != kTokenInterprocessVariable) {
      RaiseLineSyntaxError(kErrNotAssignable, frame);
    } else {
      std::memcpy(loop.name, item.Name(), 32);
      loop.name[0] = uint8_t(std::min<int>(loop.name[0], 31));
      loop.scope = t == kTokenLocalVariable ? kScopeLocal : t == kTokenInterprocessVariable ? kScopeInterprocess
                                                                                           : kScopeProcess;
      loop.step = 1.0;
      loop.end = 0.0;
      loop.started = 0;
      ReadTokenItem(frame.currentCode, item, frame.position);
      t = item.Type();
      if (t == kTokenPointerOperator || t == kTokenOpenBrace || t == kTokenOpenBracket) {
        RaiseLineSyntaxError(kErrNotAssignable, frame);
      } else if (t == kTokenSeparator) {
        ValueCell value;
        uint8_t stop = EvaluateNextArgument(value, frame);
        if (LanguageErrorNumber == 0)
          Host().StoreVariable(frame.context, loop.scope, loop.name, 0, &value, kValueWriteMove | kValueWriteConvert);
        ClearValueCell(value);
        if (LanguageErrorNumber == 0 && stop == kTokenSeparator) {
          stop = EvaluateNextArgument(value, frame);
          double d = 0;
          loop.end = LoopNumber(value, d) ? d : 0.0;
          ClearValueCell(value);
          if (LanguageErrorNumber == 0 && stop == kTokenSeparator) {
            EvaluateNextArgument(value, frame);
            loop.step = LoopNumber(value, d) ? d : 1.0;
            ClearValueCell(value);
          }
        }
      }
    }
  }
  if (!loops.empty()) loops.back().roundedStep = std::lround(loops.back().step);
  Scan(
      frame, kScanFor, line, [](uint8_t t) { return t == kTokenFor; }, [](uint8_t t) { return t == kTokenEndFor; },
      [](uint8_t t) { return t == kTokenEndFor; }, true);
}

void EndFor(LineInterpreterFrame& frame, int32_t line, std::vector<LoopRecord>& loops) {
  if (loops.empty()) {
    frame.currentLine = 0;
    return;
  }
  LoopRecord& loop = loops.back();
  if (frame.fast != nullptr && EndForInPlace(frame, line, loops)) return;
  ValueCell view;
  Host().LookupVariable(frame.context, loop.scope, loop.name, 0, &view, nullptr);
  ValueCell value;
  CopyValueCellFields(view, value);
  if (loop.started != 0) {
    bool changed = true;
    switch (value.Kind()) {
      case kValueLong: case kValueTime: {
        int64_t sum = int64_t(value.longint.value) + int64_t(std::lround(loop.step));
        value.longint.value = int32_t(uint32_t(uint64_t(sum)));
        break;
      }
      case kValueReal: value.real.value += loop.step; break;
      case kValueLong8: {
        double t = std::trunc(loop.step);
        int64_t step = std::isfinite(t) && std::fabs(t) < 9.2e18 ? int64_t(t) : 0;
        value.long8.value = int64_t(uint64_t(value.long8.value) + uint64_t(step));
        break;
      }
      default: changed = false; break;
    }
    if (changed) {
      ValueCell stored = value;
      Host().StoreVariable(frame.context, loop.scope, loop.name, 0, &stored, 0);
    }
  } else {
    loop.started = 1;
  }
  double d = 0;
  if (!LoopNumber(value, d)) d = 0;
  NextLoopLine(frame, line, loops, d);
}

// Appends an item to the SQL code being gathered (false when memory is short).
void AppendItem(TokenizedCode code, const TokenItem& item) { AppendTokenItem(code, item); }

TokenItem StringLiteral(const uint8_t* pstring, uint8_t cache) {
  TokenItem item = TokenItem::Make(kTokenLiteral);
  item.bytes[2] = kValueString;
  item.bytes[3] = cache;
  std::memcpy(item.bytes + 4, pstring, size_t(pstring[0]) + 1);
  return item;
}

TokenItem Operator(uint8_t code) {
  TokenItem item = TokenItem::Make(kTokenOperator);
  item.bytes[2] = code;
  return item;
}

// The error step after a line that left an error pending.
void HandleLineError(LineInterpreterFrame& frame, int32_t line) {
  int16_t error = LanguageErrorNumber;
  if (error != kErrorAborted && Host().IsOnErrorEnabled(frame.context)) {
    int32_t next = frame.currentLine;
    frame.currentLine = line;
    Host().RunOnErrorMethod(frame.context, error);
    frame.currentLine = next;
  }
  CheckAfterStatement(frame);
}

void RunStatementCode(LineInterpreterFrame& frame, TokenizedCode code) {
  ValueCell scratch;
  EvaluateTokens(frame, code, true, scratch);
  ClearValueCell(scratch);
}

}  // namespace

int16_t EvaluateTokens(LineInterpreterFrame& frame, TokenizedCode code, bool statement, ValueCell& result) {
  ClearValueCell(result);
  calculLink link(frame.block, code);
  link.methodFrame = &frame;
  return ExecuteStatement(link, statement ? nullptr : &result);
}

bool TakeMadeCall(calculLink& link, int16_t& answer, ValueCell& result) {
  auto* frame = static_cast<LineInterpreterFrame*>(link.methodFrame);
  if (frame == nullptr || frame->madeCallsTaken >= frame->madeCalls.size()) return false;
  MadeCall& made = frame->madeCalls[frame->madeCallsTaken++];
  answer = made.answer;
  result = made.result;
  made.result.MarkUndefined();
  return true;
}

void DropMadeCalls(LineInterpreterFrame& frame) {
  for (MadeCall& made : frame.madeCalls) ClearValueCell(made.result);
  frame.madeCalls.clear();
  frame.madeCallsTaken = 0;
}

void CheckAfterStatement(LineInterpreterFrame& frame) {
  if (Host().IsAborted(frame.context)) {
    LanguageErrorNumber = kErrorAborted;
    return;
  }
  if (frame.block != nullptr && frame.block->fDebuggerRequest != 0) {
    frame.block->fDebuggerRequest = 0;
    Host().ServeDebuggerRequest(frame.context);
    LanguageErrorNumber = kErrorDebuggerStop;
  }
}

void RaiseLineSyntaxError(int16_t number, LineInterpreterFrame& frame) {
  TokenizedCode saved = frame.block != nullptr ? frame.block->fCode : nullptr;
  if (frame.block != nullptr) frame.block->fCode = frame.currentCode;
  RaiseBlockSyntaxError(number, frame.block);
  if (frame.block != nullptr) frame.block->fCode = saved;
}

uint8_t EvaluateNextArgument(ValueCell& result, LineInterpreterFrame& frame) {
  ClearValueCell(result);
  TokenizedCode code = NewTokenizedCode();
  if (code == nullptr) return kTokenEnd;
  int32_t depth = 0;
  uint8_t stop = kTokenEnd;
  for (;;) {
    int16_t before = frame.position;
    ReadTokenItem(frame.currentCode, frame.currentItem, frame.position);
    uint8_t t = frame.currentItem.Type();
    if (t == kTokenEnd && frame.position == before) break;
    if (depth == 0 && (t == kTokenSeparator || t == kTokenCloseParen)) {
      stop = t;
      break;
    }
    if (t == kTokenOpenParen) ++depth;
    else if (t == kTokenCloseParen && depth > 0) --depth;
    AppendTokenItem(code, frame.currentItem);
  }
  EvaluateTokens(frame, code, false, result);
  DisposeHandle(code);
  return stop;
}

void RunSQLBlockCommand(bool open, LineInterpreterFrame& frame) {
  TokenizedCode code = NewTokenizedCode();
  if (code == nullptr) return;
  TokenItem command = TokenItem::Make(kTokenCommand);
  command.SetNumber(open ? kCommandSQLOpen : kCommandSQLClose);
  AppendTokenItem(code, command);
  RunStatementCode(frame, code);
  DisposeHandle(code);
}

namespace {
uint64_t gRuns = 0;
}  // namespace

int16_t RunMethodLines(LineInterpreterFrame& frame, PreparedLines* prepared) {
  LanguageErrorNumber = 0;
  if (frame.lineCount <= 0 || frame.lines == nullptr) return 0;
  frame.run = ++gRuns;
  std::vector<LoopRecord> loops;
  const bool unicode = Host().IsUnicodeMode(frame.context);
  FastLines fast;
  if (prepared != nullptr) {
    if (unicode && (!prepared->literalsMade || !prepared->literalsUnicode)) {
      frame.literalCache = &prepared->literals;
      CacheLiterals(frame);
      prepared->literalsMade = true;
    }
    prepared->literalsUnicode = unicode;
    frame.literalCache = unicode ? &prepared->literals : nullptr;
    if (!FastLinesEnabled()) {
      frame.fast = nullptr;
    } else {
      // Lines a run in progress (a caller) still uses are not replaced: this run goes without.
      bool fits = prepared->fast != nullptr && FastLinesFit(*prepared->fast, frame);
      if (!fits && (prepared->fast == nullptr || !FastLinesInUse(*prepared->fast))) {
        prepared->fast = PrepareFastLines(frame);
        fits = prepared->fast != nullptr;
      }
      frame.fast = fits ? prepared->fast.get() : nullptr;
    }
  } else {
    if (unicode) CacheLiterals(frame);
    fast = PrepareFastLines(frame);
    frame.fast = fast.get();
  }
  frame.lineTypes = frame.fast != nullptr ? FastLineTypes(*frame.fast) : nullptr;
  if (frame.fast != nullptr) EnterFastLines(*frame.fast);
  TokenizedCode sql = nullptr;
  bool firstSQLLine = false;
  frame.currentLine = 1;
  IEvaluatorHost& host = Host();
  do {
    host.YieldBeforeLine(frame.context);
    if (frame.block != nullptr) frame.block->fDebuggerRequest = 0;
    int32_t line = frame.currentLine;
    if (frame.fast != nullptr && LanguageErrorNumber == 0) {
      // The compact form runs this line and those after it that it takes; it stops either after
      // a line that ended the run or at a line it leaves to the switch (its yield taken).
      if (RunFastLines(*frame.fast, frame, loops, line)) {
        if (LanguageErrorNumber != 0) HandleLineError(frame, line);
        continue;
      }
      line = frame.currentLine;
    }
    frame.currentCode = frame.lines[line - 1];
    frame.position = 0;
    const uint8_t type = FirstType(frame, line);
    if (LanguageErrorNumber == 0) {
      frame.currentLine = line + 1;
      switch (type) {
        case kTokenEnd: case kTokenEndIf: case kTokenEndCase: case kTokenComment:
          break;
        case kTokenWhile:
          if (EvaluateCondition(frame, line)) {
            loops.emplace_back().line = int16_t(line);
          } else if (LanguageErrorNumber == 0) {
            Scan(
                frame, kScanWhileFalse, line, [](uint8_t t) { return t == kTokenWhile; },
                [](uint8_t t) { return t == kTokenEndWhile; }, [](uint8_t t) { return t == kTokenEndWhile; });
          }
          break;
        case kTokenEndWhile:
          if (loops.empty()) {
            frame.currentLine = 0;
          } else {
            frame.currentLine = loops.back().line;
            loops.pop_back();
          }
          // It jumps back like End for (below): to a Repeat too when the ends are misnested.
          CheckIfPending(frame);
          break;
        case kTokenIf:
          if (!EvaluateCondition(frame, line) && LanguageErrorNumber == 0)
            Scan(
                frame, kScanIfFalse, line, [](uint8_t t) { return t == kTokenIf || t == kTokenCaseOf; },
                [](uint8_t t) { return t == kTokenEndIf || t == kTokenEndCase; },
                [](uint8_t t) { return t == kTokenElse || t == kTokenEndIf; });
          break;
        case kTokenElse:
          Scan(
              frame, kScanElse, line, [](uint8_t t) { return t == kTokenIf || t == kTokenCaseOf; },
              [](uint8_t t) { return t == kTokenEndIf || t == kTokenEndCase; },
              [](uint8_t t) { return t == kTokenEndIf || t == kTokenEndCase; });
          break;
        case kTokenCaseOf: {
          int32_t depth = 0;
          frame.currentLine = 0;
          for (int32_t l = line + 1; l <= frame.lineCount && LanguageErrorNumber == 0; ++l) {
            uint8_t t = FirstType(frame, l);
            if (t == kTokenIf || t == kTokenCaseOf) {
              ++depth;
            } else if (t == kTokenEndIf) {
              --depth;
            } else if (t == kTokenEndCase) {
              if (depth == 0) {
                frame.currentLine = l + 1;
                break;
              }
              --depth;
            } else if (depth == 0 && t == kTokenElse) {
              frame.currentLine = l + 1;
              break;
            } else if (depth == 0 && t == kTokenCaseBranch) {
              TokenizedCode saved = frame.currentCode;
              frame.currentCode = frame.lines[l - 1];
              bool holds = EvaluateCondition(frame, l);
              frame.currentCode = saved;
              if (holds) {
                frame.currentLine = l + 1;
                break;
              }
              // A non-boolean branch raised 55; the scan goes on only while nothing is pending.
            }
          }
          break;
        }
        case kTokenCaseBranch:
          Scan(
              frame, kScanCaseBranch, line, [](uint8_t t) { return t == kTokenCaseOf; },
              [](uint8_t t) { return t == kTokenEndCase; }, [](uint8_t t) { return t == kTokenEndCase; });
          break;
        // For and End for look at the abort like statements: a loop of such lines alone (an
        // inner For resetting the outer one's variable) would otherwise never stop. So does
        // every line that jumps back.
        case kTokenFor:
          ForSetUp(frame, line, loops);
          CheckIfPending(frame);
          break;
        case kTokenEndFor:
          EndFor(frame, line, loops);
          CheckIfPending(frame);
          break;
        case kTokenRepeat: {
          loops.emplace_back().line = int16_t(line);
          break;
        }
        case kTokenUntil:
          if (loops.empty()) {
            frame.currentLine = 0;
          } else {
            bool notBoolean = false;
            bool holds = EvaluateCondition(frame, line, &notBoolean);
            if (!holds && !notBoolean && frame.result.Kind() == kValueBoolean) {
              frame.currentLine = loops.back().line + 1;
            } else {
              loops.pop_back();
            }
          }
          break;
        case kTokenBeginSQL: {
          RunSQLBlockCommand(true, frame);
          if (sql != nullptr) DisposeHandle(sql);
          sql = NewTokenizedCode();
          if (sql != nullptr) {
            TokenItem command = TokenItem::Make(kTokenCommand);
            command.SetNumber(kCommandSQLText);
            AppendItem(sql, command);
            AppendItem(sql, TokenItem::Make(kTokenOpenParen));
          }
          firstSQLLine = true;
          break;
        }
        case kTokenEndSQL:
          if (sql != nullptr) {
            uint8_t empty[1] = {0};
            AppendItem(sql, StringLiteral(empty, 0));
            AppendItem(sql, TokenItem::Make(kTokenCloseParen));
            RunStatementCode(frame, sql);
            DisposeHandle(sql);
            sql = nullptr;
          }
          RunSQLBlockCommand(false, frame);
          break;
        case kTokenSQLLine:
          if (sql != nullptr) {
            if (!firstSQLLine) {
              uint8_t cr[2] = {1, 13};
              AppendItem(sql, StringLiteral(cr, 0));
              AppendItem(sql, Operator(kOperatorConcatenate));
            }
            int16_t position = 0;
            TokenItem item;
            for (;;) {
              int16_t before = position;
              ReadTokenItem(frame.currentCode, item, position);
              if (item.Type() != kTokenSQLLine || position == before) break;
              uint8_t text[256];
              text[0] = item.LongText()[0];
              std::memcpy(text + 1, item.LongText() + 1, text[0]);
              AppendItem(sql, StringLiteral(text, item.bytes[2]));
              AppendItem(sql, Operator(kOperatorConcatenate));
            }
            firstSQLLine = false;
          }
          break;
        default:
          RunStatementCode(frame, frame.currentCode);  // the compact form, when on, has tried it
          CheckIfPending(frame);
          break;
      }
    }
    // Calls the compact form made for the line and the evaluator did not take go no further.
    if (!frame.madeCalls.empty()) DropMadeCalls(frame);
    if (LanguageErrorNumber != 0) HandleLineError(frame, line);
  } while (frame.currentLine != 0 && frame.currentLine <= frame.lineCount && LanguageErrorNumber == 0);
  if (sql != nullptr) DisposeHandle(sql);
  if (prepared == nullptr) delete frame.literalCache;
  frame.literalCache = nullptr;
  if (frame.fast != nullptr) LeaveFastLines(*frame.fast);
  frame.fast = nullptr;
  frame.lineTypes = nullptr;
  if (!frame.madeCalls.empty()) DropMadeCalls(frame);
  ClearValueCell(frame.result);
  return LanguageErrorNumber;
}
