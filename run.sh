#!/usr/bin/env bash
# Builds VELTRAN and starts it with the given image files. Without a display it does the
# program's main job headlessly instead.
set -euo pipefail
files=()
for f in "$@"; do files+=("$(realpath -m -- "$f")"); done
cd "$(dirname "$0")"
bash scripts/build.sh >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/veltran --headless ${files[@]+"${files[@]}"}
fi
exec build/bin/veltran ${files[@]+"${files[@]}"}
