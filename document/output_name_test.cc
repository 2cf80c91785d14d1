// Tests of the output name: when and what of the template's extension is appended, and the
// names that name no file.
#include "document/output_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CompleteOutputName, AppendsTheWholeExtensionOfTheTemplatesFileName) {
  static const struct {
    const char* name;
    const char* templatePath;
    const char* expected;
  } cases[] = {
      {"pedout", "PEDBLANK.DOC", "pedout.DOC"},
      {"pedout", "cert.docx", "pedout.docx"},
      {"pedout", "letter.html", "pedout.html"},
      {"pedout", "a.b", "pedout.b"},
      {"pedout", "TEMPLATE", "pedout"},
      {"pedout", "./t.docx", "pedout.docx"},
      {"pedout", "../tpl/ped.doc", "pedout.doc"},
      {"pedout", "tpl.a/ped", "pedout"},
      {"pedout", "tpl/.hidden", "pedout"},
      {"pedout", "my.cert.fodt", "pedout.fodt"},
      {"pedout", "dir/x.", "pedout."},
      {"out.", "a.doc", "out."},
      {"../out", "a.doc", "../out.doc"},
      {".out", "a.doc", ".out.doc"},
      {"report.doc", "b.txt", "report.doc"},
  };
  for (const auto& c : cases) {
    std::string name = c.name;
    completeOutputName(name, c.templatePath);
    EXPECT_EQ(name, c.expected) << c.name << " with " << c.templatePath;
    completeOutputName(name, c.templatePath);
    EXPECT_EQ(name, c.expected) << c.name << " completed twice";
  }
}

// Whether the file system takes so long a name is for the file system to say.
TEST(CompleteOutputName, NeverCutsTheNameNorTheExtension) {
  for (size_t length : {250, 255, 300}) {
    std::string name(length, 'n');
    completeOutputName(name, "t.docx");
    EXPECT_EQ(name, std::string(length, 'n') + ".docx") << length;
  }
}

TEST(OutputNameRefusal, NamesThatNameNoFile) {
  static const struct {
    const char* name;
    const char* refusal;
  } cases[] = {
      {"", "not an empty word"},
      {"sub/", "not a folder: sub/"},
      {"/", "not a folder: /"},
      {".", "not a folder: ."},
      {"..", "not a folder: .."},
      {"sub/..", "not a folder: sub/.."},
      {"out", ""},
      {".out", ""},
      {"sub/out.", ""},
      {"...", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(outputNameRefusal(c.name), c.refusal) << c.name;
}
