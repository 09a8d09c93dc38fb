// Tokenised code: the stream format, its writers, reader and peeker.
//
// Stored sizes by type (a name: length byte and characters padded to even after the two type
// and flag bytes; a long text the same from offset 4):
//   0, 1, 13          4
//   2                 string 4 + ((length + 2) & ~1), real 14 (80-bit extended at 4),
//                     date 10, long and time 8, 64-bit integer 12
//   3                 8 + 2 x count
//   9 11 22 26 35 36 41   2 + ((length + 2) & ~1)
//   23 27 39          4 + ((length + 2) & ~1)
//   10, 40, above 41  never written; read as the end, skipping 2 bytes
//   others            2
// Stored lengths are never trusted: an item that does not fit in the used length reads as the
// end; names are cut to 31 characters and level counts to 127 in the record.
#include "language/values/TokenizedCode.h"

#include <algorithm>

#include "language/values/PointerRecord.h"
#include "language/values/ValueNumbers.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

// Where a literal's value sits in a TokenItem: where the stream keeps it (from byte 4), so that
// a peeked literal is read in place, except the real, kept as a double where a value cell
// keeps it (the stream holds it as an 80-bit extended value).
constexpr int kCellAt = 2;
constexpr int kLiteralLongAt = 4;
constexpr int kLiteralRealAt = kCellAt + int(offsetof(ValueCell, real.value));
constexpr int kLiteralLong8At = 4;
constexpr int kLiteralDateAt = kCellAt + int(offsetof(ValueCell, date.value));
constexpr int kLiteralStringAt = kCellAt + int(offsetof(ValueCell, str.chars));
static_assert(kLiteralStringAt == 4 && kLiteralDateAt == 4);
static_assert(kLiteralRealAt + 8 <= oldmosa::kTokenItemSize && kLiteralLong8At + 8 <= oldmosa::kTokenItemSize);


int32_t Padded(int32_t length) { return (length + 2) & ~1; }

bool IsNameType(uint8_t t) {
  return t == 9 || t == 11 || t == 22 || t == 26 || t == 35 || t == 36 || t == 41;
}
bool IsVariableType(uint8_t t) { return t == 9 || t == 26 || t == 35; }
bool IsLongTextType(uint8_t t) { return t == 23 || t == 27 || t == 39; }
bool ReadsAsEnd(uint8_t t) { return t == 10 || t == 40 || t > 41; }

uint8_t ScopeOfType(uint8_t t) {
  return t == kTokenLocalVariable ? kScopeLocal : t == kTokenProcessVariable ? kScopeProcess : kScopeInterprocess;
}

// Stored size of a literal of the kind (its length byte at lengthByte for strings); 0 when the
// kind is not stored.
int32_t LiteralSize(uint8_t kind, uint8_t length) {
  switch (kind) {
    case kValueString: return 4 + Padded(length);
    case kValueReal: return 14;
    case kValueDate: return 10;
    case kValueLong:
    case kValueTime: return 8;
    case kValueLong8: return 12;
    default: return 0;
  }
}

int16_t Get16(const uint8_t* p) { int16_t v; std::memcpy(&v, p, 2); return v; }
void Set16(uint8_t* p, int16_t v) { std::memcpy(p, &v, 2); }

// The stored size of the item at p with `remaining` readable bytes; -1 when the item cannot be
// read there (cut short, an unknown literal kind, a negative count).
int32_t StoredItemSize(const uint8_t* p, int32_t remaining) {
  if (remaining < 2) return -1;
  uint8_t t = p[0];
  int32_t size;
  if (ReadsAsEnd(t)) {
    size = 2;
  } else if (t == 0 || t == 1 || t == 13) {
    size = 4;
  } else if (t == kTokenLiteral) {
    if (remaining < 5) return -1;
    size = LiteralSize(p[2], p[4]);
    if (size == 0) return -1;
  } else if (t == kTokenField) {
    if (remaining < 8) return -1;
    int16_t count = Get16(p + 6);
    if (count < 0) return -1;
    size = 8 + 2 * int32_t(count);
  } else if (IsNameType(t)) {
    if (remaining < 3) return -1;
    size = 2 + Padded(p[2]);
  } else if (IsLongTextType(t)) {
    if (remaining < 5) return -1;
    size = 4 + Padded(p[4]);
  } else {
    size = 2;
  }
  return size <= remaining ? size : -1;
}

