// Message output: the formatting engine behind `pf` and the sink that writes its pieces.
#include "myio/output.h"

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "myio/chars.h"

std::FILE* traceStream = nullptr;

namespace {

int outputMode = kToScreen;
std::FILE* screenStream = nullptr;  // none: standard output
int screenError = 0;
bool screenLineOpen = false;  // the last text written to the screen ended no line
void (*endForScreenFailure)(int error) = nullptr;

constexpr size_t kOutputSize = 256;
constexpr size_t kSpecSize = 32;
// A conversion may begin while this many characters are pending; more are sent first.
constexpr size_t kMostPending = 128;
// A conversion result up to this length joins the pending text; a longer one goes alone.
constexpr size_t kLongestJoined = 127;
constexpr unsigned char kBoundedTextConversion = 0xA3;

// The conversions handed to the platform's formatting, and the program's own.
constexpr std::string_view kStandardConversions = "diouxXcspfgG";
constexpr std::string_view kOwnConversions = "BHabnqv\xA3";

bool isStandardConversion(unsigned char c) {
  return c != '\0' && kStandardConversions.find(static_cast<char>(c)) != std::string_view::npos;
}

bool isConversionChar(unsigned char c) {
  return isStandardConversion(c) ||
         (c != '\0' && kOwnConversions.find(static_cast<char>(c)) != std::string_view::npos);
}

// The text of one conversion. Short results stay in the fixed buffer; only a result longer
// than any message of the program needs reaches the heap.
class ConversionText {
 public:
  void append(const char* text, size_t length) {
    if (!overflow_.empty() || used_ + length > kLongestJoined) {
      if (overflow_.empty()) overflow_.assign(inline_, used_);
      overflow_.append(text, length);
      return;
    }
    std::memcpy(inline_ + used_, text, length);
    used_ += length;
  }
  void append(const char* text) { append(text, std::strlen(text)); }
  void appendChar(char c) { append(&c, 1); }
  template <typename... Values>
  void appendFormatted(const char* format, Values... values) {
    char scratch[kLongestJoined + 1];
    int needed = std::snprintf(scratch, sizeof scratch, format, values...);
    if (needed < 0) return;
    if (static_cast<size_t>(needed) <= kLongestJoined) {
      append(scratch, static_cast<size_t>(needed));
      return;
    }
    std::string whole(static_cast<size_t>(needed), '\0');
    std::snprintf(whole.data(), whole.size() + 1, format, values...);
    append(whole.data(), whole.size());
  }
  // Terminated only once the text has outgrown the fixed buffer.
  const char* data() const { return overflow_.empty() ? inline_ : overflow_.data(); }
  size_t size() const { return overflow_.empty() ? used_ : overflow_.size(); }

 private:
  char inline_[kLongestJoined + 1];
  size_t used_ = 0;
  std::string overflow_;
};

// The values of one call, taken in order.
class ArgList {
 public:
  ArgList(const PfArg* args, size_t count) : args_(args), count_(count) {}
  // The next value if it is one of the wanted kind; none (but still consumed) otherwise.
  const PfArg* nextOf(std::initializer_list<PfArg::Kind> wanted) {
    if (next_ >= count_) return nullptr;
    const PfArg* arg = &args_[next_++];
    for (PfArg::Kind kind : wanted) {
      if (arg->kind() == kind) return arg;
    }
    return nullptr;
  }

