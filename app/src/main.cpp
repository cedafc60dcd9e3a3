// ulo-voice: runs the application, or one of its command-line tools.

#include "cli/command_line.hpp"

int main(int argc, char** argv) { return ulo::app::run_command_line(argc, argv, ULO_VERSION); }
