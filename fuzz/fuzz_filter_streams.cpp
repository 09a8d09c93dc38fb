// The compressing, redundant and interlacing filter streams read back from damaged media.
// The first byte chooses the filter and its parameter; the rest is the media.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/base/streams/BlockCompressor.h"
#include "core/base/streams/VCompressStream.h"
#include "core/base/streams/VHandleStream.h"
#include "core/base/streams/VInterlacingStream.h"
#include "core/base/streams/VPtrStream.h"
#include "core/base/streams/VRedundancyStream.h"
#include "fuzz/FuzzSupport.h"
#include "language/commands/data/codecs/BlockCodecService.h"
#include "platform/mac/memory/MacMemory.h"

using namespace oldmosa;

namespace {

// selector: bits 0-1 the filter (0 compress, 1 redundancy, 2 interlacing), bits 2-7 its
// parameter (method and digests, group blocks, step).
std::unique_ptr<VStream> MakeFilter(uint8_t selector, VStream* inner) {
  int kind = selector & 3;
  int param = selector >> 2;
  switch (kind) {
    case 0: return std::make_unique<VCompressStream>(inner, param & 1, (param & 2) != 0);
    case 1: return std::make_unique<VRedundancyStream>(inner, 1 + param % 8);
    default: return std::make_unique<VInterlacingStream>(inner, param % 8);
  }
}

zkfuzz::Bytes Write(uint8_t selector, const zkfuzz::Bytes& data) {
  Handle h = NewHandle(0);
  zkfuzz::Bytes media;
  {
    VHandleStream stream(&h);
    std::unique_ptr<VStream> filter = MakeFilter(selector, &stream);
    if (filter->OpenWriting() == 0) {
      filter->PutData(data.data(), int32_t(data.size()));
      filter->CloseWriting(true);
    }
    uint8_t* p = reinterpret_cast<uint8_t*>(*h);
    media.assign(p, p + GetHandleSize(h));
  }
  DisposeHandle(h);
  zkfuzz::Bytes seed{selector};
  seed.insert(seed.end(), media.begin(), media.end());
  return seed;
}

zkfuzz::Seeds MakeSeeds() {
  InstallBlockCodecService();
  zkfuzz::Bytes text;
  for (int i = 0; i < 5000; ++i) text.push_back(uint8_t("record field table "[i % 19]));
  zkfuzz::Bytes noise(3000);
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = uint8_t(i * 2654435761u >> 24);
  const uint8_t selectors[] = {0 | 2 << 2, 0 | 3 << 2, 0, 1 | 1 << 2, 1 | 3 << 2, 2 | 0 << 2, 2 | 2 << 2};
  zkfuzz::Seeds seeds;
  int n = 0;
  for (uint8_t s : selectors) {
    seeds.push_back({"filter-" + std::to_string(n++), Write(s, text)});
    seeds.push_back({"filter-" + std::to_string(n++), Write(s, noise)});
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (InstallBlockCodecService(), true);
  (void)installed;
  uint8_t selector = zkfuzz::Selector(data, size);
  VPtrStream media(data, int32_t(size));
  std::unique_ptr<VStream> filter = MakeFilter(selector, &media);
  if (filter->OpenReading() == 0) {
    std::vector<uint8_t> piece(4096);
    size_t total = 0;
    while (total < (size_t(1) << 22)) {
      int32_t n = int32_t(piece.size());
      VError err = filter->GetData(piece.data(), n);
      if (n < 0 || n > int32_t(piece.size())) __builtin_trap();
      total += size_t(n);
      if (err != 0 || n == 0) break;
    }
  }
  filter->CloseReading();
  return 0;
}
