// Page tag expansion.
#include "server/web/VZkTagsParser.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace {

namespace fs = std::filesystem;

char TagLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool StartsWithCI(const std::string& text, size_t at, const char* prefix) {
  for (size_t i = 0; prefix[i] != 0; ++i)
    if (at + i >= text.size() || TagLower(text[at + i]) != TagLower(prefix[i])) return false;
  return true;
}

size_t FindCI(const std::string& text, const char* needle, size_t from) {
  for (size_t at = from; at < text.size(); ++at)
    if (StartsWithCI(text, at, needle)) return at;
  return std::string::npos;
}

// The earliest "<!--NAME" or "<!--#NAME" from the position; the tag's name length.
size_t FindBlockTag(const std::string& text, const std::string& name, size_t from, size_t* length) {
  for (size_t at = text.find("<!--", from); at != std::string::npos; at = text.find("<!--", at + 1)) {
    const size_t name0 = at + 4 + (at + 4 < text.size() && text[at + 4] == '#' ? 1 : 0);
    if (StartsWithCI(text, name0, name.c_str())) {
      if (length != nullptr) *length = name0 - at + name.size();
      return at;
    }
  }
  return std::string::npos;
}

std::string TrimTagText(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r' || text[b] == '\n')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t' || text[e - 1] == '\r' || text[e - 1] == '\n')) --e;
  return text.substr(b, e - b);
}

// Tags of the scan: text, code, escaped name for messages.
struct TagKind {
  const char* text;
  int code;
};
constexpr TagKind kTagKinds[] = {
    {"<!--ZkVAR ", 2},      {"<!--#ZkVAR ", 10},     {"<!--ZkHTMLVAR ", 5},   {"<!--#ZkHTMLVAR ", 13},
    {"<!--ZkHTML ", 3},     {"<!--#ZkHTML ", 11},    {"<!--ZkTEXT ", 4},      {"<!--#ZkTEXT ", 12},
    {"<!--ZkACTION/", 6},   {"<!--ZkSCRIPT/", 7},    {"<!--#ZkSCRIPT/", 14},  {"<!--#ZkSCRIPT /", 14},
    {"<!--ZkINCLUDE ", 8},  {"<!--#ZkINCLUDE ", 15}, {"<!--ZkBASE ", 9},      {"<!--#ZkBASE ", 16},
};

const char* EscapedTagName(int code) {
  switch (code) {
    case 2: case 10: return "&lt;!--#ZkVAR ";
    case 3: case 11: return "&lt;!--#ZkHTML ";
    case 4: case 12: return "&lt;!--#ZkTEXT ";
    case 5: case 13: return "&lt;!--#ZkHTMLVAR ";
    case 6: return "&lt;!--#ZkACTION ";
    case 7: case 14: return "&lt;!--#ZkSCRIPT ";
    case 8: case 15: return "&lt;!--#ZkINCLUDE ";
    case 9: case 16: return "&lt;!--#ZkBASE ";
    default: return "";
  }
}

// The message with its placeholder ("%" and the next character) replaced.
std::string ReplacePlaceholder(std::string message, const std::string& by) {
  const size_t at = message.find('%');
  if (at != std::string::npos) message.replace(at, std::min<size_t>(2, message.size() - at), by);
  return message;
}

// The body of an included page: after the ">" of the first "<BODY", before the next "</BODY".
std::string BodyOfPage(const std::string& text) {
  const size_t open = FindCI(text, "<body", 0);
  if (open == std::string::npos) return text;
  const size_t start = text.find('>', open);
  if (start == std::string::npos) return text;
  const size_t close = FindCI(text, "</body", start);
  return text.substr(start + 1, (close == std::string::npos ? text.size() : close) - start - 1);
}

}  // namespace

