// The expat wrapper: byte ranges for every event, and expat's errors in our words.
#include "document/xml/xml_reader.h"

#include <expat.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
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

// expat's events as recorded, to be replayed to the handler: an event byte, the byte range, and
// then the name and attributes, or a text that differs from its bytes. Recording is little more
// than a copy, so a large part is parsed in a thread of its own at nearly expat's own speed
// while the handler works on the pieces before; on two cores that is a third faster.
enum class Event : char {
  kStart,
  kStartDeclaring,
  kEnd,
  kVerbatim,
  kCharacters,
  kCdataStart,
  kCdataEnd
};

class EventLog {
 public:
  // A string is logged as its length and its bytes with the '\0' after them.
  void start(const char* name, const char** attributes, ByteRange tag) {
    size_t head = size_;
    size_ = static_cast<size_t>(put(room(kHead + sizeof(uint32_t)), Event::kStart, tag) -
                                bytes_.get()) +
            sizeof(uint32_t);
    putString(name);
    uint32_t count = 0;
    bool declares = false;
    for (const char** attribute = attributes; *attribute != nullptr; ++attribute, ++count) {
      size_t length = putString(*attribute);
      if (count % 2 == 0 && length >= 5 && std::memcmp(*attribute, "xmlns", 5) == 0) {
        declares = true;
      }
    }
    // Only a start that declares namespaces needs the reader to look for them.
    if (declares) bytes_[head] = static_cast<char>(Event::kStartDeclaring);
    std::memcpy(bytes_.get() + head + kHead, &count, sizeof count);
  }
  void end(ByteRange tag) {
    size_ = static_cast<size_t>(put(room(kHead), Event::kEnd, tag) - bytes_.get());
  }
  // Text as written is not copied: it stands in the part at `raw`.
  void characters(std::string_view text, ByteRange raw) {
    bool verbatim = raw.end - raw.begin == text.size();
    auto length = static_cast<uint32_t>(verbatim ? 0 : text.size());
    char* at = room(kHead + sizeof length + length);
    at = put(at, verbatim ? Event::kVerbatim : Event::kCharacters, raw);
    if (!verbatim) {
      at = copy(at, &length, sizeof length);
      at = copy(at, text.data(), length);
    }
    size_ = static_cast<size_t>(at - bytes_.get());
  }
  void cdata(bool start) {
    char* at = put(room(kHead), start ? Event::kCdataStart : Event::kCdataEnd, {0, 0});
    size_ = static_cast<size_t>(at - bytes_.get());
  }

  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  std::string_view bytes() const { return {bytes_.get(), size_}; }

 private:
  static constexpr size_t kHead = 1 + sizeof(ByteRange);

  char* room(size_t needed) {
    if (capacity_ - size_ < needed) {
      size_t capacity = std::max(capacity_ * 2, size_ + needed + (size_t{1} << 16));
      std::unique_ptr<char[]> bytes(new char[capacity]);
      if (size_ > 0) std::memcpy(bytes.get(), bytes_.get(), size_);
      bytes_ = std::move(bytes);
      capacity_ = capacity;
    }
    return bytes_.get() + size_;
  }
  static char* put(char* at, Event event, ByteRange range) {
    *at++ = static_cast<char>(event);
    return copy(at, &range, sizeof range);
  }
  size_t putString(const char* text) {
    size_t length = std::strlen(text);
    auto length32 = static_cast<uint32_t>(length);
    char* at = copy(room(sizeof length32 + length + 1), &length32, sizeof length32);
    at = copy(at, text, length + 1);
    size_ = static_cast<size_t>(at - bytes_.get());
    return length;
  }
  static char* copy(char* at, const void* from, size_t length) {
    std::memcpy(at, from, length);
    return at + length;
  }

  std::unique_ptr<char[]> bytes_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Calls the handler for every event of a log, keeping the namespaces in force.
class Replay {
 public:
  Replay(std::string_view part, XmlHandler& handler, XmlScope& scope)
      : part_(part), handler_(handler), scope_(scope) {}

  void run(std::string_view log) {
    const char* at = log.data();
    const char* end = at + log.size();
    while (at < end) {
      auto event = static_cast<Event>(*at++);
      ByteRange range;
      std::memcpy(&range, at, sizeof range);
      at += sizeof range;
      switch (event) {
        case Event::kStart:
        case Event::kStartDeclaring: {
          uint32_t count = takeNumber(at);
          std::string_view name = takeString(at);
          attributes_.clear();
          for (uint32_t each = 0; each < count; ++each) {
            attributes_.push_back(takeString(at).data());
          }
          attributes_.push_back(nullptr);
          declared_.push_back(event == Event::kStartDeclaring ? scope_.declare(attributes_.data())
                                                              : 0);
          XmlName resolved;
          splitQualifiedName(name, &resolved.prefix, &resolved.local);
          resolved.uri = scope_.uriOf(resolved.prefix);
          handler_.startElement(resolved, attributes_.data(), range);
          break;
        }
        case Event::kEnd:
          handler_.endElement(range);
          scope_.forget(declared_.back());
          declared_.pop_back();
          break;
        case Event::kVerbatim:
          handler_.characters(part_.substr(range.begin, range.end - range.begin), range);
          break;
        case Event::kCharacters: {
          uint32_t length = takeNumber(at);
          handler_.characters(std::string_view(at, length), range);
          at += length;
          break;
        }
        case Event::kCdataStart:
          scope_.cdata = true;
          break;
        case Event::kCdataEnd:
          scope_.cdata = false;
          break;
      }
    }
  }

