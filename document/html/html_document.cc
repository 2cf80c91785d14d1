// The HTML tokenizer and the text view it builds: one pass over the page, tags read with their
// quotes so that a '>' inside an attribute ends nothing, and element contents that are no text
// (scripts, styles, pictures drawn in SVG) passed over to their end tag.
#include "document/html/html_document.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "document/core/code_page.h"
#include "document/text/unicode.h"

namespace {

constexpr char32_t kObjectCode = 0xFFFC;
constexpr uint32_t kCharsetScanLimit = 64 * 1024;

struct Entity {
  std::string_view name;
  char32_t character;
};

// HTML 4's named character references, and &apos;. Sorted by name.
constexpr Entity kEntities[] = {
    {"AElig", 0xC6},     {"Aacute", 0xC1},   {"Acirc", 0xC2},     {"Agrave", 0xC0},
    {"Alpha", 0x391},    {"Aring", 0xC5},    {"Atilde", 0xC3},    {"Auml", 0xC4},
    {"Beta", 0x392},     {"Ccedil", 0xC7},   {"Chi", 0x3A7},      {"Dagger", 0x2021},
    {"Delta", 0x394},    {"ETH", 0xD0},      {"Eacute", 0xC9},    {"Ecirc", 0xCA},
    {"Egrave", 0xC8},    {"Epsilon", 0x395}, {"Eta", 0x397},      {"Euml", 0xCB},
    {"Gamma", 0x393},    {"Iacute", 0xCD},   {"Icirc", 0xCE},     {"Igrave", 0xCC},
    {"Iota", 0x399},     {"Iuml", 0xCF},     {"Kappa", 0x39A},    {"Lambda", 0x39B},
    {"Mu", 0x39C},       {"Ntilde", 0xD1},   {"Nu", 0x39D},       {"OElig", 0x152},
    {"Oacute", 0xD3},    {"Ocirc", 0xD4},    {"Ograve", 0xD2},    {"Omega", 0x3A9},
    {"Omicron", 0x39F},  {"Oslash", 0xD8},   {"Otilde", 0xD5},    {"Ouml", 0xD6},
    {"Phi", 0x3A6},      {"Pi", 0x3A0},      {"Prime", 0x2033},   {"Psi", 0x3A8},
    {"Rho", 0x3A1},      {"Scaron", 0x160},  {"Sigma", 0x3A3},    {"THORN", 0xDE},
    {"Tau", 0x3A4},      {"Theta", 0x398},   {"Uacute", 0xDA},    {"Ucirc", 0xDB},
    {"Ugrave", 0xD9},    {"Upsilon", 0x3A5}, {"Uuml", 0xDC},      {"Xi", 0x39E},
    {"Yacute", 0xDD},    {"Yuml", 0x178},    {"Zeta", 0x396},     {"aacute", 0xE1},
    {"acirc", 0xE2},     {"acute", 0xB4},    {"aelig", 0xE6},     {"agrave", 0xE0},
    {"alefsym", 0x2135}, {"alpha", 0x3B1},   {"amp", 0x26},       {"and", 0x2227},
    {"ang", 0x2220},     {"apos", 0x27},     {"aring", 0xE5},     {"asymp", 0x2248},
    {"atilde", 0xE3},    {"auml", 0xE4},     {"bdquo", 0x201E},   {"beta", 0x3B2},
    {"brvbar", 0xA6},    {"bull", 0x2022},   {"cap", 0x2229},     {"ccedil", 0xE7},
    {"cedil", 0xB8},     {"cent", 0xA2},     {"chi", 0x3C7},      {"circ", 0x2C6},
    {"clubs", 0x2663},   {"cong", 0x2245},   {"copy", 0xA9},      {"crarr", 0x21B5},
    {"cup", 0x222A},     {"curren", 0xA4},   {"dArr", 0x21D3},    {"dagger", 0x2020},
    {"darr", 0x2193},    {"deg", 0xB0},      {"delta", 0x3B4},    {"diams", 0x2666},
    {"divide", 0xF7},    {"eacute", 0xE9},   {"ecirc", 0xEA},     {"egrave", 0xE8},
    {"empty", 0x2205},   {"emsp", 0x2003},   {"ensp", 0x2002},    {"epsilon", 0x3B5},
    {"equiv", 0x2261},   {"eta", 0x3B7},     {"eth", 0xF0},       {"euml", 0xEB},
    {"euro", 0x20AC},    {"exist", 0x2203},  {"fnof", 0x192},     {"forall", 0x2200},
    {"frac12", 0xBD},    {"frac14", 0xBC},   {"frac34", 0xBE},    {"frasl", 0x2044},
    {"gamma", 0x3B3},    {"ge", 0x2265},     {"gt", 0x3E},        {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hearts", 0x2665}, {"hellip", 0x2026},  {"iacute", 0xED},
    {"icirc", 0xEE},     {"iexcl", 0xA1},    {"igrave", 0xEC},    {"image", 0x2111},
    {"infin", 0x221E},   {"int", 0x222B},    {"iota", 0x3B9},     {"iquest", 0xBF},
    {"isin", 0x2208},    {"iuml", 0xEF},     {"kappa", 0x3BA},    {"lArr", 0x21D0},
    {"lambda", 0x3BB},   {"lang", 0x2329},   {"laquo", 0xAB},     {"larr", 0x2190},
    {"lceil", 0x2308},   {"ldquo", 0x201C},  {"le", 0x2264},      {"lfloor", 0x230A},
    {"lowast", 0x2217},  {"loz", 0x25CA},    {"lrm", 0x200E},     {"lsaquo", 0x2039},
    {"lsquo", 0x2018},   {"lt", 0x3C},       {"macr", 0xAF},      {"mdash", 0x2014},
    {"micro", 0xB5},     {"middot", 0xB7},   {"minus", 0x2212},   {"mu", 0x3BC},
    {"nabla", 0x2207},   {"nbsp", 0xA0},     {"ndash", 0x2013},   {"ne", 0x2260},
    {"ni", 0x220B},      {"not", 0xAC},      {"notin", 0x2209},   {"nsub", 0x2284},
    {"ntilde", 0xF1},    {"nu", 0x3BD},      {"oacute", 0xF3},    {"ocirc", 0xF4},
    {"oelig", 0x153},    {"ograve", 0xF2},   {"oline", 0x203E},   {"omega", 0x3C9},
    {"omicron", 0x3BF},  {"oplus", 0x2295},  {"or", 0x2228},      {"ordf", 0xAA},
    {"ordm", 0xBA},      {"oslash", 0xF8},   {"otilde", 0xF5},    {"otimes", 0x2297},
    {"ouml", 0xF6},      {"para", 0xB6},     {"part", 0x2202},    {"permil", 0x2030},
    {"perp", 0x22A5},    {"phi", 0x3C6},     {"pi", 0x3C0},       {"piv", 0x3D6},
    {"plusmn", 0xB1},    {"pound", 0xA3},    {"prime", 0x2032},   {"prod", 0x220F},
    {"prop", 0x221D},    {"psi", 0x3C8},     {"quot", 0x22},      {"rArr", 0x21D2},
    {"radic", 0x221A},   {"rang", 0x232A},   {"raquo", 0xBB},     {"rarr", 0x2192},
    {"rceil", 0x2309},   {"rdquo", 0x201D},  {"real", 0x211C},    {"reg", 0xAE},
    {"rfloor", 0x230B},  {"rho", 0x3C1},     {"rlm", 0x200F},     {"rsaquo", 0x203A},
    {"rsquo", 0x2019},   {"sbquo", 0x201A},  {"scaron", 0x161},   {"sdot", 0x22C5},
    {"sect", 0xA7},      {"shy", 0xAD},      {"sigma", 0x3C3},    {"sigmaf", 0x3C2},
    {"sim", 0x223C},     {"spades", 0x2660}, {"sub", 0x2282},     {"sube", 0x2286},
    {"sum", 0x2211},     {"sup", 0x2283},    {"sup1", 0xB9},      {"sup2", 0xB2},
    {"sup3", 0xB3},      {"supe", 0x2287},   {"szlig", 0xDF},     {"tau", 0x3C4},
    {"there4", 0x2234},  {"theta", 0x3B8},   {"thetasym", 0x3D1}, {"thinsp", 0x2009},
    {"thorn", 0xFE},     {"tilde", 0x2DC},   {"times", 0xD7},     {"trade", 0x2122},
    {"uArr", 0x21D1},    {"uacute", 0xFA},   {"uarr", 0x2191},    {"ucirc", 0xFB},
    {"ugrave", 0xF9},    {"uml", 0xA8},      {"upsih", 0x3D2},    {"upsilon", 0x3C5},
    {"uuml", 0xFC},      {"weierp", 0x2118}, {"xi", 0x3BE},       {"yacute", 0xFD},
    {"yen", 0xA5},       {"yuml", 0xFF},     {"zeta", 0x3B6},     {"zwj", 0x200D},
    {"zwnj", 0x200C},
};

// What an element is to the text around it.
enum class Role : uint8_t {
  kInline,      // zero width
  kBlock,       // ends a paragraph where it begins and where it ends
  kObject,      // one object character (a line break, a picture)
  kSkip,        // its content is no text, up to its end tag (a script)
  kSkipObject,  // the same, and it is one object (a drawing, a form field)
};

struct Element {
  std::string_view name;
  Role role;
};

// Sorted by name; every element not listed is inline.
constexpr Element kElements[] = {
    {"address", Role::kBlock},     {"applet", Role::kSkipObject}, {"article", Role::kBlock},
    {"aside", Role::kBlock},       {"audio", Role::kSkipObject},  {"blockquote", Role::kBlock},
    {"body", Role::kBlock},        {"br", Role::kObject},         {"canvas", Role::kSkipObject},
    {"caption", Role::kBlock},     {"center", Role::kBlock},      {"dd", Role::kBlock},
    {"details", Role::kBlock},     {"dialog", Role::kBlock},      {"dir", Role::kBlock},
    {"div", Role::kBlock},         {"dl", Role::kBlock},          {"dt", Role::kBlock},
    {"embed", Role::kObject},      {"fieldset", Role::kBlock},    {"figcaption", Role::kBlock},
    {"figure", Role::kBlock},      {"footer", Role::kBlock},      {"form", Role::kBlock},
    {"frameset", Role::kBlock},    {"h1", Role::kBlock},          {"h2", Role::kBlock},
    {"h3", Role::kBlock},          {"h4", Role::kBlock},          {"h5", Role::kBlock},
    {"h6", Role::kBlock},          {"head", Role::kBlock},        {"header", Role::kBlock},
    {"hgroup", Role::kBlock},      {"hr", Role::kBlock},          {"html", Role::kBlock},
    {"iframe", Role::kSkipObject}, {"img", Role::kObject},        {"input", Role::kObject},
    {"keygen", Role::kObject},     {"legend", Role::kBlock},      {"li", Role::kBlock},
    {"listing", Role::kBlock},     {"main", Role::kBlock},        {"math", Role::kSkipObject},
    {"menu", Role::kBlock},        {"nav", Role::kBlock},         {"noembed", Role::kSkip},
    {"noframes", Role::kSkip},     {"object", Role::kSkipObject}, {"ol", Role::kBlock},
    {"optgroup", Role::kBlock},    {"option", Role::kBlock},      {"p", Role::kBlock},
    {"pre", Role::kBlock},         {"script", Role::kSkip},       {"section", Role::kBlock},
    {"select", Role::kSkipObject}, {"style", Role::kSkip},        {"summary", Role::kBlock},
    {"svg", Role::kSkipObject},    {"table", Role::kBlock},       {"tbody", Role::kBlock},
    {"td", Role::kBlock},          {"template", Role::kSkip},     {"textarea", Role::kSkipObject},
    {"tfoot", Role::kBlock},       {"th", Role::kBlock},          {"thead", Role::kBlock},
    {"title", Role::kBlock},       {"tr", Role::kBlock},          {"ul", Role::kBlock},
    {"video", Role::kSkipObject},  {"xmp", Role::kBlock},
};

// Every element of HTML, by which a page or a fragment of one may begin: sorted. SVG and MathML
// are left out, since a file of theirs is XML of its own.
constexpr std::string_view kHtmlElements[] = {
    "a",          "abbr",    "acronym",  "address",  "area",       "article",  "aside",
    "audio",      "b",       "base",     "basefont", "bdi",        "bdo",      "big",
    "blockquote", "body",    "br",       "button",   "canvas",     "caption",  "center",
    "cite",       "code",    "col",      "colgroup", "data",       "datalist", "dd",
    "del",        "details", "dfn",      "dialog",   "dir",        "div",      "dl",
    "dt",         "em",      "embed",    "fieldset", "figcaption", "figure",   "font",
    "footer",     "form",    "frame",    "frameset", "h1",         "h2",       "h3",
    "h4",         "h5",      "h6",       "head",     "header",     "hgroup",   "hr",
    "html",       "i",       "iframe",   "img",      "input",      "ins",      "kbd",
    "label",      "legend",  "li",       "link",     "main",       "map",      "mark",
    "menu",       "meta",    "meter",    "nav",      "nobr",       "noframes", "noscript",
    "object",     "ol",      "optgroup", "option",   "output",     "p",        "param",
    "picture",    "pre",     "progress", "q",        "rp",         "rt",       "ruby",
    "s",          "samp",    "script",   "section",  "select",     "small",    "source",
    "span",       "strike",  "strong",   "style",    "sub",        "summary",  "sup",
    "table",      "tbody",   "td",       "template", "textarea",   "tfoot",    "th",
    "thead",      "time",    "title",    "tr",       "track",      "tt",       "u",
    "ul",         "var",     "video",    "wbr",
};

bool isAsciiLetter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
char lower(unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 0x20 : c); }

bool equalsIgnoringCase(std::string_view text, std::string_view lowered) {
  if (text.size() != lowered.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (lower(static_cast<unsigned char>(text[i])) != lowered[i]) return false;
  }
  return true;
}

Role roleOf(std::string_view name) {
  char lowered[16];
  if (name.size() > sizeof lowered) return Role::kInline;
  for (size_t i = 0; i < name.size(); ++i) lowered[i] = lower(static_cast<unsigned char>(name[i]));
  std::string_view key(lowered, name.size());
  const Element* end = kElements + sizeof kElements / sizeof kElements[0];
  const Element* found = std::lower_bound(
      kElements, end, key, [](const Element& e, std::string_view n) { return e.name < n; });
  return found != end && found->name == key ? found->role : Role::kInline;
}

static_assert(std::is_sorted(std::begin(kHtmlElements), std::end(kHtmlElements)));

bool isHtmlElement(std::string_view name) {
  char lowered[16];
  if (name.size() > sizeof lowered) return false;
  for (size_t i = 0; i < name.size(); ++i) lowered[i] = lower(static_cast<unsigned char>(name[i]));
  return std::binary_search(std::begin(kHtmlElements), std::end(kHtmlElements),
                            std::string_view(lowered, name.size()));
}

struct Attribute {
  std::string_view name;
  std::string_view value;  // empty at the name's end for an attribute without one
  bool quoted = false;
};

// A start or end tag read from its '<' to its '>' (or the end of the page).
struct Tag {
  std::string_view name;
  bool end = false;
  bool selfClosing = false;
  uint32_t after = 0;  // the offset after the tag
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view html)
      : text_(reinterpret_cast<const unsigned char*>(html.data())),
        size_(static_cast<uint32_t>(html.size())) {}

