// LZSS codec: lazy LZ77 matching over an 8 KiB window (bounded hash-chain search) and
// per-block canonical Huffman codes.
#include "language/commands/data/codecs/LZSSCodec.h"

#include "language/commands/data/codecs/HuffmanCode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int32_t kWindow = 8192;
constexpr int32_t kMaxMatch = 256;
constexpr int32_t kMinMatch = 3;
constexpr int kPositionClasses = 14;
constexpr int kCodeLengthSymbols = 19;
constexpr int32_t kItemBufferSize = 16384;

// Number of significant bits of the distance value.
int PositionClass(uint32_t d) { return int(std::bit_width(d)); }

// ---- Writer ------------------------------------------------------------------------------

class BitWriter {
 public:
  BitWriter(uint8_t* out, int32_t capacity) : fOut(out), fCapacity(capacity) {}

  // Writes the low `bits` bits of value (at most 32), most significant first.
  void Put(int bits, uint32_t value) {
    fAcc = (fAcc << bits) | (value & uint32_t((uint64_t(1) << bits) - 1));
    fBits += bits;
    if (fBits >= 32) {
      fBits -= 32;
      const uint32_t word = uint32_t(fAcc >> fBits);
      if (fCapacity - fLength >= 4) {
        fOut[fLength] = uint8_t(word >> 24);
        fOut[fLength + 1] = uint8_t(word >> 16);
        fOut[fLength + 2] = uint8_t(word >> 8);
        fOut[fLength + 3] = uint8_t(word);
        fLength += 4;
      } else {
        for (int shift = 24; shift >= 0; shift -= 8) Flush(uint8_t(word >> shift));
      }
    }
  }
  // Writes the whole bytes held, then completes the last byte with zeros.
  void Finish() {
    while (fBits >= 8) {
      fBits -= 8;
      Flush(uint8_t(fAcc >> fBits));
    }
    if (fBits != 0) {
      Flush(uint8_t(fAcc << (8 - fBits)));
      fBits = 0;
    }
  }
  bool Overflowed() const { return fOverflow; }
  int32_t Length() const { return fLength; }

 private:
  void Flush(uint8_t byte) {
    if (fLength < fCapacity) fOut[fLength++] = byte;
    else fOverflow = true;
  }

  uint8_t* fOut;
  int32_t fCapacity;
  int32_t fLength = 0;
  uint64_t fAcc = 0;  // bits not yet written are its lowest fBits
  int fBits = 0;
  bool fOverflow = false;
};

class Encoder {
 public:
  // Working memory, kept from one call to the next.
  bool Allocate() {
    if (fItems && fHead && fPrev && fBuilder && fLiteralCode && fLengthCode && fPositionCode) return true;
    for (int32_t size = kItemBufferSize; size > 64 && fItems == nullptr; size = size * 9 / 10) {
      fItems.reset(new (std::nothrow) uint8_t[size_t(size)]);
      fItemSize = size;
    }
    fHead.reset(new (std::nothrow) int32_t[kHashSize]);
    fPrev.reset(new (std::nothrow) int32_t[kWindow]);
    fBuilder.reset(new (std::nothrow) HuffmanBuilder);
    fLiteralCode.reset(new (std::nothrow) HuffmanCode);
    fLengthCode.reset(new (std::nothrow) HuffmanCode);
    fPositionCode.reset(new (std::nothrow) HuffmanCode);
    return fItems && fHead && fPrev && fBuilder && fLiteralCode && fLengthCode && fPositionCode;
  }

  void Start(const uint8_t* source, int32_t length, uint8_t* out, int32_t capacity) {
    fSource = source;
    fLength = length;
    fOut = BitWriter(out, capacity);
    fItemPos = 0;
    fFlagPos = 0;
    fMask = 0;
    std::fill(std::begin(fLiteralFreq), std::end(fLiteralFreq), 0u);
    std::fill(std::begin(fPositionFreq), std::end(fPositionFreq), 0u);
    std::fill(fHead.get(), fHead.get() + kHashSize, -1);
  }

