// Journal files: frames with CRC-32C, the writer with its fault seams, the bounded reader.
#include "platform/dbmg/core/DBZkJournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/mosa/core/VValueBag.h"

namespace dbmg {

namespace {

const uint8_t kJournalMagic[8] = {'Z', 'K', 'J', 'R', 'N', 'L', '0', '1'};

const uint32_t* Crc32cTable() {
  static uint32_t table[256];
  static std::once_flag once;
  std::call_once(once, [] {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0x82F63B78u : c >> 1;
      table[i] = c;
    }
  });
  return table;
}

uint32_t JrnLE32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint64_t JrnLE64(const uint8_t* p) { return uint64_t(JrnLE32(p)) | uint64_t(JrnLE32(p + 4)) << 32; }

// Reads fields off a payload; any read past its end fails the whole decode.
struct JrnCursor {
  const uint8_t* p;
  size_t left;
  bool ok = true;
  bool Take(size_t n, const uint8_t** out) {
    if (!ok || n > left) return ok = false;
    *out = p;
    p += n;
    left -= n;
    return true;
  }
  uint64_t U64() { const uint8_t* q; return Take(8, &q) ? JrnLE64(q) : 0; }
  uint32_t U32() { const uint8_t* q; return Take(4, &q) ? JrnLE32(q) : 0; }
  uint8_t U8() { const uint8_t* q; return Take(1, &q) ? *q : 0; }
  std::vector<uint8_t> Bytes() {
    uint32_t n = U32();
    const uint8_t* q = nullptr;
    if (!Take(n, &q)) return {};
    return std::vector<uint8_t>(q, q + n);
  }
};

// Fault seams.
std::atomic<int64_t> gJrnWrites{0}, gJrnSyncs{0}, gJrnFailWriteAt{0}, gJrnFailSyncAt{0};
std::atomic<bool> gJrnDropUnsynced{false};
std::mutex gJrnCrashMutex;
std::string gJrnCrashPoint;

bool JrnWriteAll(int fd, const uint8_t* p, size_t n, uint64_t offset) {
  int64_t w = ++gJrnWrites;
  if (gJrnFailWriteAt > 0 && w == gJrnFailWriteAt) {
    // A failed write may leave part of its bytes behind.
    if (n > 1) (void)::pwrite(fd, p, n / 2, off_t(offset));
    errno = EIO;
    return false;
  }
  while (n > 0) {
    ssize_t k = ::pwrite(fd, p, n, off_t(offset));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
    offset += uint64_t(k);
  }
  return true;
}

bool JrnSync(int fd) {
  int64_t s = ++gJrnSyncs;
  if (gJrnFailSyncAt > 0 && s == gJrnFailSyncAt) return false;
  return ::fdatasync(fd) == 0;
}

VError JrnIOError() { return errno == ENOSPC || errno == EDQUOT ? kDBZkDiskFull : DBZkError(kErrBackend); }

}  // namespace

