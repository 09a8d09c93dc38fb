// File and folder requests: downloads and uploads in blocks, whole files, folder operations,
// and paths that try to leave their folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/mosa/core/VPtrStream.h"
#include "platform/mosa/core/VTime.h"
#include "server/clientserver/session/FileRequests.h"
#include "server/clientserver/session/ServerMessages.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace {

namespace fs = std::filesystem;

class FakeFolders : public IServedFolders {
 public:
  explicit FakeFolders(std::string root) : root_(std::move(root)) {}
  std::string FolderPath(int32_t kind, bool create) override {
    if (kind != kFolderStructureResources && kind != kCode) return "";
    std::string p = root_ + (kind == kCode ? "/Plugins" : "/Resources");
    if (create) fs::create_directories(p);
    return fs::is_directory(p) ? p : "";
  }
  bool HoldsCode(int32_t kind) override { return kind == kCode; }
  bool IsAdministrator(mosa::IRefCountable* token) override { return static_cast<Token*>(token)->admin; }
  static constexpr int32_t kCode = 7;

 private:
  std::string root_;
};

std::string TempRoot() {
  char dir[] = "/tmp/zk-files-XXXXXX";
  return mkdtemp(dir) != nullptr ? dir : "";
}

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

struct FileClient {
  explicit FileClient(const char* user = "Designer")
      : root(TempRoot()), res(root + "/Resources"), folders(root), s(true) {
    fs::create_directories(res);
    fs::create_directories(root + "/Outside");
    InstallFileRequests(s.registry, &folders);
    s.tls.Trust();
    main = s.net.OpenProcess(true);
    worker = s.net.OpenProcess(true);
    ok = !root.empty() && main != nullptr && worker != nullptr && s.Open(main) == 0 &&
         s.Register(worker, "right horse", user) == 0;
  }
  ~FileClient() {
    s.net.client.CommCloseProcess(main);
    s.net.client.CommCloseProcess(worker);
    s.Settled();
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // A request on the worker; its status, error and reply bytes.
  struct Result {
    int16_t status;
    mosa::VError error;
    std::vector<uint8_t> bytes;
  };
  Result Call(int16_t code, const std::function<void(mosa::VStream&)>& body) {
    VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &s.net.client, worker, code, false);
    body(*r->GetRequestStream());
    r->Send();
    Result out{r->GetErrorCode(), r->GetError(), {}};
    auto* st = static_cast<mosa::VPtrStream*>(r->GetReplyStream());
    auto* d = static_cast<const uint8_t*>(st->GetDataPtr());
    out.bytes.assign(d, d + st->GetDataSize());
    r->Release();
    return out;
  }
  // A download: the announced size and the blocks after it (the empty end message excluded).
  bool Download(const char* name, int64_t& size, std::vector<std::vector<uint8_t>>& blocks) {
    VZkRequest* r = VZkRequest::NewRequestForProcess(nullptr, &s.net.client, worker, kReqDownload, false);
    r->GetRequestStream()->PutLong(kFolderStructureResources);
    mosa::VString(name).WriteToStream(r->GetRequestStream());
    r->GetRequestStream()->PutByte(0);
    bool ok = r->Send() == 0 && r->GetReplyStream()->GetLong8(size) == 0;
    while (ok && blocks.size() < 1000) {
      mosa::VPtrStream block;
      ok = r->ReadNextReply(&block) == 0;
      if (!ok || block.GetDataSize() == 0) break;
      auto* d = static_cast<const uint8_t*>(block.GetDataPtr());
      blocks.emplace_back(d, d + block.GetDataSize());
    }
    r->Release();
    return ok;
  }
  std::string root, res;
  FakeFolders folders;
  Server s;
  CZkProc* main = nullptr;
  CZkProc* worker = nullptr;
  bool ok = false;
};

auto KindAndPath(const char* path) {
  return [path](mosa::VStream& o) {
    o.PutLong(kFolderStructureResources);
    mosa::VString(path).WriteToStream(&o);
  };
}

