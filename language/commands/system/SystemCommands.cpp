#include "language/commands/system/SystemCommands.h"

#include "language/commands/system/files/DocumentCommands.h"
#include "language/runtime/ServiceObjects.h"

namespace {
VZkFileManager* MakeDocumentTable() { return new VZkFileManager(); }
}  // namespace

bool InstallSystemCommands() {
  SetFileManagerMaker(&MakeDocumentTable);
  bool all = true;
  for (const DocumentCommandEntry* table : {DocumentCommandTable(), FileCommandTable(), PropertyCommandTable(), SystemInfoCommandTable(),
                                              FolderCommandTable()})
    for (const DocumentCommandEntry* e = table; e->number != 0; ++e)
      // Closing a document is the second step of 267, after the XML side's.
      all = InstallCommandImplementation(e->number == 267 ? kCommandCloseDocument : e->number, e->routine) && all;
  return all;
}
