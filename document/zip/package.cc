// OpenDocument media types and OPC relationships, read from the package's own parts.
#include "document/zip/package.h"

#include <cstring>

#include "document/xml/xml_reader.h"

namespace {

constexpr std::string_view kManifestNamespace =
    "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";

std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return result;
}

std::string_view withoutSlash(std::string_view name) {
  if (!name.empty() && name[0] == '/') name.remove_prefix(1);
  return name;
}

bool endsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// An attribute's value when its qualified name, as written, has the local part `local` in the
// namespace `uri` (no namespace when `uri` is empty: an attribute without a prefix has none).
template <typename Resolve>
const char* attributeValue(const char** attributes, std::string_view uri, std::string_view local,
                           Resolve&& uriOf) {
  for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
    std::string_view prefix;
    std::string_view name;
    splitQualifiedName(attribute[0], &prefix, &name);
    if (name != local) continue;
    if (uri.empty() ? prefix.empty() : !prefix.empty() && uriOf(prefix) == uri) {
      return attribute[1];
    }
  }
  return nullptr;
}

// The media type the manifest gives the package's root.
class RootMediaType : public XmlHandler {
 public:
  std::string mediaType;

 private:
  void startElement(const XmlName& name, const char** attributes, ByteRange) override {
    if (name.local != "file-entry" || name.uri != kManifestNamespace || !mediaType.empty()) return;
    auto resolve = [this](std::string_view prefix) { return uriOf(prefix); };
    const char* path = attributeValue(attributes, kManifestNamespace, "full-path", resolve);
    const char* type = attributeValue(attributes, kManifestNamespace, "media-type", resolve);
    if (path != nullptr && type != nullptr && std::strcmp(path, "/") == 0) mediaType = type;
  }
  void endElement(ByteRange) override {}
  void characters(std::string_view, ByteRange) override {}
};

// The Override and Default elements of `[Content_Types].xml`, whatever their prefix.
class ContentTypesReader : public XmlHandler {
 public:
  std::map<std::string, std::string>* overrides;
  std::map<std::string, std::string>* defaults;

 private:
  void startElement(const XmlName& name, const char** attributes, ByteRange) override {
    auto resolve = [this](std::string_view prefix) { return uriOf(prefix); };
    const char* type = attributeValue(attributes, {}, "ContentType", resolve);
    if (type == nullptr) return;
    if (name.local == "Override") {
      const char* part = attributeValue(attributes, {}, "PartName", resolve);
      if (part != nullptr) overrides->emplace(lowered(withoutSlash(part)), type);
    } else if (name.local == "Default") {
      const char* extension = attributeValue(attributes, {}, "Extension", resolve);
      if (extension != nullptr) defaults->emplace(lowered(extension), type);
    }
  }
  void endElement(ByteRange) override {}
  void characters(std::string_view, ByteRange) override {}
};

class RelationshipsReader : public XmlHandler {
 public:
  explicit RelationshipsReader(std::string_view source) : source_(source) {}
  std::vector<OpcRelationship> relationships;

 private:
  void startElement(const XmlName& name, const char** attributes, ByteRange) override {
    if (name.local != "Relationship") return;
    auto resolve = [this](std::string_view prefix) { return uriOf(prefix); };
    const char* type = attributeValue(attributes, {}, "Type", resolve);
    const char* target = attributeValue(attributes, {}, "Target", resolve);
    const char* mode = attributeValue(attributes, {}, "TargetMode", resolve);
    const char* id = attributeValue(attributes, {}, "Id", resolve);
    if (type == nullptr || target == nullptr) return;
    OpcRelationship relationship{id == nullptr ? "" : id, type, {}};
    if (mode == nullptr || std::strcmp(mode, "External") != 0) {
      relationship.target = resolveTarget(source_, target);
    }
    relationships.push_back(std::move(relationship));
  }
  void endElement(ByteRange) override {}
  void characters(std::string_view, ByteRange) override {}

  std::string source_;
};

// Reads the member `name` (found without regard to case) whole; false when it is missing or
// cannot be read.
bool readMember(ZipArchive& archive, std::string_view name, std::string* data) {
  int64_t index = archive.findIgnoringCase(std::string(name).c_str());
  std::string ignored;
  return index >= 0 && archive.read(static_cast<uint64_t>(index), data, &ignored);
}

