#!/usr/bin/env bash
# A run that runs out of memory: under a limit on its address space, a .docx whose document
# unpacks to 60 MiB ends the run with "Out of memory" and exit status 1, the older document of
# the output's name as it was and no working file left. Skipped (exit status 77) where the
# program cannot even make a small document under the limit, as a sanitizer build cannot.
set -u
binary=$1
limit_kib=150000
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
work="$scratch/work"
mkdir "$work"
printf 'CAT Kit\n' >"$work/fam"

python3 - "$work" <<'GEN' || { echo "SKIP: python3 cannot make the templates"; exit 77; }
import os, sys, zipfile
folder = sys.argv[1]
main = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument'
types = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/'
         'package/2006/content-types"><Default Extension="xml" ContentType="application/xml"/>'
         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
         'relationships+xml"/><Override PartName="/word/document.xml" ContentType="application/'
         'vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
rels = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats'
        '.org/package/2006/relationships"><Relationship Id="rId1" Type="%s" '
        'Target="word/document.xml"/></Relationships>' % main)
def docx(name, text):
    document = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<w:document xmlns:w="'
                'http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r>'
                '<w:t>%s</w:t></w:r></w:p></w:body></w:document>' % text)
    with zipfile.ZipFile(os.path.join(folder, name), 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', types)
        z.writestr('_rels/.rels', rels)
        z.writestr('word/document.xml', document)
docx('small.docx', '#N#')
# Under 64 MiB a part may pack as well as it likes.
docx('large.docx', '#N# ' + ' ' * (60 << 20))
GEN

# Runs the words in the working folder under the limit; the screen in $screen, the exit status
# in $status.
run() {
  screen=$(cd "$work" && ulimit -v "$limit_kib" && "$binary" "$@" </dev/null 2>&1)
  status=$?
}

run d fam c Kit o small-out.docx i small.docx
if [ "$status" != 0 ]; then
  echo "SKIP: the program makes no small document under ulimit -v $limit_kib: $screen"
  exit 77
fi
rm -f "$work/small-out.docx"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
printf 'older' >"$work/out.docx"
run d fam c Kit o out.docx i large.docx
[ "$status" = 1 ] || fail "exit status $status, expected 1: $screen"
grep -qx 'Out of memory' <<<"$screen" || fail "the screen does not say Out of memory: $screen"
[ "$(cat "$work/out.docx")" = older ] || fail "the older document changed"
left=$(cd "$work" && echo *)
[ "$left" = "fam large.docx out.docx small.docx" ] || fail "left in the folder: $left"
exit "$failed"
