// Stored forms of compiled code ('IX86' header and tables, 'MX86' method blocks): parsed field
// by field through the bounded reader, every offset and count checked against the resource.
// The in-memory forms use our 64-bit layout: a compiled cell is a ValueCell in place (8-aligned,
// full size), its storage mark in the spare byte, a shared cell preceded by a 6-byte prefix.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr uint32_t kCompiledHeaderType = 0x49583836;  // 'IX86'
constexpr uint32_t kCompiledMethodType = 0x4D583836;  // 'MX86'
constexpr int32_t kCompiledFixedEntries = 55;
constexpr int32_t kCompiledCodeVersion = 37;
constexpr size_t kStoredCodeHeaderSize = 68;
constexpr size_t kStoredVariableDescriptorSize = 40;
constexpr uint16_t kCodeBlockUnrelocated = 0xFDFE;
constexpr uint16_t kCodeBlockRelocated = 0xFEFD;
// Resource ids of the 'IX86' tables.
enum : int16_t {
  kCompiledHeaderId = 0,
  kCompiledProcessVarsId = -1,
  kCompiledInterprocessVarsId = -2,
  kCompiledAreaImageId = -3,
  kCompiledTextOffsetsId = -4,
  kCompiledRequiredId = -5,
  kCompiledOfferedId = -6,
  kCompiledComponentsId = -7,
  kCompiledTextPoolId = -8,
  kCompiledPluginsId = -9,
  kCompiledFormulasId = -10,
  kCompiledMethodNumbersId = -11,
};

// The 68-byte header, little-endian words at fixed offsets.
struct StoredCodeHeader {
  std::array<uint8_t, kStoredCodeHeaderSize> raw{};
  int32_t Word(size_t offset) const;
  int32_t FixedEntries() const { return Word(0); }
  int32_t MethodCount() const { return Word(4); }
  int32_t ProcessVariableCount() const { return Word(12); }
  int32_t BlockHandleSize() const { return Word(16); }
  int32_t BlockOffset() const { return Word(20); }
  int32_t InterprocessVariableCount() const { return Word(28); }
  int32_t AreaBaseSize() const { return Word(32); }
  int32_t HeaderOffsetInArea() const { return Word(36); }
  int32_t CodeVersion() const { return Word(56) & 0x7fffffff; }
  bool RangeChecking() const { return (uint32_t(Word(56)) & 0x80000000u) != 0; }
  bool UnicodeMode() const { return (raw[60] & 1) != 0; }
};
// Exactly 68 bytes, else nothing.
std::optional<StoredCodeHeader> ParseStoredCodeHeader(std::span<const uint8_t> bytes);

// A variable descriptor (40 bytes as stored).
struct CompiledVariableDescriptor {
  std::array<uint8_t, 32> name{};  // length-prefixed, up to 31 bytes
  uint32_t offset = 0;             // big-endian as stored: of the cell in its block
  uint8_t kind = 0;                // bits 0-6 the kind, bit 7 two-dimensional
  uint8_t shared = 0;
  uint16_t extra = 0;              // big-endian as stored
};
// `count` descriptors; nothing when the resource is shorter, a name is longer than 31 bytes,
// or a cell (with its prefix) would not lie inside [0, blockSize) at an 8-byte boundary.
std::optional<std::vector<CompiledVariableDescriptor>> ParseVariableDescriptors(std::span<const uint8_t> bytes, int64_t count,
                                                                        int64_t blockSize);

// Link records of -5 / -6 (16 bytes) and -7 (8 bytes), with their descriptor words and names.
struct LinkRecord {
  int32_t first = 0;   // -5: component slot; -6: not read; -7: component slot
  int32_t second = 0;  // -5: import index; -6: method entry; -7: name offset
  int32_t nameOffset = 0;
  int32_t descriptorOffset = 0;
};
struct LinkTable {
  std::vector<LinkRecord> records;
  std::vector<uint16_t> words;
  std::vector<uint8_t> bytes;
  // The length-prefixed name at the offset, when it lies inside the bytes.
  std::optional<std::string> NameAt(int32_t offset) const;
  // `n` words from the offset, when they lie inside the words.
  std::optional<std::span<const uint16_t>> WordsAt(int32_t offset, int64_t n) const;
};
std::optional<LinkTable> ParseMethodLinks(std::span<const uint8_t> bytes);     // -5 and -6
std::optional<LinkTable> ParseComponentLinks(std::span<const uint8_t> bytes);  // -7

