// Variable designations written as text.
#include <string>

#include "language/values/VariableDesignation.h"
#include "language/values/tests/ValuesTestSupport.h"

namespace {

// Writes what the parser asked for into the record; can refuse.
class RecordingContext : public ILanguageValueContext {
 public:
  bool MakeVariableReference(uint8_t scope, const uint8_t* name, int32_t element, PointerRecord& out) override {
    ++calls;
    if (refuse) return false;
    out.SetPointerKind(1);
    out.SetScope(scope);
    out.SetName(name);
    out.SetElementIndex(element);
    return true;
  }
  int calls = 0;
  bool refuse = false;
};

std::string NameOf(const PointerRecord& r) { return std::string(reinterpret_cast<const char*>(r.Name() + 1), r.Name()[0]); }

PointerRecord Filled() {
  PointerRecord r;
  std::memset(r.bytes, 0x5A, sizeof r.bytes);
  return r;
}

bool Cleared(const PointerRecord& r) {
  for (int i = 0; i < 7; ++i)
    if (r.bytes[i] != 0) return false;
  return true;
}

class VariableDesignationTest : public values_test::ValuesTest {};

TEST_F(VariableDesignationTest, ScopesNamesAndElements) {
  struct Case {
    std::u16string text;
    uint8_t scope;
    std::string name;
    int32_t element;
  } cases[] = {
      {u"<>total", 2, "total", -1}, {u"\u25CAtotal", 2, "total", -1}, {u"$i", 0, "i", -1},
      {u"count{3}", 1, "count", 3}, {u"count{}", 1, "count", 0},     {u"$a{12}", 0, "a", 12},
  };
  for (const Case& c : cases) {
    RecordingContext context;
    PointerRecord r = Filled();
    EXPECT_EQ(ParseVariableDesignation(context, c.text, r), 0);
    EXPECT_EQ(r.Scope(), c.scope);
    EXPECT_EQ(NameOf(r), c.name);
    EXPECT_EQ(r.ElementIndex(), c.element);
  }
}

TEST_F(VariableDesignationTest, MalformedIndexAnswers77WithTheRecordCleared) {
  for (std::u16string text : {u"count{3", u"count{3a}", u"count{x}", u"count{", u"count{99999999999}"}) {
    RecordingContext context;
    PointerRecord r = Filled();
    EXPECT_EQ(ParseVariableDesignation(context, text, r), kDesignationBadIndex);
    EXPECT_TRUE(Cleared(r));
    EXPECT_EQ(context.calls, 0);
  }
}

TEST_F(VariableDesignationTest, EmptyNameOrRefusalClearsTheRecord) {
  RecordingContext context;
  PointerRecord r = Filled();
  EXPECT_EQ(ParseVariableDesignation(context, u"$", r), 0);
  EXPECT_TRUE(Cleared(r));
  EXPECT_EQ(context.calls, 0);
  context.refuse = true;
  r = Filled();
  EXPECT_EQ(ParseVariableDesignation(context, u"x", r), 0);
  EXPECT_TRUE(Cleared(r));
}

TEST_F(VariableDesignationTest, NonAsciiNamesGoThroughTheCodePage) {
  RecordingContext context;
  PointerRecord r = Filled();
  EXPECT_EQ(ParseVariableDesignation(context, u"caf\u00E9{2}", r), 0);
  ASSERT_EQ(r.Name()[0], 4);
  EXPECT_EQ(r.Name()[4], 0x8E);  // e acute in the Mac code page
  EXPECT_EQ(r.ElementIndex(), 2);
}

}  // namespace