std::string EscapeTagText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '%': out += "&#37;"; break;
      case '&': out += "&amp;"; break;
      case '\'': out += "&#39;"; break;
      case '<': out += "&lt;"; break;
      case '=': out += "&#61;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string FindMetaCharSetName(const std::string& bytes) {
  std::string found;
  size_t from = 0;
  for (;;) {
    const size_t meta = FindCI(bytes, "<meta http-equiv", from);
    if (meta == std::string::npos) break;
    from = meta + 1;
    const size_t type = FindCI(bytes, "content-type", meta);
    if (type == std::string::npos) break;
    const size_t charset = FindCI(bytes, "charset", type);
    if (charset == std::string::npos) break;
    if (bytes.find('=', charset) == std::string::npos) break;
    const size_t start = charset + 8;
    const size_t close = bytes.find('>', start);
    if (close == std::string::npos || close < start + 1) continue;
    std::string value;
    for (char c : bytes.substr(start, close - 1 - start))
      if (c != '"') value += c;
    value = TrimTagText(value);
    // A name of letters, digits and "-_.:" only; anything else names no character set.
    bool valid = !value.empty();
    for (char c : value)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != ':') valid = false;
    if (valid) found = value;
    from = close;
  }
  return found;
}

bool IsPathInsideFolder(const fs::path& path, const fs::path& folder) {
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec || root.empty()) return false;
  auto p = real.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty()) continue;  // a trailing separator
    if (p == real.end() || *p != *r) return false;
  }
  return true;
}

VZkTagsParser::VZkTagsParser(ITagsLanguage* language, TagsParserOptions options)
    : fLanguage(language), fOptions(std::move(options)) {}

mosa::VError VZkTagsParser::Parse(const std::string& text, std::string& result) {
  std::string input = text;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    fRepeat = false;
    std::string output;
    ConditionLevel(input, output);
    if (output.empty() && !fRepeat) {
      result = input;
      return mosa::VE_OK;
    }
    input = std::move(output);
    if (!fRepeat || input.size() > fOptions.maxRepeatBytes) break;
  }
  result = std::move(input);
  return mosa::VE_OK;
}

