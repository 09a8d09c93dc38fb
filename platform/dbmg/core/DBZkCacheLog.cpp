// The cache's shared settings and its log file.
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>

#include "platform/dbmg/core/DBZkEngine.h"

namespace dbmg {

namespace {

std::atomic<int64_t> gMinimumSizeToFree{1024 * 1024};
std::atomic<int32_t> gManagerOption{0};
std::atomic<int32_t> gManagerOption2{0};

std::mutex gCacheLogMutex;
std::ofstream gCacheLogFile;
std::string gCacheLogPath;

}  // namespace

int64_t CDBZkManager::GetMinimumSizeToFree() const { return gMinimumSizeToFree; }
void CDBZkManager::SetMinimumSizeToFree(int64_t bytes) { gMinimumSizeToFree = bytes < 0 ? 0 : bytes; }
int32_t CDBZkManager::GetManagerOption() const { return gManagerOption; }
void CDBZkManager::SetManagerOption(int32_t value, int32_t* previous) {
  const int32_t before = gManagerOption.exchange(value);
  if (previous != nullptr) *previous = before;
}
int32_t CDBZkManager::GetManagerOption2() const { return gManagerOption2; }
void CDBZkManager::SetManagerOption2(int32_t value) { gManagerOption2 = value; }

// The store writes through at once; a flush only records itself in a running log.
VError CDBZkManager::FlushCache(bool) {
  std::lock_guard<std::mutex> lock(gCacheLogMutex);
  if (gCacheLogFile.is_open()) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    gCacheLogFile << "flush\t" << now << "\tmin_to_free\t" << gMinimumSizeToFree.load() << '\n';
    gCacheLogFile.flush();
  }
  return VE_OK;
}

VError CDBZkManager::StartCacheLog(const std::string& folder, const std::string& name, const mosa::VValueBag* header) {
  std::lock_guard<std::mutex> lock(gCacheLogMutex);
  if (gCacheLogFile.is_open()) gCacheLogFile.close();
  gCacheLogPath.clear();
  const std::string path = folder + (folder.empty() || folder.back() == '/' ? "" : "/") + name + ".txt";
  gCacheLogFile.open(path, std::ios::out | std::ios::trunc);
  if (!gCacheLogFile.is_open()) return DBZkError(1009);
  gCacheLogPath = path;
  if (header != nullptr) {
    mosa::VString xml;
    header->DumpXML(xml, mosa::VString("cache_log"), true);
    gCacheLogFile << xml.ToUTF8() << '\n';
  }
  gCacheLogFile.flush();
  return VE_OK;
}

void CDBZkManager::StopCacheLog() {
  std::lock_guard<std::mutex> lock(gCacheLogMutex);
  if (gCacheLogFile.is_open()) gCacheLogFile.close();
  gCacheLogPath.clear();
}

bool CDBZkManager::IsCacheLogRunning() const {
  std::lock_guard<std::mutex> lock(gCacheLogMutex);
  return gCacheLogFile.is_open();
}

std::string CDBZkManager::GetCacheLogPath() const {
  std::lock_guard<std::mutex> lock(gCacheLogMutex);
  return gCacheLogPath;
}

}  // namespace dbmg
