// Row images of the storage engine's undo log (DecodeRowImage), against a table holding a field
// of every storable kind: what decodes encodes back to an image that decodes to the same cells.
// The first byte chooses how many of the table's fields exist (fields left out of the
// catalogue since the image was written are decoded and dropped).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/dbmg/core/DBZkRowStore.h"

using namespace dbmg;

namespace {

const std::vector<DBZkValueKind>& Kinds() {
  static const std::vector<DBZkValueKind> kinds{VK_BOOLEAN, VK_WORD,  VK_LONG,  VK_LONG8, VK_REAL,
                                                VK_FLOAT,   VK_TIME,  VK_DURATION, VK_STRING, VK_TEXT,
                                                VK_BLOB,    VK_IMAGE, VK_UUID};
  return kinds;
}

DBZkTableDef Table(size_t fields) {
  DBZkTableDef t;
  t.number = 1;
  t.name = u"T";
  for (size_t i = 0; i < fields && i < Kinds().size(); ++i) {
    DBZkFieldDef f;
    f.number = int32_t(i + 1);
    f.name = u"f" + std::u16string(1, char16_t(u'a' + i));
    f.kind = int16_t(Kinds()[i]);
    t.fields.push_back(f);
  }
  return t;
}

// Cells of every kind, null or holding a value.
std::vector<DBZkCell> Cells(const DBZkTableDef& t, bool nulls, int variant) {
  std::vector<DBZkCell> cells;
  for (const auto& f : t.fields) {
    DBZkCell c{DBZkValueKind(f.kind)};
    if (!nulls || (f.number % 2) == 0) {
      switch (f.kind) {
        case VK_REAL: c.SetReal(variant ? -1.5e300 : 3.25); break;
        case VK_FLOAT: c.SetString(u"12.5"); break;
        case VK_STRING: case VK_TEXT: c.SetString(variant ? std::u16string(300, u'\u00E9') : u"h\u00E9llo"); break;
        case VK_BLOB: case VK_IMAGE: {
          const std::vector<uint8_t> b(variant ? 2000 : 3, 0xA5);
          c.FromData(b.data(), int64_t(b.size()));
          break;
        }
        case VK_UUID: c.SetUUID(NewDBZkUUID()); break;
        default: c.SetLong8(variant ? INT64_MIN : 42); break;
      }
    }
    cells.push_back(std::move(c));
  }
  return cells;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  int n = 0;
  for (size_t fields : {Kinds().size(), size_t(3)}) {
    const DBZkTableDef t = Table(Kinds().size());
    for (bool nulls : {false, true}) {
      for (int variant : {0, 1}) {
        zkfuzz::Bytes seed{uint8_t(fields)};
        const auto image = EncodeRowImage(t, Cells(t, nulls, variant));
        seed.insert(seed.end(), image.begin(), image.end());
        seeds.push_back({"row-" + std::to_string(n++), seed});
      }
    }
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t fields = zkfuzz::Selector(data, size) % (Kinds().size() + 1);
  const DBZkTableDef t = Table(fields);
  const std::vector<uint8_t> image(data, data + size);
  std::vector<DBZkCell> cells;
  if (DecodeRowImage(t, image, &cells) != VE_OK) return 0;
  if (cells.size() != t.fields.size()) __builtin_trap();
  std::vector<DBZkCell> back;
  if (DecodeRowImage(t, EncodeRowImage(t, cells), &back) != VE_OK || back.size() != cells.size()) __builtin_trap();
  for (size_t i = 0; i < cells.size(); ++i)
    if (!back[i].Equals(cells[i])) __builtin_trap();
  return 0;
}
