// File Manager stand-in: references, catalogue, forks and deny modes, names, deletion and
// renaming with sidecars, iteration, FSSpecs, folders.
#include "platform/mac/files/ColonPath.h"
#include "platform/mac/files/FileManager.h"
#include "platform/mac/tests/FileManagerFixture.h"

#include <fcntl.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

using FileManager = TempFolderTest;

std::u16string Name(const HFSUniStr255& n) { return std::u16string(reinterpret_cast<const char16_t*>(n.unicode), n.length); }

TEST_F(FileManager, CreateWriteReadPositionsAndSizes) {
  FSCatalogInfo info{};
  FileInfo finder{};
  finder.fileType = MacFourCC("ZKDB");
  finder.fileCreator = MacFourCC("ZK  ");
  finder.finderFlags = kIsStationery;
  std::memcpy(info.finderInfo, &finder, 16);
  FSRef ref = Create(u"data.bin", kFSCatInfoFinderInfo, &info);
  EXPECT_EQ(FSCreateFileUnicode(&dirRef_, 8, reinterpret_cast<const UniChar*>(u"data.bin"), 0, nullptr, nullptr, nullptr),
            dupFNErr);

  FSCatalogInfo got{};
  HFSUniStr255 name;
  FSRef parent;
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoGettableInfo, &got, &name, nullptr, &parent), noErr);
  FileInfo back;
  std::memcpy(&back, got.finderInfo, 16);
  EXPECT_EQ(back.fileType, MacFourCC("ZKDB"));
  EXPECT_EQ(back.fileCreator, MacFourCC("ZK  "));
  EXPECT_EQ(back.finderFlags, kIsStationery);
  EXPECT_EQ(got.nodeFlags & kFSNodeIsDirectoryMask, 0);
  EXPECT_EQ(got.volume, kMacBootVolume);
  EXPECT_EQ(Name(name), u"data.bin");
  EXPECT_EQ(FSCompareFSRefs(&parent, &dirRef_), noErr);

  SInt16 fork = 0;
  ASSERT_EQ(Open(ref, false, fsRdWrPerm, &fork), noErr);
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &got, nullptr, nullptr, nullptr), noErr);
  EXPECT_TRUE(got.nodeFlags & kFSNodeDataOpenMask);
  ByteCount actual = 0;
  ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 10, "0123456789", &actual), noErr);
  EXPECT_EQ(actual, 10u);
  ASSERT_EQ(FSWriteFork(fork, fsFromStart, 2, 3, "abc", &actual), noErr);
  SInt64 pos = -1, size = -1;
  EXPECT_EQ(FSGetForkPosition(fork, &pos), noErr);
  EXPECT_EQ(pos, 5);
  char buf[100];
  // A short read answers eofErr with the count read, and the mark moves past it.
  EXPECT_EQ(FSReadFork(fork, fsFromLEOF, -4, 100, buf, &actual), eofErr);
  EXPECT_EQ(actual, 4u);
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_EQ(FSGetForkPosition(fork, &pos), noErr);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 1, buf, &actual), eofErr);
  EXPECT_EQ(actual, 0u);
  // Positions: before the start is refused, past the end stops at the end.
  EXPECT_EQ(FSSetForkPosition(fork, fsFromStart, -1), posErr);
  EXPECT_EQ(FSSetForkPosition(fork, fsFromStart, 20), eofErr);
  EXPECT_EQ(FSGetForkPosition(fork, &pos), noErr);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(FSSetForkPosition(fork, fsFromMark, -8), noErr);
  EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 3, buf, &actual), noErr);
  EXPECT_EQ(std::string(buf, 3), "abc");
  // Shrinking keeps the mark within the fork.
  EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 4), noErr);
  EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(FSGetForkPosition(fork, &pos), noErr);
  EXPECT_EQ(pos, 4);
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(ReadFile(Path("data.bin")), "01ab");
  EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 1, buf, &actual), rfNumErr);

  ASSERT_EQ(Open(ref, false, fsRdPerm, &fork), noErr);
  EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 1, "x", &actual), wrPermErr);
  EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 0), wrPermErr);
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(ReadFile(Path("data.bin")), "01ab");
}

