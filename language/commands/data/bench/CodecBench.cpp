// Speed of the two block codecs on one 32 KiB block of text, noise and two-symbol noise,
// and LZSS beside zlib (levels 1 and 6) on files of mixed text and binary cut in 32 KiB blocks.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "language/commands/data/codecs/LZ3aCodec.h"
#include "language/commands/data/codecs/LZSSCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kBlock = 32768;

Bytes Input(int kind) {
  std::mt19937 rng(7);
  Bytes b(kBlock);
  static const std::string kWords[] = {"record ", "field ", "table ", "the ", "of ", "query ", "\n", "42 "};
  if (kind == 0) {
    b.clear();
    while (b.size() < kBlock) {
      const std::string& w = kWords[rng() % 8];
      b.insert(b.end(), w.begin(), w.end());
    }
    b.resize(kBlock);
  } else {
    for (auto& x : b) x = uint8_t(kind == 1 ? rng() : rng() & 1);
  }
  return b;
}

const char* KindName(int kind) { return kind == 0 ? "text" : kind == 1 ? "noise" : "two-symbol noise"; }

void BM_CompressLZSS(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), out(2 * kBlock);
  for (auto _ : state)
    benchmark::DoNotOptimize(CompressLZSS(in.data(), out.data(), int32_t(kBlock), int32_t(out.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

void BM_ExpandLZSS(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), packed(2 * kBlock), out(kBlock);
  int32_t n = CompressLZSS(in.data(), packed.data(), int32_t(kBlock), int32_t(packed.size()));
  for (auto _ : state) benchmark::DoNotOptimize(ExpandLZSS(packed.data(), out.data(), int32_t(kBlock), n));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

void BM_CompressLZ3a(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), out(kBlock + 34);
  for (auto _ : state) benchmark::DoNotOptimize(CompressLZ3a(in.data(), out.data(), int32_t(kBlock)));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

void BM_ExpandLZ3a(benchmark::State& state) {
  Bytes in = Input(int(state.range(0))), packed(kBlock + 34), out(kBlock);
  int32_t n = CompressLZ3a(in.data(), packed.data(), int32_t(kBlock));
  for (auto _ : state) benchmark::DoNotOptimize(ExpandLZ3a(packed.data(), out.data(), int32_t(kBlock), n));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlock));
  state.SetLabel(KindName(int(state.range(0))));
}

BENCHMARK(BM_CompressLZSS)->DenseRange(0, 2);
BENCHMARK(BM_ExpandLZSS)->DenseRange(0, 2);
BENCHMARK(BM_CompressLZ3a)->DenseRange(0, 2);
BENCHMARK(BM_ExpandLZ3a)->DenseRange(0, 2);

// ---- mixed files: LZSS beside zlib ----

const char* const kProse[] = {
    "The invoice lists every order line with its quantity, its unit price and the discount "
    "granted to the customer. When a line is changed after printing, the form asks whether the "
    "invoice should be printed again, and the change is kept in the log of the record.\n",
    "Each table keeps its records in the order in which they were created; an index on a field "
    "gives them in the order of that field. A query may search one field or several, joined by "
    "AND and OR, and the selection that results can be sorted before it is shown in a list.\n",
    "Before the data file is opened, the program checks its structure against the one stored in "
    "the structure file. A field that was added since the last session is filled with its empty "
    "value; a field that was deleted is kept on disk until the file is compacted.\n",
    "Customers who have not ordered for a year are moved to the archive. Their addresses stay "
    "available to the mailing forms, but they no longer appear in the list of active accounts, "
    "and their balance is carried to the closing report of the month.\n",
};

// A document file: paragraphs of text between records of integers, dates, amounts and padded names.
Bytes MixedDocument(size_t size) {
  std::mt19937 rng(11);
  static const char* const kNames[] = {"Durand", "Meyer", "Garcia", "Rossi", "Nakamura", "Smith", "Olsen"};
  Bytes b;
  b.reserve(size + 4096);
  while (b.size() < size) {
    for (int p = 0, n = 1 + int(rng() % 4); p < n; ++p) {
      const std::string para = kProse[rng() % 4];
      b.insert(b.end(), para.begin(), para.end());
    }
    for (int r = 0, n = 8 + int(rng() % 40); r < n; ++r) {
      uint32_t id = 100000 + rng() % 5000;
      uint32_t date = 20200101 + rng() % 1200;
      double amount = double(rng() % 1000000) / 100.0;
      uint8_t rec[64] = {};
      std::memcpy(rec, &id, 4);
      std::memcpy(rec + 4, &date, 4);
      std::memcpy(rec + 8, &amount, 8);
      const char* name = kNames[rng() % 7];
      std::memcpy(rec + 16, name, std::strlen(name));
      rec[48] = uint8_t(rng() % 4);
      b.insert(b.end(), rec, rec + sizeof rec);
    }
    if (rng() % 3 == 0) {  // an embedded picture: already compressed, no redundancy
      for (int k = 0, n = 512 + int(rng() % 2048); k < n; ++k) b.push_back(uint8_t(rng()));
    }
  }
  b.resize(size);
  return b;
}

// A program file: this benchmark's own executable (machine code, tables, symbol names).
Bytes ProgramFile(size_t size) {
  Bytes b;
  if (FILE* f = std::fopen("/proc/self/exe", "rb")) {
    b.resize(size);
    b.resize(std::fread(b.data(), 1, size, f));
    std::fclose(f);
  }
  return b;
}

const Bytes& MixedFile(int kind) {
  static const Bytes document = MixedDocument(1 << 20);
  static const Bytes program = ProgramFile(1 << 20);
  return kind == 0 ? document : program;
}

const char* MixedName(int kind) { return kind == 0 ? "document" : "program"; }

// Compresses the file block by block; `codec` answers the packed size of one block (<0 on failure).
template <class Codec>
void RunMixed(benchmark::State& state, Codec codec) {
  const Bytes& in = MixedFile(int(state.range(0)));
  if (in.size() < kBlock) {
    state.SkipWithError("no input");
    return;
  }
  const size_t blocks = in.size() / kBlock;
  Bytes out(2 * kBlock + 1024);
  int64_t packed = 0;
  for (auto _ : state) {
    packed = 0;
    for (size_t i = 0; i < blocks; ++i) {
      long n = codec(in.data() + i * kBlock, out.data(), out.size());
      if (n < 0) {
        state.SkipWithError("compression failed");
        return;
      }
      packed += n;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blocks * kBlock));
  state.counters["packed%"] = 100.0 * double(packed) / double(blocks * kBlock);
  state.SetLabel(MixedName(int(state.range(0))));
}

void BM_MixedLZSS(benchmark::State& state) {
  RunMixed(state, [](const uint8_t* in, uint8_t* out, size_t room) {
    return long(CompressLZSS(in, out, int32_t(kBlock), int32_t(room)));
  });
}

// zlib with one stream reset for each block (as LZSS keeps its working memory between calls).
void BM_MixedZlib(benchmark::State& state) {
  z_stream z{};
  if (deflateInit(&z, int(state.range(1))) != Z_OK) {
    state.SkipWithError("deflateInit failed");
    return;
  }
  RunMixed(state, [&z](const uint8_t* in, uint8_t* out, size_t room) {
    deflateReset(&z);
    z.next_in = const_cast<Bytef*>(in);
    z.avail_in = uInt(kBlock);
    z.next_out = out;
    z.avail_out = uInt(room);
    return deflate(&z, Z_FINISH) == Z_STREAM_END ? long(room - z.avail_out) : -1L;
  });
  deflateEnd(&z);
}

// Every block must come back as it was (checked once, outside the timing).
void BM_MixedLZSSRoundTrip(benchmark::State& state) {
  const Bytes& in = MixedFile(int(state.range(0)));
  Bytes packed(2 * kBlock + 1024), back(kBlock);
  bool ok = in.size() >= kBlock;
  for (size_t i = 0; ok && i + kBlock <= in.size(); i += kBlock) {
    int32_t n = CompressLZSS(in.data() + i, packed.data(), int32_t(kBlock), int32_t(packed.size()));
    ok = n > 0 && ExpandLZSS(packed.data(), back.data(), int32_t(kBlock), n) == int32_t(kBlock) &&
         std::memcmp(back.data(), in.data() + i, kBlock) == 0;
  }
  if (!ok) state.SkipWithError("round trip failed");
  for (auto _ : state) benchmark::DoNotOptimize(ok);
  state.SetLabel(MixedName(int(state.range(0))));
}

BENCHMARK(BM_MixedLZSS)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedZlib)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixedLZSSRoundTrip)->DenseRange(0, 1)->Iterations(1);

}  // namespace
