// Folder archives: trees round-trip through every layer and codec; hostile names and links
// are refused before anything is written; failures and cancels are never success.
#include "core/base/streams/VFileFolderStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/base/files/VFile.h"
#include "core/base/streams/BlockCompressor.h"
#include "core/base/streams/VCompressStream.h"
#include "core/base/tests/FileTestSupport.h"
#include "language/commands/data/codecs/BlockCodecService.h"
#include "platform/mac/files/AppleDouble.h"

using namespace oldmosa;
namespace fs = std::filesystem;

namespace {

constexpr const char* kUnicodeName = "\xC3\xBCn\xC3\xAF\xE2\x80\x94\xE5\x90\x8D\xE5\x89\x8D.txt";  // ünï—名前.txt

class VFileFolderStreamTest : public FileClassTest {
 protected:
  void SetUp() override {
    FileClassTest::SetUp();
    InstallBlockCodecService();
  }
  void TearDown() override {
    SetBlockCompressor(nullptr);
    FileClassTest::TearDown();
  }

  static std::string Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(rng());
    return s;
  }
  static std::string Words(size_t n) {
    static const char kText[] = "record field table of the query 42 ";
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = kText[(i * 7 / 3) % (sizeof kText - 1)];
    return s;
  }

  // src/Res with nested folders, an empty file, binary and text content, a UTF-8 name,
  // a file with a resource fork and Mac type and creator, and ".DS_Store" files.
  void MakeSourceTree() {
    fs::create_directories(Path("src/Res/Sub/Deeper"));
    WriteFile(Path("src/Res/a.txt"), "hello\n");
    WriteFile(Path("src/Res/empty"), "");
    WriteFile(Path("src/Res/.DS_Store"), "junk");
    WriteFile(Path("src/Res/Sub/.DS_Store"), "junk");
    WriteFile(Path("src/Res/Sub/bin.dat"), Random(150000, 7));
    WriteFile(Path("src/Res/Sub/Deeper/") + kUnicodeName, Words(70000));
    WriteFile(Path("src/Res/forked.rsrc"), "data fork");
    MacAppleDouble sidecar;
    sidecar.hasFinderInfo = true;
    const uint8_t typeCreator[8] = {'r', 's', 'r', 'c', 'R', 'S', 'E', 'D'};
    std::memcpy(sidecar.finderInfo, typeCreator, 8);
    sidecar.resourceFork = Random(5000, 9);
    ASSERT_EQ(MacWriteSidecar(Path("src/Res/forked.rsrc"), sidecar), noErr);
  }

