// The internal dialogs' helpers over a small fake structure.
#include "language/values/dialogs/DialogHelpers.h"

#include "core/base/memory/PseudoResourceBlocks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/base/strings/ClassicTextBridge.h"
#include "core/base/strings/VUniString.h"
#include "core/base/tree/VTree.h"
#include "core/base/values/VArrayString.h"
#include "platform/mac/memory/MacMemory.h"
#include "platform/mac/tests/FileManagerFixture.h"
#include "platform/mosa/core/VLong.h"
#include "platform/mosa/core/VValueBag.h"

namespace {

using mosa::VString;
using oldmosa::VDBZkTableProxy;

// Customers (1): Name (text, indexed), Photo (picture), Data (BLOB), Lines (subtable 3),
// City (alpha), Secret (not visible). Invoices (2): Customer leads to Customers. Lines (3):
// Qty, Invoice (leads to Invoices).
class FakeStructure : public IDialogStructure, public oldmosa::IStructureProvider {
 public:
  FakeStructure() {
    lines.AppendField(VString("Qty"));
    lines.AppendField(VString("Invoice"));
    customers.AppendField(VString("Name"));
    customers.AppendField(VString("Photo"));
    customers.AppendField(VString("Data"));
    customers.AppendField(VString("Lines"), &lines);
    customers.AppendField(VString("City"));
    customers.AppendField(VString("Secret"));
    invoices.AppendField(VString("Customer"));
  }
  // The structure provider.
  oldmosa::VZkDatabase* GetCurrentDatabase() override { return open ? reinterpret_cast<oldmosa::VZkDatabase*>(this) : nullptr; }
  int16_t GetFirstTableNumber(oldmosa::VZkDatabase*) override { return 1; }
  int16_t GetNextTableNumber(oldmosa::VZkDatabase*, int16_t n) override { return n < 2 ? int16_t(n + 1) : 0; }
  VDBZkTableProxy* GetTableProxy(oldmosa::VZkDatabase*, int16_t n) override { return Proxy(n); }
  // The dialog structure.
  int16_t CountFields(int16_t table) override { return int16_t(Proxy(table) ? Proxy(table)->CountFieldSlots() : 0); }
  int16_t GetRelatedTable(int16_t table, int16_t field) override {
    if (table == 2 && field == 1) return 1;
    if (table == 3 && field == 2) return 2;
    return 0;
  }
  int16_t GetTableNumber(const VDBZkTableProxy* t) override {
    return t == &customers ? 1 : t == &invoices ? 2 : t == &lines ? 3 : 0;
  }
  VDBZkTableProxy* GetParentTable(const VDBZkTableProxy* t) override { return t == &lines ? &customers : nullptr; }
  bool GetFieldInfo(const VDBZkTableProxy* t, int16_t field, DialogFieldInfo& info) override {
    VDBZkTableProxy::GetFieldName(t, field, info.name);
    info.type = 9;
    if (t == &customers) {
      static const int16_t types[] = {0, kDialogFieldText, kDialogFieldPicture, kDialogFieldBlob, kDialogFieldSubtable, 0, 9};
      info.type = types[field];
      info.indexed = field == 1;
      info.visible = field != 6;
    }
    return true;
  }
  void GetTableName(int16_t table, bool virtualName, VString& name) override {
    static const char* names[] = {"", "Customers", "Invoices", "Lines"};
    name.FromUTF8(std::string(virtualName ? "v" : "") + names[table]);
  }
  bool IsTableListed(int16_t table) override { return table != 2; }
  int32_t GetFieldTypeIcon(int16_t type) override { return 100 + type; }
  void GetForms(const VDBZkTableProxy*, std::vector<DialogFormInfo>& forms) override {
    forms = {{VString("Input"), 1, true}, {VString("List"), 2, true}, {VString("Both"), 0, true},
             {VString("Hidden"), 1, false}, {VString("Entry"), 1, true}};
  }
  void GetCommandThemes(std::vector<DialogCommandTheme>& themes) override {
    themes = {{VString("Arrays"), {{VString("APPEND TO ARRAY"), 911}, {VString("Size of array"), 274}}},
              {VString("Math"), {{VString("Abs"), 99}}}};
  }
  bool HasFormList(const VDBZkTableProxy* t) override { return t == nullptr || t == &customers; }
  bool AppendToFormList(const VDBZkTableProxy* t, int16_t id, const VString& name) override {
    if (refuseAppend) return false;
    appended.push_back({id, name.ToUTF8()});
    return true;
  }
  VDBZkTableProxy* Proxy(int16_t n) { return n == 1 ? &customers : n == 2 ? &invoices : n == 3 ? &lines : nullptr; }

