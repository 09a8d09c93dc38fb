// LZ3a codec: 4096 table entries in 512 buckets of 8, one way counter for all buckets.
#include "language/commands/data/codecs/LZ3aCodec.h"

#include <cstring>

namespace {

constexpr int32_t kEntries = 4096;
constexpr int32_t kMinCopy = 3;
constexpr int32_t kMaxCopy = 18;
constexpr int32_t kFlagSize = 4;
// What every entry designates before it is first filled.
constexpr uint8_t kStartText[kMaxCopy] = {'1', '2', '3', '4', '5', '6', '7', '8', '9',
                                          '0', '1', '2', '3', '4', '5', '6', '7', '8'};
constexpr int32_t kStartEntry = -1;

uint32_t Bucket(const uint8_t* p) {
  uint32_t key = (uint32_t(p[0]) << 8) ^ (uint32_t(p[1]) << 4) ^ uint32_t(p[2]);
  return ((key * 40543u) >> 1) & 0xFF8u;
}

// The table and the insertion rule shared by writer and reader; `data` is the source for
// the writer and the output for the reader.
class Table {
 public:
  Table() {
    for (int32_t& e : fEntry) e = kStartEntry;
  }
  int32_t Get(uint32_t index) const { return fEntry[index & (kEntries - 1)]; }

  void AfterLiteral(const uint8_t* data, int32_t p) {
    if (fPending == 2) Insert(Bucket(data + p - 2), p - 2);
    else ++fPending;
  }
  void AfterCopy(const uint8_t* data, int32_t p, uint32_t index) {
    if (fPending > 0) {
      Insert(Bucket(data + p - fPending), p - fPending);
      if (fPending == 2) Insert(Bucket(data + p - 1), p - 1);
    }
    fPending = 0;
    Insert(index & 0xFF8u, p);
  }

 private:
  void Insert(uint32_t bucket, int32_t position) {
    fEntry[bucket + fWay] = position;
    fWay = (fWay + 1) & 7;
  }

  int32_t fEntry[kEntries];
  uint32_t fWay = 0;
  int32_t fPending = 0;
};

int32_t CopyForm(const uint8_t* source, uint8_t* destination, int32_t length) {
  destination[0] = 1;
  destination[1] = destination[2] = destination[3] = 0;
  if (length > 0) std::memcpy(destination + kFlagSize, source, size_t(length));
  return length + kFlagSize;
}

}  // namespace

int32_t CompressLZ3a(const uint8_t* source, uint8_t* destination, int32_t length) {
  if (destination == nullptr) return 0;
  if (source == nullptr || length < 0) length = 0;
  const int32_t n = length;
  Table table;
  std::memset(destination, 0, kFlagSize);
  int32_t control = kFlagSize;
  int32_t out = control + 2;
  uint32_t reg = 0xFFFF0000u;
  int32_t p = 0;

  auto codeItem = [&] {
    int32_t best = 0;
    uint32_t index = 0;
    if (p <= n - kMaxCopy) {
      uint32_t bucket = Bucket(source + p);
      for (uint32_t way = 0; way < 8 && best < kMaxCopy; ++way) {
        int32_t entry = table.Get(bucket + way);
        const uint8_t* q = entry == kStartEntry ? kStartText : source + entry;
        if (q[best] != source[p + best]) continue;
        int32_t same = 0;
        while (same < kMaxCopy && q[same] == source[p + same]) ++same;
        if (same > best) {
          best = same;
          index = bucket + way;
        }
      }
    }
    if (best >= kMinCopy) {
      destination[out++] = uint8_t(((index >> 4) & 0xF0u) | uint32_t(best - kMinCopy));
      destination[out++] = uint8_t(index & 0xFFu);
      table.AfterCopy(source, p, index);
      p += best;
    } else {
      destination[out++] = source[p];
      reg &= ~0x10000u;
      table.AfterLiteral(source, p);
      p += 1;
    }
    reg >>= 1;
    if ((reg >> 16) == 0) {
      destination[control] = uint8_t(reg);
      destination[control + 1] = uint8_t(reg >> 8);
      control = out;
      out += 2;
      reg = 0xFFFF0000u;
    }
  };

  while (p < n) {
    if (out > n) return CopyForm(source, destination, n);
    if (p <= n - 288) {
      for (int i = 0; i < 16; ++i) codeItem();
    } else {
      codeItem();
    }
  }
  while ((reg >> 16) != 0) reg >>= 1;
  destination[control] = uint8_t(reg);
  destination[control + 1] = uint8_t(reg >> 8);
  if (out == control + 2) out = control;
  return out;
}

int32_t ExpandLZ3a(const uint8_t* source, uint8_t* destination, int32_t destinationSize, int32_t length) {
  if (source == nullptr || length < kFlagSize || destinationSize < 0) return kLZ3aDamaged;
  if (source[0] == 1) {
    int32_t n = length - kFlagSize;
    if (n > destinationSize || (n > 0 && destination == nullptr)) return kLZ3aDamaged;
    if (n > 0) std::memcpy(destination, source + kFlagSize, size_t(n));
    return n;
  }
  Table table;
  int32_t in = kFlagSize;
  int32_t out = 0;
  uint32_t reg = 1;  // no item bits left
  while (in < length) {
    if (reg == 1) {
      if (in + 2 > length) return kLZ3aDamaged;
      reg = uint32_t(source[in]) | (uint32_t(source[in + 1]) << 8) | 0x10000u;
      in += 2;
      continue;
    }
    if (reg & 1) {
      if (in + 2 > length) return kLZ3aDamaged;
      uint32_t b0 = source[in], b1 = source[in + 1];
      in += 2;
      uint32_t index = ((b0 & 0xF0u) << 4) | b1;
      int32_t count = int32_t(b0 & 0x0Fu) + kMinCopy;
      if (count > destinationSize - out || destination == nullptr) return kLZ3aDamaged;
      int32_t entry = table.Get(index);
      if (entry == kStartEntry) {
        std::memcpy(destination + out, kStartText, size_t(count));
      } else {
        if (entry < 0 || entry >= out) return kLZ3aDamaged;
        for (int32_t k = 0; k < count; ++k) destination[out + k] = destination[entry + k];
      }
      table.AfterCopy(destination, out, index);
      out += count;
    } else {
      if (out >= destinationSize || destination == nullptr) return kLZ3aDamaged;
      destination[out] = source[in++];
      table.AfterLiteral(destination, out);
      out += 1;
    }
    reg >>= 1;
  }
  return out;
}
