// Helpers for tests of filter streams: write through a filter into a handle, read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "core/base/streams/VHandleStream.h"
#include "platform/mac/memory/MacMemory.h"

namespace oldmosa::streamtest {

using Bytes = std::vector<uint8_t>;

inline Bytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// Text-like bytes that compress well.
inline Bytes PatternBytes(size_t n) {
  static const char kText[] = "the quick brown fox jumps over the lazy dog; ";
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(kText[(i * 7 / 5) % (sizeof kText - 1)]);
  return b;
}

inline uint32_t Le32(const Bytes& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

// A handle stream over a handle of its own, kept alive with it.
struct MemoryMedia {
  Handle handle = nullptr;
  std::unique_ptr<VHandleStream> stream;

  explicit MemoryMedia(const Bytes& bytes = {}) {
    handle = ::NewHandle(Size(bytes.size()));
    if (!bytes.empty()) std::memcpy(*handle, bytes.data(), bytes.size());
    stream = std::make_unique<VHandleStream>(&handle);
  }
  ~MemoryMedia() {
    stream.reset();
    ::DisposeHandle(handle);
  }
  Bytes Contents() const {
    Size n = ::GetHandleSize(handle);
    return Bytes(reinterpret_cast<uint8_t*>(*handle), reinterpret_cast<uint8_t*>(*handle) + n);
  }
};

// Writes `data` in pieces of `chunk` bytes through `filter` and closes it; answers the
// media's bytes and leaves the close result in `closeResult`.
template <class Filter, class... Args>
Bytes WriteThrough(const Bytes& data, int32_t chunk, VError* closeResult, Args... args) {
  MemoryMedia media;
  Filter filter(media.stream.get(), args...);
  EXPECT_EQ(filter.OpenWriting(), 0);
  for (size_t at = 0; at < data.size(); at += size_t(chunk)) {
    int32_t n = int32_t(std::min(data.size() - at, size_t(chunk)));
    EXPECT_EQ(filter.PutData(data.data() + at, n), 0);
  }
  VError result = filter.CloseWriting(true);
  if (closeResult != nullptr) *closeResult = result;
  else EXPECT_EQ(result, 0);
  return media.Contents();
}

// Reads up to `limit` bytes in pieces of `chunk` through `filter`; answers what was read
// and leaves the first error in `error` (0 when `limit` bytes came without one).
template <class Filter, class... Args>
Bytes ReadThrough(const Bytes& media, size_t limit, int32_t chunk, VError& error, Args... args) {
  MemoryMedia source(media);
  Filter filter(source.stream.get(), args...);
  EXPECT_EQ(filter.OpenReading(), 0);
  Bytes out;
  error = 0;
  while (out.size() < limit && error == 0) {
    int32_t n = int32_t(std::min(limit - out.size(), size_t(chunk)));
    Bytes piece(static_cast<size_t>(n));
    error = filter.GetData(piece.data(), n);
    out.insert(out.end(), piece.begin(), piece.begin() + n);
    if (n == 0 && error == 0) break;
  }
  filter.CloseReading();
  return out;
}

}  // namespace oldmosa::streamtest
