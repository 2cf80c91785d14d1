// Tests of the output name: when and what of the template's extension is appended.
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
    char name[kOutputNameSize];
    std::strcpy(name, c.name);
    completeOutputName(name, c.templatePath);
    EXPECT_STREQ(name, c.expected) << c.name << " with " << c.templatePath;
  }
}

TEST(CompleteOutputName, NeverRunsPastTheBuffer) {
  static const struct {
    size_t length;
    const char* appended;
  } cases[] = {{250, ".docx"}, {252, ".do"}, {254, "."}, {255, ""}};
  for (const auto& c : cases) {
    char name[kOutputNameSize + 1];
    name[kOutputNameSize] = 'G';  // a guard just past the buffer
    std::memset(name, 'n', c.length);
    name[c.length] = '\0';
    completeOutputName(name, "t.docx");
    EXPECT_EQ(std::string(name), std::string(c.length, 'n') + c.appended) << c.length;
    EXPECT_EQ(name[kOutputNameSize], 'G') << c.length;
  }
}
