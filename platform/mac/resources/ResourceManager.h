// Resource Manager stand-in: resource files in the classic map format, in a data fork or in
// a resource fork (the AppleDouble sidecar, see FileManager.h), and the chain of open files.
//
// An open resource file is read whole into memory when opened and written back whole by
// UpdateResFile, WriteResource and CloseResFile. Every count and offset of its map is
// checked when it is opened: a damaged map gives mapReadErr and the file is not opened.
// The chain: the files open in order of opening; the chain calls search from the current
// file towards the files opened before it; the "1" calls look in the current file only.
// Resource handles come from the Memory Manager stand-in and keep their resource bit
// (0x20) in the handle state; with loading off (SetResLoad(false)) a resource's handle is
// made empty (0 bytes) and LoadResource fills it. Every call leaves its result in ResError.
// Names are compared without regard to ASCII case. Unique1ID and UniqueID answer the
// lowest free id from 128 up.
// Resource data is flipped by the CoreEndian flipper of its type (CoreEndian.h) when it is
// loaded (to native order) and when it is written (a copy, to big-endian order).
// Not emulated: the system file (refNum 0 is no file), partial resource calls,
// compressed resources, purging (resources stay until released), WriteResource writing
// one resource alone (it writes the whole file), the 16 MB limit being reached gracefully
// (UpdateResFile then answers dskFulErr and writes nothing).
#pragma once

#include "platform/mac/MacTypes.h"
#include "platform/mac/files/FileManager.h"

typedef SInt16 ResFileRefNum;
typedef SInt16 ResID;
typedef SInt16 ResAttributes;
typedef SInt16 ResFileAttributes;

enum : ResAttributes {
  resSysHeap = 64,
  resPurgeable = 32,
  resLocked = 16,
  resProtected = 8,
  resPreload = 4,
  resChanged = 2,
};
enum : ResFileAttributes { mapReadOnly = 128, mapCompact = 64, mapChanged = 32 };

// Result of the last Resource Manager call of this thread.
OSErr ResError();

// --- Opening, creating, the chain

// Opens a fork of a file as a resource file (empty fork name: the data fork) and makes it
// current; a file already open in the chain answers its number. eofErr for an empty fork,
// mapReadErr for a damaged map. Read permission marks the map read-only.
OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                         ResFileRefNum* refNum);
// Resource fork of a file by FSSpec; -1 and ResError on failure.
ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission);
// Whether the fork of ref is open in the chain, and its number.
OSErr FSResourceFileAlreadyOpen(const FSRef* resourceFileRef, Boolean* inChain, ResFileRefNum* refNum);

// Writes an empty resource map into an empty fork of an existing file (errFSForkExists when
// it holds bytes already).
OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32 flags);
// Creates a file and an empty map in the given fork.
OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                           FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                           UniCharCount forkNameLength, const UniChar* forkName, FSRef* newRef, FSSpec* newSpec);
// Creates the file when missing (type, creator) and an empty map in its resource fork;
// the result in ResError.
void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag);

// Writes the file when anything changed, releases its resources' handles (not detached
// ones) and closes its fork. Closing the current file makes the one opened before it current.
void CloseResFile(ResFileRefNum refNum);
// Writes the whole file when its map or a resource changed.
void UpdateResFile(ResFileRefNum refNum);

ResFileRefNum CurResFile();
// The application's own resource file (CurApRefNum): -1 until the application sets it.
// Not emulated: the system setting it when the program starts.
ResFileRefNum LMGetCurApRefNum();
void LMSetCurApRefNum(ResFileRefNum refNum);
// Makes an open file current; resFNotFound otherwise (the current file stays).
void UseResFile(ResFileRefNum refNum);
// File a resource handle belongs to; -1 and resNotFound when it is not a resource.
ResFileRefNum HomeResFile(Handle theResource);
void SetResLoad(Boolean load);

// --- Finding resources (the current file, or the chain)

Handle Get1Resource(ResType theType, ResID theID);
Handle GetResource(ResType theType, ResID theID);
Handle Get1NamedResource(ResType theType, ConstStr255Param name);
Handle GetNamedResource(ResType theType, ConstStr255Param name);
// Resources of a type; index from 1 in map order (for the chain: file after file).
ResID Count1Resources(ResType theType);
ResID CountResources(ResType theType);
Handle Get1IndResource(ResType theType, ResID index);
Handle GetIndResource(ResType theType, ResID index);
// Types in map order (for the chain: each type once, first met first).
ResID Count1Types();
ResID CountTypes();
void Get1IndType(ResType* theType, ResID index);
void GetIndType(ResType* theType, ResID index);
// Lowest id from 128 up that no resource of the type holds.
ResID Unique1ID(ResType theType);
ResID UniqueID(ResType theType);

// --- One resource

// Id, type and name (each may be null); resNotFound for a handle that is not a resource.
void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name);
// New id and name (null name: unchanged); resAttrErr for a protected resource.
void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name);
ResAttributes GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, ResAttributes attrs);
// Fills an empty resource handle from its file.
void LoadResource(Handle theResource);
// Frees the handle; a changed resource is kept (its changes would be lost).
void ReleaseResource(Handle theResource);
// The handle becomes the caller's; resAttrErr for a changed resource (kept).
void DetachResource(Handle theResource);
// Marks the resource changed, to be written; resAttrErr for a protected one.
void ChangedResource(Handle theResource);
// Writes the resource's file when the resource changed.
void WriteResource(Handle theResource);
// Adds a handle as a resource of the current file (addResFailed for a null handle, one
// that is already a resource, or a read-only map); the name may be null.
void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name);
// Takes the resource out of its file; the handle becomes an ordinary one, the caller's.
// rmvResFailed for a protected resource or a read-only map.
void RemoveResource(Handle theResource);
// Size of the resource's data in the file (the handle's size for one not yet written).
SInt32 GetResourceSizeOnDisk(Handle theResource);
SInt32 GetMaxResourceSize(Handle theResource);
