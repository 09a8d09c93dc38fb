// Resource Manager stand-in: map reading and writing, the chain, the resource calls.
//
// Resource fork layout (big-endian), read in ParseFork and written in BuildFork:
//   header (16): data offset, map offset, data length, map length (32-bit each);
//   data: per resource a 32-bit length and the bytes;
//   map: copy of the header (16), next map (4), file number (2), attributes (2), type list
//   offset (2) and name list offset (2) from the map's start; type list: count - 1 (2), per
//   type its code (4), resource count - 1 (2) and reference list offset (2) from the type
//   list's start; reference: id (2), name offset from the name list (2, -1 none),
//   attributes (1), data offset from the data's start (3), reserved (4); name list:
//   length-prefixed names.
// Resource data is stored big-endian: the type's CoreEndian flipper makes it native on loading
// and flips a copy back on writing.
#include "platform/mac/resources/ResourceManager.h"

#include "platform/bytes/BoundedReader.h"
#include "platform/mac/MacTrace.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/CoreEndian.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr SInt8 kResourceBit = 0x20;  // handle state bit of a resource
constexpr size_t kDataStart = 256;    // header and reserved bytes before the data
constexpr size_t kMapHeader = 28;

struct Res {
  ResType type = 0;
  ResID id = 0;
  bool hasName = false;
  std::string name;
  UInt8 attrs = 0;
  Handle handle = nullptr;
  bool loaded = false;
  bool onDisk = false;
  size_t dataStart = 0;  // of the bytes, in the fork as read
  size_t dataLength = 0;
};

struct ResFile {
  ResFileRefNum refNum = 0;
  std::string path;
  bool resourceFork = false;
  std::string bytes;  // the fork as last read or written
  UInt16 attrs = 0;
  bool changed = false;
  std::vector<Res> resources;  // in map order, grouped by type
};

std::recursive_mutex gLock;
std::vector<std::unique_ptr<ResFile>> gChain;  // in order of opening
ResFileRefNum gCurrent = 0;
bool gResLoad = true;
thread_local OSErr gResError = noErr;

OSErr Done(OSErr err) {
  gResError = err;
  return err;
}

void Put32(std::string& b, UInt32 v) {
  b.push_back(char(v >> 24));
  b.push_back(char(v >> 16));
  b.push_back(char(v >> 8));
  b.push_back(char(v));
}
void Put16(std::string& b, UInt16 v) {
  b.push_back(char(v >> 8));
  b.push_back(char(v));
}

// Reads the map of a fork; mapReadErr when any count or offset leads outside it.
OSErr ParseFork(const std::string& b, ResFile* file) {
  if (b.empty()) return eofErr;
  zk::BoundedReader fork(b);
  const UInt32 dataOffset = fork.BE32(), mapOffset = fork.BE32(), dataLength = fork.BE32(), mapLength = fork.BE32();
  zk::BoundedReader data = fork.SubAt(dataOffset, dataLength);
  zk::BoundedReader map = fork.SubAt(mapOffset, mapLength);
  if (!fork.ok() || mapLength < kMapHeader + 2) return mapReadErr;
  const UInt16 attrs = map.BE16At(22);
  const size_t typeList = map.BE16At(24), nameList = map.BE16At(26);
  // The type list runs to the end of the map, names from the name list's start.
  zk::BoundedReader types = map.SubAt(typeList, mapLength - std::min<size_t>(typeList, mapLength));
  zk::BoundedReader names = map.SubAt(nameList, mapLength - std::min<size_t>(nameList, mapLength));
  const size_t typeCount = size_t(UInt16(types.BE16() + 1));  // 0xFFFF: none
  if (!map.ok() || !types.ok()) return mapReadErr;
  std::vector<Res> resources;
  for (size_t t = 0; t < typeCount; ++t) {
    const ResType type = types.BE32();
    const size_t count = size_t(types.BE16()) + 1;
    const size_t refOffset = types.BE16();
    zk::BoundedReader refs = types.SubAt(refOffset, UInt64(count) * 12);
    if (!types.ok()) return mapReadErr;
    for (size_t r = 0; r < count; ++r) {
      Res res;
      res.type = type;
      res.id = ResID(refs.BE16());
      const SInt16 nameOffset = SInt16(refs.BE16());
      res.attrs = refs.U8();
      const size_t at = size_t(refs.U8()) << 16 | refs.BE16();
      refs.Skip(4);
      if (!refs.ok()) return mapReadErr;
      if (nameOffset != -1) {
        if (nameOffset < 0 || !names.Seek(size_t(nameOffset))) return mapReadErr;
        res.name = names.PString();
        if (!names.ok()) return mapReadErr;
        res.hasName = true;
      }
      if (!data.Seek(at)) return mapReadErr;
      const UInt32 length = data.BE32();
      if (!data.Skip(length)) return mapReadErr;
      res.onDisk = true;
      res.dataStart = size_t(dataOffset) + at + 4;
      res.dataLength = size_t(length);
      res.attrs &= UInt8(~resChanged);
      resources.push_back(std::move(res));
    }
  }
  file->resources = std::move(resources);
  file->attrs = attrs & UInt16(~(mapChanged | mapReadOnly));
  return noErr;
}

