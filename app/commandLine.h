// The command line, read before any of it is acted on.
//
// The options take effect from left to right: "-f" executes its
// initialisation file where it stands, so "-gd" and "-l" count for the
// loading only before it, and "-h" ends the run where it stands, so no
// option after it is seen. Those four are kept as steps, in their order;
// the others only record a value (the last one given wins). The mode is
// chosen once all options are read.
//
// Reading the whole line first lets the program prepare for its mode
// before the first step runs: a server's log must be set up before the
// initialisation file writes to it.
#ifndef APP_COMMANDLINE_H
#define APP_COMMANDLINE_H

#include <string>
#include <vector>

struct CommandLine {
  enum class Mode { none, batch, interactive, server };

  // An option that acts where it stands.
  struct Step {
    enum Kind { initialisationFile, language, loadDebug, usage } kind;
    std::string argument;  // the file or language; empty for the others
  };

  std::vector<Step> steps;  // ends at the first "-h", if any
  std::string batchTracing = "off";
  std::string input;
  std::string output;
  // The text after the last "-sp" that had one.
  std::string portText;
  bool portGiven = false;
  bool interactive = false, server = false, batch = false;

  // Whether the run ends at "-h" before any mode is chosen.
  bool endsWithUsage() const;
  // The mode the run starts once its steps are done: "-i" before "-sp"
  // before "-if"/"-of"; none after "-h".
  Mode mode() const;
};

// Reads the options (argv[1] on); an option that takes an argument takes
// the next one, whatever it looks like. Unknown options are ignored.
CommandLine readCommandLine(int argc, const char* const* argv);

#endif
