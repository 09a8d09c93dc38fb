// Preferences files.
#include "platform/mosa/app/VPreferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/mosa/app/VProcess.h"

namespace mosa {

namespace {

constexpr const char* kEmptyDocument = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<preferences/>\n";

bool WriteEmptyDocument(const std::string& path) {
  // The user's file only: mode 0600, never follows a link planted in its place.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  const size_t length = strlen(kEmptyDocument);
  const bool ok = write(fd, kEmptyDocument, length) == ssize_t(length);
  close(fd);
  return ok;
}

}  // namespace

VPreferences::VPreferences(VFile* user, VFile* defaults) : fUser(user), fDefaults(defaults) {
  if (fUser != nullptr) fUser->Retain();
  if (fDefaults != nullptr) fDefaults->Retain();
}

VPreferences::~VPreferences() {
  if (fUser != nullptr) fUser->Release();
  if (fDefaults != nullptr) fDefaults->Release();
}

VPreferences* VPreferences::Create(VFile* userFile, VFile* defaultsFile) {
  if (userFile != nullptr && !userFile->Exists() && !WriteEmptyDocument(userFile->GetPath().GetPosixPath()))
    return nullptr;
  return new VPreferences(userFile, defaultsFile);
}

VFile* VPreferences::RetainDefaultPreferencesFile(const VString& name) {
  VProcess* process = VProcess::Get();
  return process != nullptr ? process->RetainFile(name, kFolderResources, kFolderResources) : nullptr;
}

}  // namespace mosa
