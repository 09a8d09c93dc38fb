// Start-up parameters: their "database_shortcut" bag, link files, and remembered logins.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/startup/StartupDatabase.h"
#include "app/startup/VDatabaseStartupParameters.h"
#include "platform/mosa/xml/VBagXML.h"

namespace {

namespace fs = std::filesystem;

template <class T>
using Ref = mosa::VRefPtr<T>;

class StartupParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zk-startup-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fRoot = pattern;
    VRememberedLogins::SetFolder((fRoot / "config").string());
    fs::create_directories(fRoot / "config");
  }
  void TearDown() override {
    VRememberedLogins::SetFolder("");
    std::error_code ec;
    fs::remove_all(fRoot, ec);
  }
  mosa::VFile* File(const std::string& name) { return new mosa::VFile(mosa::VFilePath((fRoot / name).string())); }
  static bool Has(const mosa::VValueBag& bag, const char* key) { return bag.AttributeExists(key); }
  static std::string Text(const mosa::VValueBag& bag, const char* key) {
    mosa::VString s;
    bag.GetString(key, s);
    return s.ToUTF8();
  }
  std::string ReadAll(const fs::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path fRoot;
};

TEST_F(StartupParametersTest, RemoteAndLocalGroupsWriteBothAndLoadRemote) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  p->SetServerAddress(mosa::VString("Sales"), mosa::VString("10.0.0.2:19813"), 0);
  Ref<mosa::VFile> structure(File("Sales.ZkB"));
  p->SetStructureFile(structure.Get());
  p->fOpenLoginDialog = true;
  mosa::VValueBag bag;
  p->SaveToBag(bag);
  for (const char* key : {"is_remote", "server_database_name", "server_path", "open_login_dialog", "structure_file",
                          "structure_conversion_mode", "data_conversion_mode"})
    EXPECT_TRUE(Has(bag, key)) << key;
  EXPECT_EQ(Text(bag, "structure_file"), "file://" + (fRoot / "Sales.ZkB").string());

  Ref<VDatabaseStartupParameters> back(new VDatabaseStartupParameters());
  back->LoadFromBag(bag);
  EXPECT_TRUE(back->IsRemote());
  EXPECT_EQ(back->GetServerDatabaseName().ToUTF8(), "Sales");
  EXPECT_EQ(back->GetServerPath().ToUTF8(), "10.0.0.2:19813");
  EXPECT_TRUE(back->fOpenLoginDialog);
  EXPECT_EQ(back->GetStructureFile(), nullptr);
  EXPECT_EQ(back->GetDataFile(), nullptr);
}

TEST_F(StartupParametersTest, LocalDefaultsAndModes) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(File("Sales.ZkB")), data(File("Sales.ZkD"));
  p->SetStructureFile(structure.Get());
  p->SetDataFile(data.Get());
  mosa::VValueBag bag;
  p->SaveToBag(bag);
  EXPECT_FALSE(Has(bag, "data_opening_mode"));
  EXPECT_FALSE(Has(bag, "structure_opening_mode"));
  EXPECT_FALSE(Has(bag, "is_remote"));
  int32_t v = -1;
  ASSERT_TRUE(bag.GetLong("structure_conversion_mode", v));
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(bag.GetLong("data_conversion_mode", v));
  EXPECT_EQ(v, 0);

  Ref<VDatabaseStartupParameters> back(new VDatabaseStartupParameters());
  back->SetDataOpeningMode(kDataOpeningMaintenance);
  back->LoadFromBag(bag);
  EXPECT_EQ(back->GetDataOpeningMode(), kDataOpeningOrdinary);
  ASSERT_NE(back->GetStructureFile(), nullptr);
  EXPECT_EQ(back->GetStructureFile()->GetPath().GetPosixPath(), (fRoot / "Sales.ZkB").string());
  ASSERT_NE(back->GetDataFile(), nullptr);
  EXPECT_EQ(back->GetDataFile()->GetPath().GetPosixPath(), (fRoot / "Sales.ZkD").string());

  // A mode other than 1 is written and read back.
  back->SetDataOpeningMode(kDataOpeningMaintenance);
  back->SetStructureOpeningMode(kOpeningModeInterpreted);
  mosa::VValueBag second;
  back->SaveToBag(second);
  Ref<VDatabaseStartupParameters> third(new VDatabaseStartupParameters());
  third->LoadFromBag(second);
  EXPECT_EQ(third->GetDataOpeningMode(), kDataOpeningMaintenance);
  EXPECT_EQ(third->GetStructureOpeningMode(), kOpeningModeInterpreted);
}

