// The type tables of resource data: the CoreEndian flipper, the default container swapper
// and the swapper of older files.
#include "resources/swap/SwapResourceTypes.h"

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <unordered_map>

#include "core/base/resources/FlipLibraryResourceData.h"
#include "platform/mac/resources/CoreEndian.h"
#include "platform/mosa/graphics/VPicture.h"
#include "resources/swap/ByteSwap.h"
#include "resources/swap/SwapRecords.h"
#include "resources/swap/SwapServices.h"
#include "resources/swap/VSwapMgr.h"

namespace {

constexpr uint32_t T(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

using Codes = std::initializer_list<const char*>;

uint32_t Code(const char* s) {
  return uint32_t(uint8_t(s[0])) << 24 | uint32_t(uint8_t(s[1])) << 16 | uint32_t(uint8_t(s[2])) << 8 |
         uint32_t(uint8_t(s[3]));
}

template <class Action>
void Add(std::unordered_map<uint32_t, Action>& table, Codes codes, Action action) {
  for (const char* c : codes) table.emplace(Code(c), action);
}

// In-place swaps of whole fields inside [0, n).
struct Data {
  uint8_t* d;
  size_t n;
  bool Has(size_t at, size_t k) const { return at <= n && k <= n - at; }
  int16_t Word(size_t at, bool dir) { return Has(at, 2) ? swapdetail::Swap16(d + at, dir) : 0; }
  int32_t Long(size_t at, bool dir) { return Has(at, 4) ? swapdetail::Swap32(d + at, dir) : 0; }
  void Words(size_t at, size_t count, bool dir) {
    for (size_t i = 0; i < count; ++i) Word(at + 2 * i, dir);
  }
  void Longs(size_t at, size_t count, bool dir) {
    for (size_t i = 0; i < count; ++i) Long(at + 4 * i, dir);
  }
  void AllWordsFrom(size_t at) {
    if (at < n) SwapWordArray(d + at, int32_t(n - at));
  }
  void AllLongsFrom(size_t at) {
    if (at < n) SwapLongArray(d + at, int32_t(n - at));
  }
  int32_t Size() const { return int32_t(n); }
};

void RuleOver(bool dir, int32_t rule, Data& x) { SwapByRule(dir, rule, x.d, nullptr, x.Size()); }

// Fixed records one after the other, each by a rule limited to its record. Rules are walked
// in the call's direction, so counts inside a record are read in native order both ways.
void RecordsByRule(bool dir, int32_t rule, size_t recordSize, Data& x) {
  for (size_t at = 0; x.Has(at, recordSize); at += recordSize)
    SwapByRule(dir, rule, x.d + at, nullptr, int32_t(recordSize));
}

// ---- FlipResourceData

enum class Flip {
  AllWords, AllLongs, FirstLong, FirstWord, Words3, Words8, Words6, Words2, WordAt32, WordsAt32And34, ZkID,
  cdZk, TOOL, CUST, W4CA, W4TA, ExtW, euro, RegS, MASK, MMBR, MITM, BNX, TypeRule, OldForm, Formulas, TPZk,
  StyleSheets, ClassLibrary, Leave,
};

const std::unordered_map<uint32_t, Flip>& FlipTable() {
  static const auto table = [] {
    std::unordered_map<uint32_t, Flip> t;
    Add(t, {"#GMO", "#GRP", "#MOD", "ZkSG", "ZkTR", "ZRec", "@FNT", "APRM", "COL#", "C_PR", "C_Pm", "DICS", "EMap",
            "EPRM", "EnCm", "INZk", "INT4", "KEYS", "LANG", "MBZk", "Micn", "RegA", "SHDT", "TR2#", "TRI2", "WNDD",
            "WNDX", "ZRNT", "expl", "nCom", "x001", "\x8B\x58\x96\xBF"},
        Flip::AllWords);
    Add(t, {"ZkZk", "ZkTY", "Cach", "DPrt", "RTX4", "RegF", "RegI", "RegR", "SEFL", "SEGQ", "SEHI", "SEOM", "TBa2",
            "TBar", "XTV#", "Xsyn", "mem!", "offs", "tim!"},
        Flip::AllLongs);
    Add(t, {"ZkSH", "ZSTK", "RFUP", "fDLV", "fDSM", "fnum", "fsiz"}, Flip::FirstLong);
    Add(t, {"CHR#", "PFPG", "ZkK#", "THM#", "TXT#", "FLT2", "FLTR", "FLTX"}, Flip::FirstWord);
    Add(t, {"PREF", "vers"}, Flip::Words3);
    Add(t, {"EtiZ"}, Flip::Words8);
    Add(t, {"MSTL"}, Flip::Words6);
    Add(t, {"VEZk"}, Flip::Words2);
    Add(t, {"MMZk", "STyl"}, Flip::WordAt32);
    Add(t, {"Styl"}, Flip::WordsAt32And34);
    Add(t, {"ZkID"}, Flip::ZkID);
    Add(t, {"cdZk"}, Flip::cdZk);
    Add(t, {"TOOL"}, Flip::TOOL);
    Add(t, {"CUST"}, Flip::CUST);
    Add(t, {"W4CA"}, Flip::W4CA);
    Add(t, {"W4TA"}, Flip::W4TA);
    Add(t, {"ExtW"}, Flip::ExtW);
    Add(t, {"euro"}, Flip::euro);
    Add(t, {"RegS"}, Flip::RegS);
    Add(t, {"MASK"}, Flip::MASK);
    Add(t, {"MMBR"}, Flip::MMBR);
    Add(t, {"MITM"}, Flip::MITM);
    Add(t, {"ZBNX", "4BND"}, Flip::BNX);
    Add(t, {"SYNT", "CLAC", "ENZk", "MEN4", "SCD#", "StyS", "TAB#", "FGS#", "FGa#", "FGb#", "FGdl", "FGlp", "FGls",
            "FGpp", "FGps"},
        Flip::TypeRule);
    Add(t, {"FOZk"}, Flip::OldForm);
    Add(t, {"CCZk", "cczk"}, Flip::Formulas);
    Add(t, {"TPZk"}, Flip::TPZk);
    Add(t, {"Stl#", "Stlx"}, Flip::StyleSheets);
    Add(t, {"ZSAM", "BLFI", "DOCK", "FGET", "FMAP", "FPUT", "TIPS", "XBAR", "XBUT", "XCAT", "XCCH", "XCHK", "XCOM",
            "XDLC", "XDLN", "XDOK", "XDRE", "XDRP", "XDVE", "XEBT", "XEDT", "XEST", "XIC#", "XICO", "XKEY", "XKLI",
            "XMBA", "XMBR", "XMBU", "XMNU", "XPRF", "XPRO", "XRAD", "XTH#", "XTHM", "XTXT", "char", "diac", "lowr",
            "lwra", "lwrn", "macu", "sort", "umac", "uppr", "upra", "uprn", "uset", "uwin", "winu", "xVER"},
        Flip::ClassLibrary);
    return t;
  }();
  return table;
}

}  // namespace

const std::vector<uint32_t>& ResourceFlipperTypes() {
  static const std::vector<uint32_t> types = [] {
    const char* const kTypes[] = {
        "Micn", "Byte", "TEST", "LANG", "FOZk", "CCZk", "ICN*", "CODE", "CUST", "INT4", "TRIC", "TRI2", "TRI#",
        "ZkTR", "TR2#", "UPdt", "INZk", "COM#", "ZRec", "Cach", "SYNT", "ZSTK", "COL#", "FON#", "THM#", "ISO ",
        "w2mT", "ExtW", "WEDD", "ZBNX", "BBOX", "itl1", "ZkTY", "ZkZk", "nCom", "RCTX", "TLIC", "Swap", "Look",
        "xxxx", "\x8B\x58\x96\xBF", "CALC", "CLAC", "Styl", "STyl", "Stl#", "ZkK#", "HEZk", "ENZk", "STIP", "WNDX",
        "StyS", "TAB#", "SCD#", "FGps", "FGls", "FGpp", "FGlp", "FGdl", "FGS#", "FGb#", "FGa#", "FSt#", "cczk",
        "vers", "TFLT", "SPC#", "SP2#", "ZkTE", "Zkte", "ZkEX", "ZkPX", "4BND", "ZBNX", "CFLT", "FLT2", "FLTR",
        "FLTX", "Oblk", "C_PR", "C_Pm", "C_mn", "@FNT", "APRM", "EPRM", "MMBR", "MITM", "xPRM", "WNDD", "PREF",
        "EMap", "#GRP", "#MOD", "#GMO", "moZk", "Comm", "cdZk", "NUM#", "Tmpl", "CHR#", "MSTL", "DPRF", "dLST",
        "xMAP", "EtiZ", "mem!", "offs", "tim!", "expl", "Html", "TBar", "TXT#", "W4CA", "W4TA", "uset", "char",
        "lowr", "uppr", "sort", "diac", "uprn", "lwrn", "upra", "lwra", "uwin", "winu", "umac", "macu", "xVER",
        "TIPS", "FPUT", "FGET", "FMAP", "XPRF", "BLFI", "XCAT", "XCOM", "XKEY", "DOCK", "XDOK", "XDVE", "XBAR",
        "XMBA", "XMBU", "XKLI", "XTXT", "XICO", "XCCH", "XBUT", "XEDT", "XDRP", "XDRE", "XEBT", "XEST", "XCHK",
        "XRAD", "XMBR", "XMNU", "ZSAM", "XIC#", "XDLN", "XDLC", "XTH#", "XTHM", "XPRO", "bprf", "x001", "ZkT5",
        "PRLA", "fnum", "fsiz", "TOOL", "MBZk", "MMZk", "ZkSH", "VEZk", "euro", "AZI*", "PDM*", "BROM", "RegR",
        "RegI", "RegS", "RegF", "RegA", "erka", "erko", "SCSS", "Stlx", "MeP#", "MEN4", "DOCH", "XTDE", "BLDA",
        "MEGA", "GRAM", "LPME", "MEPL", "OMPL", "LPOM", "OMWP", "PSZk", "LiHe", "CERT", "PKEY", "KOpt", "WFSH",
        "PRPG", "ZRNT", "DICS", "SHDT", "KEYS", "DLKy", "Xsyn", "XTV#", "FOpt", "XDOM", "TPZk", "PFPG", "EnCm",
        "ope#", "FSF#", "TBa2", "BKBK", "BKDP", "BKSP", "fnam", "RTX4", "BKBP", "SmK#", "MASK", "ZkID", "ZkSG",
        "SEFL", "StlN", "DPrt", "MEP#", "fDSM", "fDLV", "vhos", "DFOM", "ZPCT", "zpct", "SEHI", "SEGQ", "SEOM",
        "RFUP", "DBSt",    };
    std::vector<uint32_t> v;
    for (const char* c : kTypes) v.push_back(Code(c));
    return v;
  }();
  return types;
}

OSStatus InstallResourceFlippers() {
  for (OSType domain : {kCoreEndianResourceManagerDomain, kCoreEndianAppleEventManagerDomain}) {
    for (uint32_t type : ResourceFlipperTypes()) {
      OSStatus err = CoreEndianInstallFlipper(domain, type, ResourceFlipper, nullptr);
      if (err != noErr) return err;
    }
  }
  return noErr;
}

OSStatus ResourceFlipper(OSType, OSType dataType, SInt16 id, void* data, ByteCount size, Boolean currentlyNative,
                         void*) {
  FlipResourceData(!currentlyNative, dataType, id, int32_t(std::min<ByteCount>(size, INT32_MAX)), data);
  return noErr;
}

bool FlipResourceData(bool dir, uint32_t type, int16_t id, int32_t size, void* data) {
  SwapOverrunFlag() = 0;
  if (data == nullptr || size <= 0) return true;
  auto it = FlipTable().find(type);
  if (it == FlipTable().end()) return true;
  Data x{static_cast<uint8_t*>(data), size_t(size)};
  switch (it->second) {
    case Flip::AllWords: x.AllWordsFrom(0); break;
    case Flip::AllLongs: x.AllLongsFrom(0); break;
    case Flip::FirstLong: x.Long(0, dir); break;
    case Flip::FirstWord: x.Word(0, dir); break;
    case Flip::Words3: x.Words(0, 3, dir); break;
    case Flip::Words8: x.Words(0, 8, dir); break;
    case Flip::Words6: x.Words(0, 6, dir); break;
    case Flip::Words2: x.Words(0, 2, dir); break;
    case Flip::WordAt32: x.Word(32, dir); break;
    case Flip::WordsAt32And34: x.Words(32, 2, dir); break;
    case Flip::ZkID: x.Word(1 + size_t(x.d[0]), dir); break;
    case Flip::cdZk:
      x.Longs(0, 2, dir);
      x.Word(8, dir);
      x.Long(10, dir);
      break;
    case Flip::TOOL:
      x.Word(0, dir);
      x.Longs(2, 6, dir);
      break;
    case Flip::CUST:
      x.Words(0, 20, dir);
      x.Longs(40, 2, dir);
      x.AllWordsFrom(48);
      break;
    case Flip::W4CA: x.AllWordsFrom(288); break;
    case Flip::W4TA: {
      x.Words(354, 2, dir);
      const int16_t c = x.Word(358, dir);
      for (int32_t i = 0; i < c; ++i) {
        const size_t at = 392 + 42 * size_t(i);
        if (!x.Has(at, 42)) break;
        x.Words(at, 4, dir);
      }
      break;
    }
    case Flip::ExtW:
      for (size_t at = x.n % 40; x.Has(at, 40); at += 40) x.Long(at, dir);
      break;
    case Flip::euro:
      for (size_t at = 0; x.Has(at, 8); at += 8) SwapBytes8(x.d + at);
      break;
    case Flip::RegS: {
      x.Longs(0, 10, dir);
      const int32_t c = x.Long(40, dir);
      x.Long(44, dir);
      for (int32_t i = 0; i < c; ++i) {
        const size_t at = 48 + 268 * size_t(i);
        if (!x.Has(at, 268)) break;
        x.Longs(at, 3, dir);
      }
      break;
    }
    case Flip::MASK:
      CoreEndianFlipData(kCoreEndianResourceManagerDomain, T("PICT"), id, data, ByteCount(size), !dir);
      break;
    case Flip::MMBR: SwapMMBRList(data, size, dir); break;
    case Flip::MITM: SwapMITMRecord(data, size, dir); break;
    case Flip::BNX: Swap4BNXList(data, size, dir); break;
    case Flip::TypeRule: SwapByTypeRule(dir, type, size, data); break;
    case Flip::OldForm: SwapOldFormDescription(dir, size, data); break;
    case Flip::Formulas: SwapFormulaList(dir, size, data); break;
    case Flip::TPZk: SwapResourceData(dir, type, size, data); break;
    case Flip::StyleSheets: SwapStyleSheetList(dir, size, data); break;
    case Flip::ClassLibrary: oldmosa::FlipLibraryResourceData(dir, type, size, data); break;
    case Flip::Leave: break;
  }
  return true;
}

namespace {

// ---- SwapResourceData

enum class Container { Header, Groups, WLZk, AllLongs, PRZk, FormList, TPZk, FirstLong, Nothing };

const std::unordered_map<uint32_t, Container>& ContainerTable() {
  static const auto table = [] {
    std::unordered_map<uint32_t, Container> t;
    Add(t, {"ZkHE", "BAHE", "CCHE", "FIHE", "FLHE", "FOHE", "GRHE", "IHHE", "MEHE"}, Container::Header);
    Add(t, {"#GRP"}, Container::Groups);
    Add(t, {"WLZk"}, Container::WLZk);
    Add(t, {"DBPR", "FOV5", "LIBA"}, Container::AllLongs);
    Add(t, {"PRZk"}, Container::PRZk);
    Add(t, {"TFZk"}, Container::FormList);
    Add(t, {"TPZk"}, Container::TPZk);
    Add(t, {"PCTS", "RFUP", "SEFL", "SEGQ", "SEHI", "SEOM"}, Container::FirstLong);
    Add(t, {"ZPCT", "zpct", "BAZk", "CPEL", "CRCM", "LEZk", "List", "MEN4", "PAZk", "PIC#", "STZk"},
        Container::Nothing);
    return t;
  }();
  return table;
}

// ---- SwapLegacyResourceData

enum class Legacy {
  ColorTable, StyleSheets, Picture, PictureList, FontList, NameList, plpr, PIWZ, SYNT, PSZk, PRZk, Rule, LiHe,
  TPZk, AllLongs, AllWords, OldForm, Formulas, PAZk, FirstLong, Header, cdZk, Nothing,
};

struct LegacyRow {
  Legacy action;
  int32_t rule = 0;
};

const std::unordered_map<uint32_t, LegacyRow>& LegacyTable() {
  static const auto table = [] {
    std::unordered_map<uint32_t, LegacyRow> t;
    Add(t, {"clut"}, LegacyRow{Legacy::ColorTable});
    Add(t, {"Stlx", "Styl"}, LegacyRow{Legacy::StyleSheets});
    Add(t, {"MEPI", "PICT"}, LegacyRow{Legacy::Picture});
    Add(t, {"PIC#"}, LegacyRow{Legacy::PictureList});
    Add(t, {"FON#"}, LegacyRow{Legacy::FontList});
    Add(t, {"NAM#"}, LegacyRow{Legacy::NameList});
    Add(t, {"plpr"}, LegacyRow{Legacy::plpr});
    Add(t, {"PIWZ"}, LegacyRow{Legacy::PIWZ});
    Add(t, {"SYNT"}, LegacyRow{Legacy::SYNT});
    Add(t, {"PSZk"}, LegacyRow{Legacy::PSZk});
    Add(t, {"PRZk"}, LegacyRow{Legacy::PRZk});
    const std::pair<const char*, int32_t> rules[] = {
        {"FIZk", 13},  {"TFZk", 15},  {"LEZk", 19},  {"ENZk", 21},  {"WLZk", 23},  {"MEN4", 35},  {"BAZk", 37},
        {"STZk", 43},  {"StyS", 116}, {"SCD#", 118}, {"TAB#", 120}, {"FGps", 123}, {"FGS#", 125}, {"FGls", 126},
        {"FGpp", 127}, {"FGlp", 128}, {"FGdl", 129}, {"FGb#", 134}, {"FGa#", 137}};
    for (auto [code, rule] : rules) t.emplace(Code(code), LegacyRow{Legacy::Rule, rule});
    Add(t, {"LiHe"}, LegacyRow{Legacy::LiHe});
    Add(t, {"TPZk"}, LegacyRow{Legacy::TPZk});
    Add(t, {"ZkZk", "DPrt", "RegI", "RegR", "RegS", "TBa2", "TBar", "XCXC", "grac", "mem!", "offs", "tim!"},
        LegacyRow{Legacy::AllLongs});
    Add(t, {"#GMO", "#GRP", "#MOD", "ZkTR", "CRCM", "DBPR", "DICS", "DTPT", "DTSW", "FGdf", "FOR#", "INZk", "KEYS",
            "LAYc", "LIBA", "OMWP", "POSW", "PRO#", "SHDT", "TRI2", "VEZk", "ZRNT", "enu ", "expl", "exru", "fbo_",
            "pass", "proc", "rex1", "schd", "sqpt", "stru", "x001", "xfon"},
        LegacyRow{Legacy::AllWords});
    Add(t, {"FOZk"}, LegacyRow{Legacy::OldForm});
    Add(t, {"CCZk", "cczk"}, LegacyRow{Legacy::Formulas});
    Add(t, {"PAZk"}, LegacyRow{Legacy::PAZk});
    Add(t, {"ZkCo", "AUre", "CPEL", "CrSh", "FEc3", "FEsu", "HTpo", "HTpr", "MUTs", "NwPR", "PUBL", "RTOL", "RWDB",
            "RtoL", "SEpo", "SOOK", "TMSW", "TRHE", "afgn", "cmps", "cook", "creg", "cset", "dusr", "eSSL", "fDLV",
            "fDSM", "fnum", "fsiz", "keAl", "keMR", "keTI", "pver", "rmax", "shpr", "sqip", "sslP", "tmpm", "wBMd",
            "wasw", "wcgi", "wcon", "wcpt", "wePR", "wgen", "wjsc", "wlog", "wpas", "wpgc", "wpgo", "wprs", "wsla",
            "wvar", "xchr"},
        LegacyRow{Legacy::FirstLong});
    Add(t, {"ZkHE", "BAHE", "CCHE", "FIHE", "FOHE", "GRHE", "IHHE", "MEHE"}, LegacyRow{Legacy::Header});
    Add(t, {"cdZk"}, LegacyRow{Legacy::cdZk});
    Add(t, {"****", "ALDN", "BKBK", "BKBP", "BKDP", "BKSP", "BLDA", "BXPP", "CERT", "CMN#", "DFOM", "DOCH", "FO4U",
            "HEZk", "HTad", "IOth", "IPPC", "IX86", "KOpt", "LBKP", "LCKM", "LPME", "LPOM", "List", "Look", "M68K",
            "MAP4", "MEGA", "MEPL", "MNFG", "MOD4", "MPPC", "MUTt", "MX86", "MovR", "OLGV", "OMPL", "PBNM", "PKEY",
            "PRPG", "PrTo", "QATZ", "SENM", "SGAN", "SGGA", "SHCW", "SOna", "SOpr", "SOse", "STR ", "StlN", "UUID",
            "VART", "VLFG", "WEDD", "WFSH", "WNZk", "Webf", "XTDE", "XXZk", "atbl", "brkl", "brkp", "comp", "dbpr",
            "dbws", "fnam", "form", "hmpg", "moZk", "path", "sqac", "sqcs", "sqon", "sqss", "tmpf", "umod", "vhos",
            "webl", "wlbk", "wlto"},
        LegacyRow{Legacy::Nothing});
    return t;
  }();
  return table;
}

char First(uint32_t type) { return char(type >> 24); }
char Second(uint32_t type) { return char(type >> 16); }

}  // namespace

bool SwapResourceData(bool dir, uint32_t type, int32_t size, void* data) {
  Data x{static_cast<uint8_t*>(data), data != nullptr && size > 0 ? size_t(size) : 0};
  auto it = ContainerTable().find(type);
  if (it != ContainerTable().end()) {
    switch (it->second) {
      case Container::Header:
        x.Longs(0, 2, dir);
        x.AllWordsFrom(8);
        return true;
      case Container::Groups:
        if (x.n < 8 || x.n % 4 != 0) return false;
        x.Words(0, 2, dir);
        x.AllLongsFrom(4);
        return true;
      case Container::WLZk:
        if (x.n < 4) return true;
        x.Long(0, dir);
        for (size_t i = 0; i < (x.n - 4) / 6; ++i) x.Long(4 + 6 * i + 2, dir);
        return true;
      case Container::AllLongs: x.AllLongsFrom(0); return true;
      case Container::PRZk:
        if (x.n >= 10) RuleOver(dir, 146, x);
        return true;
      case Container::FormList: SwapFormList(data, size, dir); return true;
      case Container::TPZk:
        if (x.n >= 2 && swapdetail::Get16(x.d) == -1 /* the same in both orders */) {
          SwapMethodList(data, size, dir);
          return true;
        }
        return SwapLegacyResourceData(dir, type, size, data);
      case Container::FirstLong: x.Long(0, dir); return true;
      case Container::Nothing: return true;
    }
  }
  if (First(type) == 'l' && x.n == 8) {
    x.AllWordsFrom(0);
    return true;
  }
  if (First(type) == 'f' && x.n == 24) {
    x.Words(0, 4, dir);
    return true;
  }
  if ((First(type) == 'l' && x.n == 14) || (First(type) == 'f' && x.n == 48) || (First(type) == 'm' && x.n == 8))
    return true;
  return SwapLegacyResourceData(dir, type, size, data);
}

bool SwapLegacyResourceData(bool dir, uint32_t type, int32_t size, void* data) {
  SwapOverrunFlag() = 0;
  Data x{static_cast<uint8_t*>(data), data != nullptr && size > 0 ? size_t(size) : 0};
  const int32_t n = x.Size();
  auto it = LegacyTable().find(type);
  if (it != LegacyTable().end()) {
    switch (it->second.action) {
      case Legacy::ColorTable: SwapColorTable(dir, n, x.d); break;
      case Legacy::StyleSheets: SwapStyleSheetList(dir, n, x.d); break;
      case Legacy::Picture:
        if (!mosa::VPicture::IsVPictureData(x.d, int64_t(x.n))) x.Words(0, 5, dir);
        break;
      case Legacy::PictureList: SwapPictureList(dir, n, x.d); break;
      case Legacy::FontList: SwapFontNameList(dir, n, x.d); break;
      case Legacy::NameList: SwapNameList(dir, n, x.d); break;
      case Legacy::plpr:
        x.Long(0, dir);
        x.Words(4, 2, dir);
        x.Longs(8, 2, dir);
        break;
      case Legacy::PIWZ:
        x.Longs(0, 2, dir);
        x.Words(8, 4, dir);
        break;
      case Legacy::SYNT: SwapByTypeRule(dir, type, n, x.d); break;
      case Legacy::PSZk:
        if (x.n > 65) SwapPrintRecord(x.d);
        break;
      case Legacy::PRZk:
        if (x.n > 9) RuleOver(dir, 11, x);
        break;
      case Legacy::Rule: RuleOver(dir, it->second.rule, x); break;
      case Legacy::LiHe: RecordsByRule(dir, 17, 18, x); break;
      case Legacy::TPZk: RecordsByRule(dir, 16, 44, x); break;
      case Legacy::AllLongs: x.AllLongsFrom(0); break;
      case Legacy::AllWords: x.AllWordsFrom(0); break;
      case Legacy::OldForm: SwapOldFormDescription(dir, n, x.d); break;
      case Legacy::Formulas: SwapFormulaList(dir, n, x.d); break;
      case Legacy::PAZk: SwapSecurityRecord(dir, n, x.d, true); break;
      case Legacy::FirstLong: x.Long(0, dir); break;
      case Legacy::Header: SwapHeaderRecord(dir, n, x.d); break;
      case Legacy::cdZk:
        x.Longs(0, 2, dir);
        x.Word(8, dir);
        x.Long(10, dir);
        break;
      case Legacy::Nothing: break;
    }
    return true;
  }
  if (First(type) == 'Q' && Second(type) == 'T') {
    x.Longs(0, 5, dir);
    x.Word(20, dir);
    x.Longs(22, 4, dir);
    return true;
  }
  if ((First(type) == 'F' && Second(type) == 'i') || (First(type) == 'H' && Second(type) == 'E')) return true;
  if (First(type) == 'f' && x.n == 48) {
    RuleOver(dir, 33, x);
    return true;
  }
  if ((First(type) == 'l' && x.n == 14) || ((First(type) == 'm' || First(type) == 'x') && x.n == 8)) {
    x.AllWordsFrom(0);
    return true;
  }
  return false;
}
