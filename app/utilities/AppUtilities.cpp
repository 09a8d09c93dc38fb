// Bags as XML files; default resources of a new structure.
#include "app/utilities/AppUtilities.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "design/toolbox/security/VSecurityManager.h"
#include "core/base/memory/PseudoResourceBlocks.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/resources/ResourceManager.h"
#include "platform/mosa/app/VProcess.h"

namespace {

template <class T>
void Put(std::vector<uint8_t>& record, size_t offset, T value) {
  std::memcpy(record.data() + offset, &value, sizeof(T));
}

}  // namespace

StApplicationResFile::StApplicationResFile() : fSaved(CurResFile()) {
  mosa::VProcess* process = mosa::VProcess::Get();
  if (process != nullptr && process->GetApplicationResFile() != -1) UseResFile(process->GetApplicationResFile());
}

StApplicationResFile::~StApplicationResFile() { UseResFile(fSaved); }

std::vector<uint8_t> NewStructureDescription() {
  std::vector<uint8_t> r(94, 0);
  Put<int16_t>(r, 0, 4444);
  Put<int32_t>(r, 4, 19);
  Put<int32_t>(r, 8, 19);
  Put<int16_t>(r, 60, 8080);
  for (size_t i : {64, 65, 78, 79, 80, 81, 87}) r[i] = 1;
  return r;
}

bool InitNewStructureResources(CPseudoResContainer* container) {
  StApplicationResFile appFile;
  const std::vector<uint8_t> description = NewStructureDescription();
  oldmosa::SetContainerResourceData(container, mosa::FourCC("PRZk"), 0, description.data(), int32_t(description.size()));

  Handle international = Get1Resource(mosa::FourCC("INZk"), 1);
  if (international != nullptr && *international != nullptr)
    oldmosa::SetContainerResourceData(container, mosa::FourCC("INZk"), 0, *international,
                                      int32_t(GetHandleSize(international)));

  {
    mosa::VRefPtr<VSecurityManager> security(new VSecurityManager(container));
    security->InitNew();
    security->SaveModifiedParts();
  }

  const uint8_t zeros[84] = {};
  oldmosa::SetContainerResourceData(container, mosa::FourCC("LIBA"), 0, zeros, 4);
  oldmosa::SetContainerResourceData(container, mosa::FourCC("OLGV"), 0, zeros, 3);
  uint8_t methods[84] = {};
  const int16_t none = -1;
  std::memcpy(methods, &none, sizeof none);
  oldmosa::SetContainerResourceData(container, mosa::FourCC("TPZk"), 0, methods, 84);
  oldmosa::SetContainerResourceData(container, mosa::FourCC("LiHe"), 0, zeros, 1);
  return true;
}

bool WriteBagToXMLFile(const mosa::VValueBag& bag, const mosa::VString& rootName, const mosa::VString& dtdURL,
                       mosa::VFile* file) {
  if (file == nullptr) return false;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (!dtdURL.IsEmpty())
    text += "<!DOCTYPE " + rootName.ToUTF8() + " SYSTEM \"" + dtdURL.ToUTF8() + "\" >\n";
  mosa::VString xml;
  bag.DumpXML(xml, rootName, true);
  text += xml.ToUTF8();
  const int fd = open(file->GetPath().GetPosixPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return true;
  const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  (void)ok;
  return true;
}
