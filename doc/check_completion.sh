#!/usr/bin/env bash
# Completes command lines with the bash completion and compares what it offers.
set -u
source "$1"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
touch cats.txt cert.html

failed=0
# Offers for the last word of the line (given as words, the last one being completed).
offers() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _lynxvale
  local offered
  offered=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
  if [ "${offered% }" != "$expected" ]; then
    echo "FAIL: lynxvale ${*:2}: offered '${offered% }', expected '$expected'"
    failed=1
  fi
}

offers "--help --version b c d f h i l m o p q r v" lynxvale ""
offers "--help --version" lynxvale --
offers "cats.txt cert.html" lynxvale d ""
offers "cert.html" lynxvale d cats.txt c Honey_Bee i ce
offers "" lynxvale d cats.txt c ""
offers "" lynxvale d cats.txt c Slate m ""
offers "d" lynxvale d cats.txt d
offers "cats.txt" lynxvale o d d ca
offers "cert.html" lynxvale d cats.txt l ce
offers "cats.txt cert.html" lynxvale q Data ""
exit "$failed"
