# Messages and names of the application's file: language errors, value display words, kind
# names, resource synchronisation, verification logs.
file "zkapp.rsrc"

# Kind names of values (items 19 to 41 are used by the debugger's display).
'STR#' 22 "Kind names"
  15 "Table "
  19 "Alphanumeric"
  20 "Real"
  21 "Date"
  22 "Text"
  23 "Picture"
  24 "Subtable"
  33 "Integer"
  34 "Long Integer"
  37 "Time"
  38 "Boolean"
  40 "Integer 64 bits"
  41 "BLOB"
end

# Messages of syntax and run-time errors by code (1 to 1000).
'STR#' 29 "Errors"
  "The method cannot be found."
  "A field was expected."
  "A table was expected."
  "The command cannot be applied to this table."
  "The value is of the wrong kind."
  "The parameters do not match."
  "A variable was expected."
  "A numeric value was expected."
  "A text value was expected."
  "A date value was expected."
  "The operation is not allowed on this kind of value."
  "An array was expected."
  "The array index is out of range."
  "A pointer was expected."
  "The pointer is not valid."
  "The field is not indexed."
  "The record cannot be saved."
  "The record is locked."
  "The method is not allowed in this context."
  "Division by zero."
  "The value is out of range."
  "The name is not valid."
  "The set does not exist."
  "The named selection does not exist."
  "A boolean value was expected."
  "The object cannot be found."
  "The plug-in cannot be found."
  "Too many parameters."
  "Too few parameters."
  "The document cannot be opened."
end

# Syntax errors from code 1001 (item code - 1000); "^" is replaced by a table's name.
'STR#' 35 "Syntax errors"
  "The line cannot be understood."
  "An operator was expected."
  "A closing parenthesis is missing."
  "An opening parenthesis is missing."
  "The field is not in table ^."
  "An expression was expected."
  "A semicolon was expected."
  "The command needs a table."
  "The keyword must begin its line."
  "The block is not closed."
  "The block has no opening."
  "A closing bracket is missing."
  "The name is too long."
  "The number cannot be read."
  "The text is not closed."
  "The table ^ is not in the structure."
end

# ODBC command errors: item n is the text of error 9899 + n.
'STR#' 49 "ODBC command errors"
  "An ODBC diagnostic is available."
  "No ODBC connection, or the connection has no statement."
  "The statement is busy: options cannot be set now."
  "Unknown option."
  "A parameter or result target must be a variable or a field."
  "The statement is busy: it cannot be executed now."
  "The results cannot be fetched."
  "Parameter arrays must all have the same size."
  "Reserved."
  "Field targets must all belong to one table."
  "A variable target cannot follow field targets, nor can kinds of binds be mixed."
  "Reserved."
  "The input parameter arrays are empty."
  "Reserved."
  "A binding buffer could not be made."
  "Reserved."
  "The statement parser could not be made."
  "Reserved."
  "SQL server error."
  "Stopped by the user."
  "The import or export over ODBC failed."
  "The ODBC connection failed."
  "The ODBC statement failed."
end

# Value display words: items 7, 8 and 9.
'STR#' 50 "Value words"
  "Yes"
  "No"
  "On"
  "Off"
  "OK"
  "Cancel"
  "True"
  "False"
  "Undefined"
end

# Messages of operating-system errors; item 1 is the prefix of an error number. The code each
# item answers is given beside it (the codes are read without their sign).
'STR#' 90 "OS errors"
  "Error "
  "The folder is full."                             # 33
  "The disk is full."                               # 34
  "An input or output error occurred."              # 36
  "The name is not valid."                          # 37
  "The end of the file was reached."                # 39
  "The position is before the start of the file."   # 40
  "Too many files are open."                        # 42
  "The file or folder cannot be found."             # 43
  "The disk or volume is locked."                   # 44, 46
  "The file is locked."                             # 45
  "The file is busy or already open."               # 47, 49
  "A file of that name exists already."             # 48
  19 "The operation cannot be completed."           # 1000
  21 "The device cannot do this."                   # 17
  22 "The operation was aborted."                   # 27
  23 "Not enough memory."                           # 108
  24 "The operation was cancelled."                 # 128
  25 "The connection was closed."                   # 4100
  26 "The device does not answer."                  # 4101
  27 "No printer is chosen."                        # 8150
  28 "The printer does not answer."                 # 8151
  47 "The hardware needed is missing."              # 200
  48 "Not enough hardware is available."            # 201
  49 "The volume cannot be found."                  # 35
  50 "The file is not open."                        # 38
  51 "The file reference is not valid."             # 51
  52 "Access to the file is not allowed."           # 54
  53 "The folder cannot be found."                  # 120
  54 "The server volume was disconnected."          # 124
  67 "The web server could not be started."