  // Relative path -> content of every file and folder below root (links not followed);
  // resource forks and type/creator from the sidecars as extra keys.
  static std::map<std::string, std::string> Snapshot(const std::string& root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      std::string rel = fs::relative(it->path(), root).string();
      std::string name = it->path().filename().string();
      if (MacIsSidecarName(name)) continue;
      if (it->is_symlink()) {
        out[rel] = "link";
      } else if (it->is_directory()) {
        out[rel + "/"] = "";
      } else {
        out[rel] = ReadFile(it->path().string());
        MacAppleDouble sidecar;
        if (MacReadSidecar(it->path().string(), &sidecar) == noErr && !sidecar.resourceFork.empty()) {
          out[rel + "#rsrc"] = sidecar.resourceFork;
          out[rel + "#info"] = std::string(reinterpret_cast<const char*>(sidecar.finderInfo), 8);
        }
      }
    }
    return out;
  }

  struct RawEntry {
    std::u16string name;
    std::string data;
  };
  // An uncompressed archive written by hand (byte-reversed when asked), for names and
  // header values that the writer never makes.
  void WriteRawArchive(const std::string& name, const std::vector<RawEntry>& entries, bool reversed,
                       int32_t version = 2, int32_t count = -1, int32_t redundancy = 0) {
    VFile file(Colon(name), 0, 0);
    VFileStreamCutter cutter(&file, 0);
    VCompressStream header(&cutter, 0, true);
    if (reversed) {
      cutter.SetByteOrders(-1, -2);
      header.SetByteOrders(-1, -2);
    }
    ASSERT_EQ(header.OpenWriting(), 0);
    header.PutLong(int32_t(kFolderArchiveMagic));
    header.PutLong(version);
    header.PutByte(0);
    header.PutLong(redundancy);
    header.PutLong(0);
    header.PutLong(count >= 0 ? count : int32_t(entries.size()));
    for (const RawEntry& e : entries) {
      VText t;
      SetPathUnits(t, e.name);
      t.WriteToStream(&header, 0);
      header.PutLong('ttxt');
      header.PutLong('TEXT');
      header.PutLong(int32_t(e.data.size()));
      header.PutLong(0);
    }
    ASSERT_EQ(header.CloseWriting(true), 0);
    ASSERT_EQ(cutter.OpenWriting(), 0);
    for (const RawEntry& e : entries) {
      cutter.PutLong(int32_t(kFolderEntryMarker));
      cutter.PutData(e.data.data(), int32_t(e.data.size()));
    }
    ASSERT_EQ(cutter.CloseWriting(true), 0);
  }

  VError Expand(const std::string& archive, const std::string& destination, VFileFolderUnStream* reader = nullptr) {
    VFileFolderUnStream local(true);
    VFileFolderUnStream& r = reader != nullptr ? *reader : local;
    EXPECT_EQ(r.SetArchiveFile(Colon(archive), true), 0);
    VText dest = Colon(destination);
    EXPECT_EQ(r.SetDestinationFolder(dest), 0);
    return r.Expand();
  }
};

std::map<std::string, std::string> WithPrefix(const std::map<std::string, std::string>& in, const std::string& prefix) {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : in) out[prefix + k] = v;
  return out;
}

TEST_F(VFileFolderStreamTest, TreeRoundTripsThroughEveryLayerAndCodec) {
  MakeSourceTree();
  std::map<std::string, std::string> expected = Snapshot(Path("src/Res"));
  expected.erase(".DS_Store");
  expected.erase("Sub/.DS_Store");
  ASSERT_TRUE(expected.count("forked.rsrc#rsrc"));
  ASSERT_TRUE(expected.count(std::string("Sub/Deeper/") + kUnicodeName));
  expected = WithPrefix(expected, "Res/");
  expected["Res/"] = "";

  struct Case {
    int32_t mode;
    bool digests;
    int32_t redundancy, interlacing, partSize;
  } cases[] = {
      {0, false, 0, 0, 0},        {2, true, 0, 0, 0},          {1, false, 0, 0, 0},     {1, true, 4, 3, 0},
      {0, false, 2, 1, 50000},    {2, true, 0, 0, 4096},       {1, true, 3, 0, 30000},
  };
  int n = 0;
  uint64_t storedBytes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::string out = "out" + std::to_string(n) + ":";
    VFileFolderStream writer;
    ASSERT_EQ(writer.SetArchiveFile(Colon(out + "arch.sffv")), 0);
    writer.SetCompression(c.mode, c.digests);
    writer.SetRedundancy(c.redundancy);
    writer.SetInterlacing(c.interlacing);
    writer.SetPartSize(c.partSize);
    ASSERT_EQ(writer.AddFolder(Colon("src:Res:")), 0);
    ASSERT_EQ(writer.Write(), 0);
    VText first;
    writer.GetArchivePath(first);
    std::string firstPath = Utf8(first);
    if (c.partSize != 0) EXPECT_NE(firstPath.find("arch.part001.sffv"), std::string::npos);
    // The codecs really packed the text file (the random one does not pack).
    uint64_t archiveBytes = 0;
    for (const auto& entry : fs::directory_iterator(Path("out" + std::to_string(n)))) archiveBytes += entry.file_size();
    if (n == 0) storedBytes = archiveBytes;
    if (c.mode != 0 && c.redundancy == 0 && c.interlacing == 0) EXPECT_LT(archiveBytes + 30000, storedBytes);

    VFileFolderUnStream reader(true);
    ASSERT_EQ(reader.SetArchiveFile(first, true), 0);
    std::string destName = "dest" + std::to_string(n);
    VText dest = Colon(destName);
    ASSERT_EQ(reader.SetDestinationFolder(dest), 0);
    EXPECT_EQ(Utf8(dest).back(), ':');
    ASSERT_EQ(reader.Expand(), 0);
    EXPECT_EQ(Snapshot(Path(destName)), expected);
    ++n;
  }
}