bool isOfficeDocument(std::string_view type) {
  // Transitional and strict packages name the relationship in namespaces of their own.
  return endsWith(type, "/relationships/officeDocument");
}

}  // namespace

std::string odfMediaType(ZipArchive& archive) {
  std::string data;
  if (readMember(archive, "mimetype", &data)) {
    while (!data.empty() && (data.back() == '\n' || data.back() == '\r' || data.back() == ' ')) {
      data.pop_back();
    }
    return data;
  }
  RootMediaType root;
  std::string ignored;
  if (!readMember(archive, "META-INF/manifest.xml", &data) || !readXml(data, root, &ignored)) {
    return {};
  }
  return root.mediaType;
}

bool OpcPackage::open(ZipArchive& archive) {
  archive_ = &archive;
  std::string types;
  ContentTypesReader reader;
  reader.overrides = &overrides_;
  reader.defaults = &defaults_;
  std::string ignored;
  if (!readMember(archive, "[Content_Types].xml", &types) || !readXml(types, reader, &ignored)) {
    return false;
  }
  for (const OpcRelationship& relationship : relationshipsOf({})) {
    if (isOfficeDocument(relationship.type) && !relationship.target.empty()) {
      return findPart(relationship.target, &main_);
    }
  }
  return false;
}

std::string OpcPackage::contentTypeOf(std::string_view name) const {
  std::string key = lowered(withoutSlash(name));
  auto named = overrides_.find(key);
  if (named != overrides_.end()) return named->second;
  size_t dot = key.rfind('.');
  size_t slash = key.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  auto byExtension = defaults_.find(key.substr(dot + 1));
  return byExtension == defaults_.end() ? std::string() : byExtension->second;
}

std::vector<OpcRelationship> OpcPackage::relationshipsOf(std::string_view source) const {
  std::string data;
  RelationshipsReader reader(withoutSlash(source));
  std::string ignored;
  if (!readMember(*archive_, relationshipsPartName(withoutSlash(source)), &data) ||
      !readXml(data, reader, &ignored)) {
    return {};
  }
  return std::move(reader.relationships);
}

std::vector<OpcPart> OpcPackage::relatedParts(std::string_view source) const {
  std::vector<OpcPart> parts;
  for (const OpcRelationship& relationship : relationshipsOf(source)) {
    OpcPart part;
    if (relationship.target.empty() || !findPart(relationship.target, &part)) continue;
    bool seen = false;
    for (const OpcPart& earlier : parts) seen = seen || earlier.member == part.member;
    if (!seen) parts.push_back(std::move(part));
  }
  return parts;
}

bool OpcPackage::findPart(std::string_view name, OpcPart* part) const {
  int64_t index = archive_->findIgnoringCase(std::string(withoutSlash(name)).c_str());
  if (index < 0) return false;
  part->member = static_cast<uint64_t>(index);
  part->name = std::string(archive_->name(part->member));
  part->contentType = contentTypeOf(part->name);
  return true;
}

std::string relationshipsPartName(std::string_view source) {
  size_t slash = source.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? "" : source.substr(0, slash + 1);
  std::string_view file = slash == std::string_view::npos ? source : source.substr(slash + 1);
  return std::string(folder) + "_rels/" + std::string(file) + ".rels";
}

std::string resolveTarget(std::string_view source, std::string_view target) {
  std::vector<std::string_view> segments;
  if (target.empty() || target[0] != '/') {
    size_t slash = source.rfind('/');
    std::string_view folder = slash == std::string_view::npos ? "" : source.substr(0, slash);
    while (!folder.empty()) {
      size_t next = folder.find('/');
      segments.push_back(folder.substr(0, next));
      folder = next == std::string_view::npos ? "" : folder.substr(next + 1);
    }
  }
  while (!target.empty()) {
    size_t next = target.find('/');
    std::string_view segment = target.substr(0, next);
    target = next == std::string_view::npos ? "" : target.substr(next + 1);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      segments.push_back(segment);
    }
  }
  std::string name;
  for (std::string_view segment : segments) {
    if (!name.empty()) name += '/';
    name += segment;
  }
  return name;
}
