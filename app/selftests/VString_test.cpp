// Built-in suite of the framework string: placeholders, splitting, equality and ordering, buffer
// sharing, trimming, Like patterns, prefixes, suffixes, search, exchange and substrings.
#include <cppunit/TestFixture.h>
#include <cppunit/extensions/HelperMacros.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "app/selftests/SelfTestFrame.h"
#include "platform/mosa/core/VString.h"
#include "platform/mosa/core/VValueBag.h"

using mosa::CR_BIGGER;
using mosa::CR_EQUAL;
using mosa::CR_SMALLER;

extern const int kStringSuiteLinked = 1;

namespace {

// A format character that comparisons pass over.
constexpr char16_t kIgnorable = 0x0602;

// 768 characters: 112 words, 111 single blanks.
const char* const kFiller =
    "Lorem ipsum dolor sit amet, consectetuer adipiscing elit. malesuada libero, sit amet commo"
    "do magna eros quis urna. Nunc viverra imperdiet enim. Fusce est. Vivamus a tellus. Pellent"
    "esque habitant morbi tristique senectus et netus et malesuada fames ac turpis egestas. Pro"
    "in pharetra nonummy pede. Mauris et orci. Aenean nec lorem. In porttitor. Donec laoreet no"
    "nummy augue. Suspendisse dui purus, scelerisque at, vulputate vitae, pretium mattis, nunc."
    " Mauris eget neque at sem venenatis eleifend. Ut nonummy. Fusce aliquet pede non pede. Sus"
    "pendisse dapibus lorem pellentesque magna. Integer nulla. Donec blandit feugiat ligula. Do"
    "nec hendrerit, felis et imperdiet euismod, purus ipsum pretium metus, in lacinia nulla nis"
    "l eget sapien. Donec ut est malesuada in, neque.";

}  // namespace

class VString_test : public CppUnit::TestFixture {
  CPPUNIT_TEST_SUITE(VString_test);
  CPPUNIT_TEST(test_VStringRefCounting);
  CPPUNIT_TEST(test_VStringEqualString);
  CPPUNIT_TEST(test_VStringCompareString);
  CPPUNIT_TEST(test_VStringBeginsWithString);
  CPPUNIT_TEST(test_VStringPattern);
  CPPUNIT_TEST(test_VStringRemoveWhiteSpaces);
  CPPUNIT_TEST(test_VStringFormatSimple);
  CPPUNIT_TEST(test_VStringFormat3Elements);
  CPPUNIT_TEST(test_VStringFormat1CurlyBracketTrap);
  CPPUNIT_TEST(test_VStringFormatComplexCurlyBracketsTrap);
  CPPUNIT_TEST(test_VStringFormatEmptyCurlyBrackets);
  CPPUNIT_TEST(test_VStringFormatUnknownKeys);
  CPPUNIT_TEST(test_VStringFormatEmptyValue);
  CPPUNIT_TEST(test_VStringFormatEscapeCharacters);
  CPPUNIT_TEST(test_VStringFormatValueWithCurlyBrackets);
  CPPUNIT_TEST(test_VStringSplitSimple);
  CPPUNIT_TEST(test_VStringSplitNoDivider);
  CPPUNIT_TEST(test_VStringSplitDividersOnly);
  CPPUNIT_TEST(test_VStringSplit1CharacterProblem);
  CPPUNIT_TEST(test_VStringSplitCaseSensitive);
  CPPUNIT_TEST(test_VStringSplitEnds);
  CPPUNIT_TEST(test_VStringSplitEmptyStrings);
  CPPUNIT_TEST(test_SubString11);
  CPPUNIT_TEST_SUITE_END();

public:
  void setUp() override {
    valueBag = new mosa::VValueBag;
    valueBag->SetString("key1", mosa::VString("value1"));
    valueBag->SetString("key2", mosa::VString("value2"));
    valueBag->SetString("key3", mosa::VString("value3"));
    valueBag->SetString("keyValueWithCurlyBracket", mosa::VString("{valueWith{Curly{Brackets}{{"));
    valueBag->SetString("keyEmptyValue", mosa::VString(""));
    oneCharacterString = new mosa::VString("a");
    twoCharacterString = new mosa::VString("op");
    threeCharacterString = new mosa::VString("xyz");
    mediumSizedString = new mosa::VString("mediumSizedString");
    largeStringWithWhiteSpaces = new mosa::VString(kFiller);
  }