  // Whether a tag, a comment or a declaration begins at `at` (a '<'); anything else after a
  // '<' is text.
  bool markupAt(uint32_t at) const {
    if (at + 1 >= size_) return false;
    unsigned char next = text_[at + 1];
    return isAsciiLetter(next) || next == '!' || next == '?' ||
           (next == '/' && at + 2 < size_ && isAsciiLetter(text_[at + 2]));
  }

  // Reads the markup at `at`; returns true with `tag` for a start or end tag, false for a
  // comment or declaration, with `tag->after` set either way. Attributes go to `attributes`
  // when it is given.
  bool readMarkup(uint32_t at, Tag* tag, std::vector<Attribute>* attributes) const {
    *tag = Tag{};
    if (text_[at + 1] == '!' && startsWith(at + 2, "--")) {
      uint32_t close = find(at + 4, "-->");
      tag->after = close == size_ ? size_ : close + 3;
      return false;
    }
    if (text_[at + 1] == '!' || text_[at + 1] == '?') {
      uint32_t close = find(at + 2, ">");
      tag->after = close == size_ ? size_ : close + 1;
      return false;
    }
    uint32_t p = at + 1;
    if (text_[p] == '/') {
      tag->end = true;
      ++p;
    }
    uint32_t nameBegin = p;
    while (p < size_ && !isSpace(text_[p]) && text_[p] != '/' && text_[p] != '>') ++p;
    tag->name = view(nameBegin, p);
    if (tag->end) {
      uint32_t close = find(p, ">");
      tag->after = close == size_ ? size_ : close + 1;
      return true;
    }
    // Attributes, their values quoted or not: a '>' inside quotes ends nothing.
    while (p < size_) {
      while (p < size_ && isSpace(text_[p])) ++p;
      if (p >= size_) break;
      if (text_[p] == '>') {
        ++p;
        break;
      }
      if (text_[p] == '/') {
        ++p;
        if (p < size_ && text_[p] == '>') {
          tag->selfClosing = true;
          ++p;
          break;
        }
        continue;
      }
      uint32_t attributeBegin = p++;
      while (p < size_ && !isSpace(text_[p]) && text_[p] != '/' && text_[p] != '>' &&
             text_[p] != '=') {
        ++p;
      }
      Attribute attribute{view(attributeBegin, p), view(p, p)};
      uint32_t q = p;
      while (q < size_ && isSpace(text_[q])) ++q;
      if (q < size_ && text_[q] == '=') {
        ++q;
        while (q < size_ && isSpace(text_[q])) ++q;
        if (q < size_ && (text_[q] == '"' || text_[q] == '\'')) {
          uint32_t close = find(q + 1, text_[q] == '"' ? "\"" : "'");
          attribute.value = view(q + 1, close);
          attribute.quoted = true;
          p = close == size_ ? size_ : close + 1;
        } else {
          uint32_t valueBegin = q;
          while (q < size_ && !isSpace(text_[q]) && text_[q] != '>') ++q;
          attribute.value = view(valueBegin, q);
          p = q;
        }
      }
      if (attributes != nullptr) attributes->push_back(attribute);
    }
    tag->after = p;
    return true;
  }

