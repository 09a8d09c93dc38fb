// Framework files, folders and their paths: the least the localisation code needs.
// Paths are POSIX paths; a folder path ends with "/". Names are single path components:
// a name holding "/" or NUL, or the name "." or "..", is refused (the path becomes empty), so
// a sub-path never leaves its folder. Not emulated: volumes, aliases, file attributes,
// permissions, streams over files (the older library's files serve those).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mosa/core/VErrorCode.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"

namespace mosa {

class VFilePath {
public:
  VFilePath() = default;
  // A file path or, when the text ends with "/" or isFolder is set, a folder path.
  explicit VFilePath(const std::string& posixPath, bool isFolder = false);

  bool IsEmpty() const { return fPath.empty(); }
  bool IsFolder() const { return !fPath.empty() && fPath.back() == '/'; }
  bool IsFile() const { return !fPath.empty() && fPath.back() != '/'; }
  const std::string& GetPosixPath() const { return fPath; }
  // The last component (without the folder's "/").
  VString GetName() const;
  // The name without its extension, and the extension (after the last ".", empty when none).
  VString GetNameWithoutExtension() const;
  VString GetExtension() const;
  // This folder path extended by a file or folder name; a bad name empties the path.
  VFilePath& ToSubFile(const VString& name);
  VFilePath& ToSubFolder(const VString& name);
  // The enclosing folder ("/" stays "/").
  VFilePath& ToParent();
  bool operator==(const VFilePath& other) const { return fPath == other.fPath; }

private:
  std::string fPath;
};

class VFolder;

class VFile : public VObject, public IRefCountable {
public:
  explicit VFile(const VFilePath& path) : fPath(path) {}
  VFile(const VFolder& folder, const VString& name);

  const VFilePath& GetPath() const { return fPath; }
  VString GetName() const { return fPath.GetName(); }
  bool Exists() const;
  VError Delete();
  // Copies the file into the destination folder under its own name (an existing file there is
  // replaced); outFile, when given, receives the new file (retained).
  VError CopyTo(const VFilePath& destinationFolder, VFile** outFile = nullptr, int32_t mode = 0) const;
  // Modification time in nanoseconds and size; false when the file cannot be reached.
  bool GetStamp(int64_t& outTime, int64_t& outSize) const;
  // The whole file when it holds at most maxBytes bytes.
  VError GetContent(std::string& out, int64_t maxBytes) const;

private:
  VFilePath fPath;
};

class VFolder : public VObject, public IRefCountable {
public:
  explicit VFolder(const VFilePath& path);
  VFolder(const VFolder& parent, const VString& name);

  const VFilePath& GetPath() const { return fPath; }
  VString GetName() const { return fPath.GetName(); }
  bool Exists() const;
  // Makes the folder and its missing parents.
  VError Create() const;
  // Removes the folder (with its contents when asked; else it must be empty).
  VError Delete(bool withContents) const;
  // Removes what the folder holds, keeping the folder.
  VError DeleteContents(bool withSubFolders) const;
  // Direct sub-folders and files, sorted by name; links are skipped.
  std::vector<VFilePath> GetSubFolderPaths() const;
  std::vector<VFilePath> GetFilePaths() const;

private:
  VFilePath fPath;
};

// An open file of the host with a 64-bit position; closed when destroyed. Failures give the
// native error (errno) as MakeNativeVError.
class VFileDesc : public VObject {
public:
  // Opens an existing file (create: makes it or empties an existing one).
  static VError Open(const VFilePath& path, bool write, bool create, VFileDesc** out);
  ~VFileDesc() override;
  VFileDesc(const VFileDesc&) = delete;
  VFileDesc& operator=(const VFileDesc&) = delete;

  const VFilePath& GetPath() const { return fPath; }
  bool CanWrite() const { return fWrite; }
  VError GetSize(int64_t& out) const;
  VError SetSize(int64_t size);
  int64_t GetPos() const { return fPos; }
  // Cut to [0, size].
  VError SetPos(int64_t position);
  // Reads up to count bytes at the position (done receives what was read) and moves it.
  VError Read(void* buffer, int64_t count, int64_t& done);
  VError Write(const void* buffer, int64_t count, int64_t& done);

private:
  VFileDesc(const VFilePath& path, int fd, bool write) : fPath(path), fFd(fd), fWrite(write) {}
  VFilePath fPath;
  int fFd = -1;
  bool fWrite = false;
  int64_t fPos = 0;
};

}  // namespace mosa
