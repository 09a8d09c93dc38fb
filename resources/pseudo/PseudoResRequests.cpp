// The server's answers to the pseudo-resource requests of remote clients.
#include "resources/pseudo/PseudoResRequests.h"

#include <algorithm>
#include <memory>
#include <new>
#include <random>
#include <vector>

#include "platform/mosa/core/VStream.h"
#include "resources/pseudo/CPseudoResClientServer.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "server/clientserver/session/ClientRegistry.h"

namespace {

constexpr int16_t kBadRequest = -1;

int64_t RequestBytesLeft(mosa::VStream* s) { return s->GetSize() - s->GetPos(); }

// Request 8: what the client's copy lacks. The copy is kept when it is of this store (same
// marker, or no marker exchanged), not ahead of the store and not older than the deletion log.
void AnswerSync(CPseudoResDBZk* store, mosa::VStream* in, mosa::VStream* out) {
  uint32_t clientCounter = 0;
  in->Get(clientCounter);
  uint64_t clientMarker = 0;
  const bool marker = RequestBytesLeft(in) >= 8;
  if (marker) in->Get(clientMarker);
  uint64_t ownMarker = store->GetMarker();
  if (ownMarker == 0) {
    std::random_device random;
    ownMarker = (uint64_t(random()) << 32) | random();
    store->SetMarker(ownMarker);
  }
  const uint32_t counter = store->GetStampCounter();
  const bool keep = (!marker || clientMarker == ownMarker) && clientCounter <= counter &&
                    int64_t(clientCounter) >= int64_t(store->GetOldestCovered());
  const uint32_t since = keep ? clientCounter : 0;
  out->Put(counter);
  if (marker) out->Put(ownMarker);
  out->PutByte(keep ? 1 : 0);
  std::vector<CPseudoResDBZk::LogEntry> removals;
  if (keep)
    for (const CPseudoResDBZk::LogEntry& e : store->GetDeletionLog())
      if (uint32_t(e.stamp) > since) removals.push_back(e);
  out->PutLong(int32_t(removals.size()));
  for (const CPseudoResDBZk::LogEntry& e : removals) {
    out->Put(uint32_t(e.type));
    out->PutLong(e.id);
  }
  struct Change {
    uint32_t type, stamp;
    int32_t id;
  };
  std::vector<Change> changes;
  std::unique_ptr<std::vector<uint32_t>> types(store->GetResourceTypes());
  for (uint32_t type : types ? *types : std::vector<uint32_t>{}) {
    if (type == 0 || type == 1) continue;  // bookkeeping
    std::vector<int32_t> ids;
    store->GetChangedResourceIDs(type, since, ids);
    for (int32_t id : ids) {
      uint32_t stamp = 0;
      store->GetResourceStamp(type, id, &stamp);
      changes.push_back({type, stamp, id});
    }
  }
  out->PutLong(int32_t(changes.size()));
  for (const Change& c : changes) {
    out->Put(c.type);
    out->PutLong(c.id);
    out->Put(c.stamp);
    mosa::VString name;
    name.SetNull(true);
    store->GetResourceName(c.type, c.id, name);
    mosa::VTime time;
    store->GetResourceModificationTime(c.type, c.id, time);
    name.WriteToStream(out);
    time.WriteToStream(out);
  }
}

}  // namespace

void VPseudoResRequests::RegisterHandlers(ClientRegistry& registry) {
  for (int16_t code : {kReqPseudoResFetch, kReqPseudoResAdd, kReqPseudoResWrite, kReqPseudoResRemove,
                       kReqPseudoResRemoveType, kReqPseudoResSync, kReqPseudoResUniqueID, kReqPseudoResSetName,
                       kReqPseudoResOpen, kReqPseudoResReserveID})
    registry.RegisterHandler(code, [this](VZkRequestReply& reply, SessionTask& task) {
      // Reading and opening may come before the login; a change never does.
      const int16_t c = reply.GetRequestCode();
      const bool reads = c == kReqPseudoResFetch || c == kReqPseudoResSync || c == kReqPseudoResOpen;
      if (!reads && task.token == nullptr) {
        reply.SetReplyStatus(kNotYet);
        return;
      }
      Handle(reply);
    });
}

CPseudoResDBZk* VPseudoResRequests::BaseStore() {
  if (fStore != nullptr) return fStore;
  CPseudoResManager* manager = GetPseudoResManager();
  return manager != nullptr ? dynamic_cast<CPseudoResDBZk*>(manager->GetBaseContainer()) : nullptr;
}