TEST(FileRequests, DownloadsInBlocks) {
  FileClient c;
  ASSERT_TRUE(c.ok);
  WriteBytes(c.res + "/empty", "");
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7);
  WriteBytes(c.res + "/big", big);
  int64_t size = -1;
  std::vector<std::vector<uint8_t>> blocks;
  ASSERT_TRUE(c.Download("empty", size, blocks));
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(blocks.empty());
  blocks.clear();
  ASSERT_TRUE(c.Download("big", size, blocks));
  EXPECT_EQ(size, 100000);
  std::string got;
  for (const auto& b : blocks) {
    EXPECT_LE(b.size(), size_t(kDownloadBlock));
    got.append(b.begin(), b.end());
  }
  EXPECT_EQ(got, big);
  // A name that leaves the folder is refused.
  WriteBytes(c.root + "/Outside/secret", "x");
  blocks.clear();
  EXPECT_FALSE(c.Download("../Outside/secret", size, blocks));
}

struct UploadStart {
  const char* path;
  int64_t dataSize;
  int32_t block;
};

TEST(FileRequests, UploadsAcknowledgeEachChunk) {
  FileClient c;
  ASSERT_TRUE(c.ok);
  fs::create_directories(c.res + "/Taken");
  auto start = [&](const UploadStart& u, VZkRequest*& r) {
    r = VZkRequest::NewRequestForProcess(nullptr, &c.s.net.client, c.worker, kReqUpload, false);
    mosa::VStream& o = *r->GetRequestStream();
    o.PutLong(kFolderStructureResources);
    mosa::VString(u.path).WriteToStream(&o);
    o.PutLong(0);
    mosa::VTime().WriteToStream(&o);
    mosa::VTime().WriteToStream(&o);
    o.PutLong8(u.dataSize);
    o.PutLong8(0);
    o.PutLong(u.block);
    r->Send();
    return r->GetErrorCode();
  };
  auto chunk = [&](int16_t kind, const std::string& bytes) {
    uint8_t header[6];
    int32_t length = int32_t(bytes.size());
    std::memcpy(header, &kind, 2);
    std::memcpy(header + 2, &length, 4);
    c.s.net.client.CommSendMessage(c.worker, header, 6);
    if (!bytes.empty()) c.s.net.client.CommSendMessage(c.worker, bytes.data(), length);
  };
  auto next = [&](VZkRequest* r) {
    mosa::VPtrStream s;
    return r->ReadNextReply(&s);
  };
  VZkRequest* r = nullptr;
  // Onto a folder: 653 before any chunk.
  EXPECT_NE(start({"Taken", 10, 4096}, r), 0);
  EXPECT_EQ(r->GetError(), FileRequestError(653));
  r->Release();
  // A whole file in two chunks, into a folder made on the way.
  WriteBytes(c.res + "/old.txt", "old");
  ASSERT_EQ(start({"New%20Folder/a.txt", 6, 4096}, r), 0);
  chunk(1, "abc");
  EXPECT_EQ(next(r), 0);  // the acknowledgement
  chunk(1, "def");
  EXPECT_EQ(next(r), 0);  // the result
  r->Release();
  EXPECT_EQ(ReadBytes(c.res + "/New Folder/a.txt"), "abcdef");
  // Ended early by a -1 chunk: the bytes received make the file (replacing the old one).
  ASSERT_EQ(start({"old.txt", 10, 4096}, r), 0);
  chunk(1, "new");
  EXPECT_EQ(next(r), 0);
  chunk(-1, "");
  EXPECT_EQ(next(r), 0);
  r->Release();
  EXPECT_EQ(ReadBytes(c.res + "/old.txt"), "new");
  // A chunk of an unknown kind: error 1, the old file stays, no temporary left.
  ASSERT_EQ(start({"old.txt", 10, 4}, r), 0);
  chunk(5, "");
  EXPECT_EQ(next(r), FileRequestError(1));
  r->Release();
  // One longer than the announced block: error 1, and the session goes on after its bytes.
  ASSERT_EQ(start({"old.txt", 10, 4}, r), 0);
  chunk(1, "123456");
  EXPECT_EQ(next(r), FileRequestError(1));
  r->Release();
  EXPECT_EQ(ReadBytes(c.res + "/old.txt"), "new");
  size_t entries = 0;
  for (auto& e : fs::directory_iterator(c.res)) entries += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1u);
  // A path out of the folder: refused, nothing written outside.
  EXPECT_NE(start({"../Outside/x.txt", 3, 4096}, r), 0);
  EXPECT_EQ(r->GetError(), FileRequestError(600));
  r->Release();
  EXPECT_FALSE(fs::exists(c.root + "/Outside/x.txt"));
}

