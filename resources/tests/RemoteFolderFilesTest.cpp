// A remote client's document, upload and folder requests against the server's file handlers
// over the loopback session: chunking, stops, empty documents, and paths that try to leave.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "data/progress/VProgressIndicator.h"
#include "platform/mac/files/AppleDouble.h"
#include "resources/files/RemoteFolderFiles.h"
#include "server/clientserver/session/FileRequests.h"
#include "tools/testsupport/ProgramPaths.h"
#include "server/clientserver/tests/SessionFixture.h"

namespace {

namespace fs = std::filesystem;

std::string RemoteFilesBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void RemoteFilesWrite(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class RemoteFolders : public IServedFolders {
 public:
  explicit RemoteFolders(std::string root) : root_(std::move(root)) {}
  std::string FolderPath(int32_t kind, bool create) override {
    if (kind != kFolderStructureResources) return "";
    const std::string p = root_ + "/Resources";
    if (create) fs::create_directories(p);
    return fs::is_directory(p) ? p : "";
  }
  bool HoldsCode(int32_t) override { return false; }
  bool IsAdministrator(mosa::IRefCountable*) override { return true; }

 private:
  std::string root_;
};

// The server's file handlers and a logged-in client connection (the worker is its main process).
class RemoteFolderFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/remotefiles-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    res_ = root_ + "/Resources";
    fs::create_directories(res_);
    fs::create_directories(root_ + "/Outside");
    RemoteFilesWrite(root_ + "/Outside/keep", "outside");
    folders_ = std::make_unique<RemoteFolders>(root_);
    InstallFileRequests(server_.registry, folders_.get());
    ASSERT_TRUE(client_.ok);
  }
  void TearDown() override {
    client_.Close();
    EXPECT_TRUE(server_.Settled());
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  int32_t kKind = kFolderStructureResources;
  std::string root_, res_;
  std::unique_ptr<RemoteFolders> folders_;
  Server server_{true};
  LoggedInClient client_{server_};
  VZkRemoteConnection& conn_ = client_.conn;
};

TEST_F(RemoteFolderFiles, DocumentsGoAndComeBackEmptyOnesIncluded) {
  const std::string bytes = "<settings a=\"1\"/>";
  ASSERT_EQ(PutRemoteDocument(&conn_, kKind, "settings.ZkSettings", bytes.data(), int32_t(bytes.size())), 0);
  EXPECT_EQ(RemoteFilesBytes(res_ + "/settings.ZkSettings"), bytes);
  mosa::VMemoryBuffer buffer;
  ASSERT_EQ(GetRemoteDocument(&conn_, kKind, "settings.ZkSettings", buffer), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataSize()), bytes);

  // A 0-byte document: put as size 0, read back as 0 and an empty buffer.
  const uint64_t before = server_.registry.TotalRequests();
  ASSERT_EQ(PutRemoteDocument(&conn_, kKind, "empty", nullptr, 0), 0);
  EXPECT_TRUE(fs::exists(res_ + "/empty"));
  EXPECT_EQ(fs::file_size(res_ + "/empty"), 0u);
  buffer.SetSize(4);
  ASSERT_EQ(GetRemoteDocument(&conn_, kKind, "empty", buffer), 0);
  EXPECT_EQ(buffer.GetDataSize(), 0u);
  EXPECT_EQ(server_.registry.TotalRequests(), before + 2);

  // A negative count is refused before anything is sent.
  EXPECT_EQ(PutRemoteDocument(&conn_, kKind, "neg", bytes.data(), -1), mosa::VError(-3));
  EXPECT_EQ(server_.registry.TotalRequests(), before + 2);
  // A missing document: the server's error, an empty buffer.
  buffer.SetSize(4);
  EXPECT_NE(GetRemoteDocument(&conn_, kKind, "missing", buffer), 0);
  EXPECT_EQ(buffer.GetDataSize(), 0u);
  // Names that leave the folder never reach a file.
  EXPECT_NE(PutRemoteDocument(&conn_, kKind, "../Outside/keep", "x", 1), 0);
  EXPECT_NE(GetRemoteDocument(&conn_, kKind, "../Outside/keep", buffer), 0);
  EXPECT_EQ(RemoteFilesBytes(root_ + "/Outside/keep"), "outside");
  // No request can be made: nothing happens.
  conn_.locked = true;
  EXPECT_EQ(PutRemoteDocument(&conn_, kKind, "locked", "x", 1), 0);
  conn_.locked = false;
  EXPECT_FALSE(fs::exists(res_ + "/locked"));
}

