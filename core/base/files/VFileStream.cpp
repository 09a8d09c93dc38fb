// File stream: buffered reads and writes, direct transfers for blocks larger than the buffer.
#include "core/base/files/VFileStream.h"

#include <cstring>

#include "core/base/files/VFile.h"
#include "core/base/memory/VMemoryMgr.h"

namespace oldmosa {

namespace {
constexpr uint32_t kBufferSize = 0x10000;
constexpr uint32_t kUnknownSize = 0xFFFFFFFF;
}  // namespace

VFileStream::VFileStream(VFile* file, bool resourceFork) : fResourceFork(resourceFork), fFile(file) {}

VFileStream::~VFileStream() {
  if (fFile != nullptr && fFile->GetStream() == this) fFile->AttachStream(nullptr);
  FreeBuffer();
  if (fOwnOpen && fFile != nullptr) fFile->Close(true);
}

void VFileStream::ForgetFile(VFile* file) {
  if (fFile == file) {
    fFile = nullptr;
    fOwnOpen = false;
  }
}

void VFileStream::FreeBuffer() {
  if (fBuffer != nullptr) GetMemoryMgr()->DisposePtr(fBuffer);
  fBuffer = nullptr;
  fBufStart = fBufLen = fBufCap = 0;
}

void VFileStream::AllocateBuffer(bool reading) {
  if (reading && fSize < fBufCap) fBufCap = fSize;
  while (fBufCap != 0 && fBuffer == nullptr) {
    fBuffer = GetMemoryMgr()->NewPtr(int32_t(fBufCap));
    if (fBuffer == nullptr) fBufCap /= 2;
  }
  fBufStart = fBufLen = 0;
  if (fSize != 0 && fBuffer == nullptr) SetError(kErrMemory);
}

void VFileStream::PushLastFileError() {
  if (fFile == nullptr) return;
  VFileErrorStack& errors = fFile->GetErrors();
  if (VFileError* last = errors.Get(errors.Count())) GetErrorStack().PushCopy(*last);
}

VError VFileStream::OpenReading() {
  if (fOpen) return kErrAlreadyOpen;
  if (fFile == nullptr) return kErrNothing;
  if (fFile->GetState() <= kPathClosed) {
    VError err = fFile->Open(1, fResourceFork);
    if (err != 0) {
      SetError(err);
      return kErrOpenFailed;
    }
    fOwnOpen = true;
  }
  SetError(0);
  fOpen = true;
  fWriting = false;
  fPos = fBufStart = fBufLen = 0;
  fSize = fFile->GetSize(0);
  if (fSize == kUnknownSize) {
    // Beyond 32 bits (or unknown): refused rather than read through a cut size.
    fSize = 0;
    SetError(kErrNoRoom);
    return fError;
  }
  if (fBufCap == 0) fBufCap = kBufferSize;
  AllocateBuffer(true);
  return fError;
}

VError VFileStream::OpenWriting() {
  if (fOpen) return kErrAlreadyOpen;
  if (fFile == nullptr) return kErrOpenFailed;
  if (fFile->GetStream() != nullptr) return kErrAlreadyOpen;
  int32_t state = fFile->GetState();
  if (state == kPathOpenRead) return kErrNotWritable;
  if (state <= kPathClosed) {
    if (fFile->Open(2, fResourceFork) != 0) {
      SetError(kErrOpenFailed);
      return kErrOpenFailed;
    }
    fOwnOpen = true;
  }
  SetError(0);
  fOpen = true;
  fWriting = true;
  fPos = 0;
  fSize = fFile->GetSize(0);
  fFile->AttachStream(this);
  if (fSize == kUnknownSize) {
    fSize = 0;
    SetError(kErrNoRoom);
    return fError;
  }
  if (fBufCap == 0) fBufCap = kBufferSize;
  AllocateBuffer(false);
  return fError;
}

void VFileStream::Flush() {
  if (fError <= 0 && fWriting && fBufLen != 0 && fFile != nullptr) {
    VError err = fFile->SetPos(fBufStart);
    if (err == 0) err = fFile->Write(fBuffer, int32_t(fBufLen));
    if (err != 0) {
      SetError(err);
      PushLastFileError();
    }
  }
  fBufStart = fPos;
  fBufLen = 0;
}

VError VFileStream::DoPutData(const void* address, int32_t count) {
  if (fError != 0) return fError;
  if (!fWriting) return kErrOpenForReading;
  if (fFile == nullptr) return kErrNothing;
  if (count < 0 || uint64_t(fPos) + uint64_t(count) > 0xFFFFFFFFull) return kErrNoRoom;
  uint64_t end = uint64_t(fPos) + uint64_t(count);
  if (fPos < fBufStart || end > uint64_t(fBufStart) + fBufCap) {
    Flush();
    if (fError != 0) return fError;
  }
  if (fBufLen == 0) fBufStart = fPos;
  if (end > uint64_t(fBufStart) + fBufCap) {
    VError err = fFile->SetPos(fPos);
    if (err == 0) err = fFile->Write(address, count);
    if (err != 0) {
      SetError(err);
      PushLastFileError();
      return fError;
    }
  } else {
    std::memcpy(fBuffer + (fPos - fBufStart), address, size_t(count));
    if (end - fBufStart > fBufLen) fBufLen = uint32_t(end - fBufStart);
  }
  fPos = uint32_t(end);
  if (fPos > fSize) fSize = fPos;
  if (fBufLen == 0) fBufStart = fPos;
  return fError;
}

VError VFileStream::ReadDirect(void* address, int32_t& count) {
  VError err = fFile->SetPos(fPos);
  if (err != 0) {
    SetError(err);
    count = 0;
    return fError;
  }
  err = fFile->Read(address, count);
  SetError(err);
  if (err == 0) fPos += uint32_t(count);
  return fError;
}

VError VFileStream::DoGetData(void* address, int32_t& count) {
  if (fError != 0) return fError;
  if (fWriting) return kErrOpenForWriting;
  if (count < 0) count = 0;
  if (fFile == nullptr) {
    count = 0;
    return kErrNothing;
  }
  VFileStream* writer = fFile->GetStream();
  if (writer != nullptr && writer != this) {
    writer->Flush();
    VError err = fFile->SetSize(uint32_t(writer->GetSize()));
    if (err != 0) {
      SetError(err);
      count = 0;
      return fError;
    }
    fSize = fFile->GetSize(0);
    return ReadDirect(address, count);
  }
  uint64_t end = uint64_t(fPos) + uint64_t(count);
  if (fPos >= fBufStart && end <= uint64_t(fBufStart) + fBufLen) {
    std::memcpy(address, fBuffer + (fPos - fBufStart), size_t(count));
    fPos = uint32_t(end);
    return fError;
  }
  if (uint32_t(count) > fBufCap) return ReadDirect(address, count);
  VError err = fFile->SetPos(fPos);
  if (err != 0) {
    SetError(err);
    fBufLen = 0;
    count = 0;
    return fError;
  }
  fBufStart = fPos;
  int32_t got = int32_t(fBufCap);
  err = fFile->Read(fBuffer, got);
  if (err != 0 && err != kErrEndOfData) {
    SetError(err);
    fBufLen = 0;
    count = 0;
    return fError;
  }
  fBufLen = uint32_t(got);
  if (uint32_t(count) > fBufLen) {
    count = int32_t(fBufLen);
    SetError(kErrEndOfData);
  }
  std::memcpy(address, fBuffer, size_t(count));
  fPos += uint32_t(count);
  return fError;
}

int32_t VFileStream::GetPos() {
  if (!fOpen || (fError != 0 && fError != kErrEndOfData)) return -1;
  return int32_t(fPos);
}

VError VFileStream::SetPos(int32_t position) {
  if (fError > kErrEndOfData) return fError;
  if (fFile == nullptr) return kErrNothing;
  fPos = uint32_t(position);
  if (fWriting) {
    if (uint64_t(fBufStart) + fBufLen < fPos) Flush();
    if (fError == 0 && fPos > fSize) {
      VError err = fFile->SetSize(fPos);
      if (err == 0) fSize = fPos;
      SetError(err);
    }
  } else {
    SetError(fPos > fSize ? kErrEndOfData : 0);
  }
  return fError;
}

VError VFileStream::SetPosByOffset(int32_t offset) { return SetPos(ClampedOffset(int32_t(fPos), offset)); }

VError VFileStream::SetSize(int32_t newSize) {
  if (fError != 0) return fError;
  if (!fWriting) return kErrOpenForReading;
  if (fFile == nullptr) return kErrNothing;
  fSize = uint32_t(newSize);
  if (fSize < fBufStart)
    fBufLen = 0;
  else if (fSize - fBufStart < fBufLen)
    fBufLen = fSize - fBufStart;
  SetError(fFile->SetSize(fSize));
  return fError;
}

int32_t VFileStream::Find(const void* value, int width) {
  if (fError != 0 || !fOpen || fWriting || fFile == nullptr) return 0;
  char side[1024];
  uint64_t sideStart = 0, sideLen = 0;
  for (uint64_t at = fPos; at + uint64_t(width) <= fSize; ++at) {
    const char* bytes;
    if (fBufLen != 0 && at >= fBufStart && at + width <= uint64_t(fBufStart) + fBufLen) {
      bytes = fBuffer + (at - fBufStart);
    } else {
      if (at < sideStart || at + width > sideStart + sideLen) {
        // A block read straight from the file; the stream's buffer stays as it is.
        int32_t got = int32_t(sizeof side);
        VError err = fFile->ReadAt(side, got, uint32_t(at));
        if (err != 0 && err != kErrEndOfData) return 0;
        sideStart = at;
        sideLen = uint64_t(got);
        if (at + width > sideStart + sideLen) return 0;
      }
      bytes = side + (at - sideStart);
    }
    if (std::memcmp(bytes, value, size_t(width)) == 0) return int32_t(at + 1);
  }
  return 0;
}

VError VFileStream::CloseReading() {
  if (!fOpen) return fError;
  if (fWriting) return kErrOpenForWriting;
  FreeBuffer();
  fOpen = false;
  VError pending = fError;
  SetError(kErrNotOpen);
  if (fOwnOpen) {
    fOwnOpen = false;
    return fFile != nullptr ? fFile->Close(true) : 0;
  }
  return pending;
}

VError VFileStream::CloseWriting(bool trim) {
  if (!fOpen) return fError;
  if (!fWriting) return kErrOpenForReading;
  Flush();
  if (fFile != nullptr && fFile->GetStream() == this) fFile->AttachStream(nullptr);
  FreeBuffer();
  fOpen = false;
  fWriting = false;
  VError pending = fError;
  if (trim && fFile != nullptr) fFile->SetSize(fSize);
  SetError(kErrNotOpen);
  if (fOwnOpen) {
    fOwnOpen = false;
    return fFile != nullptr ? fFile->Close(true) : 0;
  }
  return pending;
}

}  // namespace oldmosa
