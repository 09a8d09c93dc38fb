// The Option-key dialog at opening, the missing-data-file dialog and the data-file choices.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/base/system/ZkDialog.h"
#include "platform/dbmg/core/DBZkTypes.h"

// Choices of the Option-key dialog.
enum class EAltOpenChoice : int32_t {
  kNone = 0, kQuit = 1, kContinue = 2, kSelectOther = 3, kCreateNew = 4, kRestore = 5, kMaintenance = 6
};

// Delegate of "OpenWithAltKey": the radio buttons give the choice when validated, the cancel
// button quits.
class VZkAltOpenDialog : public oldmosa::IZkDialogDelegate {
public:
  void DialogOpened(oldmosa::VZkDialog* dialog) override;
  void DialogAccepted(oldmosa::VZkDialog* dialog) override;
  void DialogCancelled(oldmosa::VZkDialog* dialog) override;
  EAltOpenChoice GetChoice() const { return fChoice; }
  void SetChoice(EAltOpenChoice choice) { fChoice = choice; }
  bool IsCancelled() const { return fCancelled; }

private:
  EAltOpenChoice fChoice = EAltOpenChoice::kContinue;
  bool fCancelled = false;
};

// Delegate of "MissingDataFile": "bOpen" selects, "bCreate" creates, "bNoData" opens without
// data. The choosers answer a path, empty when nothing was chosen.
class MissingDataFileInterface : public oldmosa::IZkDialogDelegate {
public:
  MissingDataFileInterface(std::string structurePath, std::function<std::string()> selectData,
                           std::function<std::string()> chooseNew);
  void DialogOpened(oldmosa::VZkDialog* dialog) override;
  // The clicked object by name (the form's click event passes it on).
  void ObjectClickedByName(oldmosa::VZkDialog* dialog, const std::string& name);
  const std::string& GetChosenDataFile() const { return fChosen; }
  bool GetCreate() const { return fCreate; }
  bool GetNoData() const { return fNoData; }

private:
  std::string fStructure;
  std::function<std::string()> fSelectData;
  std::function<std::string()> fChooseNew;
  std::string fChosen;
  bool fCreate = false;
  bool fNoData = false;
};

// Whether a data file of that identity may open with the structure: a null identity on either
// side matches any.
bool DataFileMatchesStructure(const dbmg::DBZkUUID& structure, const dbmg::DBZkUUID& data);

// The proposed path of a new data file: the structure's name with "ZkD" in its folder, or that
// name followed by the first free number 1 to 99; the plain name when all exist.
std::string ProposeNewDataFilePath(const std::string& structurePath);
