// Recognition of .docx and .odt archives and the expansion of their text parts.
#include "document/zip/office_zip.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "document/docx/docx_part.h"
#include "document/odf/odf_part.h"
#include "document/xml/xml_reader.h"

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

// The content types of a package's parts: by part name, else by extension.
class ContentTypes : public XmlHandler {
 public:
  std::string typeOf(std::string_view member) const {
    std::string partName(1, '/');
    partName.append(member);
    auto named = overrides_.find(lowered(partName));
    if (named != overrides_.end()) return named->second;
    size_t dot = member.rfind('.');
    size_t slash = member.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
      return {};
    }
    auto byExtension = defaults_.find(lowered(member.substr(dot + 1)));
    return byExtension == defaults_.end() ? std::string() : byExtension->second;
  }

  bool declaresMainDocument() const {
    for (const auto& [part, type] : overrides_) {
      if (isMainDocument(type)) return true;
    }
    return false;
  }

  static bool isMainDocument(std::string_view type) {
    std::string folded = lowered(type);
    return endsWith(folded, "wordprocessingml.document.main+xml") ||
           endsWith(folded, "wordprocessingml.template.main+xml") ||
           endsWith(folded, "ms-word.document.macroenabled.main+xml") ||
           endsWith(folded, "ms-word.template.macroenabledtemplate.main+xml");
  }

  static bool holdsText(std::string_view type) {
    std::string folded = lowered(type);
    return isMainDocument(folded) || endsWith(folded, "wordprocessingml.header+xml") ||
           endsWith(folded, "wordprocessingml.footer+xml") ||
           endsWith(folded, "wordprocessingml.footnotes+xml") ||
           endsWith(folded, "wordprocessingml.endnotes+xml");
  }

 private:
  void startElement(const XmlName& name, const char** attributes, ByteRange) override {
    const char* key = nullptr;
    const char* type = nullptr;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      if (std::strcmp(attribute[0], "PartName") == 0 ||
          std::strcmp(attribute[0], "Extension") == 0) {
        key = attribute[1];
      } else if (std::strcmp(attribute[0], "ContentType") == 0) {
        type = attribute[1];
      }
    }
    if (key == nullptr || type == nullptr) return;
    if (name.local == "Override") overrides_[lowered(key)] = type;
    if (name.local == "Default") defaults_[lowered(key)] = type;
  }
  void endElement(ByteRange) override {}
  void characters(std::string_view, ByteRange) override {}

  std::map<std::string, std::string> overrides_;
  std::map<std::string, std::string> defaults_;
};

constexpr std::string_view kOdtTypes[] = {"application/vnd.oasis.opendocument.text",
                                          "application/vnd.oasis.opendocument.text-template"};

}  // namespace

bool OfficeZip::open(std::string_view bytes, std::string* error) {
  if (!archive_.open(bytes, error)) return false;
  std::string data;
  std::string ignored;
  if (archive_.count() > 0 && archive_.name(0) == "mimetype" && archive_.read(0, &data, &ignored) &&
      std::find(std::begin(kOdtTypes), std::end(kOdtTypes), data) != std::end(kOdtTypes)) {
    kind_ = OfficeZipKind::kOdt;
    for (const char* name : {"content.xml", "styles.xml"}) {
      int64_t index = archive_.find(name);
      if (index >= 0) textParts_.push_back(static_cast<uint64_t>(index));
    }
    std::sort(textParts_.begin(), textParts_.end());
    int64_t manifest = archive_.find("META-INF/manifest.xml");
    if (manifest >= 0 && archive_.read(static_cast<uint64_t>(manifest), &data, error)) {
      encrypted_ = data.find("encryption-data") != std::string::npos;
    }
    for (uint64_t index = 0; index < archive_.count(); ++index) {
      std::string_view name = archive_.name(index);
      if (name.substr(0, 9) == "META-INF/" &&
          lowered(name).find("signatures") != std::string::npos) {
        signed_ = true;
      }
    }
    return true;
  }
  return findDocxParts(error);
}

bool OfficeZip::findDocxParts(std::string* error) {
  int64_t typesIndex = archive_.find("[Content_Types].xml");
  if (typesIndex < 0) return true;
  std::string types;
  ContentTypes contentTypes;
  std::string ignored;
  // A package whose content types cannot be read is no Word document we can recognise.
  if (!archive_.read(static_cast<uint64_t>(typesIndex), &types, &ignored) ||
      !readXml(types, contentTypes, &ignored) || !contentTypes.declaresMainDocument()) {
    return true;
  }
  (void)error;
  kind_ = OfficeZipKind::kDocx;
  for (uint64_t index = 0; index < archive_.count(); ++index) {
    std::string_view name = archive_.name(index);
    if (ContentTypes::holdsText(contentTypes.typeOf(name))) textParts_.push_back(index);
    if (name.substr(0, 15) == "_xmlsignatures/") signed_ = true;
  }
  return true;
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
    bool read = kind_ == OfficeZipKind::kDocx ? expandDocxPart(part, settings, &expansion, &why)
                                              : expandOdfPart(part, settings, &expansion, &why);
    if (!read) {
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
