// SQL text: statements, references, INTO clause, kinds.
#include "platform/dbmg/core/DBZkSQLText.h"

namespace dbmg {
namespace {

bool SqlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v'; }
bool SqlNameChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}
bool SqlWordChar(char16_t c) { return SqlNameChar(c) || c == u'$' || c >= 0x80; }
std::u16string SqlUpper(std::u16string_view s) {
  std::u16string u(s);
  for (char16_t& c : u) if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return u;
}

// Reads a closed run starting at text[i] (the opening character) up to close, the closing character
// doubled standing for itself. Answers the index past the run, or npos when unclosed.
size_t SqlReadQuoted(std::u16string_view text, size_t i, char16_t close, std::u16string* value) {
  for (size_t j = i + 1; j < text.size(); ++j) {
    if (text[j] != close) {
      if (value) value->push_back(text[j]);
      continue;
    }
    if (j + 1 < text.size() && text[j + 1] == close) {
      if (value) value->push_back(close);
      ++j;
      continue;
    }
    return j + 1;
  }
  return std::u16string_view::npos;
}

// Skips white space and comments from i; npos when a comment is unclosed.
size_t SqlSkipBlank(std::u16string_view text, size_t i) {
  while (i < text.size()) {
    if (SqlSpace(text[i])) {
      ++i;
    } else if (text[i] == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
      while (i < text.size() && text[i] != u'\n') ++i;
    } else if (text[i] == u'/' && i + 1 < text.size() && text[i + 1] == u'*') {
      size_t e = text.find(u"*/", i + 2);
      if (e == std::u16string_view::npos) return e;
      i = e + 2;
    } else {
      break;
    }
  }
  return i;
}

// A part of a ":" reference at i: a bracketed text or a plain name; npos when none or unclosed.
size_t SqlReadRefPart(std::u16string_view text, size_t i, std::u16string* part) {
  if (i >= text.size()) return std::u16string_view::npos;
  if (text[i] == u'[') return SqlReadQuoted(text, i, u']', part);
  size_t j = i;
  while (j < text.size() && SqlNameChar(text[j])) part->push_back(text[j++]);
  return j > i ? j : std::u16string_view::npos;
}

// A reference at i (text[i] is ':' or '<'); answers the index past it, or npos when there is none.
size_t SqlReadReference(std::u16string_view text, size_t i, std::u16string* item) {
  constexpr size_t npos = std::u16string_view::npos;
  if (text[i] == u'<') {
    if (i + 1 >= text.size() || text[i + 1] != u'<') return npos;
    size_t e = text.find(u">>", i + 2);
    if (e == npos || e == i + 2) return npos;
    std::u16string_view inner = text.substr(i + 2, e - i - 2);
    for (char16_t c : inner) if (SqlSpace(c) || c == u';') return npos;  // a shift, not a reference
    if (inner.size() >= 2 && inner.front() == u'[' && inner.back() == u']') inner = inner.substr(1, inner.size() - 2);
    *item = std::u16string(inner);
    return e + 2;
  }
  size_t j = i + 1;
  std::u16string prefix;
  if (j + 1 < text.size() && text[j] == u'<' && text[j + 1] == u'>') {
    prefix = u"<>";
    j += 2;
  } else if (j < text.size() && text[j] == u'$') {
    prefix = u"$";
    ++j;
  }
  std::u16string first;
  size_t k = SqlReadRefPart(text, j, &first);
  if (k == npos || (!prefix.empty() && text[j] == u'[')) return npos;
  *item = prefix + first;
  if (prefix.empty() && k + 1 < text.size() && text[k] == u'.' && (text[k + 1] == u'[' || SqlNameChar(text[k + 1]))) {
    std::u16string field;
    size_t m = SqlReadRefPart(text, k + 1, &field);
    if (m == npos) return npos;
    *item += u"." + field;
    k = m;
  }
  return k;
}

// Tokens of one statement; references become kParam tokens holding their item. False with the
// error offset on an unclosed quote, bracket or comment.
bool SqlTokens(std::u16string_view text, std::vector<DBZkSQLToken>* out, size_t* errorAt, bool numbered = false) {
  constexpr size_t npos = std::u16string_view::npos;
  size_t i = 0;
  for (;;) {
    size_t s = SqlSkipBlank(text, i);
    if (s == npos) {
      *errorAt = i;
      return false;
    }
    i = s;
    if (i >= text.size()) return true;
    char16_t c = text[i];
    DBZkSQLToken t{DBZkSQLTokenKind::kPunct, i, i + 1, {}};
    if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
      char16_t close = c == u'[' ? u']' : c;
      size_t e = SqlReadQuoted(text, i, close, &t.value);
      if (e == npos) {
        *errorAt = i;
        return false;
      }
      t.kind = c == u'\'' ? DBZkSQLTokenKind::kString : DBZkSQLTokenKind::kName;
      t.end = e;
    } else if (c == u':' || c == u'<') {
      size_t e = numbered ? npos : SqlReadReference(text, i, &t.value);
      if (e != npos) {
        t.kind = DBZkSQLTokenKind::kParam;
        t.end = e;
      } else if (c == u':') {
        // Not one of our references: SQLite would take it for a parameter of its own.
        *errorAt = i;
        return false;
      } else if (i + 1 < text.size() && (text[i + 1] == u'<' || text[i + 1] == u'=' || text[i + 1] == u'>')) {
        t.end = i + 2;
      }
    } else if ((c >= u'0' && c <= u'9') || (c == u'.' && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9')) {
      size_t e = i;
      while (e < text.size() && (SqlNameChar(text[e]) || text[e] == u'.' ||
                                 ((text[e] == u'+' || text[e] == u'-') && (text[e - 1] == u'e' || text[e - 1] == u'E')))) ++e;
      t.kind = DBZkSQLTokenKind::kNumber;
      t.end = e;
    } else if (SqlWordChar(c) && c != u'$') {
      size_t e = i;
      while (e < text.size() && SqlWordChar(text[e])) ++e;
      t.kind = DBZkSQLTokenKind::kWord;
      t.end = e;
      t.value = SqlUpper(text.substr(i, e - i));
    } else if (i + 1 < text.size() && ((c == u'|' && text[i + 1] == u'|') || (c == u'>' && (text[i + 1] == u'=' || text[i + 1] == u'>')) ||
                                       (c == u'!' && text[i + 1] == u'=') || (c == u'=' && text[i + 1] == u'='))) {
      t.end = i + 2;
    } else if (c == u'?' && numbered && i + 1 < text.size() && text[i + 1] >= u'0' && text[i + 1] <= u'9') {
      size_t e = i + 1;
      while (e < text.size() && text[e] >= u'0' && text[e] <= u'9') ++e;
      t.kind = DBZkSQLTokenKind::kParam;
      t.end = e;
    } else if (c == u'?' || c == u'@' || c == u'$' || c == u'#') {
      // A parameter of SQLite's own forms would take a value the statement does not name: refused.
      *errorAt = i;
      return false;
    }
    if (t.kind == DBZkSQLTokenKind::kPunct) t.value = std::u16string(text.substr(t.begin, t.end - t.begin));
    i = t.end;
    out->push_back(std::move(t));
  }
}

// Statement ranges of the text (split at ";" outside quotes and comments).
bool SqlSplit(std::u16string_view text, std::vector<std::pair<size_t, size_t>>* ranges, size_t* errorAt) {
  constexpr size_t npos = std::u16string_view::npos;
  size_t start = 0, i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
      size_t e = SqlReadQuoted(text, i, c == u'[' ? u']' : c, nullptr);
      if (e == npos) {
        *errorAt = i;
        return false;
      }
      i = e;
    } else if ((c == u'-' || c == u'/') && i + 1 < text.size() && text[i + 1] == (c == u'-' ? u'-' : u'*')) {
      size_t e = SqlSkipBlank(text, i);
      if (e == npos) {
        *errorAt = i;
        return false;
      }
      i = e;
    } else if (c == u';') {
      ranges->push_back({start, i});
      start = ++i;
    } else {
      ++i;
    }
  }
  ranges->push_back({start, text.size()});
  return true;
}

