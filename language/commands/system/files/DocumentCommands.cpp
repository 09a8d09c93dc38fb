// Documents by reference number: open, append, create, close, delete, size and position;
// BLOBs to and from documents and Base64.
#include "language/commands/system/files/DocumentCommands.h"

#include <xercesc/internal/MemoryManagerImpl.hpp>
#include <xercesc/util/Base64.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "language/commands/data/conversions/DataCommands.h"
#include "language/commands/system/files/FileHelpers.h"
#include "language/runtime/DocumentParameters.h"
#include "language/runtime/ServiceObjects.h"
#include "language/values/LanguageErrors.h"
#include "language/values/ValueCell.h"
#include "platform/mac/files/AppleDouble.h"
#include "platform/mac/memory/MacMemory.h"

namespace {

constexpr uint32_t kDocumentCreator = 0x5A6B3036;  // 'Zk06'
constexpr uint32_t kBlobType = 0x424C4F42;         // 'BLOB'
constexpr int16_t kErrNoSuchDocument = -51;

void OpenAppendOrCreate(CommandCallBlock& call, int32_t) {
  const bool create = call.number == 266, append = call.number == 265;
  mosa::VString text;
  if (!call.GetTextParameter(1, text)) {
    call.SetTimeResult(0);
    call.SetDocumentVariable(mosa::VString());
    call.SetOKVariable(true);
    return;
  }
  mosa::VString types;
  int32_t mode = 0;
  if (call.count >= 2) {
    if (call.IsNumericParameter(2)) mode = call.GetLongParameter(2);
    else call.GetTextParameter(2, types);
  }
  if (call.count >= 3) mode = call.GetLongParameter(3);
  HeldItem<mosa::VFile> held;
  bool ok = true;
  if (create) {
    ok = GetNewDocumentParameter(call, 1, types.IsEmpty() ? mosa::VString("TEXT") : types, false, held.item);
  } else {
    ok = GetDocumentParameter(call, 1, types, false, held.item, false, true);
  }
  if (held.item == nullptr) {
    // A path that designates no file is no failure; a cancelled dialog or a refused path is.
    call.SetTimeResult(0);
    call.SetDocumentVariable(mosa::VString());
    mosa::VFilePath designated;
    if (!text.IsEmpty()) ResolveDocumentPath(call.block->GetDatabase(), text, designated, false);
    call.SetOKVariable(!text.IsEmpty() && !designated.IsFile());
    return;
  }
  const mosa::VFilePath path = held.item->GetPath();
  int32_t number = 0;
  if (mode != 3) {
    const bool write = mode == 0 || mode == 1;
    mosa::VFileDesc* descriptor = nullptr;
    mosa::VError error = mosa::VFileDesc::Open(path, write, create, &descriptor);
    if (descriptor != nullptr) {
      if (VZkFileManager* table = DocumentTableOf(call)) {
        number = table->AddFile(descriptor);
      } else {
        delete descriptor;
        descriptor = nullptr;
        error = mosa::MakeNativeVError(ENFILE);
      }
    }
    if (error == mosa::VE_OK && append) {
      int64_t size = 0;
      error = descriptor->GetSize(size);
      if (error == mosa::VE_OK) error = descriptor->SetPos(size);
    }
    OSErr code = ClassicFileCode(error);
    if (code == noErr && create) {
      const uint32_t type = FourCharCodeOf(types), creator = kDocumentCreator;
      code = WriteFileTypeAndCreator(path.GetPosixPath(), &type, &creator);
    }
    if (code != noErr) {
      ThrowErrorWithFile(call.block, 56, code, LanguagePathOf(path));
      ok = false;
    }
  }
  call.SetTimeResult(number);
  call.SetDocumentVariable(LanguagePathOf(path));
  call.SetOKVariable(ok);
}

void CloseDocument(CommandCallBlock& call, int32_t) {
  const int32_t number = call.GetLongParameter(1);
  if (VZkFileManager* table = DocumentTableOf(call)) table->CloseFile(number);
}

void DeleteDocument(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFile> held;
  if (!GetFileParameter(call, 1, true, held.item)) {
    call.SetOKVariable(false);
    return;
  }
  const std::string posix = held.item->GetPath().GetPosixPath();
  if (::unlink(posix.c_str()) != 0) {
    ThrowErrorWithFile(call.block, 110, MacErrnoToOSErr(errno), LanguagePathOf(held.item->GetPath()));
    call.SetOKVariable(false);
    return;
  }
  ::unlink(MacSidecarPath(posix).c_str());
  call.SetOKVariable(true);
}

mosa::VFileDesc* FindDocument(const CommandCallBlock& call, int32_t n) {
  VZkFileManager* table = DocumentTableOf(call);
  return table != nullptr ? table->FindFile(call.GetLongParameter(n)) : nullptr;
}

void GetDocumentSize(CommandCallBlock& call, int32_t) {
  if (!call.IsTextParameter(1)) {
    int64_t size = 0;
    mosa::VFileDesc* descriptor = FindDocument(call, 1);
    const bool ok = descriptor != nullptr && descriptor->GetSize(size) == mosa::VE_OK;
    call.SetRealResult(ok ? double(size) : 0);
    call.SetOKVariable(ok);
    return;
  }
  HeldItem<mosa::VFile> held;
  if (!GetFileParameter(call, 1, true, held.item)) {
    call.SetRealResult(0);
    call.SetOKVariable(false);
    return;
  }
  const std::string posix = held.item->GetPath().GetPosixPath();
  OSErr code = noErr;
  double size = 0;
  if (call.count >= 2 && IsStarParameter(call, 2)) {
    MacAppleDouble sidecar;
    code = MacReadSidecar(posix, &sidecar);
    size = double(sidecar.resourceFork.size());
  } else {
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0) code = MacErrnoToOSErr(errno);
    else size = double(st.st_size);
  }
  if (code != noErr) {
    ThrowErrorWithFile(call.block, 75, code, LanguagePathOf(held.item->GetPath()));
    size = 0;
  }
  call.SetRealResult(size);
  call.SetOKVariable(code == noErr);
}