TEST_F(StartupParametersTest, RemoteFlagWithoutServerName) {
  mosa::VValueBag bag;
  bag.SetBool("is_remote", true);
  bag.SetString("structure_file", mosa::VString(("file://" + (fRoot / "x.ZkB").string()).c_str()));
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  p->LoadFromBag(bag);
  EXPECT_TRUE(p->GetServerDatabaseName().IsEmpty());
  EXPECT_EQ(p->GetStructureFile(), nullptr);
  mosa::VValueBag again;
  p->SaveToBag(again);
  EXPECT_FALSE(Has(again, "is_remote"));
}

TEST_F(StartupParametersTest, LoadReleasesFilesButKeepsLegacyDataFiles) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(File("a.ZkB")), segment(File("old.data"));
  p->SetStructureFile(structure.Get());
  p->SetServerAddress(mosa::VString("S"), mosa::VString("host"), 0);
  p->SetLegacyDataFiles({segment.Get()});
  p->GetOperationBag()->SetString("which_operation", mosa::VString("SwapDataFiles"));
  mosa::VValueBag empty;
  p->LoadFromBag(empty);
  EXPECT_EQ(p->GetStructureFile(), nullptr);
  EXPECT_FALSE(p->IsRemote());
  EXPECT_FALSE(p->HasOperationBag());
  ASSERT_EQ(p->CountLegacyDataFiles(), 1);
  std::vector<mosa::VFile*> files;
  p->GetLegacyDataFiles(files);
  EXPECT_EQ(files[0], segment.Get());
  for (mosa::VFile* f : files) f->Release();
}

TEST_F(StartupParametersTest, WriteReplacesOnlyItsKeys) {
  mosa::VValueBag bag;
  bag.SetString("someone_elses_key", mosa::VString("kept"));
  bag.SetString("server_path", mosa::VString("old"));
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  p->SetServerAddress(mosa::VString("Sales"), mosa::VString("new"), 0);
  p->WriteToBag(bag);
  EXPECT_EQ(Text(bag, "someone_elses_key"), "kept");
  EXPECT_EQ(Text(bag, "server_path"), "new");
}

TEST_F(StartupParametersTest, LinkFileRoundTripsThroughXML) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(File("Sales.ZkB")), data(File("Sales.ZkD"));
  p->SetStructureFile(structure.Get());
  p->SetDataFile(data.Get());
  p->SetStructureOpeningMode(kOpeningModeInterpreted);
  p->SetStructureConversionMode(kConversionConvert);
  p->fSkipOnStartupMethod = true;
  Ref<mosa::VFile> link(File("Sales.ZkLink"));
  ASSERT_TRUE(WriteDatabaseLinkFile(*p, link.Get()));
  const std::string xml = ReadAll(fRoot / "Sales.ZkLink");
  EXPECT_NE(xml.find("<database_shortcut"), std::string::npos) << xml;

  Ref<VDatabaseStartupParameters> back(new VDatabaseStartupParameters());
  ASSERT_TRUE(ReadDatabaseLinkFile(link.Get(), *back));
  EXPECT_EQ(back->GetStructureOpeningMode(), kOpeningModeInterpreted);
  EXPECT_EQ(back->GetStructureConversionMode(), kConversionConvert);
  EXPECT_TRUE(back->fSkipOnStartupMethod);
  ASSERT_NE(back->GetDataFile(), nullptr);
  EXPECT_EQ(back->GetDataFile()->GetPath().GetPosixPath(), (fRoot / "Sales.ZkD").string());

  // Another root element, or no XML at all, reads nothing.
  std::ofstream(fRoot / "other.ZkLink") << "<preferences structure_file=\"file:///x.ZkB\"/>";
  Ref<mosa::VFile> other(File("other.ZkLink"));
  Ref<VDatabaseStartupParameters> untouched(new VDatabaseStartupParameters());
  EXPECT_FALSE(ReadDatabaseLinkFile(other.Get(), *untouched));
  Ref<mosa::VValueBag> bag(ReadDatabaseLinkBag(other.Get()));
  EXPECT_TRUE(bag->IsEmpty());
}