  void tearDown() override {
    if (valueBag != nullptr) valueBag->Release();
    delete oneCharacterString;
    delete twoCharacterString;
    delete threeCharacterString;
    delete mediumSizedString;
    delete largeStringWithWhiteSpaces;
    valueBag = nullptr;
    oneCharacterString = twoCharacterString = threeCharacterString = nullptr;
    mediumSizedString = largeStringWithWhiteSpaces = nullptr;
  }

  // ---- Buffer sharing, equality, ordering, trimming, substrings

  void test_VStringRefCounting() {
    mosa::VString a("coucou me revoilou!");
    mosa::VString b(a);
    CPPUNIT_ASSERT( a.EqualToString( b, true));
    b.Clear();
    CPPUNIT_ASSERT( b.IsEmpty() && a.EqualToString( CVSTR( "coucou me revoilou!"), true));
    b.FromString(a);
    CPPUNIT_ASSERT( a.EqualToString( b, true));
    std::optional<mosa::VString> held;
    mosa::VString& c = held.emplace();
    c.FromString(a);
    CPPUNIT_ASSERT( a.EqualToString( c, true));
    CPPUNIT_ASSERT( a.GetCPointer() == b.GetCPointer());
    CPPUNIT_ASSERT( a.GetCPointer() == c.GetCPointer());
    held.reset();  // releases c
    CPPUNIT_ASSERT( a.EqualToString( b, true));
  }

  void test_VStringEqualString() {
    mosa::VString a("coucou");
    CPPUNIT_ASSERT( a.EqualToUSASCIICString( "coucou"));
    CPPUNIT_ASSERT( !a.EqualToUSASCIICString( "coucoua"));
    CPPUNIT_ASSERT( !a.EqualToUSASCIICString( "couco"));
    CPPUNIT_ASSERT( !a.EqualToUSASCIICString( "couCou"));
    CPPUNIT_ASSERT( !a.EqualToUSASCIICString( "coucoù"));
    CPPUNIT_ASSERT( !a.EqualToUSASCIICString( "c"));
    CPPUNIT_ASSERT( !a.EqualToUSASCIICString( ""));
    mosa::VString b("");
    CPPUNIT_ASSERT( !b.EqualToUSASCIICString( "coucou"));
    CPPUNIT_ASSERT( b.EqualToUSASCIICString( ""));

    a.SetFromCString("a");
    CPPUNIT_ASSERT( a.EqualToString( CVSTR( "a"), true));
    CPPUNIT_ASSERT( !a.EqualToString( CVSTR( ""), true));
    CPPUNIT_ASSERT( !a.EqualToString( CVSTR( "aa"), true));
    CPPUNIT_ASSERT( !a.EqualToString( CVSTR( "A"), true));
    CPPUNIT_ASSERT( a.EqualToString( CVSTR( "A"), false));
    CPPUNIT_ASSERT( !a.EqualToString( CVSTR( "b"), false));
    CPPUNIT_ASSERT( !a.EqualToString( CVSTR( "aa"), false));
    CPPUNIT_ASSERT( !a.EqualToString( CVSTR( ""), false));
    a.SetFromCString("a");
    a.AppendUniChar(kIgnorable);
    CPPUNIT_ASSERT( a.EqualToString( CVSTR( "a"), true));
    CPPUNIT_ASSERT( a.EqualToString( CVSTR( "a"), false));
    a.FromUniChar(kIgnorable);
    a.AppendUniChar('a');
    CPPUNIT_ASSERT( a.EqualToString( CVSTR( "a"), true));
    CPPUNIT_ASSERT( a.EqualToString( CVSTR( "a"), false));
  }

