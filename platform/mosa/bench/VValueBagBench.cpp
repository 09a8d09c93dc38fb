// Costs of the value bag: attribute look-ups, stream form and XML text.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

// A catalogue-like bag: n children of 8 attributes each.
mosa::VValueBag* MakeBag(int n) {
  auto* root = new mosa::VValueBag();
  root->SetString("name", mosa::VString("Table"));
  for (int i = 0; i < n; ++i) {
    auto* f = new mosa::VValueBag();
    f->SetString("name", mosa::VString(("field_" + std::to_string(i)).c_str()));
    f->SetLong("id", i);
    f->SetLong("type", 10);
    f->SetLong("limiting_length", 255);
    f->SetBool("not_null", false);
    f->SetBool("unique", i % 3 == 0);
    f->SetBool("visible", true);
    f->SetReal("ratio", i * 0.5);
    root->AddElement("field", f);
    f->Release();
  }
  return root;
}

void BM_GetLongAttribute(benchmark::State& state) {
  mosa::VRefPtr<mosa::VValueBag> bag(MakeBag(1));
  const mosa::VValueBag* f = bag->GetUniqueElement("field");
  const mosa::StPackedDictionaryKey key("limiting_length");
  int32_t v = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f->GetLong(key, v));
}
BENCHMARK(BM_GetLongAttribute);

void BM_WriteToStream(benchmark::State& state) {
  mosa::VRefPtr<mosa::VValueBag> bag(MakeBag(int(state.range(0))));
  for (auto _ : state) {
    mosa::VPtrStream s;
    s.OpenWriting();
    bag->WriteToStream(&s);
    s.CloseWriting();
    benchmark::DoNotOptimize(s.GetDataSize());
  }
}
BENCHMARK(BM_WriteToStream)->Arg(10)->Arg(200);

void BM_ReadFromStream(benchmark::State& state) {
  mosa::VRefPtr<mosa::VValueBag> bag(MakeBag(int(state.range(0))));
  mosa::VPtrStream out;
  out.OpenWriting();
  bag->WriteToStream(&out);
  out.CloseWriting();
  for (auto _ : state) {
    mosa::VPtrStream in(const_cast<void*>(out.GetDataPtr()), out.GetDataSize());
    in.OpenReading();
    mosa::VValueBag back;
    benchmark::DoNotOptimize(back.ReadFromStream(&in));
    in.CloseReading();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * out.GetDataSize());
}
BENCHMARK(BM_ReadFromStream)->Arg(10)->Arg(200);

void BM_DumpXML(benchmark::State& state) {
  mosa::VRefPtr<mosa::VValueBag> bag(MakeBag(int(state.range(0))));
  mosa::VString out;
  for (auto _ : state) benchmark::DoNotOptimize(bag->DumpXML(out, mosa::VString("table"), true).GetLength());
}
BENCHMARK(BM_DumpXML)->Arg(10)->Arg(200);

}  // namespace