  VDBZkTableProxy customers, invoices, lines;
  bool open = true;
  bool refuseAppend = false;
  std::vector<std::pair<int16_t, std::string>> appended;
};

// One container of (type, id) -> bytes; the handles it hands out are its own until released.
class FakeResources : public oldmosa::IPseudoResourceHost {
 public:
  ~FakeResources() override {
    for (auto& [key, h] : cached) DisposeHandle(h);
  }
  CPseudoResContainer* GetFirstOpenContainer() override {
    return open ? reinterpret_cast<CPseudoResContainer*>(this) : nullptr;
  }
  Handle ManagerGetResource(ResType t, int16_t id, int16_t* e) override { return ContainerGetResource(nullptr, t, id, e); }
  void ManagerReleaseResource(Handle h) override { ContainerReleaseResource(nullptr, h); }
  CPseudoResContainer* FindHandleContainer(Handle) override { return nullptr; }
  Handle ContainerGetResource(CPseudoResContainer*, ResType t, int16_t id, int16_t* e) override {
    auto it = stored.find({t, id});
    if (it == stored.end()) {
      *e = -5;
      return nullptr;
    }
    Handle h = NewHandle(Size(it->second.size()));
    std::memcpy(*h, it->second.data(), it->second.size());
    cached[{t, id}] = h;
    return h;
  }
  int16_t ContainerAddResource(CPseudoResContainer*, Handle h, ResType t, int16_t id, ConstStr255Param,
                               int16_t) override {
    if (refuseAdd) return -1;
    stored[{t, id}] = std::string(*h, size_t(GetHandleSize(h)));
    cached[{t, id}] = h;
    return 0;
  }
  void ContainerReleaseResource(CPseudoResContainer*, Handle h) override {
    for (auto it = cached.begin(); it != cached.end(); ++it)
      if (it->second == h) {
        DisposeHandle(h);
        cached.erase(it);
        ++released;
        return;
      }
  }
  int16_t ContainerDetachResource(CPseudoResContainer*, Handle) override { return -1; }
  bool IsCurrentDatabaseReadOnly() override { return false; }
  int16_t ContainerUniqueID(CPseudoResContainer*, ResType t, int16_t* e) override {
    *e = 0;
    int16_t id = 1;
    while (stored.count({t, id}) != 0) ++id;
    return id;
  }
  int16_t ContainerWriteResource(CPseudoResContainer*, Handle h) override {
    for (auto& [key, c] : cached)
      if (c == h) {
        stored[key] = std::string(*h, size_t(GetHandleSize(h)));
        return 0;
      }
    return -5;
  }
  int16_t ContainerRemoveResource(CPseudoResContainer*, ResType t, int16_t id) override {
    return stored.erase({t, id}) != 0 ? int16_t(0) : int16_t(-5);
  }

  std::map<std::pair<ResType, int16_t>, std::string> stored;
  std::map<std::pair<ResType, int16_t>, Handle> cached;
  bool open = true;
  bool refuseAdd = false;
  int released = 0;
};

Handle FormBytes(const std::string& bytes) {
  Handle h = NewHandle(Size(bytes.size()));
  std::memcpy(*h, bytes.data(), bytes.size());
  return h;
}

// Records the arrays the helpers store.
class ArrayRuntime : public oldmosa::IDialogContextRuntime {
 public:
  oldmosa::VDialogContext* NewDialogContext(WindowRef) override { return new oldmosa::VDialogContext(); }
  void SetDialogTextVariable(oldmosa::VDialogContext*, const char*, const VString&) override {}
  void SetDialogStringVariable(oldmosa::VDialogContext*, const char*, const uint8_t*) override {}
  void GetDialogStringVariable(oldmosa::VDialogContext*, const char*, uint8_t* t) override { t[0] = 0; }
  bool OpenDialogWindow(oldmosa::VDialogContext*, const char*) override { return false; }
  bool RunModalDialogStep(oldmosa::VDialogContext*, uint8_t*, int16_t*) override { return true; }
  void DisposeDialogContext(oldmosa::VDialogContext* c) override { delete c; }
  void SetDialogTextArray(oldmosa::VDialogContext*, const char* name, const std::vector<VString>& e) override {
    auto& out = texts[name];
    out.clear();
    for (const VString& s : e) out.push_back(s.ToUTF8());
  }
  void SetDialogTextArraySelection(oldmosa::VDialogContext*, const char* name, int32_t selected) override {
    selections[name] = selected;
  }
  std::map<std::string, std::vector<std::string>> texts;
  std::map<std::string, int32_t> selections;
};

class DialogHelpersTest : public TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    SetDialogStructure(&structure_);
    oldmosa::SetStructureProvider(&structure_);
    oldmosa::SetDialogContextRuntime(&runtime_);
    context_ = runtime_.NewDialogContext(nullptr);
  }
  void TearDown() override {
    runtime_.DisposeDialogContext(context_);
    oldmosa::SetDialogContextRuntime(nullptr);
    oldmosa::SetStructureProvider(nullptr);
    SetDialogStructure(nullptr);
    TempFolderTest::TearDown();
  }
  static std::vector<std::string> Texts(const oldmosa::VTree& tree) {
    std::vector<std::string> out;
    for (int32_t i = 1; i <= tree.CountItems(); ++i) out.push_back(tree.GetItem(i)->GetText().ToUTF8());
    return out;
  }
  FakeStructure structure_;
  ArrayRuntime runtime_;
  oldmosa::VDialogContext* context_ = nullptr;
};

