// The program entry: hands the command-line words to the run sequence.
#include "app/run.h"

int main(int argc, char** argv) { return runLynxvale(argc - 1, argv + 1); }
