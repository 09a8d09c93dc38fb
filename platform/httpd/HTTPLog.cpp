// The request log: formats 1 (common), 2 (combined), 3 (extended, with tokens) and 4
// (tab-separated, with tokens). The file is created with mode 0600; cookie values and
// credentials never reach it (only the user name of the credentials).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "platform/httpd/HTTPServerImpl.h"

namespace httpd {

namespace {

const char* const kTokenNames[27] = {
    "DATE", "TIME", "HOST-NAME", "URL", "PATH_ARGS", "SEARCH_ARGS", "METHOD", "CS-URI", "BYTES_SENT",
    "TIME-TAKEN", "AGENT", "USER", "REFERER", "CONNECTION_ID", "SC-STATUS", "C-IP", "CS-CDNS",
    "CS-URI-STEM", "CS-URI-QUERY", "CS(HOST)", "CS(REFERER)", "CS(USER-AGENT)", "CS(COOKIE)", "CS-SIP",
    "BYTES_RECEIVED", "RFC-931", "HTTP-REQUEST"};

std::string OrDash(const std::string& s) { return s.empty() ? std::string("-") : s; }

// A field of the extended format: quoted when it holds a space or a quote.
std::string ExtendedField(const std::string& s, bool tabs) {
  if (s.empty()) return "-";
  std::string out;
  for (char c : s) {
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    if (c == '"' && !tabs) out += "\"\"";
    else out.push_back(c);
  }
  if (!tabs && out.find_first_of(" \"") != std::string::npos) return "\"" + out + "\"";
  return out;
}

std::string TokenValue(int32_t token, const RequestLog::Record& r) {
  time_t t = time_t(r.unixMs / 1000);
  struct tm tm;
  gmtime_r(&t, &tm);
  char buf[32];
  switch (token) {
    case 0:
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
      return buf;
    case 1:
      std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
      return buf;
    case 2: case 15: case 16: return FormatIPv4(r.clientAddress);
    case 3: case 17: return r.path;
    case 4: {
      size_t dollar = r.path.find('$');
      return dollar == std::string::npos ? std::string() : r.path.substr(dollar + 1);
    }
    case 5: case 18: return r.query;
    case 6: return r.method;
    case 7: return r.target;
    case 8: return std::to_string(r.bytesSent);
    case 9: return std::to_string(r.timeTakenMs);
    case 10: case 21: return r.agent;
    case 11: return r.userName;
    case 12: case 20: return r.referer;
    case 13: return std::to_string(r.connectionId);
    case 14: return std::to_string(r.status);
    case 19: return r.host;
    case 22: return RequestLog::MaskCookies(r.cookie);
    case 23: return FormatIPv4(r.serverAddress);
    case 24: return std::to_string(r.bytesReceived);
    case 25: return std::string();
    case 26: return r.requestLine;
    default: return std::string();
  }
}

}  // namespace

std::string RequestLog::MaskCookies(std::string_view header) {
  std::string out;
  for (const auto& [name, value] : ParseCookieHeader(header)) {
    if (!out.empty()) out += "; ";
    out += name + "=***";
  }
  return out;
}

std::string RequestLog::HeaderLines(int32_t format, const std::vector<int32_t>& tokens) {
  std::string names;
  for (int32_t t : tokens) {
    if (!names.empty()) names += format == 4 ? "\t" : " ";
    names += (t >= 0 && t < 27) ? kTokenNames[t] : "UNKNWON";
  }
  if (format == 3) return "#Version: 1.0\n#Fields: " + names + "\n";
  if (format == 4) return "!!WLF 1.0\n!!LOG_FORMAT " + names + "\n";
  return std::string();
}

std::string RequestLog::FormatLine(int32_t format, const std::vector<int32_t>& tokens, const Record& r) {
  if (format == 1 || format == 2) {
    time_t t = time_t(r.unixMs / 1000);
    struct tm tm;
    gmtime_r(&t, &tm);
    char date[64];
    std::strftime(date, sizeof date, "%d/%b/%Y:%H:%M:%S +0000", &tm);
    std::string user = r.userName;
    for (char& c : user)
      if (c == ' ' || c == '"' || uint8_t(c) < 0x20) c = '_';
    std::string line = FormatIPv4(r.clientAddress) + " - " + OrDash(user) + " [" + date + "] \"" +
                       ExtendedField(r.requestLine, true) + "\" " + std::to_string(r.status) + " " +
                       std::to_string(r.bytesSent);
    if (format == 2)
      line += " \"" + ExtendedField(r.referer, true) + "\" \"" + ExtendedField(r.agent, true) + "\"";
    return line + "\n";
  }
  std::string line;
  for (int32_t t : tokens) {
    if (!line.empty()) line += format == 4 ? "\t" : " ";
    line += ExtendedField(TokenValue(t, r), format == 4);
  }
  return line + "\n";
}

void RequestLog::Write(const ProjectConfig& config, const Record& record) {
  if (config.logFormat < 1 || config.logFormat > 4 || config.logFolder.empty()) return;
  if ((config.logFormat == 3 || config.logFormat == 4) && config.logTokens.empty()) return;
  if (config.logFileName.empty() || config.logFileName.find('/') != std::string::npos ||
      config.logFileName == "." || config.logFileName == "..")
    return;
  std::string path = config.logFolder;
  if (path.back() != '/') path += '/';
  path += config.logFileName;
  std::string line = FormatLine(config.logFormat, config.logTokens, record);
  std::lock_guard<std::mutex> lock(fMutex);
  if (fFile >= 0 && (fPath != path || fFormat != config.logFormat || fTokens != config.logTokens)) {
    ::close(fFile);
    fFile = -1;
  }
  if (fFile < 0) {
    fFile = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fFile < 0) return;
    ::fchmod(fFile, 0600);
    fPath = path;
    fFormat = config.logFormat;
    fTokens = config.logTokens;
    struct stat st;
    if (::fstat(fFile, &st) == 0 && st.st_size == 0) {
      std::string head = HeaderLines(config.logFormat, config.logTokens);
      if (!head.empty() && ::write(fFile, head.data(), head.size()) < 0) return;
    }
  }
  if (::write(fFile, line.data(), line.size()) < 0) return;
  struct stat st;
  if (config.logBackupMode == 1 && config.logBackupSizeKB > 0 && ::fstat(fFile, &st) == 0 &&
      int64_t(st.st_size) >= int64_t(config.logBackupSizeKB) * 1024)
    BackUp(config, path);
}

