// Open DOM documents and the element references that name their nodes: 16 upper-case
// hexadecimal digits, a 32-bit document id then a 32-bit node id, both from registries (never
// addresses). Also the parse error record, the resource resolver and the parse entry points.
#pragma once

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "language/runtime/CommandCalls.h"
#include "language/runtime/ServiceObjects.h"
#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VObject.h"
#include "platform/mosa/core/VString.h"
#include "server/xml/VXmlPrefs.h"

// Records the last report of a parse; errors and fatal errors are raised on the bound call.
class DOMZkImplErrorHandler : public xercesc::DOMErrorHandler {
 public:
  bool handleError(const xercesc::DOMError& error) override;

  mosa::VString fMessage;
  int32_t fColumn = 0;
  int32_t fLine = 0;
  int32_t fLevel = 0;  // 0 none, 2 warning, 3 error, 4 fatal error
  calcblock* fCall = nullptr;
};

// Folders searched for a relative system identifier that is not beside the document (the
// "Resources" folder beside the structure, then the process folder). Installed by the
// application; by default there are none.
using DOMSearchFoldersProvider = std::vector<mosa::VFilePath> (*)(calcblock* block);
void SetDOMSearchFoldersProvider(DOMSearchFoldersProvider provider);

// Resolves the outside resources of one parse. A redirect given by the method (a location, or
// content beginning with "<?xml") answers every request. Otherwise only local files inside the
// document's own folder or the search folders are read; anything else is refused (the parse
// then fails as for an unreachable resource).
class DOMRedirectHandlers : public xercesc::DOMLSResourceResolver {
 public:
  DOMRedirectHandlers(calcblock* block, const mosa::VString& redirect, const mosa::VFilePath& documentFolder);
  xercesc::DOMLSInput* resolveResource(const XMLCh* resourceType, const XMLCh* namespaceUri, const XMLCh* publicId,
                                       const XMLCh* systemId, const XMLCh* baseUri) override;
  // The local file a system identifier designates under the rules above; empty when refused.
  mosa::VFilePath ResolveDefault(const mosa::VString& systemId, const mosa::VString& baseUri);

 private:
  calcblock* fBlock;
  mosa::VString fRedirect;
  mosa::VFilePath fDocumentFolder;
  std::vector<mosa::VFilePath> fSearchFolders;
};

class XMLZkDoc : public mosa::VObject {
 public:
  XMLZkDoc(xercesc::DOMLSParser* parser, xercesc::DOMDocument* document, xercesc::DOMElement* documentElement,
           DOMZkImplErrorHandler* errors);
  ~XMLZkDoc() override;
  XMLZkDoc(const XMLZkDoc&) = delete;
  XMLZkDoc& operator=(const XMLZkDoc&) = delete;

  // The reference of the node (registered on the way); a null node gives eight zeros.
  mosa::VString MakeReference(xercesc::DOMNode* node);
  bool HasNode(const xercesc::DOMNode* node) const { return fNodeIds.count(const_cast<xercesc::DOMNode*>(node)) != 0; }
  xercesc::DOMNode* FindNodeById(uint32_t id) const;
  void Bind(calcblock* block);
  void Unbind() { Bind(nullptr); }
  bool SetEncoding(const mosa::VString& name);
  // Drops the handles of a node about to be released (and of its subtree when deep).
  void ForgetSubtree(xercesc::DOMNode* node, bool deep);
  void IndexIds();
  xercesc::DOMElement* FindElementById(const mosa::VString& identifier);
  void MarkIdsStale() { fIdsStale = true; }
  // The document element, or null once it has left the tree.
  xercesc::DOMElement* GetDocumentElement() const;

  uint32_t fId = 0;  // given by the manager
  VXMLSettings fSettings;
  mosa::VString fDoctypePublicId, fDoctypeSystemId, fDoctypeName, fXMLVersion, fDocumentURI;
  xercesc::DOMLSParser* fParser;
  xercesc::DOMDocument* fDocument;
  xercesc::DOMElement* fDocumentElement;
  VXmlPrefs fPaths;
  std::unique_ptr<DOMZkImplErrorHandler> fErrors;
  std::unique_ptr<xercesc::SecurityManager> fSecurity;  // registered on fParser
  calcblock* fCall = nullptr;
  bool fIdsStale = true;

 private:
  std::unordered_map<uint32_t, xercesc::DOMNode*> fNodes;
  std::unordered_map<xercesc::DOMNode*, uint32_t> fNodeIds;
  uint32_t fNextNodeId = 1;
};

// Binds a resolved document to the running command and unbinds it on every way out.
class DOMCallScope {
 public:
  DOMCallScope() = default;
  ~DOMCallScope();
  DOMCallScope(const DOMCallScope&) = delete;
  DOMCallScope& operator=(const DOMCallScope&) = delete;
  void Keep(XMLZkDoc* document, calcblock* block);

 private:
  std::vector<XMLZkDoc*> fDocuments;
};

// References. "0000000000000000" names nothing.
mosa::VString MakeElementReference(XMLZkDoc* document, xercesc::DOMNode* node);
void SetReferenceResult(const CommandCallBlock& call, XMLZkDoc* document, xercesc::DOMNode* node);
bool ParseElementReference(const mosa::VString& text, XMLZkDoc*& document, xercesc::DOMNode** node, bool expand);
bool IsValidElementReference(const mosa::VString& text);
// Parameter n as a reference: the document (bound to the call through scope) and its node.
// A text that does not parse gives nulls without an error.
xercesc::DOMNode* ResolveReferenceParameter(XMLZkDoc*& document, const CommandCallBlock& call, int32_t n, bool expand,
                                            DOMCallScope& scope);
// The same, with -9926 raised when no element (or no node) results.
xercesc::DOMElement* ResolveElementParameter(XMLZkDoc*& document, const CommandCallBlock& call, int32_t n,
                                             DOMCallScope& scope);
xercesc::DOMNode* ResolveAnyNodeParameter(XMLZkDoc*& document, const CommandCallBlock& call, int32_t n, bool expand,
                                          DOMCallScope& scope);

// Whether the XML library can write the encoding.
bool IsSupportedXMLEncoding(const mosa::VString& name);

// How a parse is configured.
struct DOMParseOptions {
  bool validate = false;
  bool dtdMode = false;
  bool schemaMode = false;
  bool fromVariable = false;  // 720: no default resolver
  mosa::VString redirect;     // DTD or schema location given by the method
  mosa::VFilePath documentFolder;
};
// Parses one source into a new registered document; null on failure (errors raised on block).
XMLZkDoc* ParseDOMDocument(calcblock* block, xercesc::DOMLSInput* input, const XMLCh* uri,
                           const DOMParseOptions& options);

// Parses the text as XML content and inserts copies of its top-level nodes into the element
// before `before` (null: at the end). False when nothing was inserted.
bool AppendXMLFragment(const mosa::VString& text, xercesc::DOMElement* element, xercesc::DOMNode* before);

// A new document (optionally registered: then the manager owns it through its record).
xercesc::DOMDocument* CreateDOMDocument(const mosa::VString& rootName, const mosa::VString& namespaceUri,
                                        bool registerIt, const VXMLSettings* settings, XMLZkDoc** record = nullptr);
