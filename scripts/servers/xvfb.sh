#!/usr/bin/env bash
# An X server without a screen for the 3D windows' off-screen drawing (Mesa's software
# OpenGL): usage `xvfb.sh start|stop`. start takes the first free display number from 90
# on, keeps its pid under "$CV_SERVERS_DIR/xvfb" and prints `export CV_TEST_DISPLAY=:N`.
set -euo pipefail
dir="${CV_SERVERS_DIR:?CV_SERVERS_DIR is not set}/xvfb"
case "${1:-}" in
  start)
    mkdir -p "$dir"
    if [[ -f "$dir/pid" ]] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
      echo "export CV_TEST_DISPLAY=$(cat "$dir/display")"
      exit 0
    fi
    for ((n = 90; n < 190; n++)); do
      [[ -e "/tmp/.X$n-lock" || -e "/tmp/.X11-unix/X$n" ]] && continue
      # -noreset: the server stays as it is when its last client leaves, instead of
      # starting afresh under a client that connects in that moment (which then fails).
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset > "$dir/xvfb.log" 2>&1 &
      pid=$!
      for ((i = 0; i < 50; i++)); do
        [[ -e "/tmp/.X11-unix/X$n" ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      if kill -0 "$pid" 2>/dev/null && [[ -e "/tmp/.X11-unix/X$n" ]]; then
        echo "$pid" > "$dir/pid"
        echo ":$n" > "$dir/display"
        echo "export CV_TEST_DISPLAY=:$n"
        exit 0
      fi
    done
    echo "no display could be started (see $dir/xvfb.log)" >&2
    exit 1
    ;;
  stop)
    if [[ -f "$dir/pid" ]]; then
      kill "$(cat "$dir/pid")" 2>/dev/null || true
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
