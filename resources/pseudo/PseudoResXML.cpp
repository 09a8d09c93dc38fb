// Export of a database store's records as "AllResources.xml" and .blob files, and their import.
#include "resources/pseudo/PseudoResXML.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/base/system/ToolboxServices.h"
#include "data/progress/VProgressIndicator.h"
#include "platform/bytes/BoundedReader.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VBlob.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VTime.h"
#include "platform/mosa/ipc/VTask.h"
#include "resources/pseudo/CPseudoResDBZk.h"

namespace fs = std::filesystem;
using dbmg::CDBZkRecord;
using dbmg::CDBZkSelection;

namespace {

enum XmlField : int32_t {
  kXType = 1,
  kXID = 2,
  kXData = 3,
  kXLittleEndian = 4,
  kXStamp = 5,
  kXOptions = 6,
  kXName = 7,
  kXAttributes = 8,
  kXTime = 9,
  kXFieldCount = 9
};
constexpr int64_t kRecordsPerGroup = 1000;
constexpr int32_t kOperationKind = 0;
constexpr int32_t kOperationOptions = 32;
constexpr const char* kXMLHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n";

mosa::VValueSingle* XmlSingle(CDBZkRecord* r, int32_t field, bool forUpdate) {
  return dynamic_cast<mosa::VValueSingle*>(r->GetFieldValue(field, forUpdate));
}
int32_t XmlLong(CDBZkRecord* r, int32_t field) {
  mosa::VValueSingle* v = XmlSingle(r, field, false);
  return v != nullptr && !v->IsNull() ? v->GetLong() : 0;
}
// The field's text, or false when the field is null.
bool XmlText(CDBZkRecord* r, int32_t field, mosa::VString& out) {
  mosa::VValueSingle* v = XmlSingle(r, field, false);
  if (v == nullptr || v->IsNull()) return false;
  v->GetString(out);
  return true;
}

// The framework's XML escapes, with tab, CR and LF as character references (attribute values
// would lose them) and the other control characters, which XML 1.0 cannot hold, left out.
std::string Escaped(const mosa::VString& text) {
  mosa::VString escaped(text);
  escaped.TranscodeToXML();
  std::string out;
  for (char c : escaped.ToUTF8()) {
    switch (c) {
      case '\r': out += "&#13;"; break;
      case '\n': out += "&#10;"; break;
      case '\t': out += "&#9;"; break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) out += c;
    }
  }
  return out;
}

bool FolderNameChar(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!' || c == '#';
}

uint32_t Reversed(uint32_t v) { return __builtin_bswap32(v); }

// "Group<digits>": the subfolders an export makes.
bool IsGroupFolderName(const std::string& name) {
  if (name.size() <= 5 || name.compare(0, 5, "Group") != 0) return false;
  return std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A real folder (a link to one does not count).
bool IsPlainFolder(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() == fs::file_type::directory;
}

bool WriteBlobFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  fs::remove(path, ec);  // a link left there is removed, never written through
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  return !out.fail();
}

std::string BlobName(int32_t id) { return std::to_string(id) + ".blob"; }

}  // namespace

std::string PseudoResTypeFolderName(uint32_t type) {
  std::string name;
  const uint8_t c[4] = {uint8_t(type >> 24), uint8_t(type >> 16), uint8_t(type >> 8), uint8_t(type)};
  if (std::all_of(c, c + 4, FolderNameChar)) {
    name.assign(reinterpret_cast<const char*>(c), 4);
    name += '_';
  }
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", Reversed(type));
  return name + hex;
}

uint32_t PseudoResTypeOfFolderName(const std::string& name) {
  const std::string hex = name.size() == 15 ? name.substr(5, 10) : name;
  const char* begin = hex.c_str();
  char* end = nullptr;
  const unsigned long long v = std::strtoull(begin, &end, 16);
  if (end == begin) return 0;
  return Reversed(uint32_t(v));
}

// ---- Export

