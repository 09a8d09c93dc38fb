// The component object 'HTTP': projects, the shared page cache, texts for the program
// (dates, addresses, the server string) and authentication challenges.
#include <sys/random.h>

#include <cstdio>
#include <ctime>

#include "platform/httpd/HTTPServerImpl.h"
#include "platform/mosa/app/VComponentManager.h"

namespace httpd {

Server::Server() = default;

IHTTPServerProject* Server::NewProject(const mosa::VFilePath& baseFolder) {
  return new Project(this, baseFolder.GetPosixPath());
}

mosa::VError Server::RegisterProject(IHTTPServerProject* project) {
  if (project == nullptr) return VE_HTTP_NULL_ARGUMENT;
  std::lock_guard<std::mutex> lock(fMutex);
  for (auto* p : fProjects)
    if (p == project) return mosa::VE_OK;
  project->Retain();
  fProjects.push_back(project);
  return mosa::VE_OK;
}

mosa::VError Server::UnregisterProject(IHTTPServerProject* project) {
  std::lock_guard<std::mutex> lock(fMutex);
  for (auto it = fProjects.begin(); it != fProjects.end(); ++it) {
    if (*it == project) {
      fProjects.erase(it);
      project->Release();
      return mosa::VE_OK;
    }
  }
  return VE_HTTP_NULL_ARGUMENT;
}

void Server::SetServerNameAndVersion(const mosa::VString& name, const mosa::VString& version, int32_t) {
  std::string n = ToUTF8(name), v = ToUTF8(version);
  if (!IsSafeHeaderText(n) || !IsSafeHeaderText(v)) return;
  std::lock_guard<std::mutex> lock(fMutex);
  fName = n;
  fVersion = v;
}

std::string Server::ServerString() const {
  std::lock_guard<std::mutex> lock(fMutex);
  return fVersion.empty() ? fName : fName + "/" + fVersion;
}

void Server::FormatDate(const mosa::VTime* time, mosa::VString& out, bool, int32_t) const {
  int64_t seconds = (time != nullptr && !time->IsNull()) ? time->GetStamp() / 1000 - (time->GetStamp() % 1000 < 0 ? 1 : 0)
                                                          : int64_t(::time(nullptr));
  out = FromUTF8(FormatHTTPDate(seconds));
}

void Server::MakeIPv4String(uint32_t address, mosa::VString& out) const { out = FromUTF8(FormatIPv4(address)); }

void Server::MakeServerString(mosa::VString& out, bool, bool) const { out = FromUTF8(ServerString()); }

bool Server::IsTagsContentType(const mosa::VString& contentType) const {
  std::string t = ToUTF8(contentType);
  return StartsWithNoCase(t, "text/html") || StartsWithNoCase(t, "application/xhtml+xml");
}

namespace {

std::string QuotedText(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

std::string RandomHex(size_t bytes) {
  std::vector<uint8_t> raw(bytes);
  size_t got = 0;
  while (got < bytes) {
    ssize_t n = ::getrandom(raw.data() + got, bytes - got, 0);
    if (n <= 0) break;
    got += size_t(n);
  }
  std::string out;
  char buf[3];
  for (uint8_t b : raw) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    out += buf;
  }
  return out;
}

}  // namespace

bool Server::BuildAuthenticationChallenge(int32_t mode, const mosa::VString& realm, const mosa::VString&,
                                          mosa::VString& outValue) {
  std::string r = ToUTF8(realm);
  if (!IsSafeHeaderText(r)) return false;
  std::string basic = "Basic realm=" + QuotedText(r);
  std::string digest = "Digest realm=" + QuotedText(r) + ", qop=\"auth\", algorithm=MD5, nonce=\"" + RandomHex(16) +
                       "\", opaque=\"" + RandomHex(8) + "\"";
  switch (mode) {
    case CHALLENGE_BASIC: outValue = FromUTF8(basic); return true;
    case CHALLENGE_DIGEST: outValue = FromUTF8(digest); return true;
    case CHALLENGE_BASIC_AND_DIGEST: outValue = FromUTF8(digest + ", " + basic); return true;
    default: return false;
  }
}

}  // namespace httpd

mosa::IRefCountable* CreateHTTPServerComponent() {
  static httpd::Server* server = new httpd::Server();
  server->Retain();
  return server;
}

mosa::VError RegisterHTTPServerComponent() {
  return mosa::VComponentManager::RegisterComponentCreator(kHTTPServerComponentType,
                                                           [](mosa::OsType) { return CreateHTTPServerComponent(); });
}
