// Tests of .docx and .odt archives: what is recognised, and that the expanded archive is the
// template's with only the changed parts new.
#include "document/zip/office_zip.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "document/family_fixture.h"
#include "document/photo/photo_source.h"
#include "document/xml/xml_reader.h"
#include "fileio/test_support.h"

namespace {

std::string fixture(const char* name) {
  std::ifstream file(std::string(LYNXVALE_SOURCE_DIR) + "/tests/documents/" + name,
                     std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// One member as the archive stores it.
struct Member {
  std::string name;
  int method;
  time_t mtime;
  uint32_t attributes;
  std::string stored;  // compressed bytes
  std::string data;
};

std::vector<Member> members(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
  EXPECT_NE(nullptr, archive);
  std::vector<Member> result;
  if (archive == nullptr) return result;
  for (zip_int64_t index = 0; index < zip_get_num_entries(archive, 0); ++index) {
    zip_stat_t status;
    zip_stat_index(archive, index, 0, &status);
    Member member{status.name, status.comp_method, status.mtime, 0, {}, {}};
    zip_uint8_t system;
    zip_file_get_external_attributes(archive, index, 0, &system, &member.attributes);
    for (auto [flags, size, out] : {std::tuple{ZIP_FL_COMPRESSED, status.comp_size, &member.stored},
                                    std::tuple{zip_flags_t{0}, status.size, &member.data}}) {
      zip_file_t* file = zip_fopen_index(archive, index, flags);
      out->resize(size);
      EXPECT_EQ(static_cast<zip_int64_t>(size), zip_fread(file, out->data(), size));
      zip_fclose(file);
    }
    result.push_back(member);
  }
  zip_close(archive);
  return result;
}

class NoEvents : public XmlHandler {
  void startElement(const XmlName&, const char**, ByteRange) override {}
  void endElement(ByteRange) override {}
  void characters(std::string_view, ByteRange) override {}
};

}  // namespace

TEST(OfficeZip, ReplacesOnlyTheChangedPartsAndKeepsEverythingElse) {
  static const struct {
    const char* fixture;
    OfficeZipKind kind;
    std::vector<std::string> changed;
  } cases[] = {
      {"traps.docx",
       OfficeZipKind::kDocx,
       {"word/document.xml", "word/header1.xml", "word/footer1.xml"}},
      {"traps.odt", OfficeZipKind::kOdt, {"content.xml", "styles.xml"}},
      // Other producers' packages: mimetype last, or missing; the main part declared by a
      // Default; local headers with extra fields that the central directory lacks, which
      // must stay consistent with it (the archive is opened with its consistency checked).
      {"odd_mimetype_last.odt", OfficeZipKind::kOdt, {"content.xml", "styles.xml"}},
      {"odd_manifest_only.odt", OfficeZipKind::kOdt, {"content.xml", "styles.xml"}},
      {"odd_default_main.docx",
       OfficeZipKind::kDocx,
       {"word/document.xml", "word/header1.xml", "word/footer1.xml"}},
      {"odd_local_extra.docx",
       OfficeZipKind::kDocx,
       {"word/document.xml", "word/header1.xml", "word/footer1.xml"}},
      // Spreadsheets: the shared strings and the sheets, whose headers hold placeholders;
      // the workbook, styles (with their number formats), comments and drawings stay.
      {"sheet_traps.xlsx",
       OfficeZipKind::kXlsx,
       {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml"}},
      {"odd_default_main.xlsx",
       OfficeZipKind::kXlsx,
       {"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml", "xl/sharedStrings.xml"}},
      {"sheet_rich.xlsx",
       OfficeZipKind::kXlsx,
       {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}},
      {"sheet_traps.ods", OfficeZipKind::kOds, {"content.xml", "styles.xml"}},
  };
  for (const auto& each : cases) {
    Family family;
    std::string bytes = fixture(each.fixture);
    OfficeZip zip;
    std::string error;
    ASSERT_TRUE(zip.open(bytes, &error)) << each.fixture << ": " << error;
    EXPECT_EQ(each.kind, zip.kind()) << each.fixture;
    std::string document;
    DocumentReport report;
    ASSERT_TRUE(zip.expand({&family.kit, false, 0}, &document, &report, &error)) << error;
    EXPECT_TRUE(report.changed);

    std::vector<Member> before = members(bytes);
    std::vector<Member> after = members(document);
    ASSERT_EQ(before.size(), after.size()) << each.fixture;
    if (before[0].name == "mimetype") {
      EXPECT_EQ(ZIP_CM_STORE, after[0].method);
    }
    for (size_t index = 0; index < before.size(); ++index) {
      const Member& old = before[index];
      const Member& now = after[index];
      EXPECT_EQ(old.name, now.name) << each.fixture << " " << index;
      EXPECT_EQ(old.method, now.method) << old.name;
      EXPECT_EQ(old.mtime, now.mtime) << old.name;
      EXPECT_EQ(old.attributes, now.attributes) << old.name;
      bool changed =
          std::find(each.changed.begin(), each.changed.end(), old.name) != each.changed.end();
      EXPECT_EQ(changed, old.data != now.data) << old.name;
      NoEvents events;
      if (changed) {
        EXPECT_TRUE(readXml(now.data, events, &error)) << old.name << ": " << error;
      } else {
        EXPECT_TRUE(old.stored == now.stored) << old.name;
      }
    }
  }
}

TEST(OfficeZip, TellsWhatItCannotRead) {
  std::string docx = fixture("traps.docx");
  std::string broken = docx.substr(0, docx.size() / 2);
  OfficeZip zip;
  std::string error;
  EXPECT_FALSE(zip.open(broken, &error));
  EXPECT_EQ("not a zip archive", error);

  // A damaged part: its checksum no longer matches.
  std::string damaged = docx;
  size_t local = damaged.find("word/document.xml");
  ASSERT_NE(std::string::npos, local);
  damaged[local + 40] ^= 0x55;
  OfficeZip damagedZip;
  ASSERT_TRUE(damagedZip.open(damaged, &error)) << error;
  std::string document;
  DocumentReport report;
  EXPECT_FALSE(damagedZip.expand({}, &document, &report, &error));
  EXPECT_EQ(0u, error.find("has a part word/document.xml that ")) << error;
}

TEST(OfficeZip, RefusesToCopyADamagedMember) {
  std::string docx = fixture("traps.docx");
  // The settings part is stored deflated after its local header: damage its data.
  size_t local = docx.find("word/settings.xml");
  ASSERT_NE(std::string::npos, local);
  docx[local + 30] ^= 0x55;
  Family family;
  OfficeZip zip;
  std::string error;
  ASSERT_TRUE(zip.open(docx, &error)) << error;
  std::string document;
  DocumentReport report;
  EXPECT_FALSE(zip.expand({&family.kit, false, 0}, &document, &report, &error));
  EXPECT_EQ(0u, error.find("has a part word/settings.xml that cannot be read: ")) << error;
}

namespace {

// The archive with the member `name` given new data.
std::string withMember(const std::string& bytes, const char* name, const std::string& data) {
  zip_error_t error;
  zip_error_init(&error);
  std::string copy = bytes;
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_begin_write(source);
  zip_source_write(source, copy.data(), copy.size());
  zip_source_commit_write(source);
  zip_source_keep(source);
  zip_t* archive = zip_open_from_source(source, 0, &error);
  zip_source_t* replacement = zip_source_buffer(archive, data.data(), data.size(), 0);
  zip_file_replace(archive, zip_name_locate(archive, name, 0), replacement, 0);
  zip_close(archive);
  zip_source_open(source);
  zip_stat_t status;
  zip_source_stat(source, &status);
  std::string result(status.size, '\0');
  zip_source_read(source, result.data(), result.size());
  zip_source_close(source);
  zip_source_free(source);
  return result;
}

const Member* find(const std::vector<Member>& members, std::string_view name) {
  for (const Member& member : members) {
    if (member.name == name) return &member;
  }
  return nullptr;
}

}  // namespace

// The picture fixtures ask for the photos of Kit (a landscape JPEG), its sire (a portrait PNG)
// and its dam (a square JPEG); the grandparents' pictures stay, sharing the template's member.
TEST(OfficeZip, PhotosBecomeMembersOfTheirOwnDeclaredAndReferred) {
  Family family;
  std::string folder = std::string(LYNXVALE_SOURCE_DIR) + "/tests/documents/photos/";
  const char* files[] = {"landscape.jpg", "portrait.png", "square/square.jpg"};
  family.kit.setImage((folder + files[0]).c_str());
  family.tom.setImage((folder + files[1]).c_str());
  family.mia.setImage((folder + files[2]).c_str());
  std::string docx = fixture("pictures.docx");
  // A package that declares no type for .jpeg gets one.
  std::string types = find(members(docx), "[Content_Types].xml")->data;
  size_t jpeg = types.find("<Default Extension=\"jpeg\"");
  ASSERT_NE(jpeg, std::string::npos);
  std::string untyped = types;
  untyped.erase(jpeg, types.find("/>", jpeg) + 2 - jpeg);
  // A manifest whose root is followed by a comment and a processing instruction.
  std::string odt = fixture("pictures.odt");
  std::string manifest = find(members(odt), "META-INF/manifest.xml")->data;
  manifest.erase(manifest.find_last_not_of(" \t\r\n") + 1);
  const std::string trailer = "<!-- saved by </x> -->\n<?pi x?>\n";
  static const struct {
    const char* name;
    std::string bytes;
    const char* shownIn;
    std::vector<std::string> added;    // in the order the pictures ask for them
    std::vector<std::string> changed;  // besides the part that shows them
    std::vector<std::string> declared;
  } cases[] = {
      {"docx",
       docx,
       "word/document.xml",
       {"word/media/photo1.jpeg", "word/media/photo1.png", "word/media/photo2.jpeg"},
       {"word/_rels/document.xml.rels"},
       {}},
      {"docx without a type for jpeg",
       withMember(docx, "[Content_Types].xml", untyped),
       "word/document.xml",
       {"word/media/photo1.jpeg", "word/media/photo1.png", "word/media/photo2.jpeg"},
       {"word/_rels/document.xml.rels", "[Content_Types].xml"},
       {"<Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"}},
      {"odt",
       odt,
       "content.xml",
       {"Pictures/photo1.jpeg", "Pictures/photo1.png", "Pictures/photo2.jpeg"},
       {"META-INF/manifest.xml"},
       {"manifest:full-path=\"Pictures/photo1.jpeg\" manifest:media-type=\"image/jpeg\"",
        "manifest:full-path=\"Pictures/photo1.png\" manifest:media-type=\"image/png\"",
        "manifest:full-path=\"Pictures/photo2.jpeg\" manifest:media-type=\"image/jpeg\""}},
      {"odt with markup after its manifest's root",
       withMember(odt, "META-INF/manifest.xml", manifest + trailer),
       "content.xml",
       {"Pictures/photo1.jpeg", "Pictures/photo1.png", "Pictures/photo2.jpeg"},
       {"META-INF/manifest.xml"},
       {"manifest:full-path=\"Pictures/photo2.jpeg\" manifest:media-type=\"image/jpeg\"/>\n"
        "</manifest:manifest>" +
        trailer}},
      // A spreadsheet's frames are an OpenDocument's too.
      {"ods",
       withMember(fixture("pictures.odt"), "mimetype",
                  "application/vnd.oasis.opendocument.spreadsheet"),
       "content.xml",
       {"Pictures/photo1.jpeg", "Pictures/photo1.png", "Pictures/photo2.jpeg"},
       {"META-INF/manifest.xml"},
       {"manifest:full-path=\"Pictures/photo1.jpeg\" manifest:media-type=\"image/jpeg\""}},
  };
  for (const auto& c : cases) {
    OfficeZip zip;
    std::string error;
    ASSERT_TRUE(zip.open(c.bytes, &error)) << c.name << ": " << error;
    std::string document;
    DocumentReport report;
    PhotoSource source;
    lynxvale_testing::Screen screen;
    ASSERT_TRUE(zip.expand({&family.kit, false, 0, &source}, &document, &report, &error))
        << c.name << ": " << error;
    std::vector<Member> before = members(c.bytes);
    std::vector<Member> after = members(document);
    ASSERT_EQ(after.size(), before.size() + c.added.size()) << c.name;
    // Every member stays where it was with its bytes, unless it declares or shows the photos;
    // the template's picture, shared by the frames that stay, is one of them.
    for (size_t index = 0; index < before.size(); ++index) {
      const Member& old = before[index];
      EXPECT_EQ(old.name, after[index].name) << c.name;
      EXPECT_EQ(old.method, after[index].method) << old.name;
      bool changed = std::find(c.changed.begin(), c.changed.end(), old.name) != c.changed.end() ||
                     old.name == c.shownIn;
      EXPECT_EQ(changed, old.data != after[index].data) << c.name << ": " << old.name;
    }
    const std::string& shown = find(after, c.shownIn)->data;
    const std::string relationships =
        c.changed[0].find(".rels") != std::string::npos ? find(after, c.changed[0])->data : "";
    for (size_t index = 0; index < c.added.size(); ++index) {
      const Member& member = after[before.size() + index];
      EXPECT_EQ(member.name, c.added[index]) << c.name;
      EXPECT_EQ(member.method, ZIP_CM_STORE) << member.name;
      EXPECT_EQ(member.data, lynxvale_testing::readFile(folder + files[index])) << member.name;
      // The part refers to the member, a Word document through a new relationship.
      std::string reference = member.name.substr(member.name.find('/') + 1);
      if (relationships.empty()) {
        EXPECT_NE(shown.find("xlink:href=\"" + member.name + "\""), std::string::npos);
        continue;
      }
      size_t target = relationships.find("Target=\"" + reference + "\"");
      ASSERT_NE(target, std::string::npos) << member.name;
      size_t id = relationships.rfind("Id=\"", target) + 4;
      std::string embed = "r:embed=\"" + relationships.substr(id, relationships.find('"', id) - id);
      EXPECT_NE(shown.find(embed + "\""), std::string::npos) << embed;
    }
    for (const std::string& declaration : c.declared) {
      EXPECT_NE(find(after, c.changed.back())->data.find(declaration), std::string::npos)
          << c.name << ": " << declaration;
    }
  }
}
