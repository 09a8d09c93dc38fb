// Reads the package's Info.plist with the XML library, DTD and entities off.
#include "platform/mosa/xml/VBundleInfo.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/mac/corefoundation/CoreFoundation.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/xml/XMLInit.h"

using namespace xercesc;

namespace mosa {

namespace {

constexpr std::streamoff kMaxInfoBytes = 1024 * 1024;

bool NameIs(const DOMNode* node, const char16_t* name) {
  return node != nullptr && node->getNodeType() == DOMNode::ELEMENT_NODE &&
         std::u16string_view(reinterpret_cast<const char16_t*>(node->getNodeName())) == name;
}

std::string TextOf(const DOMNode* node) {
  const XMLCh* text = node->getTextContent();
  VString s;
  if (text != nullptr) s.AppendUniChars(reinterpret_cast<const UniChar*>(text), int32_t(XMLString::stringLen(text)));
  return s.ToUTF8();
}

bool ReadFileBounded(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size < 0 || size > kMaxInfoBytes) return false;
  in.seekg(0);
  bytes.assign(size_t(size), '\0');
  return bool(in.read(bytes.data(), size));
}

}  // namespace

bool ReadBundleInfoString(const std::string& packagePath, const char* key, std::string& value) {
  value.clear();
  if (packagePath.empty() || key == nullptr || !XMLInitialize()) return false;
  std::string bytes;
  std::string folder = packagePath.back() == '/' ? packagePath : packagePath + "/";
  if (!ReadFileBounded(folder + "Contents/Info.plist", bytes)) return false;
  XercesDOMParser parser;
  parser.setValidationScheme(XercesDOMParser::Val_Never);
  parser.setDoNamespaces(false);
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
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), XMLSize_t(bytes.size()), "Info.plist");
    parser.parse(source);
    if (parser.getErrorCount() != 0) return false;
    DOMDocument* doc = parser.getDocument();
    DOMElement* root = doc != nullptr ? doc->getDocumentElement() : nullptr;
    if (!NameIs(root, u"plist")) return false;
    const DOMNode* dict = root->getFirstChild();
    while (dict != nullptr && dict->getNodeType() != DOMNode::ELEMENT_NODE) dict = dict->getNextSibling();
    if (!NameIs(dict, u"dict")) return false;
    for (const DOMNode* n = dict->getFirstChild(); n != nullptr; n = n->getNextSibling()) {
      if (!NameIs(n, u"key") || TextOf(n) != key) continue;
      const DOMNode* v = n->getNextSibling();
      while (v != nullptr && v->getNodeType() != DOMNode::ELEMENT_NODE) v = v->getNextSibling();
      if (!NameIs(v, u"string")) return false;
      value = TextOf(v);
      return true;
    }
  } catch (...) {
    return false;
  }
  return false;
}

bool GetMainBundleInfoString(const char* key, std::string& value) {
  CFBundleRef bundle = CFBundleGetMainBundle();
  return bundle != nullptr && ReadBundleInfoString(CFBundleStandInGetPath(bundle), key, value);
}

std::string GetMainBundleParentFolder() {
  CFBundleRef bundle = CFBundleGetMainBundle();
  if (bundle == nullptr) return std::string();
  std::string path = CFBundleStandInGetPath(bundle);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return path.substr(0, slash + 1);
}

}  // namespace mosa
