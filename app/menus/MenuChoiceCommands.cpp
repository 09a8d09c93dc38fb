#include "app/menus/MenuChoiceCommands.h"

#include <array>

#include "platform/mosa/core/VErrorCode.h"

namespace oldmosa {

namespace {

using mosa::FourCC;

constexpr int32_t kChartPlugInMenu = 1801;

const std::array<MenuChoiceEntry, 153> kMenuChoiceTable{{
    {141, 1, FourCC("NWDB"), 0},
    {141, 2, FourCC("NDBT"), 0},
    {141, 3, FourCC("NDXD"), 0},
    {141, 5, FourCC("NwDf"), 0},
    {141, 6, FourCC("CROL"), 0},
    {141, 8, FourCC("NWTA"), 0},
    {141, 9, FourCC("NWFM"), 0},
    {141, 10, FourCC("NWMT"), 0},
    {142, 1, FourCC("OPEN"), 0},
    {142, 2, FourCC("OPNR"), 0},
    {142, 4, FourCC("OpDF"), 0},
    {142, 5, FourCC("OPOL"), 0},
    {142, 7, FourCC("OPFM"), 0},
    {142, 8, FourCC("OPMT"), 0},
    {151, 1, FourCC("mFND"), 0},
    {151, 2, FourCC("mFNT"), 0},
    {151, 3, FourCC("mFPR"), 0},
    {151, 4, FourCC("mFSN"), 0},
    {151, 5, FourCC("mFSP"), 0},
    {151, 6, FourCC("mBAL"), 0},
    {151, 8, FourCC("mREP"), 0},
    {151, 9, FourCC("mRNX"), 0},
    {151, 10, FourCC("mRPR"), 0},
    {151, 11, FourCC("mRAL"), 0},
    {161, 1, FourCC("EXPH"), 0},
    {161, 2, FourCC("EXPT"), 0},
    {161, 3, FourCC("EXPF"), 0},
    {161, 4, FourCC("EXPM"), 0},
    {161, 5, FourCC("EXPC"), 0},
    {161, 6, FourCC("EXPO"), 0},
    {161, 7, FourCC("EXPP"), 0},
    {161, 8, FourCC("EXPA"), 0},
    {161, 10, FourCC("EXPL"), 0},
    {162, 1, FourCC("TXUS"), 0},
    {162, 2, FourCC("TXUG"), 0},
    {162, 3, FourCC("TXME"), 0},
    {162, 4, FourCC("TXPL"), 0},
    {162, 5, FourCC("TXHM"), 0},
    {162, 6, FourCC("TXLI"), 0},
    {162, 7, FourCC("TXSH"), 0},
    {162, 8, FourCC("TXFI"), 0},
    {162, 9, FourCC("TXRE"), 0},
    {162, 11, FourCC("TXST"), 0},
    {164, 1, FourCC("DBST"), 0},
    {164, 2, FourCC("DBST"), 1},
    {173, 1, FourCC("ImDA"), 0},
    {173, 2, FourCC("ImOD"), 0},
    {174, 1, FourCC("ExDA"), 0},
    {174, 2, FourCC("ExOD"), 0},
    {174, 3, FourCC("EXDX"), 0},
    {174, 4, FourCC("EXDH"), 0},
    {174, 5, FourCC("EXPR"), 0},
    {181, 1, FourCC("QURY"), 0},
    {181, 2, FourCC("QYBE"), 0},
    {181, 3, FourCC("QYMD"), 0},
    {181, 4, FourCC("QYBF"), 0},
    {184, 1, FourCC("mBMT"), 0},
    {184, 2, FourCC("mBRA"), 0},
    {184, 3, FourCC("mNBM"), 0},
    {184, 4, FourCC("mPBM"), 0},
    {186, 1, FourCC("mFLD"), 0},
    {186, 2, FourCC("mUFL"), 0},
    {186, 4, FourCC("mFCL"), 0},
    {186, 5, FourCC("mUFC"), 0},
    {186, 7, FourCC("mFAL"), 0},
    {186, 8, FourCC("mUFA"), 0},
    {189, 1, FourCC("mVLS"), 0},
    {189, 2, FourCC("mVLN"), 0},
    {189, 3, FourCC("mVIN"), 0},
    {189, 5, FourCC("mBFN"), 0},
    {189, 6, FourCC("mSFN"), 0},
    {190, 1, FourCC("mUPC"), 0},
    {190, 2, FourCC("mLWC"), 0},
    {190, 3, FourCC("mcMC"), 0},
    {190, 4, FourCC("mCMC"), 0},
    {300, 1, FourCC("mGTD"), 0},
    {300, 2, FourCC("mSRF"), 0},
    {300, 3, FourCC("mSCA"), 0},
    {300, 4, FourCC("mGLD"), 0},
    {300, 6, FourCC("mCMT"), 0},
    {300, 7, FourCC("mSWP"), 0},
    {300, 9, FourCC("mSEB"), 0},
    {300, 10, FourCC("mSOB"), 0},
    {300, 11, FourCC("mEOB"), 0},
    {300, 13, FourCC("mLUP"), 0},
    {300, 14, FourCC("mLDO"), 0},
    {300, 16, FourCC("mNXT"), 0},
    {300, 17, FourCC("mPRV"), 0},
    {300, 26, FourCC("mSAT"), 0},
    {300, 27, FourCC("mIMP"), 0},
    {300, 28, FourCC("mEXP"), 0},
    {300, 30, FourCC("mPRP"), 0},
    {401, 1, FourCC("OpMo"), 0},
    {1400, 5, FourCC("CLOZ"), 0},
    {1400, 6, FourCC("CLOS"), 0},
    {1400, 7, FourCC("cALL"), 0},
    {1400, 8, FourCC("SAVE"), 0},
    {1400, 9, FourCC("sALL"), 0},
    {1400, 10, FourCC("REVT"), 0},
    {1400, 12, FourCC("FLSH"), 0},
    {1400, 13, FourCC("bckp"), 0},
    {1400, 14, FourCC("rsbk"), 0},
    {1400, 19, FourCC("PGST"), 0},
    {1400, 20, FourCC("PRNT"), 0},
    {1400, 22, FourCC("QUIT"), -2},
    {1500, 1, FourCC("UNDO"), 0},
    {1500, 2, FourCC("REDO"), 0},
    {1500, 4, FourCC("CUT "), 0},
    {1500, 5, FourCC("COPY"), 0},
    {1500, 6, FourCC("PAST"), 0},
    {1500, 7, FourCC("CLER"), 0},
    {1500, 8, FourCC("SLAL"), 0},
    {1500, 9, FourCC("DUPL"), 0},
    {1500, 11, FourCC("GBSR"), 0},
    {1500, 12, FourCC("SUGO"), 0},
    {1500, 13, FourCC("SULV"), 0},
    {1500, 16, FourCC("CLIP"), 0},
    {1500, 18, FourCC("PREF"), 0},
    {1501, 1, FourCC("DSMD"), 0},
    {1501, 2, FourCC("USMD"), 0},
    {1502, 1, FourCC("TSAP"), 0},
    {1502, 3, FourCC("EXEM"), 0},
    {1502, 4, FourCC("REXP"), 0},
    {1502, 6, FourCC("WEBS"), 0},
    {1502, 7, FourCC("WEBT"), 0},
    {1502, 8, FourCC("SQLS"), 0},
    {1502, 10, FourCC("RSIN"), 0},
    {1502, 11, FourCC("RSCP"), 0},
    {1600, 3, FourCC("STRC"), 0},
    {1600, 4, FourCC("OPOL"), 1},
    {1600, 6, FourCC("SPWZ"), 0},
    {1600, 8, FourCC("CPWD"), 0},
    {1600, 9, FourCC("StCp"), 0},
    {1600, 10, FourCC("BDAP"), 0},
    {1600, 12, FourCC("DBST"), 0},
    {1601, 0, FourCC("WAIF"), 0},
    {1601, 1, FourCC("WMIN"), 0},
    {1601, 2, FourCC("WMIA"), 0},
    {1601, 4, FourCC("WBAF"), 0},
    {1800, 1, FourCC("CuTb"), 0},
    {1800, 3, FourCC("UHTL"), 0},
    {1800, 5, FourCC("NREC"), 0},
    {1800, 6, FourCC("NRIP"), 0},
    {1800, 7, FourCC("RCMR"), 0},
    {1800, 8, FourCC("DRiS"), 0},
    {1800, 10, FourCC("SALL"), 0},
    {1800, 11, FourCC("SUBT"), 0},
    {1800, 14, FourCC("ORDR"), 0},
    {1800, 16, FourCC("AFOR"), 0},
    {1801, 1, FourCC("RPRT"), 0},
    {1801, 2, FourCC("LBLS"), 0},
    {1801, 3, FourCC("CHRT"), 0},
    {1801, 4, FourCC("DATT"), 0},
}};

}  // namespace

MenuChoiceContext& GetMenuChoiceContext() {
  static MenuChoiceContext context;
  return context;
}

const MenuChoiceEntry* GetMenuChoiceTable(int32_t* count) {
  if (count != nullptr) *count = int32_t(kMenuChoiceTable.size());
  return kMenuChoiceTable.data();
}

uint32_t GetCommandForDynamicMenuChoice(int32_t choice, int32_t* parameter, int32_t* flag) {
  const MenuChoiceContext& context = GetMenuChoiceContext();
  const int32_t menu = choice / 65536;
  const int32_t item = int16_t(choice % 65536);
  auto put = [&](int32_t value, int32_t on) {
    if (parameter != nullptr) *parameter = value;
    if (flag != nullptr) *flag = on;
  };
  switch (menu) {
    case 46:
      put(item, 0);
      return FourCC("mEXM");
    case 143: {
      int32_t count = context.countRecentItems != nullptr ? context.countRecentItems() : 0;
      if (count <= 0) return 0;
      if (item == count) return FourCC("ClRt");
      put(item, 0);
      return FourCC("OpRt");
    }
    case 182: {
      int32_t table = context.tableForListItem != nullptr ? context.tableForListItem(item) : 0;
      if (table == 0) return 0;
      put(table, 1);
      return FourCC("oFRM");
    }
    case 1601:
      put(item, 0);
      return FourCC("WSEL");
    case kChartPlugInMenu:
      put(item, 0);
      return FourCC("PlLa");
    default:
      if (context.isSystemQuit != nullptr && context.isSystemQuit(choice)) return FourCC("QUIT");
      if (context.isSystemPreferences != nullptr && context.isSystemPreferences(choice)) return FourCC("PREF");
      return 0;
  }
}

uint32_t GetCommandForMenuChoice(int32_t choice, int32_t* parameter, int32_t* flag) {
  if (parameter != nullptr) *parameter = 0;
  if (flag != nullptr) *flag = 0;
  const int32_t menu = choice / 65536;
  const int32_t item = choice % 65536;
  const MenuChoiceContext& context = GetMenuChoiceContext();
  bool chartLoaded = context.isChartPlugInLoaded != nullptr && context.isChartPlugInLoaded();
  if (!chartLoaded && menu == kChartPlugInMenu && item >= 4)
    return GetCommandForDynamicMenuChoice(choice, parameter, flag);
  for (const MenuChoiceEntry& entry : kMenuChoiceTable) {
    if (entry.menu != menu || entry.item != item) continue;
    if (parameter != nullptr) *parameter = entry.parameter;
    return entry.command;
  }
  // The plug-in's own items are reached only while the chart plug-in is absent.
  if (menu == kChartPlugInMenu) return 0;
  return GetCommandForDynamicMenuChoice(choice, parameter, flag);
}

}  // namespace oldmosa
