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
// Dates of birth are drawn at random, unrelated to the parents', unless `tidy`: then the cats
// are born in the order they are declared, over 30 years, and every parent is a cat born at
// least a year before its kitten (the cats of the first year have none), so that the data
// check finds nothing. Returns false when the file cannot be written.
bool writeRegistry(uint32_t count, const std::string& path, bool tidy = false);

#endif  // LYNXVALE_BENCH_PEDIGREE_REGISTRY_H_
