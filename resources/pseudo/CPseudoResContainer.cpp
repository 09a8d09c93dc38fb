// The container base class, the container table, swapping, resource times and the copy of a
// whole store.
#include "resources/pseudo/CPseudoResContainer.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "core/base/memory/HandleRoutines.h"
#include "core/base/system/Alerts.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VStream.h"
#include "resources/pseudo/CPseudoResManager.h"
#include "resources/swap/SwapResourceTypes.h"

// ---- VResourceInfo

VResourceInfo::VResourceInfo(bool now) {
  if (now) {
    fName.SetNull(true);
    fTime = mosa::VTime::Now();
  }
}

VResourceInfo::VResourceInfo(const mosa::VString& name, const mosa::VTime& time) : fName(name), fTime(time) {}

mosa::VError WriteResourceInfo(mosa::VStream* stream, const VResourceInfo& info) {
  mosa::VError err = info.GetName().WriteToStream(stream);
  if (err == mosa::VE_OK) err = info.GetTime().WriteToStream(stream);
  return err;
}

mosa::VError ReadResourceInfo(mosa::VStream* stream, VResourceInfo& info) {
  mosa::VError err = info.Name().ReadFromStream(stream);
  if (err == mosa::VE_OK) err = info.Time().ReadFromStream(stream);
  return err;
}

// ---- The container table

namespace {

std::mutex gTableLock;
std::vector<CPseudoResContainer*> gTable;

}  // namespace

int16_t RegisterPseudoResContainerIndex(CPseudoResContainer* container) {
  std::lock_guard<std::mutex> lock(gTableLock);
  for (size_t i = 0; i < gTable.size(); ++i) {
    if (gTable[i] == nullptr) {
      gTable[i] = container;
      return int16_t(i + 1);
    }
  }
  if (gTable.size() >= 0x7FFF) return 0;  // no number left
  gTable.push_back(container);
  return int16_t(gTable.size());
}

void UnregisterPseudoResContainerIndex(CPseudoResContainer* container, int16_t index) {
  std::lock_guard<std::mutex> lock(gTableLock);
  if (index >= 1 && size_t(index) <= gTable.size() && gTable[size_t(index) - 1] == container)
    gTable[size_t(index) - 1] = nullptr;
}

CPseudoResContainer* GetPseudoResContainerByIndex(int16_t index) {
  std::lock_guard<std::mutex> lock(gTableLock);
  if (index <= 0 || size_t(index) > gTable.size()) return nullptr;
  return gTable[size_t(index) - 1];
}

// ---- The base class

CPseudoResContainer::CPseudoResContainer(mosa::VFile* file, bool readOnly, CPseudoResManager* manager)
    : fFile(file), fManager(manager), fReadOnly(readOnly ? 1 : 0) {
  if (fFile != nullptr) fFile->Retain();
  fIndex = RegisterPseudoResContainerIndex(this);
  fSwapProc = SwapResourceData;
  if (fManager != nullptr) fManager->RegisterContainer(this);
}

CPseudoResContainer::~CPseudoResContainer() {
  if (fAlternate != nullptr) {  // owned; closed with saving by Close, else just deleted
    CPseudoResContainer* alternate = fAlternate;
    fAlternate = nullptr;
    delete alternate;
  }
  UnregisterPseudoResContainerIndex(this, fIndex);
  if (fManager != nullptr) {
    fManager->UnlinkContainer(this);
    fManager->UnregisterContainer(this);
  }
  if (fFile != nullptr) fFile->Release();
}

int16_t CPseudoResContainer::AddResourceData(const void*, int32_t, uint32_t, int32_t, const VResourceInfo*, uint32_t*,
                                             uint8_t) {
  return 0;
}

int16_t CPseudoResContainer::AddResource(Handle, uint32_t, int32_t, const VResourceInfo*, uint8_t) { return 0; }

int16_t CPseudoResContainer::GetResourceStamp(uint32_t, int32_t, uint32_t* stamp) {
  if (stamp != nullptr) *stamp = 0;
  return kPseudoResFailed;
}

void CPseudoResContainer::Close(bool) {
  if (fAlternate != nullptr) {
    CPseudoResContainer* alternate = fAlternate;
    fAlternate = nullptr;
    alternate->Close(true);
  }
  delete this;
}