// What a server saw of an upload: the fields and every chunk header.
struct SeenUpload {
  int64_t dataSize = -1, resourceSize = -1;
  int32_t block = 0;
  std::vector<std::pair<int16_t, int32_t>> chunks;
  std::string data;
};

// A server side of request 55 that records what arrives and answers each chunk.
void RecordUploads(Server& server, SeenUpload& seen) {
  server.registry.RegisterHandler(kReqUpload, [&server, &seen](VZkRequestReply& reply, SessionTask&) {
    mosa::VStream& in = *reply.GetRequestStream();
    int32_t kind = 0, attributes = 0;
    in.GetLong(kind);
    mosa::VString path;
    path.ReadFromStream(&in);
    in.GetLong(attributes);
    mosa::VTime created, modified;
    created.ReadFromStream(&in);
    modified.ReadFromStream(&in);
    in.GetLong8(seen.dataSize);
    in.GetLong8(seen.resourceSize);
    in.GetLong(seen.block);
    CommCalls& comm = server.registry.Comm();
    FinishReply(comm, reply);
    int64_t remaining = seen.dataSize + seen.resourceSize;
    while (remaining > 0 && seen.chunks.size() < 100) {
      uint8_t header[6];
      if (comm.CommReceiveMessage(reply.GetProcess(), header, 6) != 0) return;
      int16_t k;
      int32_t n;
      std::memcpy(&k, header, 2);
      std::memcpy(&n, header + 2, 4);
      seen.chunks.emplace_back(k, n);
      if (k == -1 || n < 0 || n > seen.block) break;
      std::string bytes(size_t(n), '\0');
      if (n > 0 && comm.CommReceiveMessage(reply.GetProcess(), bytes.data(), n) != 0) return;
      if (k == 1) seen.data += bytes;
      remaining -= n;
      if (remaining > 0) SendReplyMessage(comm, reply.GetProcess(), 0, nullptr, 0);
    }
    SendReplyMessage(comm, reply.GetProcess(), 0, nullptr, 0);
  });
}

TEST_F(RemoteFolderFiles, UploadsGoInChunksOfTheBlockSize) {
  using Chunks = std::vector<std::pair<int16_t, int32_t>>;
  struct Case {
    const char* name;
    size_t dataBytes;
    size_t resourceBytes;
    Chunks chunks;
  };
  const Case cases[] = {
      {"empty", 0, 0, {}},
      {"three", 20000, 0, {{1, 8142}, {1, 8142}, {1, 3716}}},
      {"forks", 10, 9000, {{1, 10}, {2, 8142}, {2, 858}}},
      {"resource-only", 0, 5, {{2, 5}}},
  };
  SeenUpload seen;
  RecordUploads(server_, seen);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen = SeenUpload();
    const std::string local = root_ + "/" + c.name;
    std::string data(c.dataBytes, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char('a' + i % 26);
    RemoteFilesWrite(local, data);
    if (c.resourceBytes > 0) {
      MacAppleDouble sidecar;
      sidecar.resourceFork.assign(c.resourceBytes, 'r');
      ASSERT_EQ(MacWriteSidecar(local, sidecar), 0);
    }
    VProgressIndicator progress(0, 0);
    ASSERT_EQ(UploadRemoteFile(&conn_, local, kKind, (std::string("Up:") + c.name).c_str(), true, &progress), 0);
    EXPECT_EQ(seen.dataSize, int64_t(c.dataBytes));
    EXPECT_EQ(seen.resourceSize, int64_t(c.resourceBytes));
    EXPECT_EQ(seen.block, kUploadChunkSize);
    EXPECT_EQ(seen.chunks, c.chunks);
    EXPECT_EQ(seen.data, data);
  }
  // Stopping: one end header (kind -1, count 0), no error.
  seen = SeenUpload();
  VProgressIndicator stopped(0, 0);
  stopped.Stop();
  EXPECT_EQ(UploadRemoteFile(&conn_, root_ + "/three", kKind, "three", false, &stopped), 0);
  EXPECT_EQ(seen.chunks, (Chunks{{-1, 0}}));
  // The process is in step afterwards: the next request gets its own reply.
  ASSERT_EQ(PutRemoteDocument(&conn_, kKind, "after", "ok", 2), 0);
  EXPECT_EQ(RemoteFilesBytes(res_ + "/after"), "ok");
}

