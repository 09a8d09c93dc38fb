// Display links: the views attached to a tree, and the tree's list of them.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VTree;
class VTreeItem;
class VTreeDisplayLinkManager;
class VZkDatabase;
class VZkForm;

// A view of a tree. Holds one counted reference on the tree it shows.
class IDisplayLink {
 public:
  IDisplayLink() = default;
  // Makes a new tree for the context and attaches itself (keeps the creation reference).
  explicit IDisplayLink(VZkDatabase* context);
  IDisplayLink(const IDisplayLink&) = delete;
  IDisplayLink& operator=(const IDisplayLink&) = delete;

  // Change codes of VTree::Notify; empty here.
  virtual void DisplayChanged(VTree* tree, VTreeItem* item, int32_t change, bool flag) {}
  // Leaves the tree's list and releases the tree.
  virtual ~IDisplayLink();

  VTree* GetTree() const { return fTree; }
  // Detaches from the old tree (change 7), attaches to the new one (change 6). Null detaches.
  void SetTree(VTree* tree);

 private:
  friend class VTreeDisplayLinkManager;
  VTree* fTree = nullptr;
};

// First base of VTree: the links (not counted, no duplicates, in order of attachment).
class VTreeDisplayLinkManager {
 public:
  VTreeDisplayLinkManager() = default;
  VTreeDisplayLinkManager(const VTreeDisplayLinkManager&) = delete;
  VTreeDisplayLinkManager& operator=(const VTreeDisplayLinkManager&) = delete;
  virtual ~VTreeDisplayLinkManager() = default;

  int32_t CountLinks() const { return int32_t(fLinks.size()); }
  IDisplayLink* GetLink(int32_t position) const;

  // Appends the link (after removing it from the tree it shows) and sets its tree.
  // Nothing for a null tree, an object that is not a VTree, or a null link.
  static void AddLink(VTreeDisplayLinkManager* tree, IDisplayLink* link);
  // Takes the link out of the list (clearing the owner when it is the owner link); the
  // link's own tree is not touched.
  static void RemoveLink(VTreeDisplayLinkManager* tree, IDisplayLink* link);

  void SetOwner(const mosa::VString& name, IDisplayLink* link);
  const mosa::VString& GetOwnerName() const { return fOwnerName; }
  IDisplayLink* GetOwnerLink() const { return fOwnerLink; }

  // The view that stands for the list in a form (scored), else the first other link;
  // without a form or a match: null with viewsOnly, else the first link.
  IDisplayLink* FindLinkForForm(bool viewsOnly, VZkForm* form) const;
  // The first list area, pop-up menu or tab control whose form object has that name (in form
  // when one is given).
  IDisplayLink* FindLinkByName(const mosa::VString& name, VZkForm* form) const;
  // The same, hierarchical list areas only.
  IDisplayLink* FindViewAreaByName(const mosa::VString& name, VZkForm* form) const;

 protected:
  // Detaches every link (each receives changes 7 and 6).
  void DetachAllLinks();

 private:
  IDisplayLink* FindByName(const mosa::VString& name, VZkForm* form, bool viewsOnly) const;

  std::vector<IDisplayLink*> fLinks;
  mosa::VString fOwnerName;
  IDisplayLink* fOwnerLink = nullptr;
};

}  // namespace oldmosa
