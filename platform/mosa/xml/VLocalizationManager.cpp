// XLIFF files read with Xerces-C (DOM, no DTD, no external entities) into per-file tables.
#include "platform/mosa/xml/VLocalizationManager.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include <algorithm>
#include <cstring>

#include "platform/mosa/xml/XMLInit.h"

namespace mosa {

namespace {

using namespace xercesc;

constexpr int64_t kMaxXliffBytes = 64 * 1024 * 1024;

VString FromXMLCh(const XMLCh* s) {
  if (s == nullptr) return VString();
  return VString(reinterpret_cast<const UniChar*>(s), size_t(XMLString::stringLen(s)));
}

bool LocalNameIs(const DOMNode* node, const char16_t* name) {
  if (node == nullptr || node->getNodeType() != DOMNode::ELEMENT_NODE) return false;
  const XMLCh* local = node->getLocalName();
  if (local == nullptr) local = node->getNodeName();
  return XMLString::equals(local, reinterpret_cast<const XMLCh*>(name));
}

VString Attribute(const DOMElement* e, const char16_t* name) {
  return FromXMLCh(e->getAttribute(reinterpret_cast<const XMLCh*>(name)));
}

bool HasAttribute(const DOMElement* e, const char16_t* name) {
  return e->hasAttribute(reinterpret_cast<const XMLCh*>(name));
}

// Whole decimal number (with an optional minus), false otherwise.
bool ParseNumber(const VString& s, int32_t& out) {
  std::string t = s.ToUTF8();
  if (t.empty() || t.size() > 11) return false;
  size_t i = t[0] == '-' ? 1 : 0;
  if (i == t.size()) return false;
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    v = v * 10 + (t[i] - '0');
  }
  if (t[0] == '-') v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  out = int32_t(v);
  return true;
}

// The text of a unit's <target>; false when it has none.
bool TargetOf(const DOMElement* unit, VString& out) {
  for (DOMNode* c = unit->getFirstChild(); c != nullptr; c = c->getNextSibling())
    if (LocalNameIs(c, u"target")) {
      out = FromXMLCh(c->getTextContent());
      return true;
    }
  return false;
}

}  // namespace

struct VLocalizationManager::XliffData {
  DialectCode dialect = 0;
  std::map<std::u16string, VString> keys;
  std::map<int32_t, std::map<int32_t, VString>> lists;
  std::map<std::u16string, std::vector<VString>> groups;
};

struct VLocalizationManager::LoadedFile {
  VFilePath path;
  int32_t folderIndex = -1;  // the scanned folder it came from, -1 for LoadFile
  int64_t time = 0;
  int64_t size = 0;
  XliffData data;
};

