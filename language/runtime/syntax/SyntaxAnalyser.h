// The readers of the syntax file: VListSyntaxAnalyser reads it line by line; VMakeSYNT builds the
// command-syntax table and the list of command names with their themes, VMakeGRAM the grammar
// rules. Both compile each line's rule text into a small graph of entries linked by number.
// The tables are byte buffers in host order, read by offset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

// At most this many command lines are read (further lines are dropped, logged once).
constexpr int32_t kMaxSyntaxLines = 2000;
// Group nesting depths 0 to 10; deeper nesting gives an empty table for its line.
constexpr int32_t kMaxSyntaxDepth = 10;
// Entries of one line; more give an empty table for its line.
constexpr int32_t kMaxSyntaxEntries = 254;

struct SyntaxCommandRecord {
  mosa::VString name;
  int32_t theme = 0;
};

class VListSyntaxAnalyser : public mosa::VObject {
 public:
  // Reads the bytes given (the whole file), from position 0.
  explicit VListSyntaxAnalyser(std::string bytes);

  // Reads the next line into Line(); false when the stream had already ended.
  bool ReadLine();
  bool AtEnd() const { return fEnd; }
  // The line's bytes (at most 255); EndedByStream() when the stream ended it.
  const std::string& Line() const { return fLine; }
  bool EndedByStream() const { return fLineEndedByStream; }

  // One compiled entry (numbers from 1; -1 none, 0 unset).
  struct Entry {
    int32_t code = 0;
    int32_t alternative = -1;
    int32_t next = -1;
    int32_t loop = 0xAAAA;
    bool apostrophe = false;
    bool quote = false;         // followed by a double quote
    int32_t repeatMark = 0;
    bool firstOfRepeat = false;
  };
  // Compiles rule text (grammar codes when grammar is true); false when it nests past 10 levels
  // or makes more than 254 entries (entries then empty).
  bool CompileRule(const std::string& text, bool grammar, std::vector<Entry>& entries);

 private:
  int32_t Compile(bool cont);
  int32_t PeekNonBlank();
  int32_t TokenCode(uint8_t c);

  std::string fBytes;
  size_t fPos = 0;
  std::string fLine;
  bool fEnd = false;
  bool fLastLF = false;
  bool fLastCR = false;
  bool fLineEndedByStream = false;

  // Rule compilation state.
  const std::string* fText = nullptr;
  size_t fAt = 0;
  bool fGrammar = false;
  bool fFailed = false;
  bool fStopped = false;
  std::vector<Entry>* fEntries = nullptr;
  int32_t fDepth = 0;
  bool fOpenRepeat = false;
  bool fSavedCont[kMaxSyntaxDepth + 2] = {};
  int32_t fRepeatFirst[kMaxSyntaxDepth + 2] = {};
  int32_t fPendingAlt[kMaxSyntaxDepth + 2] = {};
  int32_t fGroupLink[kMaxSyntaxDepth + 2] = {};
  bool fInRepeat[kMaxSyntaxDepth + 2] = {};
};

// Line helpers shared by the builders.
namespace syntaxfile {
std::string CutComment(const std::string& line);
// The name before the first colon (blanks cut, after "<==" when present); empty for "@" names.
std::string LineName(const std::string& line);
std::string Trim(const std::string& s);
// A decimal number after blanks (blanks between digits skipped); moves at past it.
bool ReadNumber(const std::string& s, size_t& at, int32_t& value);
}  // namespace syntaxfile

class VMakeSYNT : public mosa::VObject {
 public:
  // The command-syntax table: i32 count n, n i32 offsets, then per line an i16 entry count, an
  // i16 0 and 12-byte entries. Fills names with one record per line.
  static std::vector<uint8_t> Build(VListSyntaxAnalyser& analyser, std::vector<SyntaxCommandRecord>& names);
};

class VMakeGRAM : public mosa::VObject {
 public:
  // The grammar table: i16 0, i16 rule count, then per rule i16 entry count, i16 kind, i16
  // parameter and 8-byte entries.
  static std::vector<uint8_t> Build(VListSyntaxAnalyser& analyser);
  // Rule kind and parameter from the first characters of a line.
  static void RuleKind(const std::string& line, int16_t& kind, int16_t& parameter);
};
