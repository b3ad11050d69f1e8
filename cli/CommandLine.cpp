#include "cli/CommandLine.h"

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/Translate.h"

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
      std::string what = platform::Tr("a command is required");
      if (!words.empty()) {
        what = words.front().starts_with('-') ? platform::Tr("unknown option '%1'", words.front())
                                              : platform::Tr("unknown command '%1'", words.front());
      }
      std::fprintf(stderr, "antcorrcfg: %s\n",
                   platform::Tr("%1; the commands are: %2\nRun 'antcorrcfg --help' for what they "
                                "do.",
                                what, commands)
                       .c_str());
      return kExitUsage;
    }
    // CLI11's own text is English; the hint after it is ours.
    std::fprintf(stderr, "antcorrcfg: %s\n%s\n", e.what(),
                 platform::Tr("Run 'antcorrcfg --help' for the commands.").c_str());
    return kExitUsage;
  }
  return ctx.exit;
}

}  // namespace cli
