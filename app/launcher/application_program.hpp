#pragma once
// The application program, installed beside the front program.

namespace ulo::launcher {

// Replaces this process with the application, given the same arguments; the
// application reads ULO_VOICE_PROGRAM to know which program the user runs
// (what the autostart entry and the desktop shortcuts start). Returns only
// when the application cannot be started, with the exit code to use, after
// saying why on stderr.
int run_application(char** argv);

}  // namespace ulo::launcher
