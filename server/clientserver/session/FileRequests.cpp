// File and folder requests of a logged-in client.
#include "server/clientserver/session/FileRequests.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/core/VUUID.h"
#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/session/Shutdown.h"

namespace {

constexpr int32_t kErrUnknownChunk = 1;
constexpr int32_t kErrMemory = 100;
constexpr int32_t kErrName = 600;
constexpr int32_t kErrNoFolder = 650;
constexpr int32_t kErrFolderInTheWay = 653;
// Not an error that travels: the request is refused with -54.
constexpr mosa::VError kAdministratorsOnly = mosa::MakeVError(mosa::FourCC("ZkRT"), -54);

std::string ReadFileString(mosa::VStream& s) {
  mosa::VString v;
  v.ReadFromStream(&s);
  return v.ToUTF8();
}

mosa::VError Native() { return mosa::MakeNativeVError(errno); }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool Inside(const std::string& path, const std::string& root) {
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

struct FileHandlers {
  ClientRegistry& registry;
  IServedFolders* folders;

  // The folder of the kind; 650 when none. Writing a code folder needs an administrator.
  mosa::VError Folder(SessionTask& task, int32_t kind, bool create, bool writing, std::string& out) {
    if (writing && folders->HoldsCode(kind) && (task.token == nullptr || !folders->IsAdministrator(task.token)))
      return kAdministratorsOnly;
    out = folders->FolderPath(kind, create);
    return out.empty() ? FileRequestError(kErrNoFolder) : 0;
  }

  void Reply(VZkRequestReply& reply, mosa::VError e) {
    if (e == kAdministratorsOnly) return reply.SetReplyStatus(kNotYet);
    ReplyWithError(registry.Comm(), reply, e);
  }

  void ReadFile(VZkRequestReply& reply, SessionTask& task) {
    mosa::VStream& in = *reply.GetRequestStream();
    std::string name = ReadFileString(in);
    int32_t kind = 0;
    in.GetLong(kind);
    if (!IsPlainFileName(name)) return Reply(reply, FileRequestError(kErrName));
    std::string folder;
    if (mosa::VError e = Folder(task, kind, false, false, folder)) return Reply(reply, e);
    int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Reply(reply, Native());
    struct stat st {};
    std::vector<uint8_t> bytes;
    mosa::VError e = 0;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      e = FileRequestError(kErrName);
    } else if (st.st_size > registry.MaxRequestBody()) {
      e = FileRequestError(kErrMemory);
    } else {
      bytes.resize(size_t(st.st_size));
      size_t got = 0;
      while (got < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n <= 0) break;
        got += size_t(n);
      }
      bytes.resize(got);
    }
    ::close(fd);
    if (e != 0) return Reply(reply, e);
    mosa::VStream& out = *reply.GetReplyStream();
    out.PutLong(int32_t(bytes.size()));
    if (!bytes.empty()) out.PutData(bytes.data(), int64_t(bytes.size()));
  }

