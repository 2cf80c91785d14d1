// Template expansion: the template is recognised, expanded by its text or as raw bytes, and
// saved. Raw bytes are read in blocks and written into a working file beside the document as
// they are expanded; a format read by its text, or a document saved in place, takes the
// template whole.
#include "document/expand.h"

#include <string>
#include <string_view>

#include "document/formats.h"
#include "document/output_name.h"
#include "document/photo/photo_source.h"
#include "document/raw/raw_expansion.h"
#include "fileio/working_copy.h"
#include "myio/fatal_exit.h"
#include "myio/output.h"

namespace {

// The template being expanded, held here so that a fatal end leaves it reachable.
WorkingCopy currentTemplate;

// Raw bytes are read in blocks of this size: large enough that reading and writing cost little
// per byte, small enough that a block stays in the processor's cache. The area begins at a
// page, so that the blocks, after the expansion's lead, are read to whole pages.
constexpr uint32_t kBlockSize = 256 << 10;
constexpr uint32_t kPage = 4096;
alignas(kPage) unsigned char area[kStreamLead + kBlockSize];

class WorkingCopyStream : public RawStream {
 public:
  explicit WorkingCopyStream(WorkingCopy& copy) : copy_(copy) {}
  uint32_t read(unsigned char* bytes, uint32_t size) override {
    return readTemplate(copy_, bytes, size);
  }
  void write(const unsigned char* bytes, uint32_t count) override {
    writeDocument(copy_, bytes, count);
  }

 private:
  WorkingCopy& copy_;
};

[[noreturn]] void refuseTemplate(const char* path, const std::string& why) {
  pf("\n");
  pf("Template %s %s", path, why.c_str());
  pf("\n");
  errorExit(kExitFatal);
}

[[noreturn]] void endForMissingCat(const char* path) {
  pf("\n");
  pf("Template %s needs a cat: select one with c before i", path);
  pf("\n");
  errorExit(kExitFatal);
}

// Expands a template of a format read by its text and saves it, setting `saved` to whether
// the document was written. Returns false, having done nothing, when the template is of no
// format of the table.
bool expandDocument(const char* path, CatRecord* cat, const ExpansionSettings& settings,
                    bool* saved) {
  TemplateProbe probe(currentTemplate.bytes.buffer, currentTemplate.bytes.size);
  std::string error;
  const TemplateFormat* format = findFormat(probe, &error);
  if (format == nullptr) {
    if (!error.empty()) refuseTemplate(path, error);
    return false;
  }
  if (!settings.quiet && format->readAs != nullptr) {
    pf("\nReading it by its text as %s", format->readAs);
  }
  FormatExpansion report;
  ViewSettings view{cat, settings.compress, settings.restriction, settings.photos};
  if (settings.photos != nullptr) settings.photos->forgetLateFailure();
  bool expanded = format->expand(probe, view, &report, &error);
  // A photo that changed under the expansion left its picture half made; it also says best why
  // an archive could not be written.
  if (settings.photos != nullptr && !settings.photos->lateFailure().empty()) {
    refuseTemplate(path, "could not be expanded: " + settings.photos->lateFailure());
  }
  if (!expanded) refuseTemplate(path, error);
  if (report.missingCat) endForMissingCat(path);
  for (const std::string& warning : report.warnings) {
    pf("\n");
    pf("Template %s: %s", path, warning.c_str());
    pf("\n");
  }
  if (report.signatureBroken) {
    pf("\n");
    pf("Template %s is signed: its signature does not match the expanded document", path);
    pf("\n");
  }
  if (!report.changed) {
    *saved = savePedigree(currentTemplate, currentTemplate.bytes.size, settings);
  } else if (report.document.size() >= (uint64_t{1} << 32)) {
    refuseTemplate(path, "would grow to 4 GiB or more when expanded");
  } else {
    *saved = savePedigreeBytes(currentTemplate, report.document.data(),
                               static_cast<uint32_t>(report.document.size()), settings);
  }
  return true;
}

// Expands a template of raw bytes a block at a time into its working file, and saves it.
bool expandStreamedRaw(const char* path, CatRecord* cat, const ExpansionSettings& settings) {
  WorkingCopyStream stream(currentTemplate);
  Expansion expansion =
      expandStreamed(stream, area, sizeof area, cat, settings.compress, settings.restriction);
  if (expansion.missingCat) endForMissingCat(path);
  return savePedigree(currentTemplate, expansion.length, settings);
}

}  // namespace

bool expandTemplate(const char* path, CatRecord* cat, const ExpansionSettings& settings) {
  currentTemplate = openWorkingCopy(path, settings.outputName);
  if (!settings.quiet) pf("\nUsing file %s as template", path);
  if (isStreamed(currentTemplate)) {
    unsigned char beginning[kPage];
    uint32_t size = peekTemplate(currentTemplate, beginning, kPage);
    if (settings.rawBytes ||
        !mayBeAFormat(std::string_view(reinterpret_cast<char*>(beginning), size))) {
      return expandStreamedRaw(path, cat, settings);
    }
    // The formats read by their text take the template whole.
    currentTemplate.bytes = loadWholeFile(path);
  }
  bool saved = false;
  if (!settings.rawBytes && expandDocument(path, cat, settings, &saved)) return saved;
  Expansion expansion = expandInPlace(currentTemplate.bytes.buffer, currentTemplate.bytes.size, cat,
                                      settings.compress, settings.restriction);
  if (expansion.missingCat) endForMissingCat(path);
  // Several templates in one run would otherwise each keep a whole document in memory.
  return savePedigree(currentTemplate, expansion.length, settings);
}
