// Whole-file load and save, and the checked transfers beneath them.
#include "fileio/load_save.h"

#include <cstdlib>

// Placeholder bodies until the checked transfers land.
LoadedFile loadWholeFile(const char*) { std::abort(); }
uint32_t loadIntoArea(const char*, void*, uint32_t) { std::abort(); }
void saveWholeFile(const void*, uint32_t, const char*) { std::abort(); }
uint32_t myfwrite(const void*, uint32_t, uint32_t, std::FILE*) { std::abort(); }
uint32_t myfread(void*, uint32_t, uint32_t, std::FILE*) { std::abort(); }
int putByteChecked(int, std::FILE*) { std::abort(); }
int getByteChecked(std::FILE*) { std::abort(); }
void writeInt32(int32_t, std::FILE*) { std::abort(); }
int32_t readInt32(std::FILE*) { std::abort(); }
std::time_t fileTime(const char*) { std::abort(); }
