// The users and groups stored in the structure: the 'PAZk' parts (the second byte chooses the
// part), the password record text, and the server's filter and merge of the parts clients
// read and write. The first byte chooses the form (0 part, 1 record and older digest, 2 client
// filter and merge).
#include <cstdint>
#include <string>
#include <vector>

#include "design/toolbox/security/ClientParts.h"
#include "design/toolbox/security/PasswordDigest.h"
#include "design/toolbox/security/PasswordRecord.h"
#include "design/toolbox/security/VSecurityManager.h"
#include "fuzz/FuzzSupport.h"
#include "platform/mosa/core/VErrorBase.h"

namespace {

mosa::VString S(const char* utf8) {
  mosa::VString s;
  s.FromUTF8(utf8);
  return s;
}

zkfuzz::Bytes Form(uint8_t form, uint8_t part, const std::vector<uint8_t>& bytes) {
  zkfuzz::Bytes out{form, part};
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

zkfuzz::Seeds MakeSeeds() {
  VSecurityManager m(static_cast<CPseudoResContainer*>(nullptr));
  m.InitNew();
  const int32_t a = m.CreateGroup(kDesignerSide, S("A"));
  const int32_t b = m.CreateGroup(kAdministratorSide, S("B"));
  const int32_t u = m.CreateUser(kAdministratorSide, S("Zoë"));
  const std::vector<int32_t> inA{b, u}, inB{a};
  m.SetGroupProperties(a, S("A"), 0, &inA);
  m.SetGroupProperties(b, S("B"), 0, &inB);
  const mosa::VString password = S("pw");
  StorePassword(*m.GetSideProvider(kDesignerSide)->GetUsers().Find(kDesignerID)->GetBag(), password, 1);
  zkfuzz::Seeds seeds;
  for (int32_t part = 0; part <= 3; ++part) {
    std::vector<uint8_t> bytes;
    m.WritePartBytes(part, bytes);
    seeds.push_back({"part-" + std::to_string(part), Form(0, uint8_t(part), bytes)});
    seeds.push_back({"client-" + std::to_string(part), Form(2, uint8_t(part), bytes)});
  }
  VPasswordRecord record;
  MakePasswordRecord(password, record, 2);
  const std::string text = FormatPasswordRecord(record);
  seeds.push_back({"record", Form(1, 0, std::vector<uint8_t>(text.begin(), text.end()))});
  const std::string older = "flex(&h704957587a4b8b4db2429d04769f41a4)";  // the older digest of "pw"
  seeds.push_back({"older-digest", Form(1, 0, std::vector<uint8_t>(older.begin(), older.end()))});
  return seeds;
}

void UseManager(VSecurityManager& m) {
  std::vector<VSecurityID> users, groups;
  for (int32_t side : {kDesignerSide, kAdministratorSide}) {
    m.GetUserList(side, users);
    m.GetGroupList(side, groups);
  }
  for (size_t g = 0; g < groups.size() && g < 32; ++g)
    for (size_t u = 0; u < users.size() && u < 32; ++u) m.IsMemberOfGroup(groups[g].GetID(), users[u].GetID());
  for (size_t u = 0; u < users.size() && u < 32; ++u) {
    mosa::VString name, method, password;
    int32_t count, owner;
    int16_t d, mo, y;
    std::vector<int32_t> in;
    m.GetUserProperties(users[u].GetID(), name, method, password, count, d, mo, y, &owner, &in);
    m.SetUserProperties(users[u].GetID(), S("renamed"), method, nullptr, count + 1, 1, 2, 2003, &owner, &in);
  }
  if (!groups.empty()) {
    std::set<int32_t> members;
    m.GetGroupMembers(groups[0].GetID(), members);
    m.SetGroupProperties(groups[0].GetID(), S("G"), 1, nullptr);
    m.DeleteItem(groups[0].GetID());
  }
  m.CreateUser(kAdministratorSide, S("new"));
  m.CreateGroup(kDesignerSide, S("new"));
  m.IsPasswordSystemOff();
  m.GetDefaultUser();
  m.GetDesignAccessGroup();
  // Rights over what the parts hold: granters and schemas.
  const mosa::VString plugin = S("Plug-in");
  for (int32_t id : {3000, 3001, 12}) m.GetAccessGroup(id, id == 12 ? &plugin : nullptr);
  std::set<int32_t> schemas;
  if (VItemsIndex<VSchemaGranter>* index = m.GetSchemas())
    for (VSchemaGranter* schema : index->GetItems()) schemas.insert(schema->GetID());
  for (size_t u = 0; u < users.size() && u < 8; ++u) m.CheckSchemaAccess(users[u].GetID(), schemas, schemas, schemas);
}

}  // namespace

ZK_FUZZ_ENTRY_POINTS(MakeSeeds)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  mosa::StErrorContextInstaller quiet(false);
  const uint8_t form = zkfuzz::Selector(data, size) % 3;
  const int32_t part = int32_t(zkfuzz::Selector(data, size) % 4);
  if (form == 0) {
    VSecurityManager m(static_cast<CPseudoResContainer*>(nullptr));
    if (m.LoadPartBytes(part, data, size)) {
      UseManager(m);
      std::vector<uint8_t> bytes;
      for (int32_t p = 0; p <= 3; ++p)
        if (m.WritePartBytes(p, bytes)) {
          VSecurityManager again(static_cast<CPseudoResContainer*>(nullptr));
          if (!again.LoadPartBytes(p, bytes.data(), bytes.size())) __builtin_trap();  // written parts read back
        }
    }
  } else if (form == 1) {
    VPasswordRecord record;
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Older digests: a candidate matches the digest of "pw" only as itself or its hex form.
    mosa::VString candidate, digest;
    candidate.FromUTF8(text);
    ComputePasswordDigest(S("pw"), digest);
    if (CompareDigests(candidate, digest) && text != digest.ToUTF8() && text.rfind("flex(&h", 0) != 0) __builtin_trap();
    if (ParsePasswordRecord(text, record) && record.iterations <= 16) {
      VerifyPasswordRecord(record, S("pw"));
      if (FormatPasswordRecord(record) != text) __builtin_trap();  // one text per record
    }
  } else {
    std::vector<uint8_t> served, merged;
    FilterPartBytesForClient(part, data, size, served);
    MergeClientPartBytes(part, data, size / 2, data + size / 2, size - size / 2, merged, 1);
    MergeClientPartBytes(part, data, size, served.data(), served.size(), merged, 1);
  }
  return 0;
}
