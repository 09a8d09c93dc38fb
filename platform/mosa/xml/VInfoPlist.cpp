// Reading a package's Info.plist.
#include "platform/mosa/xml/VInfoPlist.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstdlib>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/xml/XMLInit.h"

using namespace xercesc;

namespace mosa {

namespace {

constexpr int64_t kMaxPlistBytes = 1024 * 1024;

std::string Utf8(const XMLCh* text) {
  if (text == nullptr) return {};
  std::string out;
  for (const char16_t* p = reinterpret_cast<const char16_t*>(text); *p != 0; ++p) {
    uint32_t c = *p;
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

std::string ElementName(const DOMNode* node) { return Utf8(node->getNodeName()); }

std::string ElementText(const DOMNode* node) {
  const XMLCh* text = node->getTextContent();
  return Utf8(text);
}

bool ParseInteger(const std::string& text, int32_t& out) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  const long long value = strtoll(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  out = int32_t(value);
  return true;
}

}  // namespace

bool VInfoPlist::Load(const std::string& path) {
  fValues.clear();
  std::string bytes;
  if (path.empty() || VFile(VFilePath(path)).GetContent(bytes, kMaxPlistBytes) != VE_OK) return false;
  return LoadFromText(bytes);
}

bool VInfoPlist::LoadFromText(const std::string& bytes) {
  fValues.clear();
  if (bytes.empty() || !XMLInitialize()) return false;
  XercesDOMParser parser;
  parser.setValidationScheme(XercesDOMParser::Val_Never);
  parser.setLoadExternalDTD(false);
  parser.setSkipDTDValidation(true);
  parser.setDisableDefaultEntityResolution(true);
  parser.setCreateEntityReferenceNodes(false);
  SecurityManager security;
  security.setEntityExpansionLimit(64);
  parser.setSecurityManager(&security);
  HandlerBase errors;
  parser.setErrorHandler(&errors);
  try {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), XMLSize_t(bytes.size()), "plist");
    parser.parse(source);
    if (parser.getErrorCount() != 0) return false;
    const DOMDocument* doc = parser.getDocument();
    const DOMElement* root = doc != nullptr ? doc->getDocumentElement() : nullptr;
    if (root == nullptr) return false;
    const DOMNode* dict = nullptr;
    for (const DOMNode* c = root->getFirstChild(); c != nullptr && dict == nullptr; c = c->getNextSibling())
      if (c->getNodeType() == DOMNode::ELEMENT_NODE && ElementName(c) == "dict") dict = c;
    if (dict == nullptr) return false;
    std::string key;
    bool haveKey = false;
    for (const DOMNode* c = dict->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
      if (c->getNodeType() != DOMNode::ELEMENT_NODE) continue;
      const std::string name = ElementName(c);
      if (name == "key") {
        key = ElementText(c);
        haveKey = true;
        continue;
      }
      if (!haveKey) continue;
      haveKey = false;
      if (name == "string") {
        fValues[key] = {Value::kString, ElementText(c), false};
      } else if (name == "integer") {
        fValues[key] = {Value::kInteger, ElementText(c), false};
      } else if (name == "true" || name == "false") {
        fValues[key] = {Value::kBool, name, name == "true"};
      }
    }
  } catch (...) {
    fValues.clear();
    return false;
  }
  return true;
}

std::optional<std::string> VInfoPlist::GetString(const std::string& key) const {
  auto it = fValues.find(key);
  if (it == fValues.end() || it->second.kind == Value::kBool) return std::nullopt;
  return it->second.text;
}

std::optional<bool> VInfoPlist::GetBool(const std::string& key) const {
  auto it = fValues.find(key);
  if (it == fValues.end()) return std::nullopt;
  if (it->second.kind == Value::kBool) return it->second.flag;
  const std::string& t = it->second.text;
  if (t == "YES" || t == "true" || t == "1") return true;
  if (t == "NO" || t == "false" || t == "0") return false;
  return std::nullopt;
}

std::optional<int32_t> VInfoPlist::GetInteger(const std::string& key) const {
  auto it = fValues.find(key);
  if (it == fValues.end() || it->second.kind == Value::kBool) return std::nullopt;
  int32_t value = 0;
  if (!ParseInteger(it->second.text, value)) return std::nullopt;
  return value;
}

}  // namespace mosa