TEST_F(RemoteFolderFiles, UploadsReplaceTheServersFile) {
  const std::string local = root_ + "/big";
  std::string data(20000, 'b');
  data[19999] = 'e';
  RemoteFilesWrite(local, data);
  RemoteFilesWrite(res_ + "/big", "old");
  ASSERT_EQ(UploadRemoteFile(&conn_, local, kKind, ":Sub:big", true, nullptr), 0);
  EXPECT_EQ(RemoteFilesBytes(res_ + "/Sub/big"), data);
  RemoteFilesWrite(root_ + "/zero", "");
  ASSERT_EQ(UploadRemoteFile(&conn_, root_ + "/zero", kKind, "big", true, nullptr), 0);
  EXPECT_EQ(RemoteFilesBytes(res_ + "/big"), "");
  // Stopped at once: the server keeps what came (nothing) and the process stays in step.
  VProgressIndicator progress(0, 0);
  progress.Stop();
  EXPECT_EQ(UploadRemoteFile(&conn_, local, kKind, "stopped", false, &progress), 0);
  EXPECT_EQ(RemoteFilesBytes(res_ + "/stopped"), "");
  ASSERT_EQ(PutRemoteDocument(&conn_, kKind, "after", "ok", 2), 0);
  EXPECT_EQ(RemoteFilesBytes(res_ + "/after"), "ok");
  // A local file that cannot be opened: its error, nothing sent.
  const uint64_t before = server_.registry.TotalRequests();
  EXPECT_NE(UploadRemoteFile(&conn_, root_ + "/none", kKind, "none", false, nullptr), 0);
  EXPECT_EQ(server_.registry.TotalRequests(), before);
}

TEST_F(RemoteFolderFiles, FolderOperationsStayInsideTheFolder) {
  ASSERT_EQ(CreateRemoteFolder(&conn_, kKind, ":A:B"), 0);
  EXPECT_TRUE(fs::is_directory(res_ + "/A/B"));
  RemoteFilesWrite(res_ + "/A/f 1%.txt", "f");
  ASSERT_EQ(RenameRemoteFile(&conn_, kKind, "A:f 1%.txt", "g.txt"), 0);
  EXPECT_TRUE(fs::exists(res_ + "/A/g.txt"));
  ASSERT_EQ(RenameRemoteFolder(&conn_, kKind, "A:B", "C"), 0);
  EXPECT_TRUE(fs::is_directory(res_ + "/A/C"));
  ASSERT_EQ(DeleteRemoteFile(&conn_, kKind, "A:g.txt"), 0);
  EXPECT_FALSE(fs::exists(res_ + "/A/g.txt"));
  EXPECT_NE(DeleteRemoteFolder(&conn_, kKind, "A", false), 0);  // not empty
  ASSERT_EQ(DeleteRemoteFolder(&conn_, kKind, "A", true), 0);
  EXPECT_FALSE(fs::exists(res_ + "/A"));

  // Escapes: climbing, absolute paths, separators in new names, links out of the folder.
  RemoteFilesWrite(res_ + "/x", "x");
  fs::create_directory_symlink(root_ + "/Outside", res_ + "/link");
  std::string slash;
  EXPECT_FALSE(RemotePathOf("a::x", slash));
  EXPECT_NE(DeleteRemoteFile(&conn_, kKind, "::Outside:keep"), 0);
  EXPECT_NE(DeleteRemoteFile(&conn_, kKind, "..:Outside:keep"), 0);  // sent as "../Outside/keep"
  EXPECT_NE(CreateRemoteFolder(&conn_, kKind, "..:Outside:new"), 0);
  EXPECT_NE(DeleteRemoteFile(&conn_, kKind, "/etc/x"), 0);
  EXPECT_NE(DeleteRemoteFile(&conn_, kKind, "link:keep"), 0);
  EXPECT_NE(RenameRemoteFile(&conn_, kKind, "x", "a/b"), 0);
  EXPECT_NE(RenameRemoteFile(&conn_, kKind, "x", ".."), 0);
  EXPECT_NE(CreateRemoteFolder(&conn_, kKind, "link:new"), 0);
  EXPECT_NE(DeleteRemoteFolder(&conn_, kKind, "link", true), 0);
  const std::string local = root_ + "/up";
  RemoteFilesWrite(local, "up");
  EXPECT_NE(UploadRemoteFile(&conn_, local, kKind, "link:keep", false, nullptr), 0);
  EXPECT_EQ(RemoteFilesBytes(root_ + "/Outside/keep"), "outside");
  EXPECT_EQ(fs::directory_iterator(root_ + "/Outside")->path().filename(), "keep");
  EXPECT_FALSE(fs::exists(root_ + "/Outside/new"));
  EXPECT_TRUE(fs::exists(res_ + "/x"));
}

}  // namespace
