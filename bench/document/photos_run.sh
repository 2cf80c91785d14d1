#!/usr/bin/env bash
# Measures the peak memory of whole runs that put many large photos into one document, in each
# format that takes photos, against the size of the document made and of one photo.
#
#   bench/document/photos_run.sh [program] [photos] [photo size in MiB]
#
# Defaults: build/lynxvale, 100 photos, 5 MiB each. The cat and its ancestors, as many as the
# photos, each have a photo of their own (a JPEG header and bytes no reader decodes); the
# template has one picture marked for each. Goal: a run holds no more than the document it makes
# and one photo beside the template and the program itself, whatever the number of photos.
set -eu
program=$(realpath "${1:-build/lynxvale}")
photos=${2:-100}
photo_mib=${3:-5}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$photos" "$photo_mib" <<'GEN'
import os, sys, zipfile
count, size = int(sys.argv[1]), int(sys.argv[2]) << 20

# The paths of the ancestors in the order of their generations: S, D, SS, SD, DS, DD, SSS...
paths, generation = [], ['']
while len(paths) < count:
    generation = [p + step for p in generation for step in 'SD']
    paths += generation
paths = paths[:count]

# Parents are declared before their children; a path's cat is named after the path.
os.mkdir('photos')
with open('family.txt', 'w') as data:
    for path in sorted(paths + [''], key=len, reverse=True):
        name = 'Cat ' + (path or 'Kit')
        line = f'CAT {name}, {"MALE" if path.endswith("S") else "FEMALE"}'
        if path + 'S' in paths:
            line += f', SIRE Cat {path}S'
        if path + 'D' in paths:
            line += f', DAM Cat {path}D'
        if path:
            line += f', IMAGE photos/{path}.jpg'
        data.write(line + '\n')
for number, path in enumerate(paths):
    # A baseline frame header of 400 by 300 pixels, then bytes that differ from photo to photo.
    header = (b'\xff\xd8\xff\xc0\x00\x0b\x08\x01\x2c\x01\x90\x01\x01\x11\x00'
              b'\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00')
    block = bytes((number * 7 + i) % 251 for i in range(1 << 16))
    body = (block * (size // len(block) + 1))[:size - len(header) - 2]
    with open(f'photos/{path}.jpg', 'wb') as photo:
        photo.write(header + body + b'\xff\xd9')

alts = ['#%sI#' % path for path in paths]

with open('template.html', 'w') as page:
    page.write('<!DOCTYPE html>\n<html><body>\n')
    for alt in alts:
        page.write(f'<p><img src="frame.png" alt="{alt}" width="200" height="200"></p>\n')
    page.write('</body></html>\n')

with open('template.rtf', 'w') as rtf:
    rtf.write('{\\rtf1\\ansi\n')
    for alt in alts:
        rtf.write('{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn wzDescription}{\\sv %s}}}'
                  '\\picw10\\pich10\\picwgoal3000\\pichgoal3000\\pngblip 89504e47}}\\par\n' % alt)
    rtf.write('}\n')

office = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
          'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
          'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
          'xmlns:xlink="http://www.w3.org/1999/xlink" '
          'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"')
def frames(image):
    return ''.join(f'<text:p><draw:frame svg:width="2in" svg:height="2in">{image}'
                   f'<svg:title>{alt}</svg:title></draw:frame></text:p>' for alt in alts)
with open('template.fodt', 'w') as flat:
    flat.write(f'<?xml version="1.0" encoding="UTF-8"?><office:document {office} '
               'office:mimetype="application/vnd.oasis.opendocument.text"><office:body>'
               '<office:text>' + frames('<draw:image><office:binary-data>iVBORw0K'
                                        '</office:binary-data></draw:image>') +
               '</office:text></office:body></office:document>')
with zipfile.ZipFile('template.odt', 'w', zipfile.ZIP_DEFLATED) as odt:
    odt.writestr(zipfile.ZipInfo('mimetype'), 'application/vnd.oasis.opendocument.text')
    odt.writestr('content.xml', f'<?xml version="1.0" encoding="UTF-8"?>'
                 f'<office:document-content {office}><office:body><office:text>' +
                 frames('<draw:image xlink:href="Pictures/frame.png"/>') +
                 '</office:text></office:body></office:document-content>')
    odt.writestr('Pictures/frame.png', b'\x89PNG')
    odt.writestr('META-INF/manifest.xml', f'<?xml version="1.0" encoding="UTF-8"?>'
                 f'<manifest:manifest {office}><manifest:file-entry manifest:full-path="/" '
                 'manifest:media-type="application/vnd.oasis.opendocument.text"/>'
                 '<manifest:file-entry manifest:full-path="content.xml" '
                 'manifest:media-type="text/xml"/></manifest:manifest>')

word = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
        'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
        'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"')