// Bytewise order, a shorter name first on a common beginning.
int CompareLinkNames(const std::string& a, const std::string& b);
// The offered record (sorted by name) with that name, or -1.
int32_t FindOfferedMethod(const LinkTable& offered, const std::string& name);
// Required descriptor p against offered q: q's count (second word) not above p's and the
// words from the third to q's count + 4 equal. Short descriptors never match.
bool LinkDescriptorsMatch(const LinkTable& required, const LinkRecord& p, const LinkTable& offered, const LinkRecord& q);

// Plug-in references (-9).
struct PluginReference {
  int32_t id = 0;
  std::u16string name;
};
std::optional<std::vector<PluginReference>> ParsePluginReferences(std::span<const uint8_t> bytes);

// The i32 method numbers (-11), the size rounded down to whole entries.
std::vector<int32_t> ParseMethodNumbers(std::span<const uint8_t> bytes);

// A method code block ('MX86'), read from its end.
struct CodeBlockLayout {
  uint16_t mark = 0;                 // kCodeBlockUnrelocated or kCodeBlockRelocated
  std::vector<int32_t> relocations;  // from the one before the trailer backwards
  size_t descriptorOffset = 0;
  size_t codeEnd = 0;                // the code and descriptor lie before this
  // Parameter descriptor: declared count, result kind, extra kind, declared kinds.
  std::vector<int16_t> descriptor;
};
// Nothing when the trailer, a relocation offset (its i32 at o + 1 must lie in the code), the
// back-offset or the descriptor is out of the block.
std::optional<CodeBlockLayout> ParseCodeBlock(std::span<const uint8_t> block);
// Once: adds (base + o - 1) to the i32 at o + 1 for each relocation and marks the trailer
// relocated. A block already marked is left as it is (true); a damaged one is refused
// untouched (false).
bool RelocateCodeBlock(std::vector<uint8_t>& block, uint32_t base);

// Upper-cases a length-prefixed name into buffer (cut to size - 1 characters): a to z only;
// bytes above 127 are kept as they are.
void UpperCasePascalName(const uint8_t* name, uint8_t* buffer, int32_t size);
// Binary search by name (bytewise, shorter first): the index, else ~insertion point.
int32_t FindVariableDescriptorByName(const uint8_t* name, int32_t count, const CompiledVariableDescriptor* descriptors);
// The descriptor whose cell is at that offset, or -1.
int32_t FindVariableDescriptorByOffset(uint32_t offset, const CompiledVariableDescriptor* descriptors, int32_t count);

// Writer of the same forms, for the code builder and the tests.
namespace compiledform {
void PutLE16(std::vector<uint8_t>& out, uint16_t v);
void PutLE32(std::vector<uint8_t>& out, uint32_t v);
std::vector<uint8_t> WriteVariableDescriptors(const std::vector<CompiledVariableDescriptor>& list);
std::vector<uint8_t> WriteMethodLinks(const LinkTable& table);
std::vector<uint8_t> WriteComponentLinks(const LinkTable& table);
std::vector<uint8_t> WritePluginReferences(const std::vector<PluginReference>& list);
// A code block: code bytes, then the descriptor, back-offset, relocations and trailer.
std::vector<uint8_t> WriteCodeBlock(const std::vector<uint8_t>& code, const std::vector<int16_t>& descriptor,
                                    const std::vector<int32_t>& relocations);
}  // namespace compiledform

// Writes the 'IX86' and 'MX86' resources of a compiled database as the compiler would, each
// method's code naming a registry function (see CompiledMethodRegistry).
struct CompiledCodeBuilder {
  int32_t version = 37;
  bool unicode = false;
  size_t headerSize = 68;
  int32_t blockSize = 2048;
  std::vector<CompiledVariableDescriptor> process, interprocess;
  struct Method {
    int32_t number;
    uint32_t registryId;
    std::vector<int16_t> descriptor;
  };
  std::vector<Method> methods;
  LinkTable required, offered, components;
  std::vector<PluginReference> plugins;

  struct Resource {
    uint32_t type;
    int32_t id;
    std::vector<uint8_t> bytes;
  };
  std::vector<Resource> Resources() const;
  std::vector<uint8_t> Header() const;

  static CompiledVariableDescriptor Var(const std::string& name, uint32_t offset, uint8_t kind, bool shared = false);
  // Link descriptor: a word, the count, the result, the extra kind, the kinds.
  static void AddMethodLink(LinkTable& t, int32_t first, int32_t second, const std::string& name,
                            std::vector<uint16_t> kinds);
  void AddComponent(int32_t slot, const std::string& name);
};
