# Language resources of the application's file: terms, operator words, control keywords, theme
# names, the byte-swap rule keywords and the formula editor's balance messages.
file "zkapp.rsrc"

# Command theme names (the command menu's sub-menus).
'STR#' 4 "Command themes"
  "Arrays"
  "Boolean"
  "Communications"
  "Data Entry"
  "Date and Time"
  "Documents"
  "Entry Control"
  "Forms"
  "Language"
  "Math"
  "Menus"
  "Messages"
  "Objects (Forms)"
  "Pictures"
  "Processes"
  "Queries"
  "Records"
  "Resources"
  "Selection"
  "Sets"
  "String"
  "Structure Access"
  "System Documents"
  "Tools"
  "Transactions"
  "Users and Groups"
  "SQL"
end

# Control keywords of the language, items 1 to 12.
'STR#' 34 "Keywords"
  "If"
  "Else"
  "End if"
  "While"
  "End while"
  "Case of"
  ":"
  "End case"
  "For"
  "End for"
  "Repeat"
  "Until"
end

# Language terms, at most 3 bytes each. Term 1 separates parameters and the two parts of a
# boolean format; 2 and 3 enclose a table name; 4 a date literal, 5 a string literal; 6 leads a
# subtable's field; 7 and 8 are the parentheses; 9 and 10 enclose an array index; 11 starts a
# comment; 12 is the prefix of locals and parameters; 13 encloses a rejected name; 15 is the
# assignment; 16 to 31, 35 and 36 are operators; 33 and 34 enclose a character reference; 37
# encloses a time literal; 38 a coded plug-in command; 39 is the interprocess prefix. Item 32
# is not read. Items 40 to 46 spell the other operators; the lexer reads them only with
# double-byte text. Each item is spelled as the lexer reads it back.
'STR#' 104 "Language terms"
  ";"
  "["
  "]"
  "!"
  "\""
  "'"
  "("
  ")"
  "{"
  "}"
  "`"
  "$"
  "|"
  "§"
  ":="
  "+"
  "-"
  "*"
  "/"
  "^"
  "<"
  ">"
  "="
  "±"
  "#"
  "&"
  "|"
  "<="
  ">="
  "*+"
  "*/"
  "->"
  "≤"
  "≥"
  "\\"
  "%"
  "†"
  "‘"
  "◊"
  "^|"
  "~"
  ">>"
  "<<"
  "?+"
  "?-"
  "??"
end

# Operators 18 to 24 and the dereference as the lexer reads them, at most 3 bytes each.
'STR#' 404 "Operator words"
  "^|"
  "~"
  ">>"
  "<<"
  "?+"
  "?-"
  "??"
  "->"
end

# Keywords of the byte-swap rule text: item k + 1 introduces the entry kind k (item 1 unused).
'STR#' 10132 "Swap keywords"
  "swaprules"
  "skip"
  "word"
  "long"
  "pstring"
  "bytes"
  "repeat"
  "loop"
  "end"
  "(rule definition)"
  "(end of text)"
  "item10"
  "switch"
  "case"
  "endswitch"
  "endcase"
  "even"
  "align"
end

# Messages of the formula editor's balance check and of the method line check, by the rule
# that found the fault.
'STR#' 872 "Formula balance"
  "An opening brace is missing."
  "A closing brace is missing."
  "An opening parenthesis is missing."
  "A closing parenthesis is missing."
  "An opening character reference bracket is missing."
  "A closing character reference bracket is missing."
  "A formula cannot hold a comment."
  "The formula holds text that cannot be understood."
  "A formula cannot assign a value."
  "A formula cannot hold a control keyword."
  "This control keyword must stand alone on its line."
  "This control keyword must begin its line."
end

# Spellings, in plain characters, of the language's characters that keyboards lack: the first
# entry whose characters match is read as the character of its result byte (Mac code page).
# No spelling here is an operator: "<=" and ">=" stay comparisons, "->" a dereference.
'w2mT' 128 "Transcriptions"
  record result=0xD7 length=2 chars="<>"  # the interprocess mark
  record result=0xB2 length=2 chars="[["  # opening character reference
  record result=0xB3 length=2 chars="]]"  # closing character reference
  record result=0xA0 length=1 chars="?"   # the time literal mark
end