  void WriteFile(VZkRequestReply& reply, SessionTask& task) {
    mosa::VStream& in = *reply.GetRequestStream();
    std::string name = ReadFileString(in);
    int32_t kind = 0, length = 0;
    in.GetLong(kind);
    in.GetLong(length);
    // The bytes must be in the body: a larger announcement is refused before anything is made.
    if (in.GetLastError() != 0 || length < 0 || length > registry.MaxRequestBody() ||
        int64_t(length) > reply.BodyLength() - in.GetPos())
      return Reply(reply, FileRequestError(kErrMemory));
    if (!IsPlainFileName(name)) return Reply(reply, FileRequestError(kErrName));
    std::string folder;
    if (mosa::VError e = Folder(task, kind, true, true, folder)) return Reply(reply, e);
    int fd = ::open((folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Reply(reply, Native());
    const uint8_t* data = reply.Body() + in.GetPos();
    mosa::VError e = 0;
    int32_t done = 0;
    while (done < length) {
      ssize_t n = ::write(fd, data + done, size_t(length - done));
      if (n <= 0) {
        e = Native();
        break;
      }
      done += int32_t(n);
    }
    ::close(fd);
    Reply(reply, e);
  }

  void Download(VZkRequestReply& reply, SessionTask& task) {
    mosa::VStream& in = *reply.GetRequestStream();
    int32_t kind = 0;
    in.GetLong(kind);
    std::string name = ReadFileString(in);
    uint8_t fork = 0;
    in.GetByte(fork);  // no resource forks here: the data fork in every case
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[kDownloadBlock]);
    if (!block) return Reply(reply, FileRequestError(kErrMemory));
    if (!IsPlainFileName(name)) return Reply(reply, FileRequestError(kErrName));
    std::string folder;
    if (mosa::VError e = Folder(task, kind, false, false, folder)) return Reply(reply, e);
    int fd = ::open((folder + "/" + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Reply(reply, Native());
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return Reply(reply, FileRequestError(kErrName));
    }
    CommCalls& comm = registry.Comm();
    int64_t remaining = st.st_size;
    reply.GetReplyStream()->PutLong8(remaining);
    mosa::VError e = FinishReply(comm, reply);
    while (e == 0 && remaining > 0) {
      const size_t want = size_t(remaining < kDownloadBlock ? remaining : kDownloadBlock);
      ssize_t n = ::read(fd, block.get(), want);
      if (n <= 0) {
        e = n < 0 ? Native() : FileRequestError(kErrName);
        break;
      }
      remaining -= n;
      int32_t r = SendReplyMessage(comm, reply.GetProcess(), 0, block.get(), int32_t(n));
      if (r != 0) e = ZkError(int16_t(r));
      registry.Host().Yield();
    }
    ::close(fd);
    if (e == 0) {
      SendReplyMessage(comm, reply.GetProcess(), 0, nullptr, 0);
    } else {
      Reply(reply, e);
    }
  }

  void Upload(VZkRequestReply& reply, SessionTask& task) {
    mosa::VStream& in = *reply.GetRequestStream();
    int32_t kind = 0, blockSize = 0;
    uint32_t attributes = 0;
    int64_t dataSize = 0, resourceSize = 0;
    mosa::VTime created, modified;
    in.GetLong(kind);
    std::string path = ReadFileString(in);
    in.GetLong(reinterpret_cast<int32_t&>(attributes));
    created.ReadFromStream(&in);
    modified.ReadFromStream(&in);
    in.GetLong8(dataSize);
    in.GetLong8(resourceSize);
    in.GetLong(blockSize);
    if (in.GetLastError() != 0 || dataSize < 0 || resourceSize < 0 || blockSize <= 0 ||
        blockSize > registry.MaxRequestBody())
      return Reply(reply, FileRequestError(kErrMemory));
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(blockSize)]);
    if (!block) return Reply(reply, FileRequestError(kErrMemory));
    std::string folder, target;
    if (mosa::VError e = Folder(task, kind, false, true, folder)) return Reply(reply, e);
    if (mosa::VError e = ConfinePath(folder, path, target)) return Reply(reply, e);
    struct stat st {};
    if (lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Reply(reply, FileRequestError(kErrFolderInTheWay));
    const std::string parent = target.substr(0, target.rfind('/'));
    std::error_code ec;
    std::filesystem::create_directories(parent, ec);
    if (ec) return Reply(reply, mosa::MakeNativeVError(ec.value()));
    mosa::VString idText;
    mosa::VUUID(true).GetString(idText);
    const std::string temp = parent + "/" + idText.ToUTF8();
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return Reply(reply, Native());
    CommCalls& comm = registry.Comm();
    mosa::VError e = FinishReply(comm, reply);
    int64_t remaining = dataSize + resourceSize;
    bool ended = false;
    while (e == 0 && remaining > 0 && !ended) {
      uint8_t header[6];
      int32_t r = comm.CommReceiveMessage(reply.GetProcess(), header, 6);
      if (r != 0) {
        e = ZkError(int16_t(r));
        break;
      }
      int16_t chunkKind;
      int32_t length;
      std::memcpy(&chunkKind, header, 2);
      std::memcpy(&length, header + 2, 4);
      if (chunkKind == -1) {
        ended = true;
        break;
      }
      if ((chunkKind != 1 && chunkKind != 2) || length < 0 || length > blockSize || length > remaining) {
        e = FileRequestError(kErrUnknownChunk);
        // The refused chunk's bytes still leave the process, or the next request would start inside them.
        for (int32_t left = length; left > 0 && r == 0; left -= blockSize)
          r = comm.CommReceiveMessage(reply.GetProcess(), block.get(), left < blockSize ? left : blockSize);
        break;
      }
      if (length > 0) {
        if ((r = comm.CommReceiveMessage(reply.GetProcess(), block.get(), length)) != 0) {
          e = ZkError(int16_t(r));
          break;
        }
        // Resource fork bytes have no place on this file system: they are counted, not kept.
        if (chunkKind == 1 && ::write(fd, block.get(), size_t(length)) != length) e = Native();
        remaining -= length;
      }
      if (e == 0 && remaining > 0) {
        r = SendReplyMessage(comm, reply.GetProcess(), 0, nullptr, 0);
        if (r != 0) e = ZkError(int16_t(r));
      }
      registry.Host().Yield();
    }
    if (::close(fd) != 0 && e == 0) e = Native();
    if (e == 0) {
      // One rename replaces the old file: a failure leaves it as it was.
      if (::rename(temp.c_str(), target.c_str()) != 0) {
        e = Native();
      } else if (!modified.IsNull()) {
        int32_t y, mo, d, h, mi, s, ms;
        modified.GetUTCTime(y, mo, d, h, mi, s, ms);
        std::tm t{};
        t.tm_year = y - 1900;
        t.tm_mon = mo - 1;
        t.tm_mday = d;
        t.tm_hour = h;
        t.tm_min = mi;
        t.tm_sec = s;
        struct timespec times[2] = {{0, UTIME_OMIT}, {timegm(&t), long(ms) * 1000000L}};
        utimensat(AT_FDCWD, target.c_str(), times, AT_SYMLINK_NOFOLLOW);
      }
    }
    if (e != 0) ::unlink(temp.c_str());
    Reply(reply, e);
  }

  // Folder operations: kind and relative path first.
  bool Begin(VZkRequestReply& reply, SessionTask& task, std::string& path, std::string& root) {
    mosa::VStream& in = *reply.GetRequestStream();
    int32_t kind = 0;
    in.GetLong(kind);
    std::string relative = ReadFileString(in);
    if (in.GetLastError() != 0) {
      Reply(reply, FileRequestError(kErrName));
      return false;
    }
    std::string folder;
    mosa::VError e = Folder(task, kind, false, true, folder);
    if (e == 0) e = ConfinePath(folder, relative, path);
    std::string self;
    if (e == 0 && (ConfinePath(folder, "", self) != 0 || path == self)) e = FileRequestError(kErrName);  // never the folder itself
    if (e != 0) {
      Reply(reply, e);
      return false;
    }
    root = folder;
    return true;
  }

  void FolderOperation(VZkRequestReply& reply, SessionTask& task) {
    const int16_t code = reply.GetRequestCode();
    std::string path, root;
    if (!Begin(reply, task, path, root)) return;
    mosa::VStream& in = *reply.GetRequestStream();
    std::error_code ec;
    mosa::VError e = 0;
    struct stat st {};
    switch (code) {
      case kReqDeleteFile:
        if (lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
          e = FileRequestError(kErrName);
        } else if (::unlink(path.c_str()) != 0) {
          e = Native();
        }
        break;
      case kReqDeleteFolder: {
        int32_t contents = 0;
        in.GetLong(contents);
        if (in.GetLastError() != 0) return Reply(reply, 0);
        if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
          e = FileRequestError(kErrName);
        } else if (contents == 1) {
          std::filesystem::remove_all(path, ec);
        } else if (::rmdir(path.c_str()) != 0) {
          e = Native();
        }
        break;
      }
      case kReqCreateFolder:
        std::filesystem::create_directories(path, ec);
        break;
      case kReqRenameFolder:
      case kReqRenameFile: {
        std::string name = ReadFileString(in);
        if (in.GetLastError() != 0) return Reply(reply, 0);
        if (!IsPlainFileName(name)) {
          e = FileRequestError(kErrName);
        } else if (lstat(path.c_str(), &st) != 0) {
          e = Native();
        } else if (S_ISDIR(st.st_mode) != (code == kReqRenameFolder)) {
          e = FileRequestError(kErrName);
        } else {
          const std::string to = path.substr(0, path.rfind('/') + 1) + name;
          if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) e = Native();
        }
        break;
      }
      case kReqMoveFolder:
      case kReqMoveFile: {
        std::string destination = ReadFileString(in);
        int16_t replace = 0;
        if (code == kReqMoveFile) in.GetWord(replace);
        if (in.GetLastError() != 0) return Reply(reply, 0);
        std::string into;
        e = ConfinePath(root, destination, into);
        if (e != 0) break;
        const std::string to = into + path.substr(path.rfind('/'));
        if (lstat(path.c_str(), &st) != 0) {
          e = Native();
        } else if (S_ISDIR(st.st_mode) != (code == kReqMoveFolder)) {
          e = FileRequestError(kErrName);
        } else if (code == kReqMoveFolder) {
          struct stat there {};
          if (lstat(to.c_str(), &there) == 0 && S_ISDIR(there.st_mode)) std::filesystem::remove_all(to, ec);
          if (!ec && ::rename(path.c_str(), to.c_str()) != 0) e = Native();
        } else {
          const unsigned flags = replace == 1 ? 0 : RENAME_NOREPLACE;
          if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, to.c_str(), flags) != 0) e = Native();
        }
        break;
      }
      default:
        break;
    }
    if (e == 0 && ec) e = mosa::MakeNativeVError(ec.value());
    Reply(reply, e);
  }
};

}  // namespace