  // The offset of the end tag of `name` at or after `at` (its '<'), or the end of the page.
  uint32_t endTagOf(std::string_view name, uint32_t at) const {
    for (;;) {
      const void* found = at < size_ ? std::memchr(text_ + at, '<', size_ - at) : nullptr;
      if (found == nullptr) return size_;
      uint32_t open = static_cast<uint32_t>(static_cast<const unsigned char*>(found) - text_);
      uint32_t nameAt = open + 2;
      if (open + 1 < size_ && text_[open + 1] == '/' && nameAt + name.size() <= size_ &&
          equalsIgnoringCase(view(nameAt, nameAt + static_cast<uint32_t>(name.size())), name) &&
          (nameAt + name.size() == size_ || isSpace(text_[nameAt + name.size()]) ||
           text_[nameAt + name.size()] == '>' || text_[nameAt + name.size()] == '/')) {
        return open;
      }
      at = open + 1;
    }
  }

  std::string_view view(uint32_t begin, uint32_t end) const {
    return {reinterpret_cast<const char*>(text_ + begin), end - begin};
  }
  bool startsWith(uint32_t at, std::string_view prefix) const {
    return at + prefix.size() <= size_ &&
           std::memcmp(text_ + at, prefix.data(), prefix.size()) == 0;
  }
  // The offset of `needle` at or after `at`, or the end of the page.
  uint32_t find(uint32_t at, std::string_view needle) const {
    if (at >= size_) return size_;
    std::string_view rest = view(at, size_);
    size_t found = rest.find(needle);
    return found == std::string_view::npos ? size_ : at + static_cast<uint32_t>(found);
  }

