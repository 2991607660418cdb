/*
 * Hands the command line to Run and returns its exit code.
 */
#include "tools/terrainview/TerrainView.h"

int main(int argc, char** argv) { return terrainview::Run(argc, argv); }
