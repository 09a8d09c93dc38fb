// The remote client's pseudo-resource container over the request layer.
#include "resources/pseudo/CPseudoResClientServer.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <vector>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VStream.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "server/clientserver/request/RequestLayer.h"

namespace {

std::atomic<VZkRemoteConnection*> gPseudoResConnection{nullptr};

constexpr uint32_t kMarkerVersions[] = {kPseudoResMarkerVersion, 0};
constexpr int16_t kNoRequest = -1;

// Holds a request until the scope ends.
struct RequestHolder {
  explicit RequestHolder(VZkRequest* r) : request(r) {}
  ~RequestHolder() {
    if (request != nullptr) request->Release();
  }
  RequestHolder(const RequestHolder&) = delete;
  RequestHolder& operator=(const RequestHolder&) = delete;
  VZkRequest* operator->() const { return request; }
  explicit operator bool() const { return request != nullptr; }
  VZkRequest* request;
};

class SectionLock {
 public:
  explicit SectionLock(mosa::VCriticalSection& s) : fSection(s) { fSection.Lock(); }
  ~SectionLock() { fSection.Unlock(); }
  SectionLock(const SectionLock&) = delete;
  SectionLock& operator=(const SectionLock&) = delete;

 private:
  mosa::VCriticalSection& fSection;
};

// The bytes still to read in a reply.
int64_t BytesLeft(mosa::VStream* s) { return s->GetSize() - s->GetPos(); }

int16_t StreamError(mosa::VStream* s) { return s->GetLastError() == mosa::VE_OK ? int16_t(0) : int16_t(kNoRequest); }

}  // namespace

void SetPseudoResRemoteConnection(VZkRemoteConnection* connection) { gPseudoResConnection.store(connection); }
VZkRemoteConnection* GetPseudoResRemoteConnection() { return gPseudoResConnection.load(); }

// ---- Resource actions

mosa::VError WriteResourceAction(const VResourceAction& a, mosa::VStream* s) {
  s->Put(a.reserved);
  s->PutByte(a.kind);
  s->PutWord(a.store);
  s->Put(a.type);
  s->PutLong(a.id);
  if (a.kind >= 1 && a.kind <= 5) s->Put(a.stamp);
  if (a.kind == VResourceAction::kDataChanged || a.kind == VResourceAction::kAdded) a.time.WriteToStream(s);
  if (a.kind == VResourceAction::kNameChanged || a.kind == VResourceAction::kAdded) a.name.WriteToStream(s);
  return s->GetLastError();
}

mosa::VError ReadResourceAction(VResourceAction& a, mosa::VStream* s) {
  s->Get(a.reserved);
  s->GetByte(a.kind);
  s->GetWord(a.store);
  s->Get(a.type);
  s->GetLong(a.id);
  if (a.kind >= 1 && a.kind <= 5) s->Get(a.stamp);
  if (a.kind == VResourceAction::kDataChanged || a.kind == VResourceAction::kAdded) a.time.ReadFromStream(s);
  if (a.kind == VResourceAction::kNameChanged || a.kind == VResourceAction::kAdded) a.name.ReadFromStream(s);
  return s->GetLastError();
}

void DispatchResourceAction(const VResourceAction& action, CPseudoResManager* manager) {
  if (manager == nullptr) manager = GetPseudoResManager();
  if (manager == nullptr) return;
  if (auto* remote = dynamic_cast<CPseudoResClientServer*>(manager->FindRemoteContainer(action.store)))
    remote->ApplyResourceAction(action);
}

// ---- Life

CPseudoResClientServer::CPseudoResClientServer(mosa::VFile* file, const mosa::VUUID& database,
                                               CPseudoResManager* manager)
    : CPseudoResContainer(file, false, manager), fDatabaseId(database), fConnection(GetPseudoResRemoteConnection()) {}

CPseudoResClientServer::~CPseudoResClientServer() {
  if (fManager != nullptr) fManager->UnmapRemoteContainer(this);
  if (fLocalCopy != nullptr) fLocalCopy->Close(false);
}

VZkRequest* CPseudoResClientServer::NewRequest(int16_t code) {
  VZkRequest* r = VZkRequest::CreateOnDatabase(fConnection, code);
  if (r != nullptr) r->GetRequestStream()->PutWord(fServerNumber);
  return r;
}

