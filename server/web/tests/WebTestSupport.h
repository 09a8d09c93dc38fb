// Helpers of the web tests: loopback requests and a host over the real HTTP server component.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/httpd/HTTPInterfaces.h"
#include "platform/mosa/app/VPreferences.h"
#include "platform/mosa/ipc/VTask.h"
#include "server/web/VWebMessage.h"
#include "server/web/VWebServer.h"
#include "server/web/VZkTagsParser.h"
#include "server/web/WebAuthentication.h"

namespace webtest {

namespace fs = std::filesystem;
using mosa::VString;

inline constexpr const char* kIndexPage = "<html><body>made</body></html>";

// A listening socket on 127.0.0.1 and an ephemeral port.
inline int ListenLoopback() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

inline bool CanConnect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// The whole answer to a request text (the server closes: "Connection: close"); at most 10 s.
// The connection starts from the source address (host order; 0: any).
inline std::string Exchange(int port, const std::string& request, uint32_t source = 0) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (source != 0) {
    sockaddr_in s = {};
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(source);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
      ::close(fd);
      return {};
    }
  }
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return {};
  }
  if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) {
    ::close(fd);
    return {};
  }
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p = {fd, POLLIN, 0};
    if (::poll(&p, 1, 200) <= 0) continue;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    answer.append(buffer, size_t(n));
  }
  ::close(fd);
  return answer;
}

// A GET with the extra header lines (each ending in CR LF).
inline std::string Get(int port, const std::string& path, const std::string& headers = {}, uint32_t source = 0) {
  return Exchange(port, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "Connection: close\r\n\r\n",
                  source);
}

class FakeHost : public IWebServerHost {
public:
  explicit FakeHost(const fs::path& structureFolder) : fFolder(structureFolder) {
    fPreferences = mosa::VPreferences::Create();
    fComponent = dynamic_cast<IHTTPServer*>(CreateHTTPServerComponent());
  }
  ~FakeHost() override {
    fPreferences->Release();
    if (fComponent != nullptr) fComponent->Release();
  }
  void SetPreferencesXML(const std::string& xml) {
    mosa::VValueBag* bag = mosa::VFilePreferencesDelegate::ReadXML("<preferences>" + xml + "</preferences>");
    ASSERT_NE(bag, nullptr);
    fPreferences->SetBag(*bag);
    bag->Release();
  }
  IHTTPServer* GetHTTPComponent() override { return fComponent; }
  bool HasDatabase() override { return true; }
  bool HasDatabaseMethod(int16_t n) override {
    for (int16_t m : fMethods)
      if (m == n) return true;
    return false;
  }
  const mosa::VPreferences* GetPreferences() override { return fPreferences; }
  mosa::VFilePath GetStructureFolder() override { return mosa::VFilePath(fFolder.string() + "/", true); }
  VString GetDatabaseName() override { return VString("Test"); }
  bool IsHelperToolInstalled() override { return fHelperInstalled; }
  bool AskOKCancel(const VString& message) override {
    fAsked.push_back(message.ToUTF8());
    return false;
  }
  VString GetHelperToolMessage() override { return VString("Port [#port] needs the helper; [#port] stays."); }
  int BindPrivilegedSocket(uint32_t, uint16_t) override { return ListenLoopback(); }
  VString GetListString(int16_t listId, int16_t item) override {
    return VString(("list " + std::to_string(listId) + "/" + std::to_string(item)).c_str());
  }
  void Notify(const VString& text) override { fNotices.push_back(text.ToUTF8()); }
  bool GetIndexPageResource(std::string& bytes) override {
    bytes = kIndexPage;
    return true;
  }
  int32_t OpenURL(const VString& url) override {
    fOpened.push_back(url.ToUTF8());
    return 0;
  }

  fs::path fFolder;
  mosa::VPreferences* fPreferences = nullptr;
  IHTTPServer* fComponent = nullptr;
  bool fHelperInstalled = false;
  std::vector<std::string> fAsked, fNotices, fOpened;
  std::vector<int16_t> fMethods;  // database methods the database has
  IWebPasswordDirectory* fDirectory = nullptr;
  IWebPasswordDirectory* GetPasswordDirectory() override { return fDirectory; }
};

// Users by name with their passwords.
class FakeDirectory : public IWebPasswordDirectory {
public:
  bool IsPasswordSystemOff() override { return fOff; }
  bool OpenToken(const VString& user, const VString& password, VSecurityToken_Zk** token) override {
    if (token != nullptr) *token = nullptr;
    auto found = fUsers.find(user.ToUTF8());
    ++fChecks;
    return found != fUsers.end() && found->second == password.ToUTF8();
  }
  bool IsKnownUser(const VString& user) override { return fUsers.count(user.ToUTF8()) != 0; }
  std::map<std::string, std::string> fUsers;
  bool fOff = false;
  int fChecks = 0;
};

