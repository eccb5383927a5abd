#!/usr/bin/env bash
# Thumbnails of a folder of photos: Mozaro's thumbnail view against vipsthumbnail on the same files.
#
#   mozaro        thumbnail_bench: a shown ThumbnailView (800 x 600, 100 x 100 thumbnails) filled
#                 from the folder; decodes on the worker pool (one thread per core), visible rows
#                 first; reports the first screenful, the whole folder and the longest UI-thread gap
#   vipsthumbnail --size 100x100, the files shared among one process per core (at most 50 files a
#                 process);
#                 the "first screen" run takes the files the view showed first
#                 (vips also encodes and writes each thumbnail as JPEG; Mozaro keeps them in memory)
#
# The folder: COUNT files (default 2000) named IMG_0001.jpg …, hard links cycling over the camera
# photographs of SRC (default /usr/share/backgrounds, package lomiri-wallpapers-16.04), transcoded
# losslessly to baseline JPEG as cameras write them (jpegtran -copy all); BASELINE=0 keeps the
# packaged (mostly progressive) files. The files are in the page cache for both tools.
#
# Usage: bench/thumbnail-peers.sh BUILD_DIR     (needs thumbnail_bench: -DMOZARO_BUILD_BENCH=ON)
#   COUNT=2000 SRC=/usr/share/backgrounds BASELINE=1
#   FIRST_ONLY=1   only the first screenful, for both tools (a quick run on a busy machine)
set -euo pipefail
build=${1:?usage: thumbnail-peers.sh BUILD_DIR}
exe="$build/bench/thumbnail_bench"
[[ -x $exe ]] || { echo "missing $exe (configure with -DMOZARO_BUILD_BENCH=ON)" >&2; exit 1; }
for t in vipsthumbnail jpegtran; do
    command -v $t >/dev/null || { echo "missing $t (apt-get install libvips-tools libjpeg-turbo-progs)" >&2; exit 1; }
done
COUNT=${COUNT:-2000}
SRC=${SRC:-/usr/share/backgrounds}
BASELINE=${BASELINE:-1}
work=${BENCH_WORK:-${XDG_CACHE_HOME:-$HOME/.cache}/mozaro-bench}/thumbnails
cores=$(nproc)

# ---- the folder
mkdir -p "$work/source"
sources=()
for f in "$SRC"/*.jpg; do
    s="$work/source/$(basename "$f")"
    if [[ ! -f $s ]]; then
        if [[ $BASELINE == 1 ]]; then jpegtran -copy all -outfile "$s" "$f"; else cp "$f" "$s"; fi
    fi
    sources+=("$s")
done
(( ${#sources[@]} > 0 )) || { echo "no JPEG files in $SRC" >&2; exit 1; }
folder="$work/folder-$COUNT"
if [[ ! -f $folder/IMG_$(printf %04d "$COUNT").jpg ]]; then
    rm -rf "$folder"; mkdir -p "$folder"
    for i in $(seq 1 "$COUNT"); do
        ln "${sources[$(( (i - 1) % ${#sources[@]} ))]}" "$folder/IMG_$(printf %04d "$i").jpg"
    done
fi
cat "$folder"/*.jpg > /dev/null   # into the page cache

now() { date +%s%N; }
ms() { echo "scale=1; ($2 - $1) / 1000000" | bc; }
vips_run() {   # thumbnails of the $1 files on stdin into a scratch folder, every core busy
    local out="$work/vips-out" batch=$(( ($1 + cores - 1) / cores ))
    (( batch > 50 )) && batch=50
    rm -rf "$out"; mkdir -p "$out"
    xargs -P "$cores" -n "$batch" vipsthumbnail --size 100x100 -o "$out/%s.jpg"
}

echo "== thumbnails of $COUNT photos ($(basename "$SRC"), baseline=$BASELINE), $cores cores; $(uptime)"
first=()
[[ ${FIRST_ONLY:-0} == 1 ]] && first=(--first)
line=$("$exe" "${first[@]}" "$folder")
echo "mozaro:        $line"
visible=$(sed -nE 's/.* visible ([0-9]+) .*/\1/p' <<< "$line")
files=("$folder"/*.jpg)
t0=$(now); printf '%s\n' "${files[@]:0:$visible}" | vips_run "$visible"; t1=$(now)
echo "vipsthumbnail: first $visible files $(ms "$t0" "$t1") ms"
if [[ ${FIRST_ONLY:-0} != 1 ]]; then
    printf '%s\n' "${files[@]}" | vips_run "${#files[@]}"; t2=$(now)
    echo "vipsthumbnail: whole folder $(ms "$t1" "$t2") ms"
fi