int16_t CPseudoResClientServer::OpenLocalCopy() {
  fLocalCopy = new CPseudoResDBZk(fFile, false, fManager, nullptr, true);
  mosa::StErrorContextInstaller errors(false);
  if (fLocalCopy->Open(false, true, true) != 0) {
    fLocalCopy->Close(false);
    fLocalCopy = nullptr;
    return kPseudoResFailed;
  }
  return 0;
}

int16_t CPseudoResClientServer::ResetLocalCopy() {
  if (fLocalCopy != nullptr) {
    fLocalCopy->Close(false);
    fLocalCopy = nullptr;
  }
  if (fFile != nullptr) fFile->Delete();
  auto* copy = new CPseudoResDBZk(fFile, false, fManager, nullptr, true);
  mosa::StErrorContextInstaller errors(false);
  if (!copy->CreateStoreFile(fKind, 0, true, fKind == kPseudoResBaseKind)) {
    copy->Close(false);
    return kPseudoResFailed;
  }
  fLocalCopy = copy;
  return 0;
}

int16_t CPseudoResClientServer::InitRemoteContainer(int16_t serverNumber, int16_t alternateNumber) {
  fServerNumber = serverNumber;
  fAlternateNumber = alternateNumber;
  fNativeOrder = 1;
  fThirdFlag = 0;
  OpenLocalCopy();
  int16_t err = SyncWithServer();
  if (err != 0) {
    err = ResetLocalCopy();
    if (err == 0) err = SyncWithServer();
    if (err != 0) return err;
  }
  if (fManager != nullptr) {
    fManager->PushContainer(this);
    fManager->MapRemoteContainer(fServerNumber, this);
  }
  return 0;
}

int16_t CPseudoResClientServer::SyncWithServer() {
  RequestHolder r(NewRequest(kReqPseudoResSync));
  if (!r) return kNoRequest;
  const bool marker = fConnection != nullptr && ServerVersionAtLeast(fConnection->serverVersion, kMarkerVersions);
  mosa::VStream* out = r->GetRequestStream();
  out->Put(uint32_t(fLocalCopy != nullptr ? fLocalCopy->GetStampCounter() : 0));
  if (marker) out->Put(uint64_t(fLocalCopy != nullptr ? fLocalCopy->GetMarker() : 0));
  r->Send();
  if (int16_t err = r->GetErrorCode(); err != 0) return err;
  mosa::VStream* in = r->GetReplyStream();
  uint32_t serverCounter = 0;
  uint64_t serverMarker = 0;
  uint8_t keep = 0;
  in->Get(serverCounter);
  if (marker) in->Get(serverMarker);
  in->GetByte(keep);
  if (int16_t err = StreamError(in); err != 0) return err;
  if (keep == 0 || fLocalCopy == nullptr)
    if (int16_t err = ResetLocalCopy(); err != 0) return err;
  int32_t removals = 0;
  in->GetLong(removals);
  if (removals < 0 || int64_t(removals) * 8 > BytesLeft(in)) return kNoRequest;
  for (int32_t i = 0; i < removals; ++i) {
    uint32_t type = 0;
    int32_t id = 0;
    in->Get(type);
    in->GetLong(id);
    if (int16_t err = StreamError(in); err != 0) return err;
    const int16_t err = type == 0 ? fLocalCopy->DropTypeRecords(uint32_t(id), true) : fLocalCopy->DropRecord(type, id, true);
    if (err != 0 && err != kPseudoResMissing) return err;
  }
  int32_t changes = 0;
  in->GetLong(changes);
  if (changes < 0 || int64_t(changes) * 12 > BytesLeft(in)) return kNoRequest;
  for (int32_t i = 0; i < changes; ++i) {
    uint32_t type = 0, stamp = 0;
    int32_t id = 0;
    VResourceInfo info;
    in->Get(type);
    in->GetLong(id);
    in->Get(stamp);
    info.Name().ReadFromStream(in);
    info.Time().ReadFromStream(in);
    if (int16_t err = StreamError(in); err != 0) return err;
    if (type == 0 || type == 1) continue;  // the server store's bookkeeping
    if (int16_t err = fLocalCopy->PutRecord(type, id, 1, nullptr, 0, &info, int32_t(stamp)); err != 0) return err;
  }
  fLocalCopy->SetStampCounter(serverCounter);
  fLocalCopy->SetMarker(serverMarker);
  SectionLock lock(fLock);
  fPendingStamps.clear();  // the copy now holds every change up to the server's counter
  return 0;
}

