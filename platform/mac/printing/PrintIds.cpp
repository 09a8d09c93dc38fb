// The print record's id registry.
#include "platform/mac/printing/PrintIds.h"

#include <mutex>
#include <unordered_map>

namespace {

struct PrintIdEntry {
  const void* object;
  PrintIdKind kind;
};

std::mutex gPrintIdLock;
std::unordered_map<uint32_t, PrintIdEntry> gPrintIds;
uint32_t gNextPrintId = 1;

}  // namespace

uint32_t PrintIdRegister(const void* object, PrintIdKind kind) {
  if (!object) return 0;
  std::lock_guard<std::mutex> lock(gPrintIdLock);
  if (gPrintIds.size() >= 0x7FFFFFFF) return 0;
  while (gNextPrintId == 0 || gPrintIds.count(gNextPrintId)) ++gNextPrintId;
  const uint32_t id = gNextPrintId++;
  gPrintIds.emplace(id, PrintIdEntry{object, kind});
  return id;
}

void* PrintIdLookup(uint32_t id, PrintIdKind kind) {
  if (!id) return nullptr;
  std::lock_guard<std::mutex> lock(gPrintIdLock);
  const auto it = gPrintIds.find(id);
  return it != gPrintIds.end() && it->second.kind == kind ? const_cast<void*>(it->second.object) : nullptr;
}

void PrintIdForget(uint32_t id) {
  if (!id) return;
  std::lock_guard<std::mutex> lock(gPrintIdLock);
  gPrintIds.erase(id);
}

int64_t PrintIdLiveCount() {
  std::lock_guard<std::mutex> lock(gPrintIdLock);
  return static_cast<int64_t>(gPrintIds.size());
}
