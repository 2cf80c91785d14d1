// WordprocessingML: text in w:t of runs, objects and marks around it, xml:space on rewrite.
#include "document/docx/docx_part.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "document/photo/picture.h"

namespace {

constexpr std::string_view kWordprocessing =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr std::string_view kWordprocessingStrict =
    "http://purl.oclc.org/ooxml/wordprocessingml/main";

using Role = TextPart::Role;

// The namespaces of DrawingML and its neighbours, transitional and strict.
constexpr std::string_view kDrawingPlacement[] = {
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing",
    "http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing"};
constexpr std::string_view kDrawingMain[] = {
    "http://schemas.openxmlformats.org/drawingml/2006/main",
    "http://purl.oclc.org/ooxml/drawingml/main"};
constexpr std::string_view kDrawingPicture[] = {
    "http://schemas.openxmlformats.org/drawingml/2006/picture",
    "http://purl.oclc.org/ooxml/drawingml/picture"};
constexpr std::string_view kRelationships[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};
constexpr std::string_view kCompatibility =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kVml = "urn:schemas-microsoft-com:vml";

// EMU in a point.
constexpr double kEmuPerPoint = 12700;

bool isIn(std::string_view uri, const std::string_view (&uris)[2]) {
  return uri == uris[0] || uri == uris[1];
}

// The whole number written in `text`, or false.
bool readNumber(std::string_view text, int64_t* number) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t')) {
    text.remove_suffix(1);
  }
  auto read = std::from_chars(text.data(), text.data() + text.size(), *number);
  return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

// What the elements of WordprocessingML are to a paragraph; w:t is text only inside a run.
const std::unordered_map<std::string_view, Role> kRoles = {
    {"p", Role::kParagraph},
    {"t", Role::kText},
    {"r", Role::kTransparent},
    {"hyperlink", Role::kTransparent},
    {"ins", Role::kTransparent},
    {"moveTo", Role::kTransparent},
    {"smartTag", Role::kTransparent},
    {"sdt", Role::kTransparent},
    {"sdtContent", Role::kTransparent},
    {"fldSimple", Role::kTransparent},
    {"customXml", Role::kTransparent},
    {"dir", Role::kTransparent},
    {"bdo", Role::kTransparent},
    {"del", Role::kDeletion},
    {"moveFrom", Role::kDeletion},
    {"proofErr", Role::kZeroWidth},
    {"bookmarkStart", Role::kZeroWidth},
    {"bookmarkEnd", Role::kZeroWidth},
    {"commentRangeStart", Role::kZeroWidth},
    {"commentRangeEnd", Role::kZeroWidth},
    {"commentReference", Role::kZeroWidth},
    {"lastRenderedPageBreak", Role::kZeroWidth},
    {"permStart", Role::kZeroWidth},
    {"permEnd", Role::kZeroWidth},
    {"moveFromRangeStart", Role::kZeroWidth},
    {"moveFromRangeEnd", Role::kZeroWidth},
    {"moveToRangeStart", Role::kZeroWidth},
    {"moveToRangeEnd", Role::kZeroWidth},
    {"customXmlInsRangeStart", Role::kZeroWidth},
    {"customXmlInsRangeEnd", Role::kZeroWidth},
    {"customXmlDelRangeStart", Role::kZeroWidth},
    {"customXmlDelRangeEnd", Role::kZeroWidth},
    {"customXmlMoveFromRangeStart", Role::kZeroWidth},
    {"customXmlMoveFromRangeEnd", Role::kZeroWidth},
    {"customXmlMoveToRangeStart", Role::kZeroWidth},
    {"customXmlMoveToRangeEnd", Role::kZeroWidth},
    {"pPr", Role::kNoText},
    {"rPr", Role::kNoText},
    {"sdtPr", Role::kNoText},
    {"sdtEndPr", Role::kNoText},
    {"smartTagPr", Role::kNoText},
    {"customXmlPr", Role::kNoText},
    {"delText", Role::kNoText},
    {"instrText", Role::kNoText},
    {"delInstrText", Role::kNoText},
};

