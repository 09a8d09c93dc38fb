// Picture library storage: the older index (ReadOldPictureLibraryIndex,
// ConvertOldPictureLibraryIndex) and whole libraries loaded from a store holding the bytes as
// 'PIC#' 128, 'PICT' 1 and 'PIWZ' 1 (VPictureLibrary::Load and the picture conversion).
// The first byte chooses the form.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "core/graphics/VPictureLibrary.h"
#include "core/graphics/VZkPictureManager.h"
#include "fuzz/FuzzSupport.h"

namespace {

class FuzzPictureStore : public oldmosa::IPictureResources {
 public:
  bool GetResourceData(uint32_t type, int32_t id, std::vector<uint8_t>& out) override {
    auto found = fData.find({type, id});
    if (found == fData.end()) return false;
    out = found->second;
    return true;
  }
  bool HasResource(uint32_t type, int32_t id) override { return fData.count({type, id}) != 0; }
  bool GetResourceStamp(uint32_t type, int32_t id, uint32_t& stamp) override {
    stamp = 1;
    return HasResource(type, id);
  }
  int16_t WriteResourceData(uint32_t type, int32_t id, const std::vector<uint8_t>& data) override {
    fData[{type, id}] = data;
    return 0;
  }
  int16_t RemoveResource(uint32_t type, int32_t id) override { return fData.erase({type, id}) ? 0 : -5; }
  int16_t UniqueID(uint32_t, int16_t* id) override {
    *id = 128;
    return 0;
  }
  std::map<std::pair<uint32_t, int32_t>, std::vector<uint8_t>> fData;
};

class FuzzPictureServices : public oldmosa::IPictureDatabaseServices {
 public:
  oldmosa::IPictureResources* GetPseudoResources(oldmosa::VZkDatabase*) override { return &fStore; }
  FuzzPictureStore fStore;
};

zkfuzz::Bytes OldIndexSeed(int16_t count, int records, uint8_t nameLength) {
  zkfuzz::Bytes b(2);
  std::memcpy(b.data(), &count, 2);
  for (int i = 0; i < records; ++i) {
    uint8_t record[34] = {};
    record[0] = nameLength;
    std::memset(record + 1, 'a' + i, 31);
    int16_t number = int16_t(i + 1);
    std::memcpy(record + 32, &number, 2);
    b.insert(b.end(), record, record + 34);
  }
  return b;
}

zkfuzz::Seeds MakeSeeds() {
  zkfuzz::Seeds seeds;
  std::vector<std::pair<std::string, zkfuzz::Bytes>> bodies = {
      {"old-index", OldIndexSeed(2, 2, 5)},
      {"old-count-beyond", OldIndexSeed(9, 1, 3)},
      {"old-long-name", OldIndexSeed(1, 1, 200)},
      {"short", {1}},
  };
  std::vector<uint8_t> bag;
  std::vector<oldmosa::VPictureLibraryEntry*> entries{new oldmosa::VPictureLibraryEntry(1, mosa::VString("one"))};
  if (oldmosa::WritePictureLibraryIndex(entries, 0, 1, bag)) bodies.push_back({"bag-index", bag});
  entries[0]->Release();
  for (uint8_t form = 0; form < 2; ++form) {
    for (auto& [name, body] : bodies) {
      zkfuzz::Bytes seed{form};
      seed.insert(seed.end(), body.begin(), body.end());
      seeds.push_back({name + "-" + std::to_string(form), seed});
    }
  }
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::vector<uint8_t> body(data + 1, data + size);
  if (data[0] % 2 == 0) {
    int16_t count = 0;
    std::vector<oldmosa::OldPictureLibraryRecord> records;
    oldmosa::ReadOldPictureLibraryIndex(body, count, records);
    if (count >= 0 && records.size() > size_t(count)) __builtin_trap();
    for (auto& r : records) {
      if (r.name.GetLength() > 31) __builtin_trap();
    }
    bool done = false;
    oldmosa::ConvertOldPictureLibraryIndex(body, done);
    if (!done) __builtin_trap();
    return 0;
  }
  static FuzzPictureServices services;
  services.fStore.fData.clear();
  services.fStore.fData[{oldmosa::kResType_PICN, 128}] = body;
  services.fStore.fData[{oldmosa::kResType_PICT, 1}] = body;
  services.fStore.fData[{oldmosa::kResType_PIWZ, 1}] = body;
  oldmosa::SetPictureDatabaseServices(&services);
  static int tag = 0;
  auto* database = reinterpret_cast<oldmosa::VZkDatabase*>(&tag);
  if (oldmosa::VPictureLibrary* library = oldmosa::GetPictureManager(database)->GetPictureLibrary()) {
    mosa::VPicture picture;
    library->GetPicture(1, picture);
    library->Refresh();
  }
  oldmosa::DeletePictureManager(database);
  oldmosa::SetPictureDatabaseServices(nullptr);
  return 0;
}