uint8_t* ItemArea(TokenizedCode code) { return reinterpret_cast<uint8_t*>(*code) + kTokenizedCodeHeaderSize; }

void SetEnd(TokenItem& item) {
  item.SetType(kTokenEnd);
  item.SetFlags(0);
}

void CopyName(const uint8_t* from, uint8_t* to, int32_t maxChars) {
  int32_t n = std::min<int32_t>(from[0], maxChars);
  to[0] = uint8_t(n);
  std::memcpy(to + 1, from + 1, size_t(n));
}

// Decodes a literal's stored value (kind at p[2]) into the item's value-cell image.
void DecodeLiteral(const uint8_t* p, TokenItem& item) {
  uint8_t kind = p[2];
  item.bytes[2] = kind;
  item.bytes[3] = p[3];
  switch (kind) {
    case kValueString:
      std::memcpy(item.bytes + kLiteralStringAt, p + 4, size_t(p[4]) + 1);
      break;
    case kValueReal: {
      double v;
      Extended80ToDouble(p + 4, &v);
      std::memcpy(item.bytes + kLiteralRealAt, &v, 8);
      break;
    }
    case kValueDate:
      std::memcpy(item.bytes + kLiteralDateAt, p + 4, 6);
      break;
    case kValueLong:
    case kValueTime:
      std::memcpy(item.bytes + kLiteralLongAt, p + 4, 4);
      break;
    case kValueLong8:
      std::memcpy(item.bytes + kLiteralLong8At, p + 4, 8);
      break;
    default:
      break;
  }
}

// Decodes the stored item at p (its size checked by the caller) into the record.
void DecodeItem(const uint8_t* p, TokenItem& item) {
  std::memset(item.bytes, 0, sizeof item.bytes);
  uint8_t t = p[0];
  item.bytes[0] = t;
  item.bytes[1] = p[1];
  if (ReadsAsEnd(t)) {
    SetEnd(item);
    return;
  }
  switch (t) {
    case kTokenOperator:
      item.bytes[2] = p[2];
      break;
    case kTokenCommand:
    case kTokenParameter:
      std::memcpy(item.bytes + 2, p + 2, 2);
      break;
    case kTokenLiteral:
      DecodeLiteral(p, item);
      break;
    case kTokenField: {
      std::memcpy(item.bytes + 2, p + 2, 4);
      int32_t count = std::min<int32_t>(Get16(p + 6), kTokenMaxLevels);
      Set16(item.bytes + 6, int16_t(count));
      std::memcpy(item.bytes + 8, p + 8, size_t(2 * count));
      break;
    }
    default:
      if (IsNameType(t)) {
        CopyName(p + 2, item.bytes + 2, kTokenNameMax);
        if (IsVariableType(t)) {
          item.SetElementIndex(-1);
          item.SetScope(ScopeOfType(t));
        }
      } else if (IsLongTextType(t)) {
        item.bytes[2] = p[2];
        item.bytes[3] = p[3];
        CopyName(p + 4, item.bytes + 4, kTokenLongTextMax);
      }
      break;
  }
}

