// Stored forms of compiled code: parsing, checks, relocation and the matching writers.
#include "language/runtime/CompiledCode.h"

#include <algorithm>
#include <cstring>

#include "language/values/ValueCell.h"
#include "platform/bytes/BoundedReader.h"

namespace {

constexpr int64_t kCompiledCellSpan = int64_t(sizeof(ValueCell));
constexpr int64_t kCompiledCellPrefix = 6;

std::optional<LinkTable> ReadLinkTail(zk::BoundedReader& r, int64_t n, int64_t c, int64_t b, size_t recordSize) {
  if (r.failed() || n < 0 || c < 0 || b < 0) return std::nullopt;
  LinkTable t;
  auto records = r.Array(size_t(n), recordSize);
  auto words = r.Array(size_t(c), 2);
  auto bytes = r.Bytes(size_t(b));
  if (r.failed()) return std::nullopt;
  zk::BoundedReader rr(records.data(), records.size());
  t.records.reserve(size_t(n));
  for (int64_t i = 0; i < n; ++i) {
    LinkRecord rec;
    rec.first = int32_t(rr.LE32());
    rec.second = int32_t(rr.LE32());
    if (recordSize == 16) {
      rec.nameOffset = int32_t(rr.LE32());
      rec.descriptorOffset = int32_t(rr.LE32());
    } else {
      rec.nameOffset = rec.second;
    }
    t.records.push_back(rec);
  }
  zk::BoundedReader wr(words.data(), words.size());
  for (int64_t i = 0; i < c; ++i) t.words.push_back(wr.LE16());
  t.bytes.assign(bytes.begin(), bytes.end());
  return t;
}

int CompareNameBytes(const uint8_t* a, size_t na, const uint8_t* b, size_t nb) {
  size_t n = std::min(na, nb);
  int c = n == 0 ? 0 : std::memcmp(a, b, n);
  if (c != 0) return c < 0 ? -1 : 1;
  return na == nb ? 0 : (na < nb ? -1 : 1);
}

}  // namespace

int32_t StoredCodeHeader::Word(size_t offset) const {
  uint32_t v = 0;
  std::memcpy(&v, raw.data() + offset, 4);
  return int32_t(v);
}

std::optional<StoredCodeHeader> ParseStoredCodeHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() != kStoredCodeHeaderSize) return std::nullopt;
  StoredCodeHeader h;
  std::memcpy(h.raw.data(), bytes.data(), kStoredCodeHeaderSize);
  return h;
}

std::optional<std::vector<CompiledVariableDescriptor>> ParseVariableDescriptors(std::span<const uint8_t> bytes, int64_t count,
                                                                        int64_t blockSize) {
  if (count < 0 || blockSize < 0) return std::nullopt;
  zk::BoundedReader r(bytes.data(), bytes.size());
  auto all = r.Array(size_t(count), kStoredVariableDescriptorSize);
  if (r.failed()) return std::nullopt;
  zk::BoundedReader d(all.data(), all.size());
  std::vector<CompiledVariableDescriptor> out(static_cast<size_t>(count));
  std::vector<std::pair<int64_t, int64_t>> spans;
  for (auto& v : out) {
    d.CopyTo(v.name.data(), 32);
    v.offset = d.BE32();
    v.kind = d.U8();
    v.shared = d.U8();
    v.extra = d.BE16();
    if (d.failed() || v.name[0] > 31) return std::nullopt;
    int64_t start = int64_t(v.offset) - (v.shared != 0 ? kCompiledCellPrefix : 0);
    if (v.offset % 8 != 0 || start < 0 || int64_t(v.offset) + kCompiledCellSpan > blockSize) return std::nullopt;
    spans.emplace_back(start, int64_t(v.offset) + kCompiledCellSpan);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i)
    if (spans[i].first < spans[i - 1].second) return std::nullopt;  // cells overlap
  return out;
}

std::optional<std::string> LinkTable::NameAt(int32_t offset) const {
  if (offset < 0 || size_t(offset) >= bytes.size()) return std::nullopt;
  size_t n = bytes[size_t(offset)];
  if (n > bytes.size() - size_t(offset) - 1) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset + 1, n);
}

std::optional<std::span<const uint16_t>> LinkTable::WordsAt(int32_t offset, int64_t n) const {
  if (offset < 0 || n < 0 || size_t(offset) > words.size() || uint64_t(n) > words.size() - size_t(offset))
    return std::nullopt;
  return std::span<const uint16_t>(words.data() + offset, size_t(n));
}

