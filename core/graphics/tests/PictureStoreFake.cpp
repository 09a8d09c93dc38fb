// The in-memory picture store of the picture tests.
#include "PictureStoreFake.h"

#include <cstring>

#include "core/graphics/VPictureLibrary.h"
#include "platform/mosa/graphics/VPictureData.h"

namespace picturelibtest {

bool FakePictureStore::GetResourceData(uint32_t type, int32_t id, std::vector<uint8_t>& out) {
  auto found = fResources.find({type, id});
  if (found == fResources.end()) {
    return false;
  }
  out = found->second.data;
  return true;
}

bool FakePictureStore::GetResourceStamp(uint32_t type, int32_t id, uint32_t& stamp) {
  auto found = fResources.find({type, id});
  if (found == fResources.end()) {
    return false;
  }
  stamp = found->second.stamp;
  return true;
}

bool FakePictureStore::GetResourceName(uint32_t type, int32_t id, mosa::VString& name) {
  auto found = fResources.find({type, id});
  if (found == fResources.end()) {
    return false;
  }
  name = found->second.name;
  return true;
}

int16_t FakePictureStore::WriteResourceData(uint32_t type, int32_t id, const std::vector<uint8_t>& data) {
  if (fReadOnly) {
    return -8;
  }
  Resource& r = fResources[{type, id}];
  r.data = data;
  r.stamp = ++fCounter;
  ++fWrites;
  return 0;
}

int16_t FakePictureStore::RemoveResource(uint32_t type, int32_t id) {
  if (fReadOnly) {
    return -8;
  }
  return fResources.erase({type, id}) != 0 ? 0 : -5;
}

int16_t FakePictureStore::UniqueID(uint32_t type, int16_t* id) {
  for (int16_t n = 128; n < 32767; ++n) {
    if (!HasResource(type, n)) {
      *id = n;
      return 0;
    }
  }
  return -9;
}

void FakePictureStore::Put(uint32_t type, int32_t id, const std::vector<uint8_t>& data, const char* name) {
  Resource& r = fResources[{type, id}];
  r.data = data;
  r.stamp = ++fCounter;
  r.name.FromCString(name);
}

size_t FakePictureStore::Count(uint32_t type) const {
  size_t n = 0;
  for (auto& [key, r] : fResources) {
    n += key.first == type ? 1 : 0;
  }
  return n;
}

mosa::VPicture MakeSolidPicture(int32_t w, int32_t h, uint32_t argb) {
  std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
  mosa::VPictureData* data = mosa::VPictureData::NewBitmap(w, h, pixels.data());
  mosa::VPicture picture(data);
  data->Release();
  return picture;
}

std::vector<uint8_t> StoredBytes(const mosa::VPicture& picture) {
  std::vector<uint8_t> out;
  oldmosa::SaveStoredPicture(picture, out);
  return out;
}

std::vector<uint8_t> OldIndex(int16_t count, const std::vector<std::pair<int16_t, std::string>>& records) {
  std::vector<uint8_t> out(2);
  std::memcpy(out.data(), &count, 2);
  for (auto& [number, name] : records) {
    uint8_t record[34] = {};
    record[0] = uint8_t(name.size());
    std::memcpy(record + 1, name.data(), std::min<size_t>(name.size(), 31));
    std::memcpy(record + 32, &number, 2);
    out.insert(out.end(), record, record + 34);
  }
  return out;
}

}  // namespace picturelibtest
