// Reading "KeyboardMapping.xml" into the mapping handle.
#include "app/keyboard/KeyboardMapping.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/mac/memory/MacMemory.h"
#include "platform/mosa/app/VProcess.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/xml/XMLInit.h"

using namespace xercesc;

namespace {

constexpr const char* kFileName = "KeyboardMapping.xml";
// Larger files are not a keyboard table.
constexpr int64_t kMaxFileBytes = 4 * 1024 * 1024;
constexpr const char16_t* kPropertyNames[VXmlKeyboardMapping::kPropertyCount] = {
    u"DialectCode", u"DialectName", u"MappingMode", u"KeyboardID", u"KeyboardName", u"InputSourceID"};

std::u16string Text(const XMLCh* text) {
  return text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

bool NameIs(const DOMNode* node, const char16_t* name) {
  return node != nullptr && node->getNodeType() == DOMNode::ELEMENT_NODE && Text(node->getNodeName()) == name;
}

// The value of the element's first child node (empty without one).
std::u16string FirstChildText(const DOMNode* element, bool* hasChild = nullptr) {
  const DOMNode* first = element->getFirstChild();
  if (hasChild != nullptr) *hasChild = first != nullptr;
  return first != nullptr ? Text(first->getNodeValue()) : std::u16string();
}

const DOMElement* ChildElement(const DOMNode* parent, const char16_t* name) {
  for (const DOMNode* c = parent->getFirstChild(); c != nullptr; c = c->getNextSibling())
    if (NameIs(c, name)) return static_cast<const DOMElement*>(c);
  return nullptr;
}

// A parsed document, or null when the file is missing, too large or not well-formed.
class Document {
public:
  // The document of a file (none when the path is empty or the file cannot be read).
  static std::string ReadFile(const std::string& path) {
    std::string bytes;
    if (path.empty() || mosa::VFile(mosa::VFilePath(path)).GetContent(bytes, kMaxFileBytes) != mosa::VE_OK) return {};
    return bytes;
  }
  explicit Document(const std::string& bytes) {
    if (bytes.empty() || !mosa::XMLInitialize()) return;
    fParser = std::make_unique<XercesDOMParser>();
    fParser->setValidationScheme(XercesDOMParser::Val_Never);
    fParser->setDoNamespaces(false);
    fParser->setLoadExternalDTD(false);
    fParser->setSkipDTDValidation(true);
    fParser->setDisableDefaultEntityResolution(true);
    fParser->setCreateEntityReferenceNodes(false);
    fSecurity.setEntityExpansionLimit(64);
    fParser->setSecurityManager(&fSecurity);
    fParser->setErrorHandler(&fErrors);
    try {
      MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), XMLSize_t(bytes.size()), "keyboard");
      fParser->parse(source);
      if (fParser->getErrorCount() != 0) return;
      DOMDocument* doc = fParser->getDocument();
      fRoot = doc != nullptr ? doc->getDocumentElement() : nullptr;
    } catch (...) {
      fRoot = nullptr;
    }
  }
  const DOMElement* Root() const { return fRoot; }

private:
  SecurityManager fSecurity;
  HandlerBase fErrors;  // errors throw
  std::unique_ptr<XercesDOMParser> fParser;
  const DOMElement* fRoot = nullptr;
};

// Up to 254 units and a zero into a 255-unit field.
void PutText(uint8_t* field, const std::u16string& text) {
  const size_t n = std::min<size_t>(text.size(), 254);
  std::memcpy(field, text.data(), n * sizeof(char16_t));
  std::memset(field + n * sizeof(char16_t), 0, (255 - n) * sizeof(char16_t));
}

// A header element's integer: the whole text read as a number (0 when empty or not a number).
int32_t ReadHeaderNumber(const std::u16string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
  return ReadMappingNumber(text.substr(i));
}

std::string FoundFile() {
  mosa::VProcess* process = mosa::VProcess::Get();
  if (process == nullptr) return {};
  mosa::VFile* file = process->RetainFile(kFileName, mosa::kFolderResources, mosa::FourCC("ZkEX"));
  if (file == nullptr) return {};
  std::string path = file->GetPath().GetPosixPath();
  file->Release();
  return path;
}

}  // namespace

bool VXmlKeyboardMapping::GetPropertyName(int32_t property, std::u16string& out) const {
  if (property < 1 || property > kPropertyCount) return false;
  out = kPropertyNames[property - 1];
  return true;
}

bool VXmlKeyboardMapping::GetPropertyValue(int32_t property, std::u16string& out) const {
  auto number = [](int32_t n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
  };
  switch (property) {
    case 1: out = number(fDialectCode); return true;
    case 2: out = fDialectName; return true;
    case 3:
      if (fMappingMode == 0) out = u"None";
      else if (fMappingMode == 1) out = u"By Name";
      else if (fMappingMode == 2) out = u"By ID";
      return true;
    case 4: out = number(fKeyboardID); return true;
    case 5: out = fKeyboardName; return true;
    case 6: out = fInputSourceID; return true;
    default: return false;
  }
}

bool VXmlKeyboardMapping::SetPropertyValue(int32_t property, const std::u16string& text) {
  switch (property) {
    case 1: fDialectCode = ReadMappingNumber(text); return true;
    case 2: fDialectName = text; return true;
    case 3: fMappingMode = text == u"By Name" ? 1 : text == u"By ID" ? 2 : 0; return true;
    case 4: fKeyboardID = ReadMappingNumber(text); return true;
    case 5: fKeyboardName = text; return true;
    case 6: fInputSourceID = text; return true;
    default: return false;
  }
}