TEST_F(DialogHelpersTest, ListVariables) {
  FillStringListVariable(context_, "vList", 2);
  EXPECT_EQ(runtime_.texts["vList"], (std::vector<std::string>{"STR# 868,1", "STR# 868,2", "STR# 868,3"}));
  EXPECT_EQ(runtime_.selections["vList"], 2);

  struct Case {
    int16_t kind;
    const char* defaultForm;
    std::vector<std::string> names;
    int32_t selected;
  } cases[] = {{1, "Entry", {"Input", "Both", "Entry"}, 3},
               {2, "List", {"List", "Both"}, 1},
               {1, "Hidden", {"Input", "Both", "Entry"}, 1}};  // not listed: the first
  for (const Case& c : cases) {
    EXPECT_EQ(FillFormListVariable(context_, "vForms", &structure_.customers, c.kind, VString(c.defaultForm)),
              int32_t(c.names.size()));
    EXPECT_EQ(runtime_.texts["vForms"], c.names) << c.kind;
    EXPECT_EQ(runtime_.selections["vForms"], c.selected) << c.defaultForm;
  }

  // No picture in the range: an empty array, nothing selected.
  std::vector<int16_t> ids;
  FillPictureListVariable(context_, "vPictures", ids, 660);
  EXPECT_TRUE(runtime_.texts["vPictures"].empty());
  EXPECT_EQ(runtime_.selections["vPictures"], 0);
  // Two pictures in a resource file: their names and ids, the given one selected.
  ResFileRefNum file = CreateResourceFile(u"pictures.rsrc");
  UseResFile(file);
  for (int16_t id : {655, 700, 660}) {
    Handle h = NewHandle(4);
    std::string name = "Picture " + std::to_string(id);
    Str255 pascal;
    pascal[0] = uint8_t(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());
    AddResource(h, MacFourCC("PICT"), id, pascal);
  }
  FillPictureListVariable(context_, "vPictures", ids, 660);
  CloseResFile(file);
  EXPECT_EQ(runtime_.texts["vPictures"], (std::vector<std::string>{"Picture 655", "Picture 660"}));
  EXPECT_EQ(ids, (std::vector<int16_t>{655, 660}));
  EXPECT_EQ(runtime_.selections["vPictures"], 2);
}

