// An output file written so that nothing is lost: made in a working file beside the file it
// replaces and renamed over it when whole, or, where a new file cannot take the place of the
// old, written in place only once its room is reserved. A run that ends early or finds no room
// leaves the older file as it was, and a killed run leaves no working file behind where the
// file system can make one without a name.
#ifndef LYNXVALE_FILEIO_OUTPUT_FILE_H_
#define LYNXVALE_FILEIO_OUTPUT_FILE_H_

#include <cstdint>
#include <string>

// Why `name` can be no output file, as the end of "Can't Open NAME: REASON": "name too long"
// (for the file system, in a part or in whole), "it is a named pipe, not a file", "it is a
// socket, not a file", "it is a device, not a file" (any but /dev/null, which takes every
// output). None when it may be one; a name that cannot be opened for another reason is reported
// when it is written. Opens nothing, so never waits.
const char* outputRefusal(const char* name);

// A working file for an output, or none when the output is written in place.
struct OutputFile {
  int descriptor = -1;      // the working file; -1: none, the output is written in place
  std::string name;         // the output's name, as given
  std::string target;       // the file that is replaced: the name, or its links' final target
  std::string workingPath;  // the working file's name; empty while it has none
  bool older = false;       // whether a file of the output's name stood there at the open
  uint32_t written = 0;
};

// Opens a working file for the output `name` beside the file it is to replace (the final target
// of the name's symbolic links, so that the links stay). The working file has no name where the
// file system allows, else a fresh one "lynxvale-XXXXXX". None is opened (descriptor -1) when
// the output must be written in place: a file with several names, one we may write but do not
// own, /dev/null, a folder that takes no working file; or when it will be refused.
OutputFile openOutputFile(const char* name);

// REQUIRES: `file.descriptor >= 0`.
// Appends `count` bytes to the working file. A write that fails (no room left) removes the
// working file and ends the run with "File write failed after N bytes: REASON", N the bytes
// written before, and "The file NAME is left as it was" when there was one; pause number 1,
// exit code 1.
void writeOutputFile(OutputFile& file, const void* bytes, uint32_t count);

// REQUIRES: `file.descriptor >= 0`.
// Gives the working file the output's place in one rename and closes it; true when done. Data
// that does not reach the disk ends the run as a failed write does ("File write failed at
// closing NAME"); a place the file cannot take is warned about with "Can't Open NAME" and gives
// false. Either way the working file is gone.
bool finishOutputFile(OutputFile& file);

// Removes the working file of an output not finished, so that a run ended early leaves no
// half-made file behind.
void discardOutputFile();

// Writes `length` bytes as the file `name` in place, over what it held: the room for them is
// reserved before a byte of the older file changes, and what is longer of the older file is cut
// off only at the end. A file that cannot be opened gives "Can't Open NAME" (with the reason of
// `outputRefusal` where it has one) and false. No room for the bytes ends the run as a failed
// write does, the older file as it was; a write that fails later ends it without that promise.
bool saveInPlace(const void* bytes, uint32_t length, const char* name);

// Writes `length` bytes as the output file `name`, the way every output is written: through a
// working file where one can be made, else in place. Gives false after a warning when the file
// cannot be written; data that cannot be stored ends the run.
bool saveOutputFile(const void* bytes, uint32_t length, const char* name);

// For tests: every working file gets a name, as on a file system that makes none without one.
void nameEveryWorkingFile(bool named);

#endif  // LYNXVALE_FILEIO_OUTPUT_FILE_H_