// The whole fork for the file's present resources; dskFulErr when a field cannot hold it.
OSErr BuildFork(const ResFile& file, std::string* out) {
  std::string data;
  std::vector<UInt32> offsets;
  for (const Res& r : file.resources) {
    size_t at = data.size();
    if (at > 0xFFFFFF) return dskFulErr;  // 24-bit data offsets
    offsets.push_back(UInt32(at));
    if (r.handle != nullptr && r.loaded) {
      Size size = GetHandleSize(r.handle);
      Put32(data, UInt32(size));
      const size_t start = data.size();
      data.append(*r.handle, size_t(size));
      // Stored big-endian: the copy is flipped, the handle stays native.
      if (size > 0)
        CoreEndianFlipData(kCoreEndianResourceManagerDomain, r.type, r.id, &data[start], ByteCount(size), true);
    } else {
      Put32(data, UInt32(r.dataLength));
      data.append(file.bytes, r.dataStart, r.dataLength);
    }
    if (data.size() > 0x7FFFFFFF - 0x20000) return dskFulErr;
  }
  // Types in order of first appearance.
  std::vector<ResType> types;
  for (const Res& r : file.resources)
    if (types.empty() || types.back() != r.type) types.push_back(r.type);
  if (types.size() > 0x10000) return dskFulErr;
  std::string typeList, refs, names;
  Put16(typeList, UInt16(types.size() - 1));
  size_t typeListSize = 2 + types.size() * 8;
  size_t index = 0;
  for (ResType type : types) {
    size_t first = index;
    while (index < file.resources.size() && file.resources[index].type == type) ++index;
    size_t count = index - first;
    size_t refOffset = typeListSize + refs.size();
    if (count > 0x10000 || refOffset > 0xFFFF) return dskFulErr;
    Put32(typeList, type);
    Put16(typeList, UInt16(count - 1));
    Put16(typeList, UInt16(refOffset));
    for (size_t i = first; i < index; ++i) {
      const Res& r = file.resources[i];
      Put16(refs, UInt16(r.id));
      if (r.hasName) {
        if (names.size() > 0x7FFF) return dskFulErr;
        Put16(refs, UInt16(names.size()));
        names.push_back(char(r.name.size()));
        names += r.name;
      } else {
        Put16(refs, 0xFFFF);
      }
      Put32(refs, (UInt32(r.attrs & ~resChanged) << 24) | offsets[i]);
      Put32(refs, 0);
    }
  }
  size_t nameListOffset = kMapHeader + typeList.size() + refs.size();
  if (nameListOffset > 0xFFFF) return dskFulErr;
  std::string header;
  Put32(header, UInt32(kDataStart));
  Put32(header, UInt32(kDataStart + data.size()));
  Put32(header, UInt32(data.size()));
  Put32(header, UInt32(nameListOffset + names.size()));
  std::string map = header;
  map.append(6, '\0');
  Put16(map, UInt16(file.attrs & ~(mapChanged | mapReadOnly)));
  Put16(map, UInt16(kMapHeader));
  Put16(map, UInt16(nameListOffset));
  map += typeList;
  map += refs;
  map += names;
  *out = header;
  out->resize(kDataStart, '\0');
  *out += data;
  *out += map;
  return noErr;
}

ResFile* FileOf(ResFileRefNum refNum) {
  for (auto& f : gChain)
    if (f->refNum == refNum) return f.get();
  return nullptr;
}

size_t ChainIndex(ResFileRefNum refNum) {
  for (size_t i = 0; i < gChain.size(); ++i)
    if (gChain[i]->refNum == refNum) return i;
  return SIZE_MAX;
}