std::optional<LinkTable> ParseMethodLinks(std::span<const uint8_t> bytes) {
  zk::BoundedReader r(bytes.data(), bytes.size());
  int64_t n = int32_t(r.LE32()), c = int32_t(r.LE32()), b = int32_t(r.LE32());
  return ReadLinkTail(r, n, c, b, 16);
}

std::optional<LinkTable> ParseComponentLinks(std::span<const uint8_t> bytes) {
  zk::BoundedReader r(bytes.data(), bytes.size());
  int64_t n = int32_t(r.LE32()), b = int32_t(r.LE32());
  return ReadLinkTail(r, n, 0, b, 8);
}

int CompareLinkNames(const std::string& a, const std::string& b) {
  return CompareNameBytes(reinterpret_cast<const uint8_t*>(a.data()), a.size(),
                          reinterpret_cast<const uint8_t*>(b.data()), b.size());
}

int32_t FindOfferedMethod(const LinkTable& offered, const std::string& name) {
  int32_t lo = 0, hi = int32_t(offered.records.size()) - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    auto n = offered.NameAt(offered.records[size_t(mid)].nameOffset);
    if (!n) return -1;  // a damaged table finds nothing
    int c = CompareLinkNames(*n, name);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

bool LinkDescriptorsMatch(const LinkTable& required, const LinkRecord& p, const LinkTable& offered, const LinkRecord& q) {
  auto pHead = required.WordsAt(p.descriptorOffset, 2);
  auto qHead = offered.WordsAt(q.descriptorOffset, 2);
  if (!pHead || !qHead) return false;
  int64_t cp = int16_t((*pHead)[1]), cq = int16_t((*qHead)[1]);
  if (cq < 0 || cq > cp) return false;
  auto pw = required.WordsAt(p.descriptorOffset, cq + 4);
  auto qw = offered.WordsAt(q.descriptorOffset, cq + 4);
  if (!pw || !qw) return false;
  return std::equal(pw->begin() + 2, pw->end(), qw->begin() + 2);
}

std::optional<std::vector<PluginReference>> ParsePluginReferences(std::span<const uint8_t> bytes) {
  zk::BoundedReader r(bytes.data(), bytes.size());
  int64_t n = int32_t(r.LE32());
  if (r.failed() || n < 0) return std::nullopt;
  auto ids = r.Array(size_t(n), 4);
  r.Skip(size_t(n));
  if (r.failed()) return std::nullopt;
  std::vector<PluginReference> out(static_cast<size_t>(n));
  zk::BoundedReader ir(ids.data(), ids.size());
  for (auto& p : out) {
    p.id = int32_t(ir.LE32());
    uint16_t len = r.LE16();
    auto chars = r.Array(len, 2);
    if (r.failed()) return std::nullopt;
    zk::BoundedReader cr(chars.data(), chars.size());
    for (uint16_t i = 0; i < len; ++i) p.name.push_back(char16_t(cr.LE16()));
  }
  return out;
}

std::vector<int32_t> ParseMethodNumbers(std::span<const uint8_t> bytes) {
  std::vector<int32_t> out;
  zk::BoundedReader r(bytes.data(), bytes.size());
  while (r.remaining() >= 4) out.push_back(int32_t(r.LE32()));
  return out;
}

std::optional<CodeBlockLayout> ParseCodeBlock(std::span<const uint8_t> block) {
  zk::BoundedReader r(block.data(), block.size());
  if (block.size() < 6) return std::nullopt;
  CodeBlockLayout out;
  size_t end = block.size() - 4;
  uint32_t trailer = r.LE32At(end);
  out.mark = uint16_t(trailer & 0xffff);
  if (out.mark != kCodeBlockUnrelocated && out.mark != kCodeBlockRelocated) return std::nullopt;
  size_t n = trailer >> 16;
  if (n * 4 + 2 > end) return std::nullopt;
  for (size_t i = 0; i < n; ++i) out.relocations.push_back(int32_t(r.LE32At(end - 4 * (i + 1))));
  size_t backAt = end - 4 * n - 2;
  int64_t descriptorAt = int64_t(backAt) + 2 + int16_t(r.LE16At(backAt));
  if (r.failed() || descriptorAt < 0 || size_t(descriptorAt) + 6 > backAt) return std::nullopt;
  zk::BoundedReader d(block.data() + descriptorAt, backAt - size_t(descriptorAt));
  int16_t declared = int16_t(d.LE16());
  if (declared < 0) return std::nullopt;
  out.descriptor.push_back(declared);
  for (int32_t i = 0; i < declared + 2; ++i) out.descriptor.push_back(int16_t(d.LE16()));
  if (d.failed()) return std::nullopt;
  out.descriptorOffset = size_t(descriptorAt);
  out.codeEnd = size_t(descriptorAt);
  for (int32_t o : out.relocations)
    if (o < 0 || int64_t(o) + 5 > int64_t(out.codeEnd)) return std::nullopt;
  return out;
}

bool RelocateCodeBlock(std::vector<uint8_t>& block, uint32_t base) {
  auto layout = ParseCodeBlock(block);
  if (!layout) return false;
  if (layout->mark == kCodeBlockRelocated) return true;
  for (int32_t o : layout->relocations) {
    uint32_t v = 0;
    std::memcpy(&v, block.data() + o + 1, 4);
    v += base + uint32_t(o) - 1;
    std::memcpy(block.data() + o + 1, &v, 4);
  }
  size_t end = block.size() - 4;
  uint16_t relocated = kCodeBlockRelocated;
  std::memcpy(block.data() + end, &relocated, 2);
  return true;
}

void UpperCasePascalName(const uint8_t* name, uint8_t* buffer, int32_t size) {
  if (buffer == nullptr || size <= 0) return;
  int32_t n = name != nullptr ? std::min<int32_t>(name[0], size - 1) : 0;
  buffer[0] = uint8_t(n);
  for (int32_t i = 1; i <= n; ++i) {
    uint8_t c = name[i];
    buffer[i] = (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c;
  }
}

int32_t FindVariableDescriptorByName(const uint8_t* name, int32_t count, const CompiledVariableDescriptor* descriptors) {
  int32_t lo = 0, hi = count - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    const uint8_t* d = descriptors[mid].name.data();
    int c = CompareNameBytes(d + 1, std::min<size_t>(d[0], 31), name + 1, name[0]);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return ~lo;
}

int32_t FindVariableDescriptorByOffset(uint32_t offset, const CompiledVariableDescriptor* descriptors, int32_t count) {
  for (int32_t i = 0; i < count; ++i)
    if (descriptors[i].offset == offset) return i;
  return -1;
}

namespace compiledform {

void PutLE16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  PutLE16(out, uint16_t(v));
  PutLE16(out, uint16_t(v >> 16));
}

std::vector<uint8_t> WriteVariableDescriptors(const std::vector<CompiledVariableDescriptor>& list) {
  std::vector<uint8_t> out;
  for (const auto& v : list) {
    out.insert(out.end(), v.name.begin(), v.name.end());
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v.offset >> s));
    out.push_back(v.kind);
    out.push_back(v.shared);
    out.push_back(uint8_t(v.extra >> 8));
    out.push_back(uint8_t(v.extra));
  }
  return out;
}