  const unsigned char* text_;
  uint32_t size_;
};

// The charset a meta element declares, or empty.
std::string_view charsetOf(const std::vector<Attribute>& attributes) {
  std::string_view content;
  bool contentType = false;
  for (const Attribute& attribute : attributes) {
    if (equalsIgnoringCase(attribute.name, "charset")) return attribute.value;
    if (equalsIgnoringCase(attribute.name, "http-equiv")) {
      contentType = equalsIgnoringCase(attribute.value, "content-type");
    }
    if (equalsIgnoringCase(attribute.name, "content")) content = attribute.value;
  }
  if (!contentType) return {};
  for (size_t at = 0; at + 8 <= content.size(); ++at) {
    if (!equalsIgnoringCase(content.substr(at, 7), "charset")) continue;
    size_t p = at + 7;
    while (p < content.size() && isSpace(content[p])) ++p;
    if (p >= content.size() || content[p] != '=') continue;
    ++p;
    while (p < content.size() && (isSpace(content[p]) || content[p] == '"' || content[p] == '\''))
      ++p;
    size_t end = p;
    while (end < content.size() && !isSpace(content[end]) && content[end] != ';' &&
           content[end] != '"' && content[end] != '\'') {
      ++end;
    }
    return content.substr(p, end - p);
  }
  return {};
}

