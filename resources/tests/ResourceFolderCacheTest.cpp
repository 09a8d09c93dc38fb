// The server's resource-folder cache: pack names, the listing, stamps, rebuilds and packs read
// back into a folder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/base/files/VPath.h"
#include "core/base/streams/VFileFolderStream.h"
#include "core/base/strings/VUniString.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/files/ColonPath.h"
#include "resources/cache/ResourceFolderCache.h"
#include "server/clientserver/session/FileRequests.h"
#include "tools/testsupport/ProgramPaths.h"

namespace {

namespace fs = std::filesystem;

void CacheTestWrite(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
std::string CacheTestRead(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ResourceFolderCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = std::string(ZK_TEST_BINARY_DIR) + "/rescache-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    char resolved[PATH_MAX];
    ASSERT_NE(::realpath(pattern.c_str(), resolved), nullptr);
    dir_ = resolved;
    sync_ = dir_ + "/Resources";
    cache_ = sync_ + "/Cache";
    fs::create_directories(sync_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  VCacheEntryLists Listing() {
    VCacheEntryLists lists;
    std::unique_ptr<VClientServerCache> c = OpenResourceFolderCache(cache_);
    if (c != nullptr) ReadResourceFolderCache(*c, lists, &folders_);
    return lists;
  }
  static std::string At(const std::vector<mosa::VString>& v, size_t i) { return i < v.size() ? v[i].ToUTF8() : "?"; }
  std::string ArchiveOf(const VCacheEntryLists& l, const std::string& name) {
    long i = l.Find(mosa::VString(name.c_str()));
    return i < 0 ? "" : At(l.archiveNames, size_t(i));
  }
  std::string StampOf(const VCacheEntryLists& l, const std::string& name) {
    long i = l.Find(mosa::VString(name.c_str()));
    return i < 0 ? "" : At(l.contents, size_t(i));
  }
  std::string dir_, sync_, cache_;
  std::vector<VXmlCSCacheDirectoryNode> folders_;
};

TEST_F(ResourceFolderCacheTest, CacheFolderKinds) {
  const std::pair<int32_t, int32_t> kinds[] = {{20, 21}, {22, 23}, {24, 25}, {30, 31}, {32, 33}, {40, 41}, {41, 0}, {1, 0}};
  for (auto [kind, cache] : kinds) EXPECT_EQ(GetCacheFolderKind(kind), cache) << kind;
}

TEST_F(ResourceFolderCacheTest, PacksAreNamedFromTheItemsAndListed) {
  CacheTestWrite(sync_ + "/Logo.png", "png");
  CacheTestWrite(sync_ + "/Logo.jpg", "jpg");
  fs::create_directories(sync_ + "/..hidden");  // a dot name is hidden: not packed
  fs::create_directories(sync_ + "/Pictures/Deep/Empty");
  CacheTestWrite(sync_ + "/Pictures/a.txt", "a");
  // Not recursive: no folder entries.
  EXPECT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  Listing();
  EXPECT_TRUE(folders_.empty());
  EXPECT_EQ(CacheTestRead(cache_ + "/Cache.xml").find("<Folder"), std::string::npos);
  EXPECT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, true));
  folders_.clear();
  VCacheEntryLists l = Listing();
  ASSERT_EQ(l.Count(), 3u);
  // Files go from the last to the first: Logo.png first.
  EXPECT_EQ(ArchiveOf(l, "Logo.png"), "Logo.zkarchive");
  EXPECT_EQ(ArchiveOf(l, "Logo.jpg"), "Logo_1.zkarchive");
  EXPECT_EQ(ArchiveOf(l, "Pictures"), "Pictures.zkarchive");
  EXPECT_EQ(At(l.types, size_t(l.Find("Pictures"))), "Folder");
  EXPECT_TRUE(fs::exists(cache_ + "/Logo_1.zkarchive"));
  ASSERT_EQ(folders_.size(), 1u);
  EXPECT_EQ(folders_[0].fPath.ToUTF8(), "/Pictures/Deep/Empty");
  const std::string xml = CacheTestRead(cache_ + "/Cache.xml");
  EXPECT_NE(xml.find("CacheFiles"), std::string::npos);
  EXPECT_NE(xml.find("<version>11</version>"), std::string::npos);
  EXPECT_LT(xml.find("<File"), xml.find("<version>"));
  EXPECT_LT(xml.find("<version>"), xml.find("<Folder"));

  // A name beginning with dots loses them in the pack name (a file here, at the top).
  Listing();
  VCacheEntryLists prev, next;
  CacheTestWrite(sync_ + "/x..conf.txt", "c");
  fs::create_directories(dir_ + "/c2");
  CacheTestWrite(sync_ + "/x", "");
  EXPECT_EQ(PackResourceItem(true, dir_ + "/c2", sync_ + "/x..conf.txt", sync_, mosa::VString("1"), prev, next, nullptr), 0);
  EXPECT_EQ(At(next.archiveNames, 0), "x..conf.zkarchive");
  fs::create_directories(dir_ + "/dots");
  CacheTestWrite(dir_ + "/dots/..rc", "r");
  EXPECT_EQ(PackResourceItem(true, dir_ + "/c2", dir_ + "/dots/..rc", dir_ + "/dots", mosa::VString("1"), prev, next, nullptr), 0);
  EXPECT_EQ(At(next.archiveNames, 1), ".zkarchive");
  CacheTestWrite(dir_ + "/dots/...name.txt", "r");
  EXPECT_EQ(PackResourceItem(true, dir_ + "/c2", dir_ + "/dots/...name.txt", dir_ + "/dots", mosa::VString("1"), prev, next, nullptr), 0);
  EXPECT_EQ(At(next.archiveNames, 2), "name.zkarchive");
}

TEST_F(ResourceFolderCacheTest, RebuildsKeepRemoveAndRenamePacks) {
  // Empty or missing: no cache folder.
  EXPECT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  EXPECT_FALSE(fs::exists(cache_));
  EXPECT_TRUE(BuildResourceFolderCacheAt(dir_ + "/none", dir_ + "/none/Cache", false));
  EXPECT_FALSE(fs::exists(dir_ + "/none"));

  CacheTestWrite(sync_ + "/a.txt", "a");
  fs::create_directories(sync_ + "/Dir/Sub");
  CacheTestWrite(sync_ + "/Dir/top.txt", "t");
  CacheTestWrite(sync_ + "/Dir/Sub/deep.txt", "d");
  ASSERT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  const std::string xml = CacheTestRead(cache_ + "/Cache.xml");
  struct stat before {};
  ASSERT_EQ(stat((cache_ + "/Cache.xml").c_str(), &before), 0);
  ::usleep(20000);
  // Unchanged: the listing is not rewritten.
  ASSERT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  struct stat after {};
  ASSERT_EQ(stat((cache_ + "/Cache.xml").c_str(), &after), 0);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  EXPECT_EQ(CacheTestRead(cache_ + "/Cache.xml"), xml);

  // A file deep inside changes the folder's stamp only when recursive.
  const std::string flat = FolderCacheStamp(sync_ + "/Dir", false).ToUTF8();
  const std::string deep = FolderCacheStamp(sync_ + "/Dir", true).ToUTF8();
  CacheTestWrite(sync_ + "/Dir/Sub/deep.txt", "longer now");
  EXPECT_EQ(FolderCacheStamp(sync_ + "/Dir", false).ToUTF8(), flat);
  EXPECT_NE(FolderCacheStamp(sync_ + "/Dir", true).ToUTF8(), deep);
  CacheTestWrite(sync_ + "/Dir/top.txt", "longer top");
  EXPECT_NE(FolderCacheStamp(sync_ + "/Dir", false).ToUTF8(), flat);

  // Renaming an item: new entry and pack, the old pack deleted; removal drops entry and pack.
  fs::rename(sync_ + "/a.txt", sync_ + "/b.txt");
  ASSERT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  VCacheEntryLists l = Listing();
  EXPECT_EQ(ArchiveOf(l, "a.txt"), "");
  EXPECT_EQ(ArchiveOf(l, "b.txt"), "b.zkarchive");
  EXPECT_FALSE(fs::exists(cache_ + "/a.zkarchive"));
  EXPECT_TRUE(fs::exists(cache_ + "/b.zkarchive"));
  // A stray file in the cache folder goes; a link there is removed, not followed.
  CacheTestWrite(dir_ + "/outside", "keep");
  fs::create_symlink(dir_ + "/outside", cache_ + "/stray.zkarchive");
  ASSERT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  EXPECT_FALSE(fs::exists(fs::symlink_status(cache_ + "/stray.zkarchive")));
  EXPECT_EQ(CacheTestRead(dir_ + "/outside"), "keep");

  // Another version: the cache folder is emptied and everything packed again.
  std::string old = CacheTestRead(cache_ + "/Cache.xml");
  old.replace(old.find("<version>11</version>"), 21, "<version>10</version>");
  CacheTestWrite(cache_ + "/Cache.xml", old);
  CacheTestWrite(cache_ + "/extra.zkarchive", "x");
  ASSERT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  EXPECT_FALSE(fs::exists(cache_ + "/extra.zkarchive"));
  l = Listing();
  EXPECT_EQ(l.Count(), 2u);
  EXPECT_NE(CacheTestRead(cache_ + "/Cache.xml").find("<version>11</version>"), std::string::npos);

  // Everything removed: no cache folder.
  fs::remove_all(sync_ + "/Dir");
  fs::remove(sync_ + "/b.txt");
  ASSERT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, false));
  EXPECT_FALSE(fs::exists(cache_));
}