// Writes the item's stream form (size bytes, computed by TokenItemSize) at out.
void EncodeItem(const TokenItem& item, uint8_t* out, int32_t size) {
  std::memset(out, 0, size_t(size));
  uint8_t t = item.Type();
  out[0] = t;
  out[1] = item.Flags();
  if (t == kTokenLiteral) {
    uint8_t kind = item.LiteralKind();
    out[2] = kind;
    out[3] = item.LiteralCache();
    switch (kind) {
      case kValueString:
        std::memcpy(out + 4, item.bytes + kLiteralStringAt, size_t(item.bytes[kLiteralStringAt]) + 1);
        break;
      case kValueReal: {
        double v;
        std::memcpy(&v, item.bytes + kLiteralRealAt, 8);
        DoubleToExtended80(v, out + 4);
        break;
      }
      case kValueDate:
        std::memcpy(out + 4, item.bytes + kLiteralDateAt, 6);
        break;
      case kValueLong:
      case kValueTime:
        std::memcpy(out + 4, item.bytes + kLiteralLongAt, 4);
        break;
      case kValueLong8:
        std::memcpy(out + 4, item.bytes + kLiteralLong8At, 8);
        break;
      default:
        break;
    }
  } else if (t == kTokenField) {
    std::memcpy(out + 2, item.bytes + 2, 4);
    int32_t count = (size - 8) / 2;
    Set16(out + 6, int16_t(count));
    std::memcpy(out + 8, item.bytes + 8, size_t(2 * count));
  } else if (IsNameType(t)) {
    CopyName(item.bytes + 2, out + 2, kTokenNameMax);
  } else if (IsLongTextType(t)) {
    out[2] = item.bytes[2];
    out[3] = item.bytes[3];
    CopyName(item.bytes + 4, out + 4, kTokenLongTextMax);
  } else {
    std::memcpy(out + 2, item.bytes + 2, size_t(size - 2));
  }
}

TokenPeekRing gProgramRing;
TokenPeekRingProvider gRingProvider = nullptr;

TokenPeekRing& CurrentRing() {
  TokenPeekRing* ring = gRingProvider != nullptr ? gRingProvider() : nullptr;
  return ring != nullptr ? *ring : gProgramRing;
}

TokenItem MakeEndItem() {
  TokenItem item = TokenItem::Make(kTokenEnd);
  return item;
}

// The readable item bytes and the used length as stored, with the header checked.
bool StreamBounds(TokenizedCode code, int32_t& readable) {
  readable = TokenizedCodeReadable(code);
  return code != nullptr && *code != nullptr;
}

}  // namespace

// ---- TokenItem

TokenItem TokenItem::Make(uint8_t type) {
  TokenItem item;
  std::memset(item.bytes, 0, sizeof item.bytes);
  item.bytes[0] = type;
  return item;
}

bool TokenItem::AddLevel(int16_t field) {
  int16_t count = std::clamp<int16_t>(LevelCount(), 0, kTokenMaxLevels);
  if (count >= kTokenMaxLevels) return false;
  Set16(8 + 2 * count, field);
  Set16(6, int16_t(count + 1));
  return true;
}

void TokenItem::SetName(const char* chars, int32_t length) {
  int32_t n = std::clamp<int32_t>(length, 0, kTokenNameMax);
  bytes[2] = uint8_t(n);
  if (n > 0) std::memcpy(bytes + 3, chars, size_t(n));
}

void TokenItem::SetNamePString(const uint8_t* pstring) {
  if (pstring == nullptr) {
    bytes[2] = 0;
    return;
  }
  SetName(reinterpret_cast<const char*>(pstring + 1), pstring[0]);
}

void TokenItem::SetLongText(const char* chars, int32_t length) {
  int32_t n = std::clamp<int32_t>(length, 0, kTokenLongTextMax);
  bytes[4] = uint8_t(n);
  if (n > 0) std::memcpy(bytes + 5, chars, size_t(n));
}

