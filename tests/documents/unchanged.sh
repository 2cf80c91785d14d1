#!/usr/bin/env bash
# Every document of the repository's fixtures (tests/documents with its sources, the inputs of
# the end-to-end cases, the examples), expanded in both modes, must come out byte for byte as it
# went in wherever it holds no placeholder, whatever its format or producer:
# - without p, for a cat under the restriction SX, which no placeholder's path lies in: every
#   placeholder stays as it is, so every document must come out unchanged, with placeholders
#   or without;
# - with p and no cat, a document that holds a placeholder naming a cat's data stops with
#   "needs a cat" and is left to the tests that fill it in; every other document read by its
#   text, and every binary file (p is ignored for it), must come out unchanged, and a raw
#   template too when it holds no '#' at all (p takes out every '#' of a raw template that
#   begins no placeholder, as it always did);
# - in either mode, a document that Lynxvale refuses is refused with a reason and leaves none.
# Usage: unchanged.sh LYNXVALE REPOSITORY
set -u
lynxvale=$1
repository=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

failed=0
checked=0
while IFS= read -r -d '' template; do
  case $template in
    *.sh | *.py | */CMakeLists.txt | */expected/*) continue ;;
  esac
  name=${template#"$repository"/}
  for mode in keep pack; do
    if [ "$mode" = keep ]; then
      options=(d "$repository/tests/documents/family.txt" c Zo r SX)
    else
      options=(p)
    fi
    rm -rf "$scratch/work"
    mkdir "$scratch/work"
    # The output keeps the template's name, so no extension can change how it is read.
    output="$scratch/work/out-$(basename "$template")"
    (cd "$scratch/work" && "$lynxvale" "${options[@]}" o "$output" i "$template" \
      </dev/null >"$scratch/screen" 2>&1)
    status=$?
    grep -q "needs a cat: select one with c before i" "$scratch/screen" && continue
    if [ "$status" != 0 ]; then
      if [ -e "$output" ] || ! grep -Eq "^(Template|File) " "$scratch/screen"; then
        echo "FAIL: $name ($mode): exit status $status without a refusal, or with a document:"
        cat "$scratch/screen"
        failed=1
      fi
      continue
    fi
    if [ "$mode" = pack ] && ! grep -q "Reading it by its text\|p is ignored for" "$scratch/screen" &&
      grep -q '#' "$template"; then
      continue
    fi
    checked=$((checked + 1))
    if ! cmp -s "$template" "$output"; then
      echo "FAIL: $name ($mode): changed, though no placeholder of it was to be replaced"
      cmp "$template" "$output" | head -1
      failed=1
    fi
  done
done < <(find "$repository/tests/documents" "$repository/tests/e2e/cases" "$repository/examples" \
  -type f \( -path '*/tests/documents/*' -o -path '*/input/*' -o -path '*/examples/*' \) -print0 |
  sort -z)
[ "$failed" = 0 ] && echo "$checked expansions that replaced no placeholder left their documents unchanged"
exit "$failed"
