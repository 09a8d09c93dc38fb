// A remote client's pseudo-resources over the request layer: a server store served on a
// loopback connection, the client's container with its local copy, stamps and resource actions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VPtrStream.h"
#include "resources/pseudo/CPseudoResClientServer.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/pseudo/PseudoResRequests.h"
#include "server/clientserver/session/ClientRegistry.h"
#include "server/clientserver/tests/SessionFixture.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

namespace fs = std::filesystem;
template <class T>
using Ref = mosa::VRefPtr<T>;

constexpr uint32_t kText = 0x54455854;  // 'TEXT'
constexpr uint32_t kStrs = 0x53545223;  // 'STR#'

// A served structure store, the registry with the pseudo-resource handlers, and a client
// connection whose main process is logged in.
class PseudoResRemote : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/resremote-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    engine_ = Ref<dbmg::CDBZkManager>(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    base_ = Ref<dbmg::CDBZkBase>(engine_->CreateBase(dir_ + "/server.ZkB", 0, nullptr, &err));
    ASSERT_TRUE(base_);
    structure_ = Ref<dbmg::CDBZkBase>(base_->RetainStructureBase());
    served_ = new CPseudoResDBZk(nullptr, false, nullptr, structure_.Get(), false);
    ASSERT_EQ(served_->Open(false, true, false), 0);
    requests_ = std::make_unique<VPseudoResRequests>(served_);
    requests_->RegisterHandlers(server_.registry);
    ASSERT_TRUE(client_.ok);
    conn_.serverVersion = kPseudoResMarkerVersion;
    SetPseudoResRemoteConnection(&conn_);
    cache_ = Ref<mosa::VFile>(new mosa::VFile(mosa::VFilePath(dir_ + "/cache.ZkC")));
  }
  void TearDown() override {
    SetPseudoResRemoteConnection(nullptr);
    if (remote_ != nullptr) remote_->Close(true);
    client_.Close();
    EXPECT_TRUE(server_.Settled());
    if (served_ != nullptr) served_->Close(true);
    structure_ = {};
    if (base_) base_->CloseBase(true);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  CPseudoResClientServer* OpenRemote() {
    CPseudoResContainer* c = nullptr;
    EXPECT_EQ(manager_.OpenRemote(cache_.Get(), mosa::VUUID(true), &c), 0);
    remote_ = dynamic_cast<CPseudoResClientServer*>(c);
    return remote_;
  }
  void CloseRemote() {
    remote_->Close(true);
    remote_ = nullptr;
  }
  uint64_t Requests() { return server_.registry.TotalRequests(); }
  std::string DataOf(Handle h) { return h == nullptr ? "<none>" : std::string(*h, size_t(GetHandleSize(h))); }

  std::string dir_;
  Ref<dbmg::CDBZkManager> engine_;
  Ref<dbmg::CDBZkBase> base_, structure_;
  CPseudoResDBZk* served_ = nullptr;
  Server server_{true};
  std::unique_ptr<VPseudoResRequests> requests_;
  LoggedInClient client_{server_};
  VZkRemoteConnection& conn_ = client_.conn;
  Ref<mosa::VFile> cache_;
  CPseudoResManager manager_;
  CPseudoResClientServer* remote_ = nullptr;
};

