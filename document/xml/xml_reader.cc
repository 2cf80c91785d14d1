// The expat wrapper: byte ranges for every event, and expat's errors in our words.
#include "document/xml/xml_reader.h"

#include <expat.h>

#include <cstring>

#include "document/text/unicode.h"

namespace {

constexpr char kSeparator = '\x01';

struct ReadState {
  XML_Parser parser;
  XmlHandler* handler;
  std::string* error;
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

void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto* state = static_cast<ReadState*>(data);
  state->handler->startElement(splitXmlName(name), attributes, currentRange(state->parser));
}

void onEnd(void* data, const XML_Char* name) {
  auto* state = static_cast<ReadState*>(data);
  state->handler->endElement(splitXmlName(name), currentRange(state->parser));
}

void onCharacters(void* data, const XML_Char* text, int length) {
  auto* state = static_cast<ReadState*>(data);
  state->handler->characters(std::string_view(text, static_cast<size_t>(length)),
                             currentRange(state->parser));
}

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

XmlName splitXmlName(const char* name) {
  const char* first = std::strchr(name, kSeparator);
  if (first == nullptr) return {{}, name, {}};
  const char* second = std::strchr(first + 1, kSeparator);
  std::string_view uri(name, static_cast<size_t>(first - name));
  if (second == nullptr) return {uri, first + 1, {}};
  return {uri, std::string_view(first + 1, static_cast<size_t>(second - first - 1)), second + 1};
}

bool readXml(std::string_view part, XmlHandler& handler, std::string* error) {
  if (part.size() >= 2 &&
      ((part[0] == '\xFE' && part[1] == '\xFF') || (part[0] == '\xFF' && part[1] == '\xFE'))) {
    *error = "is not UTF-8";
    return false;
  }
  XML_Parser parser = XML_ParserCreateNS("UTF-8", kSeparator);
  if (parser == nullptr) {
    *error = "could not be read: no memory for the XML reader";
    return false;
  }
  ReadState state{parser, &handler, error};
  XML_SetUserData(parser, &state);
  XML_SetReturnNSTriplet(parser, 1);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onCharacters);
  XML_SetXmlDeclHandler(parser, onDeclaration);
  XML_SetEntityDeclHandler(parser, onEntityDeclaration);

  // expat takes an int length; a part beyond that is read in pieces.
  constexpr size_t kPiece = size_t{1} << 30;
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
  return good;
}

namespace {

struct RootSearch {
  XML_Parser parser;
  std::string_view uri;
  std::string_view local;
  bool found = false;
};

void onRoot(void* data, const XML_Char* name, const XML_Char** /*attributes*/) {
  auto* search = static_cast<RootSearch*>(data);
  XmlName split = splitXmlName(name);
  search->found = split.uri == search->uri && split.local == search->local;
  XML_StopParser(search->parser, XML_FALSE);
}

}  // namespace

bool hasRootElement(std::string_view bytes, std::string_view uri, std::string_view local) {
  XML_Parser parser = XML_ParserCreateNS(nullptr, kSeparator);
  if (parser == nullptr) return false;
  RootSearch search{parser, uri, local};
  XML_SetUserData(parser, &search);
  XML_SetStartElementHandler(parser, onRoot);
  // The root's start tag stands near the beginning; a file that is no XML fails at once.
  constexpr size_t kPiece = 1 << 16;
  for (size_t at = 0; at < bytes.size() && !search.found; at += kPiece) {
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
