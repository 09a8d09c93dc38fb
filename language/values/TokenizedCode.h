// Tokenised code: a handle holding a 16-byte header and a stream of typed items, the
// in-memory item record `TokenItem`, the two writers, the reader, the peeker and the reader
// of the older fixed-size form.
//
// Header (host order): capacity i16 at 0 (the buffered writer's allocated size, 0 in finished
// code), used i16 at 2 (bytes of items, which start at 16), reserved bytes 4 to 15.
// Item in the stream: type u8 at 0, flags u8 at 1, operands from 2; every size is even.
//
// `TokenItem` (262 bytes) keeps the stream layout of its operands, except:
//   - a literal (type 2) holds its kind at 2, its cache byte at 3 and its value at 4 as the
//     stream does, except a real, held as a double at 10 (where a `ValueCell` keeps it);
//   - a variable (9, 26, 35) holds its name in a 32-byte field at 2, an element index i32 at
//     34 (-1: none), a scope u8 at 38 (0 local, 1 process, 2 interprocess) and an owner id
//     i32 at 40;
//   - a field reference holds at most 127 level numbers.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/base/system/TokenItems.h"
#include "language/values/ValueCell.h"
#include "platform/mac/MacTypes.h"

using TokenizedCode = Handle;

constexpr int32_t kTokenizedCodeHeaderSize = 16;
constexpr int32_t kTokenizedCodeSpare = 4;       // bytes kept past the items
constexpr int32_t kTokenizedCodeMaxUsed = 32767;  // the used length is a signed 16-bit number
constexpr int32_t kTokenBufferStep = 1024;
constexpr int32_t kTokenNameMax = 31;
constexpr int32_t kTokenLongTextMax = 255;
constexpr int32_t kTokenMaxLevels = 127;
constexpr int32_t kTokenPeekRingSize = 16;

// Item types.
enum : uint8_t {
  kTokenOperator = 0,
  kTokenCommand = 1,
  kTokenLiteral = 2,
  kTokenField = 3,
  kTokenOpenParen = 4,
  kTokenCloseParen = 5,
  kTokenSeparator = 6,
  kTokenAssign = 7,
  kTokenEnd = 8,
  kTokenProcessVariable = 9,
  kTokenNeverStored = 10,
  kTokenMethodCall = 11,
  kTokenRejected = 12,
  kTokenParameter = 13,
  kTokenWhile = 14,
  kTokenEndWhile = 15,
  kTokenIf = 16,
  kTokenElse = 17,
  kTokenEndIf = 18,
  kTokenCaseOf = 19,
  kTokenCaseBranch = 20,
  kTokenEndCase = 21,
  kTokenPluginCommand = 22,
  kTokenComment = 23,
  kTokenOpenBrace = 24,
  kTokenCloseBrace = 25,
  kTokenLocalVariable = 26,
  kTokenInvalidText = 27,
  kTokenPointerOperator = 28,
  kTokenFor = 29,
  kTokenEndFor = 30,
  kTokenRepeat = 31,
  kTokenUntil = 32,
  kTokenOpenBracket = 33,
  kTokenCloseBracket = 34,
  kTokenInterprocessVariable = 35,
  kTokenConstant = 36,
  kTokenBeginSQL = 37,
  kTokenEndSQL = 38,
  kTokenSQLLine = 39,
  kTokenNeverStored2 = 40,
  kTokenPeriodName = 41,
};

// Flag: the token ended a source line continued on the next one.
constexpr uint8_t kTokenFlagContinued = 2;

// Scopes of variables.
enum : uint8_t { kScopeLocal = 0, kScopeProcess = 1, kScopeInterprocess = 2 };

struct TokenItem {
  uint8_t bytes[oldmosa::kTokenItemSize];

  uint8_t Type() const { return bytes[0]; }
  void SetType(uint8_t t) { bytes[0] = t; }
  uint8_t Flags() const { return bytes[1]; }
  void SetFlags(uint8_t f) { bytes[1] = f; }

  // Operator code (type 0).
  uint8_t OperatorCode() const { return bytes[2]; }
  // Command number (1), parameter number (13), or the first numbers of other items.
  int16_t Number() const { return Get16(2); }
  void SetNumber(int16_t v) { Set16(2, v); }

  // Literal (type 2): kind and cache byte; the value through GetTokenLiteral/SetTokenLiteral.
  uint8_t LiteralKind() const { return bytes[2]; }
  uint8_t LiteralCache() const { return bytes[3]; }
  void SetLiteralCache(uint8_t c) { bytes[3] = c; }

  // Field reference (type 3).
  int16_t Field() const { return Get16(2); }
  int16_t Table() const { return Get16(4); }
  int16_t LevelCount() const { return Get16(6); }
  int16_t Level(int32_t i) const { return i >= 0 && i < kTokenMaxLevels ? Get16(8 + 2 * i) : 0; }
  void SetField(int16_t field, int16_t table) { Set16(2, field); Set16(4, table); Set16(6, 0); }
  // Appends a level number (false when 127 are held).
  bool AddLevel(int16_t field);

  // Name (types 9, 11, 22, 26, 35, 36, 41): length byte at 2, at most 31 characters.
  const uint8_t* Name() const { return bytes + 2; }
  // Sets the name from characters (cut to 31).
  void SetName(const char* chars, int32_t length);
  void SetNamePString(const uint8_t* pstring);
  // Numbered form of a constant (36) or plug-in command (22): length 5, marker 2 and two
  // numbers at 4 and 6.
  bool IsNumbered() const { return bytes[2] == 5 && bytes[3] == 2; }
  void SetNumbered(int16_t first, int16_t second) { bytes[2] = 5; bytes[3] = 2; Set16(4, first); Set16(6, second); }
  int16_t NumberedFirst() const { return Get16(4); }
  int16_t NumberedSecond() const { return Get16(6); }

