// The demo database package "Demo.zkbase": the structure "Demo.ZkB" made from a structure
// definition, an empty data file "Demo.ZkD", database method 1 (on start-up) and project methods
// made from methods' texts. Made by the zkdemo tool and by the tests, with the same code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class VZkTokens;

constexpr const char* kDemoPackageName = "Demo.zkbase";
constexpr const char* kDemoStructureName = "Demo.ZkB";
constexpr const char* kDemoDataName = "Demo.ZkD";

// A project method of the demo: its name, its text file and whether the web may call it.
struct DemoProjectMethod {
  std::string name;
  std::string textFile;
  bool web = false;
};

// A record made in the new data file whose picture field holds a picture file's bytes, with a
// long integer key field (unique and mandatory) set.
struct DemoPictureRecord {
  std::string table, field, file;
  std::string keyField;
  int32_t key = 0;
};

struct DemoDatabaseSources {
  std::string definitionFile;   // "StructureDefinition.xml"
  std::string onStartupMethod;  // the method's text, UTF-8, lines ended by CR, LF or CR LF
  // When not empty, copied into the package as its web folder "WebFolder".
  std::string webFolder;
  // When above 0: the web server publishes at start-up on 127.0.0.1 and this port.
  int32_t webPort = 0;
  // When above 0: the client-server publishes on this port, encrypted (served with "-s").
  int32_t serverPort = 0;
  // When not empty: the text file of database method 8 (web authentication).
  std::string onWebAuthenticationMethod;
  // Project methods made from their texts.
  std::vector<DemoProjectMethod> projectMethods;
  // Records with a picture (the table's other fields empty).
  std::vector<DemoPictureRecord> pictureRecords;
  // With a web port: when above 0, HTTPS on this port too; allowSSL is the "allow_ssl" setting.
  int32_t httpsPort = 0;
  bool allowSSL = true;
};

// The method text as token lines (a new object, the caller releases it), or null with the reason
// in error: a text that cannot be read, or a line the parser does not understand.
VZkTokens* CompileMethodTextFile(const std::string& path, std::string* error);

// Makes <folder>/Demo.zkbase when it is missing (made true), or leaves an existing one as it is
// (made false); packagePath is its path either way. The package is put together in a temporary
// folder beside it, then renamed into place: on failure (false, the reason in error) nothing is
// left. Needs the application's language tables and pseudo-resource manager.
bool MakeDemoDatabase(const std::string& folder, const DemoDatabaseSources& sources, std::string* packagePath,
                      bool* made, std::string* error);
