// Structure definitions in XML ("StructureDefinition.xml", root "base") and the creation of a
// new structure file, empty or from a definition.
#pragma once

#include <functional>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VValueBag.h"

namespace dbmg {
class CDBZkBase;
}

// The definition's bag (new, owned by the caller), or null without a file, for a missing file
// or after the alert "XmlStruct_FailedToParseDefinition" for a document that does not parse.
mosa::VValueBag* ReadStructureDefinition(const mosa::VFile* file);

// The bag's elements under the key (retained), or a new empty list.
mosa::VBagArray* RetainBagElementsOrEmpty(const mosa::VValueBag& bag, const mosa::StPackedDictionaryKey& key);

// Creates the tables, fields and other elements of a definition in a new base; true on success.
using StructureElementsCreator = std::function<bool(dbmg::CDBZkBase* base, const mosa::VValueBag& definition)>;
// Installs the creator (the engine's; tests record). Without one, a definition's elements cannot
// be created and the structure is made without them.
void SetStructureElementsCreator(StructureElementsCreator creator);
// Installs the storage engine's creator (CDBZkBase::CreateElementsFromBag); done with the
// application's database services.
void InstallStructureElementsCreator();

// Creates the structure file, from the definition when one is given; the pseudo-resources are
// imported from the export file or are those of a new structure. flag set: creation flags 2.
bool CreateStructureFile(const mosa::VFile& structureFile, const mosa::VFile* definitionFile,
                         const mosa::VFile* resourceExportFile, bool flag);