  int32_t Run() {
    int32_t pos = 0;
    int32_t matchPos = 0;
    int32_t matchLength = fLength > 0 ? FindAndEnter(0, matchPos, 0) : 0;
    while (pos < fLength) {
      int32_t lastLength = matchLength;
      int32_t lastPos = matchPos;
      ++pos;
      // A long match is taken as it is; a shorter one only when the next position has none longer.
      if (lastLength >= kTakeAtOnce) matchLength = 0;
      else matchLength = pos < fLength ? FindAndEnter(pos, matchPos, lastLength) : 0;
      if (matchLength > lastLength || lastLength < kMinMatch) {
        AddItem(fSource[pos - 1], 0);
      } else {
        AddItem(uint32_t(lastLength + 253), uint32_t(pos - 1 - lastPos - 1) & (kWindow - 1));
        // Positions inside the match are only entered; the one after it is searched.
        const int32_t end = pos - 1 + lastLength;
        if (lastLength < kTakeAtOnce) ++pos;  // the position after the start was searched
        for (; pos < end; ++pos) Enter(pos);
        matchLength = pos < fLength ? FindAndEnter(pos, matchPos, 0) : 0;
      }
    }
    SendBlock();
    // The 7 zero bits after the last block complete its last byte; a byte that would
    // hold nothing but them is not written.
    fOut.Finish();
    return fOut.Overflowed() ? kLZSSNoRoom : fOut.Length();
  }

 private:
  static constexpr int kHashBits = 14;
  static constexpr int32_t kHashSize = 1 << kHashBits;
  // Search bounds (those of zlib's level 6): at most kMaxChain earlier positions of the same
  // hash are compared (a quarter of them when the match in hand is already kGoodMatch long),
  // a match of kNiceMatch ends the search, and one of kTakeAtOnce is taken without looking
  // one position further.
  static constexpr int kMaxChain = 128;
  static constexpr int32_t kGoodMatch = 8;
  static constexpr int32_t kNiceMatch = 128;
  static constexpr int32_t kTakeAtOnce = 16;

  static uint32_t Hash(const uint8_t* p) {
    const uint32_t three = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return (three * 2654435761u) >> (32 - kHashBits);
  }

  // Number of equal leading bytes of a and b, at most limit.
  static int32_t MatchLength(const uint8_t* a, const uint8_t* b, int32_t limit) {
    int32_t n = 0;
    while (n + 8 <= limit) {
      uint64_t x, y;
      std::memcpy(&x, a + n, 8);
      std::memcpy(&y, b + n, 8);
      if (x != y) {
        uint64_t diff = x ^ y;
        if constexpr (std::endian::native == std::endian::little) return n + (std::countr_zero(diff) >> 3);
        else return n + (std::countl_zero(diff) >> 3);
      }
      n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
  }

  // Enters `pos` in the chain of its hash (positions with fewer than 3 bytes left are not).
  void Enter(int32_t pos) {
    if (fLength - pos < kMinMatch) return;
    uint32_t h = Hash(fSource + pos);
    fPrev[pos & (kWindow - 1)] = fHead[h];
    fHead[h] = pos;
  }

  // Longest earlier occurrence of the bytes at `pos` less than 8192 bytes back, capped at
  // 256 and at the bytes left, among the nearest positions of the same hash (nearest first,
  // so of equal lengths the nearest wins); then enters `pos`. `inHand` is the length of
  // the match the caller already holds.
  int32_t FindAndEnter(int32_t pos, int32_t& matchPos, int32_t inHand) {
    int32_t limit = std::min(kMaxMatch, fLength - pos);
    if (limit < kMinMatch) return 0;
    const uint8_t* here = fSource + pos;
    uint32_t h = Hash(here);
    if (limit > kMinMatch) __builtin_prefetch(&fHead[Hash(here + 1)]);  // the next position's
    int32_t candidate = fHead[h];
    fPrev[pos & (kWindow - 1)] = candidate;
    fHead[h] = pos;
    const int32_t nice = std::min(kNiceMatch, limit);
    int chain = inHand >= kGoodMatch ? kMaxChain / 4 : kMaxChain;
    int32_t best = kMinMatch - 1;
    const int32_t lowest = std::max(pos - kWindow + 1, 0);  // also ends the chain at -1
    while (candidate >= lowest && chain-- > 0) {
      const uint8_t* there = fSource + candidate;
      // Only a longer match counts: its last byte and its first two must agree.
      if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
        int32_t same = MatchLength(there, here, limit);
        if (same > best) {
          best = same;
          matchPos = candidate;
          if (same >= nice) break;
        }
      }
      candidate = fPrev[candidate & (kWindow - 1)];
    }
    return best >= kMinMatch ? best : 0;
  }

