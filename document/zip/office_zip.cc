// Recognition of .docx, .xlsx, .odt and .ods archives and the expansion of their text parts.
#include "document/zip/office_zip.h"

#include <algorithm>
#include <cstring>

#include "document/docx/docx_part.h"
#include "document/odf/odf_part.h"
#include "document/xlsx/xlsx_part.h"
#include "document/xml/xml_reader.h"
#include "document/zip/package.h"

namespace {

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return result;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool isMainDocument(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "wordprocessingml.document.main+xml") ||
         endsWith(folded, "wordprocessingml.template.main+xml") ||
         endsWith(folded, "ms-word.document.macroenabled.main+xml") ||
         endsWith(folded, "ms-word.template.macroenabledtemplate.main+xml");
}

// Headers, footers and notes, reached through the main part's relationships.
bool holdsText(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "wordprocessingml.header+xml") ||
         endsWith(folded, "wordprocessingml.footer+xml") ||
         endsWith(folded, "wordprocessingml.footnotes+xml") ||
         endsWith(folded, "wordprocessingml.endnotes+xml");
}

bool isMainWorkbook(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "spreadsheetml.sheet.main+xml") ||
         endsWith(folded, "spreadsheetml.template.main+xml") ||
         endsWith(folded, "ms-excel.sheet.macroenabled.main+xml") ||
         endsWith(folded, "ms-excel.template.macroenabled.main+xml");
}

// The shared strings, and the sheets with their inline strings, headers and footers.
bool holdsCells(std::string_view type) {
  std::string folded = lowered(type);
  return endsWith(folded, "spreadsheetml.sharedstrings+xml") ||
         endsWith(folded, "spreadsheetml.worksheet+xml") ||
         endsWith(folded, "spreadsheetml.chartsheet+xml") ||
         endsWith(folded, "spreadsheetml.dialogsheet+xml") ||
         endsWith(folded, "ms-excel.macrosheet+xml");
}

constexpr std::string_view kOdtTypes[] = {"application/vnd.oasis.opendocument.text",
                                          "application/vnd.oasis.opendocument.text-template"};
constexpr std::string_view kOdsTypes[] = {
    "application/vnd.oasis.opendocument.spreadsheet",
    "application/vnd.oasis.opendocument.spreadsheet-template"};

bool isOneOf(std::string_view type, const std::string_view (&types)[2]) {
  return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

bool OfficeZip::open(std::string_view bytes, std::string* error) {
  if (!archive_.open(bytes, error)) return false;
  std::string mediaType = odfMediaType(archive_);
  if (isOneOf(mediaType, kOdtTypes) || isOneOf(mediaType, kOdsTypes)) {
    kind_ = isOneOf(mediaType, kOdtTypes) ? OfficeZipKind::kOdt : OfficeZipKind::kOds;
    expandPart_ = expandOdfPart;
    findOdfParts();
    return true;
  }
  OpcPackage package;
  if (!package.open(archive_)) return true;
  if (isMainDocument(package.mainPart().contentType)) {
    kind_ = OfficeZipKind::kDocx;
    expandPart_ = expandDocxPart;
    findOpcParts(package, holdsText, true);
  } else if (isMainWorkbook(package.mainPart().contentType)) {
    kind_ = OfficeZipKind::kXlsx;
    expandPart_ = expandXlsxPart;
    findOpcParts(package, holdsCells, false);
  }
  return true;
}

void OfficeZip::findOdfParts() {
  for (const char* name : {"content.xml", "styles.xml"}) {
    int64_t index = archive_.find(name);
    if (index >= 0) textParts_.push_back(static_cast<uint64_t>(index));
  }
  std::sort(textParts_.begin(), textParts_.end());
  std::string manifest;
  std::string ignored;
  int64_t index = archive_.find("META-INF/manifest.xml");
  if (index >= 0 && archive_.read(static_cast<uint64_t>(index), &manifest, &ignored)) {
    encrypted_ = manifest.find("encryption-data") != std::string::npos;
  }
  for (uint64_t member = 0; member < archive_.count(); ++member) {
    std::string_view name = archive_.name(member);
    if (name.substr(0, 9) == "META-INF/" && lowered(name).find("signatures") != std::string::npos) {
      signed_ = true;
    }
  }
}

void OfficeZip::findOpcParts(const OpcPackage& package, bool (*holdsText)(std::string_view),
                             bool mainHoldsText) {
  if (mainHoldsText) textParts_.push_back(package.mainPart().member);
  for (const OpcPart& part : package.relatedParts(package.mainPart().name)) {
    if (holdsText(part.contentType)) textParts_.push_back(part.member);
  }
  // Parts are expanded, and warned about, in the archive's order.
  std::sort(textParts_.begin(), textParts_.end());
  textParts_.erase(std::unique(textParts_.begin(), textParts_.end()), textParts_.end());
  for (uint64_t member = 0; member < archive_.count(); ++member) {
    if (archive_.name(member).substr(0, 15) == "_xmlsignatures/") signed_ = true;
  }
}

bool OfficeZip::expand(const ViewSettings& settings, std::string* document, DocumentReport* report,
                       std::string* error) {
  if (encrypted_) {
    *error = "is encrypted; save it without a password to use it as a template";
    return false;
  }
  for (uint64_t index : textParts_) {
    std::string name(archive_.name(index));
    std::string part;
    std::string why;
    if (!archive_.read(index, &part, &why)) {
      *error = "has a part " + name + " that cannot be read: " + why;
      return false;
    }
    PartExpansion expansion;
    if (!expandPart_(part, settings, &expansion, &why)) {
      *error = "has a part " + name + " that " + why;
      return false;
    }
    for (const std::string& warning : expansion.warnings) {
      report->warnings.push_back("in " + name + ", " + warning);
    }
    if (expansion.missingCat) {
      report->missingCat = true;
      return true;
    }
    if (!expansion.changed) continue;
    report->changed = true;
    if (!archive_.replace(index, std::move(expansion.bytes), &why)) {
      *error = "could not take the new " + name + ": " + why;
      return false;
    }
  }
  report->signatureBroken = signed_ && report->changed;
  if (!report->changed) return true;
  // Members are copied as they are stored: a damaged one would make a damaged document.
  for (uint64_t index = 0; index < archive_.count(); ++index) {
    if (std::find(textParts_.begin(), textParts_.end(), index) != textParts_.end()) continue;
    std::string why;
    if (!archive_.check(index, &why)) {
      *error = "has a part " + std::string(archive_.name(index)) + " that cannot be read: " + why;
      return false;
    }
  }
  if (!archive_.write(document, error)) {
    *error = "could not be written as a zip archive: " + *error;
    return false;
  }
  return true;
}