class DocxPart : public TextPart {
 protected:
  Role roleOf(const XmlName& name, Role parent) const override {
    if (name.uri != kWordprocessing && name.uri != kWordprocessingStrict) return Role::kObject;
    // The commonest elements by far, before the table.
    if (name.local == "r" || name.local == "rPr" || name.local == "pPr") {
      return name.local == "r" ? Role::kTransparent : Role::kNoText;
    }
    if (name.local == "t") return parent == Role::kTransparent ? Role::kText : Role::kNoText;
    auto known = kRoles.find(name.local);
    // Tabs, breaks, symbols, drawings, field characters, note references, and whatever else
    // a run may hold: none of it may be swallowed.
    if (known == kRoles.end()) return Role::kObject;
    if (known->second == Role::kText && parent != Role::kTransparent) return Role::kNoText;
    return known->second;
  }

  bool isParagraph(const XmlName& name) const override {
    return name.local == "p" && (name.uri == kWordprocessing || name.uri == kWordprocessingStrict);
  }

  bool textAnywhere() const override { return false; }

  // Without xml:space="preserve" a word processor drops a text's outer white space.
  bool hidesOuterSpace(const TextElement& text) const override { return !text.preserve; }

  std::string encodeReplacement(const OpenParagraph& /*paragraph*/,
                                std::u32string_view text) const override {
    std::string bytes;
    appendEscaped(text, &bytes);
    return bytes;
  }

  void finishText(const TextElement& text) override {
    // A changed text keeps its white space where it stands, and loses what it did not show.
    preserveSpace(text);
    for (const ByteRange& hidden : text.hidden) splice(hidden, {});
  }

 public:
  explicit DocxPart(PhotoMembers* members) : members_(members) {}

 private:
  // What an element inside a drawing is to its picture.
  enum class Code : uint8_t { kOther, kTransform, kPositionH, kPositionV, kOffset };

  struct AlternativeText {
    ByteRange tag;
    std::string attribute;  // "descr" or "title"
    std::string text;
  };

  // One w:drawing being read.
  struct Drawing {
    size_t depth = 0;
    bool anchor = false;
    bool picture = false;  // its graphic is a picture, not a shape or a chart
    ByteRange extent{0, 0};
    ByteRange effectExtent{0, 0};
    ByteRange transformExtent{0, 0};
    ByteRange blip{0, 0};
    std::string embed;                        // the blip's r:embed as written
    ByteRange offsets[2] = {{0, 0}, {0, 0}};  // wp:posOffset's text, across and down
    std::vector<AlternativeText> texts;
    std::vector<Code> codes;  // of the elements open inside it
    int offsetOpen = -1;      // the posOffset whose text is being read
  };

  // What a picture in mc:Choice got, for its copy in mc:Fallback.
  struct Placed {
    std::string relationship;
    int64_t width;
    int64_t height;
    int64_t left;
    int64_t top;
  };

  void startElement(const XmlName& name, const char** attributes, ByteRange tag) override {
    startPictureElement(name, attributes, tag);
    TextPart::startElement(name, attributes, tag);
  }

  void endElement(ByteRange tag) override {
    endPictureElement(tag);
    TextPart::endElement(tag);
  }