mosa::VError FileRequestError(int32_t number) { return mosa::MakeVError(mosa::kCOMPONENT_MOSA, number); }

bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

mosa::VError ConfinePath(const std::string& root, const std::string& urlPath, std::string& out) {
  const mosa::VError refused = FileRequestError(kErrName);
  char resolvedRoot[PATH_MAX];
  if (root.empty() || realpath(root.c_str(), resolvedRoot) == nullptr) return refused;
  // URL form: '/' between components, %XX escapes; one leading '/' stands for the folder.
  std::string decoded;
  for (size_t i = 0; i < urlPath.size(); ++i) {
    if (urlPath[i] == '%' && i + 2 < urlPath.size() && HexDigit(urlPath[i + 1]) >= 0 && HexDigit(urlPath[i + 2]) >= 0) {
      const char c = char(HexDigit(urlPath[i + 1]) * 16 + HexDigit(urlPath[i + 2]));
      // An escaped separator would hide a component.
      if (c == '/' || c == '\0') return refused;
      decoded += c;
      i += 2;
    } else {
      decoded += urlPath[i];
    }
  }
  if (!decoded.empty() && decoded[0] == '/') decoded.erase(0, 1);
  if (!decoded.empty() && decoded.back() == '/') decoded.pop_back();
  std::string path = resolvedRoot;
  size_t start = 0;
  while (!decoded.empty() && start <= decoded.size()) {
    size_t end = decoded.find('/', start);
    if (end == std::string::npos) end = decoded.size();
    const std::string part = decoded.substr(start, end - start);
    if (!IsPlainFileName(part)) return refused;
    path += "/" + part;
    start = end + 1;
  }
  // The part that exists (links followed) must lie inside the folder.
  std::string probe = path;
  while (true) {
    struct stat st {};
    if (lstat(probe.c_str(), &st) == 0) break;
    probe = probe.substr(0, probe.rfind('/'));
  }
  char resolved[PATH_MAX];
  if (realpath(probe.c_str(), resolved) == nullptr || !Inside(resolved, resolvedRoot)) return refused;
  out = path;
  return 0;
}