// The page's declared charset, from the meta elements before the body.
std::string_view declaredCharset(const Tokenizer& page, uint32_t from) {
  std::vector<Attribute> attributes;
  uint32_t limit = std::min(page.size_, kCharsetScanLimit);
  for (uint32_t at = from; at < limit;) {
    const void* found = std::memchr(page.text_ + at, '<', limit - at);
    if (found == nullptr) break;
    at = static_cast<uint32_t>(static_cast<const unsigned char*>(found) - page.text_);
    if (!page.markupAt(at)) {
      ++at;
      continue;
    }
    Tag tag;
    attributes.clear();
    bool isTag = page.readMarkup(at, &tag, &attributes);
    at = tag.after;
    if (!isTag || tag.end) continue;
    if (equalsIgnoringCase(tag.name, "body")) break;
    if (!equalsIgnoringCase(tag.name, "meta")) continue;
    std::string_view charset = charsetOf(attributes);
    if (!charset.empty()) return charset;
  }
  return {};
}

bool isUtf8Name(std::string_view name) {
  return equalsIgnoringCase(name, "utf-8") || equalsIgnoringCase(name, "utf8");
}

// Reads the character reference at `at` (an '&'): gives the offset after it with the
// character and whether a ';' ended it, or `at` when there is none.
uint32_t readReference(const Tokenizer& page, uint32_t at, char32_t* read, bool* terminated);

// A paragraph is handed over in pieces of about this many characters.
constexpr size_t kPiece = 1024;

class Reader {
 public:
  using Piece = std::function<void(const std::vector<HtmlCharacter>&, bool)>;

  Reader(std::string_view html, HtmlEncoding encoding, const Piece& piece)
      : page_(html),
        emit_(piece),
        utf8_(encoding.utf8),
        codePage_(encoding.codePage != nullptr ? encoding.codePage : &windows1252()) {}

  void read();

