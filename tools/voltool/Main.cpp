/*
 * Runs the volume tool on the process's standard output and error streams.
 */
#include "tools/voltool/VolTool.h"

int main(int argc, char** argv) { return voltool::Main(argc, argv, stdout, stderr); }
