# Colour icons of the looks, found by name in the class library's file: scroll arrows of the
# Windows and Mac looks, check boxes and radio buttons of the Windows look (prefixes WinCheck and
# WinRadio) and of the drawn classic look (CopCheck and CopRadio) in their nine states.
# Pixels: one character each, '.' transparent; "colour" gives a character its colour.
file "ClassLibrary.rsrc"

'cicn' 9100 "ArrowLeft"
  colour k 0x0000 0x0000 0x0000
  "...k"
  "..kk"
  ".kkk"
  "kkkk"
  ".kkk"
  "..kk"
  "...k"
end

'cicn' 9101 "ArrowRight"
  colour k 0x0000 0x0000 0x0000
  "k..."
  "kk.."
  "kkk."
  "kkkk"
  "kkk."
  "kk.."
  "k..."
end

'cicn' 9102 "ArrowTop"
  colour k 0x0000 0x0000 0x0000
  "...k..."
  "..kkk.."
  ".kkkkk."
  "kkkkkkk"
end

'cicn' 9103 "ArrowBottom"
  colour k 0x0000 0x0000 0x0000
  "kkkkkkk"
  ".kkkkk."
  "..kkk.."
  "...k..."
end

'cicn' 9104 "ArrowLeftMac"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  ".............."
  ".......k......"
  "......kk......"
  ".....kwk......"
  "....kwwkkkkk.."
  "...kwwwwwwwk.."
  "..kwwwwwwwwk.."
  "..kwwwwwwwwk.."
  "...kwwwwwwwk.."
  "....kwwkkkkk.."
  ".....kwk......"
  "......kk......"
  ".......k......"
  ".............."
end

'cicn' 9105 "ArrowRightMac"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  ".............."
  "......k......."
  "......kk......"
  "......kwk....."
  "..kkkkkwwk...."
  "..kwwwwwwwk..."
  "..kwwwwwwwwk.."
  "..kwwwwwwwwk.."
  "..kwwwwwwwk..."
  "..kkkkkwwk...."
  "......kwk....."
  "......kk......"
  "......k......."
  ".............."
end

'cicn' 9106 "ArrowTopMac"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  ".............."
  ".............."
  "......kk......"
  ".....kwwk....."
  "....kwwwwk...."
  "...kwwwwwwk..."
  "..kwwwwwwwwk.."
  ".kkkkwwwwkkkk."
  "....kwwwwk...."
  "....kwwwwk...."
  "....kwwwwk...."
  "....kkkkkk...."
  ".............."
  ".............."
end

'cicn' 9107 "ArrowBottomMac"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  ".............."
  ".............."
  "....kkkkkk...."
  "....kwwwwk...."
  "....kwwwwk...."
  "....kwwwwk...."
  ".kkkkwwwwkkkk."
  "..kwwwwwwwwk.."
  "...kwwwwwwk..."
  "....kwwwwk...."
  ".....kwwk....."
  "......kk......"
  ".............."
  ".............."
end

'cicn' 9110 "WinCheckNormal"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dkkkkkkkkkklw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9111 "WinCheckChecked"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dkkkkkkkkkklw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwkwlw"
  "dkwwwwwwkkwlw"
  "dkwkwwwkkkwlw"
  "dkwkkwkkkwwlw"
  "dkwkkkkkwwwlw"
  "dkwwkkkwwwwlw"
  "dkwwwkwwwwwlw"
  "dkwwwwwwwwwlw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9112 "WinCheckMixed"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dkkkkkkkkkklw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dkwwkkkkkwwlw"
  "dkwwkkkkkwwlw"
  "dkwwkkkkkwwlw"
  "dkwwkkkkkwwlw"
  "dkwwkkkkkwwlw"
  "dkwwwwwwwwwlw"
  "dkwwwwwwwwwlw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9113 "WinCheckPushedNormal"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dkkkkkkkkkklw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9114 "WinCheckPushedChecked"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dkkkkkkkkkklw"
  "dkllllllllllw"
  "dklllllllkllw"
  "dkllllllkkllw"
  "dklklllkkkllw"
  "dklkklkkklllw"
  "dklkkkkkllllw"
  "dkllkkklllllw"
  "dklllkllllllw"
  "dkllllllllllw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9115 "WinCheckPushedMixed"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dkkkkkkkkkklw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dkllkkkkklllw"
  "dkllkkkkklllw"
  "dkllkkkkklllw"
  "dkllkkkkklllw"
  "dkllkkkkklllw"
  "dkllllllllllw"
  "dkllllllllllw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9116 "WinCheckDisabledNormal"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dddddddddddlw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9117 "WinCheckDisabledChecked"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dddddddddddlw"
  "ddllllllllllw"
  "ddllllllldllw"
  "ddllllllddllw"
  "ddldllldddllw"
  "ddlddldddlllw"
  "ddldddddllllw"
  "ddlldddlllllw"
  "ddllldllllllw"
  "ddllllllllllw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9118 "WinCheckDisabledMixed"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "ddddddddddddw"
  "dddddddddddlw"
  "ddllllllllllw"
  "ddllllllllllw"
  "ddlldddddlllw"
  "ddlldddddlllw"
  "ddlldddddlllw"
  "ddlldddddlllw"
  "ddlldddddlllw"
  "ddllllllllllw"
  "ddllllllllllw"
  "dlllllllllllw"
  "wwwwwwwwwwwww"
