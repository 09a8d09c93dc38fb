// The DOM commands of the language: open, create, describe, export and close documents; walk and
// read trees; change trees. Every command takes and returns element references.
#pragma once

#include <xercesc/dom/DOM.hpp>

#include <cstdint>

#include "language/runtime/CommandCalls.h"
#include "platform/mosa/core/VString.h"

class XMLZkDoc;

// Shared steps of the reading and editing commands.
bool CollectNodeText(xercesc::DOMNode* node, mosa::VString& value, mosa::VString* cdata);
bool SetNodeValueParameters(const CommandCallBlock& call, xercesc::DOMNode* node, int32_t valueParameter,
                            int32_t cdataParameter);
// Attribute pairs (name, value) from parameter `first` on; a "path/name" sets the attribute on
// the element found at the path, which stays the target of the following pairs.
bool SetAttributesFromParameters(XMLZkDoc* document, xercesc::DOMElement* element, int32_t first,
                                 const CommandCallBlock& call);

// Installs every DOM command in the dispatcher.
void InstallDOMCommands();
