// Row images of the undo log: encoding and checked decoding.
#include <cstring>

#include "platform/bytes/BoundedReader.h"
#include "platform/dbmg/core/DBZkRowStore.h"

namespace dbmg {

std::vector<uint8_t> EncodeRowImage(const DBZkTableDef& t, const std::vector<DBZkCell>& cells) {
  std::vector<uint8_t> out;
  PutLE32(out, uint32_t(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    const DBZkCell& c = cells[i];
    PutLE32(out, uint32_t(i + 1));
    out.push_back(c.IsNull() ? 1 : 0);
    if (c.IsNull()) continue;
    switch (c.GetValueKind()) {
      case VK_REAL: {
        double d = c.GetReal();
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        PutLE64(out, bits);
        break;
      }
      case VK_FLOAT: case VK_STRING: case VK_TEXT: {
        const std::u16string& s = c.GetString();
        PutLE32(out, uint32_t(s.size()));
        for (char16_t u : s) { out.push_back(uint8_t(u)); out.push_back(uint8_t(u >> 8)); }
        break;
      }
      case VK_BLOB: case VK_IMAGE: case VK_UUID: {
        const auto& b = c.GetBytes();
        PutLE32(out, uint32_t(b.size()));
        out.insert(out.end(), b.begin(), b.end());
        break;
      }
      default:
        PutLE64(out, uint64_t(c.GetLong8()));
        break;
    }
  }
  return out;
}

VError DecodeRowImage(const DBZkTableDef& t, const std::vector<uint8_t>& image, std::vector<DBZkCell>* cells) {
  const VError bad = DBZkError(kErrDataDamaged);
  zk::BoundedReader r(image);
  uint32_t count = r.LE32();
  if (!r.ok()) return bad;
  cells->clear();
  for (const auto& f : t.fields) cells->emplace_back(DBZkValueKind(f.kind));
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t field = r.LE32();
    uint8_t isNull = r.U8();
    if (!r.ok()) return bad;
    DBZkCell scratch(VK_LONG8);
    const DBZkFieldDef* def = t.Field(int32_t(field));
    // A field that left the catalogue since: decode and drop its value.
    DBZkCell& c = (def && field <= cells->size()) ? (*cells)[field - 1] : scratch;
    DBZkValueKind kind = def ? DBZkValueKind(def->kind) : VK_LONG8;
    if (isNull > 1) return bad;
    if (isNull) { c.SetNull(); continue; }
    switch (kind) {
      case VK_REAL: {
        uint64_t bits = r.LE64();
        if (!r.ok()) return bad;
        double d;
        std::memcpy(&d, &bits, 8);
        c.SetReal(d);
        break;
      }
      case VK_FLOAT: case VK_STRING: case VK_TEXT: {
        uint32_t n = r.LE32();
        auto units = r.Array(n, 2);
        if (!r.ok()) return bad;
        std::u16string s(n, u'\0');
        for (uint32_t k = 0; k < n; ++k) s[k] = char16_t(units[2 * k] | (units[2 * k + 1] << 8));
        c.SetString(s);
        break;
      }
      case VK_BLOB: case VK_IMAGE: case VK_UUID: {
        uint32_t n = r.LE32();
        auto bytes = r.Bytes(n);
        if (!r.ok()) return bad;
        c.FromData(bytes.data(), n);
        break;
      }
      default: {
        uint64_t v = r.LE64();
        if (!r.ok()) return bad;
        c.SetLong8(int64_t(v));
        break;
      }
    }
  }
  return r.AtEnd() ? VE_OK : bad;
}

}  // namespace dbmg