TEST_F(VFileFolderStreamTest, NamesFromBaseFolderRootsAndSingleFiles) {
  fs::create_directories(Path("HD/Data/Sub"));
  WriteFile(Path("HD/Data/Sub/A"), "a");
  WriteFile(Path("HD/Data/B"), "b");
  VFileFolderStream writer;
  writer.SetBaseFolder(Colon("HD:Data"));
  EXPECT_EQ(writer.EntryName(PathUTF8ToUnits(colonDir_ + "HD:Data:Sub:A")), u"./Sub/A");
  VFileFolderStream rooted;
  rooted.AddFolder(Colon("HD:Data:Sub:"));
  EXPECT_EQ(rooted.EntryName(PathUTF8ToUnits(colonDir_ + "HD:Data:Sub:A")), u"./Sub/A");
  EXPECT_EQ(rooted.EntryName(PathUTF8ToUnits(colonDir_ + "HD:Data:B")), u"./B");

  ASSERT_EQ(writer.SetArchiveFile(Colon("arch")), 0);
  ASSERT_EQ(writer.AddFile(Colon("HD:Data:Sub:A")), 0);
  ASSERT_EQ(writer.AddFile(Colon("HD:Data:B")), 0);
  EXPECT_EQ(writer.AddFile(Colon("HD:Data:none")), kErrNothing);
  ASSERT_EQ(writer.Write(), 0);
  ASSERT_EQ(Expand("arch", "Dest"), 0);
  EXPECT_EQ(ReadFile(Path("Dest/Sub/A")), "a");
  EXPECT_EQ(ReadFile(Path("Dest/B")), "b");
}

TEST_F(VFileFolderStreamTest, ByteReversedArchiveIsRead) {
  const std::string big = Random(40000, 3);
  WriteRawArchive("rev", {{u"./x/one", "first"}, {u"./two::tag", big}, {u"./x/empty", ""}}, true);
  std::string bytes = ReadFile(Path("rev"));
  ASSERT_EQ(bytes.substr(12, 4), std::string("Comp"));  // the writer's big-endian order
  VFileFolderUnStream reader(true);
  ASSERT_EQ(Expand("rev", "dest", &reader), 0);
  EXPECT_EQ(ReadFile(Path("dest/x/one")), "first");
  EXPECT_EQ(ReadFile(Path("dest/two")), big);
  EXPECT_TRUE(Exists(Path("dest/x/empty")));
  EXPECT_EQ(reader.GetEntryCount(), 3);
}

