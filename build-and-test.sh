#!/usr/bin/env bash
# Builds Uzorgrad with its tests and runs every one of them. The window tests
# start their own virtual X display.
set -euo pipefail
source "$(dirname "$0")/scripts/common.sh"

require_packages "${BUILD_PACKAGES[@]}" "${VIRTUAL_DISPLAY_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
configure_and_build -DUZORGRAD_BUILD_TESTS=ON
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)"
