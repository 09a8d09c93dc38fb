// Small shared services of the application shell: bags written as XML files and the default
// resources of a new structure.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VFile.h"
#include "platform/mosa/core/VValueBag.h"

class CPseudoResContainer;

// The application's own resource file made current for a scope (the previous one restored).
class StApplicationResFile {
public:
  StApplicationResFile();
  ~StApplicationResFile();
  StApplicationResFile(const StApplicationResFile&) = delete;
  StApplicationResFile& operator=(const StApplicationResFile&) = delete;

private:
  int16_t fSaved;
};

// The structure description 'PRZk' 0 of a new structure (94 bytes, host order).
std::vector<uint8_t> NewStructureDescription();

// Adds 'PRZk', 'INZk' (the application's 'INZk' 1), the users and groups, 'LIBA', 'OLGV', 'TPZk'
// and 'LiHe', all number 0, to the container of a new structure. True.
bool InitNewStructureResources(CPseudoResContainer* container);

// The bag as UTF-8 XML with the root element name, and a DOCTYPE line when the URL is not empty.
// False without a file; an unwritable file is skipped (true).
bool WriteBagToXMLFile(const mosa::VValueBag& bag, const mosa::VString& rootName, const mosa::VString& dtdURL,
                       mosa::VFile* file);
