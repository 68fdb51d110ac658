# Finishes a Chinese manual page that help2man made from a program's Chinese --help (run as
#   cmake -DPAGE=file -DPROGRAM=name -DNAME=description -P ChineseManual.cmake):
# the NAME line with its Chinese description (help2man would read its --name as Latin-1), the
# section headings in Chinese, left-aligned text, and a break point after each Chinese
# punctuation mark: Chinese has no spaces, and troff breaks lines only at spaces or marked points.
file(READ "${PAGE}" text)
foreach(pair "NAME=名称" "SYNOPSIS=概要" "DESCRIPTION=描述" "OPTIONS=选项" "SEE ALSO=参见")
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 english)
  list(GET pair 1 chinese)
  string(REPLACE "\n.SH ${english}\n" "\n.SH ${chinese}\n" text "${text}")
  string(REPLACE "\n.SH \"${english}\"\n" "\n.SH ${chinese}\n" text "${text}")
endforeach()
string(REGEX REPLACE "\n\\.SH 名称\n[^\n]*\n" "\n.SH 名称\n${PROGRAM} \\\\- ${NAME}\n" text "${text}")
foreach(mark "，" "。" "；" "：" "、" "）")
  string(REPLACE "${mark}" "${mark}\\:" text "${text}")
endforeach()
string(REGEX REPLACE "(\n\\.TH [^\n]*\n)" "\\1.ad l\n" text "${text}")
file(WRITE "${PAGE}" "${text}")
