// Tests of the format table: which format claims a template, which refuse it, and which first
// pages send a template to raw expansion without loading it whole.
#include "document/formats.h"

#include <gtest/gtest.h>

#include <string>

#include "document/test_documents.h"

namespace {

using lynxvale_testing::testDocument;

// What the table makes of `bytes`: the format's name, "binary" for the entry of binary raw
// bytes, "raw", or "refused: REASON".
std::string verdict(std::string bytes) {
  TemplateProbe probe(reinterpret_cast<unsigned char*>(bytes.data()),
                      static_cast<uint32_t>(bytes.size()));
  std::string reason;
  const TemplateFormat* format = findFormat(probe, &reason);
  if (format != nullptr) return format->readAs != nullptr ? format->readAs : "binary";
  return reason.empty() ? "raw" : "refused: " + reason;
}

TEST(FormatsTest, EachFormatClaimsItsOwnTemplates) {
  static const struct {
    const char* file;
    const char* expected;
  } cases[] = {
      {"traps.docx", "a Word document"},
      {"traps.odt", "an OpenDocument text"},
      {"traps.fodt", "a flat OpenDocument text"},
      {"old_formats.doc", "a Word 97-2003 document"},
      {"old_formats.rtf", "an RTF document"},
      {"old_formats.html", "an HTML page"},
      {"old_formats_word95.doc", "binary"},
      {"family.txt", "raw"},
      // Packages as other producers write them.
      {"odd_mimetype_last.odt", "an OpenDocument text"},
      {"odd_manifest_only.odt", "an OpenDocument text"},
      {"odd_default_main.docx", "a Word document"},
      {"odd_local_extra.docx", "a Word document"},
      // Spreadsheets: made by Calc, and as other programs write them.
      {"sheet_traps.xlsx", "an Excel workbook"},
      {"sheet_traps.ods", "an OpenDocument spreadsheet"},
      {"sheet_traps.fods", "a flat OpenDocument text"},
      {"sheet_rich.xlsx", "an Excel workbook"},
      {"odd_default_main.xlsx", "an Excel workbook"},
      {"odd_sheet.ods", "an OpenDocument spreadsheet"},
  };
  for (const auto& c : cases) {
    std::string bytes = testDocument(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(verdict(bytes), c.expected) << c.file;
    EXPECT_TRUE(mayBeAFormat(std::string_view(bytes).substr(0, 4096)) ||
                std::string(c.expected) == "raw")
        << c.file;
  }
}

TEST(FormatsTest, DamagedContainersAreRefusedWithAReason) {
  std::string zip = testDocument("traps.docx");
  zip.resize(100);
  EXPECT_EQ(verdict(zip).rfind("refused: begins like a zip archive but cannot be read as one (", 0),
            0u)
      << verdict(zip);
  std::string compound = testDocument("old_formats.doc");
  compound.resize(600);
  EXPECT_EQ(verdict(compound).rfind("refused: begins like a compound file", 0), 0u)
      << verdict(compound);
}

TEST(FormatsTest, ArchivesAndPackagesThatHoldNoTextAreRefused) {
  static const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"odd_book.epub",
       "is a zip archive that is no Word document, Excel workbook or OpenDocument text or "
       "spreadsheet; put b before i to expand its bytes anyway"},
      {"odd_encrypted.docx", "is encrypted; save it without a password to use it as a template"},
  };
  for (const auto& c : cases) {
    std::string bytes = testDocument(c.file);
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(verdict(bytes), std::string("refused: ") + c.reason) << c.file;
  }
}

TEST(FormatsTest, PlainTextIsRawWithoutBeingLoaded) {
  for (const char* beginning : {"Sire: #SN#", "#N#<p>", "%PDF-1.4"}) {
    EXPECT_FALSE(mayBeAFormat(beginning)) << beginning;
  }
  for (const char* beginning : {" <html>", "\xEF\xBB\xBF<?xml", "{\\rtf1", "PK\x03\x04"}) {
    EXPECT_TRUE(mayBeAFormat(beginning)) << beginning;
  }
}

}  // namespace