 private:
  const PfArg* args_;
  size_t count_;
  size_t next_ = 0;
};

constexpr const char* kBadArg = "(bad arg)";

void appendShownByte(ConversionText& out, uint32_t value) {
  unsigned byte = value & 0xFFu;
  if (byte >= 32 && byte <= 122) {
    out.appendChar(static_cast<char>(byte));
  } else {
    out.appendFormatted("[%02X]", byte);
  }
}

// Copies the digits at `spec[*i]` (up to `end`) to `clean`; false when their number is above
// kLargestWidth.
bool copyWidth(const char* spec, size_t end, size_t* i, char* clean, size_t* out) {
  int width = 0;
  for (; *i < end && spec[*i] >= '0' && spec[*i] <= '9'; ++*i) {
    width = width * 10 + (spec[*i] - '0');
    if (width > kLargestWidth) return false;
    clean[(*out)++] = spec[*i];
  }
  return true;
}

// Rebuilds a standard specification from its flags, width and precision, dropping length
// modifiers so that every value stays 32 bits wide. Returns false for a specification that the
// platform's conversion could misread (a '*', a second '%', a stray letter) or that asks for
// a width or precision beyond kLargestWidth: it is shown as written instead.
bool cleanStandardSpec(const char* spec, size_t length, char* clean) {
  size_t i = 1;
  size_t out = 0;
  clean[out++] = '%';
  while (i < length - 1 && std::strchr("-+ #0", spec[i]) != nullptr) clean[out++] = spec[i++];
  if (!copyWidth(spec, length - 1, &i, clean, &out)) return false;
  if (i < length - 1 && spec[i] == '.') {
    clean[out++] = spec[i++];
    if (!copyWidth(spec, length - 1, &i, clean, &out)) return false;
  }
  // A short integer is a 32-bit value too; for any other conversion 'h' has no meaning.
  bool integer = std::strchr("diouxX", spec[length - 1]) != nullptr;
  while (i < length - 1 && std::strchr("hlLqjzt", spec[i]) != nullptr) {
    if (spec[i] == 'h' && integer) clean[out++] = 'h';
    ++i;
  }
  if (i != length - 1) return false;
  clean[out++] = spec[i];
  clean[out] = '\0';
  return true;
}

void convertStandard(const char* spec, size_t length, ArgList& args, ConversionText& out) {
  using Kind = PfArg::Kind;
  char clean[kSpecSize + 1];
  char conversion = spec[length - 1];
  const PfArg* arg;
  switch (conversion) {
    case 'd':
    case 'i':
    case 'c':
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      arg = args.nextOf({Kind::kInteger});
      break;
    case 's':
      arg = args.nextOf({Kind::kText});
      break;
    case 'p':
      arg = args.nextOf({Kind::kText, Kind::kCountTarget, Kind::kValueArray, Kind::kPointer});
      break;
    default:
      arg = args.nextOf({Kind::kFloat});
      break;
  }
  if (arg == nullptr) {
    out.append(kBadArg);
    return;
  }
  if (!cleanStandardSpec(spec, length, clean)) {
    out.append(spec, length);
    return;
  }
  switch (conversion) {
    case 'd':
    case 'i':
    case 'c':
      out.appendFormatted(clean, static_cast<int32_t>(arg->integer()));
      break;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
      out.appendFormatted(clean, arg->integer());
      break;
    case 's':
      out.appendFormatted(clean, arg->text());
      break;
    case 'p':
      out.appendFormatted(clean, arg->pointer());
      break;
    default:
      out.appendFormatted(clean, arg->real());
      break;
  }
}

// The program's own conversions, which look at nothing between the '%' and the conversion
// character but the digit of `v`. Returns false when a value was missing or of the wrong kind.
bool convertOwn(const char* spec, size_t length, int sent, ArgList& args, ConversionText& out) {
  using Kind = PfArg::Kind;
  unsigned char conversion = static_cast<unsigned char>(spec[length - 1]);
  if (conversion == 'n') {
    const PfArg* arg = args.nextOf({Kind::kCountTarget});
    if (arg == nullptr) return false;
    *arg->target() = sent;
    return true;
  }
  if (conversion == 'v') {
    const PfArg* arg = args.nextOf({Kind::kValueArray});
    if (arg == nullptr) return false;
    std::span<const int32_t> values = arg->values();
    size_t shown = static_cast<size_t>(hexDigitValue(spec[1], 2));
    if (shown < 1) shown = 1;
    // An array shorter than the count asked for is a missing value like any other.
    if (shown > values.size()) return false;
    out.appendChar('(');
    for (size_t k = 0; k < shown; ++k) {
      if (k > 0) out.appendChar(',');
      out.appendFormatted("%X", static_cast<uint32_t>(values[k]));
    }
    out.appendChar(')');
    return true;
  }
  if (conversion == kBoundedTextConversion) {
    const PfArg* text = args.nextOf({Kind::kText});
    const PfArg* bound = args.nextOf({Kind::kInteger});
    if (text == nullptr || bound == nullptr || text->text() == nullptr) return false;
    int32_t count = static_cast<int32_t>(bound->integer());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text->text());
    for (int32_t k = 0; (count < 0 || k < count) && p[k] != '\0'; ++k) appendShownByte(out, p[k]);
    return true;
  }
  const PfArg* arg = args.nextOf({Kind::kInteger});
  if (arg == nullptr) return false;
  uint32_t value = arg->integer();
  switch (conversion) {
    case 'B':
      out.appendFormatted("[%02X]", value & 0xFFu);
      break;
    case 'H':
      out.appendFormatted("%X", value);
      break;
    case 'a':
      appendShownByte(out, value);
      break;
    case 'b':
      out.appendFormatted("%02X", value);
      break;
    case 'q':
      for (int bit = 7; bit >= 0; --bit) out.appendChar((value >> bit) & 1u ? '1' : '0');
      break;
  }
  return true;
}

}  // namespace