bool ExportPseudoResources(CPseudoResDBZk* store, const mosa::VFolder& folder) {
  if (store == nullptr || store->fTable == nullptr || store->fContext == nullptr) return false;
  CPseudoResDBZk::Locker lock(*store);
  dbmg::CDBZkTable* table = store->fTable;
  dbmg::CDBZkBaseContext* context = store->fContext;
  const fs::path root(folder.GetPath().GetPosixPath());
  std::error_code ec;
  fs::create_directories(root, ec);
  std::ofstream xml(root / "AllResources.xml", std::ios::binary | std::ios::trunc);
  if (!xml) return false;
  xml << kXMLHeader << "<database>\r\n";

  dbmg::VError err = mosa::VE_OK;
  mosa::VRefPtr<CDBZkSelection> all(table->SelectAllRecords(context, &err));
  if (all) all->Sort({{kXType, true}, {kXID, true}}, context, nullptr);
  mosa::VRefPtr<VProgressIndicator> progress(NewOperationProgress(kOperationKind, kOperationOptions));
  progress->SetMessage(mosa::VString("Exporting pseudo-resources"));

  bool haveType = false;
  uint32_t lastType = 0;
  int64_t position = 1, typeCount = 0;
  fs::path typeFolder;
  const int64_t count = all ? all->Count() : 0;
  for (int64_t i = 1; i <= count && !progress->IsStopped(); ++i) {
    mosa::VRefPtr<CDBZkRecord> r(all->LoadRecordAt(i, false, context, &err));
    if (!r) continue;  // gone since the selection was made
    const uint32_t type = uint32_t(XmlLong(r.Get(), kXType));
    const int32_t id = XmlLong(r.Get(), kXID);
    std::vector<uint8_t> data;
    if (auto* blob = dynamic_cast<mosa::VBlob*>(r->GetFieldValue(kXData, false)); blob != nullptr && !blob->IsNull()) {
      data.resize(size_t(blob->GetSize()));
      if (!data.empty()) blob->GetData(data.data(), int64_t(data.size()), 0);
    }
    const std::string folderName = PseudoResTypeFolderName(type);
    if (!haveType || type != lastType) {
      haveType = true;
      lastType = type;
      typeCount = store->CountResources(type);
      progress->EndPhase();
      progress->BeginPhase(typeCount, mosa::VString(folderName.c_str()));
      typeFolder = root / folderName;
      fs::create_directories(typeFolder, ec);
      // Groups an earlier export left would be searched before the type's new ones.
      if (IsPlainFolder(typeFolder))
        for (const mosa::VFilePath& sub : mosa::VFolder(mosa::VFilePath(typeFolder.string(), true)).GetSubFolderPaths())
          if (IsGroupFolderName(sub.GetName().ToUTF8())) fs::remove_all(sub.GetPosixPath(), ec);
      position = 1;
    }
    progress->Progress(position);
    mosa::VTaskMgr::Get()->Yield();

    fs::path fileFolder = typeFolder;
    if (typeCount > kRecordsPerGroup) {
      // The type folder's own file of this id would be found before the group's.
      fs::remove(typeFolder / BlobName(id), ec);
      fileFolder = typeFolder / ("Group" + std::to_string(position / kRecordsPerGroup));
      fs::create_directories(fileFolder, ec);
    }
    WriteBlobFile(fileFolder / BlobName(id), data);

    std::string line = "<ressource type=\"" + folderName + "\" id=\"" + std::to_string(id) + "\"";
    mosa::VString text;
    if (XmlText(r.Get(), kXName, text)) line += " name=\"" + Escaped(text) + "\"";
    mosa::VValueSingle* flag = XmlSingle(r.Get(), kXLittleEndian, false);
    line += std::string(" little_endian=\"") + (flag != nullptr && flag->GetBoolean() ? "true" : "false") + "\"";
    line += " stamp=\"" + std::to_string(XmlLong(r.Get(), kXStamp)) + "\"";
    if (const int32_t options = XmlLong(r.Get(), kXOptions); options != 0)
      line += " options=\"" + std::to_string(options) + "\"";
    if (XmlText(r.Get(), kXAttributes, text)) line += " attributes=\"" + Escaped(text) + "\"";
    mosa::VTime time;
    if (mosa::VValueSingle* t = XmlSingle(r.Get(), kXTime, false); t != nullptr && !t->IsNull()) time.FromValue(*t);
    mosa::VString timeText;
    time.GetXMLString(timeText, mosa::XSO_Time_UTC);
    line += " modification_time=\"" + timeText.ToUTF8() + "\" />\r\n";
    xml << line;
    ++position;
  }
  progress->EndAllPhases();
  xml << "</database>\r\n";
  xml.close();
  return !xml.fail();
}

