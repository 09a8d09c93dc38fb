// Value cells, UUID generation and the per-thread last engine error.
#include "platform/dbmg/core/DBZkTypes.h"

#include "platform/mosa/core/VErrorBase.h"

#include <cstring>
#include <limits>

namespace dbmg {

bool IsStorableKind(int32_t kind) {
  return kind >= VK_BOOLEAN && kind <= VK_TEXT;
}

DBZkUUID NewDBZkUUID() { return mosa::VUUID(true).GetBytes(); }

void DBZkCell::SetNull(bool n) {
  if (n) {
    Clear();
  } else {
    fNull = false;
  }
}

void DBZkCell::Clear() {
  fNull = true;
  fInt = 0;
  fReal = 0.0;
  fText.clear();
  fBytes.clear();
}

void DBZkCell::SetLong8(int64_t v) {
  switch (fKind) {
    case VK_BOOLEAN: v = v ? 1 : 0; break;
    case VK_BYTE: v = int64_t(uint8_t(uint64_t(v))); break;
    case VK_WORD: v = int64_t(int16_t(uint16_t(uint64_t(v)))); break;
    case VK_LONG: v = int64_t(int32_t(uint32_t(uint64_t(v)))); break;
    default: break;
  }
  fNull = false;
  fInt = v;
}

void DBZkCell::SetReal(double v) {
  fNull = false;
  fReal = v;
}

void DBZkCell::SetString(const std::u16string& s) {
  fNull = false;
  fText = s;
}

void DBZkCell::SetString(const char16_t* units, size_t n) {
  fNull = false;
  fText.assign(units, n);
}

void DBZkCell::SetString(std::u16string&& s) {
  fNull = false;
  fText = std::move(s);
}

VError DBZkCell::SetSize(int64_t size) {
  if (size < 0 || uint64_t(size) > uint64_t(std::numeric_limits<int32_t>::max())) {
    return DBZkError(kErrBadArgument);
  }
  fNull = false;
  fBytes.resize(size_t(size));
  return VE_OK;
}

VError DBZkCell::GetData(void* dst, int64_t size, int64_t offset, int64_t* copied) const {
  if (copied) *copied = 0;
  if (size < 0 || offset < 0 || (size > 0 && dst == nullptr)) return DBZkError(kErrBadArgument);
  if (offset >= GetSize()) return VE_OK;
  int64_t n = std::min(size, GetSize() - offset);
  if (n > 0) std::memcpy(dst, fBytes.data() + offset, size_t(n));
  if (copied) *copied = n;
  return VE_OK;
}

VError DBZkCell::PutData(const void* src, int64_t size, int64_t offset) {
  if (size < 0 || offset < 0 || (size > 0 && src == nullptr)) return DBZkError(kErrBadArgument);
  if (uint64_t(offset) + uint64_t(size) > uint64_t(std::numeric_limits<int32_t>::max())) {
    return DBZkError(kErrBadArgument);
  }
  fNull = false;
  if (fBytes.size() < size_t(offset + size)) fBytes.resize(size_t(offset + size));
  if (size > 0) std::memcpy(fBytes.data() + offset, src, size_t(size));
  return VE_OK;
}

VError DBZkCell::FromData(const void* src, int64_t size) {
  if (size < 0 || (size > 0 && src == nullptr)) return DBZkError(kErrBadArgument);
  if (uint64_t(size) > uint64_t(std::numeric_limits<int32_t>::max())) return DBZkError(kErrBadArgument);
  fNull = false;
  const uint8_t* p = static_cast<const uint8_t*>(src);
  fBytes.assign(p, p + size);
  return VE_OK;
}

VError DBZkCell::SetUUID(const DBZkUUID& u) {
  return FromData(u.data(), int64_t(u.size()));
}

DBZkUUID DBZkCell::GetUUID() const {
  DBZkUUID u{};
  if (!fNull && fBytes.size() == u.size()) std::memcpy(u.data(), fBytes.data(), u.size());
  return u;
}

bool DBZkCell::Equals(const DBZkCell& o) const {
  if (fKind != o.fKind || fNull != o.fNull) return false;
  if (fNull) return true;
  switch (fKind) {
    case VK_REAL: return fReal == o.fReal || (fReal != fReal && o.fReal != o.fReal);
    case VK_FLOAT: case VK_STRING: case VK_TEXT: return fText == o.fText;
    case VK_BLOB: case VK_IMAGE: case VK_UUID: return fBytes == o.fBytes;
    default: return fInt == o.fInt;
  }
}

void PushDBZkError(VError err) { mosa::_ThrowError(err); }

VError GetLastDBZkError() { return mosa::VErrorTaskContext::GetCurrent()->GetLastContext()->GetLastError(); }

void ClearLastDBZkError() { mosa::VErrorTaskContext::GetCurrent()->Flush(); }

void PutLE32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutLE64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace dbmg
