#include "language/commands/system/files/FileHelpers.h"

#include <cstring>

#include "language/runtime/LanguageContexts.h"
#include "language/runtime/ServiceObjects.h"
#include "language/values/LanguageErrors.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mosa/core/VErrorBase.h"

OSErr ClassicFileCode(mosa::VError error) {
  if (error == mosa::VE_OK) return noErr;
  if (mosa::ComponentFromVError(error) == mosa::kCOMPONENT_NATIVE) return MacErrnoToOSErr(mosa::NumberFromVError(error));
  const int32_t code = VErrorToOSErr(mosa::NumberFromVError(error), mosa::ComponentFromVError(error));
  return OSErr(code != 0 ? code : ioErr);
}

VZkFileManager* DocumentTableOf(const CommandCallBlock& call) {
  VDBLanguageContext* context = call.GetLanguageContext();
  return context != nullptr ? context->GetFileManager() : nullptr;
}

uint32_t FourCharCodeOf(const mosa::VString& text) {
  uint32_t code = 0;
  for (int32_t i = 0; i < 4; ++i) code = (code << 8) | (i < text.GetLength() ? uint8_t(text[i]) : 0);
  return code;
}

mosa::VString TextOfFourCharCode(uint32_t code) {
  mosa::VString out;
  for (int shift = 24; shift >= 0; shift -= 8) out.AppendUniChar(char16_t((code >> shift) & 0xFF));
  return out;
}

namespace {
uint32_t ReadBigEndian32(const UInt8* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
void WriteBigEndian32(UInt8* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = UInt8(v >> (24 - 8 * i));
}
}  // namespace

bool ReadFileTypeAndCreator(const std::string& posixPath, uint32_t& type, uint32_t& creator) {
  MacAppleDouble sidecar;
  type = creator = 0;
  if (MacReadSidecar(posixPath, &sidecar) != noErr) return false;
  if (sidecar.hasFinderInfo) {
    type = ReadBigEndian32(sidecar.finderInfo);
    creator = ReadBigEndian32(sidecar.finderInfo + 4);
  }
  return true;
}

OSErr WriteFileTypeAndCreator(const std::string& posixPath, const uint32_t* type, const uint32_t* creator) {
  MacAppleDouble sidecar;
  if (OSErr error = MacReadSidecar(posixPath, &sidecar); error != noErr) return error;
  sidecar.hasFinderInfo = true;
  if (type != nullptr) WriteBigEndian32(sidecar.finderInfo, *type);
  if (creator != nullptr) WriteBigEndian32(sidecar.finderInfo + 4, *creator);
  return MacWriteSidecar(posixPath, sidecar);
}