int16_t RequestPseudoResOpen(int16_t* serverNumber, int16_t* alternateNumber) {
  *serverNumber = *alternateNumber = 0;
  RequestHolder r(VZkRequest::CreateOnDatabase(GetPseudoResRemoteConnection(), kReqPseudoResOpen));
  if (!r) return kNoRequest;
  r->Send();
  if (int16_t err = r->GetErrorCode(); err != 0) return err;
  r->GetReplyStream()->GetWord(*serverNumber);
  r->GetReplyStream()->GetWord(*alternateNumber);
  return StreamError(r->GetReplyStream());
}

// ---- Stamps and actions

void CPseudoResClientServer::NoteServerStamp(uint32_t stamp) {
  if (fLocalCopy == nullptr) return;
  const uint32_t counter = fLocalCopy->GetStampCounter();
  if (stamp == counter + 1) {
    fLocalCopy->SetStampCounter(stamp);
    // Stamps the counter has passed are done with (an action may have been lost).
    fPendingStamps.erase(fPendingStamps.begin(), fPendingStamps.upper_bound(stamp));
  } else if (stamp > counter) {
    fPendingStamps.insert(stamp);
  }
}

std::set<uint32_t> CPseudoResClientServer::GetPendingStamps() {
  SectionLock lock(fLock);
  return fPendingStamps;
}

void CPseudoResClientServer::ApplyResourceAction(const VResourceAction& a) {
  SectionLock lock(fLock);
  if (fLocalCopy == nullptr) return;
  switch (a.kind) {
    case VResourceAction::kDataChanged:
      fLocalCopy->ClearRecordData(a.type, a.id, a.time, int32_t(a.stamp));
      SendResourceChangeNotice(a.type, a.id, kResourceWrittenNotice);
      break;
    case VResourceAction::kNameChanged:
      fLocalCopy->SetNameAndStamp(a.type, a.id, a.name, int32_t(a.stamp));
      SendResourceChangeNotice(a.type, a.id, kResourceRenamedNotice);
      break;
    case VResourceAction::kAdded: {
      VResourceInfo info(a.name, a.time);
      fLocalCopy->PutRecordWithoutData(a.type, a.id, &info, int32_t(a.stamp));
      SendResourceChangeNotice(a.type, a.id, kResourceAddedNotice);
      break;
    }
    case VResourceAction::kRemoved:
      fLocalCopy->DropRecord(a.type, a.id, false);
      SendResourceChangeNotice(a.type, a.id, kResourceRemovedNotice);
      break;
    case VResourceAction::kTypeRemoved:
      fLocalCopy->DropTypeRecords(a.type, false);
      SendResourceChangeNotice(a.type, 0, kResourceTypeRemovedNotice);
      break;
    default:
      break;
  }
  // Stamps of this client's own changes that now follow without a gap are taken in; those at
  // or below the action's are done with.
  uint32_t c = a.stamp;
  for (auto it = fPendingStamps.begin(); it != fPendingStamps.end();) {
    if (*it <= c) {
      it = fPendingStamps.erase(it);
    } else if (*it == c + 1) {
      c = *it;
      ++it;
    } else {
      break;
    }
  }
  fLocalCopy->SetStampCounter(c);
}

// ---- Fetching and sending