TEST_F(FileManager, DenyModesBetweenOpenForks) {
  FSRef ref = Create(u"shared");
  struct Case {
    bool firstRsrc;
    SInt8 first;
    bool secondRsrc;
    SInt8 second;
    OSErr expected;
  };
  const Case cases[] = {
      {false, fsRdWrPerm, false, fsRdWrPerm, permErr},    // a second writer is refused
      {false, fsWrPerm, false, fsRdWrPerm, permErr},
      {false, fsRdWrPerm, false, fsRdWrShPerm, permErr},
      {false, fsRdWrShPerm, false, fsRdWrPerm, permErr},
      {false, fsRdWrShPerm, false, fsRdWrShPerm, noErr},  // shared writers share
      {false, fsRdWrPerm, false, fsRdPerm, noErr},        // readers are always let in
      {false, fsRdPerm, false, fsRdWrPerm, noErr},
      {false, fsRdPerm, false, fsRdPerm, noErr},
      {false, fsRdWrPerm, true, fsRdWrPerm, noErr},       // each fork has its own writer
      {true, fsRdWrPerm, true, fsRdWrPerm, permErr},
  };
  for (const Case& c : cases) {
    SInt16 a = 0, b = 0;
    ASSERT_EQ(Open(ref, c.firstRsrc, c.first, &a), noErr);
    EXPECT_EQ(Open(ref, c.secondRsrc, c.second, &b), c.expected) << int(c.first) << " then " << int(c.second);
    if (c.expected != noErr) {
      EXPECT_EQ(b, 0);
    } else {
      EXPECT_EQ(FSCloseFork(b), noErr);
    }
    EXPECT_EQ(FSCloseFork(a), noErr);
    // Closing the first lets the second in.
    ASSERT_EQ(Open(ref, c.secondRsrc, c.second, &b), noErr);
    EXPECT_EQ(FSCloseFork(b), noErr);
  }
  // The deny modes hold against another process too.
  SInt16 mine = 0;
  ASSERT_EQ(Open(ref, false, fsRdWrPerm, &mine), noErr);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SInt16 theirs = 0;
    OSErr write = Open(ref, false, fsRdWrPerm, &theirs);
    OSErr read = Open(ref, false, fsRdPerm, &theirs);
    ::_exit(write == permErr && read == noErr ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(FSCloseFork(mine), noErr);

  SInt16 n = 0;
  EXPECT_EQ(Open(ref, false, 9, &n), paramErr);
  UniChar bogus[] = {'x'};
  EXPECT_EQ(FSOpenFork(&ref, 1, bogus, fsRdPerm, &n), errFSForkNotFound);
  EXPECT_EQ(Open(dirRef_, false, fsRdPerm, &n), notAFileErr);
}

TEST_F(FileManager, LockedFileRefusesWritingDeletingAndRenaming) {
  FSRef ref = Create(u"locked.txt");
  FSCatalogInfo info{};
  info.nodeFlags = kFSNodeLockedMask;
  ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info), noErr);
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
  EXPECT_TRUE(info.nodeFlags & kFSNodeLockedMask);

  SInt16 fork = 0;
  EXPECT_EQ(Open(ref, false, fsRdWrPerm, &fork), permErr);
  EXPECT_EQ(Open(ref, false, fsRdWrShPerm, &fork), permErr);
  ASSERT_EQ(Open(ref, false, fsCurPerm, &fork), noErr);  // the best permission left: reading
  ByteCount actual;
  EXPECT_EQ(FSWriteFork(fork, fsFromStart, 0, 1, "x", &actual), wrPermErr);
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(FSDeleteObject(&ref), fLckdErr);
  EXPECT_EQ(FSRenameUnicode(&ref, 1, reinterpret_cast<const UniChar*>(u"z"), 0, nullptr), fLckdErr);

  info.nodeFlags = 0;
  ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info), noErr);
  EXPECT_FALSE(Exists(Path("._locked.txt")));  // nothing left to keep in a sidecar
  EXPECT_EQ(FSDeleteObject(&ref), noErr);
  EXPECT_FALSE(Exists(Path("locked.txt")));
}