void InstallFileRequests(ClientRegistry& registry, IServedFolders* folders) {
  if (folders == nullptr) return;
  auto h = std::make_shared<FileHandlers>(FileHandlers{registry, folders});
  registry.RegisterHandler(kReqReadFile, [h](VZkRequestReply& r, SessionTask& t) { h->ReadFile(r, t); });
  registry.RegisterHandler(kReqWriteFile, [h](VZkRequestReply& r, SessionTask& t) { h->WriteFile(r, t); });
  registry.RegisterHandler(kReqDownload, [h](VZkRequestReply& r, SessionTask& t) { h->Download(r, t); });
  registry.RegisterHandler(kReqUpload, [h](VZkRequestReply& r, SessionTask& t) { h->Upload(r, t); });
  for (int16_t code : {kReqDeleteFile, kReqDeleteFolder, kReqCreateFolder, kReqRenameFolder, kReqRenameFile,
                       kReqMoveFolder, kReqMoveFile})
    registry.RegisterHandler(code, [h](VZkRequestReply& r, SessionTask& t) { h->FolderOperation(r, t); });
}

void InstallNoticeRequests(ClientRegistry& registry, IDatabaseNotices* notices) {
  registry.RegisterHandler(kReqStructureNotice, [&registry, notices](VZkRequestReply& reply, SessionTask&) {
    mosa::VStream& in = *reply.GetRequestStream();
    int32_t v[5] = {};
    for (int32_t& x : v) in.GetLong(x);
    const bool read = in.GetLastError() == 0;
    FinishReply(registry.Comm(), reply);
    if (!read) return;
    mosa::VValueBag bag;
    bag.SetString("kind", mosa::VString("info_struct"));
    bag.SetLong("action", v[0]);
    bag.SetLong("id", v[1]);
    bag.SetLong("group_id", v[2]);
    bag.SetLong("table_id", v[3]);
    bag.SetLong("parameter", v[4]);
    if (notices != nullptr) notices->Dispatch(bag);
    PostToAllUsers(registry, bag, reply.GetServerUser());
  });
  registry.RegisterHandler(kReqResourceNotice, [&registry, notices](VZkRequestReply& reply, SessionTask&) {
    mosa::VStream& in = *reply.GetRequestStream();
    int32_t kind = 0, now = 0;
    int64_t stamp = 0;
    in.GetLong(kind);
    in.GetLong8(stamp);
    in.GetLong(now);
    const bool read = in.GetLastError() == 0;
    FinishReply(registry.Comm(), reply);
    if (!read) return;
    mosa::VValueBag bag;
    bag.SetString("kind", mosa::VString("res_folder_change"));
    bag.SetLong("folderkind", kind);
    bag.SetLong8("stamp", stamp);
    bag.SetLong("now", now);
    bag.SetUUID("user", mosa::VUUID());
    if (notices != nullptr) notices->Dispatch(bag);
  });
}
