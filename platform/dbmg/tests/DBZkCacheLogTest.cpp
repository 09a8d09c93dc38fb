// The cache log's file and state, and the shared cache settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/dbmg/tests/DBZkQueryFixture.h"

namespace dbmg::test {
namespace {

std::string ReadCacheLogText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(DBZkCacheLog, StartsWithTheHeaderAndStops) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("zk_cachelog_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  Ref<CDBZkManager> other(CDBZkManager::New());
  mosa::VValueBag* header = new mosa::VValueBag();
  header->SetLong("mem_stats_level", 3);
  ASSERT_EQ(mgr->StartCacheLog(folder.string(), "CacheLog_X", header), VE_OK);
  header->Release();
  EXPECT_TRUE(other->IsCacheLogRunning());  // one cache for the program
  EXPECT_EQ(mgr->GetCacheLogPath(), (folder / "CacheLog_X.txt").string());
  mgr->FlushCache(true);
  mgr->StopCacheLog();
  EXPECT_FALSE(mgr->IsCacheLogRunning());
  const std::string text = ReadCacheLogText((folder / "CacheLog_X.txt").string());
  EXPECT_NE(text.find("mem_stats_level"), std::string::npos);
  EXPECT_NE(text.find("flush\t"), std::string::npos);

  // A folder that does not exist: nothing runs.
  EXPECT_NE(mgr->StartCacheLog((folder / "missing").string(), "CacheLog_Y", nullptr), VE_OK);
  EXPECT_FALSE(mgr->IsCacheLogRunning());
  std::filesystem::remove_all(folder);
}

TEST(DBZkCacheLog, SharedSettings) {
  Ref<CDBZkManager> mgr(CDBZkManager::New());
  Ref<CDBZkManager> other(CDBZkManager::New());
  const int64_t saved = mgr->GetMinimumSizeToFree();
  mgr->SetMinimumSizeToFree(5000000);
  EXPECT_EQ(other->GetMinimumSizeToFree(), 5000000);
  mgr->SetMinimumSizeToFree(saved);
  int32_t previous = -1;
  mgr->SetManagerOption(7, &previous);
  mgr->SetManagerOption(previous, &previous);
  EXPECT_EQ(previous, 7);
}

}  // namespace
}  // namespace dbmg::test
