// Engine-wide types: 'dbmg' error numbers, value kinds, UUID bytes, value cells.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VUUID.h"
#include "platform/mosa/core/VValue.h"

namespace mosa { class VValueBag; }

namespace dbmg {

using mosa::VError;
using mosa::VE_OK;

constexpr mosa::OsType kCOMPONENT_DBMG = mosa::FourCC("dbmg");
constexpr VError DBZkError(int32_t n) { return mosa::MakeVError(kCOMPONENT_DBMG, n); }
// The page cache of each store's connection, in bytes.
constexpr int64_t kDBZkStoreCacheBytes = int64_t(64) * 1024 * 1024;

// Error numbers. Callers filter or map them by number.
constexpr int32_t kErrFileInUse = 1011;          // another program instance holds the file
constexpr int32_t kErrFileNotWritable = 1014;    // the file cannot be opened for writing
constexpr int32_t kErrFileInfoUnreadable = 1015; // not one of our files, or unreadable
constexpr int32_t kErrFieldNameInvalid = 1022;
constexpr int32_t kErrCannotOpenFile = 1024;     // missing, or not a database file
constexpr int32_t kErrFieldNameDuplicate = 1053;
constexpr int32_t kErrRecordNotFound = 1066;
constexpr int32_t kErrNotSupported = 1091;
constexpr int32_t kErrCancelled = 1093;
constexpr int32_t kErrTableNameInvalid = 1095;
constexpr int32_t kErrDuplicateKey = 1115;       // a unique index refuses the value
constexpr int32_t kErrRecordReadOnly = 1120;     // the record was loaded read-only (locked elsewhere)
constexpr int32_t kErrRecordNotDeleted = 1121;   // locked by another context
constexpr int32_t kErrSaveFailed = 1153;         // the backend refused the write
constexpr int32_t kErrDataOfOtherStructure = 1146;
constexpr int32_t kErrDataDamaged = 1173;
constexpr int32_t kErrTableNameDuplicate = 1227;
constexpr int32_t kErrBadArgument = 1001;        // bad table/field number, wrong kind, bad position
constexpr int32_t kErrNoData = 1002;             // no data file is open
constexpr int32_t kErrBackend = 1003;            // the backend failed (I/O, corruption)
constexpr int32_t kErrTransaction = 1004;        // no transaction to end
constexpr int32_t kErrLocked = 1005;             // locked by another context
constexpr int32_t kErrTooManyFields = 1006;      // the table has as many fields as the backend allows
// A full disk (or quota) is the framework's own disk-full error, which callers already map for the user.
constexpr VError kDBZkDiskFull = mosa::VE_MOSA_DISK_FULL;

// Value kinds of field values: the framework's kinds. Float (arbitrary precision) values are kept as
// decimal text, time stamps and durations as their 64-bit values (0 = empty date).
using DBZkValueKind = mosa::ValueKind;
using mosa::VK_EMPTY;
using mosa::VK_BOOLEAN;
using mosa::VK_BYTE;
using mosa::VK_WORD;
using mosa::VK_LONG;
using mosa::VK_LONG8;
using mosa::VK_REAL;
using mosa::VK_FLOAT;
using mosa::VK_TIME;
using mosa::VK_DURATION;
using mosa::VK_STRING;
using mosa::VK_BLOB;
using mosa::VK_IMAGE;
using mosa::VK_UUID;
using mosa::VK_TEXT;
using mosa::VK_SUBTABLE;
using mosa::VK_SUBTABLE_KEY;

bool IsStorableKind(int32_t kind);

// The kind a BLOB field reports. Its values are framework BLOBs (VK_BLOB) and the catalogue
// stores the field with VK_BLOB, so files written before keep their meaning.
constexpr DBZkValueKind VK_BLOB_FIELD = DBZkValueKind(18);
// The kind a field is stored with, from the kind a caller names (VK_BLOB_FIELD or VK_BLOB: VK_BLOB).
inline DBZkValueKind StoredFieldKind(int32_t kind) { return DBZkValueKind(kind == VK_BLOB_FIELD ? VK_BLOB : kind); }
// The kind a field reports, from its stored kind.
inline DBZkValueKind ReportedFieldKind(int32_t kind) { return DBZkValueKind(kind == VK_BLOB ? VK_BLOB_FIELD : kind); }

// The 16 bytes of a framework UUID.
using DBZkUUID = mosa::VUUID::Bytes;
// A new framework UUID (random, version 4).
DBZkUUID NewDBZkUUID();
inline bool IsNullUUID(const DBZkUUID& u) {
  for (uint8_t b : u) if (b) return false;
  return true;
}

// A field value owned by a record; callers read and change it in place.
// Stands in for the framework value until the value kinds are wired in.
class DBZkCell {
public:
  explicit DBZkCell(DBZkValueKind kind = VK_EMPTY) : fKind(kind) {}

  DBZkValueKind GetValueKind() const { return fKind; }
  bool IsNull() const { return fNull; }
  void SetNull(bool n = true);

  // Integer kinds (boolean, byte, word, long, long8, time, duration).
  int64_t GetLong8() const { return fNull ? 0 : fInt; }
  void SetLong8(int64_t v);
  bool GetBoolean() const { return GetLong8() != 0; }
  void SetBoolean(bool b) { SetLong8(b ? 1 : 0); }
  double GetReal() const { return fNull ? 0.0 : fReal; }
  void SetReal(double v);
  // Text kinds (string, text, float as decimal text).
  const std::u16string& GetString() const { return fText; }
  void SetString(const std::u16string& s);
  void SetString(std::u16string&& s);
  void SetString(const char16_t* units, size_t n);  // reuses the cell's text capacity
  // BLOB kinds (blob, image) and UUID.
  const std::vector<uint8_t>& GetBytes() const { return fBytes; }
  int64_t GetSize() const { return int64_t(fBytes.size()); }
  VError SetSize(int64_t size);
  VError GetData(void* dst, int64_t size, int64_t offset, int64_t* copied) const;
  VError PutData(const void* src, int64_t size, int64_t offset);
  VError FromData(const void* src, int64_t size);
  VError SetUUID(const DBZkUUID& u);
  DBZkUUID GetUUID() const;

  bool Equals(const DBZkCell& o) const;
  // Back to null with no data.
  void Clear();
  // Null, of another kind; keeps the capacity of its text and bytes.
  void Reset(DBZkValueKind kind) {
    Clear();
    fKind = kind;
  }
  size_t Footprint() const { return fText.capacity() * 2 + fBytes.capacity(); }

private:
  DBZkValueKind fKind;
  bool fNull = true;
  int64_t fInt = 0;
  double fReal = 0.0;
  std::u16string fText;
  std::vector<uint8_t> fBytes;
};

// Failures are pushed on the calling task's error context; GetLastDBZkError answers the last
// error of its current context, ClearLastDBZkError flushes that context.
void PushDBZkError(VError err);
VError GetLastDBZkError();
void ClearLastDBZkError();

// Extra properties and information bags are framework value bags; the engine keeps their stream form.
std::vector<uint8_t> BagToBytes(const mosa::VValueBag* bag);  // empty for null or empty bag
// A new bag (retained for the caller) from its stream form; null for empty bytes or damaged data.
mosa::VValueBag* BagFromBytes(const std::vector<uint8_t>& bytes, VError* err = nullptr);

// Byte helpers for our little-endian formats.
void PutLE32(std::vector<uint8_t>& out, uint32_t v);
void PutLE64(std::vector<uint8_t>& out, uint64_t v);

}  // namespace dbmg
