// Log file settings over a database whose engine base has a data file and, at times, a journal.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data/backup/LogFileSettings.h"
#include "database/VZkDatabase.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VValueBag.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

using namespace zkbackup;

class EngineDatabase : public oldmosa::VZkDatabase {
 public:
  explicit EngineDatabase(dbmg::CDBZkBase* base) : VZkDatabase(false), fBase(base) {}
  dbmg::CDBZkBase* GetEngineBase() override { return fBase; }
  void GetName(mosa::VString& out, bool) override { out = mosa::VString("test"); }
  void GetReferenceName(mosa::VString& out) override { out = mosa::VString("test"); }

 private:
  dbmg::CDBZkBase* fBase;
};

struct LogFile : ::testing::Test {
  std::string dir;
  mosa::VRefPtr<dbmg::CDBZkManager> mgr{dbmg::CDBZkManager::New()};
  mosa::VRefPtr<dbmg::CDBZkBase> base;
  mosa::VRefPtr<EngineDatabase> db;

  void SetUp() override {
    std::string tmpl = std::string(ZK_TEST_BINARY_DIR) + "/logfileXXXXXX";
    ASSERT_NE(nullptr, mkdtemp(tmpl.data()));
    dir = tmpl;
    dbmg::VError err = mosa::VE_OK;
    base = mosa::VRefPtr<dbmg::CDBZkBase>(mgr->CreateBase(dir + "/s.ZkB", 0, nullptr, &err));
    ASSERT_TRUE(base);
    ASSERT_EQ(mosa::VE_OK, base->CreateData(dir + "/s.ZkD", 0));
    db = mosa::VRefPtr<EngineDatabase>(new EngineDatabase(base.Get()));
  }
  void TearDown() override {
    db = mosa::VRefPtr<EngineDatabase>();
    base = mosa::VRefPtr<dbmg::CDBZkBase>();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string Next() {
    mosa::VString p;
    return GetNextLogFilePath(db.Get(), p) ? p.ToUTF8() : "<none>";
  }
  std::string Shown() {
    mosa::VString p;
    GetLogFilePath(db.Get(), p);
    return p.ToUTF8();
  }
};

TEST_F(LogFile, SequenceNumberComesWithTheEnginesJournal) {
  int32_t n = -1;
  EXPECT_FALSE(GetLogSequenceNumber(db.Get(), &n));
  EXPECT_EQ(0, n);
  EXPECT_FALSE(GetLogSequenceNumber(db.Get()));
  ASSERT_EQ(mosa::VE_OK, base->OpenJournal(dir + "/a.journal"));
  EXPECT_TRUE(GetLogSequenceNumber(db.Get(), &n));
  EXPECT_EQ(1, n);
}

TEST_F(LogFile, SelectingTheNextLogFile) {
  const std::string current = dir + "/a.journal";
  ASSERT_EQ(mosa::VE_OK, base->OpenJournal(current));
  EXPECT_EQ(current, Shown());
  // The current log file again, nothing pending: nothing stored.
  SelectNextLogFile(db.Get(), mosa::VString(current.c_str()));
  EXPECT_EQ("<none>", Next());
  mosa::VRefPtr<mosa::VValueBag> props(base->RetainDataExtraProperties());
  ASSERT_TRUE(props);
  EXPECT_FALSE(props->GetUniqueElement("journal_file")->AttributeExists("next_filepath"));
  // Another one is pending and shown in place of the current one.
  SelectNextLogFile(db.Get(), mosa::VString((dir + "/b.journal").c_str()));
  EXPECT_EQ(dir + "/b.journal", Next());
  EXPECT_EQ(dir + "/b.journal", Shown());
  // The current one again while another is pending replaces it.
  SelectNextLogFile(db.Get(), mosa::VString(current.c_str()));
  EXPECT_EQ(current, Next());
  // Empty: nothing pending; the sequence number stays.
  SelectNextLogFile(db.Get(), mosa::VString());
  EXPECT_EQ("<none>", Next());
  EXPECT_TRUE(GetLogSequenceNumber(db.Get()));
  EXPECT_EQ(current, Shown());
}

TEST_F(LogFile, DisablingStopsTheJournalAndTheSetting) {
  ASSERT_EQ(mosa::VE_OK, base->OpenJournal(dir + "/a.journal"));
  db->SetJournalEnabled(true);
  EXPECT_EQ(mosa::VE_OK, DisableLogFile(db.Get()));
  EXPECT_FALSE(db->IsJournalEnabled());
  EXPECT_FALSE(base->IsJournalOpen());
  EXPECT_EQ("", Shown());
  // The engine's error comes back: a base without data cannot change its journal.
  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<dbmg::CDBZkBase> bare(mgr->CreateBase(dir + "/t.ZkB", 0, nullptr, &err));
  ASSERT_TRUE(bare);
  mosa::VRefPtr<EngineDatabase> other(new EngineDatabase(bare.Get()));
  EXPECT_EQ(dbmg::DBZkError(dbmg::kErrNoData), DisableLogFile(other.Get()));
  EXPECT_FALSE(other->IsJournalEnabled());
  EXPECT_TRUE(GetAutomaticBackupStrategy());
}

}  // namespace
