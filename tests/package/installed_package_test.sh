#!/usr/bin/env bash
# The Debian package, built from this build and unpacked into a throw-away root: its contents
# and computed dependencies, lintian's verdict, and the installed programs run from there
# (captionctl --help, a scan of the installed caption-sim's virtual devices, the station on the
# offscreen platform with a temporary home, stopped with SIGTERM).
#
#   installed_package_test.sh BUILD_DIR [CPACK]
set -euo pipefail
build=$(cd "$1" && pwd)
cpack=${2:-cpack}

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
for path in /usr/bin/caption-station /usr/bin/captionctl /usr/bin/caption-sim \
    /usr/share/applications/caption-station.desktop /usr/share/icons/hicolor/scalable/apps/caption-station.svg \
    /usr/share/man/man1/captionctl.1.gz /usr/share/man/man1/caption-sim.1.gz /usr/share/man/man1/caption-station.1.gz \
    /usr/share/doc/caption-station/README.Debian /usr/share/doc/caption-station/copyright \
    /usr/share/doc/caption-station/changelog.gz /lib/systemd/system/caption-schedule.service; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
help_count=$(grep -c '^/usr/share/caption-station/help/.*\.txt$' "$work/contents" || true)
[ "$help_count" -eq 6 ] || fail "the package holds $help_count help texts, not 6"
! grep -q '^/usr/bin/help' "$work/contents" || fail "help texts beside the programs in /usr/bin"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6serialport6 libqrencode4; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *", $lib,"* || ",$depends" == *",$lib "* ]] ||
    fail "Depends does not name $lib"
done
# (grep reads whole outputs held in variables: with pipefail, a grep -q that stops reading early
# would fail the pipeline through its writer's SIGPIPE.)
description=$(dpkg-deb -f "$deb" Description)
grep -q dialout <<<"$description" || fail "the description does not name the dialout group"

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" >"$work/lintian.log" 2>&1 || true
  cat "$work/lintian.log"
  ! grep -q '^E: ' "$work/lintian.log" || fail "lintian reports errors"
fi

echo "== unpacked into a throw-away root"
root="$work/root"
dpkg-deb -x "$deb" "$root"
# The schedule's unit: installed, never enabled or started by the package (no maintainer script
# touches it); it runs the installed captionctl as an unprivileged user in the serial ports' group.
unit="$root/lib/systemd/system/caption-schedule.service"
[ "$(stat -c %a "$unit")" = 644 ] || fail "the unit's mode is $(stat -c %a "$unit")"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
[[ "$exec_start" == "/usr/bin/captionctl "*" schedule run" ]] || fail "the unit runs: $exec_start"
[ -x "$root${exec_start%% *}" ] || fail "the unit's program ${exec_start%% *} is not in the package"
grep -qx 'DynamicUser=yes' "$unit" || fail "the unit does not run as a user of its own"
! grep -q '^User=root' "$unit" || fail "the unit runs as root"
grep -qx 'SupplementaryGroups=dialout' "$unit" || fail "the unit's user is not in the group dialout"
grep -qx 'StateDirectory=caption-station' "$unit" || fail "the unit has no program directory"
[[ "$exec_start" == *"--program-dir /var/lib/caption-station "* ]] || fail "the unit's program directory is not its state directory"
dpkg-deb -e "$deb" "$work/control"
! grep -rqs 'systemctl\|deb-systemd' "$work/control" || fail "a maintainer script enables or starts the unit"
# systemd's own reading of the unit: an unknown key or a bad value is named with its line. (Its
# other complaints concern this machine: the program not installed here, no such user.)
if command -v systemd-analyze >/dev/null; then
  verify=$(systemd-analyze verify --man=no "$unit" 2>&1 || true)
  ! grep -E "^$unit:[0-9]+: " <<<"$verify" || fail "systemd does not read the unit cleanly"
fi
bin="$root/usr/bin"
grep -q dialout "$root/usr/share/doc/caption-station/README.Debian" || fail "README.Debian does not name dialout"
desktop="$root/usr/share/applications/caption-station.desktop"
grep -qx 'Name=视频字幕机信息发布程序' "$desktop" || fail "the desktop entry lacks its Chinese name"
grep -qx 'Exec=caption-station' "$desktop" || fail "the desktop entry does not start caption-station"
grep -qx 'Icon=caption-station' "$desktop" || fail "the desktop entry has no icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
manual=$(zcat "$root/usr/share/man/man1/captionctl.1.gz")
grep -qF 'program\-dir' <<<"$manual" || fail "captionctl's manual lacks --program-dir"

"$bin/captionctl" --help >"$work/help.txt" || fail "captionctl --help exited with $?"
grep -q '^Usage: captionctl' "$work/help.txt" || fail "captionctl --help printed no usage"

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

# The installed caption-sim serves its virtual devices on a pseudo-terminal.
"$bin/caption-sim" --devices 1,2 >"$work/sim.log" 2>&1 &
pids+=($!)
wait_for "$work/sim.log" 10 || fail "caption-sim printed no terminal"
grep -q '^/dev/' <(head -n 1 "$work/sim.log") || fail "caption-sim printed no terminal path"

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
echo "PASS"