void VZkTagsParser::ConditionLevel(const std::string& text, std::string& out) {
  size_t pos = 0;
  for (;;) {
    size_t ifLength = 0;
    const size_t ifPos = FindBlockTag(text, "ZkIF ", pos, &ifLength);
    if (ifPos == std::string::npos) break;
    // The block: nested IFs counted; ELSEIFs and the last ELSE at depth 1; the matching ENDIF.
    std::vector<std::pair<size_t, size_t>> elseIfs;  // position, name length
    size_t elsePos = std::string::npos, elseLength = 0, endPos = std::string::npos;
    int depth = 1;
    size_t cur = ifPos + ifLength;
    while (depth > 0) {
      size_t l1 = 0, l2 = 0, l3 = 0, l4 = 0;
      const size_t nIf = FindBlockTag(text, "ZkIF ", cur, &l1);
      const size_t nElseIf = FindBlockTag(text, "ZkELSEIF ", cur, &l2);
      size_t nElse = FindBlockTag(text, "ZkELSE", cur, &l3);
      if (nElse != std::string::npos && nElse == nElseIf) nElse = FindBlockTag(text, "ZkELSE", nElse + 1, &l3);  // ELSEIF comes first
      const size_t nEnd = FindBlockTag(text, "ZkENDIF", cur, &l4);
      const size_t next = std::min({nIf, nElseIf, nElse, nEnd});
      if (next == std::string::npos) break;
      if (next == nIf) {
        ++depth;
        cur = nIf + l1;
      } else if (next == nElseIf) {
        if (depth == 1) elseIfs.emplace_back(nElseIf, l2);
        cur = nElseIf + l2;
      } else if (next == nElse) {
        if (depth == 1) {
          elsePos = nElse;
          elseLength = l3;
        }
        cur = nElse + l3;
      } else {
        if (--depth == 0) endPos = nEnd;
        cur = nEnd + l4;
      }
    }
    const size_t ifClose = text.find("-->", ifPos);
    const std::string condition =
        TrimTagText(text.substr(ifPos + ifLength, (ifClose == std::string::npos ? text.size() : ifClose) - ifPos - ifLength));
    if (endPos == std::string::npos || ifClose == std::string::npos) {
      // An IF without ENDIF: the text before it unchanged, then the missing end.
      out += text.substr(pos, ifPos - pos);
      out += "&lt;!--ZkIF " + condition + "--&gt; : " + ReplacePlaceholder(fLanguage->GetMessage(872, 14), "ZkENDIF");
      if (ifClose == std::string::npos) return;
      pos = ifClose + 3;
      continue;
    }
    TagScan(text.substr(pos, ifPos - pos), out);
    const size_t endClose = text.find("-->", endPos);
    const size_t elseClose = elsePos != std::string::npos ? text.find("-->", elsePos) : std::string::npos;
    // Where a branch that starts at the position ends: the next ELSEIF, ELSE or the ENDIF.
    auto branchEnd = [&](size_t from) {
      size_t end = endPos;
      for (const auto& e : elseIfs)
        if (e.first > from) {
          end = std::min(end, e.first);
          break;
        }
      if (elsePos != std::string::npos && elsePos > from) end = std::min(end, elsePos);
      return end;
    };
    bool value = false;
    std::string branch;
    bool chosen = false;
    if (fLanguage->EvaluateBoolean(condition, value)) {
      if (value) {
        branch = text.substr(ifClose + 3, branchEnd(ifClose) - ifClose - 3);
        chosen = true;
      } else {
        std::string failed;
        for (const auto& e : elseIfs) {
          const size_t close = text.find("-->", e.first);
          if (close == std::string::npos) break;
          const std::string c = TrimTagText(text.substr(e.first + e.second, close - e.first - e.second));
          bool v = false;
          if (!fLanguage->EvaluateBoolean(c, v)) {
            failed = c;
            continue;
          }
          failed.clear();
          if (v) {
            branch = text.substr(close + 3, branchEnd(close) - close - 3);
            chosen = true;
            break;
          }
        }
        if (!chosen && elsePos != std::string::npos && elseClose != std::string::npos && elseClose < endPos) {
          branch = text.substr(elseClose + 3, endPos - elseClose - 3);
          chosen = true;
        } else if (!chosen && !failed.empty()) {
          out += "&lt;!--ZkELSEIF " + failed + "--&gt; : " + fLanguage->GetMessage(29, 55);
        }
      }
    } else {
      out += "&lt;!--ZkIF " + condition + "--&gt; : " + fLanguage->GetMessage(29, 55);
    }
    (void)elseLength;
    if (chosen) ConditionLevel(branch, out);
    if (endClose == std::string::npos) return;
    pos = endClose + 3;
  }
  TagScan(text.substr(pos), out);
}

void VZkTagsParser::TagScan(const std::string& text, std::string& out) {
  size_t pos = 0;
  for (;;) {
    const size_t open = text.find("<!--", pos);
    if (open == std::string::npos) {
      out.append(text, pos, std::string::npos);
      return;
    }
    int code = 0;
    size_t nameLength = 0;
    for (const TagKind& kind : kTagKinds)
      if (StartsWithCI(text, open, kind.text)) {
        code = kind.code;
        nameLength = std::char_traits<char>::length(kind.text);
        break;
      }
    const size_t close = text.find("-->", open + 4);
    if (close == std::string::npos) {
      out.append(text, pos, open - pos);
      std::string message = fLanguage->GetMessage(872, 13);
      const size_t mark = message.find('%');
      if (mark != std::string::npos) message.erase(mark, 2);
      out += std::string(EscapedTagName(code)) + "... : " + message + "--&gt;";
      out.append(text, open, std::string::npos);
      return;
    }
    out.append(text, pos, open - pos);
    const std::string tag = text.substr(open, close + 3 - open);
    if (code == 0) {
      out += tag;  // a plain comment
      fRepeat = false;
    } else if (code == 6 || code == 7 || code == 14) {
      MethodTag(tag, out);
    } else if (code == 8 || code == 15) {
      IncludeTag(tag, nameLength, out);
    } else if (code == 9 || code == 16) {
      fRepeat = false;  // base folders: not built yet
    } else {
      ValueTag(code, tag.substr(nameLength, tag.size() - nameLength - 3), out);
    }
    pos = close + 3;
  }
}