std::vector<uint8_t> WriteMethodLinks(const LinkTable& t) {
  std::vector<uint8_t> out;
  PutLE32(out, uint32_t(t.records.size()));
  PutLE32(out, uint32_t(t.words.size()));
  PutLE32(out, uint32_t(t.bytes.size()));
  for (const auto& r : t.records) {
    PutLE32(out, uint32_t(r.first));
    PutLE32(out, uint32_t(r.second));
    PutLE32(out, uint32_t(r.nameOffset));
    PutLE32(out, uint32_t(r.descriptorOffset));
  }
  for (uint16_t w : t.words) PutLE16(out, w);
  out.insert(out.end(), t.bytes.begin(), t.bytes.end());
  return out;
}

std::vector<uint8_t> WriteComponentLinks(const LinkTable& t) {
  std::vector<uint8_t> out;
  PutLE32(out, uint32_t(t.records.size()));
  PutLE32(out, uint32_t(t.bytes.size()));
  for (const auto& r : t.records) {
    PutLE32(out, uint32_t(r.first));
    PutLE32(out, uint32_t(r.nameOffset));
  }
  out.insert(out.end(), t.bytes.begin(), t.bytes.end());
  return out;
}

std::vector<uint8_t> WritePluginReferences(const std::vector<PluginReference>& list) {
  std::vector<uint8_t> out;
  PutLE32(out, uint32_t(list.size()));
  for (const auto& p : list) PutLE32(out, uint32_t(p.id));
  out.insert(out.end(), list.size(), 0);
  for (const auto& p : list) {
    PutLE16(out, uint16_t(p.name.size()));
    for (char16_t c : p.name) PutLE16(out, uint16_t(c));
  }
  return out;
}

