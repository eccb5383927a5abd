#!/usr/bin/env bash
# Times our blur engine at radius 10 and 50 against "vips gaussblur" with the same standard
# deviation, on the same 4000 × 3000 four-channel picture, in one run; prints medians and ratios.
# Usage: bench/blur-peers.sh [build folder]   (configured with -DMOZARO_BUILD_BENCH=ON)
# Environment: RUNS (default 10), BENCH_WORK (default ~/.cache/mozaro-bench),
#              MIN_AMPL (vips' kernel cut-off, default its own 0.2).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${RUNS:-10}
min_ampl=${MIN_AMPL:-0.2}
work=${BENCH_WORK:-$HOME/.cache/mozaro-bench}/blur
mkdir -p "$work"
bench=$build/bench/filters_bench
[ -x "$bench" ] || bench=$build/filters_bench
[ -x "$bench" ] || { echo "no filters_bench in $build: configure with -DMOZARO_BUILD_BENCH=ON and build it" >&2; exit 1; }
command -v vips >/dev/null || { echo "vips missing: apt-get install libvips-tools" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine missing: apt-get install hyperfine" >&2; exit 1; }

# The micro-benchmark's picture with an opaque alpha band (we blur A, R, G, B; so does vips),
# in vips' own uncompressed format so that vips spends next to nothing on decoding.
"$bench" --write-input "$work/photo.ppm"
vips bandjoin_const "$work/photo.ppm" "$work/photo.v" 255

# Our kernel weighs tap j by (r − |j|)²; its standard deviation is what vips is given.
sigma() { python3 -c "
r = $1
w = [(r - abs(j)) ** 2 for j in range(-r, r + 1)]
print(f'{(sum(j * j * w[j + r] for j in range(-r, r + 1)) / sum(w)) ** 0.5:.4f}')"; }
s10=$(sigma 10)
s50=$(sigma 50)

hyperfine --warmup 2 --runs "$runs" --export-json "$work/vips.json" \
  "vips gaussblur $work/photo.v $work/out.v $s10 --min-ampl $min_ampl" \
  "vips gaussblur $work/photo.v $work/out.v $s50 --min-ampl $min_ampl" \
  "vips copy $work/photo.v $work/copy.v" >/dev/null

"$bench" --benchmark_filter='BM_Blur/(10|50)/' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/ours.json" 2>/dev/null

python3 - "$work/vips.json" "$work/ours.json" "$s10" "$s50" "$min_ampl" <<'PY'
import json, sys
v = json.load(open(sys.argv[1]))["results"]
vips = {10: v[0]["median"] * 1000, 50: v[1]["median"] * 1000}
copy = v[2]["median"] * 1000
ours = {}
for b in json.load(open(sys.argv[2]))["benchmarks"]:
    if b.get("aggregate_name") != "median":
        continue
    r = int(b["run_name"].split("/")[1])
    ours[r] = b["real_time"] if b["time_unit"] == "ms" else b["real_time"] / 1e6
sig = {10: sys.argv[3], 50: sys.argv[4]}
print(f"vips copy of the same file (I/O share):          median {copy:8.1f} ms")
for r in (10, 50):
    print(f"radius {r} (sigma {sig[r]}, vips --min-ampl {sys.argv[5]}):")
    print(f"  vips gaussblur (whole command):                median {vips[r]:8.1f} ms")
    print(f"  vips gaussblur minus copy:                            {vips[r] - copy:8.1f} ms")
    print(f"  mozaro TGausianBlur (in memory):               median {ours[r]:8.1f} ms")
    print(f"  ratio ours / vips:                                    {ours[r] / vips[r]:8.2f}")
    print(f"  ratio ours / (vips - copy):                           {ours[r] / max(vips[r] - copy, 1e-9):8.2f}")
PY