TEST_F(ResourceFolderCacheTest, APackUnpacksToTheSameFiles) {
  fs::create_directories(sync_ + "/Kit/In");
  CacheTestWrite(sync_ + "/Kit/In/data.bin", std::string(5000, 'q'));
  MacAppleDouble sidecar;
  sidecar.resourceFork = "RSRC";
  ASSERT_EQ(MacWriteSidecar(sync_ + "/Kit/In/data.bin", sidecar), 0);
  const auto mtime = fs::last_write_time(sync_ + "/Kit/In/data.bin");
  ASSERT_TRUE(BuildResourceFolderCacheAt(sync_, cache_, true));
  VCacheEntryLists l = Listing();
  ASSERT_EQ(ArchiveOf(l, "Kit"), "Kit.zkarchive");
  const std::string out = dir_ + "/Out";
  fs::create_directories(out);
  oldmosa::VFileFolderUnStream reader(true);
  std::string colon, outColon;
  ASSERT_EQ(MacPOSIXToColonPath(cache_ + "/Kit.zkarchive", false, &colon), 0);
  ASSERT_EQ(MacPOSIXToColonPath(out, true, &outColon), 0);
  oldmosa::VText archive, destination;
  oldmosa::SetPathUnits(archive, oldmosa::PathUTF8ToUnits(colon));
  oldmosa::SetPathUnits(destination, oldmosa::PathUTF8ToUnits(outColon));
  ASSERT_EQ(reader.SetArchiveFile(archive, true), 0);
  ASSERT_EQ(reader.SetDestinationFolder(destination), 0);
  ASSERT_EQ(reader.Expand(), 0);
  EXPECT_EQ(CacheTestRead(out + "/Kit/In/data.bin"), std::string(5000, 'q'));
  MacAppleDouble back;
  ASSERT_EQ(MacReadSidecar(out + "/Kit/In/data.bin", &back), 0);
  EXPECT_EQ(back.resourceFork, "RSRC");
  EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(fs::last_write_time(out + "/Kit/In/data.bin") - mtime).count(), 0);
}