TEST_F(FileManager, NamesAreMappedOrRefused) {
  struct Case {
    std::u16string name;
    OSErr expected;
    const char* host;
  };
  const Case cases[] = {
      {u"a/b", noErr, "a:b"},
      {u"caf\u00e9 \U0001F4C1", noErr, "caf\xc3\xa9 \xf0\x9f\x93\x81"},
      {u"..x", noErr, "..x"},
      {u"a:b", bdNamErr, nullptr},
      {u".", bdNamErr, nullptr},
      {u"..", bdNamErr, nullptr},
      {u"._side", bdNamErr, nullptr},  // would pass for another file's sidecar
      {std::u16string(u"a\0b", 3), bdNamErr, nullptr},
      {std::u16string(1, char16_t(0xD800)), bdNamErr, nullptr},
      {std::u16string(256, u'n'), errFSNameTooLong, nullptr},
  };
  for (const Case& c : cases) {
    FSRef ref{};
    const auto* name = reinterpret_cast<const UniChar*>(c.name.data());
    EXPECT_EQ(FSCreateFileUnicode(&dirRef_, c.name.size(), name, 0, nullptr, &ref, nullptr), c.expected);
    if (c.host == nullptr) continue;
    EXPECT_TRUE(Exists(Path(c.host))) << c.host;
    HFSUniStr255 back;
    ASSERT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, &back, nullptr, nullptr), noErr);
    EXPECT_EQ(Name(back), c.name);
    FSRef again;
    EXPECT_EQ(FSMakeFSRefUnicode(&dirRef_, c.name.size(), name, 0, &again), noErr);
    EXPECT_EQ(FSCompareFSRefs(&ref, &again), noErr);
  }
  FSRef missing;
  EXPECT_EQ(FSMakeFSRefUnicode(&dirRef_, 4, reinterpret_cast<const UniChar*>(u"none"), 0, &missing), fnfErr);
  EXPECT_EQ(FSCreateFileUnicode(&dirRef_, 0, nullptr, 0, nullptr, nullptr, nullptr), bdNamErr);
  FSRef zero{};
  EXPECT_EQ(FSGetCatalogInfo(&zero, 0, nullptr, nullptr, nullptr, nullptr), errFSBadFSRef);
}

TEST_F(FileManager, ResourceForkLivesInTheSidecarAndTravelsWithTheFile) {
  FSRef ref = Create(u"doc");
  WriteFile(Path("doc"), "data bytes");
  SInt16 fork = 0;
  ASSERT_EQ(Open(ref, true, fsRdPerm, &fork), noErr);  // no sidecar: an empty fork
  SInt64 size = -1;
  EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_FALSE(Exists(Path("._doc")));

  ASSERT_EQ(Open(ref, true, fsRdWrPerm, &fork), noErr);
  ByteCount actual;
  ASSERT_EQ(FSWriteFork(fork, fsFromStart, 0, 5, "rsrc!", &actual), noErr);
  EXPECT_EQ(FSFlushFork(fork), noErr);
  EXPECT_TRUE(Exists(Path("._doc")));
  ASSERT_EQ(FSWriteFork(fork, fsAtMark, 0, 3, "+++", &actual), noErr);
  EXPECT_EQ(FSCloseFork(fork), noErr);  // closing writes the rest

  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes | kFSCatInfoRsrcSizes, &info, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(info.dataLogicalSize, 10u);
  EXPECT_EQ(info.rsrcLogicalSize, 8u);
  MacAppleDouble sidecar;
  ASSERT_EQ(MacReadSidecar(Path("doc"), &sidecar), noErr);
  EXPECT_EQ(sidecar.resourceFork, "rsrc!+++");

  FSRef renamed;
  ASSERT_EQ(FSRenameUnicode(&ref, 7, reinterpret_cast<const UniChar*>(u"renamed"), 0, &renamed), noErr);
  EXPECT_FALSE(Exists(Path("._doc")));
  ASSERT_EQ(MacReadSidecar(Path("renamed"), &sidecar), noErr);
  EXPECT_EQ(sidecar.resourceFork, "rsrc!+++");
  EXPECT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, nullptr, nullptr), fnfErr);  // a reference names a path

  // Renaming onto a taken name is refused; deleting takes the sidecar along.
  Create(u"other");
  EXPECT_EQ(FSRenameUnicode(&renamed, 5, reinterpret_cast<const UniChar*>(u"other"), 0, nullptr), dupFNErr);
  EXPECT_EQ(FSDeleteObject(&renamed), noErr);
  EXPECT_FALSE(Exists(Path("renamed")));
  EXPECT_FALSE(Exists(Path("._renamed")));
}