// ---- Swapping

bool SwapResourceIn(CPseudoResContainer* container, bool doIt, uint32_t type, int32_t length, void* data) {
  if (!doIt || container == nullptr || container->GetSwapProc() == nullptr) return true;
  return container->GetSwapProc()(true, type, length, data);
}

bool SwapResourceOut(CPseudoResContainer* container, bool doIt, uint32_t type, int32_t length, void* data) {
  if (!doIt || container == nullptr || container->GetSwapProc() == nullptr) return true;
  return container->GetSwapProc()(false, type, length, data);
}

// ---- Times

namespace {

// Milliseconds from 1970-01-01 to 1904-01-01 (UTC).
constexpr int64_t k1904Ms = -2082844800LL * 1000;

}  // namespace

void TimeToResourceSeconds(const mosa::VTime& time, uint32_t* seconds) {
  if (seconds == nullptr) return;
  if (time.IsNull()) {
    *seconds = 0;
    return;
  }
  const int64_t s = (time.GetMilliseconds() - k1904Ms) / 1000;
  *seconds = s <= 0 ? 0 : s >= int64_t(UINT32_MAX) ? UINT32_MAX : uint32_t(s);
}

void ResourceSecondsToTime(uint32_t seconds, mosa::VTime& time) {
  time.FromStamp(k1904Ms + int64_t(seconds) * 1000);
}

uint32_t ResourceInfoSeconds(const VResourceInfo* info) {
  uint32_t seconds = 0;
  TimeToResourceSeconds(info != nullptr ? info->GetTime() : mosa::VTime::Now(), &seconds);
  return seconds;
}

// ---- Copy of a whole store

namespace {

char TypeCharacter(uint32_t type, int shift) {
  const int8_t c = int8_t(type >> shift);
  return c <= 13 ? '?' : char(c);
}

}  // namespace

bool CopyAllPseudoResources(CPseudoResContainer* destination, CPseudoResContainer* source, IResourceFilter* filter) {
  if (destination == nullptr || source == nullptr) return false;
  const int16_t types = source->CountTypes();
  bool goOn = true;
  destination->RemoveAllResources();
  for (int16_t i = 1; i <= types && goOn; ++i) {
    const uint32_t type = source->GetIndType(i);
    const int32_t count = source->CountResources(type);
    for (int32_t j = 1; j <= count && goOn; ++j) {
      goOn = false;
      Handle handle = source->GetIndResource(type, j);
      if (handle == nullptr) {
        char message[64];
        std::snprintf(message, sizeof message, "Pseudo resource ('%c%c%c%c',%d) damaged.", TypeCharacter(type, 24),
                      TypeCharacter(type, 16), TypeCharacter(type, 8), TypeCharacter(type, 0), int(j));
        uint8_t pstring[256];
        const size_t n = std::strlen(message);
        pstring[0] = uint8_t(n);
        std::memcpy(pstring + 1, message, n);
        oldmosa::AlertWithPString(pstring, nullptr);
        return false;
      }
      int32_t id = 0;
      uint32_t infoType = 0;
      if (!source->GetResInfo(handle, &id, &infoType) || infoType != type) return false;
      goOn = true;
      Handle data = handle;
      uint32_t storedType = type;
      bool copy = true;
      if (filter != nullptr)
        copy = filter->Filter(type, id, destination->IsResourceProtected(handle), &data, &storedType, &goOn);
      if (copy) {
        mosa::VTime time;
        source->GetResourceModificationTime(type, id, time);
        mosa::VString name;
        source->GetResourceName(type, id, name);
        VResourceInfo info(name, time);
        HLock(data);
        const int16_t err = destination->AddResourceData(data != nullptr ? *data : nullptr,
                                                         data != nullptr ? int32_t(GetHandleSize(data)) : 0,
                                                         storedType, id, &info, nullptr, 1);
        HUnlock(data);
        if (err != 0) {
          if (data != handle) oldmosa::DisposeHandleKeepError(data);
          break;  // the rest of this type is left; the next type goes on
        }
        source->ReleaseResource(handle);
      }
      if (data != handle) oldmosa::DisposeHandleKeepError(data);
    }
  }
  return goOn;
}