 private:
  void endParagraph() {
    if (!paragraph_.empty() || begun_) emit_(paragraph_, true);
    paragraph_.clear();
    begun_ = false;
  }
  void add(char32_t character, uint32_t begin, uint32_t end, bool object = false) {
    paragraph_.push_back({character, begin, end, object, false});
  }
  // Hands over the characters of the paragraph now read, which goes on.
  void handOver() {
    emit_(paragraph_, false);
    paragraph_.clear();
    begun_ = true;
  }
  // Reads the reference at `at` (an '&'); returns false when it is none, which leaves the '&'
  // as text.
  bool reference(uint32_t at);
  void markup(uint32_t at);

  Tokenizer page_;
  const Piece& emit_;
  std::vector<HtmlCharacter> paragraph_;  // the paragraph's characters not yet handed over
  bool begun_ = false;                    // some were handed over
  bool utf8_;
  const CodePage* codePage_;
  uint32_t at_ = 0;
};

void Reader::read() {
  const unsigned char* text = page_.text_;
  const uint32_t size = page_.size_;
  if (page_.startsWith(0, "\xEF\xBB\xBF")) at_ = 3;
  while (at_ < size) {
    // A step adds a character or two at most.
    if (paragraph_.size() >= kPiece) handOver();
    unsigned char c = text[at_];
    switch (c) {
      case '<':
        if (page_.markupAt(at_)) {
          markup(at_);
        } else {
          add('<', at_, at_ + 1);
          ++at_;
        }
        break;
      case '&':
        if (!reference(at_)) {
          add('&', at_, at_ + 1);
          ++at_;
        }
        break;
      case '\r': {
        uint32_t end = at_ + 1 < size && text[at_ + 1] == '\n' ? at_ + 2 : at_ + 1;
        add(' ', at_, end);
        at_ = end;
        break;
      }
      case '\n':
      case '\t':
      case '\f':
        add(' ', at_, at_ + 1);
        ++at_;
        break;
      default:
        if (c < 0x80) {
          add(c, at_, at_ + 1);
          ++at_;
        } else {
          char32_t character;
          size_t length = utf8_ ? decodeUtf8(text + at_, size - at_, &character) : 0;
          if (length == 0) {
            character = codePage_->characters[c];
            length = 1;
          }
          add(character, at_, at_ + static_cast<uint32_t>(length));
          at_ += static_cast<uint32_t>(length);
        }
        break;
    }
  }
  endParagraph();
}

bool Reader::reference(uint32_t at) {
  char32_t character;
  bool terminated = true;
  uint32_t p = readReference(page_, at, &character, &terminated);
  if (p == at) return false;
  add(character, at, p);
  paragraph_.back().unterminated = !terminated;
  at_ = p;
  return true;
}

uint32_t readReference(const Tokenizer& page, uint32_t at, char32_t* read, bool* terminated) {
  const unsigned char* text = page.text_;
  const uint32_t size = page.size_;
  uint32_t p = at + 1;
  char32_t character;
  *terminated = true;
  if (p < size && text[p] == '#') {
    ++p;
    bool hex = p < size && (text[p] | 0x20) == 'x';
    if (hex) ++p;
    uint32_t digitsBegin = p;
    uint64_t value = 0;
    while (p < size) {
      int digit = isDigit(text[p]) ? text[p] - '0'
                  : hex && (text[p] | 0x20) >= 'a' && (text[p] | 0x20) <= 'f'
                      ? (text[p] | 0x20) - 'a' + 10
                      : -1;
      if (digit < 0) break;
      if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + digit;
      ++p;
    }
    if (p == digitsBegin) return at;
    *terminated = p < size && text[p] == ';';
    if (*terminated) ++p;
    if (value >= 0x80 && value < 0xA0) {
      character = windows1252().characters[value];
    } else if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      character = 0xFFFD;
    } else {
      character = static_cast<char32_t>(value);
    }
  } else {
    uint32_t nameBegin = p;
    while (p < size && p - nameBegin < 32 && (isAsciiLetter(text[p]) || isDigit(text[p]))) ++p;
    if (p >= size || text[p] != ';' || p == nameBegin) return at;
    std::string_view name = page.view(nameBegin, p);
    const Entity* end = kEntities + sizeof kEntities / sizeof kEntities[0];
    const Entity* found = std::lower_bound(
        kEntities, end, name, [](const Entity& e, std::string_view n) { return e.name < n; });
    if (found == end || found->name != name) return at;
    character = found->character;
    ++p;
  }
  *read = character;
  return p;
}

void Reader::markup(uint32_t at) {
  Tag tag;
  if (!page_.readMarkup(at, &tag, nullptr)) {
    at_ = tag.after;
    return;
  }
  at_ = tag.after;
  Role role = roleOf(tag.name);
  switch (role) {
    case Role::kInline:
      break;
    case Role::kBlock:
      endParagraph();
      break;
    case Role::kObject:
      if (!tag.end) add(equalsIgnoringCase(tag.name, "br") ? 0x0B : kObjectCode, at, at_, true);
      break;
    case Role::kSkip:
    case Role::kSkipObject:
      if (tag.end) break;
      if (role == Role::kSkipObject) add(kObjectCode, at, at_, true);
      if (!tag.selfClosing) at_ = page_.endTagOf(tag.name, at_);
      break;
  }
}