int32_t ReadMappingNumber(const std::u16string& whole) {
  const std::u16string text = whole.substr(0, 14);
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  int64_t value = 0;  // at most 13 digits: no overflow
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
  if (negative) value = -value;
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

Handle LoadKeyboardMappings(const std::string& path) { return LoadKeyboardMappingsFromText(Document::ReadFile(path)); }

Handle LoadKeyboardMappingsFromText(const std::string& text) {
  Handle mapping = NewHandleClear(kKeyboardMappingSize);
  if (mapping == nullptr) return nullptr;
  KeyboardMappingHeader header{};
  header.version = -1;
  header.switching = 1;
  header.synchronisation = -1;
  Document document(text);
  const DOMElement* root = document.Root();
  if (root != nullptr) {
    std::vector<VXmlKeyboardMapping> entries;
    if (const DOMElement* list = ChildElement(root, u"Mapping")) {
      for (const DOMNode* c = list->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (!NameIs(c, u"Keyboard")) continue;
        VXmlKeyboardMapping entry;
        bool any = false;
        for (int32_t p = 1; p <= VXmlKeyboardMapping::kPropertyCount; ++p) {
          const DOMElement* element = ChildElement(c, kPropertyNames[p - 1]);
          if (element == nullptr) continue;
          bool hasChild = false;
          const std::u16string text = FirstChildText(element, &hasChild);
          if (hasChild) any = entry.SetPropertyValue(p, text) || any;
        }
        if (!any) break;  // an empty entry ends the list
        entries.push_back(std::move(entry));
      }
    }
    // Records at most fill a handle of 2 GiB.
    const size_t count = std::min<size_t>(entries.size(), INT32_MAX / kKeyboardRecordSize);
    Handle records = NewHandleClear(Size(count * kKeyboardRecordSize));
    if (records != nullptr) {
      for (size_t i = 0; i < count; ++i) {
        uint8_t* r = reinterpret_cast<uint8_t*>(*records) + i * kKeyboardRecordSize;
        const VXmlKeyboardMapping& e = entries[i];
        PutText(r, e.fKeyboardName);
        std::memcpy(r + 510, &e.fKeyboardID, 4);
        std::memcpy(r + 514, &e.fDialectCode, 4);
        PutText(r + 518, e.fDialectName);
        std::memcpy(r + 1028, &e.fMappingMode, 2);
        PutText(r + 1030, e.fInputSourceID);
      }
      header.count = int32_t(count);
      header.recordSize = kKeyboardRecordSize;
      header.records = records;
    }
    struct Word {
      const char16_t* name;
      int32_t* field;
    } words[] = {{u"Version", &header.version},
                 {u"Enable_Keyboard_Switching", &header.switching},
                 {u"KeyBoardSync", &header.synchronisation}};
    for (const Word& w : words)
      if (const DOMElement* element = ChildElement(root, w.name)) *w.field = ReadHeaderNumber(FirstChildText(element));
  }
  std::memcpy(*mapping, &header, sizeof header);
  return mapping;
}

Handle LoadKeyboardMappings() { return LoadKeyboardMappings(FoundFile()); }

void DisposeKeyboardMappings(Handle mapping) {
  if (mapping == nullptr) return;
  if (GetHandleSize(mapping) >= Size(sizeof(KeyboardMappingHeader))) {
    KeyboardMappingHeader header;
    std::memcpy(&header, *mapping, sizeof header);
    if (header.records != nullptr) DisposeHandle(header.records);
  }
  DisposeHandle(mapping);
}

int32_t ReadKeyboardDialect(const std::string& path) { return ReadKeyboardDialectFromText(Document::ReadFile(path)); }

int32_t ReadKeyboardDialectFromText(const std::string& text) {
  Document document(text);
  const DOMElement* root = document.Root();
  if (root == nullptr) return -2;
  for (const DOMNode* c = root->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    if (c->getNodeType() != DOMNode::ELEMENT_NODE) continue;
    std::u16string name = Text(c->getNodeName());
    for (char16_t& ch : name)
      if (ch >= u'A' && ch <= u'Z') ch = char16_t(ch - u'A' + u'a');
    if (name != u"forcedialect") continue;
    const DOMNode* first = c->getFirstChild();
    if (first == nullptr || first->getNodeType() != DOMNode::TEXT_NODE) continue;
    return ReadHeaderNumber(Text(first->getNodeValue()));
  }
  return -2;
}

int32_t ReadKeyboardDialect() { return ReadKeyboardDialect(FoundFile()); }

bool VKeyboardMappingStore::GetKeyboardSettings(oldmosa::KeyboardSettingsRecord& out) {
  Handle mapping = LoadKeyboardMappings();
  if (mapping == nullptr) return false;
  KeyboardMappingHeader header;
  std::memcpy(&header, *mapping, sizeof header);
  out = oldmosa::KeyboardSettingsRecord();
  out.version = header.version;
  out.enabled = header.switching;
  out.defaultEntry = header.synchronisation;
  out.entryCount = header.count;
  out.entrySize = header.recordSize;
  if (header.records != nullptr && header.count > 0) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(*header.records);
    out.entries.assign(bytes, bytes + size_t(header.count) * kKeyboardRecordSize);
  }
  DisposeKeyboardMappings(mapping);
  return true;
}