TEST_F(DialogHelpersTest, DragsMenusAndTables) {
  class Plain : public ADialZk {
   public:
    Plain() : ADialZk("areyousur") {}
  } dialog;
  struct Case {
    DialogDragEvent drag;
    int32_t kind;
    bool accepted;
    int32_t position;  // 0: unchanged
  } cases[] = {
      {{"lSource", 0, 0, nullptr, false}, 13, true, -1},
      {{"lOther", 0, 0, nullptr, false}, 13, false, 0},
      {{nullptr, 0, 0, "lTarget", true}, 16, true, 0},
      {{nullptr, 0, 0, "lTarget", false}, 16, false, 0},  // from another dialog
      {{nullptr, 0, 0, "bOK", true}, 16, false, 0},
      {{"lTarget", 3, 8, nullptr, false}, 4, true, -2},
      {{"lTarget", 5, 127, nullptr, false}, 17, true, -2},
      {{"lTarget", 5, 9, nullptr, false}, 17, false, 0},
      {{"lSource", 3, 8, nullptr, false}, 4, false, 0},
  };
  for (const Case& c : cases) {
    int32_t position = 0;
    bool accepted = !c.accepted;
    EXPECT_EQ(AcceptDialogDrag(dialog, c.drag, c.kind, "lSource", "lTarget", &position, &accepted), c.accepted)
        << c.kind;
    EXPECT_EQ(accepted, c.accepted);
    EXPECT_EQ(position, c.position);
  }

  std::unique_ptr<mosa::VMenu> menu(BuildCommandThemeMenu());
  ASSERT_EQ(menu->CountItems(), 2);
  EXPECT_EQ(menu->GetItemText(0).ToUTF8(), "Arrays");
  ASSERT_NE(menu->GetSubMenu(0), nullptr);
  ASSERT_EQ(menu->GetSubMenu(0)->CountItems(), 2);
  EXPECT_EQ(menu->GetSubMenu(0)->GetItemText(1).ToUTF8(), "Size of array");
  EXPECT_EQ(menu->GetSubMenu(0)->GetItemValue(1)->GetLong(), 274);

  EXPECT_EQ(GetRootTableProxy(&structure_.lines), &structure_.customers);
  EXPECT_EQ(GetRootTableProxy(&structure_.invoices), &structure_.invoices);
  structure_.open = false;
  EXPECT_EQ(GetRootTableProxy(&structure_.lines), nullptr);  // no database
  structure_.open = true;

  // Fields of Lines (3) and Invoices (2) that lead to Customers: Invoices' field 1 from both.
  std::vector<int16_t> ids{42};
  CollectRelationFields({{3u << 16 | 1, 1u << 16 | 1}, {2u << 16 | 1}}, &structure_.customers, ids);
  EXPECT_EQ(ids, (std::vector<int16_t>{2, 1}));

  oldmosa::VArrayString names;
  std::vector<int32_t> numbers;
  EXPECT_EQ(FillSubtableAndRelatedNames(names, &structure_.customers, numbers), 2);
  EXPECT_EQ(numbers, (std::vector<int32_t>{4, -2}));
  oldmosa::VText second;
  names.GetString(second, nullptr, 2);
  VString text;
  oldmosa::VStringFromClassicText(second, text);
  EXPECT_EQ(text.ToUTF8(), "[Invoices]");

  auto* extra = new mosa::VValueBag();
  extra->SetCData(VString("notes"));
  extra->SetBool("visible", true);
  EXPECT_TRUE(GetExtraPropertyText(extra, text));
  EXPECT_EQ(text.ToUTF8(), "notes");
  EXPECT_TRUE(GetExtraPropertyBoolean(extra, "visible"));
  EXPECT_FALSE(GetExtraPropertyBoolean(extra, "missing"));
  EXPECT_FALSE(GetExtraPropertyText(nullptr, text));
  extra->Release();

  AFieldDescArray fields;
  fields.Append(2, 1);
  fields.Append(1, 7);
  fields.Append(1, 3);
  fields.Sort();
  int16_t field = 0;
  EXPECT_EQ(fields.GetAt(1, &field), 1);
  EXPECT_EQ(field, 3);
  EXPECT_EQ(fields.GetAt(3, &field), 2);
  EXPECT_EQ(GetFieldDescAt({fields}, 1, 2, &field), 1);
  EXPECT_EQ(field, 7);
  EXPECT_EQ(GetFieldDescAt({fields}, 2, 1, &field), 0);
}