TEST_F(PseudoResRemote, TheCopyFetchesDataOnceAndChangesGoToTheServerFirst) {
  VResourceInfo named(mosa::VString("Greeting"), mosa::VTime::Now());
  ASSERT_EQ(served_->AddResourceData("hello", 5, kText, 5, &named, nullptr, 0), 0);
  CPseudoResClientServer* remote = OpenRemote();
  ASSERT_NE(remote, nullptr);
  EXPECT_EQ(manager_.FindRemoteContainer(kServedBaseStore), remote);
  EXPECT_EQ(remote->GetStampCounter(), served_->GetStampCounter());
  mosa::VString name;
  EXPECT_EQ(remote->GetResourceName(kText, 5, name), 0);
  EXPECT_EQ(name.ToUTF8(), "Greeting");

  // Listed as changed: its data comes with one request 1, then from the copy.
  uint64_t before = Requests();
  int16_t err = -1;
  EXPECT_EQ(DataOf(remote->GetResource(kText, 5, &err)), "hello");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(Requests(), before + 1);
  EXPECT_EQ(DataOf(remote->GetResource(kText, 5, &err)), "hello");
  EXPECT_EQ(Requests(), before + 1);
  // Handle operations other than 1 to 5 answer false and send nothing.
  EXPECT_FALSE(remote->HandleOperation(remote->GetResource(kText, 5, nullptr), 6));
  EXPECT_EQ(Requests(), before + 1);

  // Adding, writing, renaming, removing: the server's store first, then the copy, with the
  // server's stamps taken in order.
  uint32_t stamp = 0;
  ASSERT_EQ(remote->AddResourceData("new", 3, kText, 6, nullptr, &stamp, 0), 0);
  EXPECT_EQ(stamp, served_->GetStampCounter());
  EXPECT_EQ(served_->GetResourceSize(kText, 6), 3);
  ASSERT_EQ(remote->WriteResourceData(kText, 6, "newer", 5, &stamp), 0);
  EXPECT_EQ(DataOf(served_->GetResource(kText, 6, nullptr)), "newer");
  EXPECT_EQ(DataOf(remote->GetResource(kText, 6, nullptr)), "newer");
  ASSERT_EQ(remote->SetResourceName(kText, 6, mosa::VString("Six")), 0);
  EXPECT_EQ(served_->GetResourceName(kText, 6, name), 0);
  EXPECT_EQ(name.ToUTF8(), "Six");
  ASSERT_EQ(remote->RemoveResource(kText, 5), 0);
  EXPECT_FALSE(served_->HasResource(kText, 5));
  EXPECT_FALSE(remote->HasResource(kText, 5));
  EXPECT_EQ(remote->GetStampCounter(), served_->GetStampCounter());
  EXPECT_TRUE(remote->GetPendingStamps().empty());
  int16_t idErr = -1;
  EXPECT_EQ(remote->UniqueID(kText, &idErr), 1);  // the lowest id the server store leaves free
  EXPECT_EQ(idErr, 0);

  // A process that has not logged in reads but never renames.
  VZkRequest* unlogged = VZkRequest::NewRequestForProcess(nullptr, &server_.net.client, client_.main, kReqPseudoResSetName, false);
  unlogged->GetRequestStream()->PutWord(kServedBaseStore);
  unlogged->GetRequestStream()->Put(kText);
  unlogged->GetRequestStream()->PutLong(6);
  mosa::VString("Taken").WriteToStream(unlogged->GetRequestStream());
  unlogged->Send();
  EXPECT_EQ(unlogged->GetErrorCode(), kNotYet);
  unlogged->Release();
  EXPECT_EQ(served_->GetResourceName(kText, 6, name), 0);
  EXPECT_EQ(name.ToUTF8(), "Six");

  // The served store has no alternate (no file of its own): the client's alternate container
  // cannot synchronise, so there is none, and the base container goes on.
  EXPECT_EQ(remote->GetAlternateContainer(), nullptr);
  EXPECT_EQ(manager_.FindRemoteContainer(kServedAlternateStore), nullptr);
  EXPECT_EQ(DataOf(remote->GetResource(kText, 6, nullptr)), "newer");

  // Without the connection (another request holds it) nothing goes out.
  conn_.locked = true;
  EXPECT_EQ(remote->UniqueID(kText, &idErr), 0);
  EXPECT_EQ(idErr, -1);
  conn_.locked = false;
}

TEST_F(PseudoResRemote, SynchronisationAtOpen) {
  for (int32_t id : {1, 2}) ASSERT_EQ(served_->AddResourceData("t", 1, kText, id, nullptr, nullptr, 0), 0);
  ASSERT_EQ(served_->AddResourceData("s", 1, kStrs, 1, nullptr, nullptr, 0), 0);
  ASSERT_NE(OpenRemote(), nullptr);
  const uint64_t marker = remote_->GetLocalCopy()->GetMarker();
  EXPECT_NE(marker, 0u);
  ASSERT_EQ(remote_->GetLocalCopy()->PutRecord(0x42424242, 1, 1, nullptr, 0, nullptr, 1), 0);  // only in the copy
  CloseRemote();

  // The whole type removed on the server: the removal of type 0 and id 'TEXT' drops every
  // 'TEXT' record of the kept copy.
  ASSERT_EQ(served_->RemoveResourcesOfType(kText), 0);
  ASSERT_NE(OpenRemote(), nullptr);
  EXPECT_EQ(remote_->CountResources(kText), 0);
  EXPECT_EQ(remote_->CountResources(kStrs), 1);
  EXPECT_TRUE(remote_->HasResource(0x42424242, 1));  // the copy was kept
  EXPECT_EQ(remote_->GetLocalCopy()->GetMarker(), marker);
  // Something only the copy knows, then a server with another marker: the cache file is
  // made anew before the changes are applied.
  ASSERT_EQ(remote_->GetLocalCopy()->PutRecord(0x41414141, 1, 1, nullptr, 0, nullptr, 1), 0);
  CloseRemote();
  served_->SetMarker(marker + 1);
  ASSERT_NE(OpenRemote(), nullptr);
  EXPECT_FALSE(remote_->HasResource(0x41414141, 1));
  EXPECT_EQ(remote_->CountResources(kStrs), 1);
  EXPECT_EQ(remote_->GetLocalCopy()->GetMarker(), marker + 1);
  CloseRemote();

  // A server below the marker version: no marker either way, the copy's becomes 0.
  conn_.serverVersion = 0;
  ASSERT_NE(OpenRemote(), nullptr);
  EXPECT_EQ(remote_->GetLocalCopy()->GetMarker(), 0u);
  EXPECT_EQ(remote_->CountResources(kStrs), 1);
}