void SetDocumentSize(CommandCallBlock& call, int32_t) {
  mosa::VFileDesc* descriptor = FindDocument(call, 1);
  const double size = std::trunc(call.GetRealParameter(2));
  if (descriptor == nullptr) {
    ThrowGenericError(call.block, kErrNoSuchDocument);
    call.SetOKVariable(false);
    return;
  }
  const OSErr code = ClassicFileCode(descriptor->SetSize(int64_t(size)));
  if (code != noErr) ThrowGenericError(call.block, code);
  call.SetOKVariable(code == noErr);
}

void GetDocumentPosition(CommandCallBlock& call, int32_t) {
  mosa::VFileDesc* descriptor = FindDocument(call, 1);
  call.SetRealResult(descriptor != nullptr ? double(descriptor->GetPos()) : -1);
  call.SetOKVariable(descriptor != nullptr);
}

void SetDocumentPosition(CommandCallBlock& call, int32_t) {
  mosa::VFileDesc* descriptor = FindDocument(call, 1);
  const double offsetValue = std::trunc(call.GetRealParameter(2));
  const int32_t mode = call.count >= 3 ? call.GetLongParameter(3) : 1;
  if (descriptor == nullptr || !std::isfinite(offsetValue)) {
    call.SetOKVariable(false);
    return;
  }
  const int64_t offset = int64_t(std::clamp(offsetValue, -9.0e18, 9.0e18));
  int64_t size = 0, target = 0;
  bool ok = descriptor->GetSize(size) == mosa::VE_OK;
  switch (mode) {
    case 0: target = offset; break;
    case 1: target = offset < 0 ? 0 : offset; break;
    case 2: target = size + offset; break;
    case 3: target = descriptor->GetPos() + offset; break;
    default: ok = false;
  }
  if (ok) ok = descriptor->SetPos(target) == mosa::VE_OK;
  call.SetOKVariable(ok);
}

