#!/bin/sh
# mozaro-cli sheet end to end: exit codes, outputs, the no-overwrite rule for every series member.
# Usage: cli_sheet.sh MOZARO_CLI PROJECT.cpf WORK_FOLDER
set -u
cli=$1 project=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
export QT_QPA_PLATFORM=offscreen
failures=0
expect() {  # expect CODE DESCRIPTION COMMAND...
  want=$1 what=$2; shift 2
  "$@" >out.txt 2>err.txt
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"; cat err.txt; failures=$((failures + 1))
  fi
}
check() {  # check DESCRIPTION TEST-EXPRESSION...
  what=$1; shift
  if ! "$@"; then echo "FAIL: $what"; failures=$((failures + 1)); fi
}

# The 800 × 600 pixel page of the project takes one cell of an A4 landscape sheet at 96 dpi.
expect 0 "pdf" "$cli" sheet "$project" -o s.pdf --paper A4 --dpi 96 --copies 3
check "pdf written" test -s s.pdf
check "pdf has 3 pages" test "$(grep -a -c '/Type /Page$' s.pdf)" -eq 3
expect 0 "tiff" "$cli" sheet "$project" -o s.tif --paper A4 --dpi 96 --copies 2 --marks lines
check "tiff written" test -s s.tif
expect 0 "png series" "$cli" sheet "$project" -o s.png --paper A4 --dpi 96 --copies 3 --marks crosses \
  --margin-h 0.2in --margin-v 5mm --spacing 3
check "png series names" test -s s.png -a -s s_2.png -a -s s_3.png -a ! -e s_4.png

# Never over an existing file, first or later member, without --force.
cp s_3.png keep.png
expect 1 "existing pdf" "$cli" sheet "$project" -o s.pdf --dpi 96
rm s.png s_2.png
expect 1 "existing third member" "$cli" sheet "$project" -o s.png --paper A4 --dpi 96 --copies 3
check "refusal names the member" grep -q "s_3.png exists" err.txt
check "nothing written on refusal" test ! -e s.png
check "member kept" cmp -s s_3.png keep.png
expect 0 "force" "$cli" sheet "$project" -o s.png --paper A4 --dpi 96 --copies 3 --force --marks none
check "first member written" test -s s.png

# Usage errors exit with 2 and print the usage; job errors with 1.
expect 2 "bad marks" "$cli" sheet "$project" -o x.pdf --marks zigzag
check "usage printed" grep -q "usage: mozaro-cli sheet" err.txt
expect 2 "bad dpi" "$cli" sheet "$project" -o x.pdf --dpi 150
expect 2 "bad orientation" "$cli" sheet "$project" -o x.pdf --orientation sideways
expect 2 "bad copies" "$cli" sheet "$project" -o x.pdf --copies 0
expect 2 "bad unit" "$cli" sheet "$project" -o x.pdf --spacing 5px
expect 2 "unknown paper" "$cli" sheet "$project" -o x.pdf --paper Foolscap-ish
expect 2 "bad output type" "$cli" sheet "$project" -o x.gif
expect 2 "no output" "$cli" sheet "$project"
expect 0 "help" "$cli" sheet --help
expect 1 "missing project" "$cli" sheet missing.cpf -o x.pdf
expect 1 "margins leave no room" "$cli" sheet "$project" -o x.pdf --paper A6 --dpi 96 --margin-h 80mm
check "no output after failures" test ! -e x.pdf

[ "$failures" -eq 0 ] && echo "cli sheet: all checks passed"
exit "$failures"