bool GetTokenLiteral(const TokenItem& item, ValueCell& cell) {
  // Only the bytes the kind uses are read: a peeked item may end where its handle ends.
  cell = ValueCell();
  uint8_t kind = item.LiteralKind();
  if (LiteralSize(kind, 0) == 0) return false;
  cell.raw[0] = kind;
  cell.raw[1] = item.LiteralCache();
  switch (kind) {
    case kValueString:
      std::memcpy(cell.str.chars, item.bytes + kLiteralStringAt, size_t(item.bytes[kLiteralStringAt]) + 1);
      break;
    case kValueReal:
      std::memcpy(&cell.real.value, item.bytes + kLiteralRealAt, 8);
      break;
    case kValueDate:
      std::memcpy(&cell.date.value, item.bytes + kLiteralDateAt, 6);
      break;
    case kValueLong8:
      std::memcpy(&cell.long8.value, item.bytes + kLiteralLong8At, 8);
      break;
    default:  // long integer and time
      std::memcpy(&cell.longint.value, item.bytes + kLiteralLongAt, 4);
      break;
  }
  return true;
}

bool SetTokenLiteral(TokenItem& item, const ValueCell& cell) {
  if (LiteralSize(cell.Kind(), 0) == 0) return false;
  uint8_t flags = item.Flags();
  item = TokenItem::Make(kTokenLiteral);
  item.SetFlags(flags);
  item.bytes[2] = cell.raw[0];
  item.bytes[3] = cell.raw[1];
  switch (cell.Kind()) {
    case kValueString:
      std::memcpy(item.bytes + kLiteralStringAt, cell.str.chars, size_t(cell.str.chars[0]) + 1);
      break;
    case kValueReal:
      std::memcpy(item.bytes + kLiteralRealAt, &cell.real.value, 8);
      break;
    case kValueDate:
      std::memcpy(item.bytes + kLiteralDateAt, &cell.date.value, 6);
      break;
    case kValueLong8:
      std::memcpy(item.bytes + kLiteralLong8At, &cell.long8.value, 8);
      break;
    default:  // long integer and time
      std::memcpy(item.bytes + kLiteralLongAt, &cell.longint.value, 4);
      break;
  }
  return true;
}

void TokenItemToPointerRecord(const TokenItem& item, PointerRecord& record) {
  record.SetName(item.Name());
  record.SetElementIndex(item.ElementIndex());
  record.SetScope(item.Scope());
  record.SetOwner(item.Owner());
}

void PointerRecordToTokenItem(const PointerRecord& record, TokenItem& item) {
  item.SetNamePString(record.Name());
  item.SetElementIndex(record.ElementIndex());
  item.SetScope(record.Scope());
  item.SetOwner(record.Owner());
}

const TokenItem& EndTokenItem() {
  static const TokenItem end = MakeEndItem();
  return end;
}

int16_t TokenItemSize(const TokenItem& item) {
  uint8_t t = item.Type();
  if (ReadsAsEnd(t)) return 0;
  if (t == 0 || t == 1 || t == 13) return 4;
  if (t == kTokenLiteral) return int16_t(LiteralSize(item.LiteralKind(), item.bytes[kLiteralStringAt]));
  if (t == kTokenField) return int16_t(8 + 2 * std::clamp<int32_t>(item.LevelCount(), 0, kTokenMaxLevels));
  if (IsNameType(t)) return int16_t(2 + Padded(std::min<int32_t>(item.bytes[2], kTokenNameMax)));
  if (IsLongTextType(t)) return int16_t(4 + Padded(item.bytes[4]));
  return 2;
}

// ---- The stream's handle

TokenizedCode NewTokenizedCode() {
  Handle h = NewHandleClear(kTokenizedCodeHeaderSize);
  return h;
}

int16_t TokenizedCodeUsed(TokenizedCode code) {
  if (code == nullptr || *code == nullptr || GetHandleSize(code) < kTokenizedCodeHeaderSize) return 0;
  return Get16(reinterpret_cast<const uint8_t*>(*code) + 2);
}

int16_t TokenizedCodeCapacity(TokenizedCode code) {
  if (code == nullptr || *code == nullptr || GetHandleSize(code) < kTokenizedCodeHeaderSize) return 0;
  return Get16(reinterpret_cast<const uint8_t*>(*code));
}

