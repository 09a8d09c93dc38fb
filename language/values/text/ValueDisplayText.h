// Value cells as display text: the short texts the debugger's watch pane, the debug log and
// value bags show for a value or one element of it, kind names, sizes, pointers, BLOB dumps,
// and the edited text stored back into a cell.
#pragma once

#include <cstdint>

#include "language/values/LanguageContext.h"
#include "language/values/PointerRecord.h"
#include "language/values/ValueCell.h"

namespace mosa {
class VPicture;
}

// Element index arguments.
constexpr int32_t kDisplayWholeValue = -1;
constexpr int32_t kDisplayCurrentElement = -2;

// Display flags.
enum : int32_t {
  kDisplayQuoted = 1,         // strings and texts between double quotes
  kDisplayHex = 2,            // long integers and BLOB bytes in hexadecimal
  kDisplayKindName = 4,       // the kind's name in front
  kDisplayCurrentPrefix = 8,  // a whole array: its current element number in front
};

// The text of the value (index -1), of the current element (-2) or of element i; BLOB bytes
// by offset. Replaces the target's text; out-of-range indexes give an empty text.
void ValueCellToText(const ValueCell& cell, int32_t index, mosa::VString& target, int32_t flags,
                     ILanguageValueContext* context);
// The same text, length-prefixed, in at most size - 1 bytes (Mac character set).
void ValueCellToPString(const ValueCell& cell, int32_t index, uint8_t* out, int32_t size, int32_t flags,
                        ILanguageValueContext* context);

// What the watch pane shows a value with.
class IWatchOutput {
 public:
  virtual ~IWatchOutput() = default;
  virtual void SendText(const mosa::VString& text, int16_t style) = 0;
  virtual void SendPicture(const mosa::VPicture& picture) = 0;
};
constexpr int16_t kWatchTextStyle = 3;
// Sends the value as texts (style 3) or pictures.
void ValueCellToWatchOutput(const ValueCell& cell, int32_t index, int32_t flags, IWatchOutput& output,
                            ILanguageValueContext* context);

// Stores an edited text (length-prefixed) into the cell, into element index of an array,
// into element column of row index of a two-dimensional array, or into the BLOB byte at
// index. Out-of-range indexes store nothing.
void TextToValueCell(const uint8_t* text, ValueCell& cell, int32_t index, int32_t column = -1);

// The kind's display name; kinds 0, 21 and 24 are followed by length between parentheses.
// Kinds without a name give an empty text.
void ValueKindName(uint8_t kind, int32_t length, mosa::VString& out);
void ValueKindNamePString(uint8_t kind, int32_t length, uint8_t* out, int32_t size);

// The pointer's text: "Nil" for none, a variable or a field designation otherwise.
void PointerText(const PointerRecord* record, uint8_t* out, int32_t size, ILanguageValueContext* context);
// A byte count as "n bytes" below 10240, else as kilobytes (256-byte output).
void SizeText(int64_t count, uint8_t* out);
// part as a whole percentage of whole (0 for a whole of 0), cut toward zero; out (81 bytes,
// the number in decimal) may be null.
int32_t PercentText(int64_t part, int64_t whole, uint8_t* out);
// Two upper-case hexadecimal digits per byte, a line feed after every 16th byte and a space
// between the others. The target is cleared when it cannot be sized.
void HexDumpText(const uint8_t* bytes, int32_t count, mosa::VString& target);
// Hexadecimal after a "0x" or "0X" prefix, decimal otherwise.
int32_t ParseLongText(const uint8_t* text);
// The cell's kind; length: 255 for a string, the maximum for a fixed string, the element
// width - 1 for a string array, 0 otherwise.
uint8_t GetIndexableLength(const ValueCell& cell, int32_t* length);
