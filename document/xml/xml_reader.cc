// The expat wrapper: byte ranges for every event, and expat's errors in our words.
#include "document/xml/xml_reader.h"

#include <expat.h>

#include <cstring>
#include <vector>

#include "document/text/unicode.h"

// The namespace declarations in force, innermost last. Names are resolved by the reader rather
// than by expat, whose namespace processing builds a string for every name and halves its speed.
class XmlScope {
 public:
  // Takes the declarations among an element's attributes; returns how many it made.
  uint32_t declare(const char** attributes) {
    uint32_t declared = 0;
    for (const char** attribute = attributes; *attribute != nullptr; attribute += 2) {
      const char* name = attribute[0];
      if (std::strncmp(name, "xmlns", 5) != 0) continue;
      if (name[5] == '\0') {
        bindings_.push_back({std::string(), attribute[1]});
      } else if (name[5] == ':') {
        bindings_.push_back({name + 6, attribute[1]});
      } else {
        continue;
      }
      ++declared;
    }
    if (declared > 0) ++generation_;
    return declared;
  }

  void forget(uint32_t declared) {
    if (declared == 0) return;
    bindings_.resize(bindings_.size() - declared);
    ++generation_;
  }

  std::string_view uriOf(std::string_view prefix) const {
    if (generation_ == cachedGeneration_ && prefix == cachedPrefix_) return cachedUri_;
    std::string_view uri;
    if (prefix == "xml") {
      uri = kXmlNamespace;
    } else {
      for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
        if (binding->prefix == prefix) {
          uri = binding->uri;
          break;
        }
      }
    }
    cachedGeneration_ = generation_;
    cachedPrefix_.assign(prefix);
    cachedUri_ = uri;
    return uri;
  }

  bool cdata = false;  // character data now comes from a CDATA section

 private:
  struct Binding {
    std::string prefix;
    std::string uri;
  };
  std::vector<Binding> bindings_;
  uint64_t generation_ = 1;
  mutable uint64_t cachedGeneration_ = 0;
  mutable std::string cachedPrefix_;
  mutable std::string_view cachedUri_;
};

namespace {

struct ReadState {
  XML_Parser parser;
  XmlHandler* handler;
  std::string* error;
  XmlScope scope;
  std::vector<uint32_t> declared;  // per open element
  bool failed = false;
};

ByteRange currentRange(XML_Parser parser) {
  auto begin = static_cast<size_t>(XML_GetCurrentByteIndex(parser));
  return {begin, begin + static_cast<size_t>(XML_GetCurrentByteCount(parser))};
}

void fail(ReadState* state, const char* why) {
  if (state->failed) return;
  state->failed = true;
  *state->error = why;
  XML_StopParser(state->parser, XML_FALSE);
}

XmlName resolve(const ReadState& state, const char* qualified) {
  XmlName name;
  splitQualifiedName(qualified, &name.prefix, &name.local);
  name.uri = state.scope.uriOf(name.prefix);
  return name;
}

void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ReadState*>(data);
  state->declared.push_back(state->scope.declare(attributes));
  state->handler->startElement(resolve(*state, name), attributes, currentRange(state->parser));
}

void onEnd(void* data, const XML_Char* /*name*/) {
  auto* state = static_cast<ReadState*>(data);
  state->handler->endElement(currentRange(state->parser));
  state->scope.forget(state->declared.back());
  state->declared.pop_back();
}

void onCharacters(void* data, const XML_Char* text, int length) {
  auto* state = static_cast<ReadState*>(data);
  state->handler->characters(std::string_view(text, static_cast<size_t>(length)),
                             currentRange(state->parser));
}

void onCdataStart(void* data);
void onCdataEnd(void* data);

bool sameLetters(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char x = *a >= 'a' && *a <= 'z' ? static_cast<char>(*a - 32) : *a;
    if (x != *b) return false;
  }
  return *a == *b;
}

void onDeclaration(void* data, const XML_Char* /*version*/, const XML_Char* encoding,
                   int /*standalone*/) {
  // The part is changed by its bytes and values are written as UTF-8, so only UTF-8 will do.
  if (encoding != nullptr && !sameLetters(encoding, "UTF-8")) {
    fail(static_cast<ReadState*>(data), "is not UTF-8");
  }
}

void onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
  // Entities of its own would make a text's bytes differ from what it shows.
  fail(static_cast<ReadState*>(data), "declares entities of its own");
}

}  // namespace

namespace {

void onCdataStart(void* data) { static_cast<ReadState*>(data)->scope.cdata = true; }
void onCdataEnd(void* data) { static_cast<ReadState*>(data)->scope.cdata = false; }

}  // namespace

bool XmlHandler::inCdata() const { return scope_ != nullptr && scope_->cdata; }

std::string_view XmlHandler::uriOf(std::string_view prefix) const {
  return scope_ == nullptr ? std::string_view() : scope_->uriOf(prefix);
}

void splitQualifiedName(std::string_view qualified, std::string_view* prefix,
                        std::string_view* local) {
  size_t colon = qualified.find(':');
  if (colon == std::string_view::npos) {
    *prefix = {};
    *local = qualified;
  } else {
    *prefix = qualified.substr(0, colon);
    *local = qualified.substr(colon + 1);
  }
}

bool readXml(std::string_view part, XmlHandler& handler, std::string* error) {
  if (part.size() >= 2 &&
      ((part[0] == '\xFE' && part[1] == '\xFF') || (part[0] == '\xFF' && part[1] == '\xFE'))) {
    *error = "is not UTF-8";
    return false;
  }
  XML_Parser parser = XML_ParserCreate("UTF-8");
  if (parser == nullptr) {
    *error = "could not be read: no memory for the XML reader";
    return false;
  }
  ReadState state{parser, &handler, error, {}, {}};
  handler.scope_ = &state.scope;
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onCharacters);
  XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
  XML_SetXmlDeclHandler(parser, onDeclaration);
  XML_SetEntityDeclHandler(parser, onEntityDeclaration);

  // expat copies what it is given into a buffer of its own: in pieces of a megabyte that buffer
  // stays small and is used again, where a whole part would cost a fresh copy of its size and a
  // page fault every 4 KiB of it. Byte offsets still count from the start of the part.
  constexpr size_t kPiece = size_t{1} << 20;
  bool good = true;
  size_t at = 0;
  do {
    size_t length = part.size() - at < kPiece ? part.size() - at : kPiece;
    bool last = at + length == part.size();
    if (XML_Parse(parser, part.data() + at, static_cast<int>(length), last) != XML_STATUS_OK) {
      good = false;
      break;
    }
    at += length;
  } while (at < part.size());
  if (!good && !state.failed) {
    *error = "is not well-formed XML (line " + std::to_string(XML_GetCurrentLineNumber(parser)) +
             ": " + XML_ErrorString(XML_GetErrorCode(parser)) + ")";
  }
  XML_ParserFree(parser);
  handler.scope_ = nullptr;
  return good;
}

namespace {

struct RootSearch {
  XML_Parser parser;
  std::string_view uri;
  std::string_view local;
  bool found = false;
};

void onRoot(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* search = static_cast<RootSearch*>(data);
  XmlScope scope;
  scope.declare(attributes);
  std::string_view prefix;
  std::string_view local;
  splitQualifiedName(name, &prefix, &local);
  search->found = local == search->local && scope.uriOf(prefix) == search->uri;
  XML_StopParser(search->parser, XML_FALSE);
}

}  // namespace

bool hasRootElement(std::string_view bytes, std::string_view uri, std::string_view local) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (parser == nullptr) return false;
  RootSearch search{parser, uri, local};
  XML_SetUserData(parser, &search);
  XML_SetStartElementHandler(parser, onRoot);
  // The root's start tag stands near the beginning; a file that is no XML fails at once.
  constexpr size_t kPiece = 1 << 16;
  for (size_t at = 0; at < bytes.size(); at += kPiece) {
    size_t length = bytes.size() - at < kPiece ? bytes.size() - at : kPiece;
    if (XML_Parse(parser, bytes.data() + at, static_cast<int>(length),
                  at + length == bytes.size()) != XML_STATUS_OK) {
      break;
    }
  }
  XML_ParserFree(parser);
  return search.found;
}

void appendEscaped(std::u32string_view text, std::string* out) {
  for (char32_t character : text) {
    switch (character) {
      case '&':
        out->append("&amp;");
        break;
      case '<':
        out->append("&lt;");
        break;
      case '>':
        out->append("&gt;");
        break;
      default:
        appendUtf8(character, out);
    }
  }
}
