// Requests 42, 43, 55, 56, 57, 59, 60 and 61 of a remote client.
#include "resources/files/RemoteFolderFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "data/progress/VProgressIndicator.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/ipc/VTask.h"
#include "server/clientserver/request/RequestLayer.h"

namespace {

enum : int16_t {
  kRemoteGetDocument = 42,
  kRemotePutDocument = 43,
  kRemoteUpload = 55,
  kRemoteDeleteFile = 56,
  kRemoteDeleteFolder = 57,
  kRemoteCreateFolder = 59,
  kRemoteRenameFolder = 60,
  kRemoteRenameFile = 61
};

constexpr mosa::VError kRemoteSizeError = mosa::MakeVError(mosa::kCOMPONENT_MOSA, 100);

struct RemoteRequestRef {
  VZkRequest* r = nullptr;
  RemoteRequestRef(VZkRemoteConnection* db, CZkProc* process, int16_t code) {
    if (db == nullptr || db->comm == nullptr) return;
    r = process == nullptr ? VZkRequest::CreateOnDatabase(db, code)
                           : VZkRequest::NewRequestForProcess(db, db->comm, process, code, db->swap);
  }
  ~RemoteRequestRef() {
    if (r != nullptr) r->Release();
  }
};

bool IsPlainRemoteByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~' || c >= 0x80;
}

mosa::VTime RemoteTimeOf(time_t seconds, long nanoseconds) {
  mosa::VTime t;
  std::tm parts{};
  if (gmtime_r(&seconds, &parts) != nullptr)
    t.FromUTCTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  int32_t(nanoseconds / 1000000));
  return t;
}

// Fields of 56, 57, 59, 60, 61: kind and path, then what add writes.
template <class Extra>
mosa::VError SendRemotePathRequest(VZkRemoteConnection* db, CZkProc* process, int16_t code, int32_t folderKind,
                                   const mosa::VString& path, Extra add) {
  RemoteRequestRef req(db, process, code);
  if (req.r == nullptr) return 0;
  std::string slash;
  RemotePathOf(path, slash);
  mosa::VStream& out = *req.r->GetRequestStream();
  out.PutLong(folderKind);
  mosa::VString(slash.c_str()).WriteToStream(&out);
  add(out);
  return req.r->Send();
}

void PutRemoteChunkHeader(uint8_t* header, int16_t kind, int32_t count, bool swap) {
  if (swap) {
    kind = int16_t(__builtin_bswap16(uint16_t(kind)));
    count = int32_t(__builtin_bswap32(uint32_t(count)));
  }
  std::memcpy(header, &kind, 2);
  std::memcpy(header + 2, &count, 4);
}

}  // namespace

bool RemotePathOf(const mosa::VString& colonPath, std::string& slashPath) {
  slashPath.clear();
  std::string colon = colonPath.ToUTF8();
  if (!colon.empty() && colon.front() == ':') colon.erase(0, 1);
  if (!colon.empty() && colon.back() == ':') colon.pop_back();
  if (colon.empty()) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = colon.find(':', start);
    const std::string part = colon.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty()) {  // "::" climbs a folder: never sent
      slashPath.clear();
      return false;
    }
    if (!slashPath.empty()) slashPath += '/';
    for (unsigned char c : part) {
      if (IsPlainRemoteByte(c)) {
        slashPath += char(c);
      } else {
        static const char* const kHex = "0123456789ABCDEF";
        slashPath += '%';
        slashPath += kHex[c >> 4];
        slashPath += kHex[c & 15];
      }
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return true;
}

mosa::VError GetRemoteDocument(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& name,
                               mosa::VMemoryBuffer& buffer) {
  RemoteRequestRef req(db, nullptr, kRemoteGetDocument);
  if (req.r == nullptr) {
    buffer.Clear();
    return 0;
  }
  mosa::VStream& out = *req.r->GetRequestStream();
  name.WriteToStream(&out);
  out.PutLong(folderKind);
  if (mosa::VError e = req.r->Send()) {
    buffer.Clear();
    return e;
  }
  mosa::VStream& in = *req.r->GetReplyStream();
  int32_t size = 0;
  if (in.GetLong(size) != 0) {
    buffer.Clear();
    return mosa::_ThrowError(kRemoteSizeError);
  }
  // Only what follows in the reply is ever allocated.
  if (size < 0 || int64_t(size) > in.GetSize() - in.GetPos() || !buffer.SetSize(size_t(uint32_t(size)))) {
    buffer.Clear();
    return mosa::_ThrowError(kRemoteSizeError);
  }
  if (size == 0) return 0;
  if (mosa::VError e = in.GetData(buffer.GetDataPtr(), size)) {
    buffer.Clear();
    return e;
  }
  return 0;
}

mosa::VError PutRemoteDocument(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& name,
                               const void* bytes, int32_t count) {
  if (count < 0 || (count > 0 && bytes == nullptr)) return mosa::_ThrowError(mosa::VError(-3));
  RemoteRequestRef req(db, nullptr, kRemotePutDocument);
  if (req.r == nullptr) return 0;
  mosa::VStream& out = *req.r->GetRequestStream();
  name.WriteToStream(&out);
  out.PutLong(folderKind);
  out.PutLong(count);
  if (count > 0) out.PutData(bytes, count);
  return req.r->Send();
}