  // Follows the drawings and their copies for older readers.
  void startPictureElement(const XmlName& name, const char** attributes, ByteRange tag) {
    ++depth_;
    if (name.uri == kCompatibility && name.local == "AlternateContent") {
      alternates_.push_back({depth_, std::nullopt});
      markInDrawing();
      return;
    }
    if (!alternates_.empty() && name.uri == kCompatibility && name.local == "Fallback") {
      fallbackDepth_ = depth_;
      markInDrawing();
      return;
    }
    if (fallbackDepth_ > 0 && !alternates_.empty() && alternates_.back().placed) {
      fallback(name, attributes, tag, *alternates_.back().placed);
      markInDrawing();
      return;
    }
    if (isDrawing(name)) {
      // A drawing inside another, as a picture in a text box, is followed on its own.
      markInDrawing();
      drawings_.emplace_back().depth = depth_;
      return;
    }
    if (drawings_.empty()) return;
    Drawing& drawing = drawings_.back();
    Code code = Code::kOther;
    if (isIn(name.uri, kDrawingPlacement)) {
      if (name.local == "anchor") drawing.anchor = true;
      if (name.local == "extent") drawing.extent = tag;
      if (name.local == "effectExtent") drawing.effectExtent = tag;
      if (name.local == "positionH") code = Code::kPositionH;
      if (name.local == "positionV") code = Code::kPositionV;
      if (name.local == "posOffset" && !drawing.codes.empty() &&
          (drawing.codes.back() == Code::kPositionH || drawing.codes.back() == Code::kPositionV)) {
        code = Code::kOffset;
        drawing.offsetOpen = drawing.codes.back() == Code::kPositionH ? 0 : 1;
        drawing.offsets[drawing.offsetOpen] = {tag.end, tag.end};
      }
      if (name.local == "docPr") readTexts(attributes, tag);
    } else if (isIn(name.uri, kDrawingMain)) {
      if (name.local == "graphicData") {
        for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
          if (std::strcmp(attribute[0], "uri") == 0) {
            drawing.picture = isIn(attribute[1], kDrawingPicture);
          }
        }
      }
      if (name.local == "xfrm") code = Code::kTransform;
      if (name.local == "ext" && !drawing.codes.empty() &&
          drawing.codes.back() == Code::kTransform) {
        drawing.transformExtent = tag;
      }
      if (name.local == "blip" && drawing.blip.end == 0) {
        drawing.blip = tag;
        drawing.embed = relationshipAttribute(attributes, "embed");
      }
    } else if (isIn(name.uri, kDrawingPicture) && name.local == "cNvPr") {
      readTexts(attributes, tag);
    }
    drawing.codes.push_back(code);
  }

  // An element inside an open drawing that the drawing does not follow still has a code, which
  // its end takes off again.
  void markInDrawing() {
    if (!drawings_.empty()) drawings_.back().codes.push_back(Code::kOther);
  }

  void endPictureElement(ByteRange tag) {
    if (!drawings_.empty() && drawings_.back().depth == depth_) {
      Drawing finished = std::move(drawings_.back());
      drawings_.pop_back();
      finishDrawing(finished, drawings_.empty() ? 0 : drawings_.back().depth);
    }
    // An element inside a drawing, a drawing inside another among them, takes off its code.
    if (!drawings_.empty()) {
      Drawing& drawing = drawings_.back();
      if (drawing.codes.back() == Code::kOffset && drawing.offsetOpen >= 0) {
        drawing.offsets[drawing.offsetOpen].end = tag.begin;
        drawing.offsetOpen = -1;
      }
      drawing.codes.pop_back();
    }
    if (fallbackDepth_ == depth_) fallbackDepth_ = 0;
    if (!alternates_.empty() && alternates_.back().depth == depth_) alternates_.pop_back();
    --depth_;
  }

  bool isDrawing(const XmlName& name) const {
    return name.local == "drawing" &&
           (name.uri == kWordprocessing || name.uri == kWordprocessingStrict);
  }

  // The attribute `local` of the relationships' namespace as written, or empty.
  std::string relationshipAttribute(const char** attributes, std::string_view local) const {
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      std::string_view prefix;
      std::string_view name;
      splitQualifiedName(attribute[0], &prefix, &name);
      if (name == local && !prefix.empty() && isIn(uriOf(prefix), kRelationships)) {
        return attribute[0];
      }
    }
    return {};
  }

  void readTexts(const char** attributes, ByteRange tag) {
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      if (std::strcmp(attribute[0], "descr") == 0 || std::strcmp(attribute[0], "title") == 0) {
        drawings_.back().texts.push_back({tag, attribute[0], attribute[1]});
      }
    }
  }

  // Adds `more` to the whole number in `range`, as written there.
  void addTo(ByteRange range, int64_t more) {
    int64_t number;
    if (more == 0 || !readNumber(part().substr(range.begin, range.end - range.begin), &number)) {
      return;
    }
    splice(range, std::to_string(number + more));
  }

  // `around`: the depth of the drawing that holds this one, 0 for none.
  void finishDrawing(const Drawing& drawing, size_t around) {
    PictureTexts texts(settings(), &result()->missingCat);
    // Descriptions before titles, as the word processors show them.
    for (const char* attribute : {"descr", "title"}) {
      for (const AlternativeText& text : drawing.texts) {
        if (text.attribute != attribute) continue;
        texts.read(text.text, [&](const std::string& written) {
          std::string_view value;
          ByteRange range;
          if (!valueOf(text.tag, text.attribute, &value, &range)) return;
          std::string escaped;
          appendAttributeText(written, &escaped);
          splice(range, std::move(escaped));
        });
      }
    }
    const Photo* photo = texts.photo();
    std::string_view value;
    ByteRange embed;
    ByteRange cx;
    ByteRange cy;
    int64_t width;
    int64_t height;
    if (photo == nullptr || members_ == nullptr || !drawing.picture ||
        !valueOf(drawing.blip, drawing.embed, &value, &embed) ||
        !valueOf(drawing.extent, "cx", &value, &cx) || !readNumber(value, &width) ||
        !valueOf(drawing.extent, "cy", &value, &cy) || !readNumber(value, &height) || width <= 0 ||
        height <= 0) {
      return;
    }
    PhotoFit fit = fitPhoto(static_cast<double>(width), static_cast<double>(height), photo->facts);
    Placed placed{members_->referenceTo(*photo), std::max<int64_t>(1, std::llround(fit.width)),
                  std::max<int64_t>(1, std::llround(fit.height)), std::llround(fit.left),
                  std::llround(fit.top)};
    splice(embed, placed.relationship);
    splice(cx, std::to_string(placed.width));
    splice(cy, std::to_string(placed.height));
    ByteRange range;
    if (valueOf(drawing.transformExtent, "cx", &value, &range)) {
      splice(range, std::to_string(placed.width));
    }
    if (valueOf(drawing.transformExtent, "cy", &value, &range)) {
      splice(range, std::to_string(placed.height));
    }
    if (drawing.anchor) {
      // An anchored picture placed by an offset keeps its middle; one aligned keeps its side.
      if (drawing.offsets[0].end > 0) addTo(drawing.offsets[0], placed.left);
      if (drawing.offsets[1].end > 0) addTo(drawing.offsets[1], placed.top);
    } else {
      // A picture in the line keeps its room through the extent added around it.
      for (const auto& [side, more] : {std::pair{"l", placed.left}, std::pair{"r", placed.left},
                                       std::pair{"t", placed.top}, std::pair{"b", placed.top}}) {
        if (valueOf(drawing.effectExtent, side, &value, &range)) addTo(range, more);
      }
    }
    // The alternate that holds this drawing, not one around the drawing that holds it.
    if (!alternates_.empty() && alternates_.back().depth > around) {
      alternates_.back().placed = placed;
    }
  }

  // The VML copy of a picture placed in mc:Choice: its image and its size.
  void fallback(const XmlName& name, const char** attributes, ByteRange tag, const Placed& placed) {
    if (name.uri != kVml) return;
    std::string_view value;
    ByteRange range;
    if (name.local == "imagedata" &&
        valueOf(tag, relationshipAttribute(attributes, "id"), &value, &range)) {
      splice(range, placed.relationship);
    }
    if (name.local == "shape" && valueOf(tag, "style", &value, &range)) {
      splice(range, fittedStyle(value, placed));
    }
  }

  // A VML style with the fitted size, and margins in points moved by the offsets.
  static std::string fittedStyle(std::string_view style, const Placed& placed) {
    std::string result;
    for (;;) {
      size_t end = style.find(';');
      std::string_view declaration = style.substr(0, end);
      size_t colon = declaration.find(':');
      std::string_view property = declaration.substr(0, colon);
      std::string_view value =
          colon == std::string_view::npos ? std::string_view() : declaration.substr(colon + 1);
      double number = 0;
      auto read = std::from_chars(value.data(), value.data() + value.size(), number);
      bool points = read.ec == std::errc() &&
                    std::string_view(read.ptr, value.data() + value.size() - read.ptr) == "pt";
      if (property == "width" || property == "height") {
        int64_t emu = property == "width" ? placed.width : placed.height;
        result += std::string(property) + ":" +
                  writeLength(static_cast<double>(emu) / kEmuPerPoint, "pt");
      } else if ((property == "margin-left" || property == "margin-top") && points) {
        int64_t emu = property == "margin-left" ? placed.left : placed.top;
        result += std::string(property) + ":" +
                  writeLength(number + static_cast<double>(emu) / kEmuPerPoint, "pt");
      } else {
        result += declaration;
      }
      if (end == std::string_view::npos) return result;
      result += ';';
      style.remove_prefix(end + 1);
    }
  }

  struct Alternate {
    size_t depth;
    std::optional<Placed> placed;
  };

  PhotoMembers* members_;
  size_t depth_ = 0;
  std::vector<Drawing> drawings_;  // the open ones, innermost last
  std::vector<Alternate> alternates_;
  size_t fallbackDepth_ = 0;
};

}  // namespace

bool expandDocxPart(std::string_view part, const ViewSettings& settings, PartExpansion* result,
                    std::string* error, PhotoMembers* members) {
  DocxPart reader(members);
  return reader.expand(part, settings, result, error);
}
