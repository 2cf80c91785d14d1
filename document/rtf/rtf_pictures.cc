// One pass over the groups of an RTF document that keeps, for the shapes and pictures it meets,
// their properties, their size words and where their data stands.
#include "document/rtf/rtf_pictures.h"

#include <cstring>

#include "document/core/code_page.h"
#include "document/text/unicode.h"

namespace {

// What a group is to the pictures.
enum class Role : uint8_t {
  kOther,
  kShape,           // \shp
  kShapeInstance,   // \*\shpinst: the shape's properties
  kShapeResult,     // \shprslt: the shape for older readers
  kOlderPicture,    // \nonshppict: the picture for older readers
  kProperty,        // \sp
  kPropertyName,    // \sn
  kPropertyValue,   // \sv
  kPict,            // \pict
  kPictProperties,  // \*\picprop
  kPicture,         // \*\shppict
};

struct Group {
  Role role = Role::kOther;
  uint32_t begin = 0;    // its '{'
  uint8_t fallback = 1;  // \ucN: the fallback characters after a \uN, held in the group
};

// A property's text is kept only as long as an alternative text may be.
constexpr size_t kMostPropertyText = 4096;

bool isLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int hexValue(unsigned char c) {
  if (isDigit(c)) return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

class Reader {
 public:
  Reader(std::string_view rtf, const std::function<void(const RtfPicture&)>& picture)
      : text_(reinterpret_cast<const unsigned char*>(rtf.data())),
        size_(static_cast<uint32_t>(rtf.size())),
        emit_(picture) {}

  void read();

 private:
  struct Open {
    RtfPicture picture;
    size_t depth;  // the index of its group
  };

  Role role() const { return groups_.back().role; }
  RtfPicture* picture() { return open_.empty() ? nullptr : &open_.back().picture; }
  void closeGroup(uint32_t at);
  void controlWord();
  void controlSymbol();
  void word(std::string_view name, bool hasParameter, int32_t parameter, uint32_t begin,
            uint32_t end, uint32_t after);
  void text(char32_t character);
  // The offset after the group whose '{' is at `at`, or the end of the document.
  uint32_t groupEnd(uint32_t at) const;

  const unsigned char* text_;
  uint32_t size_;
  uint32_t at_ = 0;
  const std::function<void(const RtfPicture&)>& emit_;
  const CodePage* codePage_ = &windows1252();
  std::vector<Group> groups_{Group{}};
  std::vector<Open> open_;
  RtfProperty property_;       // the property being read
  bool starred_ = false;       // a \* was read: the next word names an ignorable destination
  bool groupStarts_ = false;   // nothing but \* has been read in the group yet
  uint32_t fallbackLeft_ = 0;  // fallback characters of the last \uN still to pass over
  int inResult_ = 0;           // \shprslt and \nonshppict groups open
};

void Reader::read() {
  while (at_ < size_) {
    unsigned char c = text_[at_];
    switch (c) {
      case '{':
        groups_.push_back({Role::kOther, at_, groups_.back().fallback});
        groupStarts_ = true;
        starred_ = false;
        fallbackLeft_ = 0;
        ++at_;
        break;
      case '}':
        closeGroup(at_);
        ++at_;
        break;
      case '\\':
        if (at_ + 1 < size_ && isLetter(text_[at_ + 1])) {
          controlWord();
        } else {
          controlSymbol();
        }
        break;
      case '\r':
      case '\n':
        ++at_;
        break;
      default:
        ++at_;
        groupStarts_ = false;
        if (role() == Role::kPropertyName || role() == Role::kPropertyValue) {
          text(codePage_->characters[c]);
        } else {
          // Picture data: runs of hex digits until the next markup.
          while (at_ < size_ && text_[at_] != '\\' && text_[at_] != '{' && text_[at_] != '}') {
            ++at_;
          }
        }
        break;
    }
  }
}

void Reader::text(char32_t character) {
  if (fallbackLeft_ > 0) {
    --fallbackLeft_;
    return;
  }
  if (property_.text.size() < kMostPropertyText) appendUtf8(character, &property_.text);
}

uint32_t Reader::groupEnd(uint32_t at) const {
  int depth = 0;
  while (at < size_) {
    unsigned char c = text_[at++];
    if (c == '\\' && at < size_) {
      // An escaped brace is text; \binN data is passed over whatever it holds.
      if (text_[at] == 'b' && at + 3 < size_ && std::memcmp(text_ + at, "bin", 3) == 0 &&
          isDigit(text_[at + 3])) {
        uint32_t length = 0;
        at += 3;
        while (at < size_ && isDigit(text_[at])) {
          if (length < size_) length = length * 10 + (text_[at] - '0');
          ++at;
        }
        if (at < size_ && text_[at] == ' ') ++at;
        at = length < size_ - at ? at + length : size_;
      } else {
        ++at;
      }
    } else if (c == '{') {
      ++depth;
    } else if (c == '}' && --depth == 0) {
      return at;
    }
  }
  return size_;
}

void Reader::closeGroup(uint32_t at) {
  fallbackLeft_ = 0;
  groupStarts_ = false;
  if (groups_.size() <= 1) return;
  Group closed = groups_.back();
  groups_.pop_back();
  RtfPicture* open = picture();
  switch (closed.role) {
    case Role::kPropertyValue:
      property_.valueEnd = at;
      break;
    case Role::kProperty:
      if (open != nullptr && !property_.name.empty()) open->properties.push_back(property_);
      property_ = RtfProperty();
      break;
    case Role::kPictProperties:
      if (open != nullptr) {
        open->pict.propertiesBegin = closed.begin;
        open->pict.propertiesEnd = at + 1;
      }
      break;
    case Role::kPict:
      if (open != nullptr && open->pict.end == 0) open->pict.end = at;
      break;
    case Role::kOlderPicture:
      --inResult_;
      break;
    case Role::kShapeResult:
      --inResult_;
      if (open != nullptr && open->shape) {
        open->olderBegin = closed.begin;
        open->olderEnd = at + 1;
      }
      break;
    case Role::kShape:
    case Role::kPicture: {
      if (open_.empty() || open_.back().depth != groups_.size()) break;
      RtfPicture done = std::move(open_.back().picture);
      open_.pop_back();
      if (closed.role == Role::kPicture) {
        // Word and LibreOffice follow a picture with a copy for older readers.
        uint32_t next = at + 1;
        while (next < size_ && (text_[next] == '\r' || text_[next] == '\n' || text_[next] == ' ')) {
          ++next;
        }
        constexpr std::string_view kOlder = "{\\nonshppict";
        if (size_ - next > kOlder.size() &&
            std::memcmp(text_ + next, kOlder.data(), kOlder.size()) == 0 &&
            !isLetter(text_[next + kOlder.size()])) {
          done.olderBegin = next;
          done.olderEnd = groupEnd(next);
        }
      }
      if (done.pict.end > 0 && !done.properties.empty()) emit_(done);
      break;
    }
    default:
      break;
  }
}

void Reader::controlSymbol() {
  uint32_t begin = at_;
  if (begin + 1 >= size_) {
    at_ = size_;
    return;
  }
  unsigned char symbol = text_[begin + 1];
  at_ = begin + 2;
  if (symbol == '*') {
    starred_ = true;
    return;
  }
  groupStarts_ = false;
  bool inText = role() == Role::kPropertyName || role() == Role::kPropertyValue;
  if (symbol == '\'') {
    int high = at_ < size_ ? hexValue(text_[at_]) : -1;
    int low = at_ + 1 < size_ ? hexValue(text_[at_ + 1]) : -1;
    if (high < 0 || low < 0) return;
    at_ += 2;
    if (inText) text(codePage_->characters[high * 16 + low]);
    return;
  }
  if (inText && (symbol == '\\' || symbol == '{' || symbol == '}')) text(symbol);
  if (inText && symbol == '~') text(0xA0);
}

void Reader::controlWord() {
  uint32_t begin = at_;
  uint32_t at = begin + 1;
  while (at < size_ && isLetter(text_[at])) ++at;
  std::string_view name(reinterpret_cast<const char*>(text_ + begin + 1), at - begin - 1);
  bool hasParameter = false;
  bool negative = false;
  int64_t parameter = 0;
  if (at + 1 < size_ && text_[at] == '-' && isDigit(text_[at + 1])) {
    negative = true;
    ++at;
  }
  while (at < size_ && isDigit(text_[at])) {
    hasParameter = true;
    if (parameter < 0x7FFFFFFF) parameter = parameter * 10 + (text_[at] - '0');
    ++at;
  }
  if (parameter > 0x7FFFFFFF) parameter = 0x7FFFFFFF;
  if (negative) parameter = -parameter;
  uint32_t end = at;
  if (at < size_ && text_[at] == ' ') ++at;
  at_ = at;
  if (name == "bin") {
    uint32_t length = hasParameter && parameter > 0 ? static_cast<uint32_t>(parameter) : 0;
    at_ = length < size_ - at_ ? at_ + length : size_;
    groupStarts_ = false;
    return;
  }
  word(name, hasParameter, static_cast<int32_t>(parameter), begin, end, at);
  groupStarts_ = false;
  starred_ = false;
}

void Reader::word(std::string_view name, bool hasParameter, int32_t parameter, uint32_t begin,
                  uint32_t end, uint32_t after) {
  Group& group = groups_.back();
  RtfPicture* open = picture();
  // Destinations: the first word of a group.
  // What shows a shape or a picture to older readers holds no pictures of its own.
  if (groupStarts_ && inResult_ == 0) {
    if (name == "shp") {
      group.role = Role::kShape;
      open_.push_back({RtfPicture(), groups_.size() - 1});
      open_.back().picture.shape = true;
      return;
    }
    if (name == "shppict" && starred_) {
      group.role = Role::kPicture;
      open_.push_back({RtfPicture(), groups_.size() - 1});
      return;
    }
    if (name == "nonshppict") {
      // Its picture is a copy of one met before, never the picture of a group still open.
      group.role = Role::kOlderPicture;
      ++inResult_;
      return;
    }
    if (open != nullptr) {
      if (name == "shprslt") {
        group.role = Role::kShapeResult;
        ++inResult_;
      } else if (name == "shpinst" && open->shape && groups_.size() >= 2 &&
                 groups_[groups_.size() - 2].role == Role::kShape) {
        group.role = Role::kShapeInstance;
      } else if (name == "sp" && groups_.size() >= 2 &&
                 (groups_[groups_.size() - 2].role == Role::kShapeInstance ||
                  groups_[groups_.size() - 2].role == Role::kPictProperties)) {
        // Only the properties of the shape or of its picture: a property elsewhere (in a
        // group a damaged document leaves open) is no alternative text of this picture.
        group.role = Role::kProperty;
        property_ = RtfProperty();
      } else if (name == "sn" && groups_.size() >= 2 &&
                 groups_[groups_.size() - 2].role == Role::kProperty) {
        group.role = Role::kPropertyName;
        property_.text.clear();
      } else if (name == "sv" && groups_.size() >= 2 &&
                 groups_[groups_.size() - 2].role == Role::kProperty) {
        group.role = Role::kPropertyValue;
        property_.name = std::move(property_.text);
        property_.text.clear();
        property_.valueBegin = after;
        property_.valueEnd = after;
      } else if (name == "pict") {
        // A shape's picture is its property pib; a fill or another property's picture is not.
        bool taken = open->pict.wordEnd == 0 &&
                     (!open->shape || (groups_.size() >= 2 &&
                                       groups_[groups_.size() - 2].role == Role::kPropertyValue &&
                                       property_.name == "pib"));
        if (taken) {
          group.role = Role::kPict;
          open->pict.wordEnd = after;
          open->pict.propertiesBegin = after;
          open->pict.propertiesEnd = after;
        }
      } else if (name == "picprop" && starred_ && groups_.size() >= 2 &&
                 groups_[groups_.size() - 2].role == Role::kPict &&
                 open->pict.propertiesEnd == open->pict.wordEnd) {
        // The picture's first properties are its own; the rest of the picture is replaced.
        group.role = Role::kPictProperties;
      }
    }
  }
  if (name == "ansicpg" && hasParameter) {
    if (const CodePage* page = windowsCodePage(parameter)) codePage_ = page;
    return;
  }
  if (name == "uc" && hasParameter) {
    group.fallback = static_cast<uint8_t>(parameter < 0 ? 0 : parameter > 255 ? 255 : parameter);
    return;
  }
  bool inText = role() == Role::kPropertyName || role() == Role::kPropertyValue;
  if (inText) {
    if (name == "u" && hasParameter) {
      text(static_cast<uint16_t>(parameter));
      fallbackLeft_ = group.fallback;
    } else if (name == "tab") {
      text('\t');
    }
    return;
  }
  if (open == nullptr || !hasParameter) return;
  RtfWord word{begin, end, parameter};
  if (open->shape && (role() == Role::kShapeInstance || role() == Role::kShape)) {
    if (name == "shpleft") open->left = word;
    if (name == "shptop") open->top = word;
    if (name == "shpright") open->right = word;
    if (name == "shpbottom") open->bottom = word;
  }
  if (role() == Role::kPict) {
    RtfPict& pict = open->pict;
    if (name == "picw") pict.width = word;
    if (name == "pich") pict.height = word;
    if (name == "picwgoal") pict.goalWidth = word;
    if (name == "pichgoal") pict.goalHeight = word;
    if (name == "picscalex") pict.scaleX = word;
    if (name == "picscaley") pict.scaleY = word;
  }
}

}  // namespace

const RtfProperty* RtfPicture::find(std::string_view name) const {
  for (const RtfProperty& property : properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

void readRtfPictures(std::string_view rtf, const std::function<void(const RtfPicture&)>& picture) {
  Reader(rtf, picture).read();
}