// Files to search: the current one, or it and those opened before it.
std::vector<ResFile*> Search(bool chain) {
  std::vector<ResFile*> files;
  size_t at = ChainIndex(gCurrent);
  if (at == SIZE_MAX) return files;
  for (size_t i = at + 1; i-- > 0;) {
    files.push_back(gChain[i].get());
    if (!chain) break;
  }
  return files;
}

bool FindHandle(Handle h, ResFile** file, Res** res) {
  if (h == nullptr) return false;
  for (auto& f : gChain) {
    for (Res& r : f->resources) {
      if (r.handle == h) {
        *file = f.get();
        *res = &r;
        return true;
      }
    }
  }
  return false;
}

OSErr Load(ResFile& file, Res& r) {
  if (r.handle != nullptr && r.loaded) return noErr;
  if (r.handle == nullptr) {
    r.handle = NewHandle(gResLoad ? Size(r.dataLength) : 0);
    if (r.handle == nullptr) return memFullErr;
    HSetState(r.handle, SInt8(HGetState(r.handle) | kResourceBit));
    r.loaded = false;
    if (!gResLoad) return noErr;
  } else {
    SetHandleSize(r.handle, Size(r.dataLength));
    if (MemError() != noErr) return MemError();
  }
  if (r.dataLength > 0) {
    std::memcpy(*r.handle, file.bytes.data() + r.dataStart, r.dataLength);
    CoreEndianFlipData(kCoreEndianResourceManagerDomain, r.type, r.id, *r.handle, ByteCount(r.dataLength), false);
  }
  r.loaded = true;
  return noErr;
}

Handle Fetch(ResFile& file, Res& r) {
  OSErr err = noErr;
  if (r.handle == nullptr || gResLoad) err = Load(file, r);
  Done(err);
  return err == noErr ? r.handle : nullptr;
}

bool SameName(const std::string& a, ConstStr255Param p) {
  if (p == nullptr || a.size() != p[0]) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = UInt8(a[i]), y = p[i + 1];
    if (x >= 'a' && x <= 'z') x = UInt8(x - 32);
    if (y >= 'a' && y <= 'z') y = UInt8(y - 32);
    if (x != y) return false;
  }
  return true;
}

Handle GetById(bool chain, ResType type, ResID id) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  for (ResFile* f : Search(chain))
    for (Res& r : f->resources)
      if (r.type == type && r.id == id) return Fetch(*f, r);
  Done(resNotFound);
  return nullptr;
}

Handle GetByName(bool chain, ResType type, ConstStr255Param name) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  for (ResFile* f : Search(chain))
    for (Res& r : f->resources)
      if (r.type == type && r.hasName && SameName(r.name, name)) return Fetch(*f, r);
  Done(resNotFound);
  return nullptr;
}

ResID CountOf(bool chain, ResType type) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  size_t count = 0;
  for (ResFile* f : Search(chain))
    for (const Res& r : f->resources) count += r.type == type;
  Done(noErr);
  return ResID(std::min<size_t>(count, 0x7FFF));
}

Handle GetByIndex(bool chain, ResType type, ResID index) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  if (index >= 1) {
    ResID n = 0;
    for (ResFile* f : Search(chain))
      for (Res& r : f->resources)
        if (r.type == type && ++n == index) return Fetch(*f, r);
  }
  Done(resNotFound);
  return nullptr;
}

std::vector<ResType> TypesOf(bool chain) {
  std::vector<ResType> types;
  for (ResFile* f : Search(chain))
    for (const Res& r : f->resources)
      if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  return types;
}

ResID UniqueOf(bool chain, ResType type) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  for (SInt32 id = 128; id <= 0x7FFF; ++id) {
    bool used = false;
    for (ResFile* f : Search(chain))
      for (const Res& r : f->resources) used = used || (r.type == type && r.id == id);
    if (!used) {
      Done(noErr);
      return ResID(id);
    }
  }
  Done(addResFailed);
  return -1;
}

