// The Option-key dialog's choice, the missing-data-file buttons and the data-file proposals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/database/OpenDialogs.h"

namespace {

class FakeOpenDialog : public oldmosa::VZkDialog {
public:
  void SetTextVariable(const mosa::VString& name, const mosa::VString& text, int32_t) override {
    texts[name.ToUTF8()] = text.ToUTF8();
  }
  void GetTextVariable(const mosa::VString& name, mosa::VString& text, int32_t) override {
    text = mosa::VString(texts[name.ToUTF8()].c_str());
  }
  void SetLongVariable(const mosa::VString& name, int32_t value) override { longs[name.ToUTF8()] = value; }
  int32_t GetLongVariable(const mosa::VString& name) override {
    auto found = longs.find(name.ToUTF8());
    return found == longs.end() ? 0 : found->second;
  }
  void SetObjectVisible(const mosa::VString&, int32_t, bool) override {}
  void OpenWithStyle(int32_t, WindowRef, int32_t, int32_t) override {}
  void RunModal() override {}
  bool IsCancelled() const override { return false; }
  void SetTitle(const mosa::VString&) override {}
  oldmosa::VZkFormContext* GetFormContext() override { return nullptr; }
  void Close(int32_t) override {}
  void Accept() override { accepted = true; }
  std::map<std::string, std::string> texts;
  std::map<std::string, int32_t> longs;
  bool accepted = false;
};

TEST(OpenDialogsTest, AltOpenChoiceFromTheRadios) {
  struct Case {
    const char* radio;
    EAltOpenChoice choice;
  };
  const Case cases[] = {{nullptr, EAltOpenChoice::kContinue},      {"rContinue", EAltOpenChoice::kContinue},
                        {"rSelectOther", EAltOpenChoice::kSelectOther}, {"rCreateNew", EAltOpenChoice::kCreateNew},
                        {"rRestore", EAltOpenChoice::kRestore},     {"rMSC", EAltOpenChoice::kMaintenance}};
  for (const Case& c : cases) {
    FakeOpenDialog dialog;
    if (c.radio != nullptr) dialog.longs[c.radio] = 1;
    VZkAltOpenDialog delegate;
    delegate.DialogAccepted(&dialog);
    EXPECT_EQ(delegate.GetChoice(), c.choice) << (c.radio ? c.radio : "none");
    EXPECT_FALSE(delegate.IsCancelled());
  }
  FakeOpenDialog dialog;
  VZkAltOpenDialog delegate;
  delegate.DialogCancelled(&dialog);
  EXPECT_EQ(delegate.GetChoice(), EAltOpenChoice::kQuit);
  EXPECT_TRUE(delegate.IsCancelled());
}

TEST(OpenDialogsTest, NewDataFileProposalAndIdentities) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("zk_open_dialogs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string structure = (folder / "Sales.ZkB").string();
  EXPECT_EQ(ProposeNewDataFilePath(structure), (folder / "Sales.ZkD").string());
  std::ofstream(folder / "Sales.ZkD") << "x";
  std::ofstream(folder / "Sales1.ZkD") << "x";
  EXPECT_EQ(ProposeNewDataFilePath(structure), (folder / "Sales2.ZkD").string());

  // The missing-data-file buttons.
  std::ofstream(structure) << "x";
  FakeOpenDialog dialog;
  MissingDataFileInterface cancelled(structure, [] { return std::string(); }, [] { return std::string(); });
  cancelled.ObjectClickedByName(&dialog, "bOpen");
  EXPECT_FALSE(dialog.accepted);
  MissingDataFileInterface creating(structure, [] { return std::string(); },
                                    [&] { return ProposeNewDataFilePath(structure); });
  creating.ObjectClickedByName(&dialog, "bCreate");
  EXPECT_TRUE(dialog.accepted);
  EXPECT_TRUE(creating.GetCreate());
  EXPECT_EQ(creating.GetChosenDataFile(), (folder / "Sales2.ZkD").string());
  FakeOpenDialog noData;
  MissingDataFileInterface without((folder / "Gone.ZkB").string(), [] { return std::string("x"); }, nullptr);
  without.ObjectClickedByName(&noData, "bOpen");  // no structure: nothing chosen
  EXPECT_FALSE(noData.accepted);
  without.ObjectClickedByName(&noData, "bNoData");
  EXPECT_TRUE(noData.accepted);
  EXPECT_TRUE(without.GetNoData());
  std::filesystem::remove_all(folder);

  dbmg::DBZkUUID a{}, b{}, none{};
  a[0] = 1;
  b[0] = 2;
  EXPECT_TRUE(DataFileMatchesStructure(a, none));
  EXPECT_TRUE(DataFileMatchesStructure(none, b));
  EXPECT_TRUE(DataFileMatchesStructure(a, a));
  EXPECT_FALSE(DataFileMatchesStructure(a, b));
}

}  // namespace