TEST(FileRequests, WholeFilesAndCodeFolders) {
  FileClient c;
  ASSERT_TRUE(c.ok);
  auto read = [&](const char* name, int32_t kind) {
    return c.Call(kReqReadFile, [=](mosa::VStream& o) {
      mosa::VString(name).WriteToStream(&o);
      o.PutLong(kind);
    });
  };
  auto write = [&](const char* name, int32_t kind, const std::string& bytes, int32_t announced) {
    return c.Call(kReqWriteFile, [=](mosa::VStream& o) {
      mosa::VString(name).WriteToStream(&o);
      o.PutLong(kind);
      o.PutLong(announced);
      o.PutData(bytes.data(), int64_t(bytes.size()));
    });
  };
  EXPECT_EQ(read("", kFolderStructureResources).error, FileRequestError(600));
  EXPECT_EQ(read("a", 99).error, FileRequestError(650));
  EXPECT_EQ(write("notes.txt", kFolderStructureResources, "hello", 5).status, 0);
  auto got = read("notes.txt", kFolderStructureResources);
  ASSERT_EQ(got.status, 0);
  EXPECT_EQ(got.bytes, std::vector<uint8_t>({5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}));
  // An announced length beyond the body: 100, nothing made.
  EXPECT_EQ(write("big.txt", kFolderStructureResources, "x", 1 << 30).error, FileRequestError(100));
  EXPECT_FALSE(fs::exists(c.res + "/big.txt"));
  // Code folders: an administrator writes there (the folder is made), a clerk does not.
  EXPECT_EQ(write("p.so", FakeFolders::kCode, "elf", 3).status, 0);
  EXPECT_TRUE(fs::exists(c.root + "/Plugins/p.so"));
}

TEST(FileRequests, ClerksDoNotWriteCodeFolders) {
  FileClient c("Clerk");
  ASSERT_TRUE(c.ok);
  auto r = c.Call(kReqWriteFile, [](mosa::VStream& o) {
    mosa::VString("p.so").WriteToStream(&o);
    o.PutLong(FakeFolders::kCode);
    o.PutLong(3);
    o.PutData("elf", 3);
  });
  EXPECT_EQ(r.status, kNotYet);
  EXPECT_FALSE(fs::exists(c.root + "/Plugins"));
}

