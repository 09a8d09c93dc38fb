// Handle routines over the Memory Manager stand-in, recording its error.
#include "core/base/memory/HandleRoutines.h"

#include <cstdio>
#include <cstring>

#include "platform/mac/files/MacFileRefs.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"

namespace oldmosa {

thread_local int16_t LastToolboxError = 0;

namespace {

void Record() { LastToolboxError = ::MemError(); }

int16_t ReadWord(const char* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

void WriteWord(char* p, int16_t v) { std::memcpy(p, &v, 2); }

}  // namespace

Handle NewHandleKeepError(int32_t size) {
  if (size < 0) {
    Record();
    return nullptr;
  }
  Handle h = ::NewHandle(size);
  Record();
  return h;
}

Handle NewHandleKeepError2(int32_t size) { return NewHandleKeepError(size); }

Handle NewHandleFilled(int32_t size, uint8_t fill) {
  Handle h = NewHandleKeepError(size);
  if (h != nullptr && size > 0) std::memset(*h, fill, size_t(size));
  return h;
}

Handle NewHandleFilled2(int32_t size, uint8_t fill) { return NewHandleFilled(size, fill); }

void DisposeHandleKeepError(Handle handle) {
  if (handle == nullptr) {
    LastToolboxError = 0;
    return;
  }
  ::DisposeHandle(handle);
  Record();
}

void DisposeHandleAndClear(Handle* variable) {
  Handle h = nullptr;
  if (variable != nullptr) {
    h = *variable;
    *variable = nullptr;
  }
  DisposeHandleKeepError(h);
}

void DisposeHandleAndClearIfSet(Handle* variable) {
  if (variable == nullptr || *variable == nullptr) return;
  DisposeHandleKeepError(*variable);
  *variable = nullptr;
}

int16_t SetHandleSizeKeepError(Handle handle, int32_t size) {
  ::SetHandleSize(handle, size);
  Record();
  return LastToolboxError;
}

void ResizeHandleKeepError(Handle handle, int32_t size) {
  if (handle != nullptr && ::GetHandleSize(handle) == size) {
    LastToolboxError = 0;
    return;
  }
  SetHandleSizeKeepError(handle, size);
}

int16_t ResizeHandleFilled(Handle handle, int32_t size, uint8_t fill) {
  Size oldSize = handle != nullptr ? ::GetHandleSize(handle) : 0;
  ResizeHandleKeepError(handle, size);
  if (LastToolboxError == 0 && size > oldSize) std::memset(*handle + oldSize, fill, size_t(size - oldSize));
  return LastToolboxError;
}

void ResizeHandleFilled2(Handle handle, int32_t size, uint8_t fill) { ResizeHandleFilled(handle, size, fill); }

int16_t HandToHandKeepError(Handle source, Handle* result) {
  Handle copy = source;
  if (source == nullptr) {
    LastToolboxError = 0;
  } else {
    LastToolboxError = ::HandToHand(&copy);
    if (LastToolboxError != 0) copy = nullptr;
  }
  if (result != nullptr) *result = copy;
  return LastToolboxError;
}

bool CopyHandleKeepError(Handle source, Handle* result) {
  int32_t size = source != nullptr ? int32_t(::GetHandleSize(source)) : 0;
  Handle copy = NewHandleKeepError2(size);
  if (copy != nullptr && size > 0) std::memcpy(*copy, *source, size_t(size));
  if (result != nullptr) *result = copy;
  return copy != nullptr;
}

Handle NewStyleRecordHandle() {
  Handle h = NewHandleKeepError(kStyleRecordSize);
  if (h == nullptr) return nullptr;
  char* p = *h;
  std::memset(p, 0, kStyleRecordSize);
  WriteWord(p + 0, -1);
  WriteWord(p + 4, -1);
  WriteWord(p + 8, -1);
  p[10] = 5;
  p[22] = 5;
  p[34] = 1;
  return h;
}

int16_t DisposeStyleRecordIfDefault(Handle* variable) {
  if (variable == nullptr || *variable == nullptr) return 0;
  Handle h = *variable;
  if (::GetHandleSize(h) < kStyleRecordSize) return 0;
  const char* p = *h;
  bool defaults = ReadWord(p + 0) == -1 && ReadWord(p + 4) == -1 && ReadWord(p + 8) == -1 && p[2] == 0 &&
                  p[6] == 0 && p[7] == 0 && p[36] == 0 && p[10] == 5 && p[22] == 5 && p[34] != 0;
  if (!defaults) return 0;
  DisposeHandleKeepError(h);
  *variable = nullptr;
  return LastToolboxError;
}

Handle GetResourceKeepError(ResType type, int16_t id) {
  Handle resource = GetResource(type, id);
  LastToolboxError = ResError();
  return resource;
}

int16_t FSCloseKeepError(int16_t refNum) {
  LastToolboxError = ::FSClose(refNum);
  return LastToolboxError;
}

void CloseForkKeepError(int16_t forkRefNum) {
  FSForkIOParam pb{};
  pb.forkRefNum = forkRefNum;
  ::PBCloseForkSync(&pb);
  LastToolboxError = pb.ioResult;
}

int64_t GetWiredMemorySize() {
  FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0;
  char line[256];
  int64_t result = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    long long kilobytes = 0;
    if (std::sscanf(line, "Mlocked: %lld kB", &kilobytes) == 1) {
      result = int64_t(kilobytes) * 1024;  // in 64 bits: no wrap above 4 GB
      break;
    }
  }
  std::fclose(f);
  return result;
}

}  // namespace oldmosa
