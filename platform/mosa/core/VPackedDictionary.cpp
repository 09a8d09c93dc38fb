// Keyed value stores: keys and the in-memory side of the attribute dictionary.
// (Its stream form is written and read with the bag's, in VValueBag.cpp.)
#include "platform/mosa/core/VPackedDictionary.h"

#include <cstring>

namespace mosa {

uint32_t StPackedDictionaryKey::GetHashCode(const char* key, size_t size) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < size; ++i) {
    h ^= uint8_t(key[i]);
    h *= 16777619u;
  }
  return h;
}

StPackedDictionaryKey::StPackedDictionaryKey(const char* key)
    : fKey(key ? key : ""), fHash(GetHashCode(fKey.data(), fKey.size())) {}

StPackedDictionaryKey::StPackedDictionaryKey(const char* key, size_t size)
    : fKey(key ? std::string(key, size) : std::string()), fHash(GetHashCode(fKey.data(), fKey.size())) {}

StPackedDictionaryKey::StPackedDictionaryKey(std::string_view key)
    : fKey(key), fHash(GetHashCode(fKey.data(), fKey.size())) {}

StPackedDictionaryKey::StPackedDictionaryKey(const VString& key)
    : fKey(key.ToUTF8()), fHash(GetHashCode(fKey.data(), fKey.size())) {}

// ---------------------------------------------------------------------------------------------

VPackedVValueDictionary::VPackedDictionary_with_backstore(const VPackedDictionary_with_backstore& other) {
  *this = other;
}

VPackedVValueDictionary& VPackedVValueDictionary::operator=(const VPackedDictionary_with_backstore& other) {
  if (this == &other) return *this;
  std::vector<Entry> copy;
  copy.reserve(other.fEntries.size());
  for (const Entry& e : other.fEntries)
    copy.push_back({e.key, e.hash, std::unique_ptr<VValueSingle>(static_cast<VValueSingle*>(e.value->Clone()))});
  fEntries.swap(copy);
  fIndex = other.fIndex;
  return *this;
}

void VPackedVValueDictionary::Clear() {
  fEntries.clear();
  fIndex.clear();
}

void VPackedVValueDictionary::Reindex() {
  fIndex.clear();
  for (size_t i = 0; i < fEntries.size(); ++i) fIndex[fEntries[i].key] = int32_t(i);
}

int32_t VPackedVValueDictionary::Find(const StPackedDictionaryKey& key) const {
  auto it = fIndex.find(key.View());
  return it == fIndex.end() ? 0 : it->second + 1;
}

bool VPackedVValueDictionary::Append(const StPackedDictionaryKey& key, const VValueSingle& value) {
  if (Find(key) > 0) return false;
  fIndex[std::string(key.View())] = int32_t(fEntries.size());
  fEntries.push_back(
      {std::string(key.View()), key.GetHash(), std::unique_ptr<VValueSingle>(static_cast<VValueSingle*>(value.Clone()))});
  return true;
}

void VPackedVValueDictionary::ReplaceOrAppend(const StPackedDictionaryKey& key, const VValueSingle& value) {
  ReplaceOrAppendAdopted(key, static_cast<VValueSingle*>(value.Clone()));
}

void VPackedVValueDictionary::ReplaceOrAppendAdopted(const StPackedDictionaryKey& key, VValueSingle* value) {
  if (value == nullptr) return;
  std::unique_ptr<VValueSingle> v(value);
  int32_t at = Find(key);
  if (at > 0) {
    fEntries[size_t(at - 1)].value = std::move(v);
    return;
  }
  fIndex[std::string(key.View())] = int32_t(fEntries.size());
  fEntries.push_back({std::string(key.View()), key.GetHash(), std::move(v)});
}

bool VPackedVValueDictionary::Remove(const StPackedDictionaryKey& key) {
  int32_t at = Find(key);
  if (at == 0) return false;
  fEntries.erase(fEntries.begin() + (at - 1));
  Reindex();
  return true;
}

const VValueSingle* VPackedVValueDictionary::GetValue(const StPackedDictionaryKey& key) const {
  int32_t at = Find(key);
  return at == 0 ? nullptr : fEntries[size_t(at - 1)].value.get();
}

VValueSingle* VPackedVValueDictionary::GetValue(const StPackedDictionaryKey& key) {
  int32_t at = Find(key);
  return at == 0 ? nullptr : fEntries[size_t(at - 1)].value.get();
}

bool VPackedVValueDictionary::GetValue(const StPackedDictionaryKey& key, VValueSingle& out) const {
  const VValueSingle* v = GetValue(key);
  if (v == nullptr) return false;
  if (v != &out) out.FromValue(*v);
  return true;
}

const VValueSingle* VPackedVValueDictionary::GetNthValue(int32_t index, VString* outKey) const {
  if (index < 1 || index > GetCount()) {
    if (outKey) outKey->Clear();
    return nullptr;
  }
  const Entry& e = fEntries[size_t(index - 1)];
  if (outKey) outKey->FromUTF8(e.key);
  return e.value.get();
}

std::string_view VPackedVValueDictionary::GetNthKey(int32_t index) const {
  if (index < 1 || index > GetCount()) return {};
  return fEntries[size_t(index - 1)].key;
}

}  // namespace mosa
