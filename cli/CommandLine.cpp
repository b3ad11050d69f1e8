#include "cli/CommandLine.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace cli {

void SetUpCommandLine(CLI::App& app, CliContext& ctx) {
  app.option_defaults()->always_capture_default(false);
  app.add_option("--root", ctx.rootOption,
                 "workspace root (default: $ZELTO_ROOT, else $XDG_DATA_HOME/zelto)");
  app.require_subcommand(1);
  // --root is accepted after the command as well.
  app.fallthrough();
}

int RunCommandLine(CLI::App& app, const CliContext& ctx, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::RuntimeError& e) {
    // A command that ended the parse has printed why.
    return e.get_exit_code();
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      app.exit(e);
      return kExitDone;
    }
    // Without a command CLI11 only says that one is required; name what was typed instead
    // and the words that would have been understood.
    if (app.get_subcommands().empty()) {
      std::string commands;
      for (const CLI::App* sub : app.get_subcommands(std::function<bool(CLI::App*)>{})) {
        commands += (commands.empty() ? "" : ", ") + sub->get_name();
      }
      const std::vector<std::string> words = app.remaining();
      std::string what = "a command is required";
      if (!words.empty()) {
        what = (words.front().starts_with('-') ? "unknown option '" : "unknown command '") +
               words.front() + "'";
      }
      std::fprintf(stderr,
                   "antcorrcfg: %s; the commands are: %s\nRun 'antcorrcfg --help' for what they "
                   "do.\n",
                   what.c_str(), commands.c_str());
      return kExitUsage;
    }
    std::fprintf(stderr, "antcorrcfg: %s\nRun 'antcorrcfg --help' for the commands.\n", e.what());
    return kExitUsage;
  }
  return ctx.exit;
}

}  // namespace cli