uint32_t Crc32c(const uint8_t* data, size_t size, uint32_t crc) {
  const uint32_t* t = Crc32cTable();
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = t[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::vector<uint8_t> EncodeJournalOperation(const DBZkJournalOperation& op) {
  std::vector<uint8_t> out;
  out.reserve(64 + op.userBag.size() + op.image.size());
  PutLE64(out, op.number);
  out.push_back(op.kind);
  PutLE64(out, uint64_t(op.time));
  PutLE64(out, uint64_t(op.context));
  PutLE32(out, uint32_t(op.level));
  out.insert(out.end(), op.table.begin(), op.table.end());
  PutLE32(out, uint32_t(op.tableNumber));
  PutLE32(out, uint32_t(op.recno));
  PutLE32(out, uint32_t(op.userBag.size()));
  out.insert(out.end(), op.userBag.begin(), op.userBag.end());
  PutLE32(out, uint32_t(op.image.size()));
  out.insert(out.end(), op.image.begin(), op.image.end());
  return out;
}

bool DecodeJournalOperation(const uint8_t* data, size_t size, DBZkJournalOperation* op) {
  JrnCursor c{data, size};
  *op = DBZkJournalOperation();
  op->number = c.U64();
  op->kind = c.U8();
  op->time = int64_t(c.U64());
  op->context = int64_t(c.U64());
  op->level = int32_t(c.U32());
  const uint8_t* u = nullptr;
  if (c.Take(op->table.size(), &u)) std::memcpy(op->table.data(), u, op->table.size());
  op->tableNumber = int32_t(c.U32());
  op->recno = int32_t(c.U32());
  op->userBag = c.Bytes();
  op->image = c.Bytes();
  if (!c.ok || c.left != 0) return false;
  return op->kind >= kJournalCreate && op->kind <= kJournalSequence && op->level >= 0;
}

std::vector<uint8_t> EncodeJournalHeader(const DBZkJournalHeader& h) {
  std::vector<uint8_t> out(kJournalMagic, kJournalMagic + 8);
  PutLE32(out, kJournalFormat);
  out.insert(out.end(), h.link.begin(), h.link.end());
  PutLE32(out, h.sequence);
  PutLE64(out, h.before);
  PutLE32(out, Crc32c(out.data(), out.size()));
  return out;
}

bool DecodeJournalHeader(const uint8_t* data, size_t size, DBZkJournalHeader* h) {
  if (size < kJournalHeaderSize || std::memcmp(data, kJournalMagic, 8) != 0) return false;
  if (JrnLE32(data + 8) != kJournalFormat) return false;
  if (Crc32c(data, kJournalHeaderSize - 4) != JrnLE32(data + kJournalHeaderSize - 4)) return false;
  std::memcpy(h->link.data(), data + 12, h->link.size());
  h->sequence = JrnLE32(data + 28);
  h->before = JrnLE64(data + 32);
  return true;
}

// Fault seams

void DBZkJournalFaults::FailWriteAt(int64_t n) {
  gJrnWrites = 0;
  gJrnFailWriteAt = n;
}
void DBZkJournalFaults::FailSyncAt(int64_t n) {
  gJrnSyncs = 0;
  gJrnFailSyncAt = n;
}
void DBZkJournalFaults::DropUnsyncedOnClose(bool on) { gJrnDropUnsynced = on; }
void DBZkJournalFaults::SetCrashPoint(const std::string& name) {
  std::lock_guard<std::mutex> g(gJrnCrashMutex);
  gJrnCrashPoint = name;
}
void DBZkJournalFaults::Reach(const char* point) {
  std::lock_guard<std::mutex> g(gJrnCrashMutex);
  if (!gJrnCrashPoint.empty() && gJrnCrashPoint == point) ::kill(::getpid(), SIGKILL);
}

// Writer

std::unique_ptr<DBZkJournalWriter> DBZkJournalWriter::Open(const std::string& path, const DBZkJournalHeader& fresh,
                                                           VError* err) {
  *err = VE_OK;
  std::unique_ptr<DBZkJournalWriter> w(new DBZkJournalWriter());
  w->fPath = path;
  struct stat sb;
  if (::stat(path.c_str(), &sb) == 0) {
    if (!S_ISREG(sb.st_mode)) {
      *err = DBZkError(kErrJournalUnusable);
      return nullptr;
    }
    mosa::VRefPtr<CDBZkJournalReader> r(new CDBZkJournalReader());
    if ((*err = r->Open(path)) != VE_OK) return nullptr;
    if (!r->BelongsTo(fresh.link)) {
      *err = DBZkError(kErrJournalOtherData);
      return nullptr;
    }
    w->fFd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (w->fFd < 0) {
      *err = DBZkError(kErrJournalUnusable);
      return nullptr;
    }
    w->fHeader = r->GetHeader();
    w->fLast = r->LastOperation();
    w->fSize = w->fSynced = r->ValidSize();
    if (r->HasDamagedTail() && (::ftruncate(w->fFd, off_t(w->fSize)) != 0 || !JrnSync(w->fFd))) {
      *err = JrnIOError();
      return nullptr;
    }
    return w;
  }
  w->fFd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (w->fFd < 0) {
    *err = DBZkError(errno == EEXIST ? kErrJournalUnusable : kErrFileNotWritable);
    return nullptr;
  }
  w->fHeader = fresh;
  w->fLast = fresh.before;
  const std::vector<uint8_t> h = EncodeJournalHeader(fresh);
  if (!JrnWriteAll(w->fFd, h.data(), h.size(), 0) || !JrnSync(w->fFd)) {
    *err = JrnIOError();
    ::close(w->fFd);
    w->fFd = -1;
    ::unlink(path.c_str());
    return nullptr;
  }
  w->fSize = w->fSynced = h.size();
  return w;
}

DBZkJournalWriter::~DBZkJournalWriter() {
  if (fFd < 0) return;
  if (gJrnDropUnsynced && fSize > fSynced) (void)::ftruncate(fFd, off_t(fSynced));
  ::close(fFd);
}

uint64_t DBZkJournalWriter::LastOperation() const {
  std::lock_guard<std::mutex> g(fMutex);
  return fLast;
}

VError DBZkJournalWriter::Append(DBZkJournalOperation* op, bool sync, Mark* mark) {
  std::lock_guard<std::mutex> g(fMutex);
  if (mark) *mark = Mark{fSize, fLast};
  op->number = fLast + 1;
  const std::vector<uint8_t> payload = EncodeJournalOperation(*op);
  if (payload.size() > kJournalMaxPayload) return DBZkError(kErrSaveFailed);
  std::vector<uint8_t> frame;
  frame.reserve(payload.size() + 8);
  PutLE32(frame, uint32_t(payload.size()));
  PutLE32(frame, Crc32c(payload.data(), payload.size()));
  frame.insert(frame.end(), payload.begin(), payload.end());
  if (!JrnWriteAll(fFd, frame.data(), frame.size(), fSize)) {
    VError e = JrnIOError();
    (void)::ftruncate(fFd, off_t(fSize));  // no half frame stays
    return e;
  }
  fSize += frame.size();
  fLast = op->number;
  DBZkJournalFaults::Reach("frame-written");
  if (sync) {
    if (!JrnSync(fFd)) {
      VError e = JrnIOError();
      (void)::ftruncate(fFd, off_t(fSize - frame.size()));
      fSize -= frame.size();
      fLast = op->number - 1;
      return e == VE_OK ? DBZkError(kErrBackend) : e;
    }
    fSynced = fSize;
    DBZkJournalFaults::Reach("frame-synced");
  }
  return VE_OK;
}

VError DBZkJournalWriter::Sync() {
  std::lock_guard<std::mutex> g(fMutex);
  if (fSynced == fSize) return VE_OK;
  if (!JrnSync(fFd)) return JrnIOError();
  fSynced = fSize;
  return VE_OK;
}

void DBZkJournalWriter::Retract(const Mark& mark) {
  std::lock_guard<std::mutex> g(fMutex);
  if (mark.size >= fSize) return;
  if (::ftruncate(fFd, off_t(mark.size)) == 0) {
    fSize = mark.size;
    if (fSynced > fSize) fSynced = fSize;
    fLast = mark.last;
    (void)JrnSync(fFd);
  }
}

// Reader

CDBZkJournalReader::~CDBZkJournalReader() {
  if (fFd >= 0) ::close(fFd);
}

VError CDBZkJournalReader::Open(const std::string& path) {
  if (fFd >= 0) ::close(fFd);
  fFd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  struct stat sb;
  if (fFd < 0 || ::fstat(fFd, &sb) != 0 || !S_ISREG(sb.st_mode)) return DBZkError(kErrJournalUnusable);
  fInMemory = false;
  fSize = uint64_t(sb.st_size);
  return Scan();
}

VError CDBZkJournalReader::OpenBytes(const uint8_t* data, size_t size) {
  fBytes.assign(data, data + size);
  fInMemory = true;
  fSize = size;
  return Scan();
}

bool CDBZkJournalReader::ReadAt(uint64_t offset, size_t n, uint8_t* out) const {
  if (offset > fSize || n > fSize - offset) return false;
  if (fInMemory) {
    if (n) std::memcpy(out, fBytes.data() + offset, n);
    return true;
  }
  while (n > 0) {
    ssize_t k = ::pread(fFd, out, n, off_t(offset));
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    out += k;
    n -= size_t(k);
    offset += uint64_t(k);
  }
  return true;
}

VError CDBZkJournalReader::Scan() {
  fFrames.clear();
  fValidSize = 0;
  uint8_t h[kJournalHeaderSize];
  if (!ReadAt(0, sizeof h, h) || !DecodeJournalHeader(h, sizeof h, &fHeader)) return DBZkError(kErrJournalUnusable);
  uint64_t at = kJournalHeaderSize;
  uint64_t expected = fHeader.before + 1;
  std::vector<uint8_t> payload;
  for (;;) {
    uint8_t fh[8];
    if (!ReadAt(at, 8, fh)) break;
    const uint32_t size = JrnLE32(fh);
    if (size > kJournalMaxPayload || size > fSize - at - 8) break;
    payload.resize(size);
    if (!ReadAt(at + 8, size, payload.data()) || Crc32c(payload.data(), size) != JrnLE32(fh + 4)) break;
    DBZkJournalOperation op;
    if (!DecodeJournalOperation(payload.data(), size, &op) || op.number != expected) break;
    fFrames.push_back(Frame{at + 8, size, op.number});
    at += 8 + uint64_t(size);
    ++expected;
  }
  fValidSize = at;
  return VE_OK;
}

uint64_t CDBZkJournalReader::LastOperation() const {
  return fFrames.empty() ? fHeader.before : fFrames.back().number;
}

VError CDBZkJournalReader::GetOperation(int64_t n, DBZkJournalOperation* op) const {
  if (n < 1 || n > int64_t(fFrames.size())) return DBZkError(kErrBadArgument);
  const Frame& f = fFrames[size_t(n - 1)];
  std::vector<uint8_t> payload(f.size);
  // The file may have changed since the scan: checked again.
  if (!ReadAt(f.offset, f.size, payload.data()) || !DecodeJournalOperation(payload.data(), f.size, op) ||
      op->number != f.number) {
    return DBZkError(kErrJournalUnusable);
  }
  return VE_OK;
}

mosa::VValueBag* CDBZkJournalReader::RetainOperationBag(int64_t n) const {
  DBZkJournalOperation op;
  if (GetOperation(n, &op) != VE_OK) return nullptr;
  mosa::VValueBag* bag = op.userBag.empty() ? nullptr : BagFromBytes(op.userBag);
  if (!bag) bag = new mosa::VValueBag();
  if (!bag->AttributeExists("user_name")) bag->SetString("user_name", mosa::VString());
  bag->SetLong8("operation", int64_t(op.number));
  bag->SetLong("kind", op.kind);
  bag->SetLong8("time", op.time);
  bag->SetLong8("context", op.context);
  bag->SetLong("level", op.level);
  bag->SetLong("table", op.tableNumber);
  bag->SetLong("record", op.recno);
  return bag;
}

}  // namespace dbmg
