// Display links and a tree's list of them.
#include "core/base/tree/VTreeDisplayLinkManager.h"

#include <algorithm>

#include "core/base/tree/TreeHost.h"
#include "core/base/tree/VTree.h"

namespace oldmosa {

// ---- IDisplayLink

IDisplayLink::IDisplayLink(VZkDatabase* context) {
  VTree* tree = new VTree(context);
  fTree = tree;  // keeps the creation reference
  VTreeDisplayLinkManager::AddLink(tree, this);
}

IDisplayLink::~IDisplayLink() {
  if (fTree != nullptr) {
    VTree* tree = fTree;
    fTree = nullptr;
    VTreeDisplayLinkManager::RemoveLink(tree, this);
    tree->Release();
  }
}

void IDisplayLink::SetTree(VTree* tree) {
  if (tree == fTree) return;
  VTree* old = fTree;
  if (old != nullptr) {
    VTreeDisplayLinkManager::RemoveLink(old, this);
    DisplayChanged(old, nullptr, kTreeChangeLinkDetached, true);
  }
  if (tree != nullptr) tree->Retain();
  fTree = tree;
  if (tree != nullptr) VTreeDisplayLinkManager::AddLink(tree, this);
  if (old != nullptr) old->Release();
  DisplayChanged(tree, nullptr, kTreeChangeLinkAttached, true);
}

// ---- VTreeDisplayLinkManager

IDisplayLink* VTreeDisplayLinkManager::GetLink(int32_t position) const {
  if (position < 1 || position > CountLinks()) return nullptr;
  return fLinks[size_t(position - 1)];
}

void VTreeDisplayLinkManager::AddLink(VTreeDisplayLinkManager* manager, IDisplayLink* link) {
  VTree* tree = dynamic_cast<VTree*>(manager);
  if (tree == nullptr || link == nullptr) return;
  if (link->fTree != nullptr && link->fTree != tree) RemoveLink(link->fTree, link);
  if (std::find(tree->fLinks.begin(), tree->fLinks.end(), link) == tree->fLinks.end()) {
    tree->fLinks.push_back(link);
  }
  link->SetTree(tree);
}

void VTreeDisplayLinkManager::RemoveLink(VTreeDisplayLinkManager* manager, IDisplayLink* link) {
  VTree* tree = dynamic_cast<VTree*>(manager);
  if (tree == nullptr || link == nullptr) return;
  if (tree->fOwnerLink == link) {
    tree->fOwnerLink = nullptr;
    tree->fOwnerName.Clear();
  }
  auto it = std::find(tree->fLinks.begin(), tree->fLinks.end(), link);
  if (it != tree->fLinks.end()) tree->fLinks.erase(it);
}

void VTreeDisplayLinkManager::SetOwner(const mosa::VString& name, IDisplayLink* link) {
  fOwnerName = name;
  fOwnerLink = link;
}

void VTreeDisplayLinkManager::DetachAllLinks() {
  // Each SetTree takes the link out of the list.
  for (size_t guard = fLinks.size(); !fLinks.empty() && guard > 0; --guard) {
    IDisplayLink* link = fLinks.front();
    if (link->GetTree() == this) {
      link->SetTree(nullptr);
    } else {
      RemoveLink(this, link);
    }
  }
  fLinks.clear();
}

IDisplayLink* VTreeDisplayLinkManager::FindLinkForForm(bool viewsOnly, VZkForm* form) const {
  ITreeHost& host = GetTreeHost();
  IDisplayLink* best = nullptr;
  int32_t bestScore = 0;
  IDisplayLink* fallback = nullptr;
  if (form != nullptr) {
    for (IDisplayLink* link : fLinks) {
      if (host.GetDisplayKind(link) == ETreeDisplayKind::kViewArea) {
        if (!host.BelongsToForm(link, form)) continue;
        int32_t score = (host.IsInstalled(link) ? 4 : 0) + (host.IsDefinitionFlag1Clear(link) ? 2 : 0) +
                        (host.IsFocusObject(link) ? 1 : 0);
        if (score == 7) return link;
        if (score > bestScore) {
          bestScore = score;
          best = link;
        }
      } else if (fallback == nullptr) {
        fallback = link;
      }
    }
  }
  if (best != nullptr) return best;
  if (fallback != nullptr) return fallback;
  if (viewsOnly) return nullptr;
  return fLinks.empty() ? nullptr : fLinks.front();
}

IDisplayLink* VTreeDisplayLinkManager::FindByName(const mosa::VString& name, VZkForm* form, bool viewsOnly) const {
  ITreeHost& host = GetTreeHost();
  for (IDisplayLink* link : fLinks) {
    ETreeDisplayKind kind = host.GetDisplayKind(link);
    if (kind == ETreeDisplayKind::kOther || (viewsOnly && kind != ETreeDisplayKind::kViewArea)) continue;
    mosa::VString objectName;
    if (!host.GetFormObjectName(link, objectName) || !objectName.EqualToString(name, false)) continue;
    if (form != nullptr && !host.BelongsToForm(link, form)) continue;
    return link;
  }
  return nullptr;
}

IDisplayLink* VTreeDisplayLinkManager::FindLinkByName(const mosa::VString& name, VZkForm* form) const {
  return FindByName(name, form, false);
}

IDisplayLink* VTreeDisplayLinkManager::FindViewAreaByName(const mosa::VString& name, VZkForm* form) const {
  return FindByName(name, form, true);
}

}  // namespace oldmosa
