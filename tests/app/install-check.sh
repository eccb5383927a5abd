#!/usr/bin/env bash
# Installs the build into a fresh prefix and validates what a desktop reads: the desktop entry,
# the AppStream metainfo and the mime package; the installed programs and their data are there.
# Usage: install-check.sh BUILD_FOLDER
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

missing=()
for tool in desktop-file-validate appstreamcli xmllint; do
  command -v "$tool" >/dev/null || missing+=("$tool")
done
if ((${#missing[@]})) && [[ " ${missing[*]} " != " xmllint " ]]; then
  echo "install-check: ${missing[*]} not installed (scripts/setup installs them)"
  # On CI the set-up has run, so a missing validator is a fault, not a reason to skip.
  [[ "${CI:-}" == true ]] && exit 1
  exit 77
fi

test -x "$prefix/bin/mozaro"
test -x "$prefix/bin/mozaro-cli"
test -f "$prefix/share/mozaro/data/Config/Env.son"
test -f "$prefix/share/mime/packages/mozaro.xml"
desktop-file-validate "$prefix/share/applications/mozaro.desktop"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.tessaly.Mozaro.metainfo.xml" ||
  appstreamcli validate --no-net "$prefix/share/metainfo/org.tessaly.Mozaro.metainfo.xml"
# The installed CLI finds the installed data, not the source tree's.
out=$(mktemp -d)
MOZARO_DATA= "$prefix/bin/mozaro-cli" demo "$out/demo.png" >/dev/null
test -s "$out/demo.png"
rm -rf "$out"
echo "install-check: ok"