TEST_F(FileManager, DamagedSidecarIsNeverOverwritten) {
  FSRef ref = Create(u"hurt");
  WriteFile(Path("._hurt"), std::string("\x00\x05\x16\x07\x00\x02\x00\x00", 8));  // header cut short
  SInt16 fork = 0;
  EXPECT_EQ(Open(ref, true, fsRdWrPerm, &fork), ioErr);
  FSCatalogInfo info{};
  EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);  // reads as none
  EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoFinderInfo, &info), ioErr);
  EXPECT_EQ(ReadFile(Path("._hurt")).size(), 8u);
}

TEST_F(FileManager, BusyAndNonEmptyFoldersAreNotDeleted) {
  ASSERT_EQ(::mkdir(Path("full").c_str(), 0755), 0);
  WriteFile(Path("full/item"), "x");
  ASSERT_EQ(::mkdir(Path("target").c_str(), 0755), 0);
  WriteFile(Path("target/keep"), "k");
  ASSERT_EQ(::symlink(Path("target").c_str(), Path("alias").c_str()), 0);
  ASSERT_EQ(::mkdir(Path("orphans").c_str(), 0755), 0);
  WriteFile(Path("orphans/._gone"), "stale");

  FSRef full = RefOf(Path("full"));
  EXPECT_EQ(FSDeleteObject(&full), fBsyErr);
  EXPECT_TRUE(Exists(Path("full/item")));
  FSRef orphans = RefOf(Path("orphans"));
  EXPECT_EQ(FSDeleteObject(&orphans), noErr);  // only a stale sidecar was left
  FSRef alias = RefOf(Path("alias"));
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&alias, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);  // the link itself, not its target
  FileInfo finder;
  std::memcpy(&finder, info.finderInfo, 16);
  EXPECT_TRUE(finder.finderFlags & kIsAlias);
  EXPECT_EQ(FSDeleteObject(&alias), noErr);
  EXPECT_TRUE(Exists(Path("target/keep")));

  FSRef file = RefOf(Path("full/item"));
  SInt16 fork = 0;
  ASSERT_EQ(Open(file, false, fsRdPerm, &fork), noErr);
  EXPECT_EQ(FSDeleteObject(&file), fBsyErr);
  EXPECT_EQ(FSRenameUnicode(&file, 1, reinterpret_cast<const UniChar*>(u"y"), 0, nullptr), fBsyErr);
  EXPECT_EQ(FSCloseFork(fork), noErr);
  EXPECT_EQ(FSDeleteObject(&file), noErr);
  EXPECT_EQ(FSDeleteObject(&full), noErr);
}

