// The output name: the run's name, completed with the template's extension, kept for later
// templates.
#include "document/save_pedigree.h"

#include <cstring>

#include "fileio/load_save.h"
#include "myio/output.h"

void completeOutputName(char* name, const char* templatePath) {
  if (std::strchr(name, '.') != nullptr) return;
  const char* extension = std::strchr(templatePath, '.');
  if (extension == nullptr) return;
  size_t length = strnlen(name, kOutputNameSize - 1);
  // The '.' and up to three characters after it, fewer when the path ends sooner.
  for (int taken = 0; taken < 4 && extension[taken] != '\0'; ++taken) {
    if (length >= kOutputNameSize - 1) break;
    name[length++] = extension[taken];
  }
  name[length] = '\0';
}

namespace {
// The name is shown before the attempt, so it is there also when the file cannot be written.
const char* announceOutputName(const char* templatePath) {
  completeOutputName(outputName, templatePath);
  if (!quietMode) pf("\nSaving pedigree as %s", outputName);
  return outputName;
}
}  // namespace

void savePedigree(const char* templatePath, const unsigned char* buffer, uint32_t length) {
  saveWholeFile(buffer, length, announceOutputName(templatePath));
}

void savePedigree(const char* templatePath, WorkingCopy& document, uint32_t length) {
  saveWorkingCopy(document, length, announceOutputName(templatePath));
}