CPseudoResDBZk* VPseudoResRequests::StoreOf(int16_t number) {
  CPseudoResDBZk* base = BaseStore();
  if (number == kServedBaseStore) return base;
  if (number == kServedAlternateStore && base != nullptr)
    return dynamic_cast<CPseudoResDBZk*>(base->GetAlternateContainer(0, 0));
  return nullptr;
}

void VPseudoResRequests::Handle(VZkRequestReply& reply) {
  mosa::VStream* in = reply.GetRequestStream();
  mosa::VStream* out = reply.GetReplyStream();
  const int16_t code = reply.GetRequestCode();
  if (code == kReqPseudoResOpen) {
    const bool served = BaseStore() != nullptr;
    out->PutWord(served ? kServedBaseStore : int16_t(0));
    out->PutWord(served ? kServedAlternateStore : int16_t(0));
    return;
  }
  int16_t number = 0;
  uint32_t type = 0;
  int32_t id = 0;
  in->GetWord(number);
  CPseudoResDBZk* store = StoreOf(number);
  if (store == nullptr || in->GetLastError() != mosa::VE_OK) {
    reply.SetReplyStatus(kBadRequest);
    return;
  }
  if (code == kReqPseudoResSync) {
    AnswerSync(store, in, out);
  } else {
    in->Get(type);
    if (code != kReqPseudoResRemoveType && code != kReqPseudoResUniqueID && code != kReqPseudoResReserveID)
      in->GetLong(id);
  }
  int16_t err = in->GetLastError() == mosa::VE_OK ? int16_t(0) : kBadRequest;
  uint32_t stamp = 0;
  switch (err != 0 ? int16_t(0) : code) {
    case kReqPseudoResFetch: {
      std::vector<uint8_t> data;
      bool hasData = false, littleEndian = false;
      VResourceInfo info;
      const int16_t status = store->ReadStoredRecord(type, id, data, hasData, littleEndian, stamp, info);
      out->PutWord(status);
      if (status != 0) break;
      out->PutByte(littleEndian ? 1 : 0);
      out->Put(stamp);
      WriteResourceInfo(out, info);
      out->PutLong(int32_t(data.size()));
      if (!data.empty()) out->PutData(data.data(), int64_t(data.size()));
      break;
    }
    case kReqPseudoResAdd: {
      VResourceInfo info;
      int32_t size = 0;
      ReadResourceInfo(in, info);
      in->GetLong(size);
      if (in->GetLastError() != mosa::VE_OK || size < 0 || size > RequestBytesLeft(in)) {
        err = kBadRequest;
        break;
      }
      std::vector<uint8_t> data(static_cast<size_t>(size));
      if (size > 0) in->GetExactly(data.data(), size);
      err = store->AddResourceData(data.data(), size, type, id, &info, &stamp, 0);
      if (err == 0) out->Put(stamp);
      break;
    }
    case kReqPseudoResWrite: {
      const int64_t size = RequestBytesLeft(in);
      std::vector<uint8_t> data(size > 0 ? size_t(size) : 0);
      if (!data.empty()) in->GetExactly(data.data(), int64_t(data.size()));
      err = store->WriteResourceData(type, id, data.data(), int32_t(data.size()), &stamp);
      if (err != 0) break;
      mosa::VTime time;
      mosa::VString name;
      name.SetNull(true);
      store->GetResourceModificationTime(type, id, time);
      store->GetResourceName(type, id, name);
      out->Put(stamp);
      time.WriteToStream(out);
      name.WriteToStream(out);
      break;
    }
    case kReqPseudoResRemove:
      err = store->RemoveResource(type, id);
      if (err == 0) out->Put(store->GetStampCounter());
      break;
    case kReqPseudoResRemoveType:
      err = store->RemoveResourcesOfType(type);
      if (err == 0) out->Put(store->GetStampCounter());
      break;
    case kReqPseudoResSetName: {
      mosa::VString name;
      name.ReadFromStream(in);
      if (in->GetLastError() != mosa::VE_OK) {
        err = kBadRequest;
        break;
      }
      err = store->SetResourceName(type, id, name);
      if (err == 0) out->Put(store->GetStampCounter());
      break;
    }
    case kReqPseudoResUniqueID:
      out->PutLong(store->UniqueID(type, &err));
      break;
    case kReqPseudoResReserveID:
      out->PutLong(store->ReserveUniqueID(type, &err));
      break;
    default:
      break;
  }
  if (err != 0) reply.SetReplyStatus(err);
}