// Whether the characters `before` and `after` stand side by side in the page.
bool together(const HtmlCharacter& before, const HtmlCharacter& after) {
  return before.end == after.begin;
}

// A text '<' or '&' written as one byte can begin markup with what follows it: once the
// placeholder after it is replaced or gone, "<" and a value "Grand" would read as a tag, "&am"
// and "p;" after a removed placeholder as a reference, "&#12" and a value "3" as another
// character. Such a beginning is written as a reference instead, and a numeric reference
// without its ';' gets one, so that nothing the placeholder leaves joins it.
void keepMarkupApart(const HtmlParagraph& paragraph, uint32_t first, std::vector<Splice>* splices) {
  if (first == 0 || !together(paragraph[first - 1], paragraph[first])) return;
  const HtmlCharacter& previous = paragraph[first - 1];
  auto oneByte = [](const HtmlCharacter& c) { return c.end - c.begin == 1; };
  auto escape = [&](const HtmlCharacter& c) {
    splices->push_back({c.begin, c.end, c.character == '<' ? "&lt;" : "&amp;"});
  };
  if (previous.unterminated) {
    splices->push_back({previous.end, previous.end, ";"});
    return;
  }
  if (previous.character == '<' || previous.character == '&') {
    escape(previous);
    return;
  }
  // "</" before a letter is an end tag; a '&' and letters or digits before more of them, a
  // reference.
  uint32_t at = first - 1;
  if (previous.character == '/') {
    if (at > 0 && together(paragraph[at - 1], previous) && oneByte(paragraph[at - 1]) &&
        paragraph[at - 1].character == '<') {
      escape(paragraph[at - 1]);
    }
    return;
  }
  for (uint32_t steps = 0; steps < kHtmlLongestReferenceName && at > 0; ++steps) {
    const HtmlCharacter& c = paragraph[at];
    bool alphanumeric =
        c.character < 0x80 && (isAsciiLetter(static_cast<unsigned char>(c.character)) ||
                               isDigit(static_cast<unsigned char>(c.character)));
    if (!alphanumeric || !oneByte(c) || !together(paragraph[at - 1], c)) return;
    --at;
    if (paragraph[at].character == '&' && oneByte(paragraph[at])) {
      escape(paragraph[at]);
      return;
    }
  }
}

}  // namespace

bool isHtml(const unsigned char* bytes, size_t size) {
  std::string_view page(reinterpret_cast<const char*>(bytes), size);
  // A page in UTF-16 is told by the same markup, which is ASCII: its other characters need not
  // be read right.
  std::string ascii;
  if (int order = utf16ByteOrder(page)) {
    ascii.reserve(size / 2);
    for (size_t at = 2; at + 1 < size; at += 2) {
      unsigned char high = bytes[order > 0 ? at : at + 1];
      unsigned char low = bytes[order > 0 ? at + 1 : at];
      ascii.push_back(high == 0 && low < 0x80 ? static_cast<char>(low) : '\x80');
    }
    page = ascii;
  } else if (page.substr(0, 3) == "\xEF\xBB\xBF") {
    page.remove_prefix(3);
  }
  Tokenizer markup(page);
  uint32_t at = 0;
  for (;;) {
    while (at < markup.size_ && isSpace(markup.text_[at])) ++at;
    if (!markup.startsWith(at, "<") || !markup.markupAt(at)) return false;
    Tag tag;
    if (markup.readMarkup(at, &tag, nullptr)) {
      // The first element: a page, or a fragment of one.
      return !tag.end && isHtmlElement(tag.name);
    }
    // A declaration, a comment or a doctype; only HTML's own doctype tells at once.
    std::string_view declaration = markup.view(at, tag.after);
    if (declaration.size() >= 14 &&
        equalsIgnoringCase(declaration.substr(0, 14), "<!doctype html") &&
        (declaration.size() == 14 || isSpace(declaration[14]) || declaration[14] == '>')) {
      return true;
    }
    if (tag.after == markup.size_) return false;
    at = tag.after;
  }
}

int utf16ByteOrder(std::string_view bytes) {
  if (bytes.substr(0, 2) == "\xFE\xFF") return 1;
  if (bytes.substr(0, 2) == "\xFF\xFE") return -1;
  return 0;
}