  // Items go in groups of 8 behind a flag byte whose bits, from bit 7 down, mark matches.
  void AddItem(uint32_t symbol, uint32_t distance) {
    if ((fMask >>= 1) == 0) {
      fMask = 0x80;
      if (fItemPos >= fItemSize - 24) {
        SendBlock();
        fItemPos = 0;
      }
      fFlagPos = fItemPos++;
      fItems[fFlagPos] = 0;
    }
    fItems[fItemPos++] = uint8_t(symbol);
    ++fLiteralFreq[symbol];
    if (symbol >= 256) {
      fItems[fFlagPos] |= fMask;
      fItems[fItemPos++] = uint8_t(distance >> 8);
      fItems[fItemPos++] = uint8_t(distance);
      ++fPositionFreq[PositionClass(distance)];
    }
  }

  void PutCode(const HuffmanCode& table, int symbol) { fOut.Put(table.length[symbol], table.code[symbol]); }

  // Code-length symbols: 0 one zero, 1 + 4 bits 3-18 zeros, 2 + 9 bits 20+ zeros, s length s - 2.
  template <class Emit>
  void RunCodeLengths(int n, Emit emit) {
    const uint8_t* len = fLiteralCode->length;
    for (int i = 0; i < n;) {
      int k = len[i++];
      if (k != 0) {
        emit(k + 2, 0, 0);
        continue;
      }
      int run = 1;
      while (i < n && len[i] == 0) {
        ++i;
        ++run;
      }
      if (run <= 2) {
        for (int r = 0; r < run; ++r) emit(0, 0, 0);
      } else if (run <= 18) {
        emit(1, 4, uint32_t(run - 3));
      } else if (run == 19) {
        emit(0, 0, 0);
        emit(1, 4, 15);
      } else {
        emit(2, 9, uint32_t(run - 20));
      }
    }
  }

  int UsedLiteralLengths() const {
    int n = kLiteralLengthSymbols;
    while (n > 0 && fLiteralCode->length[n - 1] == 0) --n;
    return n;
  }

  // Lengths of a small table: 3 bits each, 7 and more in unary after 111; after the third
  // entry of the code-length table, 2 bits count the zero lengths that follow.
  void WriteSmallLengths(const HuffmanCode& table, int symbols, int countBits, int special) {
    int n = symbols;
    while (n > 0 && table.length[n - 1] == 0) --n;
    fOut.Put(countBits, uint32_t(n));
    for (int i = 0; i < n;) {
      int k = table.length[i++];
      if (k <= 6) fOut.Put(3, uint32_t(k));
      else fOut.Put(k - 3, (1u << (k - 3)) - 2);
      if (i == special) {
        while (i < 6 && table.length[i] == 0) ++i;
        fOut.Put(2, uint32_t(i - 3) & 3u);
      }
    }
  }

