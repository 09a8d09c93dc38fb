// Tokenised code of a method and its stored block.
#include "language/values/VZkTokens.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/base/memory/HandleRoutines.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

constexpr uint16_t kVersionWords[3] = {0x5645, 0x5253, 0x494F};
constexpr int32_t kLineTrailer = 2;  // bytes stored after a line's items

int16_t Read16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
void Append16(std::vector<uint8_t>& out, int16_t v) {
  uint8_t b[2];
  std::memcpy(b, &v, 2);
  out.insert(out.end(), b, b + 2);
}

}  // namespace

VZkTokens::VZkTokens(const void* data, int32_t size, int16_t* result) {
  bool ok = size == 0 || (data != nullptr && size > 0);
  if (ok && size > 0) {
    fData.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    uint8_t header[kTokenBlockHeaderSize] = {};
    ok = ReadTokenLines(fData.data(), size, fLines, header) == 0;
    if (ok) fVersion = GetHeaderVersion(header);
  }
  if (result != nullptr) *result = ok ? 0 : -1;
}

VZkTokens::VZkTokens(std::vector<TokenizedCode>&& lines, int16_t version) : fLines(std::move(lines)), fVersion(version) {}

VZkTokens::~VZkTokens() { FreeTokenLines(fLines); }

void MakeVersionHeader(uint8_t header[kTokenBlockHeaderSize], int16_t version) {
  std::memset(header, 0, kTokenBlockHeaderSize);
  if (version == 0) return;
  for (int i = 0; i < 3; ++i) std::memcpy(header + 2 * i, &kVersionWords[i], 2);
  std::memcpy(header + 6, &version, 2);
}

int16_t GetHeaderVersion(const uint8_t header[kTokenBlockHeaderSize]) {
  for (int i = 0; i < 3; ++i)
    if (uint16_t(Read16(header + 2 * i)) != kVersionWords[i]) return 0;
  return Read16(header + 6);
}

void FreeTokenLines(std::vector<TokenizedCode>& lines) {
  for (TokenizedCode& line : lines) oldmosa::DisposeHandleAndClear(&line);
  lines.clear();
}

int16_t ReadTokenLines(const void* data, int32_t size, std::vector<TokenizedCode>& lines,
                       uint8_t header[kTokenBlockHeaderSize]) {
  FreeTokenLines(lines);
  std::memset(header, 0, kTokenBlockHeaderSize);
  auto fail = [&]() -> int16_t {
    FreeTokenLines(lines);
    oldmosa::LastToolboxError = -1;
    return -1;
  };
  if (data == nullptr || size < kTokenBlockHeaderSize + 2) return fail();
  zk::BoundedReader in(data, size_t(size));
  in.CopyTo(header, kTokenBlockHeaderSize);
  const int32_t count = std::abs(int32_t(int16_t(in.Host16())));
  lines.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t length = int16_t(in.Host16());
    // The line holds its header, its items and the trailer; the header's used length fits in it.
    if (in.failed() || length < kTokenizedCodeHeaderSize + kLineTrailer) return fail();
    const int32_t used = int16_t(in.Host16At(in.offset() + 2));
    std::span<const uint8_t> bytes = in.Bytes(size_t(length));
    if (in.failed() || used < 0 || used > length - kTokenizedCodeHeaderSize - kLineTrailer) return fail();
    Handle line = NewHandle(length);
    if (line == nullptr) return fail();
    std::memcpy(*line, bytes.data(), bytes.size());
    lines.push_back(line);
  }
  oldmosa::LastToolboxError = 0;
  return 0;
}

bool WriteTokenLines(const TokenizedCode* lines, int32_t count, int16_t version, std::vector<uint8_t>& out) {
  out.clear();
  if (count < 0 || count > INT16_MAX || (count > 0 && lines == nullptr)) return false;
  uint8_t header[kTokenBlockHeaderSize];
  MakeVersionHeader(header, version);
  out.insert(out.end(), header, header + kTokenBlockHeaderSize);
  Append16(out, int16_t(-count));
  for (int32_t i = 0; i < count; ++i) {
    TokenizedCode line = lines[i];
    const int32_t available = line != nullptr ? int32_t(GetHandleSize(line)) : 0;
    const int32_t used = TokenizedCodeUsed(line);
    const int32_t length = used + kTokenizedCodeHeaderSize + kLineTrailer;
    if (line == nullptr || used < 0 || length > INT16_MAX) {
      out.clear();
      return false;
    }
    Append16(out, int16_t(length));
    const size_t start = out.size();
    out.resize(start + size_t(length), 0);
    std::memcpy(out.data() + start, *line, size_t(std::min(length, available)));
  }
  return true;
}

VZkTokens* NewTokensFromData(const void* data, int32_t size, int16_t* error) {
  std::vector<TokenizedCode> lines;
  uint8_t header[kTokenBlockHeaderSize];
  const int16_t result = ReadTokenLines(data, size, lines, header);
  if (error != nullptr) *error = result;
  if (lines.empty()) return nullptr;
  return new VZkTokens(std::move(lines), GetHeaderVersion(header));
}

VZkTokenIterator::VZkTokenIterator(TokenizedCode tokens) : fTokens(tokens) {
  if (fTokens != nullptr) PeekTokenItem(fTokens, fItem, fPosition);
}

void VZkTokenIterator::Seek(int16_t position) {
  fPosition = fPreviousPosition = position;
  if (fTokens != nullptr) PeekTokenItem(fTokens, fItem, fPosition);
}

void VZkTokenIterator::Next() {
  fPreviousPosition = fPosition;
  if (fTokens != nullptr) PeekTokenItem(fTokens, fItem, fPosition);
}
