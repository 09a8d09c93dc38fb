// Static pages of the web folder (paths confined to the folder), their content types, the
// validators (Last-Modified, ETag, 304) and the page cache.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/httpd/HTTPServerImpl.h"

namespace httpd {

std::string ProjectConfig::WebFolder() const {
  std::string folder = webFolder.empty() ? (baseFolder.empty() ? std::string() : baseFolder + "WebFolder/") : webFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string ContentTypeOfName(std::string_view name) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {"html", "text/html"}, {"htm", "text/html"}, {"shtml", "text/html"}, {"shtm", "text/html"},
      {"xhtml", "application/xhtml+xml"}, {"txt", "text/plain"}, {"css", "text/css"},
      {"js", "application/javascript"}, {"mjs", "application/javascript"}, {"json", "application/json"},
      {"xml", "text/xml"}, {"xsl", "text/xml"}, {"svg", "image/svg+xml"}, {"png", "image/png"},
      {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"}, {"ico", "image/x-icon"},
      {"webp", "image/webp"}, {"bmp", "image/bmp"}, {"tif", "image/tiff"}, {"tiff", "image/tiff"},
      {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"gz", "application/gzip"},
      {"wasm", "application/wasm"}, {"woff", "font/woff"}, {"woff2", "font/woff2"}, {"ttf", "font/ttf"},
      {"mp3", "audio/mpeg"}, {"mp4", "video/mp4"}, {"csv", "text/csv"}, {"rtf", "application/rtf"},
      {"wsdl", "text/xml"}};
  size_t dot = name.rfind('.');
  size_t slash = name.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string_view ext = name.substr(dot + 1);
  for (const auto& [e, t] : kTypes)
    if (EqualsNoCase(ext, e)) return t;
  return "application/octet-stream";
}

namespace {

// The real path of an open file.
std::string RealPathOfDescriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char buf[PATH_MAX + 1];
  ssize_t n = ::readlink(link, buf, PATH_MAX);
  if (n <= 0) return std::string();
  return std::string(buf, size_t(n));
}

std::string RealFolder(const std::string& folder) {
  // the last folder resolved by this thread, checked again after a second
  thread_local std::string lastFolder, lastReal;
  thread_local int64_t lastTime = 0;
  int64_t now = int64_t(::time(nullptr));
  if (!lastReal.empty() && folder == lastFolder && now == lastTime) return lastReal;
  char buf[PATH_MAX + 1];
  if (::realpath(folder.c_str(), buf) == nullptr) return std::string();
  std::string s(buf);
  if (s.back() != '/') s += '/';
  lastFolder = folder;
  lastReal = s;
  lastTime = now;
  return s;
}

int OpenRegular(const std::string& path, struct stat& st, int& outErrno) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    outErrno = errno;
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    outErrno = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

mosa::VError StaticPages::ResolvePath(const ProjectConfig& config, const std::string& decodedPath,
                                      std::string& outRealPath, int* outFd) {
  if (decodedPath.empty() || decodedPath.front() != '/') return MakeHTTPError(400);
  if (decodedPath.find("..") != std::string::npos || decodedPath.find('\0') != std::string::npos ||
      decodedPath.find('\\') != std::string::npos)
    return MakeHTTPError(403);
  std::string root = RealFolder(config.WebFolder());
  if (root.empty()) return MakeHTTPError(404);
  std::string path = root + decodedPath.substr(1);
  if (path.back() == '/') path += config.indexPage;
  struct stat st;
  int err = 0;
  int fd = OpenRegular(path, st, err);
  if (fd >= 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    path += "/" + config.indexPage;
    fd = OpenRegular(path, st, err);
  }
  if (fd < 0) return MakeHTTPError(err == EACCES ? 403 : 404);
  std::string real = RealPathOfDescriptor(fd);
  if (real.size() <= root.size() || real.compare(0, root.size(), root) != 0) {
    ::close(fd);
    return MakeHTTPError(403);  // a link out of the web folder
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return MakeHTTPError(404);
  }
  outRealPath = real;
  if (outFd != nullptr) {
    // back to blocking reads
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    *outFd = fd;
  } else {
    ::close(fd);
  }
  return mosa::VE_OK;
}

mosa::VError StaticPages::ServeRequest(IHTTPResponse* response) {
  auto* r = static_cast<Response*>(response);
  if (r == nullptr) return VE_HTTP_NULL_ARGUMENT;
  ProjectConfig config = fProject->Config();
  std::string real;
  int fd = -1;
  mosa::VError err = ResolvePath(config, r->fRequest->DecodedPath(), real, &fd);
  if (err != mosa::VE_OK) return err;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return MakeHTTPError(404);
  }
  int64_t size = int64_t(st.st_size);
  int64_t mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  char etag[64];
  std::snprintf(etag, sizeof etag, "\"%llx-%llx\"", (unsigned long long)size, (unsigned long long)mtimeNs);
  std::string contentType = ContentTypeOfName(real);
  r->fHeaders.Set("Last-Modified", FormatHTTPDate(int64_t(st.st_mtim.tv_sec)), true);
  r->fHeaders.Set("ETag", etag, true);
  r->fHeaders.Set("Content-Type", contentType, true);

