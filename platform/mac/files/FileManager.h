// File Manager stand-in over POSIX: references, catalogue information, creation, deletion,
// renaming, fork input and output, folder iteration, volume information and folder finding.
//
// One volume (kMacBootVolume) stands for "/" (see ColonPath.h). A reference (FSRef) names an
// item by its absolute POSIX path through a table of node ids kept for the whole run; the
// root folder is node 2 and the node id of a folder is its directory id. Items are examined
// with lstat: a symbolic link is an item of its own (an alias: Finder flag 0x8000), never
// followed by the catalogue. Finder information, the locked flag, creation and backup
// dates and the resource fork come from the file's AppleDouble sidecar "._name", which
// renaming and deleting carry along; without one a file's type comes from its extension.
// Names are UTF-16 in the calls and UTF-8 on the host, a '/' in a name is ':' on the host;
// names holding ':' or a zero, "." and "..", and sidecar names ("._x") are refused (bdNamErr).
// Deny modes: permission 2 or 3 opens for exclusive writing, 4 for shared writing; a writer
// that conflicts gets permErr. They hold between processes too (fcntl OFD locks).
// Host errors become toolbox codes through MacErrnoToOSErr (AppleDouble.h).
// Not emulated: other volumes, hard links, moving and copying, subtree iteration, node
// identity (a reference names a path: after a rename the old reference no longer finds the
// item), access control lists.
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/files/LaunchServices.h"
#include "platform/mac/files/MacFileRefs.h"

#include <string>

typedef SInt16 FSVolumeRefNum;
typedef UInt32 TextEncoding;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt32 FSVolumeInfoBitmap;
typedef UInt32 FSIteratorFlags;
typedef UInt16 FSPermission;

constexpr FSVolumeRefNum kMacBootVolume = -100;
constexpr UInt32 fsRtParID = 1;  // parent of a volume's root folder
constexpr UInt32 fsRtDirID = 2;  // a volume's root folder

// Opaque reference: 80 bytes, as callers copy it; zero bytes are no reference.
struct FSRef {
  UInt8 hidden[80];
};
typedef FSRef* FSRefPtr;

// FSSpec, the classic file reference: volume, containing folder, name in Mac Roman (at most 63).
struct FSSpec {
  SInt16 vRefNum;
  SInt32 parID;
  Str63 name;
};
typedef FSSpec* FSSpecPtr;

struct HFSUniStr255 {
  UInt16 length;
  UniChar unicode[255];
};

// Seconds from 1904-01-01 UTC (48 bits) and 1/65536 of a second.
struct UTCDateTime {
  UInt16 highSeconds;
  UInt32 lowSeconds;
  UInt16 fraction;
};

// Finder information in host order (the catalogue's finderInfo holds one of these).
struct FileInfo {
  OSType fileType;
  OSType fileCreator;
  UInt16 finderFlags;
  Point location;
  UInt16 reservedField;
};
struct FolderInfo {
  Rect windowBounds;
  UInt16 finderFlags;
  Point location;
  UInt16 reservedField;
};
// Classic form of the same 16 bytes.
struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};
static_assert(sizeof(FileInfo) == 16 && sizeof(FolderInfo) == 16 && sizeof(FInfo) == 16);

enum : UInt16 {
  kIsOnDesk = 0x0001,
  kIsStationery = 0x0800,
  kNameLocked = 0x1000,
  kHasBundle = 0x2000,
  kIsInvisible = 0x4000,
  kIsAlias = 0x8000,
};

// The permission record of the catalogue: owner, group and the POSIX mode word.
struct FSPermissionInfo {
  UInt32 userID;
  UInt32 groupID;
  UInt8 reserved1;
  UInt8 userAccess;
  UInt16 mode;
  UInt32 reserved2;
};

struct FSCatalogInfo {
  UInt16 nodeFlags;
  FSVolumeRefNum volume;
  UInt32 parentDirID;
  UInt32 nodeID;
  UInt8 sharingFlags;
  UInt8 userPrivileges;
  UInt8 reserved1;
  UInt8 reserved2;
  UTCDateTime createDate;
  UTCDateTime contentModDate;
  UTCDateTime attributeModDate;
  UTCDateTime accessDate;
  UTCDateTime backupDate;
  FSPermissionInfo permissions;
  alignas(4) UInt8 finderInfo[16];     // a FileInfo or FolderInfo, host order
  alignas(4) UInt8 extFinderInfo[16];
  UInt64 dataLogicalSize;
  UInt64 dataPhysicalSize;
  UInt64 rsrcLogicalSize;
  UInt64 rsrcPhysicalSize;
  UInt32 valence;                      // items in a folder
  TextEncoding textEncodingHint;
};

