# Resources of the application's start-up (zkapp.rsrc): its names and folders, the default
# fonts of the class library, its palette and the classic cursors.
file "zkapp.rsrc"

# The user preferences file's name.
'STR#' 2 "Preferences"
  "Zk Preferences.ZkPreferences"
end

# Process names: item 2 the first process of a cycle, item 7 the timer process.
'STR#' 170 "Process names"
  2 "Main Process"
  7 "Timer Process"
end

# Folder and application names: 1 and 2 the Mac and Windows structure folders, 5 the
# extensions folder, 10 the application's name, 14 the favourites folder.
'STR#' 10135 "Application names"
  1 "MacZkX"
  2 "WinZkX"
  3 "Logweb Archives"
  5 "Zk Extensions"
  10 "Zk"
  14 "Favorites"
end

# Default fonts and sizes: application font and sizes, list font and size, title font and
# sizes, label font and size, four spares, the database font pair, one spare.
'INT4' 0 "Default fonts"
  head font=1 size=12 smallSize=9 listFont=4 listSize=9 titleFont=1 titleSize=12 titleSmallSize=9 labelFont=4 labelSize=9 w10=0 w11=0 w12=0 w13=0 databaseFont=1 databaseSize=12 w16=0
end

# The class library's drawing palette: the sixteen classic colours.
'pltt' 2000 "Drawing colours"
  record red=0xFFFF green=0xFFFF blue=0xFFFF
  record red=0xFC00 green=0xF37D blue=0x052F
  record red=0xFFFF green=0x648A blue=0x028C
  record red=0xDD6B green=0x08C2 blue=0x06A2
  record red=0xF2D7 green=0x0856 blue=0x84EC
  record red=0x46E3 green=0x0000 blue=0xA53E
  record red=0x0000 green=0x0000 blue=0xD400
  record red=0x0241 green=0xAB54 blue=0xEAFF
  record red=0x1F21 green=0xB793 blue=0x1431
  record red=0x0000 green=0x64AF blue=0x11B0
  record red=0x5600 green=0x2C9D blue=0x0524
  record red=0x90D7 green=0x7160 blue=0x3A34
  record red=0xC000 green=0xC000 blue=0xC000
  record red=0x8000 green=0x8000 blue=0x8000
  record red=0x4000 green=0x4000 blue=0x4000
  record red=0 green=0 blue=0
end

# The text cursor.
'CURS' 1 "I-beam"
  hotspot 8 4
  "..kk.kk........."
  "....k..........."
  "....k..........."
  "....k..........."
  "....k..........."
  "....k..........."
  "....k..........."
  "....k..........."
  "....k..........."
  "...kkk.........."
  "....k..........."
  "....k..........."
  "....k..........."
  "....k..........."
  "....k..........."
  "..kk.kk........."
end

# The cross cursor.
'CURS' 2 "Cross"
  hotspot 7 7
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  "kkkkkkkkkkkkkkk."
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  ".......k........"
  "................"
end
