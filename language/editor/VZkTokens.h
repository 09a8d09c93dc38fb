// Stand-in of the tokenised code of a method: the code's bytes as read from its 'CCZk'
// pseudo-resource, kept as given. Not built yet: the reading of the code's lines, version and
// literals (the code editor's services).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VObject.h"

class VZkTokens : public mosa::VObject, public mosa::IRefCountable {
 public:
  // Copies size bytes of data; result is 0, or -1 for a null or negative-sized code (the
  // object is then empty).
  VZkTokens(const void* data, int32_t size, int16_t* result);

  const uint8_t* GetData() const { return fData.data(); }
  int32_t GetSize() const { return int32_t(fData.size()); }

 private:
  std::vector<uint8_t> fData;
};