int16_t CPseudoResClientServer::FetchResource(uint32_t type, int32_t id) {
  if (fLocalCopy == nullptr) return kPseudoResFailed;
  RequestHolder r(NewRequest(kReqPseudoResFetch));
  if (!r) return kNoRequest;
  r->GetRequestStream()->Put(type);
  r->GetRequestStream()->PutLong(id);
  r->Send();
  if (int16_t err = r->GetErrorCode(); err != 0) return err;
  mosa::VStream* in = r->GetReplyStream();
  int16_t status = 0;
  in->GetWord(status);
  if (int16_t err = StreamError(in); err != 0) return err;
  if (status != 0) return status;
  uint8_t littleEndian = 0;
  uint32_t stamp = 0;
  int32_t size = 0;
  VResourceInfo info;
  in->GetByte(littleEndian);
  in->Get(stamp);
  ReadResourceInfo(in, info);
  in->GetLong(size);
  if (int16_t err = StreamError(in); err != 0) return err;
  if (size <= 0) return fLocalCopy->PutRecordData(nullptr, 0, type, id, &info, int32_t(stamp));
  if (size > BytesLeft(in)) return kNoRequest;
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size_t(size)]);
  if (!data) return kPseudoResMemory;
  in->GetExactly(data.get(), size);
  if (int16_t err = StreamError(in); err != 0) return err;
  fLocalCopy->SwapStoredData(type, data.get(), size, littleEndian != 0);
  return fLocalCopy->PutRecordData(data.get(), size, type, id, &info, int32_t(stamp));
}

int16_t CPseudoResClientServer::SendData(VZkRequest* r, const void* data, int32_t length, uint32_t type, bool swap) {
  mosa::VStream* out = r->GetRequestStream();
  if (length <= 0) return 0;
  if (!swap || !out->NeedSwap()) {
    out->PutData(data, length);
    return 0;
  }
  // The server runs in the other order: a big-endian copy goes out, never the data without it.
  std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[size_t(length)]);
  if (!copy) return kPseudoResMemory;
  std::memcpy(copy.get(), data, size_t(length));
  SwapResourceOut(this, true, type, length, copy.get());
  out->PutData(copy.get(), length);
  return 0;
}

int16_t CPseudoResClientServer::SendAdd(const void* data, int32_t length, uint32_t type, int32_t id,
                                        const VResourceInfo* info, uint8_t flags, uint32_t* stamp) {
  RequestHolder r(NewRequest(kReqPseudoResAdd));
  if (!r) return kNoRequest;
  mosa::VStream* out = r->GetRequestStream();
  out->Put(type);
  out->PutLong(id);
  WriteResourceInfo(out, *info);
  out->PutLong(length > 0 ? length : 0);
  if (int16_t err = SendData(r.request, data, length, type, flags != 0); err != 0) return err;
  return SendForStamp(r.request, stamp);
}

int16_t CPseudoResClientServer::AddResourceData(const void* data, int32_t length, uint32_t type, int32_t id,
                                                const VResourceInfo* info, uint32_t* outStamp, uint8_t flags) {
  SendResourceChangeNotice(type, id, kResourceAddedNotice);
  VResourceInfo fallback(true);
  if (info == nullptr) info = &fallback;
  uint32_t stamp = 0;
  int16_t err = SendAdd(data, length, type, id, info, flags, &stamp);
  if (err == 0)
    err = ApplyOwnChange(stamp, [&](CPseudoResDBZk* copy) {
      return copy->PutRecordData(data, length, type, id, info, int32_t(stamp));
    });
  if (outStamp != nullptr) *outStamp = stamp;
  return err;
}

int16_t CPseudoResClientServer::AddResource(Handle handle, uint32_t type, int32_t id, const VResourceInfo* info,
                                            uint8_t flags) {
  SendResourceChangeNotice(type, id, kResourceAddedNotice);
  VResourceInfo fallback(true);
  if (info == nullptr) info = &fallback;
  const void* data = handle != nullptr ? *handle : nullptr;
  const int32_t length = handle != nullptr ? int32_t(GetHandleSize(handle)) : 0;
  uint32_t stamp = 0;
  if (int16_t err = SendAdd(data, length, type, id, info, flags, &stamp); err != 0) return err;
  return ApplyOwnChange(stamp, [&](CPseudoResDBZk* copy) {
    return copy->PutRecordHandle(handle, type, id, info, int32_t(stamp));
  });
}

