// File and folder requests: whole files, block downloads and uploads, folder operations, all
// inside the folder of the kind the client names.
#pragma once

#include <cstdint>
#include <string>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VValueBag.h"

class ClientRegistry;
namespace mosa {
class IRefCountable;
}

enum : int16_t {
  kReqReadFile = 42,
  kReqWriteFile = 43,
  kReqUpload = 55,
  kReqDeleteFile = 56,
  kReqDeleteFolder = 57,
  kReqCreateFolder = 59,
  kReqRenameFolder = 60,
  kReqRenameFile = 61,
  kReqMoveFolder = 62,
  kReqMoveFile = 63,
  kReqStructureNotice = 70,
  kReqResourceNotice = 90
};

// Bytes of one download block.
constexpr int32_t kDownloadBlock = 8142;

// The folders a client may reach.
class IServedFolders {
 public:
  virtual ~IServedFolders() = default;
  // The folder of that kind (created when asked and missing); empty when there is none.
  virtual std::string FolderPath(int32_t kind, bool create) = 0;
  // Folders that hold code (plug-ins, client updates): only administrators write there.
  virtual bool HoldsCode(int32_t kind) = 0;
  virtual bool IsAdministrator(mosa::IRefCountable* token) = 0;
};

// Errors of these requests.
mosa::VError FileRequestError(int32_t number);  // 'mosa' number

// A plain file name (42, 43, 58): not empty, no '/', not "." or "..".
bool IsPlainFileName(const std::string& name);
// A relative path in URL form turned into a path inside root: no absolute path, no "." or ".."
// component, no empty one, nothing whose existing part resolves (links) outside root. 600 when
// refused.
mosa::VError ConfinePath(const std::string& root, const std::string& urlPath, std::string& out);

void InstallFileRequests(ClientRegistry& registry, IServedFolders* folders);

// Where a client's structure and resource notices go on the server.
class IDatabaseNotices {
 public:
  virtual ~IDatabaseNotices() = default;
  virtual void Dispatch(const mosa::VValueBag& notice) = 0;
};

// Requests 70 (a structure change: the database hears it, every other client gets it as a server
// message) and 90 (a resource folder change: the database only).
void InstallNoticeRequests(ClientRegistry& registry, IDatabaseNotices* notices);
