// Exports of pseudo-resources read back (ImportPseudoResources): the input is the
// "AllResources.xml" of a folder that holds a few type folders, .blob files, groups and links;
// the records are read into a store, which is then read through, and emptied for the next run.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/progress/VProgressIndicator.h"
#include "fuzz/FuzzSupport.h"
#include "platform/dbmg/core/DBZkEngine.h"
#include "platform/mosa/core/VFile.h"
#include "resources/pseudo/CPseudoResDBZk.h"
#include "resources/pseudo/PseudoResXML.h"

namespace {

namespace fs = std::filesystem;

void PutFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A structure base with its store, made once per process.
struct ImportTarget {
  mosa::VRefPtr<dbmg::CDBZkManager> engine;
  mosa::VRefPtr<dbmg::CDBZkBase> base, structure;
  mosa::VRefPtr<dbmg::CDBZkTable> table;
  mosa::VRefPtr<dbmg::CDBZkBaseContext> context;
  CPseudoResDBZk* store = nullptr;

  explicit ImportTarget(const std::string& file) {
    engine = mosa::VRefPtr<dbmg::CDBZkManager>(dbmg::CDBZkManager::New());
    dbmg::VError err = mosa::VE_OK;
    base = mosa::VRefPtr<dbmg::CDBZkBase>(engine->CreateBase(file, 0, nullptr, &err));
    if (!base) __builtin_trap();
    structure = mosa::VRefPtr<dbmg::CDBZkBase>(base->RetainStructureBase());
    table = mosa::VRefPtr<dbmg::CDBZkTable>(structure->RetainTableByName(u"Resources"));
    context = mosa::VRefPtr<dbmg::CDBZkBaseContext>(structure->NewContext(nullptr));
    store = new CPseudoResDBZk(nullptr, false, nullptr, structure.Get(), false);
    if (store->Open(false, true, false) != 0) __builtin_trap();
  }
  ~ImportTarget() {
    store->Close(true);
    context = {};
    table = {};
    structure = {};
    base->CloseBase(true);
  }
};

std::string ExportOfSmallStore() {
  const fs::path dir = fs::path(zkfuzz::ScratchFolder()) / "seed";
  fs::create_directories(dir);
  ImportTarget source((dir / "s.ZkB").string());
  VResourceInfo named(mosa::VString("a \"name\" & <more>"), mosa::VTime::Now());
  source.store->AddResourceData("hello", 5, 0x54455854, 128, &named, nullptr, 0);
  source.store->AddResourceData("", 0, 0x54455854, -129, nullptr, nullptr, 0);
  source.store->AddResourceData("picture", 7, 0x50494354, 1, nullptr, nullptr, 0);
  source.store->AddResourceData("gone", 4, 0x61622063, 2, nullptr, nullptr, 0);
  source.store->RemoveResource(0x61622063, 2);
  ExportPseudoResources(source.store, mosa::VFolder(mosa::VFilePath((dir / "export").string() + "/", true)));
  std::ifstream in(dir / "export" / "AllResources.xml", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

zkfuzz::Seeds MakeSeeds() {
  SetProgressLinesShown(false);
  zkfuzz::Seeds seeds;
  seeds.push_back({"export", zkfuzz::ToBytes(ExportOfSmallStore())});
  seeds.push_back({"hand", zkfuzz::ToBytes(
                               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\r\n<database>\r\n"
                               "<ressource type=\"0x54584554\" id=\"2\" stamp=\"99\" options=\"-1\" />\r\n"
                               "<ressource type=\"TEXT_0x54584554\" id=\"3\" name=\"&#10;\" little_endian=\"true\" "
                               "modification_time=\"0000-00-00T00:00:00Z\" />\r\n"
                               "<ressource type=\"0x00000000\" id=\"0\" />\r\n<other><ressource id=\"4\"/></other>\r\n"
                               "</database>\r\n")});
  return seeds;
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path folder = fs::path(zkfuzz::ScratchFolder()) / "import";
  static ImportTarget* target = [] {
    SetProgressLinesShown(false);
    PutFile(folder / "TEXT_0x54584554" / "1.blob", "one");
    PutFile(folder / "TEXT_0x54584554" / "Group0" / "2.blob", "two");
    PutFile(folder / "TEXT_0x54584554" / "Group1" / "3.blob", std::string(300, 'x'));
    PutFile(folder / "0x00000000" / "0.blob", std::string(24, '\x01'));
    PutFile(folder / "0x01000000" / "1.blob", std::string(12, '\x02'));
    PutFile(fs::path(zkfuzz::ScratchFolder()) / "outside" / "4.blob", "outside");
    std::error_code ec;
    fs::create_directory_symlink(fs::path(zkfuzz::ScratchFolder()) / "outside", folder / "TEXT_0x54584554" / "Link", ec);
    return new ImportTarget((fs::path(zkfuzz::ScratchFolder()) / "t.ZkB").string());
  }();
  PutFile(folder / "AllResources.xml", std::string(reinterpret_cast<const char*>(data), size));
  ImportPseudoResources(target->store, mosa::VFile(mosa::VFilePath((folder / "AllResources.xml").string())));
  // The store reads what came in.
  if (std::vector<uint32_t>* types = target->store->GetResourceTypes()) {
    for (uint32_t type : *types) {
      std::vector<int32_t> ids;
      target->store->FillResourceIDs(type, ids);
      for (int32_t id : ids) target->store->GetResourceSize(type, id);
    }
    delete types;
  }
  target->store->GetDeletionLog();
  target->table->Truncate(target->context.Get(), nullptr);
  return 0;
}