int16_t CPseudoResClientServer::WriteResourceData(uint32_t type, int32_t id, const void* data, int32_t length,
                                                  uint32_t* outStamp) {
  RequestHolder r(NewRequest(kReqPseudoResWrite));
  if (!r) return kNoRequest;
  r->GetRequestStream()->Put(type);
  r->GetRequestStream()->PutLong(id);
  if (int16_t err = SendData(r.request, data, length, type, true); err != 0) return err;
  r->Send();
  if (int16_t err = r->GetErrorCode(); err != 0) return err;
  mosa::VStream* in = r->GetReplyStream();
  uint32_t stamp = 0;
  mosa::VTime time;
  mosa::VString name;
  in->Get(stamp);
  time.ReadFromStream(in);
  name.ReadFromStream(in);
  if (int16_t err = StreamError(in); err != 0) return err;
  if (outStamp != nullptr) *outStamp = stamp;
  return ApplyOwnChange(stamp, [&](CPseudoResDBZk* copy) {
    return copy->StoreRecordData(data, length, type, id, int32_t(stamp), time, name);
  });
}

int16_t CPseudoResClientServer::WriteResource(Handle handle) {
  int32_t id = 0;
  uint32_t type = 0;
  if (!GetResInfo(handle, &id, &type)) return kPseudoResMissing;
  return WriteResourceData(type, id, *handle, int32_t(GetHandleSize(handle)), nullptr);
}

int16_t CPseudoResClientServer::SendForStamp(VZkRequest* r, uint32_t* stamp) {
  *stamp = 0;
  r->Send();
  if (int16_t err = r->GetErrorCode(); err != 0) return err;
  r->GetReplyStream()->Get(*stamp);
  return StreamError(r->GetReplyStream());
}

int16_t CPseudoResClientServer::ApplyOwnChange(uint32_t stamp, const std::function<int16_t(CPseudoResDBZk*)>& change) {
  SectionLock lock(fLock);
  if (fLocalCopy == nullptr) return kPseudoResFailed;
  const int16_t err = change(fLocalCopy);
  if (err == 0) NoteServerStamp(stamp);
  return err;
}

int16_t CPseudoResClientServer::SetResourceName(uint32_t type, int32_t id, const mosa::VString& name) {
  RequestHolder r(NewRequest(kReqPseudoResSetName));
  if (!r) return kNoRequest;
  r->GetRequestStream()->Put(type);
  r->GetRequestStream()->PutLong(id);
  name.WriteToStream(r->GetRequestStream());
  uint32_t stamp = 0;
  if (int16_t err = SendForStamp(r.request, &stamp); err != 0) return err;
  return ApplyOwnChange(stamp, [&](CPseudoResDBZk* copy) { return copy->SetNameAndStamp(type, id, name, int32_t(stamp)); });
}

int16_t CPseudoResClientServer::RemoveResource(uint32_t type, int32_t id) {
  RequestHolder r(NewRequest(kReqPseudoResRemove));
  if (!r) return kNoRequest;
  r->GetRequestStream()->Put(type);
  r->GetRequestStream()->PutLong(id);
  uint32_t stamp = 0;
  if (int16_t err = SendForStamp(r.request, &stamp); err != 0) return err;
  return ApplyOwnChange(stamp, [&](CPseudoResDBZk* copy) { return copy->DropRecord(type, id, true); });
}

int16_t CPseudoResClientServer::RemoveResourcesOfType(uint32_t type) {
  RequestHolder r(NewRequest(kReqPseudoResRemoveType));
  if (!r) return kNoRequest;
  r->GetRequestStream()->Put(type);
  uint32_t stamp = 0;
  if (int16_t err = SendForStamp(r.request, &stamp); err != 0) return err;
  return ApplyOwnChange(stamp, [&](CPseudoResDBZk* copy) { return copy->DropTypeRecords(type, true); });
}

int32_t CPseudoResClientServer::AskID(int16_t code, uint32_t type, int16_t* error) {
  RequestHolder r(NewRequest(code));
  int32_t id = 0;
  int16_t err = kNoRequest;
  if (r) {
    r->GetRequestStream()->Put(type);
    r->Send();
    err = r->GetErrorCode();
    if (err == 0) {
      r->GetReplyStream()->GetLong(id);
      err = StreamError(r->GetReplyStream());
    }
  }
  if (error != nullptr) *error = err;
  return err == 0 ? id : 0;
}

int16_t CPseudoResClientServer::UniqueID(uint32_t type, int16_t* error) {
  return int16_t(AskID(kReqPseudoResUniqueID, type, error));
}

