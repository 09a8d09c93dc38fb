#include "language/runtime/CommandDispatcher.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/runtime/DebugLog.h"
#include "language/runtime/LanguageContexts.h"

namespace {

// Numbers in use by the library that implements them ("a-b" ranges, comma separated).
struct OwnerRanges {
  CommandOwner owner;
  const char* numbers;
};

const OwnerRanges kOwners[] = {
    {CommandOwner::kDataAndMethods,
     "7-25,32-37,42-47,50-55,58,61-63,65-66,68,72-73,76,78-79,82-87,89-91,94-96,98-100,102,107-111,114,"
     "116-122,140,143-148,151,155,167-169,176-180,184-185,189-190,195,198-203,212,218-234,239-246,252-263,"
     "273-274,279-280,282-286,289-291,293-295,298,301,304-308,310,312-315,317,319-320,322-327,329-336,"
     "339-340,342-345,349-363,368-373,392-399,457,490,525-527,532-536,538-539,548-561,600-602,604-606,"
     "609-611,613,623,635,640-641,646-652,656,661,665-666,668-669,671-672,676,678-682,684-687,692,701,"
     "704-705,716,718,803-804,847,850,880-881,899,902,907,911,919-920,928,933,955,961,964-967,987-988,"
     "992-993,999-1000,1002,1007,1011-1012,1015,1019,1044-1047,1051,1064-1066,1085,1087,1112-1113,"
     "1119-1122,1124-1135,1137,1141-1142,1155-1156,1163,1165-1172,1189-1190,1192-1194,1196,1201,1206,1213"},
    {CommandOwner::kUserInterface,
     "29-31,38,40-41,67,88,93,105,112-113,149-150,152-154,160-166,174,182,186-188,191-194,206,208-210,213,"
     "235-238,247-251,269-271,276,278,281,287-288,309,316,321,328,338,346-348,365,375-391,400-405,408,"
     "411-413,422-426,428,430-450,452-454,456,465-470,521-524,537,542-547,562-563,603,607-608,612,614-616,"
     "621,624-633,636-638,645,655,663-664,674-675,706-707,712-713,717,805-810,826-827,845-846,849,870-871,"
     "890-894,897-898,905-906,908,910,929,940,950-954,956-958,969,972-986,1003-1006,1067-1079,1086,"
     "1092-1094,1111,1114-1116,1123,1136,1138-1139,1148-1149,1173-1188,1195"},
    {CommandOwner::kFilesAndSystem,
     "1-6,26-28,39,48-49,60,70-71,74-75,77,80-81,97,101,103-104,106,159,172,197,205,207,264-266,268,275,277,"
     "292,297,299-300,302-303,341,364,366-367,458-464,471-489,491-494,496-517,519-520,528-531,540-541,"
     "564-567,617-620,622,634,639,642-644,653-654,657-660,667,670,673,677,683,693-695,697-700,702-703,"
     "708-711,715,733-776,785,787-798,811-816,829-837,841-844,895-896,903,909,912-917,922,934,938,946,"
     "970-971,991,994-996,1001,1009,1013-1014,1020-1043,1048-1050,1052,1057,1095,1098-1107,1110,1117-1118,"
     "1140,1143-1147,1150-1154,1157-1162,1197-1200,1202-1203,1207-1212"},
    {CommandOwner::kXml,
     "719-732,777-784,786,851-869,873-879,882-884,901,921,923-925,1010,1017,1053-1056,1080-1084,1088,"
     "1090-1091,1096-1097,1108-1109"},
    {CommandOwner::kSql, "688-691,817-825,872,942,947-949,959-960,962-963,989-990,1089"},
    {CommandOwner::kBackup, "799,887-889,918,926-927,937,939,1008,1018"},
    {CommandOwner::kText, "900,904,1204-1205,1214-1215"},
    {CommandOwner::kWebServer, "1058-1061"},
    {CommandOwner::kExplorer, "1164,1191"},
    {CommandOwner::kSelfTests, "968"},
};

// Shared implementations: lines separated by ';', numbers by ','; "(s)" gives the selector.
// 671 takes the GIF codec (selector 1) and 692 the empty text (selector 0).
const char* const kShared =
    "8,9,94,95,98,99; 17-22; 23,24,25,114; 36,147,198,314,668,669; 218-224,279,280; 308,1124; 370,635;"
    "13(1),14(0); 37(0),199(1); 42(0),44(1); 43(0),45(1);"
    "47(5),50(4),51(3),52(2),53(1),58(6),66(8),68(0),110(10),176(11),177(12),189(17),200(13),212(16),225(19);"
    "61(0),62(1),72(4),96(3),109(2),111(5),201(6); 73(1),108(0); 76(1),83(0);"
    "84(3),85(2),86(6),87(5),167(4),168(7); 119(1),561(0); 120(2),121(1),122(3); 145(1),146(0);"
    "202(0),203(1); 227(1),228(0); 230(0),907(1); 242(0),245(1); 243(1),244(2),246(3);"
    "252(1),255(2),256(3); 253(1),257(2); 260(0),368(1);"
    "282(9),283(9),284(2),285(1),286(10),293(24),301(23),305(6),306(11),307(4),352(9),354(25),604(30);"
    "312(0),313(1); 704(1),705(2); 671(1),692(0);"
    "29,30,31,112,113,191,328,346,347; 187,188; 545,563; 546,562; 164(1),165(2),166(3),271(4),628(5);"
    "192(0),193(1); 235(0),236(1),237(2),238(3),603(4),706(5),1187(6); 808(0),810(1); 892(0),893(1);"
    "1(1),2(2),3(3),4(4); 26(6),27(7),28(5); 39(2),60(0),71(1); 48(0),207(1); 264(2),265(0),266(1);"
    "277(0),341(1); 496(1),497(0); 642(1),643(0); 644(0),1050(1); 837(2),844(1); 895(1),896(0);"
    "1209(0),1210(1); 1102(0);"
    "853(0),921(1); 873(1),874(2),875(3),876(4),877(6),878(7),879(8);"
    "939(0),1008(1);"
    // The dispatcher's actions 59 and 204 call one implementation.
    "59(0),204(1)";

const int32_t kNothing[] = {64, 211, 311, 318, 662, 935, 936, 941, 943, 944, 997, 998};
const int32_t kActions[] = {56, 57, 59, 204, 156, 157, 158, 175, 181, 214, 215, 267, 1016};

struct Table {
  std::array<CommandEntry, kCommandCount> entries{};
  Table() {
    for (const OwnerRanges& o : kOwners) {
      const char* p = o.numbers;
      while (*p != 0) {
        char* end = nullptr;
        long first = std::strtol(p, &end, 10);
        long last = first;
        if (*end == '-') last = std::strtol(end + 1, &end, 10);
        for (long n = first; n <= last; ++n) {
          entries[size_t(n)] = {CommandEntryKind::kImplementation, o.owner, int16_t(n), 0};
        }
        p = *end == ',' ? end + 1 : end;
      }
    }
    for (int32_t n : kNothing) entries[size_t(n)] = {CommandEntryKind::kNothing, CommandOwner::kDispatcher, -1, 0};
    for (int32_t n : kActions) {
      entries[size_t(n)] = {CommandEntryKind::kAction, CommandOwner::kDispatcher, int16_t(n), 0};
    }
    // Shared lines: every number of a line goes to the slot of the line's first number.
    const char* p = kShared;
    while (*p != 0) {
      int16_t slot = -1;
      while (*p != 0 && *p != ';') {
        while (*p == ' ' || *p == ',') ++p;
        char* end = nullptr;
        long first = std::strtol(p, &end, 10);
        long last = first;
        long selector = 0;
        if (*end == '-') last = std::strtol(end + 1, &end, 10);
        if (*end == '(') {
          selector = std::strtol(end + 1, &end, 10);
          ++end;  // ')'
        }
        if (slot < 0) slot = int16_t(first);
        for (long n = first; n <= last; ++n) {
          entries[size_t(n)].implementation = slot;
          entries[size_t(n)].selector = int16_t(selector);
        }
        p = end;
        while (*p == ' ') ++p;
      }
      if (*p == ';') ++p;
    }
  }
};

const Table& GetTable() {
  static const Table table;
  return table;
}

thread_local int64_t tEntryReads = 0;

// The entry of a number of the table (checked by the caller): the number is its index.
const CommandEntry& EntryOf(int32_t number) {
  ++tEntryReads;
  return GetTable().entries[size_t(number)];
}

std::array<CommandRoutine, kCommandCount + 2> gRoutines{};
ICommandProcessServices gDefaultServices;
ICommandProcessServices* gServices = &gDefaultServices;

void NoImplementation(CommandCallBlock& call, int32_t number) {
  // A number in use whose library is not part of this program yet.
  std::fprintf(stderr, "command %d has no implementation\n", int(number));
  call.RaiseError(kErrCommandNotInUse);
}

void CallImplementation(CommandCallBlock& call, const CommandEntry& entry) {
  CommandRoutine routine = gRoutines[size_t(entry.implementation)];
  if (routine == nullptr) {
    NoImplementation(call, call.number);
    return;
  }
  routine(call, entry.selector);
}

void CallSlot(CommandCallBlock& call, int32_t slot) {
  if (gRoutines[size_t(slot)] == nullptr) {
    NoImplementation(call, call.number);
    return;
  }
  gRoutines[size_t(slot)](call, 0);
}

void RunAction(CommandCallBlock& call, const CommandEntry& entry) {
  VDBLanguageContext* context = call.GetLanguageContext();
  switch (call.number) {
    case 56:
    case 57:
    case 59:
    case 204:
      if (gServices->HasEndRequest()) {
        gServices->Yield();
        return;
      }
      CallImplementation(call, entry);
      return;
    case 156:
      if (context != nullptr) context->Abort(false);
      return;
    case 157:
      if (context != nullptr) context->RequestBreak(1, nullptr);
      return;
    case 158:
      if (context != nullptr) {
        context->ShowPendingDebugger();
        context->CancelBreak();
      }
      return;
    case 175:
      gServices->SetHidesProgress(true);
      return;
    case 181:
      gServices->SetHidesProgress(false);
      return;
    case 214:
    case 215:
      if (call.result != nullptr) {
        ClearValueCell(*call.result);
        *call.result = ValueCell();
        call.result->SetKind(kValueBoolean);
        call.result->boolean.value = call.number == 214 ? 1 : 0;
      }
      return;
    case 267:
      // Without SAX readers and writers there is nothing to end on the XML side.
      if (gRoutines[size_t(kCommandSaxEndDocument)] != nullptr) CallSlot(call, kCommandSaxEndDocument);
      CallSlot(call, kCommandCloseDocument);
      return;
    case 1016:
      call.SetLongResult(int32_t(gServices->GetToolbarHeight()));
      return;
    default:
      return;
  }
}

}  // namespace

