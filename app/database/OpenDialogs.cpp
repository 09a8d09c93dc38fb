#include "app/database/OpenDialogs.h"

#include <filesystem>

#include "core/base/text-conversion/LocalizedStrings.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

const char* const kAltOpenRadios[] = {"rContinue", "rSelectOther", "rCreateNew", "rRestore", "rMSC"};

}  // namespace

void VZkAltOpenDialog::DialogOpened(oldmosa::VZkDialog* dialog) {
  mosa::VString message = oldmosa::LocalizeXliffKeyCString("AltKeyPressed_OpenData_Message");
  mosa::VValueBag* values = new mosa::VValueBag();
  values->SetString("AltKeyName", mosa::VString("option (alt)"));
  message.Format(values, false);
  values->Release();
  dialog->SetObjectTitle(mosa::VString("oMess"), false, message);
  dialog->SetObjectTitle(mosa::VString("oCancel"), false, oldmosa::LocalizeXliffKeyCString("CommonQuit"));
}

void VZkAltOpenDialog::DialogAccepted(oldmosa::VZkDialog* dialog) {
  fChoice = EAltOpenChoice::kContinue;
  for (int32_t i = 0; i < 5; ++i) {
    if (dialog->GetLongVariable(mosa::VString(kAltOpenRadios[i])) == 1) {
      fChoice = EAltOpenChoice(2 + i);
      break;
    }
  }
}

void VZkAltOpenDialog::DialogCancelled(oldmosa::VZkDialog*) {
  fChoice = EAltOpenChoice::kQuit;
  fCancelled = true;
}

MissingDataFileInterface::MissingDataFileInterface(std::string structurePath, std::function<std::string()> selectData,
                                                   std::function<std::string()> chooseNew)
    : fSelectData(std::move(selectData)), fChooseNew(std::move(chooseNew)) {
  std::error_code error;
  if (!structurePath.empty() && std::filesystem::exists(structurePath, error)) fStructure = std::move(structurePath);
}

void MissingDataFileInterface::DialogOpened(oldmosa::VZkDialog* dialog) {
  mosa::VString message = oldmosa::LocalizeXliffKeyCString("MissingDataFile");
  mosa::VValueBag* values = new mosa::VValueBag();
  values->SetString("BaseName", mosa::VString(std::filesystem::path(fStructure).filename().string().c_str()));
  message.Format(values, false);
  values->Release();
  dialog->SetTextVariable(mosa::VString("Mess0"), message, 1);
}

void MissingDataFileInterface::ObjectClickedByName(oldmosa::VZkDialog* dialog, const std::string& name) {
  fCreate = false;
  fChosen.clear();
  if (name == "bOpen") {
    if (!fStructure.empty() && fSelectData) fChosen = fSelectData();
    if (!fChosen.empty()) dialog->Accept();
  } else if (name == "bCreate") {
    if (!fStructure.empty() && fChooseNew) fChosen = fChooseNew();
    if (!fChosen.empty()) {
      fCreate = true;
      dialog->Accept();
    }
  } else if (name == "bNoData") {
    fNoData = true;
    dialog->Accept();
  }
}

bool DataFileMatchesStructure(const dbmg::DBZkUUID& structure, const dbmg::DBZkUUID& data) {
  return dbmg::IsNullUUID(structure) || dbmg::IsNullUUID(data) || structure == data;
}

std::string ProposeNewDataFilePath(const std::string& structurePath) {
  const std::filesystem::path structure(structurePath);
  const std::filesystem::path folder = structure.parent_path();
  const std::string stem = structure.stem().string();
  const std::filesystem::path plain = folder / (stem + ".ZkD");
  std::error_code error;
  if (!std::filesystem::exists(plain, error)) return plain.string();
  for (int32_t n = 1; n <= 99; ++n) {
    const std::filesystem::path numbered = folder / (stem + std::to_string(n) + ".ZkD");
    if (!std::filesystem::exists(numbered, error)) return numbered.string();
  }
  return plain.string();
}