TEST(FileRequests, FolderOperationsStayInsideTheFolder) {
  FileClient c;
  ASSERT_TRUE(c.ok);
  ASSERT_EQ(c.Call(kReqCreateFolder, KindAndPath("A/B")).status, 0);
  EXPECT_TRUE(fs::is_directory(c.res + "/A/B"));
  WriteBytes(c.res + "/A/f.txt", "1");
  WriteBytes(c.res + "/A/B/f.txt", "2");
  // Move with replace 0 onto an existing file: the move's error; with 1 it replaces.
  auto move = [&](int16_t replace) {
    return c.Call(kReqMoveFile, [=](mosa::VStream& o) {
      KindAndPath("A/f.txt")(o);
      mosa::VString("A/B").WriteToStream(&o);
      o.PutWord(replace);
    });
  };
  auto refused = move(0);
  EXPECT_EQ(refused.error, mosa::MakeNativeVError(EEXIST));
  EXPECT_EQ(ReadBytes(c.res + "/A/B/f.txt"), "2");
  EXPECT_EQ(move(1).status, 0);
  EXPECT_EQ(ReadBytes(c.res + "/A/B/f.txt"), "1");
  EXPECT_EQ(c.Call(kReqRenameFile, [](mosa::VStream& o) {
    KindAndPath("A/B/f.txt")(o);
    mosa::VString("g.txt").WriteToStream(&o);
  }).status, 0);
  EXPECT_TRUE(fs::exists(c.res + "/A/B/g.txt"));
  EXPECT_EQ(c.Call(kReqDeleteFile, KindAndPath("A/missing")).error, FileRequestError(600));
  // Paths that lead out: refused with 600, nothing outside changes.
  WriteBytes(c.root + "/Outside/victim", "keep");
  ASSERT_EQ(symlink((c.root + "/Outside").c_str(), (c.res + "/out").c_str()), 0);
  for (const char* path : {"../Outside/victim", "A/../../Outside/victim", "%2e%2e/Outside/victim", "out/victim",
                           "A//f", "A/%2fx", ""}) {
    auto r = c.Call(kReqDeleteFile, KindAndPath(path));
    EXPECT_EQ(r.error, FileRequestError(600)) << path;
  }
  EXPECT_EQ(c.Call(kReqDeleteFolder, [](mosa::VStream& o) {
    KindAndPath("out")(o);
    o.PutLong(1);
  }).error, FileRequestError(600));
  EXPECT_EQ(c.Call(kReqMoveFile, [](mosa::VStream& o) {
    KindAndPath("A/B/g.txt")(o);
    mosa::VString("../Outside").WriteToStream(&o);
    o.PutWord(1);
  }).error, FileRequestError(600));
  EXPECT_EQ(c.Call(kReqRenameFile, [](mosa::VStream& o) {
    KindAndPath("A/B/g.txt")(o);
    mosa::VString("../../../Outside/g").WriteToStream(&o);
  }).error, FileRequestError(600));
  EXPECT_EQ(ReadBytes(c.root + "/Outside/victim"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(c.root + "/Outside"), fs::directory_iterator()), 1);
  // Deleting a folder with its contents.
  EXPECT_EQ(c.Call(kReqDeleteFolder, [](mosa::VStream& o) {
    KindAndPath("A")(o);
    o.PutLong(1);
  }).status, 0);
  EXPECT_FALSE(fs::exists(c.res + "/A"));
}

class Notices : public IDatabaseNotices {
 public:
  void Dispatch(const mosa::VValueBag& notice) override {
    mosa::VString kind;
    notice.GetString("kind", kind);
    kinds.push_back(kind.ToUTF8());
  }
  std::vector<std::string> kinds;
};

TEST(FileRequests, NoticesReachTheDatabaseAndOtherClients) {
  FileClient c;
  ASSERT_TRUE(c.ok);
  Notices notices;
  InstallNoticeRequests(c.s.registry, &notices);
  // Another client, registered straight in the registry: it gets the structure notice.
  auto* otherBag = new mosa::VValueBag;
  int16_t status = 0;
  VZkServerUser* other = c.s.registry.RegisterClient(999, otherBag, status);
  otherBag->Release();
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(c.Call(kReqStructureNotice, [](mosa::VStream& o) {
    for (int32_t v : {1, 2, 3, 4, 5}) o.PutLong(v);
  }).status, 0);
  EXPECT_EQ(c.Call(kReqResourceNotice, [](mosa::VStream& o) {
    o.PutLong(40);
    o.PutLong8(77);
    o.PutLong(5);
  }).status, 0);
  // A short body: status 0, nothing dispatched.
  EXPECT_EQ(c.Call(kReqStructureNotice, [](mosa::VStream& o) { o.PutLong(1); }).status, 0);
  EXPECT_EQ(notices.kinds, std::vector<std::string>({"info_struct", "res_folder_change"}));
  ASSERT_EQ(other->box_->Count(), 1u);
  int32_t table = 0;
  EXPECT_TRUE(other->box_->Messages()[0]->Bag().GetLong("table_id", table));
  EXPECT_EQ(table, 4);
  // The sender's own box stays empty.
  std::vector<mosa::VUUID> ids;
  c.s.registry.ListUserIdentifiers(ids, nullptr);
  for (const auto& id : ids) {
    VZkServerUser* u = c.s.registry.FindUserByIdentifier(id);
    if (u != other) EXPECT_EQ(u->box_->Count(), 0u);
    u->Release();
  }
}

}  // namespace
