// Message output: the one formatted-output operation `pf` and the destinations it writes to.
#ifndef LYNXVALE_MYIO_OUTPUT_H_
#define LYNXVALE_MYIO_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <type_traits>

// Destination bits of `OutputMode`.
constexpr int kToScreen = 1;
constexpr int kToTrace = 2;

// The stream of the open diagnostic trace file, or none. Output selected for the trace
// destination while this is none goes nowhere.
extern std::FILE* traceStream;

// Stores the new output mode and returns the previous one.
int setOutputMode(int mode);

// Where the screen destination writes: standard output unless a test redirects it. Returns the
// previous stream. The new stream starts without a write error.
std::FILE* setScreenStream(std::FILE* stream);

// The error number of the first piece that could not be written whole to the screen (standard
// output closed, a full disk, a reader that went away), or 0 while every piece has been written.
int screenWriteError();

// What a lost text does: `end` is called with the error number at the first piece that cannot
// be written whole to the screen, and is to end the run. None (at the start) lets the program
// go on, the failure kept for `screenWriteError`.
void onScreenWriteFailure(void (*end)(int error));

// Sends one finished, terminated piece of text to the destinations of the output mode. The
// screen is flushed after each piece; the trace stream is not. Only `pf` calls it.
void emitChunk(const char* text);

// Ends the screen's last line when the screen is a terminal and the last text written to it
// ended no line, so that a shell's prompt begins a line of its own. The screen of a pipe or a
// file, and the trace, get nothing: what they hold stays byte for byte as the run wrote it.
void closeScreenLine();

// Whether `stream` is a terminal. Defined with the console's other platform calls.
bool isTerminal(std::FILE* stream);

// One value handed to `pf`. Every integer is taken as 32 bits, as on the original platform.
class PfArg {
 public:
  enum class Kind { kInteger, kFloat, kText, kCountTarget, kValueArray, kPointer };

  template <typename T>
  requires(std::is_integral_v<T> || std::is_enum_v<T>) PfArg(T value)
      : kind_(Kind::kInteger), integer_(static_cast<uint32_t>(value)) {}
  PfArg(double value) : kind_(Kind::kFloat), real_(value) {}
  PfArg(const char* text) : kind_(Kind::kText), text_(text) {}
  PfArg(char* text) : kind_(Kind::kText), text_(text) {}
  PfArg(const unsigned char* text)
      : kind_(Kind::kText), text_(reinterpret_cast<const char*>(text)) {}
  PfArg(unsigned char* text) : kind_(Kind::kText), text_(reinterpret_cast<const char*>(text)) {}
  PfArg(const std::string& text) : kind_(Kind::kText), text_(text.c_str()) {}
  PfArg(int32_t* target) : kind_(Kind::kCountTarget), target_(target) {}
  // The values of %v, with their number: %3v of an array of two shows "(bad arg)", never what
  // lies beyond it. A plain pointer carries no length and is no value array.
  PfArg(std::span<const int32_t> values)
      : kind_(Kind::kValueArray), values_{values.data(), values.size()} {}
  template <typename T>
  PfArg(T* pointer) : kind_(Kind::kPointer), pointer_(pointer) {}

  Kind kind() const { return kind_; }
  uint32_t integer() const { return integer_; }
  double real() const { return real_; }
  const char* text() const { return text_; }
  int32_t* target() const { return target_; }
  std::span<const int32_t> values() const { return {values_.data, values_.count}; }
  // Any of the pointer kinds as an address, or null for a number.
  const void* pointer() const;

 private:
  Kind kind_;
  union {
    uint32_t integer_;
    double real_;
    const char* text_;
    int32_t* target_;
    struct {
      const int32_t* data;
      size_t count;
    } values_;
    const void* pointer_;
  };
};

// The largest width or precision of a standard conversion: more than any message needs, and
// small enough that no conversion can take much memory.
constexpr int kLargestWidth = 1024;

// The formatting engine behind `pf`: walks `format` once, takes the values in order, and
// returns the number of characters handed to `emitChunk`. A conversion whose value is missing
// or of the wrong kind shows "(bad arg)" instead of reading memory it was not given.
int pfFormat(const char* format, const PfArg* args, size_t count);

// Formats like printf, with the program's own conversions B H a b n q v and 0xA3 besides the
// standard d i o u x X c s p f g G, and sends the text in pieces to the output destinations.
// A width or precision above kLargestWidth is never used: that conversion is shown as
// written. Returns the number of characters sent.
template <typename... Args>
int pf(const char* format, const Args&... args) {
  if constexpr (sizeof...(Args) == 0) {
    return pfFormat(format, nullptr, 0);
  } else {
    const PfArg packed[] = {PfArg(args)...};
    return pfFormat(format, packed, sizeof...(Args));
  }
}

#endif  // LYNXVALE_MYIO_OUTPUT_H_
