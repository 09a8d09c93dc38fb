// Strings, texts, data and pictures between the plug-in's forms and the host's: the host
// converts (selector 424); the library chooses the direction and keeps to the slot sizes.
#include <climits>

#include "plugins/api/older/OlderLibrary.h"

namespace olderlib {

namespace {

constexpr int32_t kMacTextLimit = 32000;
constexpr int32_t kPictureTrailer = 6;

// Text form of selector 424: 2 handle to buffer Mac to ANSI, 3 buffer to new handle ANSI to
// Mac, 4 handle to buffer unchanged, 5 buffer to new handle unchanged.
PluginCallBlock TextConversion(int32_t direction, PA_Handle handle, const void* buffer, int32_t length) {
  PluginCallBlock block;
  block.param1 = direction;
  block.param2 = 0;
  block.param3 = reinterpret_cast<intptr_t>(buffer);
  block.param4 = length;
  block.handle = reinterpret_cast<intptr_t>(handle);
  CallHost(kSelConvert, block);
  return block;
}

PluginCallBlock StringConversion(const void* source, int32_t sourceKind, int32_t sourceCharSet, void* destination,
                                 int32_t destinationKind, int32_t destinationCharSet) {
  PluginCallBlock block;
  if (sourceCharSet == kUserCharSetMac && destinationCharSet == kUserCharSetAnsi)
    block.param1 = 2;
  else if (sourceCharSet == kUserCharSetAnsi && destinationCharSet == kUserCharSetMac)
    block.param1 = 3;
  else
    block.param1 = 4;
  const bool kindsKnown = (sourceKind == kCString || sourceKind == kPString) &&
                          (destinationKind == kCString || destinationKind == kPString);
  if (!kindsKnown)
    block.param2 = -1;
  else if (sourceKind == kPString)
    block.param2 = destinationKind == kPString ? 1 : 2;
  else
    block.param2 = destinationKind == kPString ? 3 : 4;
  block.param3 = reinterpret_cast<intptr_t>(source);
  block.param4 = reinterpret_cast<intptr_t>(destination);
  block.error = 0;
  CallHost(kSelConvert, block);
  return block;
}

}  // namespace

void ConvertStrings(const void* source, int32_t sourceKind, int32_t sourceCharSet, void* destination,
                    int32_t destinationKind, int32_t destinationCharSet) {
  StringConversion(source, sourceKind, sourceCharSet, destination, destinationKind, destinationCharSet);
}

void ToUserString(const uint8_t* hostString, char* userBuffer) {
  ConvertStrings(hostString, kPString, kUserCharSetMac, userBuffer, sUserStringKind, sUserCharSet);
}

void FromUserString(const char* userString, uint8_t* hostBuffer, int32_t capacity) {
  if (capacity <= 0) return;
  uint8_t converted[256] = {};
  ConvertStrings(userString, sUserStringKind, sUserCharSet, converted, kPString, kUserCharSetMac);
  const int32_t length = converted[0] < capacity ? converted[0] : capacity - 1;
  hostBuffer[0] = uint8_t(length);
  std::memcpy(hostBuffer + 1, converted + 1, size_t(length));
}

void ToDialVarName(const char* userString, char* buffer) {
  ConvertStrings(userString, sUserStringKind, sUserCharSet, buffer, kCString, kUserCharSetMac);
}

int32_t ToUserText(PA_Handle text, char* buffer) {
  if (text == nullptr) {
    if (sReturnNullTerminatedText == 0) return 0;
    if (buffer != nullptr) buffer[0] = 0;
    return 1;
  }
  PluginCallBlock block = TextConversion(sUserCharSet == kUserCharSetAnsi ? 2 : 4, text, buffer, 0);
  int32_t length = PluginWord32(block.param4);
  if (sReturnNullTerminatedText != 0) {
    if (buffer != nullptr) buffer[length] = 0;
    ++length;
  }
  return length;
}

PA_Handle FromUserText(const char* text, int32_t* length) {
  if (text == nullptr) return nullptr;
  int32_t n = length != nullptr ? *length : 0;
  int32_t direction = 3;
  if (sUserCharSet == kUserCharSetMac) {
    direction = 5;
    if (n > kMacTextLimit) n = kMacTextLimit;
  }
  if (length != nullptr) *length = n;
  PluginCallBlock block = TextConversion(direction, nullptr, text, n);
  if (length != nullptr) *length = PluginWord32(block.param4);
  return reinterpret_cast<PA_Handle>(block.handle);
}

int32_t ToUserData(PA_Handle handle, void* buffer) {
  if (handle == nullptr) return 0;
  return PluginWord32(TextConversion(4, handle, buffer, 0).param4);
}

PA_Handle FromUserData(const void* data, int32_t length) {
  if (data == nullptr) return nullptr;
  return reinterpret_cast<PA_Handle>(TextConversion(5, nullptr, data, length).handle);
}

void GetPictureInfo(PA_Handle picture, PA_PictureInfo* info) {
  if (info == nullptr) return;
  *info = PA_PictureInfo{};
  if (picture == nullptr) return;
  const int32_t size = HostHandleSize(picture);
  if (size < kPictureTrailer) return;
  const char* bytes = LockHostHandle(picture);
  if (bytes != nullptr) std::memcpy(info->words, bytes + size - kPictureTrailer, kPictureTrailer);
  UnlockHostHandle(picture);
}

int32_t ToUserPicture(PA_Handle picture, void* buffer, PA_PictureInfo* info) {
  if (picture == nullptr) return 0;
  const int32_t length = HostHandleSize(picture) - kPictureTrailer;
  if (length < 0) return length;
  const char* bytes = LockHostHandle(picture);
  if (bytes != nullptr) {
    if (buffer != nullptr) std::memcpy(buffer, bytes, size_t(length));
    if (info != nullptr) std::memcpy(info->words, bytes + length, kPictureTrailer);
  }
  UnlockHostHandle(picture);
  return length;
}

namespace {

void WriteTrailer(PA_Handle handle, int32_t at, const PA_PictureInfo& info) {
  std::memcpy(*handle + at, info.words, 4);
  std::memcpy(*handle + at + 4, info.words + 2, 2);
}

}  // namespace

PA_Handle FromUserPictureHandle(PA_Handle handle, PA_PictureInfo info) {
  if (handle == nullptr) return nullptr;
  const int32_t size = HostHandleSize(handle);
  if (SetHostHandleSize(handle, size + kPictureTrailer)) WriteTrailer(handle, size, info);
  return handle;
}

PA_Handle FromUserPicture(const void* data, int32_t length, PA_PictureInfo info) {
  if (data == nullptr || length < 0 || length > INT32_MAX - kPictureTrailer) return nullptr;
  PA_Handle handle = NewHostHandle(length + kPictureTrailer);
  if (handle == nullptr) return nullptr;
  std::memcpy(*handle, data, size_t(length));
  WriteTrailer(handle, length, info);
  return handle;
}

int32_t StripInterprocessVariableName(uint8_t* name) {
  int32_t removed = 0;
  if (name[0] > 1 && name[1] == 0xD7)
    removed = 1;
  else if (name[0] > 2 && name[1] == '<' && name[2] == '>')
    removed = 2;
  if (removed == 0) return 0;
  std::memmove(name + 1, name + 1 + removed, size_t(name[0] - removed));
  name[0] = uint8_t(name[0] - removed);
  return removed;
}

}  // namespace olderlib

using namespace olderlib;

void PA_ConvertStrings(const void* source, int32_t sourceKind, int32_t sourceCharSet, void* destination,
                       int32_t destinationKind, int32_t destinationCharSet) {
  sErrorCode = StringConversion(source, sourceKind, sourceCharSet, destination, destinationKind, destinationCharSet).error;
}