enum : FSCatalogInfoBitmap {
  kFSCatInfoNone = 0,
  kFSCatInfoTextEncoding = 0x00000001,
  kFSCatInfoNodeFlags = 0x00000002,
  kFSCatInfoVolume = 0x00000004,
  kFSCatInfoParentDirID = 0x00000008,
  kFSCatInfoNodeID = 0x00000010,
  kFSCatInfoCreateDate = 0x00000020,
  kFSCatInfoContentMod = 0x00000040,
  kFSCatInfoAttrMod = 0x00000080,
  kFSCatInfoAccessDate = 0x00000100,
  kFSCatInfoBackupDate = 0x00000200,
  kFSCatInfoPermissions = 0x00000400,
  kFSCatInfoFinderInfo = 0x00000800,
  kFSCatInfoFinderXInfo = 0x00001000,
  kFSCatInfoValence = 0x00002000,
  kFSCatInfoDataSizes = 0x00004000,
  kFSCatInfoRsrcSizes = 0x00008000,
  kFSCatInfoSharingFlags = 0x00010000,
  kFSCatInfoUserPrivs = 0x00020000,
  kFSCatInfoAllDates = 0x000003E0,
  kFSCatInfoGettableInfo = 0x0003FFFF,
  kFSCatInfoSettableInfo = 0x00001FE3,
};

enum : UInt16 {
  kFSNodeLockedMask = 0x0001,
  kFSNodeResOpenMask = 0x0004,
  kFSNodeDataOpenMask = 0x0008,
  kFSNodeIsDirectoryMask = 0x0010,
  kFSNodeForkOpenMask = 0x0080,
};

// Fork permissions and position modes.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3, fsRdWrShPerm = 4 };
enum : UInt16 { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// --- References and paths

// Reference of the item at a POSIX path (UTF-8, absolute or from the working folder): the
// folders along it are resolved by the host (links, ".."), the final component is not
// followed when it is a link. dirNFErr when the folder is missing. isDirectory may be null.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
// POSIX path (UTF-8, zero-terminated) of a reference; errFSBadBuffer when maxPathSize
// cannot hold it (never cut).
OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);
// Reference of a named item in a folder; fnfErr when it does not exist.
OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef);
// noErr when both name the same item, errFSRefsDifferent otherwise.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2);

// FSSpec from a volume, a folder id and a name: a leaf name, a full colon path, a
// partial one (":a:b") from dirID, or empty for the folder itself. A missing item in an
// existing folder gives fnfErr with spec filled in; a missing folder dirNFErr.
// Not emulated: working directory numbers (vRefNum is 0 or kMacBootVolume).
OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param fileName, FSSpec* spec);
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);

// Host path and colon path of a reference (helpers of this layer, for callers that need the
// text of a reference).
OSErr MacRefToPOSIXPath(const FSRef* ref, std::string* path);
OSErr MacRefToColonPath(const FSRef* ref, std::string* colonPath);

// --- Catalogue

// Catalogue information of the item (the fields whichInfo asks for; the rest untouched),
// its name, FSSpec and containing folder's reference (each may be null).
// The root folder has a zeroed parent reference and parentDirID fsRtParID.
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
// Sets the node flags' locked bit, dates, permissions (mode word) and Finder information.
// Not emulated: attribute modification date (the host sets it).
OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo);

// Finder information of a file by FSSpec; fnfErr for a folder.
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo);

// Aliases are symbolic links. Replaces *theRef by the target of the link it names (each
// link of a chain with resolveAliasChains, else one), relative targets taken from the
// link's folder; an item that is no link stays as it is (wasAliased false). fnfErr when the
// target is missing; a chain longer than 32 links gives fnfErr too. No user interaction
// happens, whatever the mount flags.
OSErr FSResolveAliasFileWithMountFlags(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                                       Boolean* wasAliased, unsigned long mountFlags);
OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder, Boolean* wasAliased);

// --- Creating, deleting, renaming