  void test_VStringCompareString() {
    mosa::VString a("b");
    mosa::VString b("");
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "b"), true) == CR_EQUAL);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "a"), true) == CR_BIGGER);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "c"), true) == CR_SMALLER);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "b"), false) == CR_EQUAL);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "a"), false) == CR_BIGGER);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "c"), false) == CR_SMALLER);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "B"), false) == CR_EQUAL);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "B"), true) != CR_EQUAL);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "A"), false) == CR_BIGGER);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "C"), false) == CR_SMALLER);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( ""), false) == CR_BIGGER);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( ""), true) == CR_BIGGER);
    CPPUNIT_ASSERT( b.CompareToString( CVSTR( ""), false) == CR_EQUAL);
    CPPUNIT_ASSERT( b.CompareToString( CVSTR( ""), true) == CR_EQUAL);
    a.SetFromCString("a");
    a.AppendUniChar(kIgnorable);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "a"), true) == CR_EQUAL);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "a"), false) == CR_EQUAL);
    a.FromUniChar(kIgnorable);
    a.AppendUniChar('a');
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "a"), true) == CR_EQUAL);
    CPPUNIT_ASSERT( a.CompareToString( CVSTR( "a"), false) == CR_EQUAL);
  }

  void test_VStringRemoveWhiteSpaces() {
    mosa::VString s;
    int32_t leading = 42;
    int32_t trailing = 42;
    s.RemoveWhiteSpaces(true, true, &leading, &trailing);
    CPPUNIT_ASSERT( s.IsEmpty());
    CPPUNIT_ASSERT( leading == 0 && trailing == 0);
    s.SetFromCString("hello");
    s.RemoveWhiteSpaces(true, true, &leading, &trailing);
    CPPUNIT_ASSERT( s.EqualToString( "hello", true));
    CPPUNIT_ASSERT( leading == 0 && trailing == 0);
    s.SetFromCString(" hello ");
    s.RemoveWhiteSpaces(true, true, &leading, &trailing);
    CPPUNIT_ASSERT( s.EqualToString( "hello", true));
    CPPUNIT_ASSERT( leading == 1 && trailing == 1);
    s.SetFromCString("\t \thel lo  \t");
    s.RemoveWhiteSpaces(true, true, &leading, &trailing);
    CPPUNIT_ASSERT( s.EqualToString( "hel lo", true));
    CPPUNIT_ASSERT( leading == 3 && trailing == 3);
    s.SetFromCString("\t \thel lo  \t ");
    s.RemoveWhiteSpaces(true, true, nullptr, nullptr);
    CPPUNIT_ASSERT( s.EqualToString( "hel lo", true));
    s.SetFromCString("\t \thel lo  \t");
    s.RemoveWhiteSpaces(false, false, &leading, &trailing);
    CPPUNIT_ASSERT( s.EqualToString( "\t \thel lo  \t", true));
  }

  void test_SubString11() {
    oneCharacterString->SubString(1, 1);
    twoCharacterString->SubString(1, 1);
    threeCharacterString->SubString(1, 1);
    mediumSizedString->SubString(1, 1);
    largeStringWithWhiteSpaces->SubString(1, 1);
    CPPUNIT_ASSERT( *oneCharacterString == L"a");
    CPPUNIT_ASSERT( *twoCharacterString == L"o");
    CPPUNIT_ASSERT( *threeCharacterString == L"x");
    CPPUNIT_ASSERT( *mediumSizedString == L"m");
    CPPUNIT_ASSERT( *largeStringWithWhiteSpaces == L"L");
  }

  // ---- Prefix, suffix, search and exchange

  void test_VStringBeginsWithString() {
    mosa::VString z;
    CPPUNIT_ASSERT( z.BeginsWith( CVSTR( ""), true));
    CPPUNIT_ASSERT( z.BeginsWith( CVSTR( ""), false));
    CPPUNIT_ASSERT( !z.BeginsWith( CVSTR( "zooropa"), true));
    CPPUNIT_ASSERT( !z.BeginsWith( CVSTR( "zooropa"), false));
    mosa::VString a("hello world");
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( ""), true));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( ""), false));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "h"), true));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "h"), false));
    CPPUNIT_ASSERT( !a.BeginsWith( CVSTR( "H"), true));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "H"), false));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "hello"), true));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "hello"), false));
    CPPUNIT_ASSERT( !a.BeginsWith( CVSTR( "HELLO"), true));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "HELLO"), false));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "hello world"), true));
    CPPUNIT_ASSERT( a.BeginsWith( CVSTR( "hello world"), false));
    CPPUNIT_ASSERT( !a.BeginsWith( CVSTR( "hello worlds"), true));
    CPPUNIT_ASSERT( !a.BeginsWith( CVSTR( "hello worlds"), false));
    mosa::VString ai("hello");
    ai.AppendUniChar(kIgnorable);
    CPPUNIT_ASSERT( a.BeginsWith( ai, false));
    ai.FromUniChar(kIgnorable);
    ai.AppendCString("hello");
    CPPUNIT_ASSERT( a.BeginsWith( ai, false));

    CPPUNIT_ASSERT( z.EndsWith( CVSTR( ""), true));
    CPPUNIT_ASSERT( z.EndsWith( CVSTR( ""), false));
    CPPUNIT_ASSERT( !z.EndsWith( CVSTR( "zooropa"), true));
    CPPUNIT_ASSERT( !z.EndsWith( CVSTR( "zooropa"), false));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( ""), true));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( ""), false));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "d"), true));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "d"), false));
    CPPUNIT_ASSERT( !a.EndsWith( CVSTR( "D"), true));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "D"), false));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "world"), true));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "world"), false));
    CPPUNIT_ASSERT( !a.EndsWith( CVSTR( "WORLD"), true));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "WORLD"), false));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "hello world"), true));
    CPPUNIT_ASSERT( a.EndsWith( CVSTR( "hello world"), false));
    CPPUNIT_ASSERT( !a.EndsWith( CVSTR( "hello worlds"), true));
    CPPUNIT_ASSERT( !a.EndsWith( CVSTR( "hello worlds"), false));
    ai.SetFromCString("world");
    ai.AppendUniChar(kIgnorable);
    CPPUNIT_ASSERT( a.EndsWith( ai, false));
    ai.FromUniChar(kIgnorable);
    ai.AppendCString("world");
    CPPUNIT_ASSERT( a.EndsWith( ai, false));

    CPPUNIT_ASSERT( a.Find( CVSTR( ""), 1, true) == 1);
    CPPUNIT_ASSERT( a.Find( CVSTR( ""), 1, false));
    CPPUNIT_ASSERT( a.Find( CVSTR( "h"), 1, true) == 1);
    CPPUNIT_ASSERT( a.Find( CVSTR( "h"), 1, false) == 1);
    CPPUNIT_ASSERT( a.Find( CVSTR( "H"), 1, true) == 0);
    CPPUNIT_ASSERT( a.Find( CVSTR( "H"), 1, false) == 1);
    CPPUNIT_ASSERT( a.Find( CVSTR( "hello"), 1, true) == 1);
    CPPUNIT_ASSERT( a.Find( CVSTR( "hello"), 1, false) == 1);
    CPPUNIT_ASSERT( a.Find( CVSTR( "HELLO"), 1, true) == 0);
    CPPUNIT_ASSERT( a.Find( CVSTR( "HELLO"), 1, false) == 1);
    CPPUNIT_ASSERT( a.Find( CVSTR( "d"), 1, true) == 11);
    CPPUNIT_ASSERT( a.Find( CVSTR( "d"), 1, false) == 11);
    CPPUNIT_ASSERT( a.Find( CVSTR( "D"), 1, true) == 0);
    CPPUNIT_ASSERT( a.Find( CVSTR( "D"), 1, false) == 11);
    CPPUNIT_ASSERT( a.Find( CVSTR( "world"), 1, true) == 7);
    CPPUNIT_ASSERT( a.Find( CVSTR( "world"), 1, false) == 7);
    CPPUNIT_ASSERT( a.Find( CVSTR( "WORLD"), 1, true) == 0);
    CPPUNIT_ASSERT( a.Find( CVSTR( "WORLD"), 1, false) == 7);
    ai.SetFromCString("w");
    ai.AppendUniChar(kIgnorable);
    CPPUNIT_ASSERT( a.Find( ai, 1, false) == 7);
    ai.FromUniChar(kIgnorable);
    ai.AppendUniChar('w');
    CPPUNIT_ASSERT( a.Find( ai, 1, false) == 7);

    mosa::VString b("my brothers is more intelligent than my sisters");
    b.Exchange(CVSTR("brothers"), CVSTR("sister"), 1, 10, false, nullptr);
    b.Exchange(CVSTR("sisters"), CVSTR("brother"), 1, 10, false, nullptr);
    CPPUNIT_ASSERT( b.EqualToString( CVSTR( "my SISTER is more intelligent than my BROTHER"), false));
    b.Exchange(CVSTR("r"), CVSTR("__"), 9, 2, false, nullptr);
    CPPUNIT_ASSERT( b.EqualToString( CVSTR( "my siste__ is mo__e intelligent than my brother"), true));
    b.Exchange(CVSTR("m"), CVSTR("!"), 1, 999, false, nullptr);
    CPPUNIT_ASSERT( b.EqualToString( CVSTR( "!y siste__ is !o__e intelligent than !y brother"), true));
    b.Exchange(CVSTR("r"), CVSTR(""), b.GetLength(), 999, false, nullptr);
    CPPUNIT_ASSERT( b.EqualToString( CVSTR( "!y siste__ is !o__e intelligent than !y brothe"), true));
    b.Exchange(CVSTR("!y siste__ is !o__e intelligent than !y brothe"), CVSTR("plop"), 1, 999, false, nullptr);
    CPPUNIT_ASSERT( b.EqualToString( CVSTR( "plop"), true));
  }

  // ---- Like patterns

  void test_VStringPattern() {
    mosa::VString a("");
    mosa::VString b("truc bidule");
    CPPUNIT_ASSERT( a.EqualToString_Like( CVSTR( ""), false));
    CPPUNIT_ASSERT( a.EqualToString_Like( CVSTR( ""), true));
    CPPUNIT_ASSERT( a.EqualToString_Like( CVSTR( "@"), false));
    CPPUNIT_ASSERT( a.EqualToString_Like( CVSTR( "@@"), false));
    CPPUNIT_ASSERT( a.EqualToString_Like( CVSTR( "@"), true));
    CPPUNIT_ASSERT( a.EqualToString_Like( CVSTR( "@@"), true));

    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "truc bidule"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "truc bidule@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "truc bidulE@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "T@"), false));
    CPPUNIT_ASSERT( !b.EqualToString_Like( CVSTR( "truc bidulS@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc bidule"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc bidule@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc @bidule@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@TRUC @BIDULE@"), false));
    CPPUNIT_ASSERT( !b.EqualToString_Like( CVSTR( "@TRUC  @BIDULE@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc@bidule@"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "truc@bidule"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "t@e"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "T@E"), false));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "t@c b@e"), false));

    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "truc bidule"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "truc bidule@"), true));
    CPPUNIT_ASSERT( !b.EqualToString_Like( CVSTR( "truc bidulE@"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "t@"), true));
    CPPUNIT_ASSERT( !b.EqualToString_Like( CVSTR( "truc bidulS@"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc bidule"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc bidule@"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc @bidule@"), true));
    CPPUNIT_ASSERT( !b.EqualToString_Like( CVSTR( "@TRUC @BIDULE@"), true));
    CPPUNIT_ASSERT( !b.EqualToString_Like( CVSTR( "@TRUC  @BIDULE@"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "@truc@bidule@"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "truc@bidule"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "t@e"), true));
    CPPUNIT_ASSERT( !b.EqualToString_Like( CVSTR( "T@E"), true));
    CPPUNIT_ASSERT( b.EqualToString_Like( CVSTR( "t@c b@e"), true));

    CPPUNIT_ASSERT( b.CompareToString_Like( CVSTR( "truc bidulef"), false) == CR_SMALLER);
    CPPUNIT_ASSERT( b.CompareToString_Like( CVSTR( "truc bidul"), false) == CR_BIGGER);
    CPPUNIT_ASSERT( b.CompareToString_Like( CVSTR( "truc bidua@"), false) == CR_BIGGER);
    CPPUNIT_ASSERT( b.CompareToString_Like( CVSTR( "truc bidum@"), false) == CR_SMALLER);
    CPPUNIT_ASSERT( b.CompareToString_Like( CVSTR( "t@c b@d"), false) == CR_SMALLER);
    CPPUNIT_ASSERT( b.CompareToString_Like( CVSTR( "t@c b@f"), false) == CR_SMALLER);
  }

  // ---- Placeholders

  void test_VStringFormatSimple() {
    mosa::VString test("Replace one key : {key1}");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "Replace one key : value1");
  }

  void test_VStringFormat3Elements() {
    mosa::VString test("{key2} Replace three keys : {key1}, {key3}");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "value2 Replace three keys : value1, value3");
  }

  void test_VStringFormat1CurlyBracketTrap() {
    mosa::VString test("One curly bracket trap {: {key1}");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "One curly bracket trap {: value1");
  }

  void test_VStringFormatComplexCurlyBracketsTrap() {
    mosa::VString test("{complex {curly brackets trap : }{key1}{");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "{complex {curly brackets trap : }value1{");
  }

  void test_VStringFormatEmptyCurlyBrackets() {
    mosa::VString test("two joined curly brackets : {}");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "two joined curly brackets : {}");
  }

  void test_VStringFormatUnknownKeys() {
    mosa::VString test("Unknown keys : {unknownKey1}, {unknownKey2}, {key1}, {unknownKey3}, {key2}, {unknownKey4}");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "Unknown keys : , , value1, , value2, ");
  }

  void test_VStringFormatEmptyValue() {
    mosa::VString test("Empty valu{keyEmptyValue}e");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "Empty value");
  }

  void test_VStringFormatEscapeCharacters() {
    mosa::VString test("Escape characters : {{key1}}");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "Escape characters : {{key1}}");
  }

  void test_VStringFormatValueWithCurlyBrackets() {
    mosa::VString test("Value with curly brackets : {keyValueWithCurlyBracket}");
    test.Format(valueBag, true);
    CPPUNIT_ASSERT( test == "Value with curly brackets : {valueWith{Curly{Brackets}{{");
  }

  // ---- Splitting

  void test_VStringSplitSimple() {
    mosa::VString divider("*");
    mosa::VString source("I*hope*this*test*will*pass!");
    std::vector<mosa::VString> result1;
    source.GetSubStrings(divider, result1, false, false);
    CPPUNIT_ASSERT( result1.size() == 6);
    CPPUNIT_ASSERT( result1.at(0) == "I");
    CPPUNIT_ASSERT( result1.at(1) == "hope");
    CPPUNIT_ASSERT( result1.at(2) == "this");
    CPPUNIT_ASSERT( result1.at(3) == "test");
    CPPUNIT_ASSERT( result1.at(4) == "will");
    CPPUNIT_ASSERT( result1.at(5) == "pass!");
    mosa::VString divider2("#&%$:;m");
    mosa::VString source2("I hope#&%$:;mthis test#&%$:;mwill pass!");
    std::vector<mosa::VString> result2;
    source2.GetSubStrings(divider2, result2, false, false);
    CPPUNIT_ASSERT( result2.size() == 3);
    CPPUNIT_ASSERT( result2.at(0) == "I hope");
    CPPUNIT_ASSERT( result2.at(1) == "this test");
    CPPUNIT_ASSERT( result2.at(2) == "will pass!");
  }

  void test_VStringSplitNoDivider() {
    mosa::VString divider("*");
    mosa::VString source("I hope this test will pass!");
    std::vector<mosa::VString> result1;
    source.GetSubStrings(divider, result1, false, false);
    CPPUNIT_ASSERT( result1.size() == 1);
    CPPUNIT_ASSERT( result1.at(0) == "I hope this test will pass!");
  }

  void test_VStringSplitDividersOnly() {
    mosa::VString divider("#&%$:;");
    mosa::VString source("#&%$:;#&%$:;#&%$:;#&%$:;#&%$:;#&%$:;#&%$:;#&%$:;#&%$:;#&%$:;#&%$:;");
    std::vector<mosa::VString> result1;
    source.GetSubStrings(divider, result1, false, false);
    CPPUNIT_ASSERT( result1.size() == 0);
  }

  void test_VStringSplit1CharacterProblem() {
    mosa::VString divider("#&%$:;");
    mosa::VString source("#&%$:;A#&%$:;B#&%$:;C");
    std::vector<mosa::VString> result1;
    source.GetSubStrings(divider, result1, false, false);
    CPPUNIT_ASSERT( result1.size() == 3);
    CPPUNIT_ASSERT( result1.at(0) == "A");
    CPPUNIT_ASSERT( result1.at(1) == "B");
    CPPUNIT_ASSERT( result1.at(2) == "C");
  }

  void test_VStringSplitCaseSensitive() {
    mosa::VString divider("dIv");
    mosa::VString source("dIvI hopedIV this testdIv will pass!div");
    std::vector<mosa::VString> result1;
    source.GetSubStrings(divider, result1, false, false);
    CPPUNIT_ASSERT( result1.size() == 2);
    CPPUNIT_ASSERT( result1.at(0) == "I hopedIV this test");
    CPPUNIT_ASSERT( result1.at(1) == " will pass!div");
  }

  void test_VStringSplitEnds() {
    mosa::VString divider("aaR{p*");
    mosa::VString source("aaR{p*I hopeaaR{p* this test will pass!aaR{p*");
    std::vector<mosa::VString> result1;
    source.GetSubStrings(divider, result1, false, false);
    CPPUNIT_ASSERT( result1.size() == 2);
    CPPUNIT_ASSERT( result1.at(0) == "I hope");
    CPPUNIT_ASSERT( result1.at(1) == " this test will pass!");
  }

  void test_VStringSplitEmptyStrings() {
    mosa::VString divider(";");
    mosa::VString source(";;1;;AZR;;");
    std::vector<mosa::VString> result;
    source.GetSubStrings(divider, result, true, false);
    CPPUNIT_ASSERT( result.size() == 7);
    CPPUNIT_ASSERT( result.at(0) == "");
    CPPUNIT_ASSERT( result.at(1) == "");
    CPPUNIT_ASSERT( result.at(2) == "1");
    CPPUNIT_ASSERT( result.at(3) == "");
    CPPUNIT_ASSERT( result.at(4) == "AZR");
    CPPUNIT_ASSERT( result.at(5) == "");
    CPPUNIT_ASSERT( result.at(6) == "");
  }

private:
  mosa::VValueBag* valueBag = nullptr;
  mosa::VString* oneCharacterString = nullptr;
  mosa::VString* twoCharacterString = nullptr;
  mosa::VString* threeCharacterString = nullptr;
  mosa::VString* mediumSizedString = nullptr;
  mosa::VString* largeStringWithWhiteSpaces = nullptr;
};

CPPUNIT_TEST_SUITE_NAMED_REGISTRATION(VString_test, "VString_test");