// Moves the full log into the backup folder beside it, under its name and the time.
void RequestLog::BackUp(const ProjectConfig& config, const std::string& path) {
  const std::string& folderName = config.logBackupFolderName;
  if (folderName.empty() || folderName.find('/') != std::string::npos || folderName.find("..") != std::string::npos)
    return;
  std::string folder = config.logFolder;
  if (folder.back() != '/') folder += '/';
  folder += folderName + "/";
  ::mkdir(folder.c_str(), 0700);
  time_t now = ::time(nullptr);
  struct tm tm;
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "_%Y-%m-%d_%H-%M-%S", &tm);
  std::string name = config.logFileName;
  size_t dot = name.rfind('.');
  std::string target = dot == std::string::npos || dot == 0
                           ? folder + name + stamp
                           : folder + name.substr(0, dot) + stamp + name.substr(dot);
  for (int i = 1; ::access(target.c_str(), F_OK) == 0 && i < 100; ++i) target += "_" + std::to_string(i);
  ::close(fFile);
  fFile = -1;
  ::rename(path.c_str(), target.c_str());
}

void RequestLog::Close() {
  std::lock_guard<std::mutex> lock(fMutex);
  if (fFile >= 0) ::close(fFile);
  fFile = -1;
}

}  // namespace httpd