std::u16string SqlTrim(std::u16string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && SqlSpace(s[b])) ++b;
  while (e > b && SqlSpace(s[e - 1])) --e;
  return std::u16string(s.substr(b, e - b));
}

}  // namespace

bool TokenizeSQL(std::u16string_view sql, std::vector<DBZkSQLToken>* out) {
  size_t at = 0;
  return SqlTokens(sql, out, &at, true);
}

namespace {
// The name between open and close, close doubled inside.
std::u16string SqlEnclose(std::u16string_view name, char16_t open, char16_t close) {
  std::u16string q(1, open);
  for (char16_t c : name) {
    q.push_back(c);
    if (c == close) q.push_back(c);
  }
  return q + close;
}
}  // namespace

std::u16string QuoteSQLName(std::u16string_view name) { return SqlEnclose(name, u'"', u'"'); }

std::u16string BracketSQLName(std::u16string_view name) { return SqlEnclose(name, u'[', u']'); }

int32_t ParseSQLText(std::u16string_view text, std::vector<DBZkSQLStatement>* out, int32_t* errorPos) {
  out->clear();
  if (errorPos) *errorPos = -1;
  std::vector<std::pair<size_t, size_t>> ranges;
  size_t at = 0;
  auto fail = [&](size_t offset) {
    out->clear();
    if (errorPos) *errorPos = int32_t(offset);
    return kErrSQLSyntax;
  };
  if (!SqlSplit(text, &ranges, &at)) return fail(at);
  bool blank = true;
  for (auto [b, e] : ranges) {
    std::u16string_view part = text.substr(b, e - b);
    std::vector<DBZkSQLToken> tokens;
    if (!SqlTokens(part, &tokens, &at)) return fail(b + at);
    if (!SqlTrim(part).empty()) blank = false;
    if (tokens.empty()) continue;
    DBZkSQLStatement st;
    st.text = SqlTrim(part);
    // INTO at the very end: INTO, preceded by white space, then references separated by commas.
    size_t keep = tokens.size();
    {
      size_t k = tokens.size();
      std::vector<std::u16string> items;
      while (k > 0 && tokens[k - 1].kind == DBZkSQLTokenKind::kParam) {
        items.insert(items.begin(), tokens[k - 1].value);
        --k;
        if (k > 0 && tokens[k - 1].kind == DBZkSQLTokenKind::kPunct && tokens[k - 1].value == u",") {
          --k;
          continue;
        }
        break;
      }
      if (!items.empty() && k > 1 && tokens[k - 1].kind == DBZkSQLTokenKind::kWord && tokens[k - 1].value == u"INTO" &&
          tokens[k - 1].begin > 0 && SqlSpace(part[tokens[k - 1].begin - 1])) {
        st.outputs = std::move(items);
        keep = k - 1;
      }
    }
    // The SQL that runs: names in double quotes, references as numbered parameters, comments gone.
    size_t pos = tokens[0].begin;
    for (size_t k = 0; k < keep; ++k) {
      const DBZkSQLToken& t = tokens[k];
      // Tokens apart stay apart; a parameter never runs into a following number or word.
      bool afterParam = k > 0 && tokens[k - 1].kind == DBZkSQLTokenKind::kParam &&
                        (t.kind == DBZkSQLTokenKind::kNumber || t.kind == DBZkSQLTokenKind::kWord);
      if (k > 0) st.sql += t.begin > pos || afterParam ? u" " : u"";
      if (t.kind == DBZkSQLTokenKind::kParam) {
        st.inputs.push_back(t.value);
        st.sql += u"?";
        std::string n = std::to_string(st.inputs.size());
        st.sql.append(n.begin(), n.end());
      } else if (t.kind == DBZkSQLTokenKind::kName) {
        st.sql += QuoteSQLName(t.value);
      } else {
        st.sql += part.substr(t.begin, t.end - t.begin);
      }
      pos = t.end;
    }
    const std::u16string& verb = tokens[0].kind == DBZkSQLTokenKind::kWord ? tokens[0].value : std::u16string();
    if (verb == u"EXECUTE" && tokens.size() > 1 && tokens[1].value == u"IMMEDIATE") st.kind = kSQLKindExecuteImmediate;
    else if (verb == u"REPLICATE") st.kind = kSQLKindReplicate;
    else if (verb == u"SYNCHRONIZE") st.kind = kSQLKindSynchronize;
    else if (verb == u"CREATE" || verb == u"ALTER" || verb == u"DROP") st.kind = kSQLKindStructure;
    out->push_back(std::move(st));
  }
  if (out->empty()) return blank ? kErrSQLEmptyText : kErrSQLOnlyComments;
  return 0;
}

bool IsSQLStatementComplete(std::u16string_view text) {
  constexpr size_t npos = std::u16string_view::npos;
  bool ended = false;
  size_t i = 0;
  while (i < text.size()) {
    char16_t c = text[i];
    if (SqlSpace(c)) {
      ++i;
    } else if ((c == u'-' || c == u'/') && i + 1 < text.size() && text[i + 1] == (c == u'-' ? u'-' : u'*')) {
      size_t e = SqlSkipBlank(text, i);
      if (e == npos) return false;
      i = e;
    } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
      size_t e = SqlReadQuoted(text, i, c == u'[' ? u']' : c, nullptr);
      if (e == npos) return false;
      i = e;
      ended = false;
    } else {
      ended = c == u';';
      ++i;
    }
  }
  return ended;
}

}  // namespace dbmg