void VZkTagsParser::ValueTag(int code, const std::string& tagExpression, std::string& out) {
  std::string expression = TrimTagText(tagExpression);
  const size_t paren = expression.find('(');
  if (paren != std::string::npos) {
    const size_t closing = expression.find(')', paren);
    if (closing != std::string::npos) {
      const size_t semicolon = expression.find(';', closing);
      if (semicolon != std::string::npos) expression.erase(semicolon);
    }
  }
  std::string value, message;
  fRepeat = true;
  if (!fLanguage->EvaluateText(expression, value, message)) {
    if (message.empty()) message = fLanguage->GetMessage(50, 9);
    out += std::string(EscapedTagName(code)) + expression + "--&gt; : " + message;
    return;
  }
  const bool raw = code == 3 || code == 11 || code == 5 || code == 13;
  const bool always = code == 4 || code == 12;
  if (raw) out += value;
  else if (!always && !value.empty() && value[0] == '\x01') out += value.substr(1);
  else out += EscapeTagText(value);
}

void VZkTagsParser::MethodTag(const std::string& tag, std::string& out) {
  fRepeat = true;
  if (tag.size() <= 16) return;
  const std::string url = tag.substr(4, tag.size() - 7);
  out += EscapeTagText(fLanguage->CallURLMethod(url));
}

bool VZkTagsParser::ResolveInclude(const std::string& path, fs::path& file) const {
  fs::path folder;
  if (fOptions.inRequest) folder = fOptions.currentFile.empty() ? fOptions.htmlRoot : fOptions.currentFile.parent_path();
  else folder = fOptions.startFolder;
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return false;
  std::stringstream parts(path);
  std::string part;
  std::vector<std::string> list;
  while (std::getline(parts, part, '/')) list.push_back(part);
  if (list.empty()) return false;
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    if (list[i] == "..") folder = folder.parent_path();
    else if (!list[i].empty() && list[i] != ".") folder /= list[i];
  }
  if (list.back().empty() || list.back() == "." || list.back() == "..") return false;
  file = folder / list.back();
  if (fOptions.inRequest && !IsPathInsideFolder(file, fOptions.htmlRoot)) return false;
  if (!fs::is_regular_file(file, ec)) return false;
  if (!fOptions.currentFile.empty() && fs::equivalent(file, fOptions.currentFile, ec)) return false;
  return true;
}

void VZkTagsParser::IncludeTag(const std::string& tag, size_t nameLength, std::string& out) {
  const std::string path = TrimTagText(tag.substr(nameLength, tag.size() - nameLength - 3));
  fRepeat = true;
  fs::path file;
  std::string bytes;
  bool read = false;
  if (ResolveInclude(path, file)) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    read = !in.bad();
    bytes = s.str();
  }
  if (!read) {
    out += "&lt;!--ZkINCLUDE " + path + "--&gt; : " + fLanguage->GetMessage(91, 56);
    return;
  }
  // Pages are read as UTF-8 here; another declared character set is not converted yet.
  if (!bytes.empty()) ConditionLevel(BodyOfPage(bytes), out);
}

int16_t ParseURLMethodCall(const std::string& url, std::string& name, std::string& parameter) {
  name.clear();
  parameter.clear();
  const std::string path = url.substr(0, url.find('?'));
  size_t at = !path.empty() && path[0] == '/' ? 1 : 0;
  const size_t prefixEnd = std::min(path.find('/', at), path.size());
  if (prefixEnd == at) return -43;
  at = prefixEnd + 1;
  if (at > path.size()) return -43;
  const size_t nameEnd = std::min(path.find('/', at), path.size());
  name = path.substr(at, nameEnd - at);
  if (name.empty() || name.find('@') != std::string::npos) {
    name.clear();
    return -43;
  }
  // The parameter keeps the query: it starts at the "/" after the name in the whole URL.
  if (nameEnd < path.size()) parameter = url.substr(nameEnd);
  return 0;
}
