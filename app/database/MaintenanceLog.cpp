// Status of the last verify and compact logs of a local database: read from their XML with a
// small handler and cached per log until the file's modification time changes.
#include "app/database/MaintenanceLog.h"

#include <sys/stat.h>

#include "app/database/VZkDatabase_application.h"
#include "platform/mosa/xml/VBagXML.h"

namespace {

constexpr const char* kLastModificationTime = "lastModificationTime";
constexpr const char* kCachedStatus = "status";

// The file's modification time (millisecond stamp), false when it cannot be reached.
bool FileTime(const mosa::VFile& file, mosa::VTime& out) {
  struct stat st {};
  if (::stat(file.GetPath().GetPosixPath().c_str(), &st) != 0) return false;
  out.FromStamp(int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
  return true;
}

// Feeds the handler the elements of a parsed document, depth first, skipping the content of
// elements it refuses.
void Feed(VLogFileXMLHandler& handler, const mosa::VValueBag& element, const mosa::VString& name) {
  if (!handler.StartElement(name)) return;
  const int32_t count = element.GetAttributesCount();
  for (int32_t i = 1; i <= count; ++i) {
    mosa::VString key, value;
    const mosa::VValueSingle* v = element.GetNthAttribute(i, &key);
    if (v == nullptr) continue;
    v->GetString(value);
    handler.SetAttribute(key, value);
  }
  for (int32_t e = 1; e <= element.GetElementNamesCount(); ++e) {
    mosa::VString childName;
    const mosa::VBagArray* children = element.GetNthElementName(e, &childName);
    for (int32_t i = 1; children != nullptr && i <= children->GetCount(); ++i) {
      if (mosa::VValueBag* child = children->GetNth(i)) Feed(handler, *child, childName);
    }
  }
}

}  // namespace

// ---- The handler

bool VLogFileXMLHandler::StartElement(const mosa::VString& name) {
  fTakingAttributes = false;
  const std::string n = name.ToUTF8();
  if (n == "verifylog") return true;
  if (n == "stop_timer") {
    fTakingAttributes = true;
    return true;
  }
  return false;
}

void VLogFileXMLHandler::SetAttribute(const mosa::VString& name, const mosa::VString& value) {
  if (!fTakingAttributes || fBag == nullptr) return;
  const std::string n = name.ToUTF8();
  const bool isTrue = value.ToUTF8() == "true";
  if (n == "time") {
    mosa::VTime time;
    time.FromString(value);
    // Logs write local time in the time format: made UTC once, here.
    if (!time.IsNull() && time.GetStamp() != 0)
      time.FromStamp(time.GetStamp() - int64_t(time.GetLocalOffsetSeconds()) * 1000);
    fBag->SetTime("time", time);
    fTimeSeen = true;
  } else if (n == "success") {
    fBag->SetBool("success", isTrue);
    fSuccessSeen = true;
  } else if (n == "user_canceled") {
    fBag->SetBool("user_canceled", isTrue);
  }
}

bool ParseMaintenanceLog(const std::string& bytes, VLogFileXMLHandler& handler) {
  mosa::VString rootName;
  std::string root;
  mosa::VRefPtr<mosa::VValueBag> document(mosa::ReadBagFromXML(bytes, std::string(), &root));
  if (!document) return false;
  rootName.FromUTF8(root);
  Feed(handler, *document, rootName);
  return true;
}

// ---- The status

int32_t VZkDatabase_application_impl::GetMaintenanceLogStatus(int32_t kind, mosa::VTime& timeOut,
                                                              int32_t& statusOut) {
  timeOut.Clear();
  statusOut = kLogNone;
  if (GetStructureFile() == nullptr || IsRemoteDatabase()) return 0;
  if (fLogCache.empty()) {
    fLogCache[u"Verify"] = new mosa::VValueBag();
    fLogCache[u"Compact"] = new mosa::VValueBag();
  }
  if (kind != 1 && kind != 2) return 0;
  mosa::VValueBag* bag = fLogCache[kind == 1 ? u"Verify" : u"Compact"];
  mosa::VRefPtr<mosa::VFile> log(DatabaseMaintenanceLogFile(kind, GetKnownFolderDatabase()));
  mosa::VTime modified;
  if (!log || !log->Exists() || !FileTime(*log, modified)) return 0;

  bool canceled = false;
  bool success = false;
  mosa::VTime cachedModified, cachedTime;
  if (bag->GetTime(kLastModificationTime, cachedModified) && cachedModified == modified &&
      bag->GetTime("time", cachedTime)) {
    timeOut = cachedTime;
    // The answer of the parse is kept, so that an unreadable or time-less log answers the same
    // again (not "a time but no success").
    int32_t kept = 0;
    if (bag->GetLong(kCachedStatus, kept)) statusOut = kept;
    else statusOut = bag->GetBool("success", success) ? (success ? kLogSuccess : kLogFailure) : kLogNoSuccess;
    if (statusOut == kLogSuccess || statusOut == kLogFailure) bag->GetBool("user_canceled", canceled);
  } else {
    ++fLogParses;
    bag->Destroy();
    VLogFileXMLHandler handler(bag);
    std::string bytes;
    const bool parsed = log->GetContent(bytes, mosa::kMaxBagXMLBytes) == mosa::VE_OK &&
                        ParseMaintenanceLog(bytes, handler);
    if (!parsed) {
      statusOut = kLogUnreadable;
      timeOut = modified;
      bag->SetTime("time", modified);
      bag->SetTime(kLastModificationTime, modified);
    } else if (handler.HasSeenTime()) {
      mosa::VTime time;
      timeOut = bag->GetTime("time", time) && !time.IsNull() && time.GetStamp() != 0 ? time : modified;
      bag->SetTime("time", timeOut);
      bag->SetTime(kLastModificationTime, modified);
      if (handler.HasSeenSuccess()) {
        bag->GetBool("success", success);
        statusOut = success ? kLogSuccess : kLogFailure;
        bag->GetBool("user_canceled", canceled);
      } else {
        statusOut = kLogNoSuccess;
      }
    } else {
      statusOut = kLogNoTime;
      timeOut = modified;
      bag->SetTime("time", modified);
      bag->SetTime(kLastModificationTime, modified);
    }
    bag->SetLong(kCachedStatus, statusOut);
  }
  if (canceled) statusOut += kLogUserCanceled;
  return 0;
}
