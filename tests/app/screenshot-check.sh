#!/usr/bin/env bash
# `mozaro --screenshot` on a project writes the window, also without the language file (the designed
# error box must not wait for a click in a job without a user). Usage: screenshot-check.sh BUILD SOURCE
set -euo pipefail
build=$1 source=$2
box=$(mktemp -d)
trap 'rm -rf "$box"' EXIT
export HOME=$box XDG_CONFIG_HOME=$box/config XDG_DATA_HOME=$box/data TMPDIR=$box QT_QPA_PLATFORM=offscreen MOZARO_NO_REGISTER=1
"$build/src/cli/mozaro-cli" demo "$box/photo.png" >/dev/null
"$build/src/cli/mozaro-cli" grid "$box/photo.png" -o "$box/p.cpf" --paper A6 --dpi 96 --cols 2 --rows 1 >/dev/null
cp -r "$source/data" "$box/data-ru"
rm "$box/data-ru/Language/Eng/Language.son"
for data in "$source/data" "$box/data-ru"; do
  MOZARO_DATA=$data timeout 120 "$build/src/app/mozaro" --screenshot "$box/shot.png" "$box/p.cpf" >/dev/null
  python3 - "$box/shot.png" <<'PY'
import struct, sys
head = open(sys.argv[1], 'rb').read(24)
assert head[:8] == b'\x89PNG\r\n\x1a\n', 'not a PNG'
w, h = struct.unpack('>II', head[16:24])
assert (w, h) == (1440, 900), (w, h)
PY
  rm "$box/shot.png"
done
echo "screenshot: ok"