OSErr WriteFile(ResFile& file) {
  bool changed = file.changed;
  for (const Res& r : file.resources) changed = changed || (r.attrs & resChanged);
  if (!changed) return noErr;
  std::string bytes;
  OSErr err = BuildFork(file, &bytes);
  if (err != noErr) return err;
  ByteCount actual = 0;
  err = FSWriteFork(file.refNum, fsFromStart, 0, bytes.size(), bytes.data(), &actual);
  if (err == noErr) err = FSSetForkSize(file.refNum, fsFromStart, SInt64(bytes.size()));
  if (err == noErr) err = FSFlushFork(file.refNum);
  if (err != noErr) return err;
  // The new fork is now what the unloaded resources read from.
  ResFile reread;
  err = ParseFork(bytes, &reread);
  if (err != noErr) return ioErr;
  for (size_t i = 0; i < file.resources.size(); ++i) {
    file.resources[i].onDisk = true;
    file.resources[i].dataStart = reread.resources[i].dataStart;
    file.resources[i].dataLength = reread.resources[i].dataLength;
    file.resources[i].attrs &= UInt8(~resChanged);
  }
  file.bytes = std::move(bytes);
  file.changed = false;
  return noErr;
}

HFSUniStr255 ForkName(bool resourceFork) {
  HFSUniStr255 name;
  if (resourceFork) {
    FSGetResourceForkName(&name);
  } else {
    FSGetDataForkName(&name);
  }
  return name;
}

bool IsResourceForkName(UniCharCount length, const UniChar* name) {
  HFSUniStr255 rsrc = ForkName(true);
  return length == rsrc.length && name != nullptr && std::memcmp(name, rsrc.unicode, length * sizeof(UniChar)) == 0;
}

}  // namespace

OSErr ResError() { return gResError; }

OSErr FSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, SInt8 permissions,
                         ResFileRefNum* refNum) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  if (refNum == nullptr) return Done(paramErr);
  *refNum = -1;
  std::string path;
  OSErr err = MacRefToPOSIXPath(ref, &path);
  if (err != noErr) return Done(err);
  bool resourceFork = forkNameLength != 0;
  if (resourceFork && !IsResourceForkName(forkNameLength, forkName)) return Done(OSErr(errFSForkNotFound));
  MacTrace("FSOpenResourceFile(%s, %s, %d)", path.c_str(), resourceFork ? "resource" : "data", permissions);
  for (auto& f : gChain) {
    if (f->path == path && f->resourceFork == resourceFork) {
      gCurrent = f->refNum;
      *refNum = f->refNum;
      return Done(noErr);
    }
  }
  SInt16 fork = 0;
  err = FSOpenFork(ref, forkNameLength, forkName, permissions, &fork);
  if (err != noErr) return Done(err);
  auto file = std::make_unique<ResFile>();
  file->refNum = fork;
  file->path = path;
  file->resourceFork = resourceFork;
  SInt64 size = 0;
  err = FSGetForkSize(fork, &size);
  if (err == noErr && size > 0x7FFFFFFF) err = mapReadErr;  // beyond what the header's fields reach
  if (err == noErr) {
    try {
      file->bytes.resize(size_t(size));
    } catch (const std::bad_alloc&) {
      err = memFullErr;
    }
  }
  ByteCount actual = 0;
  if (err == noErr && size > 0) err = FSReadFork(fork, fsFromStart, 0, ByteCount(size), file->bytes.data(), &actual);
  if (err == noErr) err = ParseFork(file->bytes, file.get());
  if (err != noErr) {
    FSCloseFork(fork);
    return Done(err);
  }
  SInt8 granted = fsRdPerm;
  MacWithFork(fork, [&](MacFork& f) {
    granted = f.permission;
    return OSErr(noErr);
  });
  if (granted == fsRdPerm) file->attrs |= mapReadOnly;
  gChain.push_back(std::move(file));
  gCurrent = fork;
  *refNum = fork;
  return Done(noErr);
}

ResFileRefNum FSpOpenResFile(const FSSpec* spec, SInt8 permission) {
  FSRef ref;
  OSErr err = FSpMakeFSRef(spec, &ref);
  if (err != noErr) {
    Done(err);
    return -1;
  }
  HFSUniStr255 name = ForkName(true);
  ResFileRefNum refNum = -1;
  FSOpenResourceFile(&ref, name.length, name.unicode, permission, &refNum);
  return refNum;
}

OSErr FSResourceFileAlreadyOpen(const FSRef* resourceFileRef, Boolean* inChain, ResFileRefNum* refNum) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  if (inChain == nullptr || refNum == nullptr) return paramErr;
  *inChain = false;
  *refNum = -1;
  std::string path;
  OSErr err = MacRefToPOSIXPath(resourceFileRef, &path);
  if (err != noErr) return err;
  for (auto& f : gChain) {
    if (f->path == path) {
      *inChain = true;
      *refNum = f->refNum;
      break;
    }
  }
  return noErr;
}