namespace {

void ReadGroup(const DOMElement* group, VLocalizationManager::XliffData& data) {
  VString kind = Attribute(group, u"restype");
  VString name = Attribute(group, u"resname");
  int32_t listId = 0;
  bool isList = kind.EqualToString(VString("x-zk-strsharp"), true) && ParseNumber(name, listId);
  bool isOrdered = kind.EqualToString(VString("x-zk-ordered"), true);
  bool isKeys = kind.EqualToString(VString("x-zk-keys"), true);
  if (!isList && !isOrdered && !isKeys) return;
  std::u16string groupName(name.View());
  if (isOrdered && data.groups.count(groupName) != 0) return;  // the first group of a name stands
  // An ordered group's units carry their rank in resname; units without one follow the ranked
  // ones in document order.
  std::vector<std::pair<int64_t, VString>> ranked;
  int64_t unranked = int64_t(INT32_MAX) + 1;
  for (DOMNode* c = group->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    if (!LocalNameIs(c, u"trans-unit")) continue;
    const DOMElement* unit = static_cast<const DOMElement*>(c);
    VString text;
    if (!TargetOf(unit, text)) continue;
    if (isOrdered) {
      int32_t rank = 0;
      const bool hasRank = ParseNumber(Attribute(unit, u"resname"), rank);
      ranked.emplace_back(hasRank ? int64_t(rank) : unranked++, text);
    } else if (isList) {
      int32_t item = 0;
      if (ParseNumber(Attribute(unit, u"resname"), item) && item > 0) data.lists[listId].emplace(item, text);
    } else if (HasAttribute(unit, u"resname")) {
      data.keys.emplace(std::u16string(Attribute(unit, u"resname").View()), text);
    }
  }
  if (isOrdered) {
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VString>& ordered = data.groups[groupName];
    for (auto& [rank, text] : ranked) ordered.push_back(std::move(text));
  }
}

VError ParseXliff(const std::string& bytes, VLocalizationManager::XliffData& data) {
  if (!XMLInitialize()) return VE_MOSA_UNIMPLEMENTED;
  XercesDOMParser parser;
  parser.setValidationScheme(XercesDOMParser::Val_Never);
  parser.setDoNamespaces(true);
  parser.setDoSchema(false);
  parser.setLoadExternalDTD(false);
  parser.setSkipDTDValidation(true);
  parser.setDisableDefaultEntityResolution(true);
  parser.setCreateEntityReferenceNodes(false);
  SecurityManager security;
  security.setEntityExpansionLimit(64);
  parser.setSecurityManager(&security);
  HandlerBase errors;  // fatal errors throw
  parser.setErrorHandler(&errors);
  try {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), XMLSize_t(bytes.size()), "xliff");
    parser.parse(source);
    if (parser.getErrorCount() != 0) return VE_MOSA_STREAM_BAD_DATA;
    DOMDocument* doc = parser.getDocument();
    DOMElement* root = doc != nullptr ? doc->getDocumentElement() : nullptr;
    if (root == nullptr || !LocalNameIs(root, u"xliff")) return VE_MOSA_STREAM_BAD_DATA;
    for (DOMNode* f = root->getFirstChild(); f != nullptr; f = f->getNextSibling()) {
      if (!LocalNameIs(f, u"file")) continue;
      const DOMElement* file = static_cast<const DOMElement*>(f);
      VString language = Attribute(file, u"target-language");
      if (language.IsEmpty()) language = Attribute(file, u"source-language");
      if (data.dialect == 0) data.dialect = VIntlMgr::GetDialectCodeWithRFC3066BisLanguageCode(language);
      for (DOMNode* b = file->getFirstChild(); b != nullptr; b = b->getNextSibling()) {
        if (!LocalNameIs(b, u"body")) continue;
        for (DOMNode* g = b->getFirstChild(); g != nullptr; g = g->getNextSibling())
          if (LocalNameIs(g, u"group")) ReadGroup(static_cast<const DOMElement*>(g), data);
      }
    }
  } catch (...) {
    return VE_MOSA_STREAM_BAD_DATA;
  }
  return VE_OK;
}

bool IsXliffFile(const VFilePath& path) { return path.GetExtension().EqualToString(VString("xlf"), false); }

}  // namespace

VLocalizationManager::VLocalizationManager(DialectCode dialect) : fDialect(dialect) {}
VLocalizationManager::~VLocalizationManager() = default;

VError VLocalizationManager::Load(const VFilePath& path, int32_t folderIndex) {
  VFile file(path);
  auto loaded = std::make_unique<LoadedFile>();
  loaded->path = path;
  loaded->folderIndex = folderIndex;
  if (!file.GetStamp(loaded->time, loaded->size)) return VE_MOSA_FILE_NOT_FOUND;
  std::string bytes;
  VError err = file.GetContent(bytes, kMaxXliffBytes);
  if (err != VE_OK) return err;
  err = ParseXliff(bytes, loaded->data);
  if (err != VE_OK) return err;
  fFiles.push_back(std::move(loaded));
  return VE_OK;
}

VError VLocalizationManager::LoadFile(const VFile* file, bool) {
  if (file == nullptr || !file->Exists()) return VE_MOSA_FILE_NOT_FOUND;
  return Load(file->GetPath(), -1);
}

VError VLocalizationManager::ScanAndLoadFolder(const VFolder* folder, bool) {
  if (folder == nullptr || !folder->Exists()) return VE_MOSA_FOLDER_NOT_FOUND;
  auto known = std::find(fScannedFolders.begin(), fScannedFolders.end(), folder->GetPath());
  int32_t index = int32_t(known - fScannedFolders.begin());
  if (known == fScannedFolders.end()) fScannedFolders.push_back(folder->GetPath());
  VError result = VE_OK;
  for (const VFilePath& path : folder->GetFilePaths()) {
    if (!IsXliffFile(path)) continue;
    bool loaded = std::any_of(fFiles.begin(), fFiles.end(), [&](const auto& f) { return f->path == path; });
    if (loaded) continue;
    VError err = Load(path, index);
    if (err != VE_OK && result == VE_OK) result = err;
  }
  return result;
}