drawings = ''.join(
    f'<w:p><w:r><w:drawing><wp:inline><wp:extent cx="1828800" cy="1828800"/>'
    f'<wp:docPr id="{n + 1}" name="Picture {n + 1}" descr="{alt}"/><a:graphic><a:graphicData '
    'uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic><pic:nvPicPr>'
    f'<pic:cNvPr id="{n + 1}" name="Picture {n + 1}"/></pic:nvPicPr><pic:blipFill>'
    '<a:blip r:embed="rId2"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>'
    '<a:ext cx="1828800" cy="1828800"/></a:xfrm></pic:spPr></pic:pic></a:graphicData>'
    '</a:graphic></wp:inline></w:drawing></w:r></w:p>' for n, alt in enumerate(alts))
relationships = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
with zipfile.ZipFile('template.docx', 'w', zipfile.ZIP_DEFLATED) as docx:
    docx.writestr('[Content_Types].xml',
                  '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
                  'openxmlformats.org/package/2006/content-types"><Default Extension="rels" '
                  'ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                  '<Default Extension="xml" ContentType="application/xml"/>'
                  '<Default Extension="png" ContentType="image/png"/>'
                  '<Override PartName="/word/document.xml" ContentType="application/vnd.'
                  'openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>')
    docx.writestr('_rels/.rels',
                  '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                  'openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
                  f'Type="{relationships}/officeDocument" Target="word/document.xml"/>'
                  '</Relationships>')
    docx.writestr('word/document.xml', f'<?xml version="1.0" encoding="UTF-8"?><w:document '
                  f'{word}><w:body>{drawings}</w:body></w:document>')
    docx.writestr('word/_rels/document.xml.rels',
                  '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.'
                  'openxmlformats.org/package/2006/relationships"><Relationship Id="rId2" '
                  f'Type="{relationships}/image" Target="media/frame.png"/></Relationships>')
    docx.writestr('word/media/frame.png', b'\x89PNG')
GEN

photo_bytes=$(stat -c %s photos/S.jpg)
# The program with a template and a document of nothing much: what a run holds anyway.
printf 'nothing\n' >plain.txt
/usr/bin/time -f "%M" -o base.time "$program" q d family.txt c "Cat Kit" o base.txt \
  i plain.txt >/dev/null
base_kib=$(cat base.time)
echo "$photos photos of $((photo_bytes >> 20)) MiB; a run without photos peaks at $((base_kib >> 10)) MiB"
printf '%-6s %12s %12s %12s %s\n' format document peak allowed verdict
failed=0
for format in html rtf fodt odt docx; do
  /usr/bin/time -f "%e %M" -o run.time "$program" q d family.txt c "Cat Kit" o "out.$format" \
    i "template.$format" >screen.txt || {
    echo "$format: the run failed"
    cat screen.txt
    failed=1
    continue
  }
  read -r seconds peak_kib <run.time
  template_bytes=$(stat -c %s "template.$format")
  document_bytes=$(stat -c %s "out.$format")
  if [ "$(grep -c 'Photo of' screen.txt)" != 0 ]; then
    echo "$format: warnings about photos"
    cat screen.txt
    failed=1
  fi
  # The document and one photo beside the template and what a run holds anyway, with 5% to
  # spare for the allocator.
  allowed=$(((document_bytes + photo_bytes + template_bytes) * 105 / 100 + base_kib * 1024))
  verdict=ok
  if [ $((peak_kib * 1024)) -gt "$allowed" ]; then
    verdict=OVER
    failed=1
  fi
  printf '%-6s %8d MiB %8d MiB %8d MiB %s (%s s)\n' "$format" $((document_bytes >> 20)) \
    $((peak_kib >> 10)) $((allowed >> 20)) "$verdict" "$seconds"
  rm -f "out.$format"
done
exit $failed
