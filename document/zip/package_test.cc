// Tests of package recognition: OpenDocument media types wherever a package declares them, and
// OPC main parts and related parts however their names and types are written.
#include "document/zip/package.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/zip/test_zip.h"

namespace {

using lynxvale_testing::makeZip;
using lynxvale_testing::ZipMember;

constexpr char kOdt[] = "application/vnd.oasis.opendocument.text";

std::string manifest(const char* prefix, const char* rootType) {
  std::string p = prefix;
  return "<?xml version=\"1.0\"?><" + p + ":manifest xmlns:" + p +
         "=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"><" + p + ":file-entry " + p +
         ":full-path=\"content.xml\" " + p + ":media-type=\"text/xml\"/><" + p + ":file-entry " +
         p + ":full-path=\"/\" " + p + ":media-type=\"" + rootType + "\"/></" + p + ":manifest>";
}

std::string mediaTypeOf(const std::vector<ZipMember>& members) {
  std::string bytes = makeZip(members);
  ZipArchive archive;
  std::string error;
  EXPECT_TRUE(archive.open(bytes, &error)) << error;
  return odfMediaType(archive);
}

TEST(Package, OdfMediaTypeWhereverThePackageDeclaresIt) {
  const ZipMember content{"content.xml", "<x/>"};
  static const struct {
    const char* what;
    std::vector<ZipMember> members;
    std::string expected;
  } cases[] = {
      {"mimetype first, stored", {{"mimetype", kOdt, true}, content}, kOdt},
      {"mimetype last, deflated", {content, {"mimetype", kOdt}}, kOdt},
      {"mimetype with a line end", {content, {"mimetype", std::string(kOdt) + "\n"}}, kOdt},
      {"mimetype wins over the manifest",
       {{"mimetype", "application/epub+zip"},
        {"META-INF/manifest.xml", manifest("manifest", kOdt)}},
       "application/epub+zip"},
      {"manifest only, any prefix",
       {content, {"META-INF/manifest.xml", manifest("m", kOdt)}},
       kOdt},
      {"neither", {content}, ""},
      {"manifest not well-formed", {{"META-INF/manifest.xml", "<m:manifest"}}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, mediaTypeOf(c.members)) << c.what;
}

constexpr char kMainType[] =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
constexpr char kOfficeDocument[] =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";

std::string packageRels(const char* target) {
  return std::string(
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
             "relationships\"><Relationship Id=\"rId1\" Type=\"") +
         kOfficeDocument + "\" Target=\"" + target + "\"/></Relationships>";
}

// The main part and the types of its related parts, as "name type" lines.
std::string describe(const std::vector<ZipMember>& members) {
  std::string bytes = makeZip(members);
  ZipArchive archive;
  std::string error;
  EXPECT_TRUE(archive.open(bytes, &error)) << error;
  OpcPackage package;
  if (!package.open(archive)) return "none";
  std::string text = package.mainPart().name + " " + package.mainPart().contentType;
  for (const OpcPart& part : package.relatedParts(package.mainPart().name)) {
    text += "; " + part.name + " " + part.contentType;
  }
  return text;
}

TEST(Package, OpcMainPartThroughTheRelationships) {
  const std::string overrideTypes =
      std::string(
          "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
          "<Override PartName=\"/word/document.xml\" ContentType=\"") +
      kMainType + "\"/></Types>";
  const std::string defaultTypes =
      std::string(
          "<ct:Types xmlns:ct=\"http://schemas.openxmlformats.org/package/2006/"
          "content-types\"><ct:Default Extension=\"XML\" ContentType=\"") +
      kMainType + "\"/></ct:Types>";
  static const struct {
    const char* what;
    std::vector<ZipMember> members;
    const char* expected;
  } cases[] = {
      {"an Override",
       {{"[Content_Types].xml", overrideTypes},
        {"_rels/.rels", packageRels("word/document.xml")},
        {"word/document.xml", "<w/>"}},
       "word/document.xml application/vnd.openxmlformats-officedocument.wordprocessingml."
       "document.main+xml"},
      {"a Default, another prefix, a target with '/' in another case",
       {{"[Content_Types].xml", defaultTypes},
        {"_rels/.rels", packageRels("/Word/Document.xml")},
        {"word/document.xml", "<w/>"}},
       "word/document.xml application/vnd.openxmlformats-officedocument.wordprocessingml."
       "document.main+xml"},
      {"the relationships missing",
       {{"[Content_Types].xml", overrideTypes}, {"word/document.xml", "<w/>"}},
       "none"},
      {"the target missing",
       {{"[Content_Types].xml", overrideTypes},
        {"_rels/.rels", packageRels("word/other.xml")},
        {"word/document.xml", "<w/>"}},
       "none"},
      {"no content types",
       {{"_rels/.rels", packageRels("word/document.xml")}, {"word/document.xml", "<w/>"}},
       "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.expected, describe(c.members)) << c.what;
}

TEST(Package, RelatedPartsResolvedAndTypedAsTheMainPart) {
  const std::string types =
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/WORD/HEADER1.XML\" ContentType=\"header\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"main\"/></Types>";
  const std::string documentRels =
      "<r:Relationships xmlns:r=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<r:Relationship Id=\"rId1\" Type=\"t/header\" Target=\"header1.xml\"/>"
      "<r:Relationship Id=\"rId2\" Type=\"t/footer\" Target=\"/word/./footer1.xml\"/>"
      "<r:Relationship Id=\"rId3\" Type=\"t/custom\" Target=\"../customXml/item1.xml\"/>"
      "<r:Relationship Id=\"rId4\" Type=\"t/link\" Target=\"http://example.com/\" "
      "TargetMode=\"External\"/>"
      "<r:Relationship Id=\"rId5\" Type=\"t/missing\" Target=\"gone.xml\"/>"
      "<r:Relationship Id=\"rId6\" Type=\"t/header\" Target=\"Header1.xml\"/>"
      "</r:Relationships>";
  EXPECT_EQ(
      "word/document.xml main; word/header1.xml header; word/footer1.xml application/xml; "
      "customXml/item1.xml application/xml",
      describe({{"[Content_Types].xml", types},
                {"_rels/.rels", packageRels("word/document.xml")},
                {"word/document.xml", "<w/>"},
                {"word/_rels/document.xml.rels", documentRels},
                {"word/header1.xml", "<w/>"},
                {"word/footer1.xml", "<w/>"},
                {"customXml/item1.xml", "<w/>"}}));
}

TEST(Package, PartNames) {
  static const struct {
    const char* source;
    const char* target;
    const char* resolved;
  } cases[] = {
      {"", "word/document.xml", "word/document.xml"},
      {"word/document.xml", "media/image1.png", "word/media/image1.png"},
      {"word/document.xml", "/word/media/a.png", "word/media/a.png"},
      {"word/document.xml", "../../x.xml", "x.xml"},
      {"xl/worksheets/sheet1.xml", "../sharedStrings.xml", "xl/sharedStrings.xml"},
      {"word/document.xml", "./a//b.xml", "word/a/b.xml"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.resolved, resolveTarget(c.source, c.target)) << c.source << " " << c.target;
  }
  EXPECT_EQ("_rels/.rels", relationshipsPartName(""));
  EXPECT_EQ("word/_rels/document.xml.rels", relationshipsPartName("word/document.xml"));
  EXPECT_EQ("_rels/a.xml.rels", relationshipsPartName("a.xml"));
}

}  // namespace
