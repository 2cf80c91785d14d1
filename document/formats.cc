// The table of template formats: each entry binds a container's own functions to the shape
// that the expansion walks.
#include "document/formats.h"

#include <utility>

#include "document/doc/word_expansion.h"
#include "document/html/html_document.h"
#include "document/html/html_expansion.h"
#include "document/odf/odf_part.h"
#include "document/raw/raw_expansion.h"
#include "document/rtf/rtf_document.h"
#include "document/rtf/rtf_expansion.h"
#include "document/zip/zip_archive.h"

OfficeZip* TemplateProbe::zip(std::string* error) {
  if (!zipTried_) {
    zipTried_ = true;
    if (looksLikeZip(text())) {
      zip_ = std::make_unique<OfficeZip>();
      if (!zip_->open(text(), &zipError_)) zip_.reset();
    }
  }
  if (!zipError_.empty()) *error = zipError_;
  return zip_.get();
}

namespace {

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

Recognition recogniseZip(TemplateProbe& probe, OfficeZipKind kind) {
  std::string error;
  OfficeZip* zip = probe.zip(&error);
  return zip != nullptr && zip->kind() == kind ? Recognition::kMine : Recognition::kNotMine;
}

bool mayBeZip(std::string_view beginning) { return looksLikeZip(beginning); }

Recognition recogniseDocx(TemplateProbe& probe, std::string*) {
  return recogniseZip(probe, OfficeZipKind::kDocx);
}

Recognition recogniseOdt(TemplateProbe& probe, std::string*) {
  return recogniseZip(probe, OfficeZipKind::kOdt);
}

Recognition recogniseXlsx(TemplateProbe& probe, std::string*) {
  return recogniseZip(probe, OfficeZipKind::kXlsx);
}

Recognition recogniseOds(TemplateProbe& probe, std::string*) {
  return recogniseZip(probe, OfficeZipKind::kOds);
}

// A zip archive that no format before claims: raw expansion could only break its compressed
// bytes, or an archive already damaged further.
Recognition refuseOtherZip(TemplateProbe& probe, std::string* reason) {
  std::string error;
  OfficeZip* zip = probe.zip(&error);
  if (zip != nullptr) {
    *reason =
        "is a zip archive that is no Word document, Excel workbook or OpenDocument text or "
        "spreadsheet; put b before i to expand its bytes anyway";
  } else if (!error.empty()) {
    *reason = "begins like a zip archive but cannot be read as one (" + error +
              "); to expand it as raw bytes, put b before i";
  } else {
    return Recognition::kNotMine;
  }
  return Recognition::kRefused;
}

bool expandZip(TemplateProbe& probe, const ViewSettings& settings, FormatExpansion* result,
               std::string* error) {
  std::string ignored;
  return probe.zip(&ignored)->expand(settings, &result->document, result, error);
}

// XML and HTML begin with '<' after a byte order mark and blanks, or in UTF-16 with a zero
// byte beside it.
bool mayBeMarkup(std::string_view beginning) {
  if (beginning.size() >= 2 &&
      (beginning[0] == '\0' || beginning[1] == '\0' || beginning.substr(0, 2) == "\xFE\xFF" ||
       beginning.substr(0, 2) == "\xFF\xFE")) {
    return true;
  }
  if (beginning.substr(0, 3) == "\xEF\xBB\xBF") beginning.remove_prefix(3);
  size_t at = beginning.find_first_not_of(" \t\r\n\f\v");
  return at == std::string_view::npos || beginning[at] == '<';
}

Recognition recogniseFlatOdf(TemplateProbe& probe, std::string*) {
  return isFlatOdf(probe.text()) ? Recognition::kMine : Recognition::kNotMine;
}

bool expandFlatOdf(TemplateProbe& probe, const ViewSettings& settings, FormatExpansion* result,
                   std::string* error) {
  PartExpansion expansion;
  if (!expandOdfPart(probe.text(), settings, &expansion, error)) return false;
  result->warnings = std::move(expansion.warnings);
  result->missingCat = expansion.missingCat;
  result->changed = expansion.changed;
  result->document = std::move(expansion.bytes);
  return true;
}

bool mayBeCompoundFile(std::string_view beginning) {
  return looksLikeCompoundFile(bytesOf(beginning), beginning.size());
}

Recognition recogniseWord97(TemplateProbe& probe, std::string* reason) {
  if (!looksLikeCompoundFile(probe.bytes(), probe.size())) return Recognition::kNotMine;
  bool word97 = false;
  std::string error;
  if (!isWord97Document(probe.bytes(), probe.size(), &word97, &error)) {
    *reason = "begins like a compound file but cannot be read as one (" + error +
              "); to expand it as raw bytes, put b before i";
    return Recognition::kRefused;
  }
  // Another program's compound file, or an older Word's, whose text is 8-bit: raw bytes.
  return word97 ? Recognition::kMine : Recognition::kNotMine;
}

// Word and LibreOffice keep a document saved with a password to open (a .docx, as any Office
// package) encrypted in a compound file without a WordDocument stream.
Recognition refuseEncryptedPackage(TemplateProbe& probe, std::string* reason) {
  if (!looksLikeCompoundFile(probe.bytes(), probe.size()) ||
      !isEncryptedPackage(probe.bytes(), probe.size())) {
    return Recognition::kNotMine;
  }
  *reason = "is encrypted; save it without a password to use it as a template";
  return Recognition::kRefused;
}

bool expandWord97(TemplateProbe& probe, const ViewSettings& settings, FormatExpansion* result,
                  std::string* error) {
  if (settings.compress) {
    result->warnings.push_back("p is ignored for a Word 97-2003 document, which keeps its length");
  }
  if (!expandWordDocument(probe.bytes(), probe.size(), settings, result, error)) {
    *error = "cannot be read as a Word 97-2003 document: " + *error;
    return false;
  }
  // The changes stand in the template's bytes themselves, which are saved as they are.
  result->changed = false;
  return true;
}

bool mayBeRtf(std::string_view beginning) { return isRtf(bytesOf(beginning), beginning.size()); }

Recognition recogniseRtf(TemplateProbe& probe, std::string*) {
  return isRtf(probe.bytes(), probe.size()) ? Recognition::kMine : Recognition::kNotMine;
}

bool expandRtf(TemplateProbe& probe, const ViewSettings& settings, FormatExpansion* result,
               std::string*) {
  expandRtfDocument(probe.text(), settings, &result->document, result);
  return true;
}

Recognition recogniseHtml(TemplateProbe& probe, std::string*) {
  return isHtml(probe.bytes(), probe.size()) ? Recognition::kMine : Recognition::kNotMine;
}

bool expandHtml(TemplateProbe& probe, const ViewSettings& settings, FormatExpansion* result,
                std::string*) {
  expandHtmlDocument(probe.text(), settings, &result->document, result);
  return true;
}

bool mayBeBinary(std::string_view beginning) {
  return isBinaryData(bytesOf(beginning), static_cast<uint32_t>(beginning.size()));
}

Recognition recogniseBinary(TemplateProbe& probe, std::string*) {
  return isBinaryData(probe.bytes(), probe.size()) ? Recognition::kMine : Recognition::kNotMine;
}

// Binary data is expanded as raw bytes that keep their place: whatever points into the file
// (a compound file's sectors, a Word 2.0 file's offsets) still finds what it points to.
bool expandBinary(TemplateProbe& probe, const ViewSettings& settings, FormatExpansion* result,
                  std::string*) {
  if (settings.compress) {
    result->warnings.push_back("p is ignored for a binary file, which keeps its length");
  }
  Expansion expansion =
      expandBinaryInPlace(probe.bytes(), probe.size(), settings.start, settings.restriction);
  result->missingCat = expansion.missingCat;
  // The changes stand in the template's bytes themselves, which are saved as they are.
  result->changed = false;
  return true;
}

// In the order they are asked: the first that claims a template has it.
constexpr TemplateFormat kTemplateFormats[] = {
    {"a Word document", mayBeZip, recogniseDocx, expandZip},
    {"an OpenDocument text", mayBeZip, recogniseOdt, expandZip},
    {"an Excel workbook", mayBeZip, recogniseXlsx, expandZip},
    {"an OpenDocument spreadsheet", mayBeZip, recogniseOds, expandZip},
    // Every zip archive that the formats above do not claim.
    {nullptr, mayBeZip, refuseOtherZip, nullptr},
    {"a flat OpenDocument text", mayBeMarkup, recogniseFlatOdf, expandFlatOdf},
    {"a Word 97-2003 document", mayBeCompoundFile, recogniseWord97, expandWord97},
    {nullptr, mayBeCompoundFile, refuseEncryptedPackage, nullptr},
    {"an RTF document", mayBeRtf, recogniseRtf, expandRtf},
    {"an HTML page", mayBeMarkup, recogniseHtml, expandHtml},
    // Raw bytes, but binary: no progress line, as for any raw template.
    {nullptr, mayBeBinary, recogniseBinary, expandBinary},
};

}  // namespace

bool mayBeAFormat(std::string_view beginning) {
  for (const TemplateFormat& format : kTemplateFormats) {
    if (format.mayBe(beginning)) return true;
  }
  return false;
}

const TemplateFormat* findFormat(TemplateProbe& probe, std::string* reason) {
  for (const TemplateFormat& format : kTemplateFormats) {
    switch (format.recognise(probe, reason)) {
      case Recognition::kMine:
        return &format;
      case Recognition::kRefused:
        return nullptr;
      case Recognition::kNotMine:
        break;
    }
  }
  return nullptr;
}