  void SendBlock() {
    uint32_t items = 0;
    for (uint32_t f : fLiteralFreq) items += f;
    fBuilder->Build(kLiteralLengthSymbols, fLiteralFreq, *fLiteralCode);
    fOut.Put(16, items);
    if (fLiteralCode->single >= 0) {
      fOut.Put(5, 0);
      fOut.Put(5, 0);
      fOut.Put(9, 0);
      fOut.Put(9, uint32_t(fLiteralCode->single));
    } else {
      int n = UsedLiteralLengths();
      uint32_t lengthFreq[kCodeLengthSymbols] = {};
      RunCodeLengths(n, [&](int symbol, int, uint32_t) { ++lengthFreq[symbol]; });
      fBuilder->Build(kCodeLengthSymbols, lengthFreq, *fLengthCode);
      if (fLengthCode->single >= 0) {
        fOut.Put(5, 0);
        fOut.Put(5, uint32_t(fLengthCode->single));
      } else {
        WriteSmallLengths(*fLengthCode, kCodeLengthSymbols, 5, 3);
      }
      fOut.Put(9, uint32_t(n));
      RunCodeLengths(n, [&](int symbol, int bits, uint32_t extra) {
        PutCode(*fLengthCode, symbol);
        if (bits != 0) fOut.Put(bits, extra);
      });
    }
    fBuilder->Build(kPositionClasses, fPositionFreq, *fPositionCode);
    if (fPositionCode->single >= 0) {
      fOut.Put(4, 0);
      fOut.Put(4, uint32_t(fPositionCode->single));
    } else {
      WriteSmallLengths(*fPositionCode, kPositionClasses, 4, -1);
    }

    uint8_t flags = 0;
    int32_t at = 0;
    for (uint32_t i = 0; i < items; ++i) {
      if (i % 8 == 0) flags = fItems[at++];
      else flags = uint8_t(flags << 1);
      if (flags & 0x80) {
        int symbol = fItems[at] + 256;
        uint32_t distance = (uint32_t(fItems[at + 1]) << 8) | fItems[at + 2];
        at += 3;
        PutCode(*fLiteralCode, symbol);
        int c = PositionClass(distance);
        PutCode(*fPositionCode, c);
        if (c > 1) fOut.Put(c - 1, distance & ((1u << (c - 1)) - 1));
      } else {
        PutCode(*fLiteralCode, fItems[at++]);
      }
    }
    std::fill(std::begin(fLiteralFreq), std::end(fLiteralFreq), 0u);
    std::fill(std::begin(fPositionFreq), std::end(fPositionFreq), 0u);
  }

  const uint8_t* fSource = nullptr;
  int32_t fLength = 0;
  BitWriter fOut{nullptr, 0};
  std::unique_ptr<uint8_t[]> fItems;
  int32_t fItemSize = 0;
  int32_t fItemPos = 0;
  int32_t fFlagPos = 0;
  uint8_t fMask = 0;
  std::unique_ptr<int32_t[]> fHead;
  std::unique_ptr<int32_t[]> fPrev;  // per window slot: the previous position of the same hash
  std::unique_ptr<HuffmanBuilder> fBuilder;
  std::unique_ptr<HuffmanCode> fLiteralCode, fLengthCode, fPositionCode;
  uint32_t fLiteralFreq[kLiteralLengthSymbols] = {};
  uint32_t fPositionFreq[kPositionClasses] = {};
};

// ---- Reader ------------------------------------------------------------------------------

class BitReader {
 public:
  BitReader(const uint8_t* in, int32_t length) : fIn(in), fLength(length) { Fill(); }

  uint32_t Peek(int bits) const { return uint32_t(fWindow >> (64 - bits)); }
  void Skip(int bits) {
    fWindow <<= bits;
    fBits -= bits;
    Fill();
  }
  uint32_t Get(int bits) {
    if (bits == 0) return 0;
    uint32_t v = Peek(bits);
    Skip(bits);
    return v;
  }