std::vector<uint8_t> WriteCodeBlock(const std::vector<uint8_t>& code, const std::vector<int16_t>& descriptor,
                                    const std::vector<int32_t>& relocations) {
  std::vector<uint8_t> out = code;
  size_t descriptorAt = out.size();
  for (int16_t w : descriptor) PutLE16(out, uint16_t(w));
  PutLE16(out, uint16_t(int16_t(int64_t(descriptorAt) - int64_t(out.size() + 2))));
  for (auto it = relocations.rbegin(); it != relocations.rend(); ++it) PutLE32(out, uint32_t(*it));
  PutLE32(out, uint32_t(relocations.size()) << 16 | kCodeBlockUnrelocated);
  return out;
}

}  // namespace compiledform

// ---- Builder

namespace {
void AddLinkName(LinkTable& t, const std::string& name, int32_t& offset) {
  offset = int32_t(t.bytes.size());
  t.bytes.push_back(uint8_t(name.size()));
  t.bytes.insert(t.bytes.end(), name.begin(), name.end());
}
}  // namespace

CompiledVariableDescriptor CompiledCodeBuilder::Var(const std::string& name, uint32_t offset, uint8_t kind,
                                                    bool shared) {
  CompiledVariableDescriptor d;
  d.name[0] = uint8_t(std::min<size_t>(name.size(), 31));
  std::memcpy(d.name.data() + 1, name.data(), d.name[0]);
  d.offset = offset;
  d.kind = kind;
  d.shared = shared ? 1 : 0;
  return d;
}

void CompiledCodeBuilder::AddMethodLink(LinkTable& t, int32_t first, int32_t second, const std::string& name,
                                        std::vector<uint16_t> kinds) {
  LinkRecord r{first, second, 0, int32_t(t.words.size())};
  AddLinkName(t, name, r.nameOffset);
  t.words.push_back(0);
  t.words.push_back(uint16_t(kinds.size()));
  t.words.push_back(0x0900);
  t.words.push_back(0x0100);
  t.words.insert(t.words.end(), kinds.begin(), kinds.end());
  t.records.push_back(r);
}

void CompiledCodeBuilder::AddComponent(int32_t slot, const std::string& name) {
  LinkRecord r{slot, 0, 0, 0};
  AddLinkName(components, name, r.nameOffset);
  r.second = r.nameOffset;
  components.records.push_back(r);
}

std::vector<uint8_t> CompiledCodeBuilder::Header() const {
  std::vector<uint8_t> h(68, 0);
  auto put = [&](size_t at, uint32_t v) { std::memcpy(h.data() + at, &v, 4); };
  put(0, uint32_t(kCompiledFixedEntries));
  put(4, uint32_t(methods.size()));
  put(12, uint32_t(process.size()));
  put(16, uint32_t(blockSize));
  put(28, uint32_t(interprocess.size()));
  put(32, 4096);
  put(36, 0);
  put(56, uint32_t(version) | 0x80000000u);
  h[60] = unicode ? 1 : 0;
  h.resize(headerSize, 0);
  return h;
}

std::vector<CompiledCodeBuilder::Resource> CompiledCodeBuilder::Resources() const {
  std::vector<Resource> out;
  auto put = [&](int32_t id, std::vector<uint8_t> b) { out.push_back({kCompiledHeaderType, id, std::move(b)}); };
  put(kCompiledHeaderId, Header());
  put(kCompiledProcessVarsId, compiledform::WriteVariableDescriptors(process));
  put(kCompiledInterprocessVarsId, compiledform::WriteVariableDescriptors(interprocess));
  put(kCompiledRequiredId, compiledform::WriteMethodLinks(required));
  put(kCompiledOfferedId, compiledform::WriteMethodLinks(offered));
  put(kCompiledComponentsId, compiledform::WriteComponentLinks(components));
  if (!plugins.empty()) put(kCompiledPluginsId, compiledform::WritePluginReferences(plugins));
  std::vector<uint8_t> numbers;
  for (const auto& m : methods) compiledform::PutLE32(numbers, uint32_t(m.number));
  put(kCompiledMethodNumbersId, numbers);
  for (const auto& m : methods) {
    std::vector<uint8_t> code = {'Z', 'K', 'F', 'N'};
    compiledform::PutLE32(code, m.registryId);
    code.insert(code.end(), 16, 0);
    out.push_back({kCompiledMethodType, m.number, compiledform::WriteCodeBlock(code, m.descriptor, {9, 13})});
  }
  return out;
}
