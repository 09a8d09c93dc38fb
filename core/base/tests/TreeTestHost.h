// Test host for the tree classes: one registry per fake database context, recording links.
#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "core/base/tree/TreeHost.h"
#include "core/base/tree/VTree.h"
#include "core/base/tree/VTreeCommands.h"

namespace oldmosa {

// Installs itself for the lifetime of a test; contexts are the addresses of `contexts`.
class TreeTestHost : public ITreeHost {
 public:
  TreeTestHost() { SetTreeHost(this); }
  ~TreeTestHost() override {
    SetTreeHost(nullptr);
    for (auto& [context, commands] : registries) commands->Release();
  }
  VZkDatabase* Context(int index = 0) { return reinterpret_cast<VZkDatabase*>(&contexts[index]); }
  VTreeCommands& Commands(int index = 0) { return *GetTreeCommands(Context(index)); }

  VTreeCommands* GetTreeCommands(VZkDatabase* context) override {
    auto it = registries.find(context);
    if (it == registries.end()) it = registries.emplace(context, new VTreeCommands()).first;
    return it->second;
  }
  VTree* LoadChoiceList(VZkDatabase* context, int32_t id) override {
    ++choiceLoads;
    auto it = choiceLists.find(id);
    if (it == choiceLists.end()) return nullptr;
    VTree* tree = new VTree(context);
    for (const auto& text : it->second) {
      VTreeItem* item = tree->AddItem(mosa::VString(text.c_str()), int32_t(tree->CountItems() + 1) * 10, 0,
                                      nullptr, 0);
      item->Release();
    }
    return tree;
  }
  int32_t FindChoiceListByName(VZkDatabase*, const mosa::VString& name) override {
    auto it = choiceNames.find(name.ToUTF8());
    return it == choiceNames.end() ? 0 : it->second;
  }
  int32_t StoreChoiceList(VZkDatabase*, VTree* tree, const mosa::VString& name, int32_t) override {
    std::vector<std::string> texts;
    for (int32_t i = 1; i <= tree->CountItems(); ++i) texts.push_back(tree->GetItem(i)->GetText().ToUTF8());
    int32_t id = FindChoiceListByName(nullptr, name);
    if (id == 0) id = int32_t(choiceNames.size()) + 100;
    choiceNames[name.ToUTF8()] = id;
    choiceLists[id] = texts;
    return 0;
  }
  void NotifyTableChange(VZkDatabase*, int32_t table) override { tableChanges.push_back(table); }

  int contexts[2] = {0, 0};
  std::map<VZkDatabase*, VTreeCommands*> registries;
  std::map<int32_t, std::vector<std::string>> choiceLists;
  std::map<std::string, int32_t> choiceNames;
  int choiceLoads = 0;
  std::vector<int32_t> tableChanges;
};

// A display link that records what it is told: (tree, item, change, flag).
class RecordingLink : public IDisplayLink {
 public:
  using Entry = std::tuple<VTree*, VTreeItem*, int32_t, bool>;
  void DisplayChanged(VTree* tree, VTreeItem* item, int32_t change, bool flag) override {
    changes.emplace_back(tree, item, change, flag);
  }
  std::vector<int32_t> Codes() const {
    std::vector<int32_t> codes;
    for (const auto& e : changes) codes.push_back(std::get<2>(e));
    return codes;
  }
  std::vector<Entry> changes;
};

}  // namespace oldmosa
