// The readers of compiled code's stored forms: header, variable descriptors, link tables,
// plug-in references and method code blocks (with relocation). The first byte picks the form.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "language/runtime/CompiledCode.h"

namespace {

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  auto add = [&](const char* name, uint8_t form, const std::vector<uint8_t>& body) {
    zkfuzz::Bytes b{form};
    b.insert(b.end(), body.begin(), body.end());
    seeds.push_back({name, b});
  };
  std::vector<uint8_t> header(68, 0);
  header[0] = 55;
  header[56] = 37;
  add("header", 0, header);
  CompiledVariableDescriptor v;
  v.name = {4, 'V', 'A', 'R', '1'};
  v.offset = 8;
  v.kind = 9;
  add("variables", 1, compiledform::WriteVariableDescriptors({v, v}));
  LinkTable t;
  t.records.push_back({0, 3, 0, 0});
  t.words = {0, 1, 0x0900, 0x0100, 0x0100};
  t.bytes = {3, 'A', 'B', 'C'};
  add("methods", 2, compiledform::WriteMethodLinks(t));
  LinkTable c;
  c.records.push_back({1, 0, 0, 0});
  c.bytes = {4, 'C', 'o', 'm', 'p'};
  add("components", 3, compiledform::WriteComponentLinks(c));
  add("plugins", 4, compiledform::WritePluginReferences({{14999, u"Small"}, {15000, u"Big"}}));
  add("code", 5, compiledform::WriteCodeBlock(std::vector<uint8_t>(24, 0x90), {1, 0x0500, 0x0100, 0x0900}, {2, 10}));
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::span<const uint8_t> body(data + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      if (auto h = ParseStoredCodeHeader(body)) (void)h->CodeVersion();
      break;
    case 1:
      if (auto v = ParseVariableDescriptors(body, int64_t(body.size() / 40), 4096)) {
        uint8_t name[32];
        for (const auto& d : *v) UpperCasePascalName(d.name.data(), name, 32);
        if (!v->empty()) (void)FindVariableDescriptorByName(name, int32_t(v->size()), v->data());
      }
      break;
    case 2:
      if (auto t = ParseMethodLinks(body)) {
        for (const auto& r : t->records) {
          if (auto n = t->NameAt(r.nameOffset)) (void)FindOfferedMethod(*t, *n);
          (void)LinkDescriptorsMatch(*t, r, *t, r);
        }
      }
      break;
    case 3:
      if (auto t = ParseComponentLinks(body))
        for (const auto& r : t->records) (void)t->NameAt(r.nameOffset);
      break;
    case 4:
      (void)ParsePluginReferences(body);
      break;
    case 5: {
      std::vector<uint8_t> block(body.begin(), body.end());
      if (RelocateCodeBlock(block, 0x10000) && !ParseCodeBlock(block)) __builtin_trap();
      break;
    }
  }
  return 0;
}