CommandEntry GetCommandEntry(int32_t number) {
  if (number < 0 || number >= kCommandCount) return CommandEntry{};
  return GetTable().entries[size_t(number)];
}

bool InstallCommandImplementation(int32_t number, CommandRoutine routine) {
  if (number == kCommandSaxEndDocument || number == kCommandCloseDocument) {
    gRoutines[size_t(number)] = routine;
    return true;
  }
  CommandEntry entry = GetCommandEntry(number);
  if (entry.implementation < 0) return false;
  if (entry.kind == CommandEntryKind::kAction) {
    switch (number) {
      case 56:
      case 57:
      case 59:
      case 204:
        break;
      default:
        return false;
    }
  }
  gRoutines[size_t(entry.implementation)] = routine;
  return true;
}

void ClearCommandImplementations() { gRoutines.fill(nullptr); }

int64_t CountCommandEntryReads() { return tEntryReads; }

ICommandProcessServices& GetCommandProcessServices() { return *gServices; }

void SetCommandProcessServices(ICommandProcessServices* services) {
  gServices = services != nullptr ? services : &gDefaultServices;
}

int32_t ExecuteCommand(CommandCallBlock& call) {
  bool logging = PrepareDebugLog(call.GetLanguageContext());
  if (logging) DebugLogCommand(call);
  if (uint32_t(call.number) >= uint32_t(kCommandCount)) {
    call.RaiseError(kErrCommandNotInUse);
  } else {
    const CommandEntry& entry = EntryOf(call.number);
    switch (entry.kind) {
      case CommandEntryKind::kNotInUse:
        call.RaiseError(kErrCommandNotInUse);
        break;
      case CommandEntryKind::kNothing:
        break;
      case CommandEntryKind::kAction:
        RunAction(call, entry);
        break;
      case CommandEntryKind::kImplementation:
        CallImplementation(call, entry);
        break;
    }
  }
  if (logging) DebugLogCommandEnd(call);
  return int32_t(ResolvePendingErrors(call.block));
}
