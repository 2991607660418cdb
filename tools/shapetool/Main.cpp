/*
 * Hands the command line to Run and returns its exit code.
 */
#include "tools/shapetool/ShapeTool.h"

int main(int argc, char** argv) { return shapetool::Run(argc, argv); }