TEST_F(FileManager, IteratorListsItemsByNameWithoutSidecars) {
  WriteFile(Path("b.txt"), "b");
  WriteFile(Path("a.png"), "a");
  WriteFile(Path("._a.png"), MacEncodeAppleDouble(MacAppleDouble{}));
  WriteFile(Path(".hidden"), "h");
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
  WriteFile(Path("gone"), "g");

  FSCatalogInfo folderInfo{};
  ASSERT_EQ(FSGetCatalogInfo(&dirRef_, kFSCatInfoValence | kFSCatInfoNodeFlags, &folderInfo, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(folderInfo.valence, 5u);
  EXPECT_TRUE(folderInfo.nodeFlags & kFSNodeIsDirectoryMask);

  for (FSIteratorFlags flags : {FSIteratorFlags(kFSIterateFlat), FSIteratorFlags(kFSIterateDelete)}) {
    WriteFile(Path("gone"), "g");
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&dirRef_, flags, &it), noErr);
    ::unlink(Path("gone").c_str());  // vanishes after the open
    std::vector<std::u16string> names;
    std::vector<UInt16> finderFlags, nodeFlags;
    std::vector<OSType> types;
    bool changed = false;
    for (int guard = 0; guard < 20; ++guard) {
      ItemCount n = 0;
      Boolean containerChanged = false;
      FSCatalogInfo info{};
      FSRef ref;
      HFSUniStr255 name;
      OSErr err = FSGetCatalogInfoBulk(it, 1, &n, &containerChanged, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo,
                                       &info, &ref, nullptr, &name);
      changed = changed || containerChanged;
      if (err == errFSNoMoreItems) {
        EXPECT_EQ(n, 0u);
        break;
      }
      ASSERT_EQ(err, noErr);
      ASSERT_EQ(n, 1u);
      names.push_back(Name(name));
      FileInfo finder;
      std::memcpy(&finder, info.finderInfo, 16);
      finderFlags.push_back(finder.finderFlags);
      nodeFlags.push_back(info.nodeFlags);
      types.push_back(finder.fileType);
    }
    EXPECT_EQ(FSCloseIterator(it), noErr);
    ASSERT_EQ(names, (std::vector<std::u16string>{u".hidden", u"a.png", u"b.txt", u"sub"}));
    EXPECT_TRUE(finderFlags[0] & kIsInvisible);
    EXPECT_FALSE(finderFlags[1] & kIsInvisible);
    EXPECT_EQ(types[1], MacFourCC("PNGf"));  // from the extension
    EXPECT_EQ(types[2], MacFourCC("TEXT"));
    EXPECT_TRUE(nodeFlags[3] & kFSNodeIsDirectoryMask);
    EXPECT_EQ(changed, flags == kFSIterateFlat);
  }
  FSIterator it = nullptr;
  EXPECT_EQ(FSOpenIterator(&dirRef_, kFSIterateSubtree, &it), errFSIteratorNotSupported);
  FSRef file = RefOf(Path("b.txt"));
  EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &it), errFSNotAFolder);
}

TEST_F(FileManager, FSSpecsFromColonPathsAndFolders) {
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
  WriteFile(Path("sub/file"), "x");
  std::string colon;
  ASSERT_EQ(MacPOSIXToColonPath(dir_, true, &colon), noErr);

  auto pascal = [](const std::string& s) {
    std::string p(1, char(s.size()));
    return p + s;
  };
  FSSpec spec{};
  std::string full = pascal(colon + "sub:file");
  ASSERT_EQ(FSMakeFSSpec(0, 0, reinterpret_cast<const UInt8*>(full.data()), &spec), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(spec.name + 1), spec.name[0]), "file");
  FSRef ref;
  ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
  FSRef direct = RefOf(Path("sub/file"));
  EXPECT_EQ(FSCompareFSRefs(&ref, &direct), noErr);
  FInfo finfo;
  EXPECT_EQ(FSpGetFInfo(&spec, &finfo), noErr);

  // A missing file in an existing folder: fnfErr, and the FSSpec can create it.
  std::string missing = pascal(colon + "sub:new.txt");
  ASSERT_EQ(FSMakeFSSpec(0, 0, reinterpret_cast<const UInt8*>(missing.data()), &spec), fnfErr);
  EXPECT_EQ(FSpCreate(&spec, MacFourCC("ZK  "), MacFourCC("TEXT"), 0), noErr);
  EXPECT_EQ(FSpCreate(&spec, MacFourCC("ZK  "), MacFourCC("TEXT"), 0), dupFNErr);
  ASSERT_EQ(FSpGetFInfo(&spec, &finfo), noErr);
  EXPECT_EQ(finfo.fdType, MacFourCC("TEXT"));
  EXPECT_EQ(finfo.fdCreator, MacFourCC("ZK  "));
  EXPECT_EQ(FSpDelete(&spec), noErr);
  EXPECT_FALSE(Exists(Path("sub/new.txt")));
  EXPECT_FALSE(Exists(Path("sub/._new.txt")));

  std::string noFolder = pascal(colon + "nofolder:x");
  EXPECT_EQ(FSMakeFSSpec(0, 0, reinterpret_cast<const UInt8*>(noFolder.data()), &spec), dirNFErr);
  // Partial paths from a folder id, never above it.
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&dirRef_, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
  std::string partial = pascal(":sub:file");
  EXPECT_EQ(FSMakeFSSpec(0, SInt32(info.nodeID), reinterpret_cast<const UInt8*>(partial.data()), &spec), noErr);
  std::string climb = pascal("::etc");
  EXPECT_EQ(FSMakeFSSpec(0, SInt32(info.nodeID), reinterpret_cast<const UInt8*>(climb.data()), &spec), bdNamErr);
  EXPECT_EQ(FSMakeFSSpec(7, 0, nullptr, &spec), nsvErr);
  ASSERT_EQ(FSMakeFSSpec(0, SInt32(fsRtParID), reinterpret_cast<const UInt8*>("\x04" "Disk"), &spec), noErr);
  ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
  std::string rootPath;
  EXPECT_EQ(MacRefToPOSIXPath(&ref, &rootPath), noErr);
  EXPECT_EQ(rootPath, "/");
  // A folder has no Finder file information; its colon path ends with ':'.
  std::string sub = pascal(colon + "sub:");
  ASSERT_EQ(FSMakeFSSpec(0, 0, reinterpret_cast<const UInt8*>(sub.data()), &spec), noErr);
  EXPECT_EQ(FSpGetFInfo(&spec, &finfo), fnfErr);
  ASSERT_EQ(FSpMakeFSRef(&spec, &ref), noErr);
  EXPECT_EQ(MacRefToColonPath(&ref, &colon), noErr);
  EXPECT_EQ(colon.back(), ':');
  SInt32 newDir = 0;
  std::string made = pascal(":sub:made");
  ASSERT_EQ(FSMakeFSSpec(0, SInt32(info.nodeID), reinterpret_cast<const UInt8*>(made.data()), &spec), fnfErr);
  EXPECT_EQ(FSpDirCreate(&spec, 0, &newDir), noErr);
  EXPECT_GT(newDir, 2);
}

