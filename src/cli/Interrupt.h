#pragma once
// Ctrl-C and SIGTERM for the long-running commands (render, batch): while an
// InterruptWatch lives, the first one only raises a flag that the command
// polls to cancel cleanly; a second one ends the process at once.
#include <QtGlobal>
#include <csignal>

namespace cli {

class InterruptWatch {
 public:
  // Lowers the flag and installs the handlers.
  InterruptWatch();
  // Puts back the handlers that were installed before.
  ~InterruptWatch();
  Q_DISABLE_COPY(InterruptWatch)

  // Whether an interrupt came since the last watch began (still readable
  // after the watch has ended).
  static bool interrupted();

 private:
  using Handler = void (*)(int);
  Handler previousInt_;
  Handler previousTerm_;
};

}  // namespace cli