 private:
  // Keeps at least 32 bits in the window; bytes past the input read as zero.
  void Fill() {
    while (fBits <= 56) {
      uint64_t byte = fPos < fLength ? fIn[fPos] : 0;
      if (fPos < fLength) ++fPos;
      fWindow |= byte << (56 - fBits);
      fBits += 8;
    }
  }

  const uint8_t* fIn;
  int32_t fLength;
  int32_t fPos = 0;
  uint64_t fWindow = 0;
  int fBits = 0;
};

// A decoding table: a direct lookup of the first `fast` bits, canonical search beyond.
class DecodeTable {
 public:
  void SetSingle(int symbol) { fSingle = symbol; }

  // False when the lengths do not form a complete code.
  bool Set(int symbols, const uint8_t* length, int fast) {
    fSingle = -1;
    fFast = fast;
    std::memset(fCount, 0, sizeof fCount);
    uint32_t total = 0;
    for (int i = 0; i < symbols; ++i) {
      ++fCount[length[i]];
      if (length[i] != 0) total += 1u << (kMaxCodeLength - length[i]);
    }
    if (total != (1u << kMaxCodeLength)) return false;
    fCount[0] = 0;
    uint16_t offset[kMaxCodeLength + 2] = {};
    for (int len = 1; len <= kMaxCodeLength; ++len) offset[len + 1] = uint16_t(offset[len] + fCount[len]);
    for (int i = 0; i < symbols; ++i)
      if (length[i] != 0) fSorted[offset[length[i]]++] = uint16_t(i);
    std::fill(fLookup, fLookup + (1 << fast), 0);
    uint32_t code = 0;
    int index = 0;
    for (int len = 1; len <= fast; ++len) {
      for (int k = 0; k < fCount[len]; ++k, ++code, ++index) {
        uint32_t first = code << (fast - len);
        for (uint32_t e = 0; e < (1u << (fast - len)); ++e)
          fLookup[first + e] = uint16_t((fSorted[index] << 5) | len);
      }
      code <<= 1;
    }
    return true;
  }

  int Decode(BitReader& in) const {
    if (fSingle >= 0) return fSingle;
    uint32_t bits = in.Peek(kMaxCodeLength);
    uint16_t entry = fLookup[bits >> (kMaxCodeLength - fFast)];
    if ((entry & 31) != 0) {
      in.Skip(entry & 31);
      return entry >> 5;
    }
    // Longer codes: count through the canonical code one length at a time.
    uint32_t code = 0, first = 0;
    int index = 0;
    for (int len = 1; len <= kMaxCodeLength; ++len) {
      code |= (bits >> (kMaxCodeLength - len)) & 1u;
      uint32_t count = fCount[len];
      if (code - first < count) {
        in.Skip(len);
        return fSorted[index + int(code - first)];
      }
      index += int(count);
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;  // not reached for a complete code
  }

 private:
  int fSingle = 0;
  int fFast = 8;
  uint16_t fCount[kMaxCodeLength + 1] = {};
  uint16_t fSorted[kLiteralLengthSymbols] = {};
  uint16_t fLookup[1 << 12] = {};
};

class Decoder {
 public:
  Decoder(const uint8_t* in, int32_t inLength, uint8_t* out, int32_t outLength)
      : fIn(in, inLength), fOut(out), fOutLength(outLength) {}

  int32_t Run() {
    int32_t pos = 0;
    uint32_t left = 0;
    while (pos < fOutLength) {
      if (left == 0) {
        left = fIn.Get(16);
        if (left == 0 || !ReadTables()) return kLZSSDamaged;
      }
      --left;
      int symbol = fLiteral.Decode(fIn);
      if (symbol < 0) return kLZSSDamaged;
      if (symbol < 256) {
        fOut[pos++] = uint8_t(symbol);
        continue;
      }
      int32_t length = symbol - 253;
      int c = fPosition.Decode(fIn);
      if (c < 0) return kLZSSDamaged;
      uint32_t d = c <= 1 ? uint32_t(c) : (1u << (c - 1)) + fIn.Get(c - 1);
      int32_t distance = int32_t(d) + 1;
      if (distance > pos || length > fOutLength - pos) return kLZSSDamaged;
      for (int32_t k = 0; k < length; ++k, ++pos) fOut[pos] = fOut[pos - distance];
    }
    return fOutLength;
  }