TEST_F(FileManager, DatesPermissionsAndFinderInfoAreKept) {
  FSRef ref = Create(u"dated");
  FSCatalogInfo info{};
  info.contentModDate = {0, 3000000000u, 0};   // 1999
  info.createDate = {0, 2000000000u, 0};       // 1967
  info.permissions.mode = 0640;
  ASSERT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoContentMod | kFSCatInfoCreateDate | kFSCatInfoPermissions, &info), noErr);
  FSCatalogInfo got{};
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoAllDates | kFSCatInfoPermissions, &got, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(got.contentModDate.lowSeconds, 3000000000u);
  EXPECT_EQ(got.createDate.lowSeconds, 2000000000u);
  EXPECT_EQ(got.permissions.mode & 07777, 0640);
  struct stat st;
  ASSERT_EQ(::stat(Path("dated").c_str(), &st), 0);
  EXPECT_EQ(SInt64(st.st_mtime) + 2082844800, 3000000000);
  EXPECT_EQ(FSSetCatalogInfo(&ref, kFSCatInfoDataSizes, &info), errFSBadInfoBitmap);
}

TEST_F(FileManager, SizesBeyondClassicFieldsAreRefused) {
  FSRef ref = Create(u"big");
  ASSERT_EQ(::truncate(Path("big").c_str(), 0x140000000LL), 0);  // 5 GB, sparse
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoDataSizes, &info, nullptr, nullptr, nullptr), noErr);
  EXPECT_EQ(info.dataLogicalSize, 0x140000000u);
  SInt16 fork = 0;
  ASSERT_EQ(Open(ref, false, fsRdPerm, &fork), noErr);
  SInt64 size = 0;
  EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
  EXPECT_EQ(size, 0x140000000LL);
  SInt32 eof = 123;
  EXPECT_EQ(GetEOF(fork, &eof), paramErr);
  EXPECT_EQ(eof, 123);
  ASSERT_EQ(FSSetForkPosition(fork, fsFromStart, 0x100000000LL), noErr);
  SInt32 pos = 7;
  EXPECT_EQ(GetFPos(fork, &pos), paramErr);
  EXPECT_EQ(SetFPos(fork, fsFromStart, 16), noErr);
  EXPECT_EQ(GetFPos(fork, &pos), noErr);
  EXPECT_EQ(pos, 16);
  SInt32 count = 4;
  char buf[4];
  EXPECT_EQ(FSRead(fork, &count, buf), noErr);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(FSCloseFork(fork), noErr);
}