OSErr FSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName, UInt32 flags) {
  SInt16 fork = 0;
  OSErr err = FSOpenFork(ref, forkNameLength, forkName, fsRdWrPerm, &fork);
  if (err != noErr) return err;
  SInt64 size = 0;
  err = FSGetForkSize(fork, &size);
  if (err == noErr && size > 0) err = OSErr(errFSForkExists);
  if (err == noErr) {
    ResFile empty;
    std::string bytes;
    err = BuildFork(empty, &bytes);
    ByteCount actual = 0;
    if (err == noErr) err = FSWriteFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &actual);
  }
  OSErr closeErr = FSCloseFork(fork);
  return err != noErr ? err : closeErr;
}

OSErr FSCreateResourceFile(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                           FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo,
                           UniCharCount forkNameLength, const UniChar* forkName, FSRef* newRef, FSSpec* newSpec) {
  FSRef ref;
  OSErr err = FSCreateFileUnicode(parentRef, nameLength, name, whichInfo, catalogInfo, &ref, newSpec);
  if (err != noErr) return err;
  err = FSCreateResourceFork(&ref, forkNameLength, forkName, 0);
  if (err != noErr) {
    FSDeleteObject(&ref);
    return err;
  }
  if (newRef != nullptr) *newRef = ref;
  return noErr;
}

void FSpCreateResFile(const FSSpec* spec, OSType creator, OSType fileType, SInt16 scriptTag) {
  OSErr err = FSpCreate(spec, creator, fileType, scriptTag);
  if (err != noErr && err != dupFNErr) {
    Done(err);
    return;
  }
  FSRef ref;
  err = FSpMakeFSRef(spec, &ref);
  if (err == noErr) {
    HFSUniStr255 name = ForkName(true);
    err = FSCreateResourceFork(&ref, name.length, name.unicode, 0);
    if (err == OSErr(errFSForkExists)) err = dupFNErr;
  }
  Done(err);
}

void UpdateResFile(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* file = FileOf(refNum);
  Done(file == nullptr ? OSErr(resFNotFound) : WriteFile(*file));
}

void CloseResFile(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  size_t at = ChainIndex(refNum);
  if (at == SIZE_MAX) {
    Done(resFNotFound);
    return;
  }
  ResFile& file = *gChain[at];
  OSErr err = WriteFile(file);
  for (Res& r : file.resources)
    if (r.handle != nullptr) DisposeHandle(r.handle);
  OSErr closeErr = FSCloseFork(file.refNum);
  if (gCurrent == refNum) gCurrent = at > 0 ? gChain[at - 1]->refNum : 0;
  gChain.erase(gChain.begin() + std::ptrdiff_t(at));
  Done(err != noErr ? err : closeErr);
}

ResFileRefNum CurResFile() {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  Done(noErr);
  return gCurrent;
}

namespace {
ResFileRefNum gApplicationResFile = -1;
}  // namespace

ResFileRefNum LMGetCurApRefNum() { return gApplicationResFile; }
void LMSetCurApRefNum(ResFileRefNum refNum) { gApplicationResFile = refNum; }

void UseResFile(ResFileRefNum refNum) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  if (FileOf(refNum) == nullptr) {
    Done(resFNotFound);
    return;
  }
  gCurrent = refNum;
  Done(noErr);
}

ResFileRefNum HomeResFile(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return -1;
  }
  Done(noErr);
  return f->refNum;
}

void SetResLoad(Boolean load) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  gResLoad = load != 0;
}

Handle Get1Resource(ResType theType, ResID theID) { return GetById(false, theType, theID); }
Handle GetResource(ResType theType, ResID theID) { return GetById(true, theType, theID); }
Handle Get1NamedResource(ResType theType, ConstStr255Param name) { return GetByName(false, theType, name); }
Handle GetNamedResource(ResType theType, ConstStr255Param name) { return GetByName(true, theType, name); }
ResID Count1Resources(ResType theType) { return CountOf(false, theType); }
ResID CountResources(ResType theType) { return CountOf(true, theType); }
Handle Get1IndResource(ResType theType, ResID index) { return GetByIndex(false, theType, index); }
Handle GetIndResource(ResType theType, ResID index) { return GetByIndex(true, theType, index); }

ResID Count1Types() {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  Done(noErr);
  return ResID(std::min<size_t>(TypesOf(false).size(), 0x7FFF));
}

ResID CountTypes() {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  Done(noErr);
  return ResID(std::min<size_t>(TypesOf(true).size(), 0x7FFF));
}