TEST_F(VFileFolderStreamTest, HostileNamesRefuseTheWholeArchive) {
  const std::u16string longName = u"./" + std::u16string(256, u'n');
  const std::u16string cases[] = {
      u"/etc/x", u"../x", u"./a/../../x", u"::x", u"./::x", u"./a/./b", u"./", u"./a//b", u"./a/", u"a/b",
      u"Disk/etc/x", u"./a:b", u"x./y", std::u16string(u"./a\0b", 5), longName, u"./:::tag", u"",
  };
  for (const std::u16string& bad : cases) {
    SCOPED_TRACE(PathUnitsToUTF8(bad));
    fs::remove_all(Path("dest"));
    WriteRawArchive("hostile", {{u"./good", "fine"}, {bad, "evil"}}, false);
    VFileFolderUnStream reader(true);
    EXPECT_EQ(Expand("hostile", "dest", &reader), kErrBadData);
    EXPECT_GE(reader.GetErrors().Count(), 1);
    EXPECT_TRUE(fs::is_empty(Path("dest")));  // not even the good entry before it
    EXPECT_FALSE(Exists(Path("x")));
    EXPECT_FALSE(Exists(Path("b")));
  }
  // A long name is a name like any other (247 bytes leave room for the sidecar's temporary name).
  fs::remove_all(Path("dest"));
  WriteRawArchive("ok", {{u"./" + std::u16string(247, u'n'), "fine"}}, false);
  EXPECT_EQ(Expand("ok", "dest"), 0);
  EXPECT_EQ(ReadFile(Path("dest/" + std::string(247, 'n'))), "fine");
}

TEST_F(VFileFolderStreamTest, LinksBelowTheDestinationAreNotFollowed) {
  fs::create_directories(Path("outside"));
  fs::create_directories(Path("dest"));
  ASSERT_EQ(::symlink(Path("outside").c_str(), Path("dest/link").c_str()), 0);
  WriteFile(Path("outside/target"), "keep");
  ASSERT_EQ(::symlink(Path("outside/target").c_str(), Path("dest/._f").c_str()), 0);
  for (const char16_t* name : {u"./link/x", u"./link/deeper/x", u"./f"}) {
    SCOPED_TRACE(PathUnitsToUTF8(name));
    WriteRawArchive("arch", {{name, "evil"}}, false);
    VFileFolderUnStream reader(true);
    EXPECT_EQ(Expand("arch", "dest", &reader), kErrBadData);
    EXPECT_GE(reader.GetErrors().Count(), 1);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("outside")), fs::directory_iterator()), 1);
  EXPECT_FALSE(Exists(Path("outside/x")));
  EXPECT_FALSE(Exists(Path("outside/deeper")));
  EXPECT_EQ(ReadFile(Path("outside/target")), "keep");
  EXPECT_FALSE(Exists(Path("dest/f")));
}

// A thread swaps a folder of the destination for a link to a folder outside, and back, as
// fast as it can while the archive is expanded (an atomic exchange of the two names, so the
// folder is never missing): no file or folder may ever land outside.
TEST_F(VFileFolderStreamTest, FolderSwappedForALinkDuringExtractionNeverLeadsOut) {
  std::vector<RawEntry> entries;
  for (int i = 0; i < 150; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "./sub/d%03d/f", i);
    std::u16string units;
    for (const char* p = name; *p; ++p) units += char16_t(*p);
    entries.push_back({units, "data " + std::to_string(i)});
  }
  WriteRawArchive("race", entries, false);
  fs::create_directories(Path("outside"));
  const std::string sub = Path("dest/sub"), swap = Path("dest/swap"), outside = Path("outside");
  constexpr int kRounds = 100;
  int swaps = 0;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(Path("dest"));
    fs::create_directories(sub);
    ASSERT_EQ(::symlink(outside.c_str(), swap.c_str()), 0);
    // The names are checked first; the swapping starts when the files are being written.
    VFileFolderUnStream reader(true);
    ASSERT_EQ(reader.SetArchiveFile(Colon("race"), true), 0);
    VText dest = Colon("dest");
    ASSERT_EQ(reader.SetDestinationFolder(dest), 0);
    ASSERT_EQ(reader.ReadHeader(), 0);
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      std::minstd_rand rng{uint32_t(round)};
      auto spin = [&](int microseconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
        while (std::chrono::steady_clock::now() < until && !stop.load()) {
        }
      };
      // Short spells of the link between longer ones of the folder: the writer passes its
      // checks and then meets the link.
      while (!stop.load()) {
        spin(20 + int(rng() % 200));
        if (::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE) != 0) continue;
        ++swaps;
        spin(2 + int(rng() % 30));
        ::renameat2(AT_FDCWD, sub.c_str(), AT_FDCWD, swap.c_str(), RENAME_EXCHANGE);
      }
    });
    reader.ExtractAll();  // refused when it meets the link, complete when it never does
    stop = true;
    swapper.join();
    ASSERT_TRUE(fs::is_empty(outside)) << "written through the link";
  }
  EXPECT_GT(swaps, kRounds);
}