bool VLocalizationManager::LoadDefaultLocalizationFolders(const VFolder* folder) {
  if (folder == nullptr || !folder->Exists()) return false;
  std::vector<VFilePath> folders;
  VIntlMgr::GetLocalizationFoldersWithDialect(fDialect, folder->GetPath(), folders);
  if (folders.empty()) return false;
  bool ok = true;
  for (const VFilePath& f : folders) {
    VFolder languageFolder(f);
    if (ScanAndLoadFolder(&languageFolder) != VE_OK) ok = false;
  }
  return ok;
}

bool VLocalizationManager::UpdateIfNeeded() {
  bool ok = true;
  // Files gone or changed leave; changed ones load again below.
  for (auto it = fFiles.begin(); it != fFiles.end();) {
    int64_t time = 0, size = 0;
    bool keep = (*it)->folderIndex < 0 ||
                (VFile((*it)->path).GetStamp(time, size) && time == (*it)->time && size == (*it)->size);
    it = keep ? it + 1 : fFiles.erase(it);
  }
  for (const VFilePath& folderPath : std::vector<VFilePath>(fScannedFolders)) {
    VFolder folder(folderPath);
    if (folder.Exists() && ScanAndLoadFolder(&folder) != VE_OK) ok = false;
  }
  return ok;
}

std::vector<const VLocalizationManager::LoadedFile*> VLocalizationManager::ServingFiles() const {
  std::vector<const LoadedFile*> exact, variants;
  for (const auto& f : fFiles) {
    if (f->data.dialect == fDialect && fDialect > 0)
      exact.push_back(f.get());
    else if (VIntlMgr::IsSameLanguage(f->data.dialect, fDialect))
      variants.push_back(f.get());
  }
  exact.insert(exact.end(), variants.begin(), variants.end());
  return exact;
}

bool VLocalizationManager::LocalizeStringWithKey(const VString& key, VString& out) const {
  std::u16string k(key.View());
  for (const LoadedFile* f : ServingFiles()) {
    auto it = f->data.keys.find(k);
    if (it != f->data.keys.end()) {
      out = it->second;
      return true;
    }
  }
  return false;
}

bool VLocalizationManager::LocalizeStringWithSTRSharpCodes(const STRSharpCodes& codes, VString& out) const {
  if (codes.fID == 0 || codes.fIndex <= 0) return false;
  for (const LoadedFile* f : ServingFiles()) {
    auto list = f->data.lists.find(codes.fID);
    if (list == f->data.lists.end()) continue;
    auto item = list->second.find(codes.fIndex);
    if (item != list->second.end()) {
      out = item->second;
      return true;
    }
  }
  return false;
}

bool VLocalizationManager::GetOrderedStringsOfGroup(const VString& group, std::vector<VString>& out) const {
  std::u16string name(group.View());
  for (const LoadedFile* f : ServingFiles()) {
    auto it = f->data.groups.find(name);
    if (it != f->data.groups.end()) {
      out.insert(out.end(), it->second.begin(), it->second.end());
      return true;
    }
  }
  return false;
}

bool VLocalizationManager::LocalizeGroupOfStringsWithAStrSharpID(int32_t listId, std::vector<VString>& out) const {
  for (const LoadedFile* f : ServingFiles()) {
    auto list = f->data.lists.find(listId);
    if (list == f->data.lists.end()) continue;
    // Items in order up to the last one a classic list can hold (16-bit count).
    int32_t last = 0;
    for (const auto& [item, text] : list->second)
      if (item <= INT16_MAX) last = item;
    for (int32_t i = 1; i <= last; ++i) {
      auto item = list->second.find(i);
      out.push_back(item != list->second.end() ? item->second : VString());
    }
    return true;
  }
  return false;
}

}  // namespace mosa
