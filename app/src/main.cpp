// ulo-voice: runs the application, or one of its command-line tools.

#include <CLI/CLI.hpp>

#include <string>

#include "cli/invoke_command.hpp"
#include "cli/pages_url_command.hpp"
#include "cli/text_command.hpp"
#include "cli/transcribe_command.hpp"
#include "cli/text_pipeline_command.hpp"
#include "cli/toggle_command.hpp"
#include "startup/startup.hpp"

int main(int argc, char** argv) {
  CLI::App app{"Aurelo — voice dictation", "ulo-voice"};
  ulo::app::RunOptions options;
  app.add_flag("--headless", options.headless, "Run without the desktop shell; pages are served by the page bridge");
  app.set_version_flag("--version", std::string("ulo-voice ") + ULO_VERSION, "Print the version and exit");
  app.require_subcommand(0, 1);

  // Each tool sets the exit code when it runs.
  int exit_code = 0;
  ulo::app::add_invoke_command(app, exit_code);
  ulo::app::add_pages_url_command(app, exit_code);
  ulo::app::add_text_commands(app, exit_code);
  ulo::app::add_transcribe_command(app, exit_code);
  ulo::app::add_text_pipeline_command(app, exit_code);
  ulo::app::add_toggle_commands(app, exit_code);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error);
  }
  if (app.get_subcommands().empty()) return ulo::app::run_app(options);
  return exit_code;
}
