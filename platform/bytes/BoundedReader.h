// The one reader of outside bytes: a cursor over a byte span that never reads past its end.
//
// Every typed read checks the bytes left; a read past the end answers 0, moves nothing and
// leaves the reader failed, and every later read of a failed reader fails too, so a format
// reader may read a whole record and test ok() once. Sub-readers cover a slice of the span and
// fail on their own. Counts times sizes and offsets plus lengths go through the checked helpers
// below, never through plain arithmetic.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zk {

// a * b, or nothing when it does not fit in size_t.
inline std::optional<size_t> CheckedMul(size_t a, size_t b) {
  size_t r;
  if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// a + b, or nothing when it does not fit in size_t.
inline std::optional<size_t> CheckedAdd(size_t a, size_t b) {
  size_t r;
  if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
  return r;
}

// Whether [offset, offset + length) lies inside a span of `size` bytes.
inline bool RangeFits(uint64_t offset, uint64_t length, size_t size) {
  return offset <= size && length <= size - offset;
}

// Unchecked loads for tables whose whole size a bounded reader checked when they were loaded
// (per-character conversion routines); never for bytes that were not checked first.
inline uint16_t LoadBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t LoadBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t LoadHost16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

class BoundedReader {
 public:
  BoundedReader() = default;
  BoundedReader(const void* data, size_t size)
      : data_(static_cast<const uint8_t*>(data)), size_(data == nullptr ? 0 : size) {}
  explicit BoundedReader(std::span<const uint8_t> bytes) : BoundedReader(bytes.data(), bytes.size()) {}
  explicit BoundedReader(const std::vector<uint8_t>& bytes) : BoundedReader(bytes.data(), bytes.size()) {}
  explicit BoundedReader(const std::string& bytes) : BoundedReader(bytes.data(), bytes.size()) {}
  // The reader does not own its bytes: a temporary would be gone before the first read.
  BoundedReader(std::vector<uint8_t>&&) = delete;
  BoundedReader(std::string&&) = delete;

  bool ok() const { return !failed_; }
  bool failed() const { return failed_; }
  // Marks the reader failed (a format check that the bytes broke).
  void Fail() { failed_ = true; }

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  size_t offset() const { return pos_; }
  size_t remaining() const { return size_ - pos_; }
  bool AtEnd() const { return pos_ == size_; }
  // Whether n more bytes can be read (false once failed).
  bool Has(size_t n) const { return !failed_ && n <= size_ - pos_; }

  // Moves to an absolute offset (the end included); fails past the end.
  bool Seek(size_t offset) {
    if (failed_ || offset > size_) return Failed();
    pos_ = offset;
    return true;
  }
  bool Skip(size_t n) {
    if (!Has(n)) return Failed();
    pos_ += n;
    return true;
  }
  // Skips to the next multiple of `to` (2 for the word-aligned opcodes of pictures).
  bool Align(size_t to) { return Skip((to - pos_ % to) % to); }

  uint8_t U8() { return uint8_t(Take<1>(false)); }
  uint16_t BE16() { return uint16_t(Take<2>(true)); }
  uint32_t BE32() { return uint32_t(Take<4>(true)); }
  uint64_t BE64() { return Take<8>(true); }
  uint16_t LE16() { return uint16_t(Take<2>(false)); }
  uint32_t LE32() { return uint32_t(Take<4>(false)); }
  uint64_t LE64() { return Take<8>(false); }
  // Host order (the in-memory handles of the resource layer): little-endian here.
  static_assert(std::endian::native == std::endian::little, "host-order reads assume a little-endian host");
  uint16_t Host16() { return LE16(); }
  uint32_t Host32() { return LE32(); }

  // The same reads at an absolute offset; the cursor does not move, a miss fails the reader.
  uint8_t U8At(size_t at) { return uint8_t(TakeAt<1>(at, false)); }
  uint16_t BE16At(size_t at) { return uint16_t(TakeAt<2>(at, true)); }
  uint32_t BE32At(size_t at) { return uint32_t(TakeAt<4>(at, true)); }
  uint16_t LE16At(size_t at) { return uint16_t(TakeAt<2>(at, false)); }
  uint32_t LE32At(size_t at) { return uint32_t(TakeAt<4>(at, false)); }
  uint16_t Host16At(size_t at) { return LE16At(at); }

  // The next n bytes (advancing), or an empty span and a failed reader.
  std::span<const uint8_t> Bytes(size_t n) {
    if (!Has(n)) {
      Failed();
      return {};
    }
    std::span<const uint8_t> s(data_ + pos_, n);
    pos_ += n;
    return s;
  }
  // `count` records of `each` bytes, the product checked.
  std::span<const uint8_t> Array(size_t count, size_t each) {
    auto n = CheckedMul(count, each);
    if (!n) {
      Failed();
      return {};
    }
    return Bytes(*n);
  }
  bool CopyTo(void* out, size_t n) {
    auto s = Bytes(n);
    if (failed_) return false;
    if (n != 0) std::memcpy(out, s.data(), n);
    return true;
  }
  // A length-prefixed (one byte) Pascal string.
  std::string PString() {
    size_t n = U8();
    auto s = Bytes(n);
    return failed_ ? std::string() : std::string(reinterpret_cast<const char*>(s.data()), s.size());
  }

  // A reader over the next n bytes; this one advances past them.
  BoundedReader Sub(size_t n) {
    auto s = Bytes(n);
    BoundedReader r(s.data(), s.size());
    r.failed_ = failed_;
    return r;
  }
  // A reader over [offset, offset + n) of this span; the cursor does not move, a miss fails
  // both readers.
  BoundedReader SubAt(uint64_t offset, uint64_t n) {
    if (failed_ || !RangeFits(offset, n, size_)) {
      Failed();
      BoundedReader r;
      r.failed_ = true;
      return r;
    }
    return BoundedReader(data_ + offset, size_t(n));
  }
  // A reader over the rest, from the cursor.
  BoundedReader Rest() const {
    BoundedReader r(data_ + pos_, size_ - pos_);
    r.failed_ = failed_;
    return r;
  }

 private:
  bool Failed() {
    failed_ = true;
    return false;
  }
  template <size_t N>
  uint64_t Take(bool big) {
    if (!Has(N)) return Failed(), 0;
    uint64_t v = Decode<N>(data_ + pos_, big);
    pos_ += N;
    return v;
  }
  template <size_t N>
  uint64_t TakeAt(size_t at, bool big) {
    if (failed_ || !RangeFits(at, N, size_)) return Failed(), 0;
    return Decode<N>(data_ + at, big);
  }
  template <size_t N>
  static uint64_t Decode(const uint8_t* p, bool big) {
    uint64_t v = 0;
    for (size_t i = 0; i < N; ++i) v |= uint64_t(p[big ? i : N - 1 - i]) << (8 * (N - 1 - i));
    return v;
  }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool failed_ = false;
};

}  // namespace zk