// Creates an empty file (dupFNErr when the name is taken), then sets the catalogue fields
// of whichInfo that FSSetCatalogInfo sets. newRef, newSpec may be null.
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);
// Deletes a file (with its sidecar) or an empty folder: fBsyErr for a folder that is not
// empty or a file with an open fork, fLckdErr for a locked item. A link is removed, never
// its target.
OSErr FSDeleteObject(const FSRef* ref);
// Renames in place, with the sidecar: dupFNErr when the new name is taken, fLckdErr when
// locked. newRef (may be null) receives the renamed item's reference.
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding textEncodingHint,
                      FSRef* newRef);

// Classic forms of creation and deletion by FSSpec.
OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);
OSErr FSpDirCreate(const FSSpec* spec, SInt16 scriptTag, SInt32* createdDirID);
OSErr FSpDelete(const FSSpec* spec);

// --- Forks

// Fork names: empty for the data fork, "RESOURCE_FORK" for the resource fork.
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);

// Opens a fork; permission 0 asks for read and write and falls back to read. A folder gives
// notAFileErr, an unknown fork name errFSForkNotFound, a locked file opened for writing
// permErr, a deny-mode conflict permErr. The resource fork of a file without a sidecar is
// empty; writing it creates the sidecar at the flush or close.
// Not emulated: a reader of a resource fork sees it as it was when opened; shared writers
// of one resource fork each write their own copy back.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                 SInt16* forkRefNum);
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, SInt16* refNum);
OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, SInt16* refNum);

// Reads at the position (modes fsAtMark...; the cache bits 0x20, 0x40 are ignored); fewer
// bytes than asked give eofErr with the count read; the mark moves past what was read.
OSErr FSReadFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
// Writes at the position, growing the fork; wrPermErr on a fork opened for reading.
OSErr FSWriteFork(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);
OSErr FSGetForkPosition(SInt16 forkRefNum, SInt64* position);
// Moves the mark: posErr before the start; past the end the mark stops at the end and eofErr.
OSErr FSSetForkPosition(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(SInt16 forkRefNum, SInt64* forkSize);
// Sets the fork's logical end (wrPermErr when opened for reading); the mark stays within it.
OSErr FSSetForkSize(SInt16 forkRefNum, UInt16 positionMode, SInt64 positionOffset);
// Writes a changed resource fork to the sidecar; data fork writes are already on the file.
OSErr FSFlushFork(SInt16 forkRefNum);

// Classic calls on an open fork, 32-bit counts and positions: a size or position that a
// 32-bit field cannot hold is refused with paramErr, never cut.
OSErr FSRead(SInt16 refNum, SInt32* count, void* buffPtr);
OSErr FSWrite(SInt16 refNum, SInt32* count, const void* buffPtr);
OSErr GetEOF(SInt16 refNum, SInt32* logEOF);
OSErr SetEOF(SInt16 refNum, SInt32 logEOF);
OSErr GetFPos(SInt16 refNum, SInt32* filePos);
OSErr SetFPos(SInt16 refNum, SInt16 posMode, SInt32 posOff);

// --- Iteration

struct OpaqueFSIterator;
typedef OpaqueFSIterator* FSIterator;
enum : FSIteratorFlags { kFSIterateFlat = 0, kFSIterateSubtree = 1, kFSIterateDelete = 2 };

// Iterator over the direct items of a folder, by name in byte order, sidecars left out. The
// items are those present at the open; items gone since are skipped (with kFSIterateDelete
// silently, otherwise containerChanged is set). kFSIterateSubtree gives
// errFSIteratorNotSupported.
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Up to maximumObjects next items; errFSNoMoreItems only when none is left. Each output
// array may be null.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names);

// --- Classic catalogue calls by parameter block (only the fields these calls read or set)

struct DInfo {
  Rect frRect;
  UInt16 frFlags;
  Point frLocation;
  SInt16 frView;
};
static_assert(sizeof(DInfo) == 16);

// File view of the catalogue block.
struct HFileInfo {
  OSErr ioResult;
  StringPtr ioNamePtr;   // in: the name (ioFDirIndex 0); out: the item's name (at least 64 bytes)
  SInt16 ioVRefNum;
  SInt16 ioFDirIndex;    // 0: by name in ioDirID; above 0: index in ioDirID; below 0: ioDirID itself
  SInt8 ioFlAttrib;      // bit 4 folder, bit 0 locked
  FInfo ioFlFndrInfo;
  SInt32 ioDirID;        // in: the folder; out: the item's node id
  SInt32 ioFlLgLen;      // data fork size (0x7FFFFFFF when larger)
  SInt32 ioFlRLgLen;     // resource fork size
  UInt32 ioFlCrDat;      // seconds from 1904 (UTC)
  UInt32 ioFlMdDat;
  SInt32 ioFlParID;
};
// Folder view of the same block.
struct DirInfo {
  OSErr ioResult;
  StringPtr ioNamePtr;
  SInt16 ioVRefNum;
  SInt16 ioFDirIndex;
  SInt8 ioFlAttrib;
  DInfo ioDrUsrWds;
  SInt32 ioDrDirID;
  UInt16 ioDrNmFls;      // items in the folder
  UInt32 ioDrCrDat;
  UInt32 ioDrMdDat;
  SInt32 ioDrParID;
};
union CInfoPBRec {
  HFileInfo hFileInfo;
  DirInfo dirInfo;
};
typedef CInfoPBRec* CInfoPBPtr;

// Catalogue information of an item found by name or index in a folder, or of the folder
// itself; the folder view is filled for a folder, the file view for a file. Items are
// indexed by name as FSOpenIterator lists them. fnfErr past the last index.
// Not emulated: working directories, the fields this block leaves out.
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);