end

# Actions of language errors.
'STR#' 91 "Error actions"
  "The file cannot be opened."
  "The file cannot be created."
  "The file cannot be read."
  "The file cannot be written."
  "The file cannot be deleted."
  "The folder cannot be created."
  "The folder cannot be deleted."
  "The record cannot be loaded."
  "The record cannot be saved."
  "The record cannot be deleted."
  "The plug-in cannot be loaded."
  "The value cannot be converted."
  "The document cannot be closed."
  "The operation was cancelled."
end

# Parameter words of language errors.
'STR#' 92 "Error parameters"
  "File: "
  "Folder: "
  "Text: "
  "Value: "
  "Name: "
  "Number: "
  "Table: "
  ", record: "
end

# Message prefixes of generic language errors; items 1 and 2: XML parse problems and the
# other XML errors.
'STR#' 93 "Generic errors"
  "XML parse error"
  "XML error"
  "The process was aborted."
  "The semaphore cannot be taken."
end

'STR#' 440 "XML error positions"
  5 "Export"
  9 "line"
  14 "column"
end

# Names of the import/export formats by format number + 1.
'STR#' 431 "Import/export formats"
  "Text"
  "Fixed-length text"
  "DIF"
  "SYLK"
  "dBASE"
  "Zk"
  "XML"
  "ODBC"
end

# Import/export messages.
'STR#' 441 "Import/export messages"
  4 "The export file could not be created."
end

'STR#' 94 "Data errors"
  "The data cannot be read."
  "The data are damaged."
  "The data are too long."
  "The encoding is not supported."
end

# Notifications; item 11: "^0" the error, "^1" the method.
'STR#' 100 "Notifications"
  "The database was opened."
  "The database was closed."
  "The backup has begun."
  "The backup has ended."
  "The server is starting."
  "The server is stopping."
  "A client connected."
  "A client disconnected."
  "The log file is full."
  "The cache was flushed."
  "Error ^0 in method ^1."
end

# Syntax error texts: items 3 to 5 frame the list of expected kinds.
'STR#' 142 "Expected kinds"
  "Syntax error."
  "Unexpected text."
  "Expected: "
  "."
  ", or "
end

'STR#' 143 "Expected kind names"
  "an operator"
  "a field"
  "a table"
  "a variable"
  "a method"
  "a command"
  "a number"
  "a text"
  "a date"
  "a time"
  "a constant"
  "an expression"
end

# Run-time errors of compiled code (item -code - 20000).
'STR#' 159 "Compiled code errors"
  "The stack is full."
  "The variable is not defined."
  "The pointer is not valid."
  "The array index is out of range."
  "The kind of the value is wrong."
  "The method is not found."
  "The parameter is missing."
  "The result is not defined."
  "The value cannot be converted."
  "The call is not allowed."
end

# Resource-folder synchronisation: item 3 the packing failure ("#1" kind, "#2" name, "#3" folder).
'STR#' 306 "Resource synchronisation"
  "The resources are being synchronised."
  "The resources were synchronised."
  "The server could not pack the #1 #2 of the #3 folder."
  "file"
  "folder"
end

'STR#' 659 "Plug-in areas"
  "Plug-in"
  "Plug-in area"
  "Plug-in areas"
  "Plug-in commands"
  "Plug-in error"
  "Plug-in window "
end

# Value display: element counts, kind separators, sizes; item 29 the size of no standard paper.
'STR#' 852 "Value display"
  "Elements"
  "Element"
  "Empty"
  " elements"
  "Rows"
  "Row"
  "Columns"
  "Column"
  "Null"
  ": "
  "Pointer"
  "### ##0 bytes"
  "### ##0 KB"
  29 "Custom"
end

'STR#' 868 "Page orientations"
  "Portrait"
  "Landscape"
  "Automatic"