int32_t CPseudoResClientServer::ReserveUniqueID(uint32_t type, int16_t* error) {
  return AskID(kReqPseudoResReserveID, type, error);
}

// ---- Reading through the copy

Handle CPseudoResClientServer::GetResource(uint32_t type, int32_t id, int16_t* error) {
  int16_t err = kPseudoResFailed;
  Handle h = nullptr;
  if (fLocalCopy != nullptr) {
    h = fLocalCopy->GetResource(type, id, &err);
    if (err == kPseudoResEmpty) {
      err = FetchResource(type, id);
      if (err == 0) h = fLocalCopy->GetResource(type, id, &err);
    }
  }
  if (error != nullptr) *error = err;
  return h;
}

int16_t CPseudoResClientServer::ReadResourceData(uint32_t type, int32_t id, uint32_t flags, mosa::VBlob& blob,
                                                 bool* needsSwap) {
  if (fLocalCopy == nullptr) return kPseudoResFailed;
  int16_t err = fLocalCopy->ReadResourceData(type, id, flags, blob, needsSwap);
  if (err == kPseudoResEmpty) {
    err = FetchResource(type, id);
    if (err == 0) err = fLocalCopy->ReadResourceData(type, id, flags, blob, needsSwap);
  }
  return err;
}

int16_t CPseudoResClientServer::ApplyToResource(uint32_t type, int32_t id, IPseudoResFunctor* functor) {
  if (fLocalCopy == nullptr) return kPseudoResFailed;
  int16_t err = fLocalCopy->ApplyToResource(type, id, functor);
  if (err == kPseudoResEmpty) {
    err = FetchResource(type, id);
    if (err == 0) err = fLocalCopy->ApplyToResource(type, id, functor);
  }
  return err;
}

int32_t CPseudoResClientServer::GetResourceSize(uint32_t type, int32_t id) {
  Handle h = GetResource(type, id, nullptr);
  return h != nullptr ? int32_t(GetHandleSize(h)) : 0;
}

Handle CPseudoResClientServer::GetIndResource(uint32_t type, int32_t index) {
  if (fLocalCopy == nullptr) return nullptr;
  std::vector<int32_t> ids;
  if (fLocalCopy->FillResourceIDs(type, ids) != 0 || index < 1 || size_t(index) > ids.size()) return nullptr;
  return GetResource(type, ids[size_t(index) - 1], nullptr);
}

bool CPseudoResClientServer::LoadResource(Handle handle) {
  int32_t id = 0;
  uint32_t type = 0;
  if (fLocalCopy == nullptr || !fLocalCopy->GetResInfo(handle, &id, &type)) return false;
  return FetchResource(type, id) == 0;
}

bool CPseudoResClientServer::HandleOperation(Handle handle, int16_t mode) {
  if (mode < 1 || mode > 5 || fLocalCopy == nullptr) return false;
  return fLocalCopy->HandleOperation(handle, mode);
}

void CPseudoResClientServer::Close(bool save) {
  if (fLocalCopy != nullptr) {
    fLocalCopy->Close(save);
    fLocalCopy = nullptr;
  }
  CPseudoResContainer::Close(save);
}

CPseudoResContainer* CPseudoResClientServer::GetAlternateContainer() {
  if (fAlternate == nullptr && fFile != nullptr) {
    mosa::VFilePath path = fFile->GetPath();
    std::string text = path.GetPosixPath();
    const size_t slash = text.rfind('/'), dot = text.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) text.erase(dot);
    auto* file = new mosa::VFile(mosa::VFilePath(text + ".REA"));
    auto* alternate = new CPseudoResClientServer(file, mosa::VUUID(true), fManager);
    file->Release();
    alternate->SetKind(kPseudoResAlternateKind);
    if (alternate->InitRemoteContainer(fAlternateNumber, 0) != 0 || alternate->GetLocalCopy() == nullptr) {
      alternate->Close(false);
      return nullptr;
    }
    fAlternate = alternate;
  }
  return fAlternate;
}

// ---- The copy's answers

#define ZK_COPY_ANSWER(fallback, call) return fLocalCopy != nullptr ? fLocalCopy->call : fallback