TEST_F(DialogHelpersTest, FieldTrees) {
  struct Case {
    int32_t flags;
    std::vector<std::string> texts;
  } cases[] = {
      {0, {"Name", "Photo", "Data", "[Lines]", "City", "Secret"}},
      {kFieldTreeSort, {"[Lines]", "City", "Data", "Name", "Photo", "Secret"}},
      {kFieldTreeNoTexts | kFieldTreeNoPictures | kFieldTreeNoBlobs | kFieldTreeNoSubtables, {"City", "Secret"}},
      {kFieldTreeVirtual, {"Name", "Photo", "Data", "vLines", "City"}},  // the hidden field is left out
  };
  for (const Case& c : cases) {
    auto* tree = new oldmosa::VTree(nullptr);
    FillFieldTree(&structure_.customers, c.flags, *tree);
    EXPECT_EQ(Texts(*tree), c.texts) << c.flags;
    tree->Release();
  }
  auto* tree = new oldmosa::VTree(nullptr);
  FillFieldTree(&structure_.customers, 0, *tree);
  oldmosa::VTreeItem* name = tree->GetItem(1);
  uint32_t color = 9;
  name->GetColor(color);
  EXPECT_EQ(color, 1u);  // indexed
  EXPECT_EQ(name->GetID(), 1);
  EXPECT_EQ(name->GetAuxValue(), 1);
  EXPECT_EQ(name->GetIconID(), 100 + kDialogFieldText);
  oldmosa::VTreeItem* lines = tree->GetItem(4);
  lines->GetColor(color);
  EXPECT_EQ(color, 2u);
  ASSERT_NE(lines->GetSubTree(), nullptr);
  EXPECT_EQ(Texts(*lines->GetSubTree()), (std::vector<std::string>{"Qty", "Invoice"}));

  // Moving items of a chooser's list.
  EXPECT_FALSE(MoveTreeItem(*tree, 1, 3));
  EXPECT_EQ(Texts(*tree), (std::vector<std::string>{"Photo", "Data", "Name", "[Lines]", "City", "Secret"}));
  EXPECT_TRUE(MoveTreeItem(*tree, 1, -2));
  EXPECT_EQ(Texts(*tree).back(), "Photo");
  EXPECT_FALSE(MoveTreeItem(*tree, 1, 9));  // beyond the list: removed
  EXPECT_EQ(tree->CountItems(), 5);
  oldmosa::VTreeItem* previous = nullptr;
  oldmosa::VTreeItem* first = nullptr;
  GetNeighbourItems(tree->GetItem(2), &previous, &first);
  EXPECT_EQ(previous, tree->GetItem(1));
  EXPECT_EQ(first, tree->GetItem(1));
  GetNeighbourItems(tree->GetItem(1), &previous, &first);
  EXPECT_EQ(previous, nullptr);

  // The tables list: listed tables only, bracketed, with their fields below.
  FillTableFieldTree(nullptr, 3, kFieldTreeSort, *tree);
  EXPECT_EQ(Texts(*tree), std::vector<std::string>{"[Customers]"});
  FillTableFieldTree(&structure_.invoices, 1, 0, *tree);
  EXPECT_EQ(Texts(*tree), std::vector<std::string>{"Customer"});
  tree->Release();
}

}  // namespace

TEST_F(DialogHelpersTest, GeneratedFormsAreStoredAsPseudoResources) {
  const ResType form = MacFourCC("FOZk"), layout = MacFourCC("LAYc");
  FakeResources resources;
  oldmosa::SetPseudoResourceHost(&resources);
  resources.stored[{form, 1}] = "old form";
  resources.stored[{layout, 1}] = "layout";
  resources.stored[{layout, 2}] = "layout of the next";

  // A new form: the next free id, appended to the table's list; its layout cache goes.
  int16_t id = 0;
  EXPECT_TRUE(SaveGeneratedForm(&structure_.customers, VString("Generated"), FormBytes("new form"), &id));
  EXPECT_EQ(id, 2);
  ASSERT_EQ(structure_.appended.size(), 1u);
  EXPECT_EQ(structure_.appended[0], std::make_pair(int16_t(2), std::string("Generated")));
  EXPECT_EQ((resources.stored[{form, 2}]), "new form");
  EXPECT_EQ(resources.stored.count(std::make_pair(layout, int16_t(2))), 0u);
  EXPECT_TRUE(resources.cached.empty());  // the stored handle was released

  // An existing id: resized and filled in place, nothing appended.
  id = 1;
  EXPECT_TRUE(SaveGeneratedForm(nullptr, VString("Project"), FormBytes("a longer replacement"), &id));
  EXPECT_EQ(id, 1);
  EXPECT_EQ((resources.stored[{form, 1}]), "a longer replacement");
  EXPECT_EQ(resources.stored.count(std::make_pair(layout, int16_t(1))), 0u);
  EXPECT_EQ(structure_.appended.size(), 1u);
  EXPECT_TRUE(resources.cached.empty());

  // Failures answer false and take the handle over all the same (leaks show under the
  // sanitizers): no form list, an unknown id, a refused append, a refused add, no container.
  struct Case {
    const char* what;
    const VDBZkTableProxy* table;
    int16_t id;
    bool refuseAppend, refuseAdd, open;
  };
  const Case cases[] = {
      {"no form list", &structure_.invoices, 0, false, false, true},
      {"missing resource", &structure_.customers, 9, false, false, true},
      {"refused append", &structure_.customers, 0, true, false, true},
      {"refused add", &structure_.customers, 0, false, true, true},
      {"no container", &structure_.customers, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    structure_.refuseAppend = c.refuseAppend;
    resources.refuseAdd = c.refuseAdd;
    resources.open = c.open;
    const size_t before = resources.stored.size();
    int16_t caseID = c.id;
    EXPECT_FALSE(SaveGeneratedForm(c.table, VString("F"), FormBytes("bytes"), &caseID));
    EXPECT_EQ(caseID, c.id);
    EXPECT_EQ(resources.stored.size(), before);
    EXPECT_TRUE(resources.cached.empty());
  }
  oldmosa::SetPseudoResourceHost(nullptr);
}
