// The output name: the run's name, completed with the template's extension, kept for later
// templates.
#include "document/output_name.h"

#include <cstring>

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

void savePedigree(WorkingCopy& document, uint32_t length, const ExpansionSettings& settings) {
  // The name is shown before the attempt, so it is there also when the file cannot be written.
  if (!settings.quiet) pf("\nSaving pedigree as %s", settings.outputName);
  saveWorkingCopy(document, length, settings.outputName);
}

void savePedigreeBytes(WorkingCopy& document, const void* bytes, uint32_t length,
                       const ExpansionSettings& settings) {
  if (!settings.quiet) pf("\nSaving pedigree as %s", settings.outputName);
  saveOtherBytes(document, bytes, length, settings.outputName);
}
