// The one-call XML parser over Xerces-C SAX2.
#include "platform/mosa/xml/VXMLParser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/EntityResolver.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <memory>
#include <string>
#include <vector>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/xml/XMLInit.h"

namespace mosa {

namespace {

VString XMLText(const XMLCh* text, XMLSize_t length) {
  return VString(reinterpret_cast<const char16_t*>(text), size_t(length));
}

VString XMLText(const XMLCh* text) {
  return text != nullptr ? VString(reinterpret_cast<const char16_t*>(text)) : VString();
}

// Walks the handler tree as the reader reports the document. External entities resolve to
// nothing, so no file or URL is ever opened for them.
class HandlerTreeAdapter : public xercesc::DefaultHandler {
public:
  explicit HandlerTreeAdapter(IXMLHandler* root) {
    root->Retain();
    fStack.push_back({root, {}});
  }
  ~HandlerTreeAdapter() override {
    for (Open& o : fStack)
      if (o.handler != nullptr) o.handler->Release();
  }

  void startElement(const XMLCh*, const XMLCh*, const XMLCh* qname, const xercesc::Attributes& attrs) override {
    Open& parent = fStack.back();
    IXMLHandler* child = nullptr;
    if (parent.handler != nullptr) {
      FlushText(parent);
      child = parent.handler->StartElement(XMLText(qname));
    }
    fStack.push_back({child, {}});
    if (child == nullptr) return;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i) child->SetAttribute(XMLText(attrs.getQName(i)), XMLText(attrs.getValue(i)));
  }

  void endElement(const XMLCh*, const XMLCh*, const XMLCh* qname) override {
    if (fStack.size() < 2) return;
    Open o = std::move(fStack.back());
    fStack.pop_back();
    if (o.handler == nullptr) return;
    FlushText(o);
    o.handler->EndElement(XMLText(qname));
    o.handler->Release();
  }

  void characters(const XMLCh* chars, const XMLSize_t length) override {
    Open& o = fStack.back();
    if (o.handler != nullptr && fStack.size() > 1) o.text.append(reinterpret_cast<const char16_t*>(chars), length);
  }

  void error(const xercesc::SAXParseException&) override { ++fErrors; }
  void fatalError(const xercesc::SAXParseException& e) override {
    ++fErrors;
    throw e;
  }

  xercesc::InputSource* resolveEntity(const XMLCh* const, const XMLCh* const) override {
    static const XMLByte kNothing[1] = {0};
    return new xercesc::MemBufInputSource(kNothing, 0, "external", false);
  }

  int32_t Errors() const { return fErrors; }

private:
  struct Open {
    IXMLHandler* handler;
    std::u16string text;
  };
  static void FlushText(Open& o) {
    if (o.text.empty()) return;
    o.handler->SetText(VString(o.text.data(), o.text.size()));
    o.text.clear();
  }
  std::vector<Open> fStack;
  int32_t fErrors = 0;
};

}  // namespace

bool VXMLParser::Init() { return XMLInitialize(); }

bool VXMLParser::Parse(const VFile& file, IXMLHandler* handler) {
  std::string bytes;
  if (file.GetContent(bytes, kMaxFileBytes) != VE_OK) return false;
  return Parse(bytes, handler);
}

bool VXMLParser::Parse(std::string_view bytes, IXMLHandler* handler) {
  if (handler == nullptr || !Init()) return false;
  using namespace xercesc;
  try {
    std::unique_ptr<SAX2XMLReader> reader(XMLReaderFactory::createXMLReader());
    SecurityManager security;
    security.setEntityExpansionLimit(64);
    reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, false);
    reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
    reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    reader->setFeature(XMLUni::fgXercesSkipDTDValidation, true);
    reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    reader->setProperty(XMLUni::fgXercesSecurityManager, &security);
    HandlerTreeAdapter adapter(handler);
    reader->setContentHandler(&adapter);
    reader->setErrorHandler(&adapter);
    reader->setEntityResolver(&adapter);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), XMLSize_t(bytes.size()), "document");
    reader->parse(source);
    return adapter.Errors() == 0 && reader->getErrorCount() == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace mosa
