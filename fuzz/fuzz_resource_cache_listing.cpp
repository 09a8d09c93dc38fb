// Listings of a resource-folder cache ("Cache.xml") read back: the input is the file; it is
// opened (version check, deletion of other versions), its pack and folder entries read, and
// written again into a second listing.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "resources/cache/ResourceFolderCache.h"

namespace {

namespace fs = std::filesystem;

std::string ListingFolder(const char* name) {
  static const std::string base = [] {
    char dir[] = "/tmp/zk-fuzz-cache-XXXXXX";
    return std::string(mkdtemp(dir) != nullptr ? dir : "/tmp");
  }();
  const std::string folder = base + "/" + name;
  fs::create_directories(folder);
  return folder;
}

void ReadListing(const std::string& bytes) {
  const std::string folder = ListingFolder("in");
  std::ofstream(folder + "/Cache.xml", std::ios::binary | std::ios::trunc) << bytes;
  std::unique_ptr<VClientServerCache> cache = OpenResourceFolderCache(folder);
  if (cache == nullptr) return;
  VCacheEntryLists lists;
  std::vector<VXmlCSCacheDirectoryNode> folders;
  ReadResourceFolderCache(*cache, lists, &folders);
  for (size_t i = 0; i < lists.Count(); ++i) lists.Find(lists.names[i]);
  std::unique_ptr<VClientServerCache> again = OpenResourceFolderCache(ListingFolder("out"));
  if (again == nullptr) return;
  WriteResourceFolderCache(*again, lists, &folders);
  again->Save();
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  const std::string sync = ListingFolder("seed");
  fs::create_directories(sync + "/Kit/Empty");
  std::ofstream(sync + "/Logo.png") << "png";
  std::ofstream(sync + "/Logo.jpg") << "jpg";
  BuildResourceFolderCacheAt(sync, sync + "/Cache", true);
  std::ifstream in(sync + "/Cache.xml", std::ios::binary);
  const std::string built((std::istreambuf_iterator<char>(in)), {});
  seeds.push_back({"built", zkfuzz::Bytes(built.begin(), built.end())});
  std::string old = built;
  if (size_t at = old.find("<version>11</version>"); at != std::string::npos) old.replace(at, 21, "<version>10</version>");
  seeds.push_back({"version-10", zkfuzz::Bytes(old.begin(), old.end())});
  const std::string hand =
      "<?xml version=\"1.0\"?><CacheFiles><File><ArchiveName>a.zkarchive</ArchiveName><Name>a</Name><Type>File"
      "</Type><Contents>1</Contents></File><version>11</version><Folder><Path>/x</Path><Creation>-1</Creation>"
      "<Modification>99999999999999999999</Modification></Folder></CacheFiles>";
  seeds.push_back({"hand", zkfuzz::Bytes(hand.begin(), hand.end())});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ReadListing(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