void SetTokenizedCodeCapacity(TokenizedCode code, int16_t capacity) {
  if (code == nullptr || *code == nullptr || GetHandleSize(code) < kTokenizedCodeHeaderSize) return;
  Set16(reinterpret_cast<uint8_t*>(*code), capacity);
}

int32_t TokenizedCodeReadable(TokenizedCode code) {
  if (code == nullptr || *code == nullptr) return 0;
  Size size = GetHandleSize(code);
  if (size < kTokenizedCodeHeaderSize) return 0;
  int32_t used = TokenizedCodeUsed(code);
  if (used < 0) return 0;
  return int32_t(std::min<Size>(used, size - kTokenizedCodeHeaderSize));
}

namespace {

// The used length when the handle really holds it; -1 for a damaged header.
int32_t CheckedUsed(TokenizedCode code) {
  if (code == nullptr || *code == nullptr) return -1;
  Size size = GetHandleSize(code);
  if (size < kTokenizedCodeHeaderSize) return -1;
  int32_t used = TokenizedCodeUsed(code);
  if (used < 0 || kTokenizedCodeHeaderSize + Size(used) > size) return -1;
  return used;
}

void WriteAt(TokenizedCode code, int32_t used, const TokenItem& item, int32_t size) {
  EncodeItem(item, ItemArea(code) + used, size);
  Set16(reinterpret_cast<uint8_t*>(*code) + 2, int16_t(used + size));
}

}  // namespace

OSErr AppendTokenItem(TokenizedCode code, const TokenItem& item) {
  int32_t size = TokenItemSize(item);
  if (size == 0) return noErr;
  int32_t used = CheckedUsed(code);
  if (used < 0) return paramErr;
  if (used + size > kTokenizedCodeMaxUsed) return -1;
  SetHandleSize(code, Size(kTokenizedCodeHeaderSize + used + size + kTokenizedCodeSpare));
  OSErr err = MemError();
  if (err != noErr) return err;
  WriteAt(code, used, item, size);
  return noErr;
}

OSErr AppendTokenItemBuffered(TokenizedCode code, const TokenItem& item) {
  int32_t size = TokenItemSize(item);
  if (size == 0) return noErr;
  int32_t used = CheckedUsed(code);
  if (used < 0) return paramErr;
  if (used + size > kTokenizedCodeMaxUsed) return -1;
  int32_t needed = used + size + kTokenizedCodeHeaderSize + kTokenizedCodeSpare;
  int32_t capacity = TokenizedCodeCapacity(code);
  if (capacity < needed || GetHandleSize(code) < needed) {
    int32_t grown = std::max(capacity, 0) + kTokenBufferStep;
    if (grown < needed) grown = needed;
    SetHandleSize(code, Size(grown));
    OSErr err = MemError();
    if (err != noErr) return err;  // the capacity word was not touched
    SetTokenizedCodeCapacity(code, int16_t(std::min(grown, kTokenizedCodeMaxUsed)));
  }
  WriteAt(code, used, item, size);
  return noErr;
}

TokenizedCode NewBufferedTokenizedCode() {
  Handle h = NewHandleClear(kTokenBufferStep);
  if (h == nullptr) h = NewHandleClear(kTokenizedCodeHeaderSize + 8);
  if (h == nullptr) return nullptr;
  SetTokenizedCodeCapacity(h, int16_t(GetHandleSize(h)));
  return h;
}

void FinishBufferedTokenizedCode(TokenizedCode code) {
  int32_t used = CheckedUsed(code);
  if (used < 0) return;
  SetHandleSize(code, Size(kTokenizedCodeHeaderSize + used + kTokenizedCodeSpare));
  SetTokenizedCodeCapacity(code, 0);
}

// ---- Reading

void ReadTokenItem(TokenizedCode code, TokenItem& item, int16_t& position) {
  int32_t readable = 0;
  if (!StreamBounds(code, readable) || position < 0 || position >= readable) {
    SetEnd(item);
    return;
  }
  const uint8_t* p = ItemArea(code) + position;
  int32_t size = StoredItemSize(p, readable - position);
  if (size < 0) {
    SetEnd(item);
    return;
  }
  DecodeItem(p, item);
  position = int16_t(position + size);
}