TEST_F(PseudoResRemote, StampsOfOwnChangesAndActions) {
  ASSERT_NE(OpenRemote(), nullptr);
  CPseudoResDBZk* copy = remote_->GetLocalCopy();
  copy->SetStampCounter(10);
  auto act = [&](uint8_t kind, uint32_t stamp, int32_t id = 1) {
    VResourceAction a;
    a.kind = kind;
    a.store = kServedBaseStore;
    a.type = kText;
    a.id = id;
    a.stamp = stamp;
    a.name = mosa::VString("n");
    DispatchResourceAction(a, &manager_);
  };
  // Our change answered 12 while another client's 11 is on its way.
  remote_->NoteServerStamp(12);
  EXPECT_EQ(remote_->GetPendingStamps(), (std::set<uint32_t>{12}));
  EXPECT_EQ(copy->GetStampCounter(), 10u);
  act(VResourceAction::kAdded, 11);
  EXPECT_EQ(copy->GetStampCounter(), 12u);
  EXPECT_TRUE(remote_->HasResource(kText, 1));
  EXPECT_EQ(remote_->GetPendingStamps(), (std::set<uint32_t>{12}));
  act(VResourceAction::kNameChanged, 13);
  EXPECT_TRUE(remote_->GetPendingStamps().empty());
  EXPECT_EQ(copy->GetStampCounter(), 13u);
  // An action not above the pending stamps removes them.
  remote_->NoteServerStamp(15);
  remote_->NoteServerStamp(16);
  act(VResourceAction::kRemoved, 20);
  EXPECT_TRUE(remote_->GetPendingStamps().empty());
  EXPECT_FALSE(remote_->HasResource(kText, 1));
  EXPECT_EQ(copy->GetStampCounter(), 20u);
  // A stamp the counter has passed is not kept.
  remote_->NoteServerStamp(18);
  EXPECT_TRUE(remote_->GetPendingStamps().empty());
  // Actions of a store without a container change nothing.
  VResourceAction other;
  other.kind = VResourceAction::kAdded;
  other.store = 9;
  other.type = kText;
  other.id = 2;
  other.stamp = 30;
  DispatchResourceAction(other, &manager_);
  EXPECT_FALSE(remote_->HasResource(kText, 2));
}

TEST(PseudoResActions, StreamForm) {
  for (uint8_t kind : {1, 2, 3, 4, 5, 9}) {
    VResourceAction a;
    a.kind = kind;
    a.reserved = 77;
    a.store = -2;
    a.type = kText;
    a.id = -5;
    a.stamp = 123;
    a.time = mosa::VTime::Now();
    a.name = mosa::VString("name");
    mosa::VPtrStream s;
    s.OpenWriting();
    ASSERT_EQ(WriteResourceAction(a, &s), 0);
    s.CloseWriting();
    const int64_t expected = 15 + (kind <= 5 ? 4 : 0);
    if (kind == 4 || kind == 5 || kind == 9) EXPECT_EQ(s.GetDataSize(), expected) << int(kind);
    s.OpenReading();
    VResourceAction b;
    ASSERT_EQ(ReadResourceAction(b, &s), 0);
    EXPECT_EQ(s.GetPos(), s.GetDataSize());
    EXPECT_EQ(b.kind, kind);
    EXPECT_EQ(b.reserved, 77u);
    EXPECT_EQ(b.store, -2);
    EXPECT_EQ(b.id, -5);
    EXPECT_EQ(b.stamp, kind <= 5 ? 123u : 0u);
    EXPECT_EQ(b.name.ToUTF8(), kind == 2 || kind == 3 ? "name" : "");
    EXPECT_EQ(b.time.GetStamp(), kind == 1 || kind == 3 ? a.time.GetStamp() : 0);
  }
}

}  // namespace
