// Keyed value stores: StPackedDictionaryKey and the dictionary that holds a bag's attributes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/mosa/core/VString.h"

namespace mosa {

// A dictionary key: its 8-bit (UTF-8) text, length and hash, computed once.
class StPackedDictionaryKey {
public:
  StPackedDictionaryKey(const char* key);  // NUL-terminated UTF-8
  StPackedDictionaryKey(const char* key, size_t size);
  StPackedDictionaryKey(std::string_view key);
  StPackedDictionaryKey(const VString& key);

  const char* GetKey() const { return fKey.c_str(); }
  size_t GetKeyLength() const { return fKey.size(); }
  std::string_view View() const { return fKey; }
  uint32_t GetHash() const { return fHash; }
  bool operator==(const StPackedDictionaryKey& o) const { return fHash == o.fHash && fKey == o.fKey; }

  // 32-bit FNV-1a over the key's bytes. Stored in streams with the key index, so fixed.
  static uint32_t GetHashCode(const char* key, size_t size);

private:
  std::string fKey;
  uint32_t fHash;
};

// Value policy of the dictionary: each entry holds one single value of any kind.
class VPackedValue_VValueSingle {};

template <class VALUE>
class VPackedDictionary_with_backstore;

// Entries in the order they were appended, each a key and a value owned by the dictionary,
// found by key through a hash index. Keys compare exactly (bytes).
template <>
class VPackedDictionary_with_backstore<VPackedValue_VValueSingle> {
public:
  VPackedDictionary_with_backstore() = default;
  VPackedDictionary_with_backstore(const VPackedDictionary_with_backstore& other);
  VPackedDictionary_with_backstore(VPackedDictionary_with_backstore&& other) noexcept = default;
  VPackedDictionary_with_backstore& operator=(const VPackedDictionary_with_backstore& other);
  VPackedDictionary_with_backstore& operator=(VPackedDictionary_with_backstore&& other) noexcept = default;
  ~VPackedDictionary_with_backstore() = default;

  int32_t GetCount() const { return int32_t(fEntries.size()); }
  bool IsEmpty() const { return fEntries.empty(); }
  void Clear();

  // Adds a copy of value under a key that is not there yet; false (nothing added) when it is.
  bool Append(const StPackedDictionaryKey& key, const VValueSingle& value);
  // Stores a copy of value under the key, in place of the one there or at the end.
  void ReplaceOrAppend(const StPackedDictionaryKey& key, const VValueSingle& value);
  // The same with a value the dictionary adopts (deleted by it); null does nothing.
  void ReplaceOrAppendAdopted(const StPackedDictionaryKey& key, VValueSingle* value);
  bool Remove(const StPackedDictionaryKey& key);

  // The stored value (owned by the dictionary, valid until it changes), or null.
  const VValueSingle* GetValue(const StPackedDictionaryKey& key) const;
  VValueSingle* GetValue(const StPackedDictionaryKey& key);
  // Copies the stored value into out, converting as out's class converts; false when absent.
  bool GetValue(const StPackedDictionaryKey& key, VValueSingle& out) const;
  bool Exists(const StPackedDictionaryKey& key) const { return Find(key) > 0; }
  // 1-based position of the key, 0 when absent.
  int32_t Find(const StPackedDictionaryKey& key) const;
  // The entry at a 1-based position (null outside); its key into *outKey when given.
  const VValueSingle* GetNthValue(int32_t index, VString* outKey) const;
  std::string_view GetNthKey(int32_t index) const;

  // Stream form: see the layout in VValueBag.h. withIndex adds the keys' hashes, checked
  // on reading. Reading replaces the contents only when it succeeds.
  VError WriteToStream(VStream* stream, bool withIndex = true) const;
  VError ReadFromStream(VStream* stream);

private:
  struct Entry {
    std::string key;
    uint32_t hash;
    std::unique_ptr<VValueSingle> value;
  };
  void Reindex();

  std::vector<Entry> fEntries;
  // Looks keys up by their bytes without copying them.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view k) const { return StPackedDictionaryKey::GetHashCode(k.data(), k.size()); }
  };
  std::unordered_map<std::string, int32_t, KeyHash, std::equal_to<>> fIndex;  // key -> 0-based position
};

using VPackedVValueDictionary = VPackedDictionary_with_backstore<VPackedValue_VValueSingle>;

}  // namespace mosa