void PeekTokenItem(TokenizedCode code, const TokenItem*& item, int16_t& position) {
  int32_t readable = 0;
  item = &EndTokenItem();
  if (!StreamBounds(code, readable) || position < 0 || position >= readable) return;
  const uint8_t* p = ItemArea(code) + position;
  int32_t size = StoredItemSize(p, readable - position);
  if (size < 0) return;
  uint8_t t = p[0];
  bool scratch = false;
  if (ReadsAsEnd(t)) {
    position = int16_t(position + 2);
    return;
  }
  if (t == kTokenLiteral) {
    uint8_t kind = p[2];
    scratch = kind == kValueReal;
  } else if (t == kTokenField) {
    scratch = Get16(p + 6) > kTokenMaxLevels;
  } else if (IsNameType(t)) {
    scratch = p[2] > kTokenNameMax;
  }
  if (scratch) {
    TokenPeekRing& ring = CurrentRing();
    ring.next = (ring.next + 1) % kTokenPeekRingSize;
    TokenItem& cell = ring.cells[ring.next];
    DecodeItem(p, cell);
    item = &cell;
  } else {
    item = reinterpret_cast<const TokenItem*>(p);
  }
  position = int16_t(position + size);
}

// Older form: fixed sizes.
//   above 39, 10, 36  read as the end, 2 bytes
//   0, 1, 13          4
//   2                 as the current form (the real converted)
//   3                 8 + 2 x count, count cut to 5
//   9, 26, 35         8 when the byte at 2 is below 6, else 14
//   11, 22            18
//   23, 27, 39        the long-text rule
//   others            2
void ReadOldTokenItem(TokenizedCode code, TokenItem& item, int16_t& position) {
  int32_t readable = 0;
  if (!StreamBounds(code, readable) || position < 0 || position >= readable) {
    SetEnd(item);
    return;
  }
  const uint8_t* p = ItemArea(code) + position;
  int32_t remaining = readable - position;
  if (remaining < 2) {
    SetEnd(item);
    return;
  }
  uint8_t t = p[0];
  int32_t size;
  if (t > 39 || t == 10 || t == 36) {
    SetEnd(item);
    position = int16_t(position + 2);
    return;
  } else if (t == 0 || t == 1 || t == 13) {
    size = 4;
  } else if (t == kTokenLiteral) {
    size = remaining >= 6 ? LiteralSize(p[2], p[4]) : -1;
    if (size == 0) size = -1;
  } else if (t == kTokenField) {
    size = remaining >= 8 ? 8 + 2 * std::clamp<int32_t>(Get16(p + 6), 0, 5) : -1;
  } else if (IsVariableType(t)) {
    size = remaining >= 3 ? (p[2] < 6 ? 8 : 14) : -1;
  } else if (t == 11 || t == 22) {
    size = 18;
  } else if (IsLongTextType(t)) {
    size = remaining >= 5 ? 4 + Padded(p[4]) : -1;
  } else {
    size = 2;
  }
  if (size < 0 || size > remaining) {
    SetEnd(item);
    return;
  }
  if (t == kTokenLiteral) {
    std::memset(item.bytes, 0, sizeof item.bytes);
    item.bytes[0] = t;
    item.bytes[1] = p[1];
    DecodeLiteral(p, item);
  } else {
    std::memset(item.bytes, 0, sizeof item.bytes);
    std::memcpy(item.bytes, p, size_t(size));
    if (t == kTokenField) {
      Set16(item.bytes + 6, int16_t((size - 8) / 2));
    } else if (IsNameType(t)) {
      item.bytes[2] = uint8_t(std::min<int32_t>({item.bytes[2], kTokenNameMax, size - 3}));
    }
  }
  position = int16_t(position + size);
}

void SetTokenPeekRingProvider(TokenPeekRingProvider provider) { gRingProvider = provider; }