end

# XSL transformation errors.
'STR#' 1095 "XSL errors"
  "The style sheet cannot be read."
  "The document cannot be transformed."
  "The style sheet is not valid."
end

# Verification of the structure: form objects.
'STR#' 8007 "Verify objects"
  "Control characters in the object name: "
  "Object name used twice: "
  "Object renamed: "
end

# Verification step titles.
'STR#' 8010 "Verify steps"
  "Database methods"
  "Project methods"
  "Table methods"
  "Project forms"
  "Table forms"
  "Users and groups"
  "Orphan methods"
  "Object groups"
  "Tips"
  "Menus"
end

# Verification messages.
'STR#' 8011 "Verify messages"
  "The style sheet does not exist: "
  "The form cannot be read: "
  "The method code is used twice: "
  "Orphan method code: "
  "The table does not exist: "
  "The field does not exist: "
  "The choice list does not exist: "
  "The method is damaged: "
  "The method code is missing: "
  "The menu bar has no name: "
  "The form is damaged: "
  "The form list is damaged: "
  "The table method is damaged: "
  "The project method is damaged: "
  "The object group names a missing table: "
  "The object group names a missing field: "
  "The object group names a missing form: "
  "The object group holds an unknown entry: "
  "The object group is damaged: "
  "The object group names a missing method: "
  "The form is used twice: "
  "The entry filter does not exist: "
  "The form list is used twice: "
end

# Token check failures of method code, by the checker's error number; the log puts the line
# number in front.
'STR#' 8012 "Verify code"
  "The method's code cannot be read."
  "The method's code holds an unknown token."
  "The method's code names a missing command."
  "The method's code names a missing table or field."
  "The method's code has a block that is not closed."
  "The method's code is damaged."
end

'STR#' 8013 "Verify menus"
  "The menu item has an unknown standard action: "
end

'STR#' 8014 "Verify choice lists"
  "The choice list has no name: "
end

'STR#' 8022 "Verify tips"
  "The tip is not valid: "
end

# Standard paper sizes in points (width, height), for the size names of the page set-up;
# a size matching none is item 29 of list 852.
'SCD#' 852 "Paper sizes"
  record width=612 height=792 name="US Letter"
  record width=612 height=1008 name="US Legal"
  record width=792 height=1224 name="Tabloid"
  record width=522 height=756 name="Executive"
  record width=595 height=842 name="A4"
  record width=842 height=1191 name="A3"
  record width=420 height=595 name="A5"
  record width=499 height=709 name="B5"
  record width=297 height=684 name="Envelope #10"
  record width=312 height=624 name="Envelope DL"
  record width=459 height=649 name="Envelope C5"
end

# Display formats offered in the format menus: dates (item n names date format n), numbers
# (list 82 when the database follows the regional settings, whose separators replace '.' and
# ','), pictures, times (item n names time format n) and texts.
'STR#' 73 "Date formats"
  "System date short"
  "System date abbreviated"
  "System date long"
  "Internal date short special"
  "Internal date long"
  "Internal date abbreviated"
  "Internal date short"
  "ISO Date"
  "ISO Date GMT"
  "Date RFC 1123"
end

'STR#' 74 "Number formats"
  "###,##0"
  "###,##0.00"
  "0"
  "0.00"
  "0.0%"
  "$###,##0.00"
  "###,##0.00;(###,##0.00)"
end

'STR#' 82 "Regional number formats"
  "###,##0"
  "###,##0.00"
  "0"
  "0.00"
  "0.0%"
  "###,##0.00;-###,##0.00"
end

'STR#' 75 "Picture formats"
  "Truncated (centered)"
  "Scaled to fit"
  "On background"
  "Truncated (non-centered)"
  "Scaled to fit (proportional)"
  "Scaled to fit (prop. centered)"
  "Replicated"
end

'STR#' 148 "Time formats"
  "HH:MM:SS"
  "HH:MM"
  "Hour Min Sec"
  "Hour Min"
  "HH:MM AM/PM"
  "MM SS"
  "Min Sec"
  "ISO Time"
  "System time short"
  "System time long abbreviated"
  "System time long"
end

'STR#' 156 "Text formats"
  "(###) ###-####"
  "###-##-####"
  "##/##/####"
  "#####-####"
end
