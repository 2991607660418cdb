// The image tool's commands, apart from main so that tests can run them.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace imagetool {

// Runs one command line (without the program name). 0 on success, 1 when a file cannot be
// read, written or understood, 2 for a wrong command line; messages go to out and err.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace imagetool
