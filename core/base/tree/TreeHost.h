// What the tree classes ask of the layers above them (database context, process, icons,
// localisation, choice lists, form views), installed by those layers at start-up.
#pragma once

#include <cstdint>
#include <vector>

#include "core/base/system/DatabaseServices.h"
#include "platform/mosa/core/VString.h"

namespace oldmosa {

class VZkDatabase;      // database context (database bridge)
class VZkPictureProxy;  // icon picture proxy (graphics)
class VZkPicture;       // a picture value (graphics)
class VZkForm;          // a form in use (form runtime)
class VTree;
class VTreeItem;
class VTreeCommands;
class IDisplayLink;

// The kind of form object behind a display link.
enum class ETreeDisplayKind { kOther, kViewArea, kPopUpMenu, kTabControl };

// Collator of item texts: three-way order and like-pattern match ('@' any run).
class ITreeCollator {
 public:
  virtual ~ITreeCollator() = default;
  virtual int32_t CompareString(const mosa::VString& a, const mosa::VString& b) const = 0;
  virtual bool EqualString_Like(const mosa::VString& text, const mosa::VString& pattern) const = 0;
};

// The default: the framework string's own non-strict order and pattern match.
class VTreeDefaultCollator : public ITreeCollator {
 public:
  int32_t CompareString(const mosa::VString& a, const mosa::VString& b) const override;
  bool EqualString_Like(const mosa::VString& text, const mosa::VString& pattern) const override;
};

// Services of the layers above. Every default answers "none".
class ITreeHost {
 public:
  virtual ~ITreeHost() = default;

  // The tree registry of the context's process (through its language context), or null:
  // the language runtime's provider when installed.
  virtual VTreeCommands* GetTreeCommands(VZkDatabase* context);
  // The text localised as a reference; false when the context has no localisation manager.
  // The database bridge's answers (GetDatabaseServices) unless a host overrides them.
  virtual bool LocalizeReference(VZkDatabase* context, const mosa::VString& reference,
                                 mosa::VString& out) {
    return GetDatabaseServices().LocalizeReference(context, reference, out);
  }

  // Icons: a proxy resolved (and synchronised) from an icon id, a copy, and its disposal.
  virtual VZkPictureProxy* NewIconProxy(VZkDatabase* context, int32_t iconID) { return nullptr; }
  virtual VZkPictureProxy* CopyIconProxy(const VZkPictureProxy* icon) { return nullptr; }
  virtual void DeleteIconProxy(VZkPictureProxy* icon) {}
  // The icon's picture into picture (emptied for a null icon); a proxy made from a picture.
  virtual void GetIconPicture(const VZkPictureProxy* icon, VZkPicture& picture) {}
  virtual VZkPictureProxy* NewIconProxyFromPicture(const VZkPicture& picture) { return nullptr; }

  // Fonts of the system: name of a font number (false when unknown), number of a name
  // (-1 when unknown); the font a list view uses (false without one).
  virtual bool GetFontName(int32_t font, mosa::VString& name) { return false; }
  virtual int32_t GetFontID(const mosa::VString& name) { return -1; }
  virtual bool GetViewFont(IDisplayLink* view, int32_t& font) { return false; }

  // Choice lists of the context's structure. LoadChoiceList gives a new tree (one reference,
  // the caller's) or null; the store operations answer 0 on success.
  virtual VTree* LoadChoiceList(VZkDatabase* context, int32_t id) {
    return GetDatabaseServices().LoadChoiceList(context, id);
  }
  virtual int32_t FindChoiceListByName(VZkDatabase* context, const mosa::VString& name) {
    return GetDatabaseServices().FindChoiceListByName(context, name);
  }
  virtual int32_t StoreChoiceList(VZkDatabase* context, VTree* tree, const mosa::VString& name,
                                  int32_t option) {
    return GetDatabaseServices().StoreChoiceList(context, tree, name, option);
  }
  virtual int32_t StoreChoiceListTree(VZkDatabase* context, VTree* tree, int32_t id, int32_t extra) {
    return -1;
  }
  // Refreshes the design-object lists of the structure.
  virtual void NotifyTableChange(VZkDatabase* context, int32_t table) {}

  // Form objects behind display links.
  virtual ETreeDisplayKind GetDisplayKind(IDisplayLink* link) { return ETreeDisplayKind::kOther; }
  virtual bool GetFormObjectName(IDisplayLink* link, mosa::VString& name) { return false; }
  virtual bool BelongsToForm(IDisplayLink* link, VZkForm* form) { return false; }
  // Score parts of a hierarchical list area: installed, definition flag bit 1 clear, focus.
  virtual bool IsInstalled(IDisplayLink* link) { return false; }
  virtual bool IsDefinitionFlag1Clear(IDisplayLink* link) { return false; }
  virtual bool IsFocusObject(IDisplayLink* link) { return false; }
  // Hierarchical list areas: an item's collapsed state in the view (false: unknown),
  // setting it, clearing the selection, the current item (not retained), redrawing.
  virtual bool GetViewCollapsed(IDisplayLink* view, VTreeItem* item, bool& collapsed) { return false; }
  virtual void SetViewCollapsed(IDisplayLink* view, VTreeItem* item, bool collapsed) {}
  virtual void ClearViewSelection(IDisplayLink* view) {}
  virtual void RedrawView(IDisplayLink* view) {}
  // An item's position in the view's display (false: the view cannot tell).
  virtual bool GetViewItemPosition(IDisplayLink* view, VTreeItem* item, int32_t& position) { return false; }
  // Any display (list area, tab control, pop-up menu): its current item (not retained), the
  // count of its items (visible or all), its selection as items (in selection order), a new
  // selection, and, for pop-up menus, resetting the current item.
  virtual VTreeItem* GetDisplayCurrentItem(IDisplayLink* link) { return nullptr; }
  virtual bool CountDisplayItems(IDisplayLink* link, bool allItems, int32_t& count) { return false; }
  virtual bool GetDisplaySelection(IDisplayLink* link, std::vector<VTreeItem*>& items) { return false; }
  virtual void SetDisplaySelection(IDisplayLink* link, const std::vector<VTreeItem*>& items) {}
  virtual void ResetPopUpCurrentItem(IDisplayLink* link) {}
  // The list number held by the named list, pop-up menu or tab control of a form (0: none).
  virtual int32_t FindListNumberOfFormObject(VZkForm* form, const mosa::VString& name) { return 0; }
};

// The installed host (a default one answering "none" until a layer installs its own).
ITreeHost& GetTreeHost();
// The language runtime's answer to GetTreeCommands (null: none).
using TreeCommandsProvider = VTreeCommands* (*)(VZkDatabase* context);
void SetTreeCommandsProvider(TreeCommandsProvider provider);
// Installs a host (null restores the default); the caller keeps ownership.
void SetTreeHost(ITreeHost* host);

}  // namespace oldmosa
