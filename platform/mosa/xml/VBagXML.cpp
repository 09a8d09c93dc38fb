// Reading value bags from XML.
#include "platform/mosa/xml/VBagXML.h"

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <memory>

#include "platform/mosa/xml/XMLInit.h"

using namespace xercesc;

namespace mosa {

namespace {

constexpr int kMaxDepth = 256;

std::u16string Text(const XMLCh* text) {
  return text != nullptr ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

std::string UTF8(const XMLCh* text) { return VString(Text(text).c_str()).ToUTF8(); }

bool Fill(VValueBag& bag, const DOMElement* element, int depth) {
  if (depth > kMaxDepth) return false;
  const DOMNamedNodeMap* attributes = element->getAttributes();
  for (XMLSize_t i = 0; attributes != nullptr && i < attributes->getLength(); ++i) {
    const DOMNode* a = attributes->item(i);
    VValueSingle* value = ParseXMLValue(VString(Text(a->getNodeValue()).c_str()));
    if (value == nullptr) value = new VString(Text(a->getNodeValue()).c_str());
    bag.SetAttribute(StPackedDictionaryKey(UTF8(a->getNodeName())), *value);
    delete value;
  }
  std::u16string cdata;
  for (const DOMNode* c = element->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    if (c->getNodeType() == DOMNode::ELEMENT_NODE) {
      VValueBag* child = new VValueBag;
      const bool ok = Fill(*child, static_cast<const DOMElement*>(c), depth + 1);
      if (ok) bag.AddElement(StPackedDictionaryKey(UTF8(c->getNodeName())), child);
      child->Release();
      if (!ok) return false;
    } else if (c->getNodeType() == DOMNode::CDATA_SECTION_NODE) {
      cdata += Text(c->getNodeValue());
    } else if (c->getNodeType() == DOMNode::TEXT_NODE) {
      std::u16string t = Text(c->getNodeValue());
      if (t.find_first_not_of(u" \t\r\n") != std::u16string::npos) cdata += t;
    }
  }
  if (!cdata.empty()) bag.SetCData(VString(cdata.c_str()));
  return true;
}

}  // namespace

VValueBag* ReadBagFromXML(const std::string& bytes, const std::string& rootName, std::string* outRootName) {
  if (bytes.empty() || int64_t(bytes.size()) > kMaxBagXMLBytes || !XMLInitialize()) return nullptr;
  SecurityManager security;
  security.setEntityExpansionLimit(64);
  HandlerBase errors;  // errors throw
  XercesDOMParser parser;
  parser.setValidationScheme(XercesDOMParser::Val_Never);
  parser.setDoNamespaces(false);
  parser.setLoadExternalDTD(false);
  parser.setSkipDTDValidation(true);
  parser.setDisableDefaultEntityResolution(true);
  parser.setCreateEntityReferenceNodes(false);
  parser.setSecurityManager(&security);
  parser.setErrorHandler(&errors);
  try {
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), XMLSize_t(bytes.size()), "bag");
    parser.parse(source);
    if (parser.getErrorCount() != 0) return nullptr;
    DOMDocument* doc = parser.getDocument();
    const DOMElement* root = doc != nullptr ? doc->getDocumentElement() : nullptr;
    if (root == nullptr) return nullptr;
    const std::string name = UTF8(root->getNodeName());
    if (!rootName.empty() && name != rootName) return nullptr;
    if (outRootName != nullptr) *outRootName = name;
    VValueBag* bag = new VValueBag;
    if (!Fill(*bag, root, 0)) {
      bag->Release();
      return nullptr;
    }
    return bag;
  } catch (...) {
    return nullptr;
  }
}

}  // namespace mosa
