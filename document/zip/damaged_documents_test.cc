// Damaged and unusual documents, made by mutating the fixtures: the readers never crash, and
// whatever well-formed part they accept they give back well-formed.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "document/docx/docx_part.h"
#include "document/family_fixture.h"
#include "document/odf/odf_part.h"
#include "document/zip/office_zip.h"

namespace {

std::string fixture(const char* name) {
  std::ifstream file(std::string(LYNXVALE_SOURCE_DIR) + "/tests/documents/" + name,
                     std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

class NoEvents : public XmlHandler {
  void startElement(const XmlName&, const char**, ByteRange) override {}
  void endElement(ByteRange) override {}
  void characters(std::string_view, ByteRange) override {}
};

// Pieces that meet the readers' rules: placeholders, spaces, objects, marks, references.
const char* const kPieces[] = {
    "#",
    "#N#",
    "#SN   #",
    " ",
    "  ",
    "\t",
    "|",
    "@",
    "&amp;",
    "&#35;",
    "\xC3\xA9",
    "<w:tab/>",
    "<w:t>",
    "</w:t>",
    "<w:r>",
    "</w:r>",
    "<w:proofErr/>",
    "<text:s text:c=\"3\"/>",
    "<text:s/>",
    "<text:tab/>",
    "<text:span>",
    "</text:span>",
    "<w:del><w:r><w:delText>x</w:delText></w:r></w:del>",
    "<![CDATA[#N  #]]>",
    "<w:t xml:space=\"preserve\">",
};

std::string mutated(std::string bytes, std::mt19937& random) {
  int changes = 1 + static_cast<int>(random() % 4);
  for (int each = 0; each < changes && !bytes.empty(); ++each) {
    size_t at = random() % bytes.size();
    switch (random() % 3) {
      case 0:
        bytes[at] = static_cast<char>(random());
        break;
      case 1:
        bytes.insert(at, kPieces[random() % std::size(kPieces)]);
        break;
      default:
        bytes.erase(at, random() % 16);
        break;
    }
  }
  return bytes;
}

}  // namespace

TEST(DamagedDocuments, PartsStayWellFormedOrAreRefused) {
  Family family;
  std::mt19937 random(20261213);
  std::string traps = fixture("traps.fodt");
  std::string docx = fixture("traps.docx");
  ZipArchive archive;
  std::string error;
  ASSERT_TRUE(archive.open(docx, &error));
  std::string document;
  ASSERT_TRUE(
      archive.read(static_cast<uint64_t>(archive.find("word/document.xml")), &document, &error));

  int changed = 0;
  for (int round = 0; round < 1000; ++round) {
    bool docxPart = round % 2 == 0;
    std::string part = mutated(docxPart ? document : traps, random);
    for (bool compress : {false, true}) {
      PartExpansion result;
      ViewSettings settings{&family.kit, compress, round % 3 == 0 ? 1u : 0u};
      bool read = docxPart ? expandDocxPart(part, settings, &result, &error)
                           : expandOdfPart(part, settings, &result, &error);
      if (!read || !result.changed) continue;
      ++changed;
      NoEvents events;
      EXPECT_TRUE(readXml(result.bytes, events, &error)) << error << "\n" << part;
    }
  }
  // Most mutations leave a well-formed part whose placeholders are replaced.
  EXPECT_GT(changed, 60);
}

TEST(DamagedDocuments, ArchivesNeverCrashTheReader) {
  Family family;
  std::mt19937 random(1213);
  const std::string archives[] = {fixture("traps.docx"), fixture("traps.odt"),
                                  fixture("sheet_rich.xlsx"), fixture("sheet_traps.ods")};
  for (int round = 0; round < 800; ++round) {
    std::string bytes = archives[round % std::size(archives)];
    int changes = 1 + static_cast<int>(random() % 3);
    for (int each = 0; each < changes; ++each) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    OfficeZip zip;
    std::string error;
    if (!zip.open(bytes, &error)) continue;
    std::string document;
    DocumentReport report;
    zip.expand({&family.kit, (round / 4) % 2 == 0, 0}, &document, &report, &error);
  }
}