// ---- Import

VResman_Handlers::VResman_Handlers(const mosa::VFile& xmlFile, CPseudoResDBZk* store, dbmg::CDBZkTable* table,
                                   dbmg::CDBZkBaseContext* context, VProgressIndicator* progress)
    : fStore(store), fTable(table), fContext(context), fProgress(progress) {
  fFolder = fs::path(xmlFile.GetPath().GetPosixPath()).parent_path().string() + "/";
  if (fProgress != nullptr) fProgress->Retain();
}

VResman_Handlers::~VResman_Handlers() {
  if (fProgress != nullptr) fProgress->Release();
}

void VResman_Handlers::NewCurrentRecord() {
  dbmg::VError err = mosa::VE_OK;
  fRecord = mosa::VRefPtr<CDBZkRecord>(fTable->NewRecord(fContext, &err));
}

mosa::IXMLHandler* VResman_Handlers::StartElement(const mosa::VString& name) {
  const std::string element = name.ToUTF8();
  if (element == "database") {
    NewCurrentRecord();
  } else if (element == "ressource") {
    fInElement = true;
    if (fRecord)
      if (mosa::VValueSingle* v = XmlSingle(fRecord.Get(), kXOptions, true)) v->FromLong(0);
  } else {
    return nullptr;  // other elements and what they hold are skipped
  }
  Retain();
  return this;
}

void VResman_Handlers::SetAttribute(const mosa::VString& name, const mosa::VString& value) {
  if (!fInElement || !fRecord) return;
  CDBZkRecord* r = fRecord.Get();
  const std::string attribute = name.ToUTF8();
  auto setLong = [r](int32_t field, int32_t v) {
    if (mosa::VValueSingle* f = XmlSingle(r, field, true)) f->FromLong(v);
  };
  auto number = [&value]() {
    const std::string text = value.ToUTF8();
    return int32_t(std::strtoll(text.c_str(), nullptr, 10));
  };
  if (attribute == "type") {
    setLong(kXType, int32_t(PseudoResTypeOfFolderName(value.ToUTF8())));
  } else if (attribute == "id") {
    setLong(kXID, number());
  } else if (attribute == "name") {
    if (mosa::VValueSingle* f = XmlSingle(r, kXName, true)) f->FromString(value);
  } else if (attribute == "little_endian") {
    if (mosa::VValueSingle* f = XmlSingle(r, kXLittleEndian, true)) f->FromBoolean(value.ToUTF8() == "true");
  } else if (attribute == "stamp") {
    const int32_t stamp = number();
    setLong(kXStamp, stamp);
    fHighestStamp = std::max(fHighestStamp, stamp);
  } else if (attribute == "options") {
    setLong(kXOptions, number());
  } else if (attribute == "attributes") {
    if (mosa::VValueSingle* f = XmlSingle(r, kXAttributes, true)) f->FromString(value);
  } else if (attribute == "modification_time") {
    mosa::VTime time;
    time.FromXMLString(value);
    if (mosa::VValueSingle* f = XmlSingle(r, kXTime, true)) f->FromValue(time);
  }
}

