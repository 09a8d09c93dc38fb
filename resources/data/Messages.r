# Messages and names of the application's file: language errors, value display words, kind
# names, resource synchronisation, verification logs.
file "zkapp.rsrc"

# Kind names of values (items 19 to 41 are used by the debugger's display).
'STR#' 22 "Kind names"
  19 "Alphanumeric"
  20 "Real"
  21 "Text"
  22 "Picture"
  23 "Date"
  24 "Boolean"
  33 "Integer"
  34 "Long Integer"
  37 "Time"
  38 "Undefined"
  40 "Pointer"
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

# Messages of operating-system errors by code.
'STR#' 90 "OS errors"
  "Error "
  "Disk full."
  "Too many files are open."
  "The file cannot be found."
  "The file is locked."
  "The disk is locked."
  "The file is open already."
  "The file exists already."
  "The file or folder cannot be found."
  "End of file reached."
  "The position is before the start of the file."
  "The path name is not valid."
  "The volume cannot be found."
  19 "Not enough memory."
  21 "The resource cannot be found."
  22 "The resource file is damaged."
  23 "The file is busy."
  24 "Access to the file is not allowed."
  25 "The network connection was lost."
  26 "The network connection was refused."
  27 "The server cannot be reached."
  28 "The request timed out."
  47 "The file is too large."
  48 "The name is too long."
  49 "The disk cannot be written."
  50 "The folder is not empty."
  51 "The item is a folder."
  52 "The item is not a folder."
  53 "The file was moved."
  54 "The volume is busy."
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

'STR#' 93 "Process errors"
  "The process cannot be started."
  "The process does not exist."
  "The process was aborted."
  "The semaphore cannot be taken."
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

'STR#' 8012 "Verify summary"
  "The verification found no problem."
  "The verification found problems."
  "The repair is done."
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