TEST_F(VFileFolderStreamTest, DamagedHeadersAndFailedWritesAreErrors) {
  // Wrong version: nothing is created.
  WriteRawArchive("v3", {{u"./a", "a"}}, false, 3);
  EXPECT_EQ(Expand("v3", "d1"), kErrBadData);
  EXPECT_TRUE(fs::is_empty(Path("d1")));
  // A count far beyond the entries: an error, no allocation by the count.
  WriteRawArchive("count", {{u"./a", "a"}}, false, 2, 0x7FFFFFFF);
  EXPECT_NE(Expand("count", "d2"), 0);
  EXPECT_TRUE(fs::is_empty(Path("d2")));
  // A layer parameter that would take gigabytes.
  WriteRawArchive("layers", {{u"./a", "a"}}, false, 2, -1, 0x40000000);
  EXPECT_EQ(Expand("layers", "d3"), kErrBadData);
  // Data cut short: the last file cannot be complete.
  WriteRawArchive("short", {{u"./a", "a"}, {u"./b", Random(1000, 1)}}, false);
  std::string bytes = ReadFile(Path("short"));
  WriteFile(Path("short"), bytes.substr(0, bytes.size() - 10));
  EXPECT_NE(Expand("short", "d4"), 0);
  // A folder that cannot be made where a file of that name is.
  fs::create_directories(Path("d5"));
  WriteFile(Path("d5/a"), "file");
  WriteRawArchive("clash", {{u"./a/b", "b"}}, false);
  VFileFolderUnStream clash(true);
  EXPECT_NE(Expand("clash", "d5", &clash), 0);
  EXPECT_GE(clash.GetErrors().Count(), 1);
  EXPECT_EQ(ReadFile(Path("d5/a")), "file");
  // Missing archive, missing part of a cut archive.
  VFileFolderUnStream none(true);
  EXPECT_EQ(none.SetArchiveFile(Colon("nothing"), true), kErrNothing);
  EXPECT_EQ(none.Expand(), kErrNothing);
}

TEST_F(VFileFolderStreamTest, MissingPartAndDeletedFileAreErrors) {
  fs::create_directories(Path("src"));
  WriteFile(Path("src/big"), Random(9000, 5));
  VFileFolderStream writer;
  ASSERT_EQ(writer.SetArchiveFile(Colon("out:arch.a")), 0);
  writer.SetCompression(0, false);
  writer.SetPartSize(4000);
  ASSERT_EQ(writer.AddFolder(Colon("src:")), 0);
  ASSERT_EQ(writer.Write(), 0);
  ASSERT_TRUE(Exists(Path("out/arch.part003.a")));
  fs::remove(Path("out/arch.part002.a"));
  EXPECT_EQ(Expand("out:arch.part001.a", "d"), kErrNothing);

  VFileFolderStream deleted;
  ASSERT_EQ(deleted.SetArchiveFile(Colon("out:del")), 0);
  ASSERT_EQ(deleted.AddFile(Colon("src:big")), 0);
  fs::remove(Path("src/big"));
  EXPECT_EQ(deleted.Write(), kErrNothing);
}

