#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks what lies where a packager and a user expect it,
# and makes the example certificate with the installed program from the installed examples.
set -u
cmake=$1
build=$2
source=$3
version=$4

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix="$scratch/prefix"
docs="$prefix/share/doc/lynxvale"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

if ! "$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1; then
  cat "$scratch/install.log"
  fail "cmake --install failed"
  exit 1
fi

# Exactly the program, its manual, its bash completion, the README and every example.
expected=(bin/lynxvale share/man/man1/lynxvale.1 share/bash-completion/completions/lynxvale
  share/doc/lynxvale/README.md)
# The examples' files, in their folders too (the photos).
mapfile -t examples < <(cd "$source/examples" && find . -type f | sed 's|^\./||')
for example in "${examples[@]}"; do
  expected+=("share/doc/lynxvale/examples/$example")
done
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort) ||
  fail "the installed files differ from the list above (expected, then installed)"
[ -x "$prefix/bin/lynxvale" ] || fail "bin/lynxvale is not executable"
for example in "${examples[@]}"; do
  cmp -s "$source/examples/$example" "$docs/examples/$example" || fail "examples/$example differs"
done

if command -v man >/dev/null; then
  found=$(MANPATH="$prefix/share/man" man -w lynxvale 2>&1)
  [ "$found" = "$prefix/share/man/man1/lynxvale.1" ] || fail "man -w lynxvale gives: $found"
fi

version_line=$("$prefix/bin/lynxvale" --version)
[ "$version_line" = "lynxvale $version" ] || fail "--version says: $version_line"
"$prefix/bin/lynxvale" --help | grep -q 'man lynxvale' || fail "--help does not point to the manual"

# The README's first example, run by the installed program on the installed files.
mkdir "$scratch/work"
(cd "$scratch/work" &&
  "$prefix/bin/lynxvale" d "$docs/examples/cattery.txt" c Honey_Bee o certificate.html \
    i "$docs/examples/pedigree.html" </dev/null >"$scratch/screen" 2>&1)
status=$?
[ "$status" = 0 ] || fail "the installed program ended with exit status $status"
cmp "$scratch/work/certificate.html" "$source/tests/e2e/cases/doc-example-html/output/pedout.html" ||
  fail "the certificate differs from the one the end-to-end case expects"

if [ "$failed" != 0 ]; then
  echo "screen of the installed program:"
  head -c 4000 "$scratch/screen"
fi
exit "$failed"