int32_t CPseudoResClientServer::GetNamedResourceID(uint32_t type, const mosa::VString& name) {
  ZK_COPY_ANSWER(0, GetNamedResourceID(type, name));
}
int16_t CPseudoResClientServer::GetResourceName(uint32_t type, int32_t id, mosa::VString& name) {
  ZK_COPY_ANSWER(kPseudoResFailed, GetResourceName(type, id, name));
}
Handle CPseudoResClientServer::GetResourceNameList(uint32_t type) { ZK_COPY_ANSWER(nullptr, GetResourceNameList(type)); }
std::vector<int32_t>* CPseudoResClientServer::GetResourceIDs(uint32_t type) {
  ZK_COPY_ANSWER(nullptr, GetResourceIDs(type));
}
int16_t CPseudoResClientServer::FillResourceIDs(uint32_t type, std::vector<int32_t>& ids) {
  ZK_COPY_ANSWER(kPseudoResFailed, FillResourceIDs(type, ids));
}
int16_t CPseudoResClientServer::GetChangedResourceIDs(uint32_t type, uint32_t stamp, std::vector<int32_t>& ids) {
  ZK_COPY_ANSWER(kPseudoResFailed, GetChangedResourceIDs(type, stamp, ids));
}
std::vector<uint32_t>* CPseudoResClientServer::GetResourceTypes() { ZK_COPY_ANSWER(nullptr, GetResourceTypes()); }
uint32_t CPseudoResClientServer::GetIndType(int16_t index) { ZK_COPY_ANSWER(0, GetIndType(index)); }
bool CPseudoResClientServer::IsResourceLocked(Handle handle) { ZK_COPY_ANSWER(false, IsResourceLocked(handle)); }
int16_t CPseudoResClientServer::CountTypes() { ZK_COPY_ANSWER(0, CountTypes()); }
Handle CPseudoResClientServer::GetLoadedResource(uint32_t type, int32_t id) {
  ZK_COPY_ANSWER(nullptr, GetLoadedResource(type, id));
}
bool CPseudoResClientServer::GetResInfo(Handle handle, int32_t* id, uint32_t* type) {
  ZK_COPY_ANSWER(false, GetResInfo(handle, id, type));
}
Handle CPseudoResClientServer::GetResourceList() { ZK_COPY_ANSWER(nullptr, GetResourceList()); }
bool CPseudoResClientServer::HasResource(uint32_t type, int32_t id) { ZK_COPY_ANSWER(false, HasResource(type, id)); }
int32_t CPseudoResClientServer::ReleaseMemory(int32_t bytes, int32_t level) {
  ZK_COPY_ANSWER(0, ReleaseMemory(bytes, level));
}
bool CPseudoResClientServer::OwnsHandle(Handle handle) { ZK_COPY_ANSWER(false, OwnsHandle(handle)); }
bool CPseudoResClientServer::IsResourceProtected(Handle handle) { ZK_COPY_ANSWER(false, IsResourceProtected(handle)); }
int16_t CPseudoResClientServer::SetResourcePurgeable(uint32_t type, int32_t id, bool purgeable) {
  ZK_COPY_ANSWER(kPseudoResFailed, SetResourcePurgeable(type, id, purgeable));
}
int16_t CPseudoResClientServer::GetIndResourceAttributes(uint32_t type, int32_t index, int32_t* id) {
  ZK_COPY_ANSWER(0, GetIndResourceAttributes(type, index, id));
}
int16_t CPseudoResClientServer::GetResourceStamp(uint32_t type, int32_t id, uint32_t* stamp) {
  ZK_COPY_ANSWER(kPseudoResFailed, GetResourceStamp(type, id, stamp));
}
bool CPseudoResClientServer::GetResourceModificationTime(uint32_t type, int32_t id, mosa::VTime& time) {
  ZK_COPY_ANSWER(false, GetResourceModificationTime(type, id, time));
}
int32_t CPseudoResClientServer::CountResources(uint32_t type) { ZK_COPY_ANSWER(0, CountResources(type)); }
uint32_t CPseudoResClientServer::GetStampCounter() { ZK_COPY_ANSWER(0, GetStampCounter()); }

#undef ZK_COPY_ANSWER
