// The journal of a data file: every change, in an append-only file of our own, and its reader.
//
// Layout (little-endian): a header of kJournalHeaderSize bytes: magic "ZKJRNL01", u32 format
// version, the 16-byte link (the data file's UUID), u32 sequence number, u64 number of the last
// operation before this journal, u32 CRC-32C of the bytes before it. Then frames: u32 payload
// length, u32 CRC-32C of the payload, the payload (one operation, see EncodeJournalOperation).
// A reader stops at the first frame that is torn, too long or fails its CRC: what follows is not read.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dbmg/core/DBZkTypes.h"

namespace mosa { class VValueBag; }

namespace dbmg {

// Errors of journals.
constexpr int32_t kErrJournalUnusable = 1177;  // missing, unreadable, or behind the data
constexpr int32_t kErrJournalAhead = 1178;     // holds operations the data lacks
constexpr int32_t kErrJournalOtherData = 1179; // the journal of another data file

enum DBZkJournalKind : uint8_t {
  kJournalCreate = 1,    // a record created (after-image)
  kJournalModify = 2,    // a record changed (whole after-image)
  kJournalDelete = 3,    // a record deleted
  kJournalTruncate = 4,  // every record of a table deleted
  kJournalCommit = 5,    // the context's transaction level `level` validated
  kJournalCancel = 6,    // the context's transaction level `level` cancelled
  kJournalSequence = 7,  // a table's next sequence value (u64 in image), on its own
};

struct DBZkJournalOperation {
  uint64_t number = 0;
  uint8_t kind = 0;
  int64_t time = 0;      // milliseconds since 1970 (UTC)
  int64_t context = 0;
  int32_t level = 0;     // transaction level of the context (0: the change stands on its own)
  DBZkUUID table{};
  int32_t tableNumber = 0;
  int32_t recno = -1;
  std::vector<uint8_t> userBag;  // stream form of a bag with "user_name"
  std::vector<uint8_t> image;    // row image (EncodeRowImage) of creations and changes
};

constexpr size_t kJournalHeaderSize = 44;
constexpr uint32_t kJournalFormat = 1;
constexpr uint32_t kJournalMaxPayload = 64u << 20;

uint32_t Crc32c(const uint8_t* data, size_t size, uint32_t crc = 0);
std::vector<uint8_t> EncodeJournalOperation(const DBZkJournalOperation& op);
// False for a payload that is not exactly one operation.
bool DecodeJournalOperation(const uint8_t* data, size_t size, DBZkJournalOperation* op);

struct DBZkJournalHeader {
  DBZkUUID link{};
  uint32_t sequence = 0;
  uint64_t before = 0;  // number of the last operation before the journal
};
std::vector<uint8_t> EncodeJournalHeader(const DBZkJournalHeader& h);
bool DecodeJournalHeader(const uint8_t* data, size_t size, DBZkJournalHeader* h);

// Test seams of the journal's file layer: the n-th write or sync from now fails (0: never); a
// writer that drops its unsynced bytes when closed; named crash points where the process kills
// itself (SIGKILL): "frame-written" (before its sync), "frame-synced" (before the data commit),
// "data-committed" (after it). Empty: none.
struct DBZkJournalFaults {
  static void FailWriteAt(int64_t n);
  static void FailSyncAt(int64_t n);
  static void DropUnsyncedOnClose(bool on);
  static void SetCrashPoint(const std::string& name);
  static void Reach(const char* point);  // the engine's side
};

// Appends operations. One per open journal; its own mutex.
class DBZkJournalWriter {
public:
  // Creates the file (mode 0600) with its header, or opens an existing one: another link gives
  // 1179; the operations of a valid prefix are kept and a torn or bad tail is cut away.
  static std::unique_ptr<DBZkJournalWriter> Open(const std::string& path, const DBZkJournalHeader& fresh,
                                                 VError* err);
  ~DBZkJournalWriter();

  const std::string& GetPath() const { return fPath; }
  const DBZkJournalHeader& GetHeader() const { return fHeader; }
  uint64_t LastOperation() const;
  // Gives the operation the next number and appends it (synced when asked). mark: where to go back
  // to if the change does not reach the data.
  struct Mark {
    uint64_t size = 0;
    uint64_t last = 0;
  };
  VError Append(DBZkJournalOperation* op, bool sync, Mark* mark);
  VError Sync();
  // Cuts the journal back to a mark.
  void Retract(const Mark& mark);
  std::mutex& Mutex() { return fMutex; }

private:
  DBZkJournalWriter() = default;
  std::string fPath;
  int fFd = -1;
  DBZkJournalHeader fHeader;
  uint64_t fSize = 0;
  uint64_t fSynced = 0;
  uint64_t fLast = 0;
  mutable std::mutex fMutex;
};

// Reads a journal (a file, or bytes in memory), bounded by its size.
class CDBZkJournalReader : public mosa::IRefCountable {
public:
  CDBZkJournalReader() = default;
  ~CDBZkJournalReader() override;
  // 1177 when the file cannot be read or has no valid header. Frames after a bad one are ignored.
  VError Open(const std::string& path);
  VError OpenBytes(const uint8_t* data, size_t size);

  const DBZkJournalHeader& GetHeader() const { return fHeader; }
  bool BelongsTo(const DBZkUUID& link) const { return fHeader.link == link; }
  int64_t CountOperations() const { return int64_t(fFrames.size()); }
  // Number of the last valid operation (the header's when none).
  uint64_t LastOperation() const;
  // Size of the valid part (header and whole frames).
  uint64_t ValidSize() const { return fValidSize; }
  // Whether bytes follow the last valid frame (a torn or damaged tail).
  bool HasDamagedTail() const { return fValidSize < fSize; }
  // Operation n, 1-based.
  VError GetOperation(int64_t n, DBZkJournalOperation* op) const;
  // Its bag: "user_name" and numeric properties ("operation", "kind", "time", "context", "level",
  // "table", "record"), retained for the caller, or null.
  mosa::VValueBag* RetainOperationBag(int64_t n) const;

private:
  VError Scan();
  bool ReadAt(uint64_t offset, size_t n, uint8_t* out) const;
  int fFd = -1;
  std::vector<uint8_t> fBytes;  // OpenBytes
  bool fInMemory = false;
  uint64_t fSize = 0;
  uint64_t fValidSize = 0;
  DBZkJournalHeader fHeader;
  struct Frame {
    uint64_t offset;  // of the payload
    uint32_t size;
    uint64_t number;
  };
  std::vector<Frame> fFrames;
};

}  // namespace dbmg
