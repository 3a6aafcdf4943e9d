#!/usr/bin/env bash
# Builds Uzorgrad and starts it. On a desktop it opens the window; where no
# display is available it runs the viewer on a virtual X display, saves a
# screenshot of the window with the Koch curve, and exits.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    require_packages "${BUILD_PACKAGES[@]}"
    configure_and_build
    exec "$BUILD_DIR/app/uzorgrad"
fi

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}"
configure_and_build
screenshot_without_display "$BUILD_DIR/app/uzorgrad" "$BUILD_DIR/uzorgrad-screenshot.png"