// The forks are copied at the sizes the header recorded, whatever happens to the files after.
TEST_F(VFileFolderStreamTest, RecordedSizesAreCopiedExactly) {
  fs::create_directories(Path("src"));
  struct Change {
    std::string path;
    bool shrink;
    bool done = false;
  };
  auto change = [](void* user, int32_t phase, uint64_t, uint64_t, uint8_t*) {
    auto* c = static_cast<Change*>(user);
    if (phase != 1 || c->done) return;
    c->done = true;
    if (c->shrink)
      fs::resize_file(c->path, 2);
    else
      std::ofstream(c->path, std::ios::binary | std::ios::app) << "GROWN";
  };
  for (bool shrink : {false, true}) {
    SCOPED_TRACE(shrink);
    WriteFile(Path("src/a"), Random(100000, 4));
    WriteFile(Path("src/b"), "small");
    Change c{Path("src/b"), shrink};
    VFileFolderStream writer;
    ASSERT_EQ(writer.SetArchiveFile(Colon("arch")), 0);
    ASSERT_EQ(writer.AddFile(Colon("src:a")), 0);
    ASSERT_EQ(writer.AddFile(Colon("src:b")), 0);
    writer.SetProgressCallback(change, &c);
    VError err = writer.Write();
    ASSERT_TRUE(c.done);
    if (shrink) {
      EXPECT_EQ(err, kErrArchiveCopy);
      continue;
    }
    ASSERT_EQ(err, 0);
    ASSERT_EQ(Expand("arch", "dest"), 0);
    EXPECT_EQ(ReadFile(Path("dest/b")), "small");
  }
}

TEST_F(VFileFolderStreamTest, CancelIsNeverSuccess) {
  fs::create_directories(Path("src"));
  WriteFile(Path("src/one"), Random(100000, 2));
  struct Calls {
    int phase1 = 0;
    int cancelAt = 1;
  };
  auto progress = [](void* user, int32_t phase, uint64_t, uint64_t, uint8_t* cancel) {
    auto* calls = static_cast<Calls*>(user);
    if (phase == 1 && ++calls->phase1 >= calls->cancelAt) *cancel = 1;
  };
  Calls writeCalls;
  VFileFolderStream writer;
  ASSERT_EQ(writer.SetArchiveFile(Colon("arch")), 0);
  ASSERT_EQ(writer.AddFolder(Colon("src:")), 0);
  writer.SetProgressCallback(progress, &writeCalls);
  EXPECT_EQ(writer.Write(), kErrRefused);
  EXPECT_EQ(writeCalls.phase1, 1);

  VFileFolderStream full;
  ASSERT_EQ(full.SetArchiveFile(Colon("arch2")), 0);
  ASSERT_EQ(full.AddFolder(Colon("src:")), 0);
  ASSERT_EQ(full.Write(), 0);
  Calls readCalls;
  VFileFolderUnStream reader(true);
  reader.SetProgressCallback(progress, &readCalls);
  EXPECT_EQ(Expand("arch2", "dest", &reader), kErrRefused);
}

TEST_F(VFileFolderStreamTest, ResourceForksCanBeLeftOut) {
  MakeSourceTree();
  VFileFolderStream writer;
  ASSERT_EQ(writer.SetArchiveFile(Colon("arch")), 0);
  ASSERT_EQ(writer.AddFile(Colon("src:Res:forked.rsrc")), 0);
  ASSERT_EQ(writer.AddFile(Colon("src:Res:a.txt")), 0);
  ASSERT_EQ(writer.Write(), 0);
  VFileFolderUnStream reader(true);
  reader.SetWriteResourceForks(false);
  ASSERT_EQ(Expand("arch", "dest", &reader), 0);
  EXPECT_EQ(ReadFile(Path("dest/forked.rsrc")), "data fork");
  EXPECT_EQ(ReadFile(Path("dest/a.txt")), "hello\n");
  MacAppleDouble sidecar;
  ASSERT_EQ(MacReadSidecar(Path("dest/forked.rsrc"), &sidecar), noErr);
  EXPECT_TRUE(sidecar.resourceFork.empty());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sidecar.finderInfo), 8), "rsrcRSED");
}

}  // namespace
