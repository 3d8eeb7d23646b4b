#pragma once
// Subcommands of the `quorrel` executable. Each src/cli/*.cpp registers one
// with a static Command::Register object.
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

namespace cli {

struct Command {
  // Runs the subcommand inside a headless QGuiApplication; args excludes the
  // program name and the subcommand name. Returns the process exit code.
  using Run = std::function<int(const QStringList &args)>;

  std::string name;
  std::string summary;  // one line for `quorrel --help`
  std::string usage;    // full usage text for `quorrel NAME --help`
  Run run;

  static std::vector<Command> &all();
  struct Register {
    Register(Command c) { all().push_back(std::move(c)); }
  };
};

// Prints to stderr "quorrel NAME: message" and returns 1 (or code).
int fail(const std::string &command, const QString &message, int code = 1);

}  // namespace cli
