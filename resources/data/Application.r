# Resources of the application's own file (zkapp.rsrc): the class library's application-side
# lists, file types, dialog filters, shortcuts, format characters and the palette.
file "zkapp.rsrc"

# Time and duration words; items 8 and 9 are the marks written, item 10 the mark read.
'STR#' 149 "Time words"
  " hour "
  " minute "
  " second "
  " hours "
  " minutes "
  " seconds "
  ":"
  " AM"
  " PM"
  "PM"
end

# Access refusals: items 5 and 6 (forms), 5 and 7 (menu items) are joined.
'STR#' 56 "Access"
  "You are not allowed to do this."
  "Access denied."
  "Ask the administrator for the access rights you need."
  "This document is locked."
  "Access denied: "
  "you may not open this form."
  "you may not run this menu item."
end

# Format characters: skip, blank, fill and zero placeholders, decimal point, section separator,
# blank character, special-format marker, then two spares.
'COM#' 8 "Format characters"
  head chars=235E2A302E3B20262C2D
end

# File types the program opens: library type, Mac type, extension.
'FMAP' 128 "File types"
  record type=TEXT mactype=TEXT extension=txt
  record type=CSV mactype=TEXT extension=csv
  record type=XML mactype=TEXT extension=xml
  record type=HTML mactype=TEXT extension=html
  record type=JSON mactype=TEXT extension=json
  record type=PDF mactype=PDF extension=pdf
  record type=PNG mactype=PNGf extension=png
  record type=JPEG mactype=JPEG extension=jpg
  record type=GIF mactype=GIFf extension=gif
  record type=TIFF mactype=TIFF extension=tif
  record type=BMP mactype=BMPf extension=bmp
  record type=SVG mactype=svg extension=svg
  record type=ZKAR mactype=ZKAR extension=zka
end

# Save-dialog filters of exported text.
'FPUT' 128 "Export"
  head flags=1 left=-1 top=-1 message="Save as:" current=1
  record name="Text" type=TEXT creator=ZkAp
  record name="Comma-separated" type=CSV creator=ZkAp
  record name="XML" type=XML creator=ZkAp
  record name="HTML" type=HTML creator=ZkAp
end

# Shortcuts of the standard edit commands (flags: 0x80 command, 0x20 shift).
'XKEY' 128 "Edit shortcuts"
  record command=1 key='Z' flags=0x80
  record command=2 key='Z' flags=0xA0
  record command=3 key='X' flags=0x80
  record command=4 key='C' flags=0x80
  record command=5 key='V' flags=0x80
  record command=7 key='A' flags=0x80
end

# The application's palette: entries from 256 on of the classic colour numbers.
'pltt' 1010 "Application colours"
  record red=0xFFFF green=0xFFFF blue=0xFFFF
  record red=0 green=0 blue=0
  record red=0xFFFF green=0 blue=0
  record red=0 green=0xFFFF blue=0
  record red=0 green=0 blue=0xFFFF
  record red=0 green=0xFFFF blue=0xFFFF
  record red=0xFFFF green=0 blue=0xFFFF
  record red=0xFFFF green=0xFFFF blue=0
  record red=0xEEEE green=0xEEEE blue=0xEEEE
  record red=0xDDDD green=0xDDDD blue=0xDDDD
  record red=0xBBBB green=0xBBBB blue=0xBBBB
  record red=0x8888 green=0x8888 blue=0x8888
  record red=0x5555 green=0x5555 blue=0x5555
  record red=0x2222 green=0x2222 blue=0x2222
  record red=0x8000 green=0 blue=0
  record red=0 green=0x8000 blue=0
  record red=0 green=0 blue=0x8000
  record red=0xFFFF green=0x8000 blue=0
  record red=0x8000 green=0 blue=0x8000
  record red=0 green=0x8000 blue=0x8000
end

# Legacy zero character settings: the digit zero, no next character; long dates in use.
'ZRNT' 1 "Zero character"
  head zero=48 next=0
end
'SHDT' 1 "Long dates"
  head noLongDate=0
end

# International settings of a new structure (copied into it as 'INZk' 0).
'INZk' 1 "New structure international settings"
  head words=0000000000000000000000000000000000000000000000000000000000000000
end

# Names given to the default users of a new structure: the Designer (list 133 item 1) and the
# Administrator (list 132 item 7).
'STR#' 133 "Designer name"
  "Designer"
end

'STR#' 132 "Administrator name"
  7 "Administrator"
end

# The command lists of the program's two built-in command sets, entered before the plug-ins:
# the built-in set and the quick report commands (none yet).
'STR#' 14950 "Built-in commands"
end

'STR#' 14900 "Quick report commands"
end
