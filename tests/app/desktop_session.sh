#!/usr/bin/env bash
# A desktop of its own for the tray program, sourced by the desktop test and scripts/screenshots:
# a virtual X screen of 1280x900 (Xvfb), a session bus, a window manager (openbox), a system tray
# host (trayer) and a notification service (dunst). `start_desktop` starts them and exports
# DISPLAY and DBUS_SESSION_BUS_ADDRESS; whatever is recorded in `started` (the desktop's programs
# and the caller's) is ended on exit, and `work` (a fresh folder) removed.

desktop_programs=(Xvfb openbox trayer dunst dunstctl xdotool xwininfo xprop dbus-daemon)

# The desktop programs that are not installed, one a line.
missing_desktop_programs() {
  local tool
  for tool in "${desktop_programs[@]}"; do
    command -v "$tool" >/dev/null || echo "$tool"
  done
}

work=$(mktemp -d)
started=()
end_desktop() {
  local pid i
  for ((i = ${#started[@]} - 1; i >= 0; i--)); do
    kill -TERM "${started[i]}" 2>/dev/null || true
  done
  for pid in "${started[@]}"; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$work"
}
trap end_desktop EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq 1 $((seconds * 10))); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  return 1
}

start_desktop() {
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  started+=($!)
  wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=:$(head -n 1 "$work/display")
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM QT_SCALE_FACTOR

  dbus-daemon --session --fork --print-address=1 --print-pid=1 >"$work/bus"
  started+=("$(sed -n 2p "$work/bus")")
  DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS

  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  started+=($!)
  wait_for 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' || fail "openbox did not start"
  trayer --edge top --align right --widthtype request --height 32 --SetDockType true >"$work/trayer.log" 2>&1 &
  started+=($!)
  wait_for 10 xdotool search --class trayer || fail "trayer did not start"
  dunst >"$work/dunst.log" 2>&1 &
  started+=($!)
  wait_for 10 dunstctl is-paused || fail "dunst did not start"
}

# A program folder at $1 on a sample database whose settings lack the service's address: each
# cycle stops at its check with an "Aviso" box. $2 is erp-sample.
make_folder_without_url() {
  local folder=$1 sample=$2
  mkdir -p "$folder"
  "$sample" --out "$folder/ERP.FDB" --size 2 --url "http://127.0.0.1:9" --login x --password y >/dev/null
  echo "UPDATE PAR_GERAL SET PARG_BALCORA_URL = ''; COMMIT;" |
    isql-fb -q -user SYSDBA -password masterkey "$folder/ERP.FDB"
  cat >"$folder/database.ini" <<INI
DriverName=Interbase
Database=$folder/ERP.FDB
RoleName=RoleName
User_Name=SYSDBA
Password=masterkey
ServerCharSet=
SQLDialect=3
ErrorResourceFile=
LocaleCode=0000
BlobSize=-1
CommitRetain=False
WaitOnLocks=True
Interbase TransIsolation=ReadCommited
Trim Char=False
INI
}
