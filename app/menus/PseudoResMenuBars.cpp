#include "app/menus/PseudoResMenuBars.h"

#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VPtrStream.h"
#include "resources/pseudo/CPseudoResContainer.h"

namespace oldmosa {

namespace {
const uint32_t kMenuBarListType = mosa::FourCC("LIBA");
}  // namespace

bool PseudoResMenuBarResources::ReadBytes(uint32_t type, int32_t id, std::vector<uint8_t>& bytes) {
  bytes.clear();
  mosa::VBlobWithPtr blob;
  bool needsSwap = false;
  if (fContainer == nullptr || fContainer->ReadResourceData(type, id, 0, blob, &needsSwap) != 0) return false;
  const int64_t size = blob.GetSize();
  if (size <= 0) return false;
  bytes.resize(size_t(size));
  return blob.GetData(bytes.data(), size) == mosa::VE_OK;
}

bool PseudoResMenuBarResources::GetMenuBarList(std::vector<uint8_t>& bytes) {
  std::vector<int32_t> ids = GetResourceIDs(kMenuBarListType);
  if (ids.empty()) return false;
  fListID = ids.front();
  ReadBytes(kMenuBarListType, fListID, bytes);  // an empty list reads as damaged
  return true;
}

void PseudoResMenuBarResources::WriteMenuBarList(const std::vector<uint8_t>& bytes) {
  if (fContainer != nullptr)
    fContainer->WriteResourceData(kMenuBarListType, fListID, bytes.data(), int32_t(bytes.size()), nullptr);
}

std::vector<int32_t> PseudoResMenuBarResources::GetResourceIDs(uint32_t type) {
  std::vector<int32_t> ids;
  if (fContainer != nullptr && fContainer->FillResourceIDs(type, ids) != 0) ids.clear();
  return ids;
}

void PseudoResMenuBarResources::RemoveAllResources(uint32_t type) {
  if (fContainer != nullptr) fContainer->RemoveResourcesOfType(type);
}

bool PseudoResMenuBarResources::ReadBag(uint32_t type, int32_t id, mosa::VValueBag& bag, mosa::VString& name) {
  std::vector<uint8_t> bytes;
  if (!ReadBytes(type, id, bytes)) return false;
  mosa::VPtrStream stream(bytes.data(), int64_t(bytes.size()));
  bool read = stream.OpenReading() == mosa::VE_OK && bag.ReadFromStream(&stream) == mosa::VE_OK;
  stream.CloseReading();
  if (!read) {
    bag.Destroy();
    return false;
  }
  fContainer->GetResourceName(type, id, name);
  return true;
}

}  // namespace oldmosa
