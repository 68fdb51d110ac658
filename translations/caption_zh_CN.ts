<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Cli</name>
    <message>
        <source>The serial port: a device path (/dev/ttyUSB0, a pseudo-terminal), COM1..COM12 (mapped through savefiles/PORTMAP.TXT of the program directory), sim:1,2,3 for virtual caption machines at those addresses inside captionctl, or an Ethernet-to-serial server: tcp://HOST:PORT (raw) or rfc2217://HOST:PORT (the line rate follows --baud); an IPv6 host goes in brackets, tcp://[::1]:4001.</source>
        <translation>串行端口：设备路径（/dev/ttyUSB0、伪终端），COM1..COM12（经程序目录的 savefiles/PORTMAP.TXT 映射），sim:1,2,3 表示 captionctl 内部在这些地址上的虚拟字幕机，或以太网转串口服务器：tcp://主机:端口（原始方式）或 rfc2217://主机:端口（线路速率随 --baud）；IPv6 主机写在方括号中，如 tcp://[::1]:4001。</translation>
    </message>
    <message>
        <source>How long opening a network line waits for its server, in milliseconds (100..60000). Default: 3000, or the name&apos;s own ?connect-timeout=MS.</source>
        <translation>打开网络线路时等待其服务器的时长，单位毫秒（100..60000）。默认：3000，或名称自带的 ?connect-timeout=MS。</translation>
    </message>
    <message>
        <source>Line rate: 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200. Default: the rate saved in savefiles/BTL.TXT, else 115200.</source>
        <translation>线路速率：1200、2400、4800、9600、19200、38400、57600 或 115200。默认：savefiles/BTL.TXT 中保存的速率，否则 115200。</translation>
    </message>
    <message>
        <source>Send to all devices (the default; never verified).</source>
        <translation>发送给所有设备（默认；从不核对）。</translation>
    </message>
    <message>
        <source>Send to one device address 0..255.</source>
        <translation>发送给一个设备地址 0..255。</translation>
    </message>
    <message>
        <source>Send to a queue of device addresses 0..254, in this order.</source>
        <translation>按此顺序发送给一组设备地址 0..254。</translation>
    </message>
    <message>
        <source>Skip the delivery check that follows a send to an address or a queue.</source>
        <translation>发送给地址或队列后，跳过随后的送达核对。</translation>
    </message>
    <message>
        <source>Answer Yes to every question.</source>
        <translation>对每个提问都回答“是”。</translation>
    </message>
    <message>
        <source>The program directory whose savefiles are read and written. Default: the folder of the captionctl program; for an installed program the station&apos;s own ~/.local/share/caption-station.</source>
        <translation>读写其 savefiles 的程序目录。默认：captionctl 程序所在的文件夹；已安装的程序则为字幕机站自己的 ~/.local/share/caption-station。</translation>
    </message>
    <message>
        <source>Print every frame and reply on standard error as the operation runs, decoded: time, direction, port and rate, pause before it, meaning and hex.</source>
        <translation>操作进行时，在标准错误上逐条打印每一帧及应答的解码：时间、方向、端口与速率、之前的停顿、含义和十六进制。</translation>
    </message>
    <message>
        <source>Append the same rows to logs/line.log of the program directory (rotated at 1 MB, 5 files kept).</source>
        <translation>把同样的行追加到程序目录的 logs/line.log（满 1 MB 轮换，保留 5 个文件）。</translation>
    </message>
    <message>
        <source>Show this help.</source>
        <translation>显示本帮助。</translation>
    </message>
    <message>
        <source>captionctl sends content to caption machines and manages them over a serial line.

Usage: captionctl [global options] COMMAND [command options] ARGUMENTS

</source>
        <translation>captionctl 通过串行线路向字幕机发送内容并管理字幕机。

用法：captionctl [全局选项] 命令 [命令选项] 参数

</translation>
    </message>
    <message>
        <source>
Every notice and message box the station window would show is printed as one line: a box as
its title, &quot;: &quot; and its text (its text alone when it has no title); a notice as its text alone.
Every pause of the operation is kept.
Exit status: 0 when the operation ran to its end (also when the delivery check listed failures),
1 when it stopped at an error message, 2 for a usage error.
</source>
        <translation>
字幕机站窗口会显示的每条提示和消息框都打印为一行：消息框为其标题、“: ”和其文字
（无标题时只有文字）；提示只有其文字。
操作中的每次停顿都保留。
退出状态：操作进行到底时为 0（送达核对列出失败时也是），
因错误消息而停止时为 1，用法错误为 2。
</translation>
    </message>
    <message>
        <source>choose one of --broadcast, --address and --queue</source>
        <translation>--broadcast、--address 和 --queue 只能选其一</translation>
    </message>
    <message>
        <source>--queue takes at most 255 addresses</source>
        <translation>--queue 最多接受 255 个地址</translation>
    </message>
    <message>
        <source>--queue takes addresses 0..254, not &quot;%1&quot;</source>
        <translation>--queue 只接受地址 0..254，而不是“%1”</translation>
    </message>
    <message>
        <source>this command needs --port</source>
        <translation>此命令需要 --port</translation>
    </message>
    <message>
        <source>--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200</source>
        <translation>--baud 只接受 1200、2400、4800、9600、19200、38400、57600 或 115200</translation>
    </message>
    <message>
        <source>Try &apos;captionctl --help&apos;.</source>
        <translation>请试用“captionctl --help”。</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>未给出命令</translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>未知命令“%1”</translation>
    </message>
    <message>
        <source>Usage: captionctl [global options] %1 %2
%3

</source>
        <translation>用法：captionctl [全局选项] %1 %2
%3