// The language of the web processes: methods are functions of the test, run with the process's
// current response; every call is recorded.
class FakeWebLanguage : public IWebLanguage {
public:
  using Method = std::function<bool(VWebResponseRef* response, const std::vector<std::string>& parameters)>;
  FakeWebLanguage() { SetWebLanguage(this); }
  ~FakeWebLanguage() override { SetWebLanguage(nullptr); }

  bool HasLanguageContext() override { return true; }
  bool HasDatabaseMethod(int16_t number) override {
    std::lock_guard<std::mutex> lock(fMutex);
    return fDatabaseMethods.count(number) != 0;
  }
  bool IsWebMethod(const VString& name) override {
    std::lock_guard<std::mutex> lock(fMutex);
    return fWebMethods.count(name.ToUTF8()) != 0;
  }
  bool RunProjectMethod(const VString& name, const VString& parameter) override {
    Method method;
    VWebResponseRef* response;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      fCalls.push_back("method " + name.ToUTF8() + " " + parameter.ToUTF8());
      method = fWebMethods[name.ToUTF8()];
      response = fResponses[mosa::VTask::GetCurrent()];
    }
    return method ? method(response, {parameter.ToUTF8()}) : true;
  }
  bool RunDatabaseMethod(int16_t number, const VString (&parameters)[6], bool* verdict) override {
    std::vector<std::string> texts;
    for (const VString& p : parameters) texts.push_back(p.ToUTF8());
    Method method;
    VWebResponseRef* response;
    {
      std::lock_guard<std::mutex> lock(fMutex);
      std::string call = "database " + std::to_string(number);
      for (const std::string& t : texts) call += "|" + t;
      fCalls.push_back(call);
      method = fDatabaseMethods[number];
      response = fResponses[mosa::VTask::GetCurrent()];
    }
    const bool ok = method ? method(response, texts) : true;
    if (verdict != nullptr) *verdict = ok;
    return number == kDatabaseMethodOnWebAuthentication || ok;
  }
  void SetWebResponse(VWebResponseRef* response) override {
    std::lock_guard<std::mutex> lock(fMutex);
    fResponses[mosa::VTask::GetCurrent()] = response;
  }
  void LoginToken(VSecurityToken_Zk*) override {}
  void SetOK(bool ok) override {
    std::lock_guard<std::mutex> lock(fMutex);
    fCalls.push_back(std::string("OK ") + (ok ? "1" : "0"));
  }
  bool AssignFormVariable(const VString& name, const VString& text, const std::string&) override {
    std::lock_guard<std::mutex> lock(fMutex);
    if (fVariables.count(name.ToUTF8()) == 0) return false;
    fVariables[name.ToUTF8()] = text.ToUTF8();
    return true;
  }
  bool ReadPictureVariable(const VString& name, bool interprocess, std::string& bytes, VString& mime) override {
    std::lock_guard<std::mutex> lock(fMutex);
    fCalls.push_back(std::string(interprocess ? "interprocess picture " : "picture ") + name.ToUTF8());
    auto found = fPictures.find((interprocess ? "<>" : "") + name.ToUTF8());
    if (found == fPictures.end()) return false;
    bytes = found->second;
    mime = VString("image/png");
    return true;
  }
  bool ReadPictureField(int16_t table, int16_t field, int32_t record, std::string& bytes, VString& mime) override {
    std::lock_guard<std::mutex> lock(fMutex);
    const std::string key = std::to_string(table) + "." + std::to_string(field) + "." + std::to_string(record);
    fCalls.push_back("picture field " + key);
    auto found = fPictures.find(key);
    if (found == fPictures.end()) return false;
    bytes = found->second;
    mime = VString("image/png");
    return true;
  }
  ITagsLanguage* GetTagsLanguage() override { return fTags; }
  std::vector<std::string> TakeCalls() {
    std::lock_guard<std::mutex> lock(fMutex);
    return std::exchange(fCalls, {});
  }
  // Writes a 200 with the body into the response.
  static bool Answer(VWebResponseRef* response, const std::string& body) {
    if (response != nullptr)
      response->With([&body](IHTTPResponse* r) {
        r->SetBody(body.data(), int64_t(body.size()));
        r->SetStatusCode(200);
      });
    return true;
  }

  std::mutex fMutex;
  std::map<std::string, Method> fWebMethods;
  std::map<int16_t, Method> fDatabaseMethods;
  std::map<std::string, std::string> fVariables;  // variables forms may set, and their text
  std::map<std::string, std::string> fPictures;   // "<>" before an interprocess name; "t.f.r" fields
  std::map<mosa::VTask*, VWebResponseRef*> fResponses;
  std::vector<std::string> fCalls;
  ITagsLanguage* fTags = nullptr;
};

inline std::string PortSettings(int port, int sslPort) {
  return "<com.zk><web><standalone_server><configuration port_number=\"" + std::to_string(port) +
         "\" https_port_number=\"" + std::to_string(sslPort) +
         "\" ip_address=\"2130706433\"/></standalone_server></web></com.zk>";
}

}  // namespace webtest
