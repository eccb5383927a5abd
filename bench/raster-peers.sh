#!/usr/bin/env bash
# Times our cubic stretch (4000 × 3000 → 2480 × 3508) against "vips resize --kernel cubic" on the
# same picture, in one run, and prints medians and the ratio.
# Usage: bench/raster-peers.sh [build folder]   (configured with -DMOZARO_BUILD_BENCH=ON)
# Environment: RUNS (default 10), BENCH_WORK (default ~/.cache/mozaro-bench).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-10}
work=${BENCH_WORK:-$HOME/.cache/mozaro-bench}/raster
mkdir -p "$work"
bench=$build/bench/raster_bench
[ -x "$bench" ] || { echo "no $bench: configure with -DMOZARO_BUILD_BENCH=ON and build raster_bench" >&2; exit 1; }
command -v vips >/dev/null || { echo "vips missing: apt-get install libvips-tools" >&2; exit 1; }

# The same synthetic photo the micro-benchmark stretches, as PPM, then in vips' own
# uncompressed format so that vips spends next to nothing on decoding.
"$bench" --write-input "$work/photo.ppm"
vips copy "$work/photo.ppm" "$work/photo.v"
hscale=$(python3 -c 'print(2480/4000)')
vscale=$(python3 -c 'print(3508/3000)')

# vips: resize alone, and a plain copy of the same file (its load/save share), timed by hyperfine.
hyperfine --warmup 2 --runs "$runs" --export-json "$work/vips.json" \
  "vips resize $work/photo.v $work/out.v $hscale --vscale $vscale --kernel cubic" \
  "vips copy $work/photo.v $work/copy.v" >/dev/null

# Ours: the Google Benchmark of the same stretch, median of the repetitions.
"$bench" --benchmark_filter='TKernelResampler/TCubicKernel$|TCubicKernel/real_time' \
  --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/ours.json" 2>/dev/null

python3 - "$work/vips.json" "$work/ours.json" <<'PY'
import json, sys
v = json.load(open(sys.argv[1]))["results"]
resize = v[0]["median"] * 1000
copy = v[1]["median"] * 1000
ours = [b for b in json.load(open(sys.argv[2]))["benchmarks"] if b.get("aggregate_name") == "median"]
ms = ours[0]["real_time"] if ours[0]["time_unit"] == "ms" else ours[0]["real_time"] / 1e6
print(f"vips resize --kernel cubic (whole command): median {resize:8.1f} ms")
print(f"vips copy of the same file (I/O share):     median {copy:8.1f} ms")
print(f"vips resize minus copy:                      {resize - copy:8.1f} ms")
print(f"mozaro cubic stretch (in memory):           median {ms:8.1f} ms")
print(f"ratio ours / vips resize:                    {ms / resize:8.2f}")
print(f"ratio ours / (vips resize - copy):           {ms / max(resize - copy, 1e-9):8.2f}")
PY