end

'cicn' 9120 "WinRadioNormal"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..ddkkkkdd.."
  ".dkkwwwwklw."
  "ddkwwwwwwlww"
  "dkwwwwwwwwlw"
  "dkwwwwwwwwlw"
  "dkwwwwwwwwlw"
  "dkwwwwwwwwlw"
  "ddkwwwwwwlww"
  ".dllwwwwllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9121 "WinRadioChecked"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..ddkkkkdd.."
  ".dkkwwwwklw."
  "ddkwwwwwwlww"
  "dkwwwkkwwwlw"
  "dkwwkkkkwwlw"
  "dkwwkkkkwwlw"
  "dkwwwkkwwwlw"
  "ddkwwwwwwlww"
  ".dllwwwwllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9122 "WinRadioMixed"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..ddkkkkdd.."
  ".dkkwwwwklw."
  "ddkwwwwwwlww"
  "dkwwwwwwwwlw"
  "dkwwkkkkwwlw"
  "dkwwkkkkwwlw"
  "dkwwwwwwwwlw"
  "ddkwwwwwwlww"
  ".dllwwwwllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9123 "WinRadioPushedNormal"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..ddkkkkdd.."
  ".dkkllllklw."
  "ddklllllllww"
  "dklllllllllw"
  "dklllllllllw"
  "dklllllllllw"
  "dklllllllllw"
  "ddklllllllww"
  ".dllllllllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9124 "WinRadioPushedChecked"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..ddkkkkdd.."
  ".dkkllllklw."
  "ddklllllllww"
  "dklllkkllllw"
  "dkllkkkklllw"
  "dkllkkkklllw"
  "dklllkkllllw"
  "ddklllllllww"
  ".dllllllllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9125 "WinRadioPushedMixed"
  colour k 0x0000 0x0000 0x0000
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..ddkkkkdd.."
  ".dkkllllklw."
  "ddklllllllww"
  "dklllllllllw"
  "dkllkkkklllw"
  "dkllkkkklllw"
  "dklllllllllw"
  "ddklllllllww"
  ".dllllllllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9126 "WinRadioDisabledNormal"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..dddddddd.."
  ".dddlllldlw."
  "dddlllllllww"
  "ddlllllllllw"
  "ddlllllllllw"
  "ddlllllllllw"
  "ddlllllllllw"
  "dddlllllllww"
  ".dllllllllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9127 "WinRadioDisabledChecked"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..dddddddd.."
  ".dddlllldlw."
  "dddlllllllww"
  "ddlllddllllw"
  "ddllddddlllw"
  "ddllddddlllw"
  "ddlllddllllw"
  "dddlllllllww"
  ".dllllllllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9128 "WinRadioDisabledMixed"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...dddddd..."
  "..dddddddd.."
  ".dddlllldlw."
  "dddlllllllww"
  "ddlllllllllw"
  "ddllddddlllw"
  "ddllddddlllw"
  "ddlllllllllw"
  "dddlllllllww"
  ".dllllllllw."
  "..wwllllww.."
  "...wwwwww..."
end

'cicn' 9130 "CopCheckNormal"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  "kkkkkkkkkkkk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kkkkkkkkkkkk"
end

'cicn' 9131 "CopCheckChecked"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  "kkkkkkkkkkkk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwkwk"
  "kwwwwwwwkkwk"
  "kwwwwwwkkwwk"
  "kwkwwwkkwwwk"
  "kwkkwkkwwwwk"
  "kwwkkkwwwwwk"
  "kwwwkwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kkkkkkkkkkkk"
end

'cicn' 9132 "CopCheckMixed"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  "kkkkkkkkkkkk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwkkkkkkwwk"
  "kwwkkkkkkwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kkkkkkkkkkkk"
end

'cicn' 9133 "CopCheckPushedNormal"
  colour k 0x0000 0x0000 0x0000
  colour l 0xC0C0 0xC0C0 0xC0C0
  "kkkkkkkkkkkk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kkkkkkkkkkkk"
end

