// The database log file (see the header).
#include "app/database/DatabaseLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

namespace {

std::mutex gProcessLock;
VDatabaseLog* gProcessLog = nullptr;

// CDATA cannot hold "]]>": split it across two sections.
std::string CData(const std::string& text) {
  std::string out = "<![CDATA[";
  size_t start = 0;
  for (size_t at = text.find("]]>"); at != std::string::npos; at = text.find("]]>", start)) {
    out += text.substr(start, at - start) + "]]]]><![CDATA[>";
    start = at + 3;
  }
  return out + text.substr(start) + "]]>";
}

std::string Attribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += (unsigned char)c < 0x20 ? ' ' : c;
    }
  }
  return out;
}

}  // namespace

VDatabaseLog::VDatabaseLog(const std::string& folder, const std::string& name) {
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos) return;
  fPath = (folder.back() == '/' ? folder : folder + "/") + name + ".log";
  fFD = open(fPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0640);
}

VDatabaseLog::~VDatabaseLog() {
  if (fFD >= 0) close(fFD);
}

bool VDatabaseLog::Log(EDatabaseLogLevel level, const std::string& logger, const std::string& message) {
  static const char* kLevels[] = {"DEBUG", "INFO", "WARN", "ERROR"};
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch()).count();
  std::string event = "<log4j:event logger=\"" + Attribute(logger) + "\" timestamp=\"" + std::to_string(ms) +
                      "\" level=\"" + kLevels[level < 0 || level > 3 ? 1 : level] + "\" thread=\"" +
                      std::to_string(int64_t(gettid())) + "\"><log4j:message>" + CData(message) +
                      "</log4j:message></log4j:event>\n";
  std::lock_guard<std::mutex> lock(fLock);
  return fFD >= 0 && write(fFD, event.data(), event.size()) == ssize_t(event.size());
}

void VDatabaseLog::SetProcessLog(VDatabaseLog* log) {
  std::lock_guard<std::mutex> lock(gProcessLock);
  if (log != nullptr) log->Retain();
  if (gProcessLog != nullptr) gProcessLog->Release();
  gProcessLog = log;
}

VDatabaseLog* VDatabaseLog::GetProcessLog() {
  std::lock_guard<std::mutex> lock(gProcessLock);
  return gProcessLog;
}
