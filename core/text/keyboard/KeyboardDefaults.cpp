// The built-in keyboard settings: one entry per language constant.
#include "core/text/keyboard/KeyboardDefaults.h"

namespace oldmosa {

namespace {

struct Lang { const char* constant; int32_t lcid; };
struct Group {
  const char* layoutName;
  int32_t layoutId;
  int16_t kind;
  const char* inputSourceId;
  std::initializer_list<Lang> langs;
};

const Group kGroups[] = {
    {"U.S.", 0, 1, "com.apple.keylayout.US",
     {{"DC_AFRIKAANS", 1078}, {"DC_ENGLISH_US", 1033}, {"DC_ENGLISH_CANADA", 4105}, {"DC_ENGLISH_NEWZEALAND", 5129},
      {"DC_ENGLISH_EIRE", 6153}, {"DC_ENGLISH_SOUTH_AFRICA", 7177}, {"DC_ENGLISH_JAMAICA", 8201},
      {"DC_ENGLISH_CARIBBEAN", 9225}, {"DC_ENGLISH_BELIZE", 10249}, {"DC_ENGLISH_TRINIDAD", 11273}}},
    {"", 0, 0, "", {{"DC_ALBANIAN", 1052}, {"DC_BASQUE", 1069}, {"DC_CATALAN", 1027}, {"DC_INDONESIAN", 1057}}},
    {"Arabic", -17920, 1, "com.apple.keylayout.Arabic",
     {{"DC_ARABIC_SAUDI_ARABIA", 1025}, {"DC_ARABIC_IRAQ", 2049}, {"DC_ARABIC_EGYPT", 3073},
      {"DC_ARABIC_LIBYA", 4097}, {"DC_ARABIC_ALGERIA", 5121}, {"DC_ARABIC_MOROCCO", 6145},
      {"DC_ARABIC_TUNISIA", 7169}, {"DC_ARABIC_OMAN", 8193}, {"DC_ARABIC_YEMEN", 9217}, {"DC_ARABIC_SYRIA", 10241},
      {"DC_ARABIC_JORDAN", 11265}, {"DC_ARABIC_LEBANON", 12289}, {"DC_ARABIC_KUWAIT", 13313},
      {"DC_ARABIC_UAE", 14337}, {"DC_ARABIC_BAHRAIN", 15361}, {"DC_ARABIC_QATAR", 16385}, {"DC_FARSI", 1065}}},
    {"", 0, 0, "com.apple.keylayout.Byelorussian", {{"DC_BELARUSIAN", 1059}}},
    {"Bulgarian", 19528, 1, "com.apple.keylayout.Bulgarian", {{"DC_BULGARIAN", 1026}}},
    {"TRADITIONAL CHINESE", 16896, 1, "com.apple.inputmethod.TCIM.Cangjie",
     {{"DC_CHINESE_TRADITIONAL", 1028}, {"DC_CHINESE_HONGKONG", 3076}, {"DC_CHINESE_SINGAPORE", 4100}}},
    {"SIMPLIFIED CHINESE", 28672, 1, "com.apple.inputmethod.SCIM.ITABC", {{"DC_CHINESE_SIMPLIFIED", 2052}}},
    {"Croatian", -68, 1, "com.apple.keylayout.Croatian", {{"DC_CROATIAN", 1050}}},
    {"Czech", 30776, 1, "com.apple.keylayout.Czech", {{"DC_CZECH", 1029}}},
    {"Danish", 9, 1, "com.apple.keylayout.Danish", {{"DC_DANISH", 1030}}},
    {"Dutch", 26, 1, "com.apple.keylayout.Dutch", {{"DC_DUTCH", 1043}, {"DC_DUTCH_BELGIAN", 2067}}},
    {"British", 2, 1, "com.apple.keylayout.British", {{"DC_ENGLISH_UK", 2057}}},
    {"Australian", 15, 1, "com.apple.keylayout.Australian", {{"DC_ENGLISH_AUSTRALIA", 3081}}},
    {"Estonian", 30764, 1, "com.apple.keylayout.Estonian", {{"DC_ESTONIAN", 1061}}},
    {"Faroese", -47, 1, "com.apple.keylayout.Faroese", {{"DC_FAEROESE", 1080}}},
    {"Finnish", 17, 1, "com.apple.keylayout.Finnish", {{"DC_FINNISH", 1035}}},
    {"French", 1, 1, "com.apple.keylayout.French",
     {{"DC_FRENCH", 1036}, {"DC_FRENCH_CANADIAN", 3084}, {"DC_FRENCH_LUXEMBOURG", 5132}}},
    {"Belgian", 6, 1, "com.apple.keylayout.Belgian", {{"DC_FRENCH_BELGIAN", 2060}}},
    {"Swiss French", 19, 1, "com.apple.keylayout.SwissFrench", {{"DC_FRENCH_SWISS", 4108}}},
    {"German", 3, 1, "com.apple.keylayout.German",
     {{"DC_GERMAN", 1031}, {"DC_GERMAN_LUXEMBOURG", 4103}, {"DC_GERMAN_LIECHTENSTEIN", 5127}}},
    {"Swiss German", 19, 1, "com.apple.keylayout.SwissGerman", {{"DC_GERMAN_SWISS", 2055}}},
    {"Austrian", 92, 1, "com.apple.keylayout.Austrian", {{"DC_GERMAN_AUSTRIAN", 3079}}},
    {"Greek", -18944, 1, "com.apple.keylayout.Greek", {{"DC_GREEK", 1032}}},
    {"Hebrew", -18432, 1, "com.apple.keylayout.Hebrew", {{"DC_HEBREW", 1037}}},
    {"Hungarian", 30763, 1, "com.apple.keylayout.Hungarian", {{"DC_HUNGARIAN", 1038}}},
    {"Icelandic", -21, 1, "com.apple.keylayout.Icelandic", {{"DC_ICELANDIC", 1039}}},
    {"Italian - Pro", 223, 1, "com.apple.keylayout.Italian", {{"DC_ITALIAN", 1040}, {"DC_ITALIAN_SWISS", 2064}}},
    {"KANA", 16384, 1, "com.apple.inputmethod.Kotoeri.Japanese", {{"DC_JAPANESE", 1041}}},
    {"KOREAN", 17408, 1, "com.apple.inputmethod.Korean.2SetKorean",
     {{"DC_KOREAN_WANSUNG", 1042}, {"DC_KOREAN_JOHAB", 2066}}},
    {"Latvian", 30765, 1, "com.apple.keylayout.Latvian", {{"DC_LATVIAN", 1062}}},
    {"Lithuanian", 30761, 1, "com.apple.keylayout.Lithuanian", {{"DC_LITHUANIAN", 1063}}},
    {"Norwegian", 12, 1, "com.apple.keylayout.Norwegian", {{"DC_NORWEGIAN", 1044}}},
    {"Norwegian Extended", -12, 1, "com.apple.keylayout.NorwegianExtended", {{"DC_NORWEGIAN_NYNORSK", 2068}}},
    {"Polish", 30762, 1, "com.apple.keylayout.Polish", {{"DC_POLISH", 1045}}},
    {"Portuguese", 10, 1, "com.apple.keylayout.Portuguese", {{"DC_PORTUGUESE", 2070}}},
    {"Brazilian", 71, 1, "com.apple.keylayout.Brazilian", {{"DC_PORTUGUESE_BRAZILIAN", 1046}}},
    {"Romanian", -39, 1, "com.apple.keylayout.Romanian", {{"DC_ROMANIAN", 1048}}},
    {"Russian", 19456, 1, "com.apple.keylayout.Russian", {{"DC_RUSSIAN", 1049}}},
    {"Serbian-Latin", -19521, 1, "com.apple.keylayout.Serbian-Latin", {{"DC_SERBIAN_LATIN", 2074}}},
    {"Serbian", 19521, 1, "com.apple.keylayout.Serbian", {{"DC_SERBIAN_CYRILLIC", 3098}}},
    {"Slovak", 30777, 1, "com.apple.keylayout.Slovak", {{"DC_SLOVAK", 1051}}},
    {"Slovenian", -66, 1, "com.apple.keylayout.Slovenian", {{"DC_SLOVENIAN", 1060}}},
    {"Spanish", 8, 1, "com.apple.keylayout.Spanish",
     {{"DC_SPANISH_CASTILLAN", 1034}, {"DC_SPANISH_MEXICAN", 2058}, {"DC_SPANISH_MODERN", 3082},
      {"DC_SPANISH_GUATEMALA", 4106}, {"DC_SPANISH_COSTA_RICA", 5130}, {"DC_SPANISH_PANAMA", 6154},
      {"DC_SPANISH_DOMINICAN_REPUBLIC", 7178}, {"DC_SPANISH_VENEZUELA", 8202}, {"DC_SPANISH_COLOMBIA", 9226},
      {"DC_SPANISH_PERU", 10250}, {"DC_SPANISH_ARGENTINA", 11274}, {"DC_SPANISH_ECUADOR", 12298},
      {"DC_SPANISH_CHILE", 13322}, {"DC_SPANISH_URUGUAY", 14346}, {"DC_SPANISH_PARAGUAY", 15370},
      {"DC_SPANISH_BOLIVIA", 16394}, {"DC_SPANISH_EL_SALVADOR", 17418}, {"DC_SPANISH_HONDURAS", 18442},
      {"DC_SPANISH_NICARAGUA", 19466}, {"DC_SPANISH_PUERTO_RICO", 20490}}},
    {"Swedish", 224, 1, "com.apple.keylayout.Swedish", {{"DC_SWEDISH", 1053}, {"DC_SWEDISH_FINLAND", 2077}}},
    {"Thai", -26624, 1, "com.apple.keylayout.Thai", {{"DC_THAI", 1054}}},
    {"Turkish", -24, 1, "com.apple.keylayout.Turkish", {{"DC_TURKISH", 1055}}},
    {"Ukrainian", 19518, 1, "com.apple.keylayout.Ukrainian", {{"DC_UKRAINIAN", 1058}}},
    {"Vietnamese", -31232, 1, "com.apple.keylayout.Vietnamese", {{"DC_VIETNAMESE", 1066}}},
};

std::u16string Widen(const char* s) {
  std::u16string out;
  for (; *s; ++s) out.push_back(char16_t(uint8_t(*s)));
  return out;
}

}  // namespace

void AppendDefaultKeyboardEntries(VKeyboardSettingsV2& settings) {
  for (const Group& g : kGroups) {
    for (const Lang& l : g.langs) {
      auto info = std::make_unique<VKeyboardInfo>();
      info->fLayoutName = Widen(g.layoutName);
      info->fInputSourceId = Widen(g.inputSourceId);
      info->fLayoutIdentifier = g.layoutId;
      info->fLcid = l.lcid;
      info->fLanguageConstant = Widen(l.constant);
      info->fKind = g.kind;
      settings.fEntries.push_back(std::move(info));
    }
  }
}

}  // namespace oldmosa