'cicn' 9134 "CopCheckPushedChecked"
  colour k 0x0000 0x0000 0x0000
  colour l 0xC0C0 0xC0C0 0xC0C0
  "kkkkkkkkkkkk"
  "kllllllllllk"
  "kllllllllklk"
  "klllllllkklk"
  "kllllllkkllk"
  "klklllkklllk"
  "klkklkkllllk"
  "kllkkklllllk"
  "klllkllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kkkkkkkkkkkk"
end

'cicn' 9135 "CopCheckPushedMixed"
  colour k 0x0000 0x0000 0x0000
  colour l 0xC0C0 0xC0C0 0xC0C0
  "kkkkkkkkkkkk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllkkkkkkllk"
  "kllkkkkkkllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kkkkkkkkkkkk"
end

'cicn' 9136 "CopCheckDisabledNormal"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  "dddddddddddd"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dddddddddddd"
end

'cicn' 9137 "CopCheckDisabledChecked"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  "dddddddddddd"
  "dlllllllllld"
  "dlllllllldld"
  "dlllllllddld"
  "dllllllddlld"
  "dldlllddllld"
  "dlddlddlllld"
  "dlldddllllld"
  "dllldlllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dddddddddddd"
end

'cicn' 9138 "CopCheckDisabledMixed"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  "dddddddddddd"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dllddddddlld"
  "dllddddddlld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dddddddddddd"
end

'cicn' 9140 "CopRadioNormal"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...kkkkkk..."
  "..kkwwwwkk.."
  ".kwwwwwwwwk."
  "kkwwwwwwwwkk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kwwwwwwwwwwk"
  "kkwwwwwwwwkk"
  ".kwwwwwwwwk."
  "..kkwwwwkk.."
  "...kkkkkk..."
end

'cicn' 9141 "CopRadioChecked"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...kkkkkk..."
  "..kkwwwwkk.."
  ".kwwwwwwwwk."
  "kkwwwwwwwwkk"
  "kwwwwkkwwwwk"
  "kwwwkkkkwwwk"
  "kwwwkkkkwwwk"
  "kwwwwkkwwwwk"
  "kkwwwwwwwwkk"
  ".kwwwwwwwwk."
  "..kkwwwwkk.."
  "...kkkkkk..."
end

'cicn' 9142 "CopRadioMixed"
  colour k 0x0000 0x0000 0x0000
  colour w 0xFFFF 0xFFFF 0xFFFF
  "...kkkkkk..."
  "..kkwwwwkk.."
  ".kwwwwwwwwk."
  "kkwwwwwwwwkk"
  "kwwwwwwwwwwk"
  "kwwwkkkkwwwk"
  "kwwwkkkkwwwk"
  "kwwwwwwwwwwk"
  "kkwwwwwwwwkk"
  ".kwwwwwwwwk."
  "..kkwwwwkk.."
  "...kkkkkk..."
end

'cicn' 9143 "CopRadioPushedNormal"
  colour k 0x0000 0x0000 0x0000
  colour l 0xC0C0 0xC0C0 0xC0C0
  "...kkkkkk..."
  "..kkllllkk.."
  ".kllllllllk."
  "kkllllllllkk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kllllllllllk"
  "kkllllllllkk"
  ".kllllllllk."
  "..kkllllkk.."
  "...kkkkkk..."
end

'cicn' 9144 "CopRadioPushedChecked"
  colour k 0x0000 0x0000 0x0000
  colour l 0xC0C0 0xC0C0 0xC0C0
  "...kkkkkk..."
  "..kkllllkk.."
  ".kllllllllk."
  "kkllllllllkk"
  "kllllkkllllk"
  "klllkkkklllk"
  "klllkkkklllk"
  "kllllkkllllk"
  "kkllllllllkk"
  ".kllllllllk."
  "..kkllllkk.."
  "...kkkkkk..."
end

'cicn' 9145 "CopRadioPushedMixed"
  colour k 0x0000 0x0000 0x0000
  colour l 0xC0C0 0xC0C0 0xC0C0
  "...kkkkkk..."
  "..kkllllkk.."
  ".kllllllllk."
  "kkllllllllkk"
  "kllllllllllk"
  "klllkkkklllk"
  "klllkkkklllk"
  "kllllllllllk"
  "kkllllllllkk"
  ".kllllllllk."
  "..kkllllkk.."
  "...kkkkkk..."
end

'cicn' 9146 "CopRadioDisabledNormal"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  "...dddddd..."
  "..ddlllldd.."
  ".dlllllllld."
  "ddlllllllldd"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "dlllllllllld"
  "ddlllllllldd"
  ".dlllllllld."
  "..ddlllldd.."
  "...dddddd..."
end

