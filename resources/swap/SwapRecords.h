// Byte-swapping of stored records whose counts, lengths and record kinds decide what follows:
// tokenised code, formula lists, old form descriptions, header records, the lists of
// resource types named by the type tables, and the rule chosen by type.
//
// Every routine works in place, takes the direction of ByteSwap.h (true: file order to
// native), reads counts and lengths in native order and never reads or changes a byte at or
// past the length it is given. Failures stop the walk and set SwapOverrunFlag; what was
// swapped before the stop stays swapped.
#pragma once

#include <cstdint>

// Tokenised code: `length` bytes of items (the items of a code handle follow its 16-byte
// header, whose rule is kSwapRuleCodeHeader and whose word at offset 2 is the length).
// Answers true on error: an item type or literal sub-kind outside the table, or items that
// do not end exactly at the length; the overrun flag is then set too (it is never cleared
// here, so a caller may walk the header first and test the flag once).
//
// Item sizes: 0, 1, 13: 4 (1, 13: word at 2); 2 literal by the sub-kind byte at 2: 0 text
// (4 + padded string), 1 real (14, kept), 4 date (10, three words at 4), 9 and 11 long (8,
// long at 4), 25 64-bit (12, kept); 3 field: 8 + 2n (words at 2, 4, 6 = n, n words from 8);
// 9, 11, 26, 35: 2 + padded string; 22, 36: the same, and a 5- or 7-byte string whose
// first byte is 2 has its two words at 4 swapped; 23, 27, 39: 4 + padded string; the other
// types below 40: 2. A padded string is a length byte and its bytes, made even.
bool SwapTokenizedCode(bool fileToNative, int16_t length, void* items);
constexpr int32_t kSwapRuleCodeHeader = 31;
// A whole code block of `size` bytes: its 16-byte header by rule 31, then its items, whose
// length is taken from the header while the header is in native order (before swapping it
// when fileToNative is false, after when true). True on error (flag set): a block shorter
// than its header, a negative length, items past the block, or an items error.
bool SwapTokenizedCodeBlock(bool fileToNative, void* code, int32_t size);

// Formula list ('CCZk', 'cczk'): five header words (the fifth, at 8, a signed count c), then
// |c| entries: a word L, a 16-byte part by rule 31 whose word at 2 is the code length T, T
// bytes of code, the rest of L.
void SwapFormulaList(bool fileToNative, int32_t length, void* data);

// Old form description ('FOZk' data not beginning with "FORM"): bytes 0 and 1, a chain count
// at 2, the chains from 4. Data beginning with "FORM" (either byte order) is left alone.
void SwapOldFormDescription(bool fileToNative, int32_t length, void* data);
// One object chain at `position` with `remaining` bytes; the position after the chain, or
// null (flag set) when a record does not fit.
uint8_t* SwapOldFormObjects(bool fileToNative, int32_t remaining, uint8_t* position);

// Header record of the 'xxHE' types; the position after the record, or null (flag set).
uint8_t* SwapHeaderRecord(bool fileToNative, int32_t length, void* data);

// The rule of the type ('ENZk' 21, 'MEN4' 35, 'CLAC' 112, 'StyS' 116, 'SCD#' 118, 'TAB#' 120,
// 'FGps' 123, 'FGS#' 125, 'FGls' 126, 'FGpp' 127, 'FGlp' 128, 'FGdl' 129, 'FGb#' 134, 'FGa#'
// 137) limited to the length, or the 'SYNT' table; other types are left alone.
void SwapByTypeRule(bool fileToNative, uint32_t type, int32_t length, void* data);
// Rule 135 over a 120-byte print record.
void SwapWithRule135(bool fileToNative, void* data);

// Counted lists: entries that would pass the end are not walked.
void SwapMMBRList(void* data, int32_t length, bool fileToNative);
void SwapMITMRecord(void* data, int32_t length, bool fileToNative);
void Swap4BNXList(void* data, int32_t length, bool fileToNative);
void SwapColorTable(bool fileToNative, int32_t length, void* data);
// 'PIC#': when the length is 2 + 34 × count, the last word of each entry; else the count only.
void SwapPictureList(bool fileToNative, int32_t length, void* data);
// 'FON#': the flag is set when an entry does not fit.
void SwapFontNameList(bool fileToNative, int32_t length, void* data);
void SwapNameList(bool fileToNative, int32_t length, void* data);
