#!/usr/bin/env bash
# W4-style decode of the 16 corpus photos at the size of one cell of a 4 x 4 grid on an
# A4 page at 300 dpi (590 x 847), Mozaro against libjpeg-turbo's djpeg and libvips, in one
# hyperfine run so that the ratios are fair.
#
#   mozaro-read   decode_bench read: our image reader, JPEG scaled by the smallest n/8 that
#                 still covers the cell (same scale as djpeg below)
#   mozaro-load   decode_bench load: TGR32_Bitmap::LoadImageEn with the cell as target size
#                 (decode as above, then resampled to fit the cell)
#   djpeg-scale   djpeg -scale M/8 with the same per-photo M, output to /dev/null (one
#                 process per photo, as the peer script does)
#   vipsthumbnail vipsthumbnail to the cell size (shrink-on-load, then resize), to /dev/null-ish
#
# Usage: bench/decode-peers.sh BUILD_DIR      (needs decode_bench built: -DMOZARO_BUILD_BENCH=ON)
#   CORPUS=…/corpus-baseline  the baseline-coded corpus (default: the packaged, mostly progressive)
#   RUNS=10                   timed runs per command
# Corpus: bash bench/make-corpus.sh --install (from the checkout).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: decode-peers.sh BUILD_DIR}
peers=${PEERS:-$here/peers}
source "$peers/common.sh"
RUNS=${RUNS:-10}
exe="$build/bench/decode_bench"
[[ -x $exe ]] || { echo "missing $exe (configure with -DMOZARO_BUILD_BENCH=ON)" >&2; exit 1; }
for t in djpeg vipsthumbnail hyperfine rdjpgcom; do
    command -v $t >/dev/null || { echo "missing $t (apt-get install libjpeg-turbo-progs libvips-tools hyperfine)" >&2; exit 1; }
done
tmp=$(scratch decode)

# Per photo: the smallest M/8 whose output covers the cell (djpeg's rounding: ceil(w*M/8)).
: > "$tmp/djpeg.list"
for p in "${photos[@]}"; do
    read -r w h < <(rdjpgcom -verbose "$p" | sed -nE 's/^JPEG image is ([0-9]+)w \* ([0-9]+)h.*/\1 \2/p')
    m=1; while (( m < 8 && ((w * m + 7) / 8 < CELL_W || (h * m + 7) / 8 < CELL_H) )); do m=$((m + 1)); done
    printf '%s\n%s\n' "$m/8" "$p" >> "$tmp/djpeg.list"
done

echo "== decode of ${#photos[@]} photos to cover ${CELL_W}x${CELL_H}, corpus $(basename "$CORPUS"); $(uptime)"
hyperfine --warmup 1 --runs "$RUNS" --export-json "$OUT/decode-$(basename "$CORPUS").json" \
    -n mozaro-read "$exe read $CELL_W $CELL_H ${photos[*]}" \
    -n mozaro-load "$exe load $CELL_W $CELL_H ${photos[*]}" \
    -n djpeg-scale "xargs -n 2 sh -c 'djpeg -scale \"\$0\" -outfile /dev/null \"\$1\"' < $tmp/djpeg.list" \
    -n vipsthumbnail "vipsthumbnail --size ${CELL_W}x${CELL_H} -o $tmp/%s.v ${photos[*]}"
