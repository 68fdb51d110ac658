#!/usr/bin/env bash
# The Debian package, built from this build: its contents and computed dependencies, lintian's
# verdict (pedantic), its maintainer scripts; installed and removed by dpkg in a throw-away root;
# its schedule unit read by systemd and its ExecStart run with the unit's environment on the
# simulated line; and the installed programs run from there (captionctl --help in English and
# Chinese, a scan of the installed caption-sim's virtual devices on its pseudo-terminal and over
# tcp:// through the installed network module, the station on the offscreen platform with a
# temporary home, idle without Qt Network, stopped with SIGTERM).
#
#   installed_package_test.sh BUILD_DIR [CPACK] [HARDENED]
# HARDENED is ON when the build was made with the release hardening (CAPTION_HARDEN).
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=${2:-cpack}
hardened=${3:-OFF}

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# wait_for FILE SECONDS: true once FILE exists and is not empty.
wait_for() {
  for _ in $(seq $(($2 * 20))); do [ -s "$1" ] && return 0; sleep 0.05; done
  return 1
}

echo "== the package"
"$cpack" --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/out/caption-station_*.deb)
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/bin/caption-station /usr/bin/captionctl /usr/bin/caption-sim /usr/lib/caption-station/captionctl-convert \
    /usr/lib/caption-station/libcaption-network.so \
    /usr/share/applications/caption-station.desktop /usr/share/icons/hicolor/scalable/apps/caption-station.svg \
    /usr/share/man/man1/captionctl.1.gz /usr/share/man/man1/caption-sim.1.gz /usr/share/man/man1/caption-station.1.gz \
    /usr/share/doc/caption-station/README.Debian /usr/share/doc/caption-station/copyright \
    /usr/share/doc/caption-station/changelog.gz /lib/systemd/system/caption-schedule.service \
    /etc/default/caption-schedule /usr/share/man/man5/caption-schedule.5.gz \
    /usr/share/man/zh_CN/man5/caption-schedule.5.gz /usr/share/man/zh_CN/man1/captionctl.1.gz \
    /usr/share/man/zh_CN/man1/caption-sim.1.gz /usr/share/man/zh_CN/man1/caption-station.1.gz; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
help_count=$(grep -c '^/usr/share/caption-station/help/.*\.txt$' "$work/contents" || true)
[ "$help_count" -eq 6 ] || fail "the package holds $help_count help texts, not 6"
! grep -q '^/usr/bin/help' "$work/contents" || fail "help texts beside the programs in /usr/bin"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqt6network6 libqrencode4; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *", $lib,"* || ",$depends" == *",$lib "* ]] ||
    fail "Depends does not name $lib"
done
# (grep reads whole outputs held in variables: with pipefail, a grep -q that stops reading early
# would fail the pipeline through its writer's SIGPIPE.)
description=$(dpkg-deb -f "$deb" Description)
grep -q dialout <<<"$description" || fail "the description does not name the dialout group"

recommends=$(dpkg-deb -f "$deb" Recommends)
[[ "$recommends" == *qt6-translations-l10n* ]] || fail "Recommends does not name Qt's translations: $recommends"

# lintian, pedantic and with its notes: no error, warning or pedantic remark at all; and where
# the build is hardened, no note of a binary without fortified calls, bindnow, relro or PIE.
if command -v lintian >/dev/null; then
  lintian --pedantic --display-info --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -E '^[EWP]: ' "$work/lintian.log" || fail "lintian reports the lines above"
  if [ "$hardened" = ON ]; then
    ! grep -E 'hardening-no-' "$work/lintian.log" || fail "binaries without the release hardening"
  fi
fi

# The maintainer scripts: systemd is told of the unit (daemon-reload) after an installation and a
# removal, the service is stopped before its program goes, restarted after an upgrade only with
# try-restart; nothing enables or starts it. Run here with the systemd calls recorded: the
# running systemd's folder points into the work folder, and systemctl and the helpers that
# PATH finds first only write down how they were called.
dpkg-deb -e "$deb" "$work/control"
grep -qx /etc/default/caption-schedule "$work/control/conffiles" || fail "the settings file is no conffile"
for script in postinst prerm postrm; do
  [ "$(stat -c %a "$work/control/$script")" = 755 ] || fail "$script has mode $(stat -c %a "$work/control/$script")"
