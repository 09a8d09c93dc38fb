// The tokenised code of one method: one tokenised-code handle per line (owned) and the version
// of the method's code (0 when it carries none). Code read from a 'CCZk' pseudo-resource is
// kept as given until its lines are read. Not built yet: reading the stored form's lines,
// version and literals (the code editor's services).
#pragma once

#include <cstdint>
#include <vector>

#include "language/values/TokenizedCode.h"
#include "platform/mosa/core/VObject.h"

class VZkTokens : public mosa::VObject, public mosa::IRefCountable {
 public:
  VZkTokens() = default;
  // Copies size bytes of stored code; result is 0, or -1 for a null or negative-sized code (the
  // object is then empty).
  VZkTokens(const void* data, int32_t size, int16_t* result);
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
  int16_t GetVersion() const { return fVersion; }
  void SetVersion(int16_t version) { fVersion = version; }

 private:
  std::vector<uint8_t> fData;
  std::vector<TokenizedCode> fLines;
  int16_t fVersion = 0;
};