 private:
  static uint32_t takeNumber(const char*& at) {
    uint32_t number;
    std::memcpy(&number, at, sizeof number);
    at += sizeof number;
    return number;
  }
  static std::string_view takeString(const char*& at) {
    uint32_t length = takeNumber(at);
    std::string_view text(at, length);
    at += length + 1;
    return text;
  }

  std::string_view part_;
  XmlHandler& handler_;
  XmlScope& scope_;
  std::vector<const char*> attributes_;
  std::vector<uint32_t> declared_;  // per open element
};

// Logs handed from expat's thread to the handler's, a few pieces ahead at most, so that memory
// stays bounded whatever the part's size.
class LogQueue {
 public:
  // Hands over a full log and returns an empty one to fill next. Returns false when the reader
  // has given up.
  bool pass(EventLog& log) {
    std::unique_lock<std::mutex> lock(mutex_);
    roomy_.wait(lock, [&] { return full_.size() < kInFlight || abandoned_; });
    if (abandoned_) return false;
    full_.push_back(std::move(log));
    log = takeSpare();
    ready_.notify_one();
    return true;
  }
  void finish() {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = true;
    ready_.notify_one();
  }
  // The next full log, or false when there is none and none will come.
  bool next(EventLog* log) {
    std::unique_lock<std::mutex> lock(mutex_);
    ready_.wait(lock, [&] { return !full_.empty() || finished_; });
    if (full_.empty()) return false;
    *log = std::move(full_.front());
    full_.pop_front();
    roomy_.notify_one();
    return true;
  }
  void giveBack(EventLog log) {
    std::lock_guard<std::mutex> lock(mutex_);
    log.clear();
    spare_.push_back(std::move(log));
  }
  void abandon() {
    std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    roomy_.notify_one();
  }

 private:
  static constexpr size_t kInFlight = 8;

  EventLog takeSpare() {
    if (spare_.empty()) return {};
    EventLog log = std::move(spare_.back());
    spare_.pop_back();
    return log;
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::condition_variable roomy_;
  std::deque<EventLog> full_;
  std::vector<EventLog> spare_;
  bool finished_ = false;
  bool abandoned_ = false;
};

struct ParseState {
  XML_Parser parser;
  EventLog log;
  const char* failure = nullptr;  // why the part was refused, when a handler refused it
  bool outOfMemory = false;       // the log found no room: the parse stopped
};

ByteRange currentRange(XML_Parser parser) {
  auto begin = static_cast<size_t>(XML_GetCurrentByteIndex(parser));
  return {begin, begin + static_cast<size_t>(XML_GetCurrentByteCount(parser))};
}

void fail(ParseState* state, const char* why) {
  if (state->failure != nullptr) return;
  state->failure = why;
  XML_StopParser(state->parser, XML_FALSE);
}

// Logs an event. No exception may pass through expat: a log that finds no room stops the parse,
// and `parse` says so once expat has returned.
template <typename Logging>
void logEvent(void* data, Logging&& logging) {
  auto* state = static_cast<ParseState*>(data);
  try {
    logging(state->log);
  } catch (const std::bad_alloc&) {
    state->outOfMemory = true;
    XML_StopParser(state->parser, XML_FALSE);
  }
}

void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  logEvent(data, [&](EventLog& log) {
    log.start(name, attributes, currentRange(static_cast<ParseState*>(data)->parser));
  });
}

void onEnd(void* data, const XML_Char* /*name*/) {
  logEvent(data,
           [&](EventLog& log) { log.end(currentRange(static_cast<ParseState*>(data)->parser)); });
}

void onCharacters(void* data, const XML_Char* text, int length) {
  logEvent(data, [&](EventLog& log) {
    log.characters(std::string_view(text, static_cast<size_t>(length)),
                   currentRange(static_cast<ParseState*>(data)->parser));
  });
}

void onCdataStart(void* data) {
  logEvent(data, [](EventLog& log) { log.cdata(true); });
}
void onCdataEnd(void* data) {
  logEvent(data, [](EventLog& log) { log.cdata(false); });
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
    fail(static_cast<ParseState*>(data), "is not UTF-8");
  }
}

void onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
  // Entities of its own would make a text's bytes differ from what it shows.
  fail(static_cast<ParseState*>(data), "declares entities of its own");
}