TEST_F(StartupParametersTest, LoginsNeverReachABag) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(File("Sales.ZkB"));
  p->SetStructureFile(structure.Get());
  p->SetCredentials(mosa::VString("Ann"), mosa::VString("s3cret"), mosa::VString("0123456789abcdef"));
  ASSERT_TRUE(p->RememberLogin());
  mosa::VValueBag bag;
  p->SaveToBag(bag);
  EXPECT_EQ(Text(bag, "user_name"), "Ann");
  EXPECT_FALSE(Has(bag, "password"));
  EXPECT_FALSE(Has(bag, "md5_password"));
  Ref<mosa::VFile> link(File("Sales.ZkLink"));
  ASSERT_TRUE(WriteDatabaseLinkFile(*p, link.Get()));
  EXPECT_EQ(ReadAll(fRoot / "Sales.ZkLink").find("s3cret"), std::string::npos);

  // The login lives in the per-user file, mode 0600, keyed by the database.
  const std::string file = VRememberedLogins::GetFilePath();
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(ReadAll(file).find("s3cret"), std::string::npos);
  Ref<VDatabaseStartupParameters> again(new VDatabaseStartupParameters());
  again->SetStructureFile(structure.Get());
  ASSERT_TRUE(again->LoadRememberedLogin());
  mosa::VString user, password, md5;
  again->GetCredentials(user, password, md5);
  EXPECT_EQ(user.ToUTF8(), "Ann");
  EXPECT_EQ(password.ToUTF8(), "s3cret");
  Ref<VDatabaseStartupParameters> elsewhere(new VDatabaseStartupParameters());
  Ref<mosa::VFile> otherStructure(File("Other.ZkB"));
  elsewhere->SetStructureFile(otherStructure.Get());
  EXPECT_FALSE(elsewhere->LoadRememberedLogin());

  // Forgetting removes it.
  again->SetCredentials(mosa::VString(), mosa::VString(), mosa::VString());
  ASSERT_TRUE(again->RememberLogin());
  EXPECT_FALSE(p->LoadRememberedLogin());
}

TEST_F(StartupParametersTest, OldPasswordLogsInADigestNever) {
  mosa::VValueBag old;
  old.SetString("user_name", mosa::VString("Ann"));
  old.SetString("password", mosa::VString("pw"));
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  EXPECT_TRUE(p->LoadCredentialsFromBag(&old));
  mosa::VString user, password, md5;
  p->GetCredentials(user, password, md5);
  EXPECT_EQ(password.ToUTF8(), "pw");

  mosa::VValueBag digestOnly;
  digestOnly.SetString("md5_password", mosa::VString("0123456789abcdef"));
  Ref<VDatabaseStartupParameters> q(new VDatabaseStartupParameters());
  EXPECT_FALSE(q->LoadCredentialsFromBag(&digestOnly));
  q->LoadFromBag(digestOnly);
  q->GetCredentials(user, password, md5);
  EXPECT_TRUE(user.IsEmpty());
  EXPECT_TRUE(password.IsEmpty());
  EXPECT_TRUE(md5.IsEmpty());
}

TEST_F(StartupParametersTest, CloneForReopen) {
  Ref<VDatabaseStartupParameters> none(new VDatabaseStartupParameters());
  EXPECT_EQ(none->CloneForReopen(), nullptr);
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(File("Sales.ZkB"));
  p->SetStructureFile(structure.Get());
  p->fCreateStructureFile = true;
  p->fOpenTools = true;
  p->SetStructureOpeningMode(kOpeningModeCompiled);
  Ref<VDatabaseStartupParameters> copy(p->CloneForReopen());
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->GetStructureFile(), structure.Get());
  EXPECT_FALSE(copy->fCreateStructureFile);
  EXPECT_FALSE(copy->fOpenTools);
  EXPECT_EQ(copy->GetStructureOpeningMode(), kOpeningModeCompiled);
}

