// Template expansion: the template is copied beside its document, expanded there and saved.
#include "document/expand.h"

#include "document/output_name.h"
#include "document/raw/raw_expansion.h"
#include "fileio/working_copy.h"
#include "myio/fatal_exit.h"
#include "myio/output.h"

namespace {

// The template being expanded, held here so that a fatal end leaves it reachable.
WorkingCopy currentTemplate;

}  // namespace

void expandTemplate(const char* path, CatRecord* cat, const ExpansionSettings& settings) {
  // The copy is made beside the document, so its name must be complete before the expansion.
  completeOutputName(settings.outputName, path);
  currentTemplate = openWorkingCopy(path, settings.outputName);
  if (!settings.quiet) pf("\nUsing file %s as template", path);
  Expansion expansion = expandInPlace(currentTemplate.bytes.buffer, currentTemplate.bytes.size, cat,
                                      settings.compress, settings.restriction);
  if (expansion.missingCat) {
    pf("\n");
    pf("Template %s needs a cat: select one with c before i", path);
    pf("\n");
    errorExit(kExitFatal);
  }
  // Several templates in one run would otherwise each keep a whole document in memory.
  savePedigree(currentTemplate, expansion.length, settings);
}
