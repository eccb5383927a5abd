#!/usr/bin/env bash
# The collage jobs W1 (grid), W2 (grid with contour and drop shadow) and W3 (blur of one photo)
# with mozaro-cli next to the peer tools, on both corpora. Each workload on each corpus is ONE
# hyperfine call holding mozaro-cli and that workload's peers, so every ratio comes from one run
# on one machine; every run is wrapped in /usr/bin/time for its peak RSS. Prints one Markdown
# table (workload, corpus, tool, median wall, ratio to the fastest peer, peak RSS) and writes it
# to bench/results/peers.md.
#
# Usage: bench/peers.sh BUILD_DIR         (mozaro-cli built in BUILD_DIR/src/cli)
#   RUNS=5            timed runs per command (after one warm-up)
#   WORKLOADS="w1 w2 w3"   CORPORA="corpus corpus-baseline"   to run a part
#   SKIP="graphicsmagick-2x imagemagick"   tools to leave out (names as in the table)
#   BENCH_WORK        corpus and scratch root (default ~/.cache/mozaro-bench)
# Needs: hyperfine, time, libvips-tools, imagemagick, graphicsmagick (MOZARO_BENCH=1 scripts/setup)
# and the corpus (bash bench/make-corpus.sh --install). A peer whose tool is missing is
# left out of the table.
#
# How mozaro-cli is matched to each workload:
#   W1  grid 4 x 4 on A4 portrait at 300 dpi; margin and gap 24/2480 of the page width (the
#       grid generator takes percent of the page width), so the cells are the workload's
#       590 x 847 px; each photo covers its cell (automatic centre crop).
#   W2  W1 plus --contour 3 and --shadow. Our contour widths are whole percent of the mean of
#       the photo's sides, (590 + 847) / 200 = 7.185 px: 3 % gives 22 px (2 % would be 14 px)
#       for the workload's 18 px (its own "3 %", of the short side). Our shadow is part of the
#       layer: offset = U * length along the angle, U = (W + H) / 50 = 28.74 px for a cell;
#       --shadow-angle -45 --shadow-length 0.3936 gives (+8, +8). Its blur is three box passes of
#       radius B = ceil(U * smooth / 30) (sigma = sqrt(B (B + 1))); --shadow-smooth 5.2 gives B = 5,
#       sigma 5.48, the nearest to 5 that reaches 3 sigma (B = 4: sigma 4.47). Our shadow ignores
#       the colour's alpha: black at 60 % over the white page is the grey #666666
#       (255 * (1 - 0.6) = 102), which gives the same page pixels. The engine draws photo and
#       shadow inside the layer's location, so the framed photo is about 4 % smaller than the
#       workload's 590 x 847 cell (the shadow takes the rest of the cell); the page, the cells
#       and the amount of work are the same.
#   W3  filter --apply GausianBlur:Radius=R. Our blur weighs tap j by (r - |j|)^2, |j| <= r; its
#       standard deviation is sqrt(sum j^2 w_j / sum w_j) (about r / sqrt(10)): r = 31 gives 9.80,
#       r = 32 gives 10.12, so r = 32, which also reaches 32 px >= 3 sigma. The filter's radius
#       is in units of (W + H) / 50 of the picture: (4224 + 3168) / 50 = 147.84, and
#       32 / 147.84 = 0.2165 (rounds back to 32). Edges are handled by renormalising the weights
#       inside the picture (no black edge), as the workload asks.
#   All:  JPEG quality 90, 4:2:0, Huffman tables not optimised (mozaro-cli's defaults).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: peers.sh BUILD_DIR}" && pwd)
peers=${PEERS:-$here/peers}
cli="$build/src/cli/mozaro-cli"
[[ -x $cli ]] || { echo "missing $cli" >&2; exit 1; }
for t in hyperfine /usr/bin/time; do
  command -v "$t" >/dev/null || { echo "missing $t (MOZARO_BENCH=1 scripts/setup)" >&2; exit 1; }
done
RUNS=${RUNS:-5}
WORKLOADS=${WORKLOADS:-w1 w2 w3}
work=${BENCH_WORK:-${XDG_CACHE_HOME:-$HOME/.cache}/mozaro-bench}
CORPORA=${CORPORA:-corpus corpus-baseline}
results=$here/results
mkdir -p "$results"
raw=$work/peers-raw
rm -rf "$raw"
mkdir -p "$raw"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

have() { command -v "$1" >/dev/null 2>&1; }