done
fake="$work/fake"
mkdir -p "$fake/bin" "$fake/run-systemd"
for tool in systemctl deb-systemd-invoke deb-systemd-helper; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$fake/calls" >"$fake/bin/$tool"
  chmod +x "$fake/bin/$tool"
done
# run_script SCRIPT ARGS...: the script as dpkg would run it on a system that runs systemd.
run_script() {
  local script=$1
  shift
  sed -e "s|/run/systemd/system|$fake/run-systemd|g" \
    "$work/control/$script" >"$fake/$script"
  : >"$fake/calls"
  env -u DPKG_ROOT PATH="$fake/bin:$PATH" sh "$fake/$script" "$@" || fail "$script $* exited with $?"
}
calls() { cat "$fake/calls"; }
run_script postinst configure
[ "$(calls)" = "systemctl --system daemon-reload" ] || fail "postinst configure: $(calls)"
run_script postinst configure 0.0.9
[ "$(calls)" = "$(printf 'systemctl --system daemon-reload\ndeb-systemd-invoke try-restart caption-schedule.service')" ] ||
  fail "postinst on upgrade: $(calls)"
run_script prerm remove
[ "$(calls)" = "deb-systemd-invoke stop caption-schedule.service" ] || fail "prerm remove: $(calls)"
run_script prerm upgrade 0.2
[ -z "$(calls)" ] || fail "prerm upgrade: $(calls)"
run_script postrm remove
[ "$(calls)" = "systemctl --system daemon-reload" ] || fail "postrm remove: $(calls)"
run_script postrm purge
[ "$(calls)" = "$(printf 'systemctl --system daemon-reload\ndeb-systemd-helper purge caption-schedule.service')" ] ||
  fail "postrm purge: $(calls)"
! cat "$work/control/postinst" "$work/control/prerm" "$work/control/postrm" | grep -v '^ *#' |
  grep -E '[^a-z-](enable|start|reload-or-restart)( |$)|--now' || fail "a maintainer script enables or starts the unit"
# Where systemd does not run (a container, a chroot), the scripts leave it alone; a purge still
# has the helper forget the unit's enablement.
rmdir "$fake/run-systemd"
for step in "postinst configure 0.0.9" "prerm remove" "postrm remove"; do
  run_script $step
  [ -z "$(calls)" ] || fail "$step without systemd: $(calls)"
done
run_script postrm purge
[ "$(calls)" = "deb-systemd-helper purge caption-schedule.service" ] || fail "postrm purge without systemd: $(calls)"

echo "== installed into a throw-away root"
# dpkg installs into the root with its own database there, running the maintainer scripts
# outside it (DPKG_ROOT tells them so: they leave this machine's systemd alone); the libraries
# are this machine's, not the root's.
root="$work/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
dpkg_root() {
  dpkg --root="$root" --force-not-root --force-script-chrootless --force-depends --log=/dev/null "$@"
}
dpkg_root --install "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --install"; }
status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${db:Status-Abbrev}' caption-station)
[ "$status" = "ii " ] || fail "after the installation dpkg says: $status"
conffiles=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${Conffiles}' caption-station)
grep -q '^ /etc/default/caption-schedule [0-9a-f]\{32\}$' <<<"$conffiles" || fail "dpkg keeps no conffile: $conffiles"

