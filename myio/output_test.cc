// Tests of `pf`: its conversions, its pieces and the bad-specifier report.
#include "myio/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "myio/test_support.h"

namespace {

using ScreenCapture = lynxvale_testing::Screen;

template <typename... Args>
std::string format(const char* format, const Args&... args) {
  ScreenCapture screen;
  int sent = pf(format, args...);
  std::string text = screen.text();
  EXPECT_EQ(static_cast<size_t>(sent), text.size()) << format;
  return text;
}

#define EXPECT_PF(expected, ...) EXPECT_EQ(expected, format(__VA_ARGS__)) << #__VA_ARGS__

}  // namespace

TEST(Pf, StandardConversionsAre32Bit) {
  EXPECT_PF("42", "%d", 42);
  EXPECT_PF("-1", "%li", -1);
  EXPECT_PF("FFFFFFFF", "%lX", 0xFFFFFFFFu);
  EXPECT_PF("-1", "%ld", -1L);
  EXPECT_PF("0", "%lu", 1ULL << 32);
  EXPECT_PF("  017", "%5.3o", 15);
  EXPECT_PF("ff", "%x", 255);
  EXPECT_PF("x", "%c", 'x');
  EXPECT_PF("[Tom  ]", "[%-5s]", "Tom");
  EXPECT_PF("1.50", "%.2f", 1.5);
  EXPECT_PF("2.5", "%g", 2.5);
  EXPECT_PF("a 7 b", "a %d b", 7);
  EXPECT_PF("44 -1", "%hhd %hi", 300, 0xFFFF);
  // 'h' means nothing to the other conversions, and the platform's would be undefined.
  EXPECT_PF("Tom 1.5 x", "%hs %hg %hc", "Tom", 1.5, 'x');
  EXPECT_EQ(format("%hp", "Tom"), format("%p", "Tom"));
}

TEST(Pf, OwnConversions) {
  EXPECT_PF("[0D]", "%B", 13);
  EXPECT_PF("[FF]", "%B", 511);
  EXPECT_PF("FF", "%H", 255);
  EXPECT_PF("z", "%a", 'z');
  EXPECT_PF("[7B]", "%a", '{');
  EXPECT_PF("[0D]", "%a", '\r');
  EXPECT_PF(" ", "%a", ' ');
  EXPECT_PF("[80]", "%a", 0x80);
  EXPECT_PF("05", "%b", 5);
  EXPECT_PF("1FF", "%b", 511);
  EXPECT_PF("00000101", "%q", 5);
  EXPECT_PF("[FF]", "%9B", 255);  // flags and width are ignored
}

TEST(Pf, ValueArrays) {
  const int32_t values[] = {1, 43, 300, -1};
  std::span<const int32_t> all(values);
  EXPECT_PF("(1,2B,12C)", "%3v", all);
  EXPECT_PF("(1,2B)", "%v", all);
  EXPECT_PF("(1)", "%0v", all);
  EXPECT_PF("(1,2B,12C,FFFFFFFF)", "%4v", all);
  // Never past the array's end, and never from a plain pointer, whose length is unknown.
  EXPECT_PF("(bad arg)", "%5v", all);
  EXPECT_PF("(bad arg)", "%v", all.first(1));
  EXPECT_PF("(1)", "%1v", all.first(1));
  int32_t single = 7;
  EXPECT_PF("(bad arg)", "%1v", &single);
  EXPECT_PF("(bad arg)", "%1v", static_cast<const int32_t*>(values));
}

TEST(Pf, BoundedText) {
  const char text[] = {'A', '\x01', 'C', '\0'};
  EXPECT_PF("AB", "%\xA3", "ABC", 2);
  EXPECT_PF("A[01]C", "%\xA3", text, 5);
  EXPECT_PF("", "%\xA3", "ABC", 0);
  EXPECT_PF("ABC", "%\xA3", "ABC", -1);
}

TEST(Pf, CountSentSoFar) {
  int32_t counted = -1;
  std::string plain(140, 'x');
  format((plain + "%n").c_str(), &counted);
  EXPECT_EQ(counted, 129);  // the pending 11 characters are not yet sent
  format("ab%n", &counted);
  EXPECT_EQ(counted, 0);
}

TEST(Pf, PercentInsideAValueIsShownAsItself) { EXPECT_PF("Cat 100% Tom", "Cat %s", "100% Tom"); }

TEST(Pf, WrongOrMissingValuesAreCaught) {
  EXPECT_PF("(bad arg)", "%s", 5);
  EXPECT_PF("(bad arg)", "%d");
  EXPECT_PF("(bad arg) 3", "%f %d", 1, 3);
}

TEST(Pf, MisreadableStandardSpecificationIsShownAsWritten) {
  // %e is no conversion, so the specification runs on to the d.
  EXPECT_PF("%e5d!", "%e5d!", 7);
  EXPECT_PF("%*d", "%*d", 7);
}

namespace {

// The lengths of the pieces that reach the screen: each piece is flushed as it is sent.
std::vector<size_t> piecesOf(const char* format) {
  static std::vector<size_t> pieces;
  pieces.clear();
  cookie_io_functions_t functions = {};
  functions.write = [](void*, const char*, size_t size) -> ssize_t {
    pieces.push_back(size);
    return static_cast<ssize_t>(size);
  };
  std::FILE* stream = fopencookie(nullptr, "w", functions);
  std::FILE* previous = setScreenStream(stream);
  int previousMode = setOutputMode(kToScreen);
  pf(format);
  setOutputMode(previousMode);
  setScreenStream(previous);
  std::fclose(stream);
  return pieces;
}

}  // namespace

