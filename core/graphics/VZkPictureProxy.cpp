// Picture reference texts and picture proxies.
#include "core/graphics/VZkPictureProxy.h"

#include <unistd.h>

#include <cstring>

#include "core/base/memory/VMemoryMgr.h"
#include "core/base/resources/VScrap.h"
#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "core/graphics/PictureConversions.h"
#include "core/graphics/VPictureLibrary.h"
#include "core/graphics/VZkPictureManager.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VConstPtrStream.h"
#include "platform/mosa/core/VPtrStream.h"

namespace oldmosa {

namespace {

struct PictureReferencePrefix {
  const char* longPrefix;
  const char* shortPrefix;
  bool numeric;
  int16_t kind;
};

// In the order of matching; the end row has kind 0.
constexpr PictureReferencePrefix kPictureReferencePrefixes[] = {
    {"var:", "!", false, 2},    {"file:", "#", false, 1}, {"PICT:", ":", true, 3},
    {"cicn:", "*", true, 4},    {"pictlib:", "?", true, 5}, {"", "", false, 0},
};

const PictureReferencePrefix* FindPrefixRow(int16_t kind) {
  for (const PictureReferencePrefix* row = kPictureReferencePrefixes; row->kind != 0; ++row) {
    if (row->kind == kind) {
      return row;
    }
  }
  return nullptr;
}

const PictureReferencePrefix* MatchPrefixRow(const mosa::VString& text, uint16_t& outLength) {
  for (const PictureReferencePrefix* row = kPictureReferencePrefixes; row->kind != 0; ++row) {
    for (const char* prefix : {row->longPrefix, row->shortPrefix}) {
      mosa::VString p(prefix);
      if (text.BeginsWith(p, false)) {
        outLength = uint16_t(p.GetLength());
        return row;
      }
    }
  }
  outLength = 0;
  return nullptr;
}

}  // namespace

int16_t ParsePictureReferencePrefix(const mosa::VString& text, uint16_t& outPrefixLength) {
  const PictureReferencePrefix* row = MatchPrefixRow(text, outPrefixLength);
  return row != nullptr ? row->kind : 0;
}

bool IsPictureReference(const mosa::VString& text) {
  uint16_t length = 0;
  return ParsePictureReferencePrefix(text, length) != 0;
}

bool StripPictureReferencePrefix(mosa::VString& ioText) {
  uint16_t length = 0;
  ParsePictureReferencePrefix(ioText, length);
  if (length == 0) {
    return false;
  }
  ioText.Remove(1, length);
  return true;
}

mosa::VString* BuildPictureReference(int16_t kind, const mosa::VString& name, bool shortForm) {
  auto* text = new mosa::VString();
  if (const PictureReferencePrefix* row = FindPrefixRow(kind)) {
    text->FromCString(shortForm ? row->shortPrefix : row->longPrefix);
    text->AppendString(name);
  }
  return text;
}

mosa::VString* BuildPictureReferenceForNumber(int16_t kind, int32_t number, bool shortForm) {
  mosa::VString digits;
  digits.AppendLong(number);
  return BuildPictureReference(kind, digits, shortForm);
}

int16_t ParsePictureReferencePrefixOfText(const VString& text, uint16_t& outPrefixLength) {
  mosa::VString copy;
  VStringFromClassicText(text, copy);
  return ParsePictureReferencePrefix(copy, outPrefixLength);
}

bool IsPictureReferenceText(const VString& text) {
  uint16_t length = 0;
  return ParsePictureReferencePrefixOfText(text, length) != 0;
}

bool StripPictureReferencePrefixOfText(VUniString& ioText) {
  uint16_t length = 0;
  ParsePictureReferencePrefixOfText(ioText, length);
  if (length == 0) {
    return false;
  }
  ioText.SubString(int32_t(length) + 1, ioText.GetLength() - int32_t(length));
  return true;
}

int16_t ParsePictureReferencePrefixOfPString(const uint8_t* text, uint16_t& outPrefixLength) {
  mosa::VString copy;
  if (text != nullptr) {
    copy.FromBlock(text + 1, text[0], mosa::VTC_MacOSAnsi);
  }
  return ParsePictureReferencePrefix(copy, outPrefixLength);
}

bool IsPictureReferencePString(const uint8_t* text) {
  uint16_t length = 0;
  return ParsePictureReferencePrefixOfPString(text, length) != 0;
}

void BuildPictureReferenceText(int16_t kind, const VString& name, VUniString& out, bool shortForm) {
  out.Clear();
  if (const PictureReferencePrefix* row = FindPrefixRow(kind)) {
    out.FromCFString(mosa::VString(shortForm ? row->shortPrefix : row->longPrefix));
    out.AppendString(name);
  }
}

// ---- VZkPictureProxy

VZkPictureProxy::VZkPictureProxy(const mosa::VPicture& picture) : fPicture(picture) {}

VZkPictureProxy::VZkPictureProxy(IPictureVariable* variable) : fVariable(variable) {
  if (fVariable != nullptr) {
    fVariable->Retain();
    Synchronize();
  }
}

VZkPictureProxy::VZkPictureProxy(mosa::VPictureProxyCache* cache, const mosa::VString& name, VZkDatabase* database)
    : fDatabase(database), fCache(cache) {
  if (fCache != nullptr) {
    fCache->Retain();
    fName = new mosa::VString(name);
  }
}

VZkPictureProxy::VZkPictureProxy(mosa::VPictureProxyCache* cache, int32_t number, VZkDatabase* database)
    : fDatabase(database), fCache(cache), fNumber(number) {
  if (fCache != nullptr) {
    fCache->Retain();
  }
}

VZkPictureProxy::VZkPictureProxy(const VZkPictureProxy& other)
    : mosa::VObject(),
      fDatabase(other.fDatabase),
      fCache(other.fCache),
      fVariable(other.fVariable),
      fName(other.fName != nullptr ? new mosa::VString(*other.fName) : nullptr),
      fNumber(other.fNumber),
      fPicture(other.fPicture),
      fStamp(other.fStamp) {
  if (fCache != nullptr) {
    fCache->Retain();
  }
  if (fVariable != nullptr) {
    fVariable->Retain();
  }
}

VZkPictureProxy::~VZkPictureProxy() {
  mosa::ReleaseRefCountable(&fCache);
  mosa::ReleaseRefCountable(&fVariable);
  delete fName;
}

int16_t VZkPictureProxy::GetKind() const {
  if (fCache != nullptr) {
    return int16_t(fCache->GetKind());
  }
  return fVariable != nullptr ? 2 : 0;
}

bool VZkPictureProxy::IsUpToDate() {
  if (fCache != nullptr) {
    uint64_t stamp = 0;
    bool dirty = false;
    bool known = fName != nullptr ? fCache->GetTimeStamp(*fName, stamp, dirty) : fCache->GetTimeStamp(fNumber, stamp, dirty);
    return known && stamp == fStamp && !dirty;
  }
  if (fVariable != nullptr) {
    return uint64_t(fVariable->GetChangeStamp()) == fStamp;
  }
  return true;
}

bool VZkPictureProxy::Synchronize() {
  bool wasEmpty = fPicture.IsEmpty();
  if (fCache != nullptr) {
    if (IsUpToDate()) {
      return false;
    }
    bool changed = fName != nullptr ? fCache->Synchronize(*fName, fPicture, fStamp)
                                    : fCache->Synchronize(fNumber, fPicture, fStamp);
    if (wasEmpty && fPicture.IsEmpty()) {
      return false;
    }
    return changed;
  }
  if (fVariable != nullptr) {
    uint32_t stamp = fVariable->GetChangeStamp();
    if (uint64_t(stamp) == fStamp) {
      return false;
    }
    fStamp = stamp;
    mosa::VPicture picture;
    if (fVariable->ReadPicture(picture)) {
      fPicture = picture;
    } else {
      fPicture.Clear();
    }
    return !(wasEmpty && fPicture.IsEmpty());
  }
  return false;
}

void VZkPictureProxy::SetSourceName(const mosa::VString* name) {
  if (name == nullptr) {
    delete fName;
    fName = nullptr;
  } else if (fName != nullptr) {
    *fName = *name;
  } else {
    fName = new mosa::VString(*name);
  }
}

void VZkPictureProxy::ReleaseSource() {
  mosa::ReleaseRefCountable(&fCache);
  mosa::ReleaseRefCountable(&fVariable);
  fDatabase = nullptr;
  fStamp = 0;
}

bool VZkPictureProxy::GetReference(mosa::VString& out, bool shortForm) const {
  out.Clear();
  if (fCache == nullptr) {
    return false;
  }
  int16_t kind = int16_t(fCache->GetKind());
  mosa::VString* text = fName != nullptr ? BuildPictureReference(kind, *fName, shortForm)
                                         : BuildPictureReferenceForNumber(kind, fNumber, shortForm);
  out = *text;
  delete text;
  return !out.IsEmpty();
}

void VZkPictureProxy::GetSourceName(mosa::VString& out) const {
  if (GetKind() == 5) {
    if (fDatabase == nullptr) {
      out.Clear();
      return;
    }
    VZkPictureManager* manager = GetPictureManager(fDatabase);
    if (manager != nullptr && manager->GetPictureLibrary() != nullptr) {
      manager->GetPictureLibrary()->GetEntryName(fNumber, out);
    }
    return;
  }
  if (fName != nullptr) {
    out = *fName;
  } else {
    out.Clear();
  }
}

// ---- Factories

VZkPictureProxy* NewFilePictureProxy(VZkDatabase* database, const mosa::VString& name) {
  VZkPictureManager* manager = GetPictureManager(database);
  // Names from forms and methods stay inside the resources folder.
  if (manager == nullptr || manager->GetFileCache() == nullptr || !manager->GetFileCache()->IsConfinedName(name)) {
    return nullptr;
  }
  return new VZkPictureProxy(manager->GetFileCache(), name, database);
}

VZkPictureProxy* NewPICTPictureProxy(VZkDatabase* database, int32_t number) {
  VZkPictureManager* manager = GetPictureManager(database);
  if (manager == nullptr || manager->GetPICTCache() == nullptr) {
    return nullptr;
  }
  return new VZkPictureProxy(manager->GetPICTCache(), number, database);
}

VZkPictureProxy* NewCICNPictureProxy(VZkDatabase* database, int32_t number) {
  VZkPictureManager* manager = GetPictureManager(database);
  if (manager == nullptr || manager->GetCICNCache() == nullptr) {
    return nullptr;
  }
  return new VZkPictureProxy(manager->GetCICNCache(), number, database);
}

VZkPictureProxy* NewPictureLibraryProxy(VZkDatabase* database, int32_t number) {
  VZkPictureManager* manager = GetPictureManager(database);
  if (manager == nullptr || manager->GetPictureLibrary() == nullptr) {
    return nullptr;
  }
  return manager->GetPictureLibrary()->NewPictureProxy(number, false);
}

VZkPictureProxy* NewPictureLibraryProxyByName(VZkDatabase* database, const mosa::VString& name) {
  VZkPictureManager* manager = GetPictureManager(database);
  if (manager == nullptr || manager->GetPictureLibrary() == nullptr) {
    return nullptr;
  }
  return manager->GetPictureLibrary()->NewPictureProxyByName(name, false);
}

VZkPictureProxy* NewVariablePictureProxy(IPictureVariable* variable) { return new VZkPictureProxy(variable); }

VZkPictureProxy* NewPictureProxyFromReference(VZkDatabase* database, VDBLanguageContext* context,
                                              const mosa::VString& text) {
  uint16_t length = 0;
  const PictureReferencePrefix* row = MatchPrefixRow(text, length);
  if (row == nullptr || text.GetLength() <= int32_t(length)) {
    return nullptr;
  }
  mosa::VString rest;
  text.GetSubString(int32_t(length) + 1, text.GetLength() - int32_t(length), rest);
  int32_t number = row->numeric ? rest.GetLong() : 0;
  switch (row->kind) {
    case 1:
      return NewFilePictureProxy(database, rest);
    case 2: {
      if (context == nullptr) {
        return nullptr;
      }
      IPictureDatabaseServices& services = GetPictureDatabaseServices();
      mosa::VString marker;
      services.GetInterprocessMarker(marker);
      const UniChar kLozenge = 0x25CA;
      if (rest.GetLength() > 1 && rest.GetUniChar(1) == kLozenge) {
        rest.Remove(1, 1);
        mosa::VString replaced(marker);
        replaced.AppendString(rest);
        rest = replaced;
      }
      int32_t scope = 1;
      if (!marker.IsEmpty() && rest.BeginsWith(marker, false)) {
        if (rest.GetUniChar(1) == kLozenge) {
          rest.Remove(1, 1);
        } else if (rest.BeginsWith(mosa::VString("<>"), false)) {
          rest.Remove(1, 2);
        }
        scope = 2;
      }
      IPictureVariable* variable = services.NewPictureVariable(context, rest, scope);
      if (variable == nullptr) {
        return nullptr;
      }
      VZkPictureProxy* proxy = NewVariablePictureProxy(variable);
      variable->Release();
      return proxy;
    }
    case 3:
      return NewPICTPictureProxy(database, number);
    case 4:
      return NewCICNPictureProxy(database, number);
    case 5:
      return NewPictureLibraryProxy(database, number);
    default:
      return nullptr;
  }
}

// ---- Pasteboard

const char* const kPictureProxyScrapKind = "com.zk.private.pictureproxy";
const char* const kScrapProcessKind = "com.zk.private.pid";

namespace {

// The bytes of a named kind; false when absent. Reads at most what the scrap says it holds.
bool ReadScrapBytes(VScrap& scrap, const char* kind, std::vector<uint8_t>& out) {
  VStr<63> name(kind);
  if (!scrap.HasKindNamed(name)) {
    return false;
  }
  Handle h = scrap.GetDataNamed(name);
  if (h == nullptr) {
    return false;
  }
  VMemoryMgr* mm = GetMemoryMgr();
  int32_t size = mm->GetHandleSize(h);
  const char* bytes = mm->LockHandle(h);
  out.assign(bytes, bytes + (size > 0 ? size : 0));
  mm->UnlockHandle(h);
  mm->DisposeHandle(h);
  return true;
}

bool PutScrapBytes(VScrap& scrap, const char* kind, const void* data, size_t size) {
  VStr<63> name(kind);
  return scrap.PutDataNamed(name, data, int32_t(size));
}

bool ScrapFromThisProcess(VScrap& scrap) {
  std::vector<uint8_t> bytes;
  int32_t pid = int32_t(getpid());
  return ReadScrapBytes(scrap, kScrapProcessKind, bytes) && bytes.size() == 4 && std::memcmp(bytes.data(), &pid, 4) == 0;
}

}  // namespace

void VZkPictureProxy::PutOnPasteboard(VScrap& scrap, bool withPicture) {
  if (fCache != nullptr && fDatabase != nullptr) {
    int16_t kind = int16_t(fCache->GetKind());
    mosa::VString* url = fName != nullptr ? BuildPictureReference(kind, *fName, false)
                                          : BuildPictureReferenceForNumber(kind, fNumber, false);
    mosa::VString id;
    GetPictureDatabaseServices().GetDatabaseID(fDatabase, id);
    mosa::VValueBag bag;
    bag.SetString("pictureurl", *url);
    bag.SetString("databaseid", id);
    delete url;
    if (!withPicture) {
      int32_t pid = int32_t(getpid());
      PutScrapBytes(scrap, kScrapProcessKind, &pid, 4);
    }
    mosa::VPtrStream stream;
    if (stream.OpenWriting() == mosa::VE_OK && bag.WriteToStream(&stream) == mosa::VE_OK) {
      stream.CloseWriting();
      PutScrapBytes(scrap, kPictureProxyScrapKind, stream.GetDataPtr(), size_t(stream.GetDataSize()));
    }
  }
  if (withPicture) {
    Synchronize();
    std::vector<uint8_t> pict;
    PicHandle native = fPicture.GetPicHandle(false);
    if (native != nullptr) {
      Handle h = reinterpret_cast<Handle>(native);
      const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
      pict.assign(bytes, bytes + GetHandleSize(h));
      scrap.PutData(kScrapKindPicture, pict.data(), int32_t(pict.size()));
    }
  }
}

VZkPictureProxy* NewPictureProxyFromPasteboard(VScrap& scrap, VZkDatabase* database) {
  std::vector<uint8_t> bytes;
  if (ReadScrapBytes(scrap, kPictureProxyScrapKind, bytes) && ScrapFromThisProcess(scrap)) {
    mosa::VValueBag bag;
    mosa::VConstPtrStream stream(bytes.data(), int64_t(bytes.size()));
    mosa::VString id;
    mosa::VString url;
    if (stream.OpenReading() == mosa::VE_OK && bag.ReadFromStream(&stream) == mosa::VE_OK &&
        bag.GetString("databaseid", id) && bag.GetString("pictureurl", url)) {
      VZkDatabase* source = GetPictureDatabaseServices().FindDatabaseByID(id);
      if (source != nullptr) {
        if (VZkPictureProxy* proxy = NewPictureProxyFromReference(source, nullptr, url)) {
          proxy->Synchronize();
          return proxy;
        }
      }
    }
  }
  if (!scrap.HasKind(kScrapKindPicture)) {
    return nullptr;
  }
  // File references of the pasteboard are not read here.
  std::vector<uint8_t> pict;
  if (!ReadScrapBytes(scrap, "PICT", pict)) {
    return nullptr;
  }
  mosa::VPicture picture;
  picture.FromBytes(pict.data(), int64_t(pict.size()));
  auto* proxy = new VZkPictureProxy(picture);
  proxy->Synchronize();
  return proxy;
}

bool GetPictureFolderFileName(VZkDatabase* database, const std::string& filePath, mosa::VString& outName) {
  VZkPictureManager* manager = GetPictureManager(database);
  return manager != nullptr && manager->GetFileCache() != nullptr && manager->GetFileCache()->GetFileName(filePath, outName);
}

}  // namespace oldmosa