# The schedule's unit: installed, never enabled; it runs the installed captionctl as an
# unprivileged user in the serial ports' group, in its state directory.
unit="$root/lib/systemd/system/caption-schedule.service"
[ "$(stat -c %a "$unit")" = 644 ] || fail "the unit's mode is $(stat -c %a "$unit")"
[ ! -e "$root/etc/systemd/system/multi-user.target.wants/caption-schedule.service" ] || fail "the unit was enabled"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[[ "$exec_start" == "/usr/bin/captionctl "* ]] || fail "the unit runs: $exec_start"
[ -x "$root${exec_start%% *}" ] || fail "the unit's program ${exec_start%% *} is not in the package"
grep -qx 'DynamicUser=yes' "$unit" || fail "the unit does not run as a user of its own"
! grep -q '^User=root' "$unit" || fail "the unit runs as root"
grep -qx 'SupplementaryGroups=dialout' "$unit" || fail "the unit's user is not in the group dialout"
grep -qx 'StateDirectory=caption-station' "$unit" || fail "the unit has no program directory"
[[ "$exec_start" == *"--program-dir /var/lib/caption-station "* ]] || fail "the unit's program directory is not its state directory"
# Its settings file is optional ("-"): the unit starts before an administrator writes one.
grep -qx 'EnvironmentFile=-/etc/default/caption-schedule' "$unit" || fail "the unit needs its settings file"
# systemd's own reading of the unit, with its program where the root holds it (the units it
# needs, such as sysinit.target, are this machine's): an unknown key, a bad value or a program
# that is not there is named, and nothing else may be said.
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/verify"
  sed "s|^ExecStart=/usr/bin/|ExecStart=$root/usr/bin/|" "$unit" >"$work/verify/caption-schedule.service"
  verify=$(systemd-analyze verify --man=no "$work/verify/caption-schedule.service" 2>&1) ||
    fail "systemd-analyze verify: $verify"
  [ -z "$verify" ] || fail "systemd-analyze verify says: $verify"
fi

# The unit's ExecStart as systemd would run it: its Environment= values, then those of the
# settings file that the package installed, expanded into the command line ("${VAR}" one word,
# "$VAR" split into words); the port pointed at the simulated line, the state directory at a
# temporary one holding an entry due now. It starts, sends the entry to the virtual devices,
# logs the run, and stops on SIGTERM as systemd stops it.
state="$work/state"
mkdir -p "$state"
env -u XDG_DATA_HOME HOME="$work" "$root/usr/bin/captionctl" --program-dir "$state" schedule add --name 开机测试 \
  --kind scroll-replace --start "$(date '+%Y-%m-%d %H:%M')" --end "+1 00:00" --text 安装测试 >"$work/add.log" 2>&1 ||
  { cat "$work/add.log"; fail "schedule add exited with $?"; }
unit_env=()
while IFS= read -r assignment; do unit_env+=("$assignment"); done < <(sed -n 's/^Environment=//p' "$unit")
while IFS= read -r line; do
  [[ "$line" =~ ^[A-Z_]+= ]] && unit_env+=("$line")
