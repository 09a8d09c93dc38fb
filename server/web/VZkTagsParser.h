// Page tags: HTML comments replaced by values, method results and included files, and blocks
// chosen by conditions. Values come from the language through ITagsLanguage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/mosa/core/VErrorBase.h"

class ITagsLanguage {
public:
  virtual ~ITagsLanguage() = default;
  // The expression's value as text (UTF-8); false when it cannot be evaluated, with the
  // evaluation's message (may stay empty).
  virtual bool EvaluateText(const std::string& expression, std::string& text, std::string& message) = 0;
  // The expression's boolean value; false when it is no boolean.
  virtual bool EvaluateBoolean(const std::string& expression, bool& value) = 0;
  // Runs the method a tag names (the tag's text between "<!--" and "-->"); its result text.
  virtual std::string CallURLMethod(const std::string& url) = 0;
  // A localised message of a list.
  virtual std::string GetMessage(int16_t list, int16_t item) = 0;
};

struct TagsParserOptions {
  bool inRequest = false;
  bool sendExtended = true;
  // The served file (empty: none), the HTML root (a request's includes stay inside it) and
  // the starting folder outside a request (the structure's folder).
  std::filesystem::path currentFile, htmlRoot, startFolder;
  // No further pass once the text has grown past this many bytes (tags doubling each pass).
  size_t maxRepeatBytes = size_t(64) << 20;
};

class VZkTagsParser {
public:
  VZkTagsParser(ITagsLanguage* language, TagsParserOptions options);
  // Expands the text's tags (UTF-8) into result.
  mosa::VError Parse(const std::string& text, std::string& result);

  // Passes at most (the first and its repeats).
  static constexpr int kMaxPasses = 65;


private:
  void ConditionLevel(const std::string& text, std::string& out);
  void TagScan(const std::string& text, std::string& out);
  void ValueTag(int code, const std::string& tag, std::string& out);
  void MethodTag(const std::string& tag, std::string& out);
  void IncludeTag(const std::string& tag, size_t nameLength, std::string& out);
  bool ResolveInclude(const std::string& path, std::filesystem::path& file) const;

  ITagsLanguage* fLanguage;
  TagsParserOptions fOptions;
  bool fRepeat = false;
};

// Text escaped for HTML: quote, percent, ampersand, apostrophe, less-than, equals, greater-than.
std::string EscapeTagText(const std::string& text);

// The character set named by the last "meta http-equiv" content-type tag of the page's bytes
// (an "=" must follow "charset" directly); empty when none.
std::string FindMetaCharSetName(const std::string& bytes);

// The path lies inside the folder, comparing the components of both real paths.
bool IsPathInsideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

// A method call named by a URL ("/zkaction/Hello/x?y=1", or a tag's "#ZkSCRIPT/Hello/x"): the
// method's name from the URL without its query, and its parameter, from the "/" after the name
// to the end, query included. -43 (nothing callable) when the prefix or the name is empty or the
// name holds "@"; 0 otherwise.
int16_t ParseURLMethodCall(const std::string& url, std::string& name, std::string& parameter);
