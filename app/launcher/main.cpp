// ulo-voice: the command users and desktops run. The commands a shortcut runs
// to reach the running instance are answered here, with the C and C++
// libraries only (a few milliseconds); every other command line goes to the
// application, which loads the desktop libraries (GTK, WebKit).

#include <span>

#include "application_program.hpp"
#include "direct_commands.hpp"

int main(int argc, char** argv) {
  const std::span<char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  if (const auto exit_code = ulo::launcher::run_direct_command(args)) return *exit_code;
  return ulo::launcher::run_application(argv);
}
