// The converted-value collector.
#include "plugins/host/PluginValueCollector.h"

#include <cstring>

#include "language/values/ValueStorage.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

int32_t gAreaEventDepth = 0;
PluginCV_GarbageCollector* (*gProcessCollector)() = nullptr;

void DisposePictureArray(ValueCell& cell) {
  if (cell.array.block != nullptr) {
    auto* elements = reinterpret_cast<Handle*>(*cell.array.block);
    const int32_t count = std::max<int32_t>(0, int32_t(GetHandleSize(cell.array.block) / sizeof(Handle)) - 1);
    for (int32_t i = std::min(cell.array.count, count); i >= 0; --i)
      if (elements[i] != nullptr) DisposeHandle(elements[i]);
    DisposeHandle(cell.array.block);
  }
  cell.array.block = nullptr;
  cell.array.count = 0;
}

bool IsPictureRows(const ValueCell& cell) {
  if (cell.array.block == nullptr || GetHandleSize(cell.array.block) < Size(sizeof(ArrayHeader))) return false;
  return reinterpret_cast<const ArrayHeader*>(*cell.array.block)->kind == kValuePictureArray;
}

}  // namespace

void DisposePluginValue(ValueCell& value, bool languageForm) {
  if (languageForm) {
    ClearValueCell(value);
    return;
  }
  switch (value.Kind()) {
    case kValuePicture:
      if (value.macPicture.handle != nullptr) DisposeHandle(value.macPicture.handle);
      value.macPicture.handle = nullptr;
      value.macPicture.size = 0;
      break;
    case kValuePictureArray: DisposePictureArray(value); break;
    case kValueArray2D:
      if (IsPictureRows(value)) {
        auto* rows = reinterpret_cast<ArrayHeader*>(*value.array.block);
        const int32_t count = int32_t(GetHandleSize(value.array.block) / Size(sizeof(ArrayHeader)));
        for (int32_t i = count - 1; i >= 0; --i) {
          ValueCell row;
          std::memcpy(&row, &rows[i], sizeof(ArrayHeader));
          DisposePictureArray(row);
        }
        DisposeHandle(value.array.block);
        value.array.block = nullptr;
        value.array.count = 0;
        break;
      }
      ClearValueCell(value);
      break;
    default: ClearValueCell(value); break;
  }
}

void CopyPluginValue(const ValueCell& from, ValueCell& to, bool newApiForm) {
  if (!newApiForm && from.Kind() == kValuePicture) {
    to.SetKind(kValuePicture);
    to.macPicture.handle = from.macPicture.handle;
    to.macPicture.size = from.macPicture.size;
    return;
  }
  CopyValueCellFields(from, to);
}

PluginCV_GarbageCollector::~PluginCV_GarbageCollector() {
  for (auto& [name, entry] : fEntries) DisposePluginValue(entry.value, entry.newApiForm != 0);
}

void PluginCV_GarbageCollector::Collect(bool all) {
  if (fEntries.empty() || gAreaEventDepth > 0) return;
  for (auto it = fEntries.begin(); it != fEntries.end();) {
    if (all || it->second.disposeMark != 0) {
      DisposePluginValue(it->second.value, it->second.newApiForm != 0);
      it = fEntries.erase(it);
    } else {
      ++it;
    }
  }
}

PluginCVEntry* PluginCV_GarbageCollector::Find(const mosa::VString& name) {
  const auto it = fEntries.find(name);
  return it == fEntries.end() ? nullptr : &it->second;
}

PluginCVEntry* PluginCV_GarbageCollector::Find(const uint8_t* pname) {
  return Find(mosa::VString(reinterpret_cast<const char*>(pname + 1), pname[0], mosa::VTC_SystemCharSet));
}

void PluginCV_GarbageCollector::Store(const mosa::VString& name, ValueCell& value, bool newApiForm, int32_t stamp,
                                      bool disposeMark) {
  auto it = fEntries.find(name);
  if (it == fEntries.end()) {
    PluginCVEntry entry;
    entry.newApiForm = newApiForm ? 1 : 0;
    entry.disposeMark = disposeMark ? 1 : 0;
    entry.stamp = stamp;
    CopyPluginValue(value, entry.value, newApiForm);
    fEntries.emplace(name, entry);
    return;
  }
  PluginCVEntry& entry = it->second;
  if (IsSameValueStorage(entry.value, value) || entry.value.Kind() != value.Kind()) return;
  DisposePluginValue(entry.value, entry.newApiForm != 0);
  CopyPluginValue(value, entry.value, entry.newApiForm != 0);
  entry.stamp = stamp;
  if (!disposeMark) entry.disposeMark = 0;
}

void PluginCV_GarbageCollector::Forget(const ValueCell& value) {
  for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
    if (IsSameValueStorage(it->second.value, value)) {
      fEntries.erase(it);
      return;
    }
}

bool PluginCV_GarbageCollector::FindValue(const ValueCell& value, PluginCVEntry** entry) {
  for (auto& [name, e] : fEntries)
    if (IsSameValueStorage(e.value, value)) {
      if (entry != nullptr) *entry = &e;
      return true;
    }
  return false;
}

PluginCV_GarbageCollector* GetPluginCVGarbageCollector(uint8_t scope) {
  if (scope == 2) {
    static auto* programWide = new PluginCV_GarbageCollector();  // kept until exit
    return programWide;
  }
  return gProcessCollector != nullptr ? gProcessCollector() : nullptr;
}

void SetPluginProcessCollectorProvider(PluginCV_GarbageCollector* (*provider)()) { gProcessCollector = provider; }

StPluginAreaEventCall::StPluginAreaEventCall() { ++gAreaEventDepth; }
StPluginAreaEventCall::~StPluginAreaEventCall() { --gAreaEventDepth; }