struct HVolumeParam {
  OSErr ioResult;
  StringPtr ioNamePtr;   // out: the volume's name (at least 28 bytes), may be null
  SInt16 ioVRefNum;      // in: the volume (ioVolIndex 0); out: kMacBootVolume
  SInt16 ioVolIndex;     // above 0: the index of a volume
  UInt32 ioVCrDate;
  UInt16 ioVAtrb;
  UInt16 ioVNmAlBlks;    // blocks, at most 0xFFFF
  UInt32 ioVAlBlkSiz;
  UInt16 ioVFrBlk;
};
union HParamBlockRec {
  HVolumeParam volumeParam;
};
typedef HParamBlockRec* HParmBlkPtr;

// Name and sizes of the one volume (index 1, or vRefNum kMacBootVolume or 0); nsvErr
// otherwise. The classic block counts are capped at 0xFFFF blocks of a size that covers the
// volume, as the 16-bit fields need.
OSErr PBHGetVInfoSync(HParmBlkPtr paramBlock);

// --- Volumes and folders

struct FSVolumeInfo {
  UInt64 totalBytes;
  UInt64 freeBytes;
  UInt32 blockSize;
  UInt32 totalBlocks;  // 0xFFFFFFFF when the count does not fit
  UInt32 freeBlocks;   // likewise
};
enum : FSVolumeInfoBitmap { kFSVolInfoNone = 0, kFSVolInfoBlocks = 0x0004, kFSVolInfoSizes = 0x0040 };

// Information on the one volume: volume kMacBootVolume, or 0 with volumeIndex 1; nsvErr
// otherwise. Each output may be null.
OSErr FSGetVolumeInfo(FSVolumeRefNum volume, ItemCount volumeIndex, FSVolumeRefNum* actualVolume,
                      FSVolumeInfoBitmap whichInfo, FSVolumeInfo* info, HFSUniStr255* volumeName,
                      FSRef* rootDirectory);

enum : SInt16 {
  kOnSystemDisk = -32768,
  kOnAppropriateDisk = -32767,
  kSystemDomain = -32766,
  kLocalDomain = -32765,
  kNetworkDomain = -32764,
  kUserDomain = -32763,
};
// Folder of a kind: 'docs' Documents, 'desk' Desktop, 'pref' ~/.config/zk, 'asup' and
// 'empz' ~/.local/share/zk, 'cach' ~/.cache/zk, 'temp' the host's temporary folder, 'font'
// ~/.local/share/fonts (user) or /usr/share/fonts, 'apps' ~/Applications, 'strt' and 'shdf'
// ~/.config/zk/Startup Items and Shutdown Items, 'macs' /etc. With no user of their own here,
// the local and user domains find the same per-user folders. A missing folder is created
// only with createFolder (and never for 'macs', 'font' of the system); fnfErr otherwise.
OSErr FSFindFolder(SInt16 vRefNum, OSType folderType, Boolean createFolder, FSRef* foundRef);
// The user's home folder that FSFindFolder starts from: HOME, else the account's from the
// password database; tests point it at a temporary folder. An empty path restores the default.
std::string MacHomeFolder();
void MacSetHomeFolder(const std::string& path);