 private:
  // Lengths of a small table (code lengths or positions); false when damaged.
  bool ReadSmallLengths(DecodeTable& table, int symbols, int countBits, int special) {
    int n = int(fIn.Get(countBits));
    if (n == 0) {
      int symbol = int(fIn.Get(countBits));
      if (symbol >= symbols) return false;
      table.SetSingle(symbol);
      return true;
    }
    if (n > symbols) return false;
    uint8_t length[kCodeLengthSymbols] = {};
    for (int i = 0; i < n;) {
      int k = int(fIn.Get(3));
      if (k == 7) {
        while (fIn.Get(1) != 0)
          if (++k > kMaxCodeLength) return false;
      }
      length[i++] = uint8_t(k);
      if (i == special) i += int(fIn.Get(2));  // zero lengths, already in place
    }
    return table.Set(symbols, length, 8);
  }

  bool ReadTables() {
    if (!ReadSmallLengths(fLengths, kCodeLengthSymbols, 5, 3)) return false;
    int n = int(fIn.Get(9));
    if (n == 0) {
      int symbol = int(fIn.Get(9));
      if (symbol >= kLiteralLengthSymbols) return false;
      fLiteral.SetSingle(symbol);
    } else {
      if (n > kLiteralLengthSymbols) return false;
      uint8_t length[kLiteralLengthSymbols] = {};
      for (int i = 0; i < n;) {
        int s = fLengths.Decode(fIn);
        if (s < 0) return false;
        if (s > 2) {
          length[i++] = uint8_t(s - 2);
          continue;
        }
        int run = s == 0 ? 1 : s == 1 ? int(fIn.Get(4)) + 3 : int(fIn.Get(9)) + 20;
        if (run > n - i) return false;
        i += run;  // zero lengths, already in place
      }
      if (!fLiteral.Set(kLiteralLengthSymbols, length, 12)) return false;
    }
    return ReadSmallLengths(fPosition, kPositionClasses, 4, -1);
  }

  BitReader fIn;
  uint8_t* fOut;
  int32_t fOutLength;
  DecodeTable fLengths, fLiteral, fPosition;
};

}  // namespace

int32_t CompressLZSS(const uint8_t* source, uint8_t* destination, int32_t length, int32_t capacity) {
  if (destination == nullptr || capacity < 0) return kLZSSNoRoom;
  if (source == nullptr || length < 0) length = 0;
  // Each thread keeps one encoder's memory for its next call; a nested call makes its own.
  thread_local std::unique_ptr<Encoder> spare;
  std::unique_ptr<Encoder> encoder = std::move(spare);
  if (!encoder) encoder.reset(new (std::nothrow) Encoder);
  if (!encoder || !encoder->Allocate()) return kLZSSMemoryFull;
  encoder->Start(source, length, destination, capacity);
  const int32_t result = encoder->Run();
  spare = std::move(encoder);
  return result;
}

int32_t ExpandLZSS(const uint8_t* source, uint8_t* destination, int32_t uncompressedLength,
                   int32_t compressedLength) {
  if (uncompressedLength <= 0) return uncompressedLength == 0 ? 0 : kLZSSDamaged;
  if (source == nullptr || destination == nullptr) return kLZSSDamaged;
  if (compressedLength < 0) compressedLength = 0;
  std::unique_ptr<Decoder> decoder(
      new (std::nothrow) Decoder(source, compressedLength, destination, uncompressedLength));
  if (!decoder) return kLZSSMemoryFull;
  return decoder->Run();
}
