// Outside XML parsed into a registered DOM document as the variable parse command does (bytes
// as they are, or text as UTF-16), with validation on or off; the document is then walked,
// referenced, searched by identifier, serialised and closed. The first byte chooses: bit 0
// validation, bit 1 text rather than bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/mosa/core/VErrorBase.h"
#include "platform/mosa/xml/XMLInit.h"
#include "server/xml/DOMCommands.h"
#include "server/xml/XMLHelpers.h"
#include "server/xml/XMLMgr.h"
#include "server/xml/XMLZkDoc.h"

namespace {

zkfuzz::Bytes DomInput(uint8_t selector, const std::string& xml) {
  zkfuzz::Bytes out{selector};
  out.insert(out.end(), xml.begin(), xml.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  return {{"plain", DomInput(0, "<r a=\"1\"><b id=\"x\">t<![CDATA[c]]></b><!--n--><?p d?></r>")},
          {"latin1", DomInput(0, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>\xE9</r>")},
          {"doctype", DomInput(1, "<!DOCTYPE r [<!ELEMENT r (#PCDATA)><!ENTITY e \"v\">]><r>&e;</r>")},
          {"schema", DomInput(1, "<r xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                                 "xsi:noNamespaceSchemaLocation=\"r.xsd\"/>")},
          {"text", DomInput(2, "<a><b/><b xml:id=\"k\"/></a>")},
          {"external", DomInput(3, "<!DOCTYPE r SYSTEM \"r.dtd\" [<!ENTITY x SYSTEM \"x.txt\">]><r>&x;</r>")}};
}

void WalkDomTree(XMLZkDoc* document, xercesc::DOMNode* node, int depth) {
  if (node == nullptr || depth > 64) return;
  for (xercesc::DOMNode* c = node->getFirstChild(); c != nullptr; c = c->getNextSibling()) {
    mosa::VString value, cdata;
    CollectNodeText(c, value, &cdata);
    mosa::VString reference = document->MakeReference(c);
    XMLZkDoc* found = nullptr;
    xercesc::DOMNode* back = nullptr;
    ParseElementReference(reference, found, &back, false);
    WalkDomTree(document, c, depth + 1);
  }
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

// Xerces-C 3.2.4 loses a content-model node when a DTD element declaration is malformed (for
// instance "<!ELEMENT r ((#PCDA"), and the root declaration whenever an external DTD subset is
// read: leaks inside the library, whose frames cannot be unwound. The font library's
// suppression is kept.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\nleak:xercesc_3_2::MemoryManagerImpl::allocate\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mosa::StErrorContextInstaller quiet(false);
  if (!mosa::XMLInitialize()) return 0;
  XMLMgr::CreateInstance();
  uint8_t selector = zkfuzz::Selector(data, size);
  DOMParseOptions options;
  options.validate = (selector & 1) != 0;
  options.dtdMode = options.schemaMode = options.validate;
  options.fromVariable = true;
  mosa::VString text;
  std::unique_ptr<xercesc::DOMLSInput> input;
  if ((selector & 2) != 0) {
    text = mosa::VString(reinterpret_cast<const char*>(data), size, mosa::VTC_UTF_8);
    input.reset(MakeInputSourceFromUTF16(text));
  } else {
    input.reset(MakeInputSourceFromHandle(data, XMLSize_t(size)));
  }
  XMLZkDoc* document = ParseDOMDocument(nullptr, input.get(), nullptr, options);
  input.reset();
  if (document != nullptr) {
    WalkDomTree(document, document->fDocument, 0);
    document->FindElementById(mosa::VString("x"));
    document->fPaths.Serialize(true, document->fDocumentElement, nullptr, "UTF-8");
    mosa::VString out;
    document->fPaths.Serialize(false, document->fDocument, &out, "UTF-16");
    XMLMgr::sManager->RemoveDocument(document);
  }
  return 0;
}