TEST_F(FileManager, VolumeAndKnownFolders) {
  FSVolumeRefNum actual = 0;
  FSVolumeInfo vol{};
  HFSUniStr255 name;
  FSRef root;
  ASSERT_EQ(FSGetVolumeInfo(0, 1, &actual, kFSVolInfoSizes, &vol, &name, &root), noErr);
  EXPECT_EQ(actual, kMacBootVolume);
  EXPECT_GT(vol.totalBytes, 0u);
  EXPECT_LE(vol.freeBytes, vol.totalBytes);
  EXPECT_EQ(Name(name), u"Disk");
  std::string path;
  ASSERT_EQ(MacRefToPOSIXPath(&root, &path), noErr);
  EXPECT_EQ(path, "/");
  EXPECT_EQ(FSGetVolumeInfo(5, 0, nullptr, 0, nullptr, nullptr, nullptr), nsvErr);

  MacSetHomeFolder(dir_);
  FSRef found;
  EXPECT_EQ(FSFindFolder(kUserDomain, MacFourCC("pref"), false, &found), fnfErr);
  ASSERT_EQ(FSFindFolder(kUserDomain, MacFourCC("pref"), true, &found), noErr);
  ASSERT_EQ(MacRefToPOSIXPath(&found, &path), noErr);
  EXPECT_EQ(path, dir_ + "/.config/zk");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(FSFindFolder(kLocalDomain, MacFourCC("empz"), true, &found), noErr);
  EXPECT_EQ(FSFindFolder(kUserDomain, MacFourCC("zzzz"), true, &found), fnfErr);
  EXPECT_EQ(FSFindFolder(kLocalDomain, MacFourCC("macs"), true, &found), noErr);
  MacSetHomeFolder("");
}

TEST_F(FileManager, AliasesAreLinksResolvedOnRequest) {
  ASSERT_EQ(::mkdir(Path("target").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("target", Path("first").c_str()), 0);          // relative
  ASSERT_EQ(::symlink(Path("first").c_str(), Path("second").c_str()), 0);
  ASSERT_EQ(::symlink("missing", Path("dangling").c_str()), 0);
  WriteFile(Path("plain"), "p");
  struct Case {
    const char* name;
    bool chains;
    OSErr expected;
    const char* resolved;
    bool aliased;
    bool folder;
  };
  const Case cases[] = {
      {"second", true, noErr, "target", true, true},
      {"second", false, noErr, "first", true, false},
      {"first", true, noErr, "target", true, true},
      {"plain", true, noErr, "plain", false, false},
      {"dangling", true, fnfErr, nullptr, false, false},
  };
  for (const Case& c : cases) {
    FSRef ref = RefOf(Path(c.name));
    Boolean folder = 7, aliased = 7;
    EXPECT_EQ(FSResolveAliasFileWithMountFlags(&ref, c.chains, &folder, &aliased, 0), c.expected) << c.name;
    if (c.resolved == nullptr) continue;
    std::string path;
    ASSERT_EQ(MacRefToPOSIXPath(&ref, &path), noErr);
    EXPECT_EQ(path, Path(c.resolved)) << c.name;
    EXPECT_EQ(bool(aliased), c.aliased) << c.name;
    EXPECT_EQ(bool(folder), c.folder) << c.name;
  }
  // Paths are taken as the host opens them: ".." after a link climbs from its target.
  ASSERT_EQ(::mkdir(Path("target/deep").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("target/deep", Path("deeplink").c_str()), 0);
  WriteFile(Path("target/file"), "inside");
  std::string through = Path("deeplink/../file");
  FSRef viaLink{};
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(through.c_str()), &viaLink, nullptr), noErr);
  std::string resolved;
  ASSERT_EQ(MacRefToPOSIXPath(&viaLink, &resolved), noErr);
  EXPECT_EQ(resolved, Path("target/file"));
  std::string noFolder = Path("nofolder/x");
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(noFolder.c_str()), &viaLink, nullptr), dirNFErr);

  ASSERT_EQ(::symlink("loop", Path("loop").c_str()), 0);
  FSRef loop = RefOf(Path("loop"));
  Boolean folder, aliased;
  EXPECT_EQ(FSResolveAliasFile(&loop, true, &folder, &aliased), fnfErr);
}