void VResman_Handlers::LoadBlob(uint32_t type, int32_t id) {
  const fs::path typeFolder = fs::path(fFolder) / PseudoResTypeFolderName(type);
  if (!IsPlainFolder(typeFolder)) return;
  const std::string blobName = BlobName(id);
  std::vector<fs::path> places{typeFolder / blobName};
  for (const mosa::VFilePath& sub : mosa::VFolder(mosa::VFilePath(typeFolder.string(), true)).GetSubFolderPaths())
    places.push_back(fs::path(sub.GetPosixPath()) / blobName);
  for (const fs::path& p : places) {
    std::error_code ec;
    if (fs::symlink_status(p, ec).type() != fs::file_type::regular) continue;
    std::string bytes;
    if (mosa::VFile(mosa::VFilePath(p.string())).GetContent(bytes, INT32_MAX) != mosa::VE_OK) return;
    if (auto* blob = dynamic_cast<mosa::VBlob*>(fRecord->GetFieldValue(kXData, true))) {
      blob->SetNull(false);
      if (blob->SetSize(0) == mosa::VE_OK && !bytes.empty()) blob->PutData(bytes.data(), int64_t(bytes.size()), 0);
    }
    return;
  }
}

void VResman_Handlers::SaveCurrentRecord() {
  CDBZkRecord* r = fRecord.Get();
  const uint32_t type = uint32_t(XmlLong(r, kXType));
  const int32_t id = XmlLong(r, kXID);
  LoadBlob(type, id);
  // A record of the same key already there (the new store's own bookkeeping) gives way.
  if (fStore != nullptr) {
    const int32_t existing = fStore->FindRecord(type, id);
    if (existing >= 0 && existing != r->GetRecordNumber()) fTable->DeleteRecord(existing, fContext);
  }
  if (type == 0 && id == 0) {
    // The deletion log's entries carry stamps the counter must stay above.
    std::vector<uint8_t> log;
    if (auto* blob = dynamic_cast<mosa::VBlob*>(r->GetFieldValue(kXData, false)); blob != nullptr && !blob->IsNull()) {
      log.resize(size_t(blob->GetSize()));
      if (!log.empty()) blob->GetData(log.data(), int64_t(log.size()), 0);
    }
    mosa::VValueSingle* flag = XmlSingle(r, kXLittleEndian, false);
    const bool native = flag == nullptr || flag->GetBoolean();
    zk::BoundedReader in(log);
    while (in.Has(12)) {
      in.Skip(8);
      fHighestStamp = std::max(fHighestStamp, int32_t(native ? in.LE32() : in.BE32()));
    }
  }
  dbmg::VError err = mosa::VE_OK;
  if (r->Save(&err)) {
    NewCurrentRecord();
  }
  if (fProgress != nullptr) {
    if (!fHaveType || type != fLastType) {
      if (fPhaseOpen) fProgress->EndPhase();
      fProgress->BeginPhase(0, mosa::VString(PseudoResTypeFolderName(type).c_str()));
      fPhaseOpen = true;
    }
    fProgress->Increment();
  }
  fHaveType = true;
  fLastType = type;
}

void VResman_Handlers::EndElement(const mosa::VString& name) {
  const std::string element = name.ToUTF8();
  if (element == "ressource") {
    if (fInElement && fRecord) SaveCurrentRecord();
    fInElement = false;
  } else if (element == "database") {
    fRecord = mosa::VRefPtr<CDBZkRecord>();
    fInElement = false;
    oldmosa::NotifyApplicationHelper();
    if (fPhaseOpen && fProgress != nullptr) fProgress->EndPhase();
    fPhaseOpen = false;
  }
}

bool ImportPseudoResources(CPseudoResDBZk* store, const mosa::VFile& xmlFile) {
  if (store == nullptr || !xmlFile.Exists() || store->fTable == nullptr || store->fContext == nullptr) return false;
  CPseudoResDBZk::Locker lock(*store);
  mosa::VRefPtr<VProgressIndicator> progress(NewOperationProgress(kOperationKind, kOperationOptions));
  progress->SetMessage(mosa::VString("Importing pseudo-resources"));
  mosa::VRefPtr<VResman_Handlers> handler(
      new VResman_Handlers(xmlFile, store, store->fTable, store->fContext, progress.Get()));
  mosa::VXMLParser parser;
  const bool ok = parser.Parse(xmlFile, handler.Get());
  progress->EndAllPhases();
  store->AfterImport(handler->GetHighestStamp());
  return ok;
}
