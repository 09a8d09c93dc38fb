// The tokenised code of one method: one tokenised-code handle per line (owned) and the version
// of the method's code (0 when it carries none), with the stored block the lines are read from
// and written to.
//
// Stored block (native byte order): an 8-byte version header (the 16-bit words 0x5645, 0x5253,
// 0x494F and the version, or 8 zero bytes), the line count as a signed 16-bit number (written
// negated, read as its absolute value), then per line a signed 16-bit length L and L bytes:
// the line's 16-byte header, its items and the 2 bytes after them (L = used + 18).
#pragma once

#include <cstdint>
#include <vector>

#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VObject.h"

constexpr int16_t kTokensTextVersion = 12;     // version of code made from text
constexpr int32_t kTokenLinesMax = 32000;      // lines kept from a text
constexpr int32_t kTokenBlockHeaderSize = 8;

class VZkTokens : public mosa::VObject, public mosa::IRefCountable {
 public:
  VZkTokens() = default;
  // Reads a stored block; result is 0, or -1 when the block cannot be read (the object is then
  // empty). The bytes are kept as given.
  VZkTokens(const void* data, int32_t size, int16_t* result);
  // Takes the lines over.
  VZkTokens(std::vector<TokenizedCode>&& lines, int16_t version);
  ~VZkTokens() override;
  VZkTokens(const VZkTokens&) = delete;
  VZkTokens& operator=(const VZkTokens&) = delete;

  // The stored bytes the object was made from (empty for code built line by line).
  const uint8_t* GetData() const { return fData.data(); }
  int32_t GetSize() const { return int32_t(fData.size()); }

  // Takes the handle over.
  void AddLine(TokenizedCode line) { fLines.push_back(line); }
  int32_t GetLineCount() const { return int32_t(fLines.size()); }
  TokenizedCode* GetLines() { return fLines.empty() ? nullptr : fLines.data(); }
  TokenizedCode GetLine(int32_t index) const {
    return index >= 0 && index < GetLineCount() ? fLines[size_t(index)] : nullptr;
  }
  int16_t GetVersion() const { return fVersion; }
  void SetVersion(int16_t version) { fVersion = version; }

 private:
  std::vector<uint8_t> fData;
  std::vector<TokenizedCode> fLines;
  int16_t fVersion = 0;
};

// The version header: the three marker words and the version, or 8 zero bytes for version 0.
void MakeVersionHeader(uint8_t header[kTokenBlockHeaderSize], int16_t version);
// The version when the marker words match, else 0.
int16_t GetHeaderVersion(const uint8_t header[kTokenBlockHeaderSize]);

// Reads the lines of a stored block; 0, or -1 (no lines) for a block below 10 bytes, a line
// length of 0 or less, a line running past the end, a line whose header claims more item bytes
// than it holds, or memory short. The last memory error is set to the answer.
int16_t ReadTokenLines(const void* data, int32_t size, std::vector<TokenizedCode>& lines,
                       uint8_t header[kTokenBlockHeaderSize]);
// The stored block of lines (count negated); false when a line does not fit the format (more
// than 32767 lines, a line too long) — out is then empty.
bool WriteTokenLines(const TokenizedCode* lines, int32_t count, int16_t version, std::vector<uint8_t>& out);

// A new object (reference count 1) from a stored block, or null when it holds no line;
// error (when given) receives ReadTokenLines's answer.
VZkTokens* NewTokensFromData(const void* data, int32_t size, int16_t* error);

// Walks the items of one line (the handle is borrowed).
class VZkTokenIterator : public mosa::VObject {
 public:
  explicit VZkTokenIterator(TokenizedCode tokens);
  // A current item that is not the end.
  bool HasItem() const { return fItem != nullptr && fItem->Type() != kTokenEnd; }
  const TokenItem* GetItem() const { return fItem; }
  int16_t GetPosition() const { return fPosition; }
  int16_t GetPreviousPosition() const { return fPreviousPosition; }
  void Seek(int16_t position);
  void Next();

 private:
  TokenizedCode fTokens = nullptr;
  const TokenItem* fItem = nullptr;
  int16_t fPosition = 0;
  int16_t fPreviousPosition = 0;
};

// Disposes every line handle and empties the array.
void FreeTokenLines(std::vector<TokenizedCode>& lines);