mosa::VError UploadRemoteFile(VZkRemoteConnection* db, const std::string& localFile, int32_t folderKind,
                              const mosa::VString& path, bool withResourceFork, VProgressIndicator* progress,
                              CZkProc* process) {
  const int fd = ::open(localFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return mosa::MakeNativeVError(errno);
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fd};
  MacAppleDouble sidecar;
  MacReadSidecar(localFile, &sidecar);
  const std::string resourceFork = withResourceFork ? sidecar.resourceFork : std::string();
  struct stat st {};
  if (fstat(fd, &st) != 0) return mosa::MakeNativeVError(errno);
  const int64_t dataSize = S_ISREG(st.st_mode) ? int64_t(st.st_size) : 0;
  const int64_t resourceSize = int64_t(resourceFork.size());
  // Creation time: the birth time when the system keeps one, else none (stable stamps).
  mosa::VTime created;
  struct statx sx {};
  if (statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME) != 0)
    created = RemoteTimeOf(time_t(sx.stx_btime.tv_sec), long(sx.stx_btime.tv_nsec));
  const mosa::VTime modified = RemoteTimeOf(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);

  RemoteRequestRef req(db, process, kRemoteUpload);
  if (req.r == nullptr) return 0;
  VZkRequest& r = *req.r;
  std::string slash;
  RemotePathOf(path, slash);
  mosa::VStream& out = *r.GetRequestStream();
  out.PutLong(folderKind);
  mosa::VString(slash.c_str()).WriteToStream(&out);
  out.PutLong(int32_t(sidecar.hasAttributes ? sidecar.attributes : 0));
  // The server reads the creation time first.
  created.WriteToStream(&out);
  modified.WriteToStream(&out);
  out.PutLong8(dataSize);
  out.PutLong8(resourceSize);
  out.PutLong(kUploadChunkSize);
  if (mosa::VError e = r.Send()) return e;
  mosa::VPtrStream answer;
  // Nothing to send: the server's final status follows the first reply.
  if (dataSize == 0 && resourceSize == 0) return r.ReadNextReply(&answer);

  const bool swap = r.NeedsSwap();
  uint8_t header[6];
  // The server waits for chunks: an end header and its reply keep the process in step.
  auto endTransfer = [&]() -> mosa::VError {
    PutRemoteChunkHeader(header, -1, 0, swap);
    if (int16_t h = SendRawRequestData(r, header, 6)) return ZkError(h);
    mosa::VPtrStream last;
    return r.ReadNextReply(&last);
  };
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kUploadChunkSize]);
  if (!block) {
    endTransfer();
    return ZkError(-108);
  }
  if (progress != nullptr) {
    mosa::VString title = oldmosa::LocalizeXliffKeyCString("AppCommonUploading");
    title.AppendCString(localFile.substr(localFile.rfind('/') + 1).c_str());
    title.AppendCString(" {curValue} / {maxValue}");
    progress->BeginPhase(dataSize + resourceSize, title);
  }
  mosa::VError result = 0;
  int16_t kind = dataSize != 0 ? 1 : 2;
  int64_t remaining = kind == 1 ? dataSize : resourceSize;
  int64_t done = 0;
  int64_t forkPos = 0;
  while (remaining > 0 && result == 0) {
    const int32_t want = int32_t(remaining < kUploadChunkSize ? remaining : kUploadChunkSize);
    int32_t got = 0;
    bool readOk = true;
    if (kind == 1) {
      ssize_t n = ::pread(fd, block.get(), size_t(want), off_t(forkPos));
      if (n != want) {
        readOk = false;
        result = n < 0 ? mosa::MakeNativeVError(errno) : mosa::VE_MOSA_UNKNOWN_ERROR;
      }
      got = want;
    } else {
      std::memcpy(block.get(), resourceFork.data() + forkPos, size_t(want));
      got = want;
    }
    const bool stopped = progress != nullptr && !progress->Progress(done);
    if (!readOk) {
      endTransfer();
      break;
    }
    if (stopped) {  // a stop is no error
      endTransfer();
      break;
    }
    PutRemoteChunkHeader(header, kind, got, swap);
    if (int16_t h = SendRawRequestData(r, header, 6)) {
      result = ZkError(h);
      break;
    }
    if (int16_t h = SendRawRequestData(r, block.get(), got)) {
      result = ZkError(h);
      break;
    }
    mosa::VPtrStream chunkAnswer;
    if ((result = r.ReadNextReply(&chunkAnswer)) != 0) break;
    remaining -= got;
    forkPos += got;
    done += got;
    if (remaining == 0 && kind == 1 && resourceSize > 0) {
      kind = 2;
      remaining = resourceSize;
      forkPos = 0;
    }
    mosa::VTaskMgr::Get()->Yield();
  }
  if (progress != nullptr) progress->EndPhase();
  return result;
}

mosa::VError DeleteRemoteFile(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                              CZkProc* process) {
  return SendRemotePathRequest(db, process, kRemoteDeleteFile, folderKind, path, [](mosa::VStream&) {});
}

mosa::VError DeleteRemoteFolder(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                                bool withContents, CZkProc* process) {
  return SendRemotePathRequest(db, process, kRemoteDeleteFolder, folderKind, path,
                               [withContents](mosa::VStream& out) { out.PutLong(withContents ? 1 : 0); });
}

mosa::VError CreateRemoteFolder(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                                CZkProc* process) {
  return SendRemotePathRequest(db, process, kRemoteCreateFolder, folderKind, path, [](mosa::VStream&) {});
}

mosa::VError RenameRemoteFolder(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                                const mosa::VString& newName, CZkProc* process) {
  return SendRemotePathRequest(db, process, kRemoteRenameFolder, folderKind, path,
                               [&newName](mosa::VStream& out) { newName.WriteToStream(&out); });
}

mosa::VError RenameRemoteFile(VZkRemoteConnection* db, int32_t folderKind, const mosa::VString& path,
                              const mosa::VString& newName, CZkProc* process) {
  return SendRemotePathRequest(db, process, kRemoteRenameFile, folderKind, path,
                               [&newName](mosa::VStream& out) { newName.WriteToStream(&out); });
}
