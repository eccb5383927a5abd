#!/usr/bin/env bash
# W1 (4 x 4 grid of the 16 corpus photos on an A4 portrait page at 300 dpi, JPEG q90) with
# mozaro-cli next to the libvips and ImageMagick peer scripts, in one hyperfine call so that
# the ratios are fair; peak memory of each tool from /usr/bin/time.
#
# Usage: bench/grid-peers.sh BUILD_DIR        (mozaro-cli built in BUILD_DIR/src/cli)
#   CORPUS=…/corpus-baseline   the baseline-coded corpus (default: as packaged, mostly progressive)
#   RUNS=5                     timed runs per command
# Needs: hyperfine, libvips-tools, imagemagick (MOZARO_BENCH=1 scripts/setup), and the corpus
# (bash bench/make-corpus.sh --install).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: grid-peers.sh BUILD_DIR}" && pwd)
peers=${PEERS:-$here/peers}
source "$peers/common.sh"
RUNS=${RUNS:-5}
cli="$build/src/cli/mozaro-cli"
[[ -x $cli ]] || { echo "missing $cli" >&2; exit 1; }
t=$(scratch grid-mozaro)
# Margin and gap in percent of the page width: 24 px of 2480.
pct=$(awk "BEGIN { printf \"%.4f\", 100 * $GAP / $PAGE_W }")
mozaro="$cli grid ${photos[*]} -o $t/w1-mozaro.jpg --force --paper A4 --portrait --dpi 300 \
--cols $COLS --rows $ROWS --margin $pct --gap $pct --quality $JPEG_Q"
timefile() { echo "$OUT/grid-peers.$1.time"; }
for n in mozaro vips imagemagick-2x; do : > "$(timefile $n)"; done
hyperfine --warmup 1 --runs "$RUNS" --export-json "$OUT/grid-peers.json" \
  -n mozaro "/usr/bin/time -a -o $(timefile mozaro) -f '%e %U %S %M' $mozaro" \
  -n vips "/usr/bin/time -a -o $(timefile vips) -f '%e %U %S %M' env CORPUS=$CORPUS bash $peers/w1-vips.sh" \
  -n imagemagick-2x "/usr/bin/time -a -o $(timefile imagemagick-2x) -f '%e %U %S %M' env CORPUS=$CORPUS HINT=2x bash $peers/w1-imagemagick.sh"
for n in mozaro vips imagemagick-2x; do
  awk -v n="$n" '{ if ($4 > m) m = $4 } END { printf "%-16s peak RSS %.0f MB\n", n, m / 1024 }' "$(timefile $n)"
done
