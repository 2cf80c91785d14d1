// The program entry: hands the command-line words to the run sequence.
#include "app/run.h"
#include "myio/fatal_exit.h"
#include "myio/output.h"

int main(int argc, char** argv) {
  // However the run ends, its last line on a terminal ends with a line end. Registered first,
  // this runs after every other step of a fatal end.
  onFatalExit(closeScreenLine);
  int status = runLynxvale(argc - 1, argv + 1);
  closeScreenLine();
  return status;
}
