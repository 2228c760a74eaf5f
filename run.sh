#!/usr/bin/env bash
# Builds VELTRAN and starts it with the given image files (the generated sample series when no
# file is given). Without a display it does the program's main job headlessly instead: it stacks
# the files with veltran-stack and prints where the result and the depth map were written.
set -euo pipefail
files=()
for f in "$@"; do files+=("$(realpath -m -- "$f")"); done
cd "$(dirname "$0")"
bash scripts/build.sh >&2
headless=0
[ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && headless=1

if [ ${#files[@]} -eq 0 ]; then
  sample="$PWD/build/sample"
  if ! ls "$sample"/sample_*.jpg >/dev/null 2>&1; then
    echo "Rendering the sample focus series into $sample ..." >&2
    build/bin/veltran-stack --make-sample "$sample" >/dev/null
  fi
  files=("$sample"/sample_*.jpg)
fi

if [ $headless = 1 ]; then
  exec build/bin/veltran-stack --depthmap "${files[@]}"
fi
exec build/bin/veltran "${files[@]}"