TEST(Pf, PlainTextGoesInPiecesOf129) {
  std::string plain(300, 'p');
  EXPECT_EQ(piecesOf(plain.c_str()), (std::vector<size_t>{129, 129, 42}));
  EXPECT_EQ(format(plain.c_str()), plain);
}

TEST(Pf, EmptyFormatSendsNothingAndReturnsZero) { EXPECT_PF("", ""); }

TEST(Pf, ThirtyOneCharacterSpecificationWorks) {
  std::string spec = "%" + std::string(27, '0') + "10d";  // 31 characters
  EXPECT_PF("0000000007", spec.c_str(), 7);
}

TEST(Pf, BadSpecifierReport) {
  std::string spec = "%" + std::string(30, '0') + "d";  // the 32nd character is the d
  std::string expected = "\n>>>>Bad pf format specifier: " + spec + "\n";
  ScreenCapture screen;
  EXPECT_EQ(pf(("ab" + spec + "cd").c_str(), 7), 0);
  EXPECT_EQ(screen.text(), expected);  // the pending "ab" is dropped, "cd" abandoned
}

TEST(Pf, FormatEndingInsideASpecificationIsNeverReadPastItsEnd) {
  ScreenCapture screen;
  EXPECT_EQ(pf("ab%5"), 0);
  EXPECT_EQ(screen.text(), "\n>>>>Bad pf format specifier: %5\n");
}

TEST(Pf, LongConversionIsNeitherCutNorOverflowing) {
  std::string name(300, 'n');
  std::string lead(100, 'a');
  EXPECT_PF(lead + name + "!", (lead + "%s!").c_str(), name.c_str());
  EXPECT_PF(name, "%s", name);
  EXPECT_PF(std::string(290, ' ') + "5", "%291d", 5);
}

TEST(Pf, WidthsAndPrecisionsAboveTheLargestAreShownAsWritten) {
  EXPECT_PF(std::string(1023, ' ') + "5", "%1024d", 5);
  EXPECT_PF("%1025d", "%1025d", 5);
  EXPECT_PF("[%2147483600d]", "[%2147483600d]", 5);
  EXPECT_PF("%99999999999999999999s", "%99999999999999999999s", "Tom");
  EXPECT_PF("1." + std::string(1024, '0'), "%.1024f", 1.0);
  EXPECT_PF("%.1025f", "%.1025f", 1.0);
  EXPECT_PF("%5.4294967297d", "%5.4294967297d", 5);
  EXPECT_PF("    5", "%05.0001d", 5);  // flags and leading zeros of a precision are no width
  EXPECT_PF("[Tom]", "[%.0001024s]", "Tom");
}

TEST(Pf, ModeZeroWritesNothingButCounts) {
  ScreenCapture screen;
  setOutputMode(0);
  EXPECT_EQ(pf("hello %d", 12), 8);
  EXPECT_EQ(screen.text(), "");
}

TEST(Pf, TraceDestinationWithoutTraceFileIsHarmless) {
  ScreenCapture screen;
  setOutputMode(kToScreen | kToTrace);
  EXPECT_EQ(pf("both"), 4);
  EXPECT_EQ(screen.text(), "both");
}

TEST(Pf, AFailedScreenWriteIsKeptUntilTheScreenChanges) {
  // A full device, and a stream that cannot be written at all, as standard output is when it
  // was closed.
  struct {
    std::FILE* stream;
    int error;
  } cases[] = {{std::fopen("/dev/full", "w"), ENOSPC}, {std::fopen("/dev/null", "r"), EBADF}};
  int mode = setOutputMode(kToScreen);
  for (auto& broken : cases) {
    ASSERT_NE(broken.stream, nullptr);
    std::FILE* previous = setScreenStream(broken.stream);
    EXPECT_EQ(screenWriteError(), 0);
    pf("lost %d", 1);
    pf("lost too");
    EXPECT_EQ(screenWriteError(), broken.error);
    setScreenStream(previous);
    EXPECT_EQ(screenWriteError(), 0);
    std::fclose(broken.stream);
  }
  setOutputMode(mode);
}

namespace {

// What the far end of a pseudo-terminal has received so far.
std::string readTerminal(int master) {
  std::string text;
  char piece[256];
  struct pollfd ready = {master, POLLIN, 0};
  while (poll(&ready, 1, 100) > 0) {
    ssize_t got = read(master, piece, sizeof piece);
    if (got <= 0) break;
    text.append(piece, static_cast<size_t>(got));
  }
  return text;
}

}  // namespace

TEST(Pf, TheLastLineIsEndedOnATerminalOnly) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  int mode = setOutputMode(kToScreen);
  std::FILE* previous = setScreenStream(terminal);
  pf("\nSaving pedigree as %s", "pedout.doc");
  closeScreenLine();
  // The terminal writes a line end as carriage return and line feed.
  EXPECT_EQ(readTerminal(master), "\r\nSaving pedigree as pedout.doc\r\n");
  pf("ended\n");
  closeScreenLine();
  closeScreenLine();
  EXPECT_EQ(readTerminal(master), "ended\r\n");

  // A file keeps what the run wrote.
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  setScreenStream(file);
  pf("\nSaving pedigree as %s", "pedout.doc");
  closeScreenLine();
  std::rewind(file);
  char text[64] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text - 1, file), 30u);
  EXPECT_STREQ(text, "\nSaving pedigree as pedout.doc");
  setScreenStream(previous);
  setOutputMode(mode);
  std::fclose(file);
  std::fclose(terminal);
  close(master);
}