TEST_F(FileManager, ClassicCatalogueBlocks) {
  WriteFile(Path("b.txt"), "12345");
  ASSERT_EQ(::mkdir(Path("a").c_str(), 0755), 0);
  WriteFile(Path("a/inner"), "i");
  WriteFile(Path("._b.txt"), MacEncodeAppleDouble(MacAppleDouble{}));
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&dirRef_, kFSCatInfoNodeID | kFSCatInfoParentDirID, &info, nullptr, nullptr, nullptr), noErr);

  Str63 name;
  CInfoPBRec pb{};
  std::vector<std::string> names;
  for (SInt16 index = 1; index < 10; ++index) {
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioFDirIndex = index;
    pb.hFileInfo.ioDirID = SInt32(info.nodeID);
    OSErr err = PBGetCatInfoSync(&pb);
    EXPECT_EQ(pb.hFileInfo.ioResult, err);
    if (err == fnfErr) break;
    ASSERT_EQ(err, noErr);
    names.emplace_back(reinterpret_cast<char*>(name + 1), name[0]);
    if (pb.hFileInfo.ioFlAttrib & 0x10) {
      EXPECT_EQ(pb.dirInfo.ioDrNmFls, 1);
      EXPECT_EQ(pb.dirInfo.ioDrParID, SInt32(info.nodeID));
    } else {
      EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 5);
      EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, MacFourCC("TEXT"));
      EXPECT_EQ(pb.hFileInfo.ioFlParID, SInt32(info.nodeID));
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b.txt"}));

  // By name, and the folder itself.
  std::memcpy(name, "\x05" "b.txt", 6);
  pb = CInfoPBRec{};
  pb.hFileInfo.ioNamePtr = name;
  pb.hFileInfo.ioDirID = SInt32(info.nodeID);
  ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
  EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 5);
  pb = CInfoPBRec{};
  pb.dirInfo.ioFDirIndex = -1;
  pb.dirInfo.ioDrDirID = SInt32(info.nodeID);
  ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
  EXPECT_EQ(pb.dirInfo.ioDrDirID, SInt32(info.nodeID));
  EXPECT_EQ(pb.dirInfo.ioDrParID, SInt32(info.parentDirID));
  EXPECT_EQ(pb.dirInfo.ioDrNmFls, 2);
  std::memcpy(name, "\x04" "none", 5);
  pb = CInfoPBRec{};
  pb.hFileInfo.ioNamePtr = name;
  pb.hFileInfo.ioDirID = SInt32(info.nodeID);
  EXPECT_EQ(PBGetCatInfoSync(&pb), fnfErr);

  Str31 volume;
  HParamBlockRec vpb{};
  vpb.volumeParam.ioNamePtr = volume;
  vpb.volumeParam.ioVolIndex = 1;
  ASSERT_EQ(PBHGetVInfoSync(&vpb), noErr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(volume + 1), volume[0]), "Disk");
  EXPECT_EQ(vpb.volumeParam.ioVRefNum, kMacBootVolume);
  EXPECT_GT(vpb.volumeParam.ioVNmAlBlks, 0);
  EXPECT_GE(vpb.volumeParam.ioVNmAlBlks, vpb.volumeParam.ioVFrBlk);
  vpb.volumeParam.ioVolIndex = 2;
  EXPECT_EQ(PBHGetVInfoSync(&vpb), nsvErr);
}

TEST(FileManagerErrors, HostErrorsMapToToolboxCodes) {
  const std::pair<int, OSErr> cases[] = {
      {0, noErr},          {ENOENT, fnfErr},      {ENOTDIR, dirNFErr},   {EEXIST, dupFNErr},
      {ENOTEMPTY, fBsyErr}, {EACCES, afpAccessDenied}, {EROFS, vLckdErr}, {ENOSPC, dskFulErr},
      {ENAMETOOLONG, bdNamErr}, {EMFILE, tmfoErr}, {EISDIR, notAFileErr}, {ENOMEM, memFullErr},
      {EIO, ioErr},
  };
  for (const auto& [e, code] : cases) EXPECT_EQ(MacErrnoToOSErr(e), code) << e;
}

}  // namespace
