#!/usr/bin/env bash
# Builds Larkspan if needed and starts it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tools/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
    echo "Larkspan is a desktop program and needs a graphical display; none was found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    exit 1
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target larkspan
exec build/larkspan "$@"
