#include "cli/Interrupt.h"

namespace cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int signal) {
  g_interrupted = 1;
  // A second Ctrl-C (or SIGTERM) ends the process at once.
  std::signal(signal, SIG_DFL);
}

}  // namespace

InterruptWatch::InterruptWatch() {
  g_interrupted = 0;
  previousInt_ = std::signal(SIGINT, onInterrupt);
  previousTerm_ = std::signal(SIGTERM, onInterrupt);
}

InterruptWatch::~InterruptWatch() {
  std::signal(SIGINT, previousInt_);
  std::signal(SIGTERM, previousTerm_);
}

bool InterruptWatch::interrupted() {
  return g_interrupted != 0;
}

}  // namespace cli
