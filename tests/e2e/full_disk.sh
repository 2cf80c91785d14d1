#!/usr/bin/env bash
# Documents on a file system that runs out of room: a small tmpfs, mounted for this test alone
# in a mount namespace of its own. A document made through a symbolic link, or written in place
# under a second name of a file, leaves the older document as it was and says so; with room, the
# link stays and leads to the new document. Skipped (exit status 77) where no file system can
# be mounted so.
set -u
binary=$1
if [ "${LYNXVALE_FULL_DISK_MOUNTED:-}" != 1 ]; then
  for enter in "unshare --user --map-root-user --mount" "unshare --mount"; do
    if $enter sh -c 'd=$(mktemp -d) && mount -t tmpfs tmpfs "$d" && umount "$d"; s=$?; rmdir "$d"; exit $s' 2>/dev/null; then
      LYNXVALE_FULL_DISK_MOUNTED=1 exec $enter bash "$0" "$@"
    fi
  done
  echo "SKIP: no small file system can be mounted here"
  exit 77
fi

scratch=$(mktemp -d)
disk="$scratch/disk"
work="$scratch/work"
mkdir "$disk" "$work"
mount -t tmpfs -o size=256k tmpfs "$disk" || { echo "SKIP: tmpfs not mounted"; exit 77; }
trap 'umount "$disk"; rm -rf "$scratch"' EXIT

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

older=$(head -c 20000 /dev/zero | tr '\0' 'o')
printf '%s' "$older" >"$disk/target.txt"
printf '%s' "$older" >"$disk/hard.txt"
ln "$disk/hard.txt" "$disk/second.txt"
ln -s "$disk/target.txt" "$work/link.txt"
printf 'CAT Kit\n' >"$work/fam"
# A raw template four times the room on the disk, and a small one.
head -c 1048576 /dev/zero | tr '\0' 'x' >"$work/large.txt"
printf '[#N#]\n' >"$work/small.txt"

# Runs the words in the working folder; the screen in $screen, the exit status in $status.
run() {
  screen=$(cd "$work" && "$binary" "$@" </dev/null 2>&1)
  status=$?
}

expect_kept() {
  local what=$1 name=$2
  [ "$status" = 1 ] || fail "$what: exit status $status, expected 1"
  grep -q '^File write failed after [0-9]* bytes: No space left on device$' <<<"$screen" ||
    fail "$what: no write failure on the screen: $screen"
  grep -qx "The file $name is left as it was" <<<"$screen" ||
    fail "$what: the screen does not say that $name is left as it was: $screen"
  [ "$(cat "$disk/target.txt")" = "$older" ] || fail "$what: target.txt changed"
  [ "$(cat "$disk/hard.txt")" = "$older" ] || fail "$what: hard.txt changed"
  [ "$(readlink "$work/link.txt")" = "$disk/target.txt" ] || fail "$what: the link changed"
  [ "$(cd "$disk" && echo *)" = "hard.txt second.txt target.txt" ] ||
    fail "$what: the disk holds $(cd "$disk" && echo *)"
  [ "$(cd "$work" && echo *)" = "fam large.txt link.txt small.txt" ] ||
    fail "$what: the working folder holds $(cd "$work" && echo *)"
}

run d fam c Kit o link.txt i large.txt
expect_kept "through a link" link.txt
run d fam c Kit o "$disk/second.txt" i large.txt
expect_kept "in place" "$disk/second.txt"

run d fam c Kit o link.txt i small.txt
[ "$status" = 0 ] || fail "with room: exit status $status: $screen"
[ "$(cat "$disk/target.txt")" = "[Ki ]" ] || fail "with room: target.txt holds $(cat "$disk/target.txt")"
[ -L "$work/link.txt" ] || fail "with room: link.txt is no link any more"
[ "$(cd "$disk" && echo *)" = "hard.txt second.txt target.txt" ] ||
  fail "with room: the disk holds $(cd "$disk" && echo *)"
exit "$failed"