const void* PfArg::pointer() const {
  switch (kind_) {
    case Kind::kText:
      return text_;
    case Kind::kCountTarget:
      return target_;
    case Kind::kValueArray:
      return values_.data;
    case Kind::kPointer:
      return pointer_;
    default:
      return nullptr;
  }
}

int setOutputMode(int mode) {
  int previous = outputMode;
  outputMode = mode;
  return previous;
}

std::FILE* setScreenStream(std::FILE* stream) {
  std::FILE* previous = screenStream != nullptr ? screenStream : stdout;
  screenStream = stream;
  screenError = 0;
  screenLineOpen = false;
  return previous;
}

int screenWriteError() { return screenError; }

void onScreenWriteFailure(void (*end)(int error)) { endForScreenFailure = end; }

void emitChunk(const char* text) {
  if ((outputMode & kToTrace) != 0 && traceStream != nullptr) {
    std::fputs(text, traceStream);
  }
  if ((outputMode & kToScreen) != 0) {
    std::FILE* screen = screenStream != nullptr ? screenStream : stdout;
    // A buffered stream may take the text and fail only when it is flushed.
    bool written = std::fputs(text, screen) != EOF;
    if (std::fflush(screen) == EOF) written = false;
    if (*text != '\0') screenLineOpen = text[std::strlen(text) - 1] != '\n';
    if (!written && screenError == 0) {
      screenError = errno != 0 ? errno : EIO;
      if (endForScreenFailure != nullptr) endForScreenFailure(screenError);
    }
  }
}

void closeScreenLine() {
  std::FILE* screen = screenStream != nullptr ? screenStream : stdout;
  if (!screenLineOpen || screenError != 0 || !isTerminal(screen)) return;
  screenLineOpen = false;
  std::fputs("\n", screen);
  std::fflush(screen);
}

int pfFormat(const char* format, const PfArg* args, size_t count) {
  char output[kOutputSize];
  size_t pending = 0;
  int sent = 0;
  ArgList values(args, count);
  auto sendPending = [&] {
    output[pending] = '\0';
    emitChunk(output);
    sent += static_cast<int>(std::strlen(output));
    pending = 0;
  };

  const unsigned char* next = reinterpret_cast<const unsigned char*>(format);
  for (;;) {
    unsigned char c = *next;
    if (pending > kMostPending || c == '\0') sendPending();
    if (c == '\0') return sent;
    if (c != '%') {
      output[pending++] = static_cast<char>(c);
      ++next;
      continue;
    }

    char spec[kSpecSize + 1];
    size_t taken = 0;
    bool complete = false;
    // A format that ends inside a specification is bad too: its terminator is never passed.
    while (*next != '\0') {
      unsigned char s = *next++;
      spec[taken++] = static_cast<char>(s);
      if (taken == kSpecSize) break;
      if (isConversionChar(s)) {
        complete = true;
        break;
      }
    }
    spec[taken] = '\0';
    if (!complete) {
      pf("\n");
      pf(">>>>Bad pf format specifier: %s", spec);
      pf("\n");
      return sent;
    }

    ConversionText result;
    if (isStandardConversion(static_cast<unsigned char>(spec[taken - 1]))) {
      convertStandard(spec, taken, values, result);
    } else if (!convertOwn(spec, taken, sent, values, result)) {
      result.append(kBadArg);
    }
    if (result.size() <= kLongestJoined) {
      std::memcpy(output + pending, result.data(), result.size());
      pending += result.size();
    } else {
      // Too long for the buffer: what is pending goes first, then the result whole.
      sendPending();
      emitChunk(result.data());
      sent += static_cast<int>(std::strlen(result.data()));
    }
  }
}
