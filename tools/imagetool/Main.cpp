/*
 * Hands the arguments after the program name to imagetool::Run and returns its code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "tools/imagetool/ImageTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return imagetool::Run(args, std::cout, std::cerr);
}
