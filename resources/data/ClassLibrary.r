# Resources of the class library's file (ClassLibrary.rsrc). The resource build adds them to the
# international tables that intltablegen writes into the same file.
file "ClassLibrary.rsrc"

# Key names and modifier words of shortcut texts.
'STR#' 9000 "Key names"
  "Key"
  "Cmd"
  "Option"
  "Shift"
  "F4"
  "F5"
  "F6"
  "F7"
  "F8"
  "F9"
  "F10"
  "F11"
  "F12"
  "F13"
  "F14"
  "F15"
  "F1"
  "F2"
  "F3"
  "Help"
  "Fwd Del"
  "Home"
  "End"
  "Page Up"
  "Page Down"
  "Left Arrow"
  "Right Arrow"
  "Up Arrow"
  "Down Arrow"
  "Tab"
  "Space"
  "Control"
  "Delete"
  "Enter"
  "Esc"
  "Clear"
  "Return"
end

# Names of the edit commands 1 and 2 in their two states.
'STR#' 9002 "Edit commands"
  "Undo"
  "Redo"
  "Can't Undo"
  "Can't Redo"
end

# The false and the true word of the system object.
'STR#' 9003 "Boolean words"
  "False"
  "True"
end

# Item 3: the default spelling language (American English).
'STR#' 9004 "Spelling"
  3 "65792"
end

# Pop-up menus of the line-width and pattern choosers.
'XMNU' 9000 "Line widths"
  head title="Line Width" command=0
  record text="None" kind=TEXT tag=0 flags=0x80
  record kind=LINE tag=-1
  record text="1 pt" kind=TEXT tag=1 flags=0x80
  record text="2 pt" kind=TEXT tag=2 flags=0x80
  record text="3 pt" kind=TEXT tag=3 flags=0x80
  record text="4 pt" kind=TEXT tag=4 flags=0x80
  record text="6 pt" kind=TEXT tag=6 flags=0x80
  record text="8 pt" kind=TEXT tag=8 flags=0x80
end

'XMNU' 9001 "Text sizes"
  head title="Size" command=0
  record text="9" kind=TEXT tag=9 flags=0x80
  record text="10" kind=TEXT tag=10 flags=0x80
  record text="12" kind=TEXT tag=12 flags=0x80
  record text="14" kind=TEXT tag=14 flags=0x80
  record text="18" kind=TEXT tag=18 flags=0x80
  record text="24" kind=TEXT tag=24 flags=0x80
end

# The button of the tool bars' overflow.
'XBUT' 9054 "More"
  head command=0 x=0 y=0 width=20 height=20 title="More" flags=0x10
end

# The text of the "none" pattern cell.
'STR ' 9016 "No pattern"
  "None"
end

# Patterns of the pattern menu and chooser: solid, greys, lines and checks.
'PAT#' 9000 "Patterns"
  record bits=FFFFFFFFFFFFFFFF
  record bits=DD77DD77DD77DD77
  record bits=AA55AA55AA55AA55
  record bits=8822882288228822
  record bits=8800220088002200
  record bits=8000080080000800
  record bits=FF000000FF000000
  record bits=8888888888888888
  record bits=0102040810204080
  record bits=8040201008040201
  record bits=FF888888FF888888
  record bits=8142241818244281
  record bits=F0F0F0F00F0F0F0F
  record bits=CC3333CCCC3333CC
  record bits=FF808080FF080808
  record bits=0000000000000000
end

# Colours of the colour menu: the eight basic colours and greys.
'pltt' 9000 "Menu colours"
  record red=0xFFFF green=0xFFFF blue=0xFFFF
  record red=0 green=0 blue=0
  record red=0xFFFF green=0 blue=0
  record red=0 green=0x8000 blue=0
  record red=0 green=0 blue=0xFFFF
  record red=0 green=0xFFFF blue=0xFFFF
  record red=0xFFFF green=0 blue=0xFFFF
  record red=0xFFFF green=0xFFFF blue=0
  record red=0xC000 green=0xC000 blue=0xC000
  record red=0x8000 green=0x8000 blue=0x8000
  record red=0x4000 green=0x4000 blue=0x4000
  record red=0xFFFF green=0x8000 blue=0
end

# The "none" cells of the pattern menu: a framed white square crossed out in red, large (9016)
# and small (9017).
'cicn' 9016 "NonePattern"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  colour r 0xFFFF 0x0000 0x0000
  "kkkkkkkkkkkkkkkk"
  "kwwwwwwwwwwwwrrk"
  "kwwwwwwwwwwwrrwk"
  "kwwwwwwwwwwrrwwk"
  "kwwwwwwwwwrrwwwk"
  "kwwwwwwwwrrwwwwk"
  "kwwwwwwwrrwwwwwk"
  "kwwwwwwrrwwwwwwk"
  "kwwwwwrrwwwwwwwk"
  "kwwwwrrwwwwwwwwk"
  "kwwwrrwwwwwwwwwk"
  "kwwrrwwwwwwwwwwk"
  "kwrrwwwwwwwwwwwk"
  "krrwwwwwwwwwwwwk"
  "krwwwwwwwwwwwwwk"
  "kkkkkkkkkkkkkkkk"
end

'cicn' 9017 "NonePatternSmall"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  colour r 0xFFFF 0x0000 0x0000
  "kkkkkkkkkkkk"
  "kwwwwwwwwrrk"
  "kwwwwwwwrrwk"
  "kwwwwwwrrwwk"
  "kwwwwwrrwwwk"
  "kwwwwrrwwwwk"
  "kwwwrrwwwwwk"
  "kwwrrwwwwwwk"
  "kwrrwwwwwwwk"
  "krrwwwwwwwwk"
  "krwwwwwwwwwk"
  "kkkkkkkkkkkk"
end
