#!/usr/bin/env bash
# The README's picture of the desktop: the screenshot the desktop's end-to-end test takes
# (core/tests/app/desktop_display_launcher_test.cpp, under scripts/servers/xvfb.sh) cut to
# the frame and made smaller. usage: make_desktop_screenshot.sh BUILD_DIR
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: $0 BUILD_DIR}"
shot="$build/desktop_screenshot.png"
[[ -f "$shot" ]] || { echo "no $shot: run app_test --gtest_filter=DesktopDisplay.* with CV_TEST_DISPLAY set" >&2; exit 1; }
# The frame stands at the screen's top left, 1100 x 800 pixels.
convert "$shot" -crop 1100x800+0+0 +repage -resize 75% -strip "$here/docs/desktop.png"
echo "wrote docs/desktop.png"
