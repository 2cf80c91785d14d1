// A synthetic data file of N cats, as a breeding registry's export would hold them: every cat
// declared with its sex, breed, date of birth and registration, and linked to a sire and a dam
// declared before it.
#ifndef LYNXVALE_BENCH_PEDIGREE_REGISTRY_H_
#define LYNXVALE_BENCH_PEDIGREE_REGISTRY_H_

#include <cstdint>
#include <string>

// The name of the cat declared `index`th. Names come in an order unrelated to their
// declaration, and no name is the beginning of another.
std::string registryCatName(uint32_t index);

// Writes the data file of `count` cats to `path`; the same count always gives the same file.
// Returns false when the file cannot be written.
bool writeRegistry(uint32_t count, const std::string& path);

#endif  // LYNXVALE_BENCH_PEDIGREE_REGISTRY_H_