done <"$root/etc/default/caption-schedule"
unit_env+=("CAPTION_PORT=sim:1,2" "CAPTION_LISTEN=127.0.0.1:0")
command_line=$(env -i "${unit_env[@]}" bash -c '
  line=$1
  while [[ "$line" =~ \$\{([A-Z_]+)\} ]]; do line=${line//"${BASH_REMATCH[0]}"/${!BASH_REMATCH[1]}}; done
  while [[ "$line" =~ \$([A-Z_]+) ]]; do line=${line//"${BASH_REMATCH[0]}"/${!BASH_REMATCH[1]}}; done
  echo "$line"' _ "$exec_start")
read -r -a argv <<<"$command_line"
[ "${argv[0]}" = /usr/bin/captionctl ] || fail "the expanded ExecStart runs ${argv[0]}"
argv[0]="$root/usr/bin/captionctl"
for i in "${!argv[@]}"; do [ "${argv[$i]}" = /var/lib/caption-station ] && argv[$i]="$state"; done
echo "ExecStart: ${argv[*]}"
env -i "${unit_env[@]}" PATH=/usr/bin:/bin HOME="$work" timeout 60 "${argv[@]}" >"$work/service.log" 2>&1 &
service=$!
pids+=($service)
for _ in $(seq 200); do grep -q '定时服务已启动' "$work/service.log" && break; sleep 0.05; done
grep -q '定时服务已启动：1 个条目，端口 sim:1,2' "$work/service.log" || { cat "$work/service.log"; fail "the service did not start"; }
for _ in $(seq 200); do grep -Eqs $'开机测试\t.*\t(已发送|已重发)' "$state/schedule-log.txt" && break; sleep 0.05; done
grep -Eqs $'开机测试\t.*\t(已发送|已重发)' "$state/schedule-log.txt" || { cat "$work/service.log"; fail "the service sent nothing"; }
kill -TERM "$service"
status=0
wait "$service" || status=$?
cat "$work/service.log"
[ "$status" -eq 0 ] || fail "the service exited with $status on SIGTERM"
grep -q '定时服务已停止' "$work/service.log" || fail "the service did not say that it stopped"
cat "$state/schedule-log.txt"
bin="$root/usr/bin"
grep -q dialout "$root/usr/share/doc/caption-station/README.Debian" || fail "README.Debian does not name dialout"
desktop="$root/usr/share/applications/caption-station.desktop"
grep -qx 'Name=视频字幕机信息发布程序' "$desktop" || fail "the desktop entry lacks its Chinese name"
grep -qx 'Exec=caption-station' "$desktop" || fail "the desktop entry does not start caption-station"
grep -qx 'Icon=caption-station' "$desktop" || fail "the desktop entry has no icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
manual=$(zcat "$root/usr/share/man/man1/captionctl.1.gz")
grep -qF 'program\-dir' <<<"$manual" || fail "captionctl's manual lacks --program-dir"

LC_ALL=C "$bin/captionctl" --help >"$work/help.txt" || fail "captionctl --help exited with $?"
grep -q '^Usage: captionctl' "$work/help.txt" || fail "captionctl --help printed no usage"
LC_ALL=zh_CN.UTF-8 "$bin/captionctl" --help >"$work/help-zh.txt" || fail "captionctl --help exited with $?"
grep -q '^用法：captionctl' "$work/help-zh.txt" || fail "captionctl --help printed no Chinese usage"
manual5=$(zcat "$root/usr/share/man/man5/caption-schedule.5.gz")
for word in SCHEDULE.TXT schedule-log.txt caption-schedule.service /etc/default/caption-schedule '.SH FILES'; do
  grep -qF "$word" <<<"$manual5" || fail "caption-schedule(5) does not name $word"
done
manual_zh=$(zcat "$root/usr/share/man/zh_CN/man1/captionctl.1.gz")
grep -qF '.SH 名称' <<<"$manual_zh" || fail "the Chinese manual of captionctl has no Chinese headings"
grep -qF '串行端口' <<<"$manual_zh" || fail "the Chinese manual of captionctl is not in Chinese"

# captionctl scans virtual devices on its built-in simulated line; its settings go to the
# per-user folder of $HOME (no XDG_DATA_HOME), never beside the program.
home="$work/home"
mkdir -p "$home"
env -u XDG_DATA_HOME HOME="$home" "$bin/captionctl" --port sim:1,2 scan 1,2,3 >"$work/scan.txt" 2>&1 ||
  { cat "$work/scan.txt"; fail "the scan exited with $?"; }
cat "$work/scan.txt"
grep -q '已连接设备：2个' "$work/scan.txt" || fail "the scan did not find devices 1 and 2"
grep -q '已连接设备地址码包括：\[1\]、\[2\]、' "$work/scan.txt" || fail "the scan did not list devices 1 and 2"
[ -d "$home/.local/share/caption-station/savefiles" ] || fail "captionctl made no per-user folder"

# The installed captionctl hands `convert` over to its own program in /usr/lib/caption-station
# (glibc's loader names both programs it starts; only the first loads the line's libraries).
source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
LD_DEBUG=files "$bin/captionctl" convert --out "$work/dots.pbm" "$source/tests/picture/data/pattern_32x8.bmp" >"$work/convert.txt" 2>"$work/convert.log" ||
  { cat "$work/convert.txt"; fail "captionctl convert exited with $?"; }
programs=$(grep -c 'initialize program:' "$work/convert.log" || true)
[ "$programs" -eq 2 ] || fail "captionctl convert started $programs programs, not 2 (captionctl, then captionctl-convert)"
grep -q 'libQt6Network' <(sed -n '/initialize program:/,$p' "$work/convert.log" | sed 1d) &&
  fail "the installed captionctl-convert loads the network library"
grep -q '^width ' "$work/convert.txt" || fail "captionctl convert printed: $(cat "$work/convert.txt")"

# The installed caption-sim serves its virtual devices on a pseudo-terminal.
"$bin/caption-sim" --devices 1,2 >"$work/sim.log" 2>&1 &
pids+=($!)
wait_for "$work/sim.log" 10 || fail "caption-sim printed no terminal"
grep -q '^/dev/' <(head -n 1 "$work/sim.log") || fail "caption-sim printed no terminal path"

# The installed captionctl opens a tcp:// line to the installed caption-sim's devices through
# the network module in /usr/lib/caption-station (glibc's loader names the file it loaded).
"$bin/caption-sim" --devices 1,2 --tcp 0 >"$work/sim-tcp.log" 2>&1 &
pids+=($!)
wait_for "$work/sim-tcp.log" 10 || fail "caption-sim --tcp printed no address"
tcp_line=$(head -n 1 "$work/sim-tcp.log")
[[ "$tcp_line" == tcp://127.0.0.1:* ]] || fail "caption-sim --tcp printed: $tcp_line"
env -u XDG_DATA_HOME HOME="$home" LD_DEBUG=files "$bin/captionctl" --port "$tcp_line" scan 1,2,3 >"$work/scan-tcp.txt" 2>"$work/scan-tcp.log" ||
  { cat "$work/scan-tcp.txt"; fail "the scan over $tcp_line exited with $?"; }
cat "$work/scan-tcp.txt"
grep -q '已连接设备地址码包括：\[1\]、\[2\]、' "$work/scan-tcp.txt" || fail "the scan over $tcp_line did not list devices 1 and 2"
grep -qF "file=$root/usr/lib/caption-station/libcaption-network.so " "$work/scan-tcp.log" ||
  fail "the installed captionctl did not load the installed network module"

# The station, first start with a temporary home: it seeds its folder, runs its start-up
# (which writes COM.TXT, BTL.TXT, KjSelect.txt) and writes end_fs_mode.txt at shut-down.
xdg="$work/xdg"
mkdir -p "$xdg"
before=$(find "$root" | sort)
HOME="$home" XDG_DATA_HOME="$xdg" QT_QPA_PLATFORM=offscreen "$bin/caption-station" >"$work/station.log" 2>&1 &
station=$!
pids+=($station)
dir="$xdg/caption-station"
wait_for "$dir/savefiles/KjSelect.txt" 30 || { cat "$work/station.log"; fail "the station did not start"; }
sleep 1  # the rest of the start-up: the window shows, the saved port is tried
# Idle on a serial port, it has not loaded the network module, nor Qt Network under it.
mapped=$(awk '{ print $6 }' "/proc/$station/maps")
grep -q libQt6Widgets <<<"$mapped" || fail "the station's mappings could not be read"
! grep -E 'libcaption-network|libQt6Network|libkrb5' <<<"$mapped" || fail "the idle station maps the lines above"
kill -TERM "$station"
status=0
wait "$station" || status=$?
[ "$status" -eq 0 ] || { cat "$work/station.log"; fail "the station exited with $status on SIGTERM"; }
for f in savefiles/COM.TXT savefiles/BTL.TXT savefiles/end_fs_mode.txt help/gd_nzzk_readme.txt help/other_readme.txt; do
  [ -f "$dir/$f" ] || fail "the station's folder lacks $f"
done
[ "$(cat "$dir/savefiles/COM.TXT")" = 1 ] || fail "COM.TXT holds $(cat "$dir/savefiles/COM.TXT")"
[ "$(cat "$dir/savefiles/end_fs_mode.txt")" = 0 ] || fail "end_fs_mode.txt holds $(cat "$dir/savefiles/end_fs_mode.txt")"
cmp -s "$dir/help/other_readme.txt" "$root/usr/share/caption-station/help/other_readme.txt" ||
  fail "the seeded help differs from the installed one"
after=$(find "$root" | sort)
[ "$before" = "$after" ] || fail "the station wrote into the installed tree: $(comm -13 <(echo "$before") <(echo "$after"))"

echo "== removed, then purged"
dpkg_root --remove caption-station >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --remove"; }
for path in /usr/bin/captionctl /lib/systemd/system/caption-schedule.service /usr/share/man/man5/caption-schedule.5.gz; do
  [ ! -e "$root$path" ] || fail "$path is left after the removal"
done
[ -f "$root/etc/default/caption-schedule" ] || fail "the removal took the settings file (a conffile stays until purge)"
dpkg_root --purge caption-station >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg --purge"; }
[ ! -e "$root/etc/default/caption-schedule" ] || fail "the settings file is left after the purge"
[ -z "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${db:Status-Abbrev}' caption-station 2>/dev/null)" ] ||
  fail "dpkg still knows the package after the purge"
echo "PASS"