  const HTTPParsedRequest& req = r->fRequest->Parsed();
  bool notModified = false;
  if (const std::string* inm = req.Find("If-None-Match")) {
    notModified = *inm == "*" || inm->find(etag) != std::string::npos;
  } else if (const std::string* ims = req.Find("If-Modified-Since")) {
    auto since = ParseHTTPDate(*ims);
    notModified = since && *since >= int64_t(st.st_mtim.tv_sec);
  }
  if (notModified) {
    ::close(fd);
    r->fStatus = 304;
    r->SetBody(nullptr, 0);
    return mosa::VE_OK;
  }
  if (r->fStatus == 0) r->fStatus = 200;
  // Larger pages go from the open file (sendfile), which is quicker than a copy from memory.
  constexpr int64_t kLargestCachedPage = 64 * 1024;
  if (fCache->GetEnabled() && size <= std::min(fCache->GetCachedObjectMaxSize(), kLargestCachedPage)) {
    std::shared_ptr<const std::string> content = fCache->Lookup(real, mtimeNs, size);
    if (!content) {
      auto fresh = std::make_shared<std::string>(size_t(size), '\0');
      int64_t done = 0;
      while (done < size) {
        ssize_t n = ::pread(fd, fresh->data() + done, size_t(size - done), off_t(done));
        if (n <= 0) break;
        done += n;
      }
      if (done != size) {
        ::close(fd);
        return MakeHTTPError(500);
      }
      content = fresh;
      fCache->Store(real, r->fRequest->DecodedPath(), contentType, mtimeNs, content);
    }
    ::close(fd);
    r->fBody.reset();
    r->fFile.reset();
    r->fSharedBody = std::move(content);
    return mosa::VE_OK;
  }
  r->SetFileDescriptorToSend(fd, real, size);
  return mosa::VE_OK;
}

// ---- page cache ----

void CacheManager::SetEnabled(bool enabled) {
  std::lock_guard<std::mutex> lock(fMutex);
  fEnabled = enabled;
  if (!enabled) {
    fEntries.clear();
    fTotal = 0;
  }
}

bool CacheManager::GetEnabled() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fEnabled;
}

void CacheManager::SetCacheMaxSize(int64_t bytes) {
  std::lock_guard<std::mutex> lock(fMutex);
  fMaxSize = bytes < 0 ? 0 : bytes;
}

void CacheManager::SetCachedObjectMaxSize(int64_t bytes) {
  std::lock_guard<std::mutex> lock(fMutex);
  fObjectMaxSize = bytes < 0 ? 0 : bytes;
}

int64_t CacheManager::GetCachedObjectMaxSize() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fObjectMaxSize;
}

void CacheManager::Clear() {
  std::lock_guard<std::mutex> lock(fMutex);
  fEntries.clear();
  fTotal = 0;
}

std::shared_ptr<const std::string> CacheManager::Lookup(const std::string& realPath, int64_t mtimeNs, int64_t size) {
  std::lock_guard<std::mutex> lock(fMutex);
  auto it = fEntries.find(realPath);
  if (it == fEntries.end()) return nullptr;
  if (it->second.mtimeNs != mtimeNs || it->second.size != size) {
    fTotal -= it->second.size;
    fEntries.erase(it);
    return nullptr;
  }
  ++it->second.hits;
  it->second.lastUse = ++fClock;
  return it->second.content;
}

void CacheManager::Store(const std::string& realPath, const std::string& url, const std::string& contentType,
                         int64_t mtimeNs, std::shared_ptr<const std::string> content) {
  std::lock_guard<std::mutex> lock(fMutex);
  int64_t size = int64_t(content->size());
  if (!fEnabled || size > fObjectMaxSize || size > fMaxSize) return;
  auto old = fEntries.find(realPath);
  if (old != fEntries.end()) {
    fTotal -= old->second.size;
    fEntries.erase(old);
  }
  while (fTotal + size > fMaxSize && !fEntries.empty()) {
    auto victim = fEntries.begin();
    for (auto it = fEntries.begin(); it != fEntries.end(); ++it)
      if (it->second.lastUse < victim->second.lastUse) victim = it;
    fTotal -= victim->second.size;
    fEntries.erase(victim);
  }
  Entry e;
  e.content = std::move(content);
  e.url = url;
  e.contentType = contentType;
  e.mtimeNs = mtimeNs;
  e.size = size;
  e.lastUse = ++fClock;
  fEntries.emplace(realPath, std::move(e));
  fTotal += size;
}

namespace {

std::string XMLEscape(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default:
        if (uint8_t(c) >= 0x20 || c == '\t') out.push_back(c);
    }
  }
  return out;
}

}  // namespace

void CacheManager::GetStatisticsXML(mosa::VString& outXML, const mosa::VString& contentTypeFilter, int32_t,
                                    int32_t) const {
  std::string filter = ToUTF8(contentTypeFilter);
  std::lock_guard<std::mutex> lock(fMutex);
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  xml += "<cache enabled=\"" + std::string(fEnabled ? "true" : "false") + "\" max_size=\"" +
         std::to_string(fMaxSize) + "\" object_max_size=\"" + std::to_string(fObjectMaxSize) +
         "\" total_size=\"" + std::to_string(fTotal) + "\" entries=\"" + std::to_string(fEntries.size()) + "\">\n";
  for (const auto& [path, e] : fEntries) {
    if (!filter.empty() && !StartsWithNoCase(e.contentType, filter)) continue;
    xml += "  <page url=\"" + XMLEscape(e.url) + "\" content_type=\"" + XMLEscape(e.contentType) +
           "\" size=\"" + std::to_string(e.size) + "\" hits=\"" + std::to_string(e.hits) + "\"/>\n";
  }
  xml += "</cache>\n";
  outXML = FromUTF8(xml);
}

void CacheManager::GetStatistics(std::vector<mosa::VString>& outNames, std::vector<int64_t>& outValues,
                                 int64_t& outTotal) const {
  std::lock_guard<std::mutex> lock(fMutex);
  outNames.clear();
  outValues.clear();
  for (const auto& [path, e] : fEntries) {
    outNames.push_back(FromUTF8(e.url));
    outValues.push_back(e.hits);
  }
  outTotal = fTotal;
}

}  // namespace httpd