// Parses the part with expat, a piece at a time, calling `pieceDone` with the log of each
// piece's events (false from it stops the parse). Returns false with `error` set when the part
// is refused; throws std::bad_alloc when expat or the log found no room.
template <typename PieceDone>
bool parse(std::string_view part, ParseState& state, std::string* error, PieceDone&& pieceDone) {
  XML_Parser parser = state.parser;
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(parser, onStart, onEnd);
  XML_SetCharacterDataHandler(parser, onCharacters);
  XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
  XML_SetXmlDeclHandler(parser, onDeclaration);
  XML_SetEntityDeclHandler(parser, onEntityDeclaration);
  // expat copies what it is given into a buffer of its own: in pieces that buffer stays small
  // and is used again, where a whole part would cost a fresh copy of its size and a
  // page fault every 4 KiB of it. Byte offsets still count from the start of the part.
  size_t at = 0;
  do {
    size_t length = part.size() - at < kXmlPiece ? part.size() - at : kXmlPiece;
    bool last = at + length == part.size();
    if (XML_Parse(parser, part.data() + at, static_cast<int>(length), last) != XML_STATUS_OK) {
      if (state.outOfMemory || XML_GetErrorCode(parser) == XML_ERROR_NO_MEMORY) {
        throw std::bad_alloc();
      }
      if (state.failure != nullptr) {
        *error = state.failure;
      } else {
        *error = "is not well-formed XML (line " +
                 std::to_string(XML_GetCurrentLineNumber(parser)) + ": " +
                 XML_ErrorString(XML_GetErrorCode(parser)) + ")";
      }
      return false;
    }
    at += length;
    if (!pieceDone(state.log)) return true;
  } while (at < part.size());
  return true;
}

// Parses the part in a thread of its own, a few pieces ahead of the handler. Returns false,
// having done nothing, when no thread can be started. Throws std::bad_alloc, in the handler's
// thread, when the parse found no room.
bool parseAhead(std::string_view part, ParseState& state, Replay& replay, bool* good,
                std::string* error) {
  LogQueue queue;
  std::string parseError;
  bool parsed = false;
  bool outOfMemory = false;
  std::thread parsing;
  try {
    parsing = std::thread([&] {
      // Signals are the main thread's to handle: its cleanups then run where the run stands.
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      try {
        parsed = parse(part, state, &parseError, [&](EventLog& log) { return queue.pass(log); });
        if (!state.log.empty()) queue.pass(state.log);
      } catch (const std::bad_alloc&) {
        // An exception would end the process here; the handler's thread throws it again.
        outOfMemory = true;
      }
      queue.finish();
    });
  } catch (const std::system_error&) {
    return false;
  }
  struct Join {
    LogQueue& queue;
    std::thread& thread;
    // Also when a handler throws: the thread must not outlive the part.
    ~Join() {
      if (!thread.joinable()) return;
      queue.abandon();
      thread.join();
    }
  } join{queue, parsing};
  EventLog log;
  while (queue.next(&log)) {
    replay.run(log.bytes());
    queue.giveBack(std::move(log));
  }
  parsing.join();
  if (outOfMemory) throw std::bad_alloc();
  *good = parsed;
  if (!parsed) *error = parseError;
  return true;
}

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
  ParseState state{XML_ParserCreate("UTF-8"), {}};
  if (state.parser == nullptr) throw std::bad_alloc();
  // Freed however the reading ends.
  std::unique_ptr<XML_ParserStruct, void (*)(XML_Parser)> parser(state.parser, XML_ParserFree);
  XmlScope scope;
  handler.scope_ = &scope;
  Replay replay(part, handler, scope);
  bool good = false;
  if (part.size() <= kXmlPiece || !parseAhead(part, state, replay, &good, error)) {
    auto replayPiece = [&](EventLog& log) {
      replay.run(log.bytes());
      log.clear();
      return true;
    };
    good = parse(part, state, error, replayPiece);
    replayPiece(state.log);
  }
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

bool findAttribute(std::string_view tag, std::string_view name, ByteRange* value) {
  size_t at = 1;
  auto skipSpace = [&] {
    while (at < tag.size() &&
           (tag[at] == ' ' || tag[at] == '\t' || tag[at] == '\n' || tag[at] == '\r')) {
      ++at;
    }
  };
  auto isNameEnd = [&](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '=' || c == '>' || c == '/';
  };
  while (at < tag.size() && !isNameEnd(tag[at])) ++at;  // the element's name
  for (;;) {
    skipSpace();
    if (at >= tag.size() || tag[at] == '>' || tag[at] == '/') return false;
    size_t nameStart = at;
    while (at < tag.size() && !isNameEnd(tag[at])) ++at;
    std::string_view written = tag.substr(nameStart, at - nameStart);
    skipSpace();
    ++at;  // '='
    skipSpace();
    char quote = tag[at++];
    size_t valueStart = at;
    while (at < tag.size() && tag[at] != quote) ++at;
    if (written == name) {
      *value = {valueStart, at};
      return true;
    }
    ++at;
  }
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

void appendEscapedAttribute(std::u32string_view text, std::string* out) {
  for (char32_t character : text) {
    switch (character) {
      case '"':
        out->append("&quot;");
        break;
      case '\'':
        out->append("&apos;");
        break;
      case '\t':
        out->append("&#9;");
        break;
      case '\n':
        out->append("&#10;");
        break;
      case '\r':
        out->append("&#13;");
        break;
      default:
        appendEscaped(std::u32string_view(&character, 1), out);
    }
  }
}
