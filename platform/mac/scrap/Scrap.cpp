// The in-process scrap.
#include "platform/mac/scrap/Scrap.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Scrap {
  std::mutex lock;
  uintptr_t generation = 1;  // the scrap reference; a clear makes a new one
  std::map<ScrapFlavorType, std::pair<ScrapFlavorFlags, std::vector<uint8_t>>> flavors;
};

Scrap& TheScrap() {
  static Scrap scrap;
  return scrap;
}

bool Current(Scrap& s, ScrapRef ref) { return reinterpret_cast<uintptr_t>(ref) == s.generation; }

}  // namespace

OSStatus GetCurrentScrap(ScrapRef* scrap) {
  if (scrap == nullptr) return paramErr;
  Scrap& s = TheScrap();
  std::lock_guard<std::mutex> g(s.lock);
  *scrap = reinterpret_cast<ScrapRef>(s.generation);
  return noErr;
}

OSStatus ClearCurrentScrap() {
  Scrap& s = TheScrap();
  std::lock_guard<std::mutex> g(s.lock);
  s.flavors.clear();
  ++s.generation;
  return noErr;
}

OSStatus PutScrapFlavor(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags flags, Size size, const void* data) {
  if (size < 0 || (size > 0 && data == nullptr)) return paramErr;
  Scrap& s = TheScrap();
  std::lock_guard<std::mutex> g(s.lock);
  if (!Current(s, scrap)) return noScrapErr;
  const auto* p = static_cast<const uint8_t*>(data);
  s.flavors[flavor] = {flags, std::vector<uint8_t>(p, p + size)};
  return noErr;
}

OSStatus GetScrapFlavorFlags(ScrapRef scrap, ScrapFlavorType flavor, ScrapFlavorFlags* flags) {
  Scrap& s = TheScrap();
  std::lock_guard<std::mutex> g(s.lock);
  if (!Current(s, scrap)) return noScrapErr;
  auto it = s.flavors.find(flavor);
  if (it == s.flavors.end()) return noTypeErr;
  if (flags != nullptr) *flags = it->second.first;
  return noErr;
}

OSStatus GetScrapFlavorSize(ScrapRef scrap, ScrapFlavorType flavor, Size* size) {
  if (size == nullptr) return paramErr;
  Scrap& s = TheScrap();
  std::lock_guard<std::mutex> g(s.lock);
  if (!Current(s, scrap)) return noScrapErr;
  auto it = s.flavors.find(flavor);
  if (it == s.flavors.end()) return noTypeErr;
  *size = Size(it->second.second.size());
  return noErr;
}

OSStatus GetScrapFlavorData(ScrapRef scrap, ScrapFlavorType flavor, Size* size, void* destination) {
  if (size == nullptr || *size < 0 || (*size > 0 && destination == nullptr)) return paramErr;
  Scrap& s = TheScrap();
  std::lock_guard<std::mutex> g(s.lock);
  if (!Current(s, scrap)) return noScrapErr;
  auto it = s.flavors.find(flavor);
  if (it == s.flavors.end()) return noTypeErr;
  const std::vector<uint8_t>& bytes = it->second.second;
  const Size n = std::min<Size>(*size, Size(bytes.size()));
  if (n > 0) std::memcpy(destination, bytes.data(), size_t(n));
  *size = n;
  return noErr;
}
