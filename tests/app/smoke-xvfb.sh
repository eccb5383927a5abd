#!/usr/bin/env bash
# The real editor on an X server: start it with a project, hand a second project over from a second
# start, end it with SIGTERM (closed the ordinary way). Usage: smoke-xvfb.sh BUILD_FOLDER
set -euo pipefail
build=$1
mozaro="$build/src/app/mozaro"
cli="$build/src/cli/mozaro-cli"
if ! command -v Xvfb >/dev/null; then
  echo "smoke: Xvfb is not installed (scripts/setup installs xvfb)"
  [[ "${CI:-}" == true ]] && exit 1
  exit 77
fi
box=$(mktemp -d)
cleanup() {
  # Never "kill 0": that would end the whole process group, the test runner included.
  [[ -n "${pid:-}" ]] && kill -9 "$pid" 2>/dev/null
  [[ -n "${xvfb:-}" ]] && kill -9 "$xvfb" 2>/dev/null
  rm -rf "$box"
}
trap cleanup EXIT
mkdir -p "$box"/{home,config,data,cache,runtime,tmp,work}
chmod 700 "$box/runtime"
export HOME=$box/home XDG_CONFIG_HOME=$box/config XDG_DATA_HOME=$box/data XDG_CACHE_HOME=$box/cache \
       XDG_RUNTIME_DIR=$box/runtime TMPDIR=$box/tmp MOZARO_NO_REGISTER=1 MOZARO_INSTANCE=$box/runtime/instance
unset QT_QPA_PLATFORM

# Two small projects of one generated photo each.
"$cli" demo "$box/work/photo.png" >/dev/null
"$cli" grid "$box/work/photo.png" -o "$box/work/first.cpf" --paper A6 --dpi 96 --cols 1 --rows 1 >/dev/null
"$cli" grid "$box/work/photo.png" -o "$box/work/second.cpf" --paper A5 --dpi 96 --cols 2 --rows 1 >/dev/null
recent="$XDG_DATA_HOME/Tessaly/Mozaro/Config/Projects.son"

wait_for() {  # wait_for SECONDS COMMAND...: true once COMMAND succeeds
  local until=$((SECONDS + $1)); shift
  while ((SECONDS < until)); do "$@" && return 0; sleep 0.2; done
  return 1
}

# A private X server on a free display number; both starts use it, as on a desktop.
exec 3<> "$box/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$box/xvfb.log" 2>&1 &
xvfb=$!
wait_for 30 test -s "$box/display" || { echo "smoke: Xvfb did not start"; cat "$box/xvfb.log"; exit 1; }
export DISPLAY=:$(head -1 "$box/display")

"$mozaro" "$box/work/first.cpf" >"$box/editor.log" 2>&1 &
pid=$!
wait_for 60 test -S "$MOZARO_INSTANCE" || { echo "smoke: the editor never listened"; cat "$box/editor.log"; exit 1; }
wait_for 60 grep -q first.cpf "$recent" 2>/dev/null || { echo "smoke: first.cpf was not opened"; cat "$box/editor.log"; exit 1; }

# A second start hands its document over and ends at once.
timeout 20 "$mozaro" "$box/work/second.cpf" || { echo "smoke: the second start did not hand over"; exit 1; }
wait_for 60 grep -q second.cpf "$recent" || { echo "smoke: second.cpf was not opened by the first editor"; cat "$box/editor.log"; exit 1; }

# SIGTERM closes the window the ordinary way (both projects are saved: no prompt) and the editor ends.
kill -TERM "$pid"
# A watchdog ends a hung editor; a kill shows as status 137.
( sleep 30; kill -9 "$pid" 2>/dev/null ) &
watchdog=$!
status=0
wait "$pid" || status=$?
kill "$watchdog" 2>/dev/null || true
pid=
if ((status != 0)); then
  echo "smoke: the editor ended with status $status on SIGTERM (137: it did not end)"
  cat "$box/editor.log"
  exit 1
fi
echo "smoke: ok"