class CacheTestFolders : public IServedFolders {
 public:
  explicit CacheTestFolders(std::string root) : root_(std::move(root)) {}
  std::string FolderPath(int32_t kind, bool) override {
    const std::string p = root_ + "/" + std::to_string(kind);
    return fs::is_directory(p) ? p : "";
  }
  bool HoldsCode(int32_t) override { return false; }
  bool IsAdministrator(mosa::IRefCountable*) override { return false; }

 private:
  std::string root_;
};

TEST_F(ResourceFolderCacheTest, PreparingBuildsOnceOrEveryTimeAndResourcesBuildsAreNeverWaitedFor) {
  CacheTestFolders folders(dir_);
  for (int kind : {20, 24, 40}) {
    fs::create_directories(dir_ + "/" + std::to_string(kind));
    CacheTestWrite(dir_ + "/" + std::to_string(kind) + "/a.txt", "a");
  }
  VResourceFolderCachePreparer preparer(folders);
  // Plug-ins: once per opening.
  EXPECT_EQ(preparer.Prepare(21), 0);
  EXPECT_TRUE(fs::exists(dir_ + "/20/Cache/a.zkarchive"));
  CacheTestWrite(dir_ + "/20/b.txt", "b");
  EXPECT_EQ(preparer.Prepare(21), 0);
  EXPECT_FALSE(fs::exists(dir_ + "/20/Cache/b.zkarchive"));
  // Extras: every time.
  EXPECT_EQ(preparer.Prepare(25), 0);
  CacheTestWrite(dir_ + "/24/b.txt", "b");
  EXPECT_EQ(preparer.Prepare(25), 0);
  EXPECT_TRUE(fs::exists(dir_ + "/24/Cache/b.zkarchive"));
  // Resources: busy while another build holds the lock.
  {
    std::lock_guard<std::mutex> other(preparer.ResourcesLock());
    EXPECT_EQ(preparer.Prepare(41), mosa::MakeVError(mosa::kCOMPONENT_MOSA, 5));
    EXPECT_FALSE(fs::exists(dir_ + "/40/Cache"));
  }
  EXPECT_EQ(preparer.Prepare(41), 0);
  EXPECT_TRUE(fs::exists(dir_ + "/40/Cache/a.zkarchive"));
  // A kind without cache and a missing folder: nothing.
  EXPECT_EQ(preparer.Prepare(42), 0);
  EXPECT_EQ(preparer.Prepare(33), 0);
}

}  // namespace