'cicn' 9147 "CopRadioDisabledChecked"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  "...dddddd..."
  "..ddlllldd.."
  ".dlllllllld."
  "ddlllllllldd"
  "dllllddlllld"
  "dlllddddllld"
  "dlllddddllld"
  "dllllddlllld"
  "ddlllllllldd"
  ".dlllllllld."
  "..ddlllldd.."
  "...dddddd..."
end

'cicn' 9148 "CopRadioDisabledMixed"
  colour d 0x8080 0x8080 0x8080
  colour l 0xC0C0 0xC0C0 0xC0C0
  "...dddddd..."
  "..ddlllldd.."
  ".dlllllllld."
  "ddlllllllldd"
  "dlllllllllld"
  "dlllddddllld"
  "dlllddddllld"
  "dlllllllllld"
  "ddlllllllldd"
  ".dlllllllld."
  "..ddlllldd.."
  "...dddddd..."
end

# Cursors of the class library, by number: 'k' black, 'w' white, '.' transparent; the hot spot
# is given as row then column.

# Shown while a drag and drop gives feedback: the arrow over a dragged item.
'CURS' 601 "Drag"
  hotspot 1 1
  "kk.............."
  "kwk............."
  "kwwk............"
  "kwwwk..........."
  "kwwwwk.........."
  "kwwwwwk........."
  "kwwwwwwk........"
  "kwwwwwwwk......."
  "kwwwwwkkkk......"
  "kwwkwwk........."
  "kwk.kwwk........"
  "kk..kwwkkkkkkk.."
  "k....kwwk.w.wk.."
  ".....kwwk.....k."
  "......kk.kw.w.k."
  ".........kkkkkk."
end

# Shown while a tool bar is dragged: four arrows.
'CURS' 9001 "Move"
  hotspot 7 7
  ".......kk......."
  "......kwwk......"
  ".....kwwwwk....."
  "....kkkwwkkk...."
  "...k..kwwk..k..."
  "..kk..kwwk..kk.."
  ".kwkkkkwwkkkkwk."
  "kwwwwwwwwwwwwwwk"
  "kwwwwwwwwwwwwwwk"
  ".kwkkkkwwkkkkwk."
  "..kk..kwwk..kk.."
  "...k..kwwk..k..."
  "....kkkwwkkk...."
  ".....kwwwwk....."
  "......kwwk......"
  ".......kk......."
end

# Column width in the grid's column headers: a bar with arrows to the left and right.
'CURS' 9008 "Column width"
  hotspot 7 7
  "......kkk......."
  "......kwk......."
  "......kwk......."
  "......kwk......."
  "...k..kwk..k...."
  "..kk..kwk..kk..."
  ".kwkkkkwkkkkwk.."
  "kwwwwwwwwwwwwwk."
  ".kwkkkkwkkkkwk.."
  "..kk..kwk..kk..."
  "...k..kwk..k...."
  "......kwk......."
  "......kwk......."
  "......kwk......."
  "......kkk......."
  "................"
end

# Row height in the grid's row headers: a bar with arrows up and down.
'CURS' 9009 "Row height"
  hotspot 7 7
  ".......k........"
  "......kwk......."
  ".....kwwwk......"
  "....kkkwkkk....."
  "......kwk......."
  "......kwk......."
  "kkkkkkkwkkkkkkk."
  "kwwwwwwwwwwwwwk."
  "kkkkkkkwkkkkkkk."
  "......kwk......."
  "......kwk......."
  "....kkkwkkk....."
  ".....kwwwk......"
  "......kwk......."
  ".......k........"
  "................"
end

# Splitting or moving a boundary between panes side by side: two bars, arrows left and right.
'CURS' 9010 "Split side by side"
  hotspot 7 7
  ".....kkkkk......"
  ".....kwkwk......"
  ".....kwkwk......"
  ".....kwkwk......"
  "..k..kwkwk..k..."
  ".kk..kwkwk..kk.."
  "kwkkkkwkwkkkkwk."
  "wwwwwwwkwwwwwwwk"
  "kwkkkkwkwkkkkwk."
  ".kk..kwkwk..kk.."
  "..k..kwkwk..k..."
  ".....kwkwk......"
  ".....kwkwk......"
  ".....kwkwk......"
  ".....kkkkk......"
  "................"
end

# Splitting or moving a boundary between stacked panes: two lines, arrows up and down.
'CURS' 9011 "Split stacked"
  hotspot 7 7
  ".......k........"
  "......kwk......."
  ".....kwwwk......"
  "....kkkwkkk....."
  "......kwk......."
  "kkkkkkkwkkkkkkk."
  "kwwwwwwwwwwwwwk."
  "kkkkkkkkkkkkkkk."
  "kwwwwwwwwwwwwwk."
  "kkkkkkkwkkkkkkk."
  "......kwk......."
  "....kkkwkkk....."
  ".....kwwwk......"
  "......kwk......."
  ".......k........"
  "................"
end