static void IndType(bool chain, ResType* theType, ResID index) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  if (theType == nullptr) {
    Done(paramErr);
    return;
  }
  *theType = 0;
  std::vector<ResType> types = TypesOf(chain);
  if (index < 1 || size_t(index) > types.size()) {
    Done(resNotFound);
    return;
  }
  *theType = types[size_t(index) - 1];
  Done(noErr);
}

void Get1IndType(ResType* theType, ResID index) { IndType(false, theType, index); }
void GetIndType(ResType* theType, ResID index) { IndType(true, theType, index); }
ResID Unique1ID(ResType theType) { return UniqueOf(false, theType); }
ResID UniqueID(ResType theType) { return UniqueOf(true, theType); }

void GetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  if (theID != nullptr) *theID = r->id;
  if (theType != nullptr) *theType = r->type;
  if (name != nullptr) {
    name[0] = UInt8(r->name.size());
    std::memcpy(name + 1, r->name.data(), r->name.size());
  }
  Done(noErr);
}

void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  if (r->attrs & resProtected) {
    Done(resAttrErr);
    return;
  }
  r->id = theID;
  if (name != nullptr) {
    r->hasName = true;
    r->name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  }
  f->changed = true;
  Done(noErr);
}

ResAttributes GetResAttrs(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return 0;
  }
  Done(noErr);
  return r->attrs;
}

void SetResAttrs(Handle theResource, ResAttributes attrs) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  r->attrs = UInt8(attrs);
  f->changed = true;
  Done(noErr);
}

void LoadResource(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(theResource == nullptr ? nilHandleErr : resNotFound);
    return;
  }
  bool load = gResLoad;
  gResLoad = true;
  Done(Load(*f, *r));
  gResLoad = load;
}

void ReleaseResource(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  if (!(r->attrs & resChanged) && r->onDisk) {
    DisposeHandle(r->handle);
    r->handle = nullptr;
    r->loaded = false;
  }
  Done(noErr);
}

void DetachResource(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  if ((r->attrs & resChanged) || !r->onDisk) {
    Done(resAttrErr);
    return;
  }
  HSetState(r->handle, SInt8(HGetState(r->handle) & ~kResourceBit));
  r->handle = nullptr;
  r->loaded = false;
  Done(noErr);
}

void ChangedResource(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  if (r->attrs & resProtected) {
    Done(resAttrErr);
    return;
  }
  r->attrs |= resChanged;
  Done(noErr);
}

void WriteResource(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  Done((r->attrs & resChanged) ? WriteFile(*f) : OSErr(noErr));
}

void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  ResFile* file = FileOf(gCurrent);
  if (theData == nullptr || FindHandle(theData, &f, &r) || file == nullptr || (file->attrs & mapReadOnly)) {
    Done(addResFailed);
    return;
  }
  Res res;
  res.type = theType;
  res.id = theID;
  res.hasName = name != nullptr && name[0] > 0;
  if (res.hasName) res.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
  res.attrs = resChanged;
  res.handle = theData;
  res.loaded = true;
  HSetState(theData, SInt8(HGetState(theData) | kResourceBit));
  // After the last resource of its type, so that types stay grouped.
  auto at = file->resources.end();
  for (auto it = file->resources.begin(); it != file->resources.end(); ++it)
    if (it->type == theType) at = it + 1;
  file->resources.insert(at, std::move(res));
  file->changed = true;
  Done(noErr);
}

void RemoveResource(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return;
  }
  if ((r->attrs & resProtected) || (f->attrs & mapReadOnly)) {
    Done(rmvResFailed);
    return;
  }
  HSetState(theResource, SInt8(HGetState(theResource) & ~kResourceBit));
  f->resources.erase(f->resources.begin() + (r - f->resources.data()));
  f->changed = true;
  Done(noErr);
}

SInt32 GetResourceSizeOnDisk(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return -1;
  }
  Done(noErr);
  if (!r->onDisk) return SInt32(GetHandleSize(r->handle));
  return SInt32(r->dataLength);
}

SInt32 GetMaxResourceSize(Handle theResource) {
  std::lock_guard<std::recursive_mutex> lock(gLock);
  ResFile* f;
  Res* r;
  if (!FindHandle(theResource, &f, &r)) {
    Done(resNotFound);
    return -1;
  }
  Done(noErr);
  if (r->handle != nullptr && r->loaded) return SInt32(GetHandleSize(r->handle));
  return SInt32(r->dataLength);
}