</translation>
    </message>
    <message>
        <source>a number %1..%2</source>
        <translation>数字 %1..%2</translation>
    </message>
    <message>
        <source>%1 takes a number %2..%3, not &quot;%4&quot;</source>
        <translation>%1 只接受数字 %2..%3，而不是“%4”</translation>
    </message>
    <message>
        <source>0..62; the device&apos;s four channels get VALUE x 4 + channel (0..3). Only one device may be connected.</source>
        <translation>0..62；设备的四个通道得到 值 x 4 + 通道（0..3）。只能连接一台设备。</translation>
    </message>
    <message>
        <source>the value 0..62</source>
        <translation>值 0..62</translation>
    </message>
    <message>
        <source>The new rate of every device: </source>
        <translation>所有设备的新速率：</translation>
    </message>
    <message>
        <source>Delete the power-on subtitles of every device.</source>
        <translation>删除所有设备的开机字幕。</translation>
    </message>
    <message>
        <source>Move every device to this rate, whatever rate it uses now: </source>
        <translation>不论设备当前使用何种速率，都把所有设备改为此速率：</translation>
    </message>
    <message>
        <source>factory takes no argument</source>
        <translation>factory 不接受参数</translation>
    </message>
    <message>
        <source>The font library file (at least 208896 bytes).</source>
        <translation>字库文件（至少 208896 字节）。</translation>
    </message>
    <message>
        <source>the font library file</source>
        <translation>字库文件</translation>
    </message>
    <message>
        <source>0..4 (replies of 11, 6, 4096, 4096, 1 bytes).</source>
        <translation>0..4（应答分别为 11、6、4096、4096、1 字节）。</translation>
    </message>
    <message>
        <source>Write the address of the single connected device.</source>
        <translation>写入唯一连接的设备的地址。</translation>
    </message>
    <message>
        <source>Change the rate of every device, then of the line (saved in savefiles/BTL.TXT).</source>
        <translation>更改所有设备的速率，再更改线路的速率（保存在 savefiles/BTL.TXT）。</translation>
    </message>
    <message>
        <source>Factory options: delete power-on subtitles, move every device to one rate.</source>
        <translation>出厂选项：删除开机字幕，把所有设备改为同一速率。</translation>
    </message>
    <message>
        <source>Download a font library into the devices, block by block.</source>
        <translation>把字库逐块下载到设备中。</translation>
    </message>
    <message>
        <source>Service read-back; prints the reply in hex or Err.</source>
        <translation>维修回读；以十六进制或 Err 打印应答。</translation>
    </message>
    <message>
        <source>8 no pause between runs, 9 scrolling and its pause off, 10 pause and scrolling on, 12/13 static caption off/on, 14/15 logo off/on, 16 scrolling on, 17 scroll without stopping.</source>
        <translation>8 两次播放之间不停顿，9 关闭滚动及其停顿，10 打开停顿和滚动，12/13 关闭/打开静态字幕，14/15 关闭/打开台标，16 打开滚动，17 不停顿地滚动。</translation>
    </message>
    <message>
        <source>display-function takes a code 8..17 other than 11</source>
        <translation>display-function 只接受 8..17 中除 11 以外的代码</translation>
    </message>
    <message>
        <source>The entry of the power-on display items list: 0..7 saved (mask = INDEX), 9..16 not saved (mask = INDEX - 9); mask bit 0 scrolling, bit 1 static, bit 2 logo.</source>
        <translation>开机显示项目列表的条目：0..7 保存（掩码 = INDEX），9..16 不保存（掩码 = INDEX - 9）；掩码第 0 位滚动，第 1 位静态，第 2 位台标。</translation>
    </message>
    <message>
        <source>display-items takes an index 0..7 or 9..16</source>
        <translation>display-items 只接受索引 0..7 或 9..16</translation>
    </message>
    <message>
        <source>Captions off (&quot;关闭字幕&quot;) or back on (&quot;恢复字幕&quot;).</source>
        <translation>关闭字幕（“关闭字幕”）或恢复字幕（“恢复字幕”）。</translation>
    </message>
    <message>
        <source>subtitle takes off or on</source>
        <translation>subtitle 只接受 off 或 on</translation>
    </message>
    <message>
        <source>restart takes no argument</source>
        <translation>restart 不接受参数</translation>
    </message>
    <message>
        <source>Switch a display function of the devices.</source>
        <translation>切换设备的一项显示功能。</translation>
    </message>
    <message>
        <source>Set what the devices show after power-on.</source>
        <translation>设置设备开机后显示的内容。</translation>
    </message>
    <message>
        <source>Turn the captions off or back on.</source>
        <translation>关闭或恢复字幕。</translation>
    </message>
    <message>
        <source>Restart the devices.</source>
        <translation>重新启动设备。</translation>
    </message>
    <message>
        <source>--%1 takes a number from %2 to %3, not &quot;%4&quot;</source>
        <translation>--%1 只接受 %2 到 %3 的数字，而不是“%4”</translation>
    </message>
    <message>
        <source>Horizontal offset 0..860 (&quot;水平偏移&quot;). Default 1.</source>
        <translation>水平偏移 0..860（“水平偏移”）。默认 1。</translation>
    </message>
    <message>
        <source>Vertical offset 0..620 (&quot;垂直位移&quot;). Default 470.</source>
        <translation>垂直位移 0..620（“垂直位移”）。默认 470。</translation>
    </message>
    <message>
        <source>Brightness index 0..4 (&quot;⒈字符最亮&quot; .. &quot;⒌黑色字符&quot;). Default 1.</source>
        <translation>亮度索引 0..4（“⒈字符最亮” .. “⒌黑色字符”）。默认 1。</translation>
    </message>
    <message>
        <source>Background index 0..7 (&quot;⒈灰透明背景A&quot; .. &quot;⒏背景白色&quot;). Default 6.</source>
        <translation>背景索引 0..7（“⒈灰透明背景A” .. “⒏背景白色”）。默认 6。</translation>
    </message>
    <message>
        <source>Store it as the power-on picture (send mode 5); default: the temporary picture (mode 4).</source>
        <translation>保存为开机图片（发送方式 5）；默认：临时图片（方式 4）。</translation>
    </message>
    <message>
        <source>Display time in seconds 0..60000; 0 (the default) keeps it shown.</source>
        <translation>显示时间，秒 0..60000；0（默认）保持显示。</translation>
    </message>
    <message>
        <source>%1 takes exactly one %2 argument</source>
        <translation>%1 只接受一个 %2 参数</translation>
    </message>
    <message>
        <source>Requested picture height 1..310 (&quot;图片高度&quot;); pictures are only reduced. Default 96.</source>
        <translation>要求的图片高度 1..310（“图片高度”）；图片只缩小。默认 96。</translation>
    </message>
    <message>
        <source>Gray setting -650..650 (&quot;灰度调整&quot;): higher makes more pixels ink. Default 50.</source>
        <translation>灰度设置 -650..650（“灰度调整”）：越高着墨的像素越多。默认 50。</translation>
    </message>
    <message>
        <source>A BMP, GIF, JPEG, ICO or PNG picture.</source>
        <translation>BMP、GIF、JPEG、ICO 或 PNG 图片。</translation>
    </message>
    <message>
        <source>Font family (&quot;字体&quot;), one of the installed fonts. Default: the first of the font list.</source>
        <translation>字体（“字体”），已安装字体之一。默认：字体列表中的第一个。</translation>
    </message>
    <message>
        <source>Character size in pixels 1..514 (&quot;字符点阵&quot;). Default 32.</source>
        <translation>字符大小，像素 1..514（“字符点阵”）。默认 32。</translation>
    </message>
    <message>
        <source>Line spacing in pixels 0..16 (&quot;行距&quot;). Default 5.</source>
        <translation>行距，像素 0..16（“行距”）。默认 5。</translation>
    </message>
    <message>
        <source>Vertical offset of the characters, an even number -120..120 (&quot;字符垂直调整&quot;; negative moves up). Default 0.</source>
        <translation>字符的垂直偏移，偶数 -120..120（“字符垂直调整”；负数上移）。默认 0。</translation>
    </message>
    <message>
        <source>Blank rows added at the bottom 0..60 (&quot;增高&quot;). Default 0.</source>
        <translation>在底部增加的空白行 0..60（“增高”）。默认 0。</translation>
    </message>
    <message>
        <source>Regular instead of bold characters (&quot;粗体&quot;).</source>
        <translation>用常规字符代替粗体字符（“粗体”）。</translation>
    </message>
    <message>
        <source>Arrange the lines in columns read right to left (&quot;文字纵排&quot;).</source>
        <translation>把各行排成从右向左读的列（“文字纵排”）。</translation>
    </message>
    <message>
        <source>The text; a line feed stands for a line break.</source>
        <translation>文字；换行符表示换行。</translation>
    </message>
    <message>
        <source>--font: no installed font family &quot;%1&quot;</source>
        <translation>--font：没有已安装的字体“%1”</translation>
    </message>
    <message>
        <source>--offset takes an even number, the steps are 2 pixels</source>
        <translation>--offset 只接受偶数，步长为 2 像素</translation>
    </message>
    <message>
        <source>Requested picture height 1..310; pictures are only reduced. Default 96.</source>
        <translation>要求的图片高度 1..310；图片只缩小。默认 96。</translation>
    </message>
    <message>
        <source>Gray setting -650..650, as the picture send uses it. Default 50.</source>
        <translation>灰度设置 -650..650，与图片发送所用的相同。默认 50。</translation>
    </message>
    <message>
        <source>The colour-number threshold itself, 0..0x1000000 (decimal or 0x hex): ink below it. Instead of --gray.</source>
        <translation>颜色值阈值本身，0..0x1000000（十进制或 0x 十六进制）：低于它的着墨。代替 --gray。</translation>
    </message>
    <message>
        <source>The binary PBM (P4) file to write: 1 = ink, rows as the device gets them.</source>
        <translation>要写入的二进制 PBM（P4）文件：1 = 着墨，各行按设备收到的方式排列。</translation>
    </message>
    <message>
        <source>choose one of --gray and --threshold</source>
        <translation>--gray 和 --threshold 只能选其一</translation>
    </message>
    <message>
        <source>--threshold takes 0..0x1000000, not &quot;%1&quot;</source>
        <translation>--threshold 只接受 0..0x1000000，而不是“%1”</translation>
    </message>
    <message>
        <source>convert needs --out OUT.pbm</source>
        <translation>convert 需要 --out OUT.pbm</translation>
    </message>
    <message>
        <source>width %1, height %2, row bytes %3, check byte %4</source>
        <translation>宽 %1，高 %2，每行字节 %3，校验字节 %4</translation>
    </message>
    <message>
        <source>Send a picture file as the static picture (&quot;图片下载&quot;).</source>
        <translation>把图片文件作为静态图片发送（“图片下载”）。</translation>
    </message>
    <message>
        <source>Send a text drawn in an installed font as the static picture (&quot;字符下载&quot;).</source>
        <translation>把用已安装字体绘制的文字作为静态图片发送（“字符下载”）。</translation>
    </message>
    <message>
        <source>Convert a picture file as the picture send would, into a PBM file to preview; needs no port.</source>
        <translation>按图片发送的方式把图片文件转换为可预览的 PBM 文件；不需要端口。</translation>
    </message>
    <message>
        <source>--gray takes a number from -650 to 650, not &quot;%1&quot;</source>
        <translation>--gray 只接受 -650 到 650 的数字，而不是“%1”</translation>
    </message>
    <message>
        <source>Horizontal offset 0..860 (&quot;水平偏移&quot;). Default %1.</source>
        <translation>水平偏移 0..860（“水平偏移”）。默认 %1。</translation>
    </message>
    <message>
        <source>Vertical offset 0..620. Default %1.</source>
        <translation>垂直位移 0..620。默认 %1。</translation>
    </message>
    <message>
        <source>Brightness index 0..4 (&quot;⒈字符最亮&quot; .. &quot;⒌黑色字符&quot;). Default %1.</source>
        <translation>亮度索引 0..4（“⒈字符最亮” .. “⒌黑色字符”）。默认 %1。</translation>
    </message>
    <message>
        <source>Background index 0..7 (&quot;⒈灰透明背景A&quot; .. &quot;⒏背景白色&quot;). Default %1.</source>
        <translation>背景索引 0..7（“⒈灰透明背景A” .. “⒏背景白色”）。默认 %1。</translation>
    </message>
    <message>
        <source>Requested picture height 1..310 (&quot;图片高度&quot;). Default 96.</source>
        <translation>要求的图片高度 1..310（“图片高度”）。默认 96。</translation>
    </message>
    <message>
        <source>Gray setting -650..650 (&quot;灰度阀值&quot;): higher makes more pixels ink. Default 650.</source>
        <translation>灰度设置 -650..650（“灰度阀值”）：越高着墨的像素越多。默认 650。</translation>
    </message>
    <message>
        <source>Show the QR code every N seconds, 0..65535 (&quot;隔&quot;). Default 0.</source>
        <translation>每隔 N 秒显示二维码，0..65535（“隔”）。默认 0。</translation>
    </message>
    <message>
        <source>For M seconds each time, 0..65535 (&quot;秒显示&quot; .. &quot;秒二维码&quot;). Default 20.</source>
        <translation>每次显示 M 秒，0..65535（“秒显示” .. “秒二维码”）。默认 20。</translation>
    </message>
    <message>
        <source>Display time in seconds 0..60000 (&quot;显示时间&quot;). Default 0.</source>
        <translation>显示时间，秒 0..60000（“显示时间”）。默认 0。</translation>
    </message>
    <message>
        <source>Caption above the symbol (&quot;二维码图片上方添加的文字&quot;); a line feed breaks the line; empty for none. Default &quot;扫描服务指南&quot;.</source>
        <translation>二维码上方的文字（“二维码图片上方添加的文字”）；换行符换行；为空则不加。默认“扫描服务指南”。</translation>
    </message>
    <message>
        <source>Caption font family, one of the installed fonts. Default: the first of the font list.</source>
        <translation>文字的字体，已安装字体之一。默认：字体列表中的第一个。</translation>
    </message>
    <message>
        <source>Caption size in pixels 1..650 (&quot;文字大小&quot;). Default 16.</source>
        <translation>文字大小，像素 1..650（“文字大小”）。默认 16。</translation>
    </message>
    <message>
        <source>The text or web address the QR code holds (its UTF-8 bytes).</source>
        <translation>二维码所含的文字或网址（其 UTF-8 字节）。</translation>
    </message>
    <message>
        <source>--caption-font: no installed font family &quot;%1&quot;</source>
        <translation>--caption-font：没有已安装的字体“%1”</translation>
    </message>
    <message>
        <source>The picture: 0 the logo or QR code (default), 1 the temporary picture, 2 the power-on picture.</source>
        <translation>图片：0 台标或二维码（默认），1 临时图片，2 开机图片。</translation>
    </message>
    <message>
        <source>picture-params takes no argument</source>
        <translation>picture-params 不接受参数</translation>
    </message>
    <message>
        <source>Make a QR code of TEXT with a caption and send it to the logo store (&quot;生成二维码并下载&quot;); the devices restart.</source>
        <translation>用 TEXT 生成带文字的二维码并发送到台标存储（“生成二维码并下载”）；设备随后重新启动。</translation>
    </message>
    <message>
        <source>Send a picture file as the station logo (&quot;台标图片下载&quot;); the devices restart.</source>
        <translation>把图片文件作为台标发送（“台标图片下载”）；设备随后重新启动。</translation>
    </message>
    <message>
        <source>Move and restyle a stored picture without sending it again (&quot;修改参数&quot;, &quot;单独修改以上参数&quot;).</source>
        <translation>移动并修改已存图片的样式而不重新发送（“修改参数”、“单独修改以上参数”）。</translation>
    </message>
    <message>
        <source>the device address 0..255</source>
        <translation>设备地址 0..255</translation>
    </message>
    <message>
        <source> takes an address 0..255, not &quot;%1&quot;</source>
        <translation> 只接受地址 0..255，而不是“%1”</translation>
    </message>
    <message>
        <source>The device address 0..254 (255 is refused).</source>
        <translation>设备地址 0..254（255 被拒绝）。</translation>
    </message>
    <message>
        <source>The addresses to scan, in this order (0..254).</source>
        <translation>要扫描的地址，按此顺序（0..254）。</translation>
    </message>
    <message>
        <source>a comma-separated address list</source>
        <translation>逗号分隔的地址列表</translation>
    </message>
    <message>
        <source>scan takes at most 255 addresses</source>
        <translation>scan 最多接受 255 个地址</translation>
    </message>
    <message>
        <source>scan takes addresses 0..254, not &quot;%1&quot;</source>
        <translation>scan 只接受地址 0..254，而不是“%1”</translation>
    </message>
    <message>
        <source>identity takes no argument</source>
        <translation>identity 不接受参数</translation>
    </message>
    <message>
        <source>Read and print the display state of one device.</source>
        <translation>读取并打印一台设备的显示状态。</translation>
    </message>
    <message>
        <source>Ask each listed device for its address and print who answered.</source>
        <translation>向列出的每台设备询问其地址，并打印应答者。</translation>
    </message>
    <message>
        <source>Find the rate, addresses and version of the single connected device (saves the rate in savefiles/BTL.TXT).</source>
        <translation>查出唯一连接的设备的速率、地址和版本（速率保存在 savefiles/BTL.TXT）。</translation>
    </message>
    <message>
        <source>Print the static subtitle stored in one device.</source>
        <translation>打印一台设备中保存的静态字幕。</translation>
    </message>
    <message>
        <source>list, next, add, remove, check or run.</source>
        <translation>list、next、add、remove、check 或 run。</translation>
    </message>
    <message>
        <source>add: the entry&apos;s name.</source>
        <translation>add：条目的名称。</translation>
    </message>
    <message>
        <source>add: scroll-replace, scroll-append, static-text, text-picture, picture-file, qr-code, captions-on, captions-off or presence-check.</source>
        <translation>add：scroll-replace、scroll-append、static-text、text-picture、picture-file、qr-code、captions-on、captions-off 或 presence-check。</translation>
    </message>
    <message>
        <source>add: the first start, &quot;YYYY-MM-DD HH:MM&quot;.</source>
        <translation>add：首次开始时间，“YYYY-MM-DD HH:MM”。</translation>
    </message>
    <message>
        <source>add: the window&apos;s end, &quot;HH:MM&quot;, &quot;+N HH:MM&quot; or &quot;YYYY-MM-DD HH:MM&quot;.</source>
        <translation>add：时段的结束，“HH:MM”、“+N HH:MM”或“YYYY-MM-DD HH:MM”。</translation>
    </message>
    <message>
        <source>add: an RFC 5545 rule, e.g. FREQ=WEEKLY;BYDAY=MO,WE.</source>
        <translation>add：RFC 5545 规则，例如 FREQ=WEEKLY;BYDAY=MO,WE。</translation>
    </message>
    <message>
        <source>add: dates left out, &quot;YYYY-MM-DD[ HH:MM], ...&quot;.</source>
        <translation>add：排除的日期，“YYYY-MM-DD[ HH:MM], ...”。</translation>
    </message>
    <message>
        <source>add: the time zone, e.g. Asia/Shanghai (default: this computer&apos;s).</source>
        <translation>add：时区，例如 Asia/Shanghai（默认：本机的时区）。</translation>
    </message>
    <message>
        <source>add: interrupt, window (default) or default.</source>
        <translation>add：interrupt（插播）、window（时段，默认）或 default（默认）。</translation>
    </message>
    <message>
        <source>add: the text (the caption of a QR code).</source>
        <translation>add：文字（二维码的说明文字）。</translation>
    </message>
    <message>
        <source>add: the QR code&apos;s content.</source>
        <translation>add：二维码的内容。</translation>
    </message>
    <message>
        <source>add: the picture file.</source>
        <translation>add：图片文件。</translation>
    </message>
    <message>
        <source>add: the addresses a presence check asks, A,B,...</source>
        <translation>add：在线检查所询问的地址，A,B,...</translation>
    </message>
    <message>
        <source>add: all (default), &quot;address N&quot; or &quot;queue A,B,...&quot;.</source>
        <translation>add：all（默认）、“address N”或“queue A,B,...”。</translation>
    </message>
    <message>
        <source>add: times the silent addresses are sent to again, 0..10.</source>
        <translation>add：对未应答的地址重发的次数，0..10。</translation>
    </message>
    <message>
        <source>add: store the entry switched off.</source>
        <translation>add：保存为停用的条目。</translation>
    </message>
    <message>
        <source>next: how many starts to print (default 10).</source>
        <translation>next：要打印的开始次数（默认 10）。</translation>
    </message>
    <message>
        <source>run: seconds a send may be late before it counts as missed (default 300).</source>
        <translation>run：发送可以迟到多少秒才算错过（默认 300）。</translation>
    </message>
    <message>
        <source>--%1 takes one line</source>
        <translation>--%1 只接受一行</translation>
    </message>
    <message>
        <source>schedule remove takes the entry&apos;s name or #N</source>
        <translation>schedule remove 需要条目的名称或 #N</translation>
    </message>
    <message>
        <source>schedule %1 takes no further argument</source>
        <translation>schedule %1 不接受更多参数</translation>
    </message>
    <message>
        <source>schedule takes list, next, add, remove, check or run</source>
        <translation>schedule 只接受 list、next、add、remove、check 或 run</translation>
    </message>
    <message>
        <source>Manage savefiles/SCHEDULE.TXT, or run it as a service (run needs --port).</source>
        <translation>管理 savefiles/SCHEDULE.TXT，或作为服务运行它（run 需要 --port）。</translation>
    </message>
    <message>
        <source>--%1 takes a whole number from %2 to %3, not &quot;%4&quot;</source>
        <translation>--%1 只接受 %2 到 %3 的整数，而不是“%4”</translation>
    </message>
    <message>
        <source> takes exactly one argument</source>
        <translation> 只接受一个参数</translation>
    </message>
    <message>
        <source>Default: the value saved in savefiles/jz_zkda_cs.txt (jz_zkxia_cs.txt with --small), else %1.</source>
        <translation>默认：savefiles/jz_zkda_cs.txt（使用 --small 时为 jz_zkxia_cs.txt）中保存的值，否则为 %1。</translation>
    </message>
    <message>
        <source>Default: the value saved in savefiles/GDCS.txt, else %1.</source>
        <translation>默认：savefiles/GDCS.txt 中保存的值，否则为 %1。</translation>
    </message>
    <message>
        <source>%1, an index of: %2. </source>
        <translation>%1，以下之一的索引：%2。</translation>
    </message>
    <message>
        <source>Small built-in font (send mode 3, 24 characters a line); the default is the big font (mode 2, 16 a line).</source>
        <translation>小号内置字体（发送方式 3，每行 24 个字符）；默认为大号字体（方式 2，每行 16 个）。</translation>
    </message>
    <message>
        <source>Line spacing in scan lines, 0..16. </source>
        <translation>行距，扫描行 0..16。</translation>
    </message>
    <message>
        <source>Horizontal offset 0..860. </source>
        <translation>水平偏移 0..860。</translation>
    </message>
    <message>
        <source>Vertical position 0..620. </source>
        <translation>垂直位置 0..620。</translation>
    </message>
    <message>
        <source>Brightness</source>
        <translation>亮度</translation>
    </message>
    <message>
        <source>Background</source>
        <translation>背景</translation>
    </message>
    <message>
        <source>Also keep the text as the devices&apos; power-on static text (&quot;保存为开机&quot;).</source>
        <translation>同时把文字保存为设备的开机静态文字（“保存为开机”）。</translation>
    </message>
    <message>
        <source>Seconds 0..60000 after which the devices close the text. Default: 0, kept.</source>
        <translation>设备在多少秒（0..60000）后关闭文字。默认：0，保持。</translation>
    </message>
    <message>
        <source>The text; a line feed stands for a line break. The layout row is saved to the mode&apos;s layout file after the send.</source>
        <translation>文字；换行符表示换行。发送后，版面行保存到该方式的版面文件中。</translation>
    </message>
    <message>
        <source>static takes exactly one TEXT argument</source>
        <translation>static 只接受一个 TEXT 参数</translation>
    </message>
    <message>
        <source>Scroll count (&quot;滚动次数&quot;)</source>
        <translation>滚动次数（“滚动次数”）</translation>
    </message>
    <message>
        <source>Character brightness (&quot;字符亮度&quot;)</source>
        <translation>字符亮度（“字符亮度”）</translation>
    </message>
    <message>
        <source>Background bar effect (&quot;背景条效果&quot;)</source>
        <translation>背景条效果（“背景条效果”）</translation>
    </message>
    <message>
        <source>Background bar height above the text (&quot;背景条上部高度&quot;)</source>
        <translation>文字上方的背景条高度（“背景条上部高度”）</translation>
    </message>
    <message>
        <source>Background bar height below the text (&quot;背景条下部高度&quot;)</source>
        <translation>文字下方的背景条高度（“背景条下部高度”）</translation>
    </message>
    <message>
        <source>Scroll speed (&quot;滚动速度&quot;)</source>
        <translation>滚动速度（“滚动速度”）</translation>
    </message>
    <message>
        <source>Horizontal offset (&quot;水平偏移&quot;)</source>
        <translation>水平偏移（“水平偏移”）</translation>
    </message>
    <message>
        <source>Video source (&quot;视频选择&quot;, not shown in the window)</source>
        <translation>视频源（“视频选择”，窗口中不显示）</translation>
    </message>
    <message>
        <source>Without video input switch to (&quot;无视频输入自动切换为&quot;, not shown in the window)</source>
        <translation>无视频输入时切换为（“无视频输入自动切换为”，窗口中不显示）</translation>
    </message>
    <message>
        <source>Vertical position (&quot;滚动垂直位置&quot;), 0..590. </source>
        <translation>垂直位置（“滚动垂直位置”），0..590。</translation>
    </message>
    <message>
        <source>Pause between scroll cycles (&quot;循环间歇时间(秒)&quot;), seconds 0..60000. Not saved. Default: %1.</source>
        <translation>滚动循环之间的停顿（“循环间歇时间(秒)”），秒 0..60000。不保存。默认：%1。</translation>
    </message>
    <message>
        <source>Send without saving the values to savefiles/GDCS.txt (&quot;保存&quot; cleared).</source>
        <translation>发送但不把这些值保存到 savefiles/GDCS.txt（清除“保存”）。</translation>
    </message>
    <message>
        <source>scroll-params takes no argument</source>
        <translation>scroll-params 不接受参数</translation>
    </message>
    <message>
        <source>Send a static text in the devices&apos; built-in font.</source>
        <translation>用设备的内置字体发送静态文字。</translation>
    </message>
    <message>
        <source>Set the devices&apos; scroll parameters (&quot;设置&quot; of &quot;滚动参数设置&quot;).</source>
        <translation>设置设备的滚动参数（“滚动参数设置”的“设置”）。</translation>
    </message>
    <message>
        <source>Small built-in font (send mode 1); the default is the big font.</source>
        <translation>小号内置字体（发送方式 1）；默认为大号字体。</translation>
    </message>
    <message>
        <source>Append to the devices&apos; scrolling message (&quot;追加发送&quot;) instead of replacing it.</source>
        <translation>追加到设备的滚动消息（“追加发送”），而不是替换它。</translation>
    </message>
    <message>
        <source>Store the text as the devices&apos; power-on scrolling message (&quot;保存为开机&quot;); ignored with --append.</source>
        <translation>把文字保存为设备的开机滚动消息（“保存为开机”）；与 --append 同用时忽略。</translation>
    </message>
    <message>
        <source>Seconds 0..60000 after which the devices close the message; 0 (the default) keeps it.</source>
        <translation>设备在多少秒（0..60000）后关闭消息；0（默认）保持。</translation>
    </message>
    <message>
        <source>The message; a line feed stands for a line break.</source>
        <translation>消息；换行符表示换行。</translation>
    </message>
    <message>
        <source>scroll takes exactly one TEXT argument</source>
        <translation>scroll 只接受一个 TEXT 参数</translation>
    </message>
    <message>
        <source>Send a scrolling message in the devices&apos; built-in font.</source>
        <translation>用设备的内置字体发送滚动消息。</translation>
    </message>
    <message>
        <source>--at: &quot;%1&quot; is not a time; expected &quot;YYYY-MM-DD HH:MM[:SS]&quot;</source>
        <translation>--at：“%1”不是时间；应为 &quot;YYYY-MM-DD HH:MM[:SS]&quot;</translation>
    </message>
    <message>
        <source>--from: &quot;%1&quot; is not a day or time; expected &quot;YYYY-MM-DD&quot; or &quot;YYYY-MM-DD HH:MM[:SS]&quot;</source>
        <translation>--from：“%1”不是日期或时间；应为 &quot;YYYY-MM-DD&quot; 或 &quot;YYYY-MM-DD HH:MM[:SS]&quot;</translation>
    </message>
    <message>
        <source>--listen takes HOST:PORT with a numeric address, not &quot;%1&quot;</source>
        <translation>--listen 应为 主机:端口（数字地址），而不是“%1”</translation>
    </message>
    <message>
        <source>--notify-target takes all, &quot;address N&quot; or &quot;queue A,B,...&quot;</source>
        <translation>--notify-target 应为 all、&quot;address N&quot; 或 &quot;queue A,B,...&quot;</translation>
    </message>
    <message>
        <source>--since: &quot;%1&quot; is not a time; expected &quot;YYYY-MM-DD&quot;, &quot;YYYY-MM-DD HH:MM[:SS]&quot; or a time back from now such as &quot;30m&quot;, &quot;12h&quot;, &quot;7d&quot;</source>
        <translation>--since：“%1”不是时间；应为 &quot;YYYY-MM-DD&quot;、&quot;YYYY-MM-DD HH:MM[:SS]&quot;，或从现在往前的时长，如 &quot;30m&quot;、&quot;12h&quot;、&quot;7d&quot;</translation>
    </message>
    <message>
        <source>--tls-cert and --tls-key go together</source>
        <translation>--tls-cert 与 --tls-key 须同时给出</translation>
    </message>
    <message>
        <source>Address and port to listen on. Default: 127.0.0.1:8080. An address other than loopback needs --tls-cert and --tls-key, or --insecure-http.</source>
        <translation>监听的地址和端口。默认：127.0.0.1:8080。非本机回环地址需要 --tls-cert 和 --tls-key，或 --insecure-http。</translation>
    </message>
    <message>
        <source>Allow browser pages of this origin (https://host:port) to call the API; may be repeated. Default: none.</source>
        <translation>允许此来源（https://主机:端口）的浏览器页面调用接口；可重复给出。默认：无。</translation>
    </message>
    <message>
        <source>Allow plain HTTP on an address other than loopback (tokens then cross the network readable). Warns at start.</source>
        <translation>允许在非本机回环地址上使用明文 HTTP（令牌将以明文经过网络）。启动时会警告。</translation>
    </message>
    <message>
        <source>Manage savefiles/SCHEDULE.TXT, read its run log, or run it as a service (run needs --port).</source>
        <translation>管理 savefiles/SCHEDULE.TXT，查看运行记录，或作为服务运行（run 需要 --port）。</translation>
    </message>
    <message>
        <source>Manage the bearer tokens of the HTTP service; a new token is shown once.</source>
        <translation>管理 HTTP 服务的访问令牌；新令牌只显示一次。</translation>
    </message>
    <message>
        <source>PEM certificate (chain) for HTTPS.</source>
        <translation>HTTPS 使用的 PEM 证书（链）。</translation>
    </message>
    <message>
        <source>PEM private key for HTTPS.</source>
        <translation>HTTPS 使用的 PEM 私钥。</translation>
    </message>
    <message>
        <source>Run the schedule and the HTTP API (/api/v1) on the line until SIGTERM or SIGINT.</source>
        <translation>在线路上运行定时表和 HTTP 接口（/api/v1），直到收到 SIGTERM 或 SIGINT。</translation>
    </message>
    <message>
        <source>Serve the API only; do not run the schedule.</source>
        <translation>只提供接口，不运行定时表。</translation>
    </message>
    <message>
        <source>The schedule&apos;s grace period, as for schedule run (seconds 0..86400, default 300).</source>
        <translation>定时表的宽限时间，同 schedule run（0..86400 秒，默认 300）。</translation>
    </message>
    <message>
        <source>The token file (default: service/tokens.json of the program directory).</source>
        <translation>令牌文件（默认：程序目录下的 service/tokens.json）。</translation>
    </message>
    <message>
        <source>The token file. Default: service/tokens.json of the program directory.</source>
        <translation>令牌文件。默认：程序目录下的 service/tokens.json。</translation>
    </message>
    <message>
        <source>Who the notify route&apos;s messages go to: all, &quot;address N&quot; or &quot;queue A,B,...&quot;. Default: all.</source>
        <translation>通知（notify）消息发给谁：all、&quot;address N&quot; 或 &quot;queue A,B,...&quot;。默认：all。</translation>
    </message>
    <message>
        <source>add, list or revoke.</source>
        <translation>add、list 或 revoke。</translation>
    </message>
    <message>
        <source>add, revoke: the token&apos;s name.</source>
        <translation>add、revoke：令牌的名称。</translation>
    </message>
    <message>
        <source>add: the first start, &quot;YYYY-MM-DD HH:MM[:SS]&quot;.</source>
        <translation>add：首次开始时间，&quot;YYYY-MM-DD HH:MM[:SS]&quot;。</translation>
    </message>
    <message>
        <source>add: the window&apos;s end, &quot;HH:MM[:SS]&quot;, &quot;+N HH:MM[:SS]&quot; or &quot;YYYY-MM-DD HH:MM[:SS]&quot;.</source>
        <translation>add：时段的结束，&quot;HH:MM[:SS]&quot;、&quot;+N HH:MM[:SS]&quot; 或 &quot;YYYY-MM-DD HH:MM[:SS]&quot;。</translation>
    </message>
    <message>
        <source>list, next, add, remove, enable, disable, check, log, why or run.</source>
        <translation>list、next、add、remove、enable、disable、check、log、why 或 run。</translation>
    </message>
    <message>
        <source>log: records from this day or time, &quot;YYYY-MM-DD[ HH:MM[:SS]]&quot;, or back from now, &quot;30m&quot;, &quot;12h&quot;, &quot;7d&quot; (default: the last 50 records).</source>
        <translation>log：从此日期或时间起的记录，&quot;YYYY-MM-DD[ HH:MM[:SS]]&quot;，或从现在往前，&quot;30m&quot;、&quot;12h&quot;、&quot;7d&quot;（默认：最近 50 条）。</translation>
    </message>
    <message>
        <source>next: from this day or time, &quot;YYYY-MM-DD[ HH:MM[:SS]]&quot; (default now).</source>
        <translation>next：从此日期或时间起，&quot;YYYY-MM-DD[ HH:MM[:SS]]&quot;（默认现在）。</translation>
    </message>
    <message>
        <source>next: how many days to look ahead, 1..366 (default 7).</source>
        <translation>next：向后看多少天，1..366（默认 7）。</translation>
    </message>
    <message>
        <source>next: how many starts to print (default 10, with --days all).</source>
        <translation>next：列出多少次开始（默认 10；给出 --days 时全部列出）。</translation>
    </message>
    <message>
        <source>schedule %1 takes the entry&apos;s name or #N</source>
        <translation>schedule %1 需要条目的名称或 #N</translation>
    </message>
    <message>
        <source>schedule takes list, next, add, remove, enable, disable, check, log, why or run</source>
        <translation>schedule 的操作为 list、next、add、remove、enable、disable、check、log、why 或 run</translation>
    </message>
    <message>
        <source>serve takes no argument</source>
        <translation>serve 不带参数</translation>
    </message>
    <message>
        <source>token %1 takes the token&apos;s NAME</source>
        <translation>token %1 需要令牌的名称 NAME</translation>
    </message>
    <message>
        <source>token list takes no further argument</source>
        <translation>token list 不带其他参数</translation>
    </message>
    <message>
        <source>token takes add, list or revoke</source>
        <translation>token 的操作为 add、list 或 revoke</translation>
    </message>
    <message>
        <source>why: the moment asked about, &quot;YYYY-MM-DD HH:MM[:SS]&quot; (default now).</source>
        <translation>why：所问的时刻，&quot;YYYY-MM-DD HH:MM[:SS]&quot;（默认现在）。</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Options:</source>
        <translation>选项：</translation>
    </message>
</context>
<context>
    <name>SimText</name>
    <message>
        <source>Serves virtual caption machines on a pseudo-terminal or a loopback TCP port. Prints what the station opens first (the terminal&apos;s path or tcp://127.0.0.1:PORT), then a line per frame received.</source>
        <translation>在伪终端或本机回环 TCP 端口上提供虚拟字幕机。先打印字幕机站要打开的对象（终端路径或 tcp://127.0.0.1:端口），然后每收到一帧打印一行。</translation>
    </message>
    <message>
        <source>Device addresses 0..254, comma separated.</source>
        <translation>设备地址 0..254，以逗号分隔。</translation>
    </message>
    <message>
        <source>1, or 4: each address value v is a machine answering at v*4+0..3 (v 0..62).</source>
        <translation>1 或 4：每个地址值 v 是一台在 v*4+0..3 上应答的字幕机（v 0..62）。</translation>
    </message>
    <message>
        <source>The devices&apos; starting rate, 1200..115200.</source>
        <translation>设备的起始速率，1200..115200。</translation>
    </message>
    <message>
        <source>A device fault: ADDRESS:silent|slow:MS|wrong|extra|garbage|short|cut:N (repeatable).</source>
        <translation>设备故障：地址:silent|slow:MS|wrong|extra|garbage|short|cut:N（可重复）。</translation>
    </message>
    <message>
        <source>Keep each device&apos;s screen as DIR/&lt;address&gt;.png (720x576), rewritten when it changes.</source>
        <translation>把每台设备的屏幕保存为 DIR/&lt;地址&gt;.png（720x576），屏幕变化时重写。</translation>
    </message>
    <message>
        <source>Serve on 127.0.0.1:PORT in raw mode instead of a pseudo-terminal (0: any free port). The line keeps the --baud rate.</source>
        <translation>以原始方式在 127.0.0.1:PORT 上提供服务，而不用伪终端（0：任一空闲端口）。线路保持 --baud 速率。</translation>
    </message>
    <message>
        <source>--channels takes 1 or 4</source>
        <translation>--channels 只接受 1 或 4</translation>
    </message>
    <message>
        <source>--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200</source>
        <translation>--baud 只接受 1200、2400、4800、9600、19200、38400、57600 或 115200</translation>
    </message>
    <message>
        <source>--devices takes addresses 0..254</source>
        <translation>--devices 只接受地址 0..254</translation>
    </message>
    <message>
        <source>bad --fault %1</source>
        <translation>错误的 --fault %1</translation>
    </message>
    <message>
        <source>--tcp takes a port number 0..65535</source>
        <translation>--tcp 只接受端口号 0..65535</translation>
    </message>
</context>
<context>
    <name>StationText</name>
    <message>
        <source>The operator station for caption machines.</source>
        <translation>视频字幕机的操作员工作站。</translation>
    </message>
    <message>
        <source>The program directory (data.txt, savefiles, help). Default: the program&apos;s folder; for an installed program ~/.local/share/caption-station.</source>
        <translation>程序目录（data.txt、savefiles、help）。默认：程序所在的文件夹；已安装的程序则为 ~/.local/share/caption-station。</translation>
    </message>
    <message>
        <source>Open the live preview of the virtual caption machines (also Ctrl+P in the window).</source>
        <translation>打开虚拟字幕机的实时预览（窗口中也可按 Ctrl+P）。</translation>
    </message>
    <message>
        <source>Open the schedule panel (also Ctrl+T in the window).</source>
        <translation>打开定时表面板（窗口中也可按 Ctrl+T）。</translation>
    </message>
    <message>
        <source>Close the window as soon as start-up has shown it (for start-up measurements).</source>
        <translation>启动显示窗口后立即关闭它（用于测量启动时间）。</translation>
    </message>
</context>
</TS>
