// The output name: the run's name, completed with the template's extension, kept for later
// templates.
#include "document/output_name.h"

#include <cstring>

#include "myio/output.h"

namespace {

// The extension of a path: its file name's last '.' and what follows it. A '.' in a folder's
// name is none, and neither is the only '.' of a name that begins with it (".hidden").
const char* extensionOf(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* fileName = slash == nullptr ? path : slash + 1;
  const char* dot = std::strrchr(fileName, '.');
  return dot == nullptr || dot == fileName ? nullptr : dot;
}

}  // namespace

void completeOutputName(char* name, const char* templatePath) {
  if (extensionOf(name) != nullptr) return;
  const char* extension = extensionOf(templatePath);
  if (extension == nullptr) return;
  size_t length = strnlen(name, kOutputNameSize - 1);
  for (; *extension != '\0' && length < kOutputNameSize - 1; ++extension) {
    name[length++] = *extension;
  }
  name[length] = '\0';
}

bool savePedigree(WorkingCopy& document, uint32_t length, const ExpansionSettings& settings) {
  // The name is shown before the attempt, so it is there also when the file cannot be written.
  if (!settings.quiet) pf("\nSaving pedigree as %s", settings.outputName);
  return saveWorkingCopy(document, length, settings.outputName);
}

bool savePedigreeBytes(WorkingCopy& document, const void* bytes, uint32_t length,
                       const ExpansionSettings& settings) {
  if (!settings.quiet) pf("\nSaving pedigree as %s", settings.outputName);
  return saveOtherBytes(document, bytes, length, settings.outputName);
}