// The BLOB of parameter n as bytes; false when it is none.
bool ReadBlobBytes(const CommandCallBlock& call, int32_t n, std::string& out) {
  Handle handle = call.CopyBlobParameter(n);
  if (handle == nullptr) return false;
  const Size size = GetHandleSize(handle);
  out.assign(size > 0 ? *handle : "", size > 0 ? size_t(size) : 0);
  DisposeHandle(handle);
  return true;
}

xercesc::MemoryManager* Base64Memory() {
  static xercesc::MemoryManagerImpl manager;
  return &manager;
}

// Base64 of the XML library, in lines of 76 characters.
bool EncodeBase64Text(const std::string& bytes, std::string& out) {
  out.clear();
  if (bytes.empty()) return true;
  XMLSize_t length = 0;
  XMLByte* encoded = xercesc::Base64::encode(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), &length,
                                             Base64Memory());
  if (encoded == nullptr) return false;
  out.assign(reinterpret_cast<const char*>(encoded), length);
  Base64Memory()->deallocate(encoded);
  // Lines of 76 characters joined by line feeds, none after the last.
  std::string plain;
  for (char c : out)
    if (c != '\n' && c != '\r') plain += c;
  out.clear();
  for (size_t at = 0; at < plain.size(); at += 76) {
    if (at != 0) out += '\n';
    out.append(plain, at, 76);
  }
  return true;
}

bool DecodeBase64Text(std::string text, std::string& out) {
  size_t start = text.find_first_not_of("\t\n\r");
  text.erase(0, start == std::string::npos ? text.size() : start);
  out.clear();
  if (text.empty()) return true;
  XMLSize_t length = 0;
  XMLByte* decoded = xercesc::Base64::decode(reinterpret_cast<const XMLByte*>(text.c_str()), &length, Base64Memory(),
                                             xercesc::Base64::Conf_RFC2045);
  if (decoded == nullptr) return false;
  out.assign(reinterpret_cast<const char*>(decoded), length);
  Base64Memory()->deallocate(decoded);
  return true;
}

bool IsBlobParameter(const CommandCallBlock& call, int32_t n) { return call.GetParameterKind(n) == kValueBlob; }

void Base64Command(CommandCallBlock& call, int32_t) {
  const bool encode = call.number == 895;
  bool ok = false;
  if (call.count == 1 && IsBlobParameter(call, 1)) {
    std::string bytes, converted;
    if (ReadBlobBytes(call, 1, bytes)) {
      if (encode ? EncodeBase64Text(bytes, converted) : DecodeBase64Text(bytes, converted))
        ok = call.SetBlobParameterFromBytes(1, converted.data(), int32_t(converted.size()));
    }
  } else if (call.count == 2 && encode && IsBlobParameter(call, 1) && call.IsTextParameter(2)) {
    std::string bytes, converted;
    if (ReadBlobBytes(call, 1, bytes) && EncodeBase64Text(bytes, converted)) {
      mosa::VString text;
      text.FromUTF8(converted);
      ok = call.SetTextParameter(2, text);
    }
  } else if (call.count == 2 && !encode && call.IsTextParameter(1) && IsBlobParameter(call, 2)) {
    mosa::VString text;
    std::string converted;
    if (call.GetTextParameter(1, text) && DecodeBase64Text(text.ToUTF8(), converted))
      ok = call.SetBlobParameterFromBytes(2, converted.data(), int32_t(converted.size()));
  } else if (call.count == 1 || call.count == 2) {
    // Pictures through the XML value conversion are not built yet.
    call.RaiseError(54);
  }
  call.SetOKVariable(ok);
}

void CheckFourCharType(CommandCallBlock& call, int32_t) {
  mosa::VString text;
  if (call.GetTextParameter(1, text) && text.GetLength() != 4) call.RaiseError(65);
}

constexpr int64_t kLargestBlob = 2147483646;