  // Variable (types 9, 26, 35).
  int32_t ElementIndex() const { return Get32(34); }
  void SetElementIndex(int32_t v) { Set32(34, v); }
  uint8_t Scope() const { return bytes[38]; }
  void SetScope(uint8_t s) { bytes[38] = s; }
  // Owner id (a context or local frame id) that the runtime may add at 40.
  int32_t Owner() const { return Get32(40); }
  void SetOwner(int32_t v) { Set32(40, v); }

  // Long text (types 23, 27, 39): two bytes at 2 and 3, length byte at 4, up to 255 characters.
  const uint8_t* LongText() const { return bytes + 4; }
  void SetLongText(const char* chars, int32_t length);

  // A cleared item of the type.
  static TokenItem Make(uint8_t type);

  int16_t Get16(int at) const { int16_t v; std::memcpy(&v, bytes + at, 2); return v; }
  void Set16(int at, int16_t v) { std::memcpy(bytes + at, &v, 2); }
  int32_t Get32(int at) const { int32_t v; std::memcpy(&v, bytes + at, 4); return v; }
  void Set32(int at, int32_t v) { std::memcpy(bytes + at, &v, 4); }
};
static_assert(sizeof(TokenItem) == oldmosa::kTokenItemSize);

// Copies an item: its type, flags and the operands its type uses (the one copier of items).
inline void CopyTokenItem(const TokenItem& source, TokenItem& destination) {
  oldmosa::CopyTokenItem(source.bytes, destination.bytes);
}

// Literals: the value of a type-2 item as a cell (kinds string, real, date, long, time and
// 64-bit integer; any other kind gives an undefined cell and false), and a cell made a
// literal item (false, item untouched, for a kind that cannot be stored).
bool GetTokenLiteral(const TokenItem& item, ValueCell& cell);
bool SetTokenLiteral(TokenItem& item, const ValueCell& cell);

// Variable items from and to the fields of a pointer record: name, element index, scope and
// owner copied field by field (scope at 38 and owner at 40 in an item, at 1 and 38 in a record).
struct PointerRecord;
void TokenItemToPointerRecord(const TokenItem& item, PointerRecord& record);
void PointerRecordToTokenItem(const PointerRecord& record, TokenItem& item);

// The item that stands for the end of code (type 8).
const TokenItem& EndTokenItem();

// Stream size of an item (names cut to 31 and level counts to 0..127 as the writers do).
int16_t TokenItemSize(const TokenItem& item);

// A new empty stream: the 16-byte header, used 0 (null when memory is short).
TokenizedCode NewTokenizedCode();
// Header words (0 for a null or short handle).
int16_t TokenizedCodeUsed(TokenizedCode code);
int16_t TokenizedCodeCapacity(TokenizedCode code);
void SetTokenizedCodeCapacity(TokenizedCode code, int16_t capacity);
// The bytes of the items actually present (used, bounded by the handle's size).
int32_t TokenizedCodeReadable(TokenizedCode code);

// Appends an item: resizes the handle to exactly 16 + used + size + 4 and writes it. noErr
// when appended or when the item has size 0 (nothing written); the memory error when the
// handle cannot grow; -1 when the used length would pass 32767. The stream is unchanged on
// failure.
OSErr AppendTokenItem(TokenizedCode code, const TokenItem& item);

// The parser's writer: grows the handle by 1024 bytes when capacity < used + size + 20;
// on failure the capacity is restored and the stream is unchanged.
OSErr AppendTokenItemBuffered(TokenizedCode code, const TokenItem& item);
// A stream for the buffered writer: a 1024-byte handle (24 when memory is short) whose
// capacity word holds its size.
TokenizedCode NewBufferedTokenizedCode();
// Ends buffered writing: the handle cut to used + 20 bytes, capacity 0.
void FinishBufferedTokenizedCode(TokenizedCode code);

// Copies the item at position (of the item area) and advances the position by its stored
// size. At or past the end, or for an item that does not fit in the used length: type 8,
// flags 0, position unchanged. Types 10, 40 and above 41 read as type 8 and move by 2.
void ReadTokenItem(TokenizedCode code, TokenItem& item, int16_t& position);

// Points at the item inside the handle (valid until the handle is resized, moved or freed)
// and advances the position as ReadTokenItem does. Only the item's own stored bytes exist:
// read a peeked item through its accessors and GetTokenLiteral, never copy it whole (read it
// with ReadTokenItem to have a copy). At the end and for types 10, 40 and above 41 it points
// at the end item. Real literals (stored as 80-bit values) and items whose stored lengths pass
// the record's limits are read into the next cell of the peek ring, valid until 16 more such
// items have been peeked; nothing else is copied.
void PeekTokenItem(TokenizedCode code, const TokenItem*& item, int16_t& position);

// Reads an item of the older fixed-size form (see the sizes in the source).
void ReadOldTokenItem(TokenizedCode code, TokenItem& item, int16_t& position);

// The ring of scratch items of the peeker: one per language process. The runtime installs a
// provider that gives the current process's ring; without one, a ring of the program is used.
struct TokenPeekRing {
  TokenItem cells[kTokenPeekRingSize];
  int32_t next = 0;
};
using TokenPeekRingProvider = TokenPeekRing* (*)();
void SetTokenPeekRingProvider(TokenPeekRingProvider provider);