HtmlEncoding htmlEncoding(std::string_view html) {
  HtmlEncoding encoding;
  Tokenizer page(html);
  if (page.startsWith(0, "\xEF\xBB\xBF")) {
    encoding.utf8 = true;
    return encoding;
  }
  std::string_view charset = declaredCharset(page, 0);
  if (isUtf8Name(charset)) {
    encoding.utf8 = true;
  } else if (!charset.empty()) {
    // A page in a code page of several bytes a character is read as Windows-1252: its ASCII
    // stays right, and that is all a placeholder holds.
    encoding.codePage = codePageNamed(charset);
  }
  return encoding;
}

void readHtmlText(
    std::string_view html, HtmlEncoding encoding,
    const std::function<void(const std::vector<HtmlCharacter>& characters, bool ends)>& piece) {
  Reader(html, encoding, piece).read();
}

void readHtmlParagraphs(std::string_view html, HtmlEncoding encoding,
                        const std::function<void(const HtmlParagraph&)>& paragraph) {
  HtmlParagraph whole;
  readHtmlText(html, encoding, [&](const std::vector<HtmlCharacter>& characters, bool ends) {
    for (const HtmlCharacter& c : characters) whole.push_back(c);
    if (!ends) return;
    if (!whole.empty()) paragraph(whole);
    whole.clear();
  });
}

void appendHtmlText(std::u32string_view text, HtmlEncoding encoding, std::string* out) {
  for (char32_t c : text) {
    switch (c) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      case '\'':
        *out += "&#39;";
        break;
      default:
        if (c < 0x20) {
          out->push_back(' ');
        } else if (c < 0x80 || encoding.utf8) {
          appendUtf8(c, out);
        } else {
          *out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
        }
        break;
    }
  }
}

void replaceInHtml(const HtmlParagraph& paragraph, uint32_t first, uint32_t last,
                   std::u32string_view text, HtmlEncoding encoding, std::vector<Splice>* splices) {
  keepMarkupApart(paragraph, first, splices);
  for (uint32_t index = first; index <= last; ++index) {
    const HtmlCharacter& character = paragraph[index];
    // Characters that stand side by side go in one splice.
    if (index > first && character.begin == splices->back().end) {
      splices->back().end = character.end;
      continue;
    }
    Splice splice{character.begin, character.end, {}};
    if (index == first) appendHtmlText(text, encoding, &splice.bytes);
    splices->push_back(std::move(splice));
  }
}

const HtmlAttribute* HtmlImage::find(std::string_view lowered) const {
  for (const HtmlAttribute& attribute : attributes) {
    if (equalsIgnoringCase(attribute.name, lowered)) return &attribute;
  }
  return nullptr;
}

void readHtmlImages(std::string_view html, const std::function<void(const HtmlImage&)>& image) {
  Tokenizer page(html);
  std::vector<Attribute> attributes;
  HtmlImage found;
  for (uint32_t at = 0; at < page.size_;) {
    const void* open = std::memchr(page.text_ + at, '<', page.size_ - at);
    if (open == nullptr) break;
    at = static_cast<uint32_t>(static_cast<const unsigned char*>(open) - page.text_);
    if (!page.markupAt(at)) {
      ++at;
      continue;
    }
    Tag tag;
    attributes.clear();
    uint32_t begin = at;
    bool isTag = page.readMarkup(at, &tag, &attributes);
    at = tag.after;
    if (!isTag || tag.end) continue;
    Role role = roleOf(tag.name);
    if ((role == Role::kSkip || role == Role::kSkipObject) && !tag.selfClosing) {
      at = page.endTagOf(tag.name, at);
      continue;
    }
    if (!equalsIgnoringCase(tag.name, "img")) continue;
    found.begin = begin;
    found.end = at;
    found.selfClosing = tag.selfClosing;
    found.attributes.clear();
    for (const Attribute& attribute : attributes) {
      auto valueBegin = static_cast<uint32_t>(attribute.value.data() - html.data());
      found.attributes.push_back({attribute.name, valueBegin,
                                  valueBegin + static_cast<uint32_t>(attribute.value.size()),
                                  attribute.quoted});
    }
    image(found);
  }
}

std::string htmlAttributeText(std::string_view value, HtmlEncoding encoding) {
  Tokenizer text(value);
  const CodePage* codePage = encoding.codePage != nullptr ? encoding.codePage : &windows1252();
  std::string result;
  for (uint32_t at = 0; at < text.size_;) {
    unsigned char c = text.text_[at];
    char32_t character = c;
    uint32_t next = at + 1;
    if (c == '&') {
      bool terminated;
      uint32_t after = readReference(text, at, &character, &terminated);
      if (after == at) character = '&';
      next = after == at ? at + 1 : after;
    } else if (c >= 0x80) {
      size_t length = encoding.utf8 ? decodeUtf8(text.text_ + at, text.size_ - at, &character) : 0;
      if (length == 0) {
        character = codePage->characters[c];
        length = 1;
      }
      next = at + static_cast<uint32_t>(length);
    }
    appendUtf8(character, &result);
    at = next;
  }
  return result;
}