# One hyperfine call: run_workload W CORPUS NAME CMD [NAME CMD ...]
run_workload() {
  local w=$1 corpus=$2
  shift 2
  local args=() names=()
  while (($#)); do
    local n=$1 c=$2
    shift 2
    [[ " ${SKIP:-} " == *" $n "* ]] && continue
    names+=("$n")
    : >"$raw/$w.$corpus.$n.time"
    args+=(-n "$n" "/usr/bin/time -a -o $raw/$w.$corpus.$n.time -f '%e %U %S %M' $c")
  done
  echo "== $w on $corpus: ${names[*]} (load $(cut -d' ' -f1-3 /proc/loadavg))" >&2
  hyperfine --warmup 1 --runs "$RUNS" --style basic --export-json "$raw/$w.$corpus.json" "${args[@]}" >&2
}

for corpus in $CORPORA; do
  export CORPUS=$work/$corpus
  [[ -d $CORPUS ]] || { echo "missing corpus $CORPUS (bash bench/make-corpus.sh --install)" >&2; exit 1; }
  # shellcheck source=/dev/null
  source "$peers/common.sh"
  set +u
  out=$(scratch "mozaro-$corpus")
  pct=$(awk "BEGIN { printf \"%.4f\", 100 * $GAP / $PAGE_W }")
  grid="$cli grid ${photos[*]} --force --paper A4 --portrait --dpi 300 --cols $COLS --rows $ROWS \
--margin $pct --gap $pct --quality $JPEG_Q"
  for w in $WORKLOADS; do
    case $w in
      w1)
        cmds=(mozaro "$grid -o $out/w1.jpg" vips "bash $peers/w1-vips.sh"
              imagemagick-1x "env HINT=1x bash $peers/w1-imagemagick.sh")
        have gm && cmds+=(graphicsmagick-2x "bash $peers/w1-graphicsmagick.sh")
        ;;
      w2)
        cmds=(mozaro "$grid -o $out/w2.jpg --contour 3 --shadow --shadow-angle -45 --shadow-length 0.3936 \
--shadow-smooth 5.2 --shadow-color '#666666'"
              vips "bash $peers/w2-vips.sh" imagemagick-2x "bash $peers/w2-imagemagick.sh")
        ;;
      w3)
        cmds=(mozaro "$cli filter $CORPUS/$BLUR_SRC -o $out/w3.jpg --force --quality $JPEG_Q \
--apply GausianBlur:Radius=0.2165"
              vips "bash $peers/w3-vips.sh" imagemagick "bash $peers/w3-imagemagick.sh")
        have gm && cmds+=(graphicsmagick "bash $peers/w3-graphicsmagick.sh")
        ;;
      *) echo "unknown workload $w" >&2; exit 2 ;;
    esac
    run_workload "$w" "$corpus" "${cmds[@]}"
  done
  set -u
done

table=$(python3 - "$raw" "$RUNS" "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)" <<'PY'
import glob, json, os, statistics, sys
raw, runs, before, after = sys.argv[1:5]
rows = []
for path in sorted(glob.glob(os.path.join(raw, "*.json"))):
    w, corpus = os.path.basename(path)[:-5].split(".", 1)
    res = json.load(open(path))["results"]
    med = {r["command"]: r["median"] for r in res}
    peers = [v for k, v in med.items() if k != "mozaro"]
    fastest = min(peers) if peers else None
    for r in res:
        n = r["command"]
        rss = 0
        tf = os.path.join(raw, f"{w}.{corpus}.{n}.time")
        if os.path.exists(tf):
            vals = [int(l.split()[3]) for l in open(tf) if len(l.split()) == 4]
            rss = max(vals) / 1024 if vals else 0
        ratio = f"{med[n] / fastest:.2f}" if fastest else "—"
        rows.append((w.upper(), "progressive" if corpus == "corpus" else "baseline", n, med[n], ratio, rss))
print(f"Medians of {runs} runs after 1 warm-up, one hyperfine call per workload and corpus; ratio to the")
print(f"fastest peer of that call; peak RSS the largest of the runs (largest single process).")
print(f"Load average before / after: {before} / {after}.")
print()
print("| workload | corpus | tool | median wall | ratio to fastest peer | peak RSS |")
print("|---|---|---|---|---|---|")
for w, c, n, m, ratio, rss in rows:
    print(f"| {w} | {c} | {n} | {m:.3f} s | {ratio} | {rss:.0f} MB |")
PY
)
echo "$table"
{
  echo "# mozaro-cli against the peer tools ($(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores)"
  echo
  echo "Command: \`scripts/bench peers\` (bench/peers.sh build-bench)."
  echo
  echo "$table"
} >"$results/peers.md"
echo "(written to $results/peers.md)" >&2
