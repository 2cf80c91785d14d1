// Tests of the output name: when and what of the template's extension is appended.
#include "document/output_name.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(CompleteOutputName, AppendsTheTemplatesFirstDotAndThreeCharacters) {
  static const struct {
    const char* name;
    const char* templatePath;
    const char* expected;
  } cases[] = {
      {"pedout", "PEDBLANK.DOC", "pedout.DOC"},
      {"pedout", "letter.html", "pedout.htm"},
      {"pedout", "a.b", "pedout.b"},
      {"pedout", "TEMPLATE", "pedout"},
      {"pedout", "..\\tpl\\ped.doc", "pedout..\\t"},
      {"pedout", "tpl.a\\ped.doc", "pedout.a\\p"},
      {"pedout", "dir/x.", "pedout."},
      {"out.", "a.doc", "out."},
      {"..\\out", "a.doc", "..\\out"},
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
  } cases[] = {{251, ".doc"}, {252, ".do"}, {254, "."}, {255, ""}};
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