// Link documents: a login written with "remember" leaves the link without any password or
// digest and goes to the per-user file; a link that held them loses them when it is updated; a
// link holding only a digest, read as a document, logs no one in.
TEST_F(StartupParametersTest, LinkFilesNeverHoldAPasswordOrADigest) {
  Ref<VDatabaseStartupParameters> p(new VDatabaseStartupParameters());
  Ref<mosa::VFile> structure(File("Sales.ZkB"));
  p->SetStructureFile(structure.Get());
  p->SetCredentials(mosa::VString("Ann"), mosa::VString("s3cret"), mosa::VString("0123456789abcdef"));
  Ref<mosa::VFile> link(File("Sales.ZkLink"));
  ASSERT_TRUE(WriteDatabaseLinkFile(*p, link.Get(), true));
  const std::string xml = ReadAll(fRoot / "Sales.ZkLink");
  EXPECT_NE(xml.find("Ann"), std::string::npos);
  for (const char* secret : {"password", "md5_password", "s3cret", "0123456789abcdef"})
    EXPECT_EQ(xml.find(secret), std::string::npos) << secret;
  struct stat st {};
  ASSERT_EQ(stat(VRememberedLogins::GetFilePath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadAll(VRememberedLogins::GetFilePath()).find("0123456789abcdef"), std::string::npos);
  // Read back as a document, the login comes from the per-user file only.
  Ref<VDatabaseStartupParameters> read(new VDatabaseStartupParameters());
  ASSERT_TRUE(ReadDatabasePath(link->GetPath(), *read));
  mosa::VString user, password, md5;
  read->GetCredentials(user, password, md5);
  EXPECT_EQ(user.ToUTF8(), "Ann");
  EXPECT_TRUE(password.IsEmpty());
  ASSERT_TRUE(read->LoadRememberedLogin());
  read->GetCredentials(user, password, md5);
  EXPECT_EQ(password.ToUTF8(), "s3cret");
  EXPECT_TRUE(md5.IsEmpty());

  // An older link with both secrets and a key of its own: updating keeps the key, not the secrets.
  std::ofstream(fRoot / "old.zklink") << "<?xml version=\"1.0\"?><database_shortcut user_name=\"Bob\" "
                                         "password=\"pw\" md5_password=\"feed\" custom_key=\"kept\"/>";
  Ref<mosa::VFile> old(File("old.zklink"));
  Ref<VDatabaseStartupParameters> q(new VDatabaseStartupParameters());
  ASSERT_TRUE(ReadDatabaseLinkFile(old.Get(), *q));
  q->SetStructureFile(structure.Get());
  ASSERT_TRUE(UpdateDatabaseLinkFile(*q, old.Get()));
  const std::string updated = ReadAll(fRoot / "old.zklink");
  EXPECT_NE(updated.find("custom_key"), std::string::npos);
  EXPECT_NE(updated.find("Sales.ZkB"), std::string::npos);
  EXPECT_EQ(updated.find("password"), std::string::npos);
  EXPECT_EQ(updated.find("feed"), std::string::npos);

  // A link document holding only a digest opens its database with no login at all.
  std::ofstream(fRoot / "digest.ZkLink") << "<?xml version=\"1.0\"?><database_shortcut md5_password=\"feed\" "
                                            "structure_file=\"file://" + (fRoot / "Digest.ZkB").string() + "\"/>";
  Ref<VDatabaseStartupParameters> digest(new VDatabaseStartupParameters());
  ASSERT_TRUE(ReadDatabasePath(mosa::VFilePath((fRoot / "digest.ZkLink").string()), *digest));
  ASSERT_NE(digest->GetStructureFile(), nullptr);
  digest->GetCredentials(user, password, md5);
  EXPECT_TRUE(user.IsEmpty());
  EXPECT_TRUE(password.IsEmpty());
  EXPECT_TRUE(md5.IsEmpty());
  EXPECT_FALSE(digest->LoadRememberedLogin());
}

}  // namespace
