// Colon path <-> POSIX path.
#include "platform/mac/files/ColonPath.h"

#include <mutex>
#include <vector>

namespace {

std::mutex gNameLock;
std::string gRootName = "Disk";

constexpr size_t kMaxNameBytes = 255;

// One colon-path name as a POSIX name; false when it cannot be mapped.
bool PosixName(std::string_view name, std::string* out) {
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  out->clear();
  for (char c : name) {
    if (c == '\0') return false;
    out->push_back(c == '/' ? ':' : c);
  }
  return true;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

std::string MacRootVolumeName() {
  std::lock_guard<std::mutex> lock(gNameLock);
  return gRootName;
}

bool MacSetRootVolumeName(std::string_view name) {
  if (name.size() > 27 || name.find_first_of(std::string_view(":/\0", 3)) != std::string_view::npos) return false;
  std::lock_guard<std::mutex> lock(gNameLock);
  gRootName = name.empty() ? std::string("Disk") : std::string(name);
  return true;
}

OSErr MacColonToPOSIXPath(std::string_view colonPath, std::string* posixPath) {
  if (colonPath.empty() || posixPath == nullptr) return colonPath.empty() ? bdNamErr : paramErr;
  std::vector<std::string_view> tokens = Split(colonPath, ':');
  bool absolute = false;
  size_t first = 1;  // first name token
  if (tokens.size() == 1) {
    // No ':' at all: the volume itself, or a name in the working folder.
    if (tokens[0] == MacRootVolumeName()) {
      *posixPath = "/";
      return noErr;
    }
    first = 0;
  } else if (!tokens[0].empty()) {
    if (tokens[0] != MacRootVolumeName()) return nsvErr;
    absolute = true;
  }
  std::vector<std::string> names;
  for (size_t i = first; i < tokens.size(); ++i) {
    if (tokens[i].empty()) {
      if (i + 1 == tokens.size()) break;  // the folder's final ':'
      if (names.empty()) return bdNamErr; // climbing past the start
      names.pop_back();
      continue;
    }
    std::string name;
    if (!PosixName(tokens[i], &name)) return bdNamErr;
    names.push_back(std::move(name));
  }
  std::string out = absolute ? "/" : "";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += '/';
    out += names[i];
  }
  if (out.empty()) out = ".";
  *posixPath = std::move(out);
  return noErr;
}

OSErr MacPOSIXToColonPath(std::string_view posixPath, bool isFolder, std::string* colonPath) {
  if (posixPath.empty() || colonPath == nullptr) return posixPath.empty() ? bdNamErr : paramErr;
  bool absolute = posixPath.front() == '/';
  std::string out = absolute ? MacRootVolumeName() : std::string();
  size_t count = 0;
  for (std::string_view part : Split(posixPath, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == ".." || part.size() > kMaxNameBytes) return bdNamErr;
    out += ':';
    for (char c : part) {
      if (c == '\0') return bdNamErr;
      out.push_back(c == ':' ? '/' : c);
    }
    ++count;
  }
  if (isFolder || count == 0) out += ':';
  *colonPath = std::move(out);
  return noErr;
}