void DocumentToBlob(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFile> held;
  if (!GetDocumentParameter(call, 1, mosa::VString(), true, held.item, false, true)) {
    call.SetOKVariable(false);
    return;
  }
  const std::string posix = held.item->GetPath().GetPosixPath();
  std::string bytes;
  OSErr code = noErr;
  if (call.count >= 3 && IsStarParameter(call, 3)) {
    MacAppleDouble sidecar;
    code = MacReadSidecar(posix, &sidecar);
    bytes = std::move(sidecar.resourceFork);
  } else {
    mosa::VFileDesc* descriptor = nullptr;
    code = ClassicFileCode(mosa::VFileDesc::Open(held.item->GetPath(), false, false, &descriptor));
    int64_t size = 0;
    if (code == noErr) code = ClassicFileCode(descriptor->GetSize(size));
    if (code == noErr && size > kLargestBlob) code = memFullErr;
    if (code == noErr) {
      bytes.resize(size_t(size));
      int64_t done = 0;
      code = ClassicFileCode(descriptor->Read(bytes.data(), size, done));
      bytes.resize(size_t(done));
    }
    delete descriptor;
  }
  if (code == noErr && !call.SetBlobParameterFromBytes(2, bytes.data(), int32_t(bytes.size()))) code = memFullErr;
  if (code != noErr) ThrowErrorWithFile(call.block, 75, code, LanguagePathOf(held.item->GetPath()));
  call.SetOKVariable(code == noErr);
}

void BlobToDocument(CommandCallBlock& call, int32_t) {
  HeldItem<mosa::VFile> held;
  std::string bytes;
  if (!GetNewDocumentParameter(call, 1, mosa::VString(), false, held.item) || !ReadBlobBytes(call, 2, bytes)) {
    call.SetOKVariable(false);
    return;
  }
  const mosa::VFilePath path = held.item->GetPath();
  OSErr code = noErr;
  if (call.count >= 3 && IsStarParameter(call, 3)) {
    MacAppleDouble sidecar;
    code = MacReadSidecar(path.GetPosixPath(), &sidecar);
    if (code == noErr && !held.item->Exists()) {
      mosa::VFileDesc* descriptor = nullptr;
      code = ClassicFileCode(mosa::VFileDesc::Open(path, true, true, &descriptor));
      delete descriptor;
    }
    sidecar.resourceFork = bytes;
    if (code == noErr) code = MacWriteSidecar(path.GetPosixPath(), sidecar);
  } else {
    mosa::VFileDesc* descriptor = nullptr;
    code = ClassicFileCode(mosa::VFileDesc::Open(path, true, true, &descriptor));
    if (code == noErr) code = ClassicFileCode(descriptor->SetSize(int64_t(bytes.size())));
    int64_t done = 0;
    if (code == noErr) code = ClassicFileCode(descriptor->Write(bytes.data(), int64_t(bytes.size()), done));
    delete descriptor;
  }
  if (code == noErr) {
    const uint32_t type = kBlobType, creator = kDocumentCreator;
    code = WriteFileTypeAndCreator(path.GetPosixPath(), &type, &creator);
  }
  if (code != noErr) ThrowErrorWithFile(call.block, 76, code, LanguagePathOf(path));
  call.SetOKVariable(code == noErr);
}

}  // namespace

const DocumentCommandEntry* DocumentCommandTable() {
  static const DocumentCommandEntry table[] = {
      {264, &OpenAppendOrCreate}, {265, &OpenAppendOrCreate},  {266, &OpenAppendOrCreate},
      {267, &CloseDocument},      {159, &DeleteDocument},      {479, &GetDocumentSize},
      {480, &SetDocumentSize},    {481, &GetDocumentPosition}, {482, &SetDocumentPosition},
      {895, &Base64Command},      {896, &Base64Command},       {366, &CheckFourCharType},
      {525, &DocumentToBlob},      {526, &BlobToDocument},
      {0, nullptr},
  };
  return table;
}
