// The engine's requests from a remote client (codes 10000-19999): what the client's engine asks
// the server's engine, with their bodies and replies. Integers in the stream's byte order.
//
//   10001 catalogue            -  -> i32 tables; per table: i32 number, string name, i32 fields;
//                                     per field: i32 number, string name, i16 kind, i32 width
//   10002 structure stamp      -  -> i32 stamp
//   10010 query                i32 table, i16 n; n x (i32 conjunction (0 first), i32 field,
//                                     i32 comparator, value with its kind) -> selection stream
//   10011 all records          i32 table -> selection stream
//   10012 count                i32 table -> i64 records
//   10013 load record          i32 table, i32 record, byte lock -> i32 record, byte read-only,
//                                     i32 n, n values with their kind
//   10014 save record          i32 table, i32 record (-1 new), i16 n; n x (i32 field, value
//                                     with its kind) -> i32 record
// A selection stream: i64 count, that many i32 record numbers.
// The catalogue calls (10001, 10002) are read-only; a client may send them before it logs in.
#pragma once

#include <cstdint>
#include <map>

#include "platform/dbmg/core/DBZkEngine.h"

namespace dbmg {

enum : int16_t {
  kRemoteCatalogue = 10001,
  kRemoteStructureStamp = 10002,
  kRemoteQuery = 10010,
  kRemoteAllRecords = 10011,
  kRemoteCountRecords = 10012,
  kRemoteLoadRecord = 10013,
  kRemoteSaveRecord = 10014
};

constexpr int16_t kRemoteFirstCode = 10000;
constexpr int16_t kRemoteLastCode = 19999;
// Most criteria and field values one request may carry.
constexpr int16_t kRemoteMaxItems = 1024;

bool IsRemoteCatalogueCall(int16_t code);

// Serves one request in the context; the reply goes to out. Returns 0, or the error: an unknown
// code answers the 'dbmg' error 1091 (the caller replies -50 for it).
VError StorageEngineRequestEntry(CDBZkBase* base, int16_t code, mosa::VStream& in, mosa::VStream& out,
                                 CDBZkBaseContext* ctx);
bool IsUnservedRemoteCode(int16_t code);

// The engine contexts of a server's sessions, one per session context id (made on first use).
class DBZkRemoteContexts {
public:
  explicit DBZkRemoteContexts(CDBZkBase* base) : fBase(base) {}
  ~DBZkRemoteContexts();
  CDBZkBaseContext* Get(const DBZkUUID& id);
  void Forget(const DBZkUUID& id);
  size_t Count() const { return fContexts.size(); }

private:
  CDBZkBase* fBase;
  std::map<DBZkUUID, CDBZkBaseContext*> fContexts;
};

}  // namespace dbmg
