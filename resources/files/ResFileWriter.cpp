#include "resources/files/ResFileWriter.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "resources/files/CPseudoResFile.h"

namespace {

class Out {
 public:
  explicit Out(bool big) : fBig(big) {}
  std::vector<uint8_t> bytes;
  void Put16At(size_t at, uint16_t v) {
    Grow(at + 2);
    bytes[at] = uint8_t(fBig ? v >> 8 : v);
    bytes[at + 1] = uint8_t(fBig ? v : v >> 8);
  }
  void Put32At(size_t at, uint32_t v) {
    Grow(at + 4);
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (fBig ? 24 - 8 * i : 8 * i));
  }
  void PutBytesAt(size_t at, const uint8_t* p, size_t n) {
    Grow(at + n);
    if (n != 0) std::memcpy(bytes.data() + at, p, n);
  }
  void Grow(size_t n) {
    if (bytes.size() < n) bytes.resize(n);
  }

 private:
  bool fBig;
};

size_t Round64(size_t n) { return (n + 63) / 64 * 64; }

void Mark(std::vector<uint8_t>& bits, size_t from, size_t length) {
  if (length == 0) return;
  for (size_t k = from / 64; k <= (from + length - 1) / 64; ++k) {
    if (bits.size() <= k / 8) bits.resize(k / 8 + 1);
    bits[k / 8] = uint8_t(bits[k / 8] | (1u << (k % 8)));
  }
}

}  // namespace

std::vector<uint8_t> WriteResFileImage(const std::vector<ResFileWriterEntry>& input,
                                       const ResFileWriterOptions& options) {
  std::vector<ResFileWriterEntry> entries = input;
  const bool big = options.bigEndian;
  if (!options.names.empty()) {
    // Name list data is native order in memory; written in the file's order.
    Out n(big);
    size_t at = 0;
    n.Put32At(at, uint32_t(options.names.size()));
    at += 4;
    for (const auto& [type, records] : options.names) {
      n.Put32At(at, type);
      n.Put32At(at + 4, uint32_t(records.size()));
      at += 8;
      for (const auto& [id, name] : records) {
        n.Put16At(at, uint16_t(id));
        n.Grow(at + 34);
        const size_t len = std::min<size_t>(name.size(), 31);
        n.bytes[at + 2] = uint8_t(len);
        std::memcpy(n.bytes.data() + at + 3, name.data(), len);
        at += 34;
      }
    }
    ResFileWriterEntry e;
    e.type = 0x4E414D23;
    e.id = 128;
    e.data = n.bytes;
    entries.push_back(e);
  }
  Out out(big);
  std::vector<uint8_t> bits;
  out.Grow(36);
  Mark(bits, 0, 36);
  size_t end = 64;
  std::vector<int32_t> positions;
  for (auto& e : entries) {
    size_t at = e.position >= 0 ? size_t(e.position) : end;
    std::vector<uint8_t> data = e.data;
    if (e.attributes & kResAttrProtected)
      ScrambleResourceData(data.data(), data.size(), e.stamp, (e.attributes & kResAttrKeyVariant) != 0);
    out.Put16At(at, 0x4446);
    out.Put32At(at + 2, e.type);
    out.Put16At(at + 6, uint16_t(e.id));
    out.PutBytesAt(at + 8, data.data(), data.size());
    Mark(bits, at, data.size() + 8);
    positions.push_back(int32_t(at));
    end = std::max(end, Round64(at + 8 + data.size()));
  }
  // One bitmap page per 256 KiB, each on a 512-byte boundary, marking itself too.
  size_t pageAt = (end + 511) / 512 * 512;
  Mark(bits, pageAt, 512);
  size_t allocated = pageAt + 512;
  const size_t pageCount = (allocated + 262143) / 262144;
  std::vector<size_t> pagePositions{pageAt};
  for (size_t p = 1; p < pageCount; ++p) {
    const size_t at = allocated;
    Mark(bits, at, 512);
    allocated += 512;
    pagePositions.push_back(at);
  }
  const size_t tableAt = allocated;
  Mark(bits, tableAt, pageCount * 4);
  size_t mapAt = Round64(tableAt + pageCount * 4);
  // Map: types in order of first appearance.
  std::vector<uint32_t> types;
  for (const auto& e : entries)
    if (std::find(types.begin(), types.end(), e.type) == types.end()) types.push_back(e.type);
  size_t mapSize = 2;
  for (uint32_t t : types)
    mapSize += 6 + 20 * size_t(std::count_if(entries.begin(), entries.end(), [t](auto& e) { return e.type == t; }));
  Mark(bits, mapAt, mapSize);
  allocated = Round64(mapAt + mapSize);
  bits.resize(pageCount * 512);
  for (size_t p = 0; p < pageCount; ++p) out.PutBytesAt(pagePositions[p], bits.data() + p * 512, 512);
  for (size_t p = 0; p < pageCount; ++p) out.Put32At(tableAt + 4 * p, uint32_t(pagePositions[p]));
  size_t at = mapAt;
  out.Put16At(at, uint16_t(types.size()));
  at += 2;
  for (uint32_t t : types) {
    const size_t countAt = at;
    out.Put32At(at + 2, t);
    at += 6;
    uint16_t n = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& e = entries[i];
      if (e.type != t) continue;
      out.Put32At(at, 0);
      out.Put32At(at + 4, uint32_t(positions[i]));
      out.Put32At(at + 8, uint32_t(e.data.size() + 8));
      out.Put16At(at + 12, e.attributes);
      out.Put16At(at + 14, uint16_t(e.id));
      out.Put32At(at + 16, e.stamp);
      at += 20;
      ++n;
    }
    out.Put16At(countAt, n);
  }
  out.Grow(allocated);
  out.Put32At(0, options.signature);
  out.Put32At(4, uint32_t(allocated));
  out.Put32At(8, uint32_t(mapAt));
  out.Put32At(12, uint32_t(tableAt));
  out.Put32At(16, uint32_t(mapSize));
  return out.bytes;
}
