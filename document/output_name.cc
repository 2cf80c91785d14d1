// The output name: the run's name, completed with the template's extension, kept for later
// templates.
#include "document/output_name.h"

#include <cstring>
#include <string_view>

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

void completeOutputName(std::string& name, const char* templatePath) {
  if (extensionOf(name.c_str()) != nullptr) return;
  const char* extension = extensionOf(templatePath);
  if (extension != nullptr) name += extension;
}

std::string outputNameRefusal(const char* name) {
  if (name[0] == '\0') return "not an empty word";
  std::string_view fileName(name);
  size_t slash = fileName.rfind('/');
  if (slash != std::string_view::npos) fileName.remove_prefix(slash + 1);
  // The extension would make a hidden file in the folder of a name that only names the folder.
  if (fileName.empty() || fileName == "." || fileName == "..") {
    return std::string("not a folder: ") + name;
  }
  return "";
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
