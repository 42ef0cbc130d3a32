#!/usr/bin/env bash
# A second X server without a screen, with a window manager (openbox) on it, for the tests
# that work the desktop as a person does: close boxes, the window menu and the frames the
# window manager draws. The other display tests keep their display without one
# (scripts/servers/xvfb.sh). Usage `xvfb_wm.sh start|stop`. start takes the first free
# display number from 190 on, keeps the pids under "$CV_SERVERS_DIR/xvfb_wm" and prints
# `export CV_TEST_WM_DISPLAY=:N`; without openbox it prints nothing and the tests that need
# it say so.
set -euo pipefail
dir="${CV_SERVERS_DIR:-/tmp/cv-servers-$(id -u)}/xvfb_wm"
case "${1:-}" in
  start)
    mkdir -p "$dir"
    if [[ -f "$dir/pid" ]] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
      echo "export CV_TEST_WM_DISPLAY=$(cat "$dir/display")"
      exit 0
    fi
    command -v openbox > /dev/null || { echo "no openbox: the window manager's display is not started" >&2; exit 0; }
    for ((n = 190; n < 290; n++)); do
      [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset > "$dir/xvfb.log" 2>&1 &
      pid=$!
      for ((i = 0; i < 50; i++)); do
        [[ -e "/tmp/.X11-unix/X$n" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      if ! kill -0 "$pid" 2>/dev/null || [[ ! -e "/tmp/.X11-unix/X$n" ]]; then
        continue
      fi
      echo "$pid" > "$dir/pid"
      echo ":$n" > "$dir/display"
      # The window manager with its own settings folder, not the user's.
      mkdir -p "$dir/config"
      DISPLAY=":$n" XDG_CONFIG_HOME="$dir/config" openbox > "$dir/openbox.log" 2>&1 &
      echo $! > "$dir/wm.pid"
      # Up once it has claimed the screen (its check window on the root).
      for ((i = 0; i < 50; i++)); do
        DISPLAY=":$n" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
      done
      echo "export CV_TEST_WM_DISPLAY=:$n"
      exit 0
    done
    echo "no display could be started (see $dir/xvfb.log)" >&2
    exit 1
    ;;
  stop)
    for f in wm.pid pid; do
      if [[ -f "$dir/$f" ]]; then kill "$(cat "$dir/$f")" 2>/dev/null || true; fi
    done
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
