// The program's entry point: applies the command-line options from left to
// right and starts the mode they select.
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "app/commandLine.h"
#include "app/outOfMemory.h"
#include "app/standardOutput.h"
#include "app/standardStreams.h"
#include "app/tavrin.h"
#include "app/wholeLines.h"

namespace {

// Running out of memory is named from the program's first allocation on:
// static initialisers (the readers' token sets, say) allocate before main.
// A constructor of priority 101, the first a program may use, runs before
// every static initialiser of the program that has none.
[[gnu::constructor(101)]] void nameOutOfMemoryFromTheStart() { endRunWhenMemoryRunsOut(); }

void usage() {
  std::cout << "Usage: Tavrin [options]\n";
  std::cout << "OPTIONS:\n\n";
  std::cout << "-f init_file\t\t: Specifies initialization file describing\n";
  std::cout << "                \t   what grammars and lexicons to load.\n";
  std::cout << "                          Necessary unless running program in\n";
  std::cout << "                          interactive mode.\n\n";
  std::cout << "-l language\t\t: Specify generation language (e.g. ENG for\n";
  std::cout << "\t\t\t  English).\n\n";
  std::cout << "-if input_fstruct_file\t: Specifies file containing f-structures from\n";
  std::cout << "\t\t\t  which to generate surface forms.  Starts\n";
  std::cout << "\t\t\t  program in batch mode.\n\n";
  std::cout << "-of output_gen_file\t: Specifies file where to write generated\n";
  std::cout << "\t\t\t  sentences.  Starts program in batch mode.\n\n";
  std::cout << "-sp server_port\t        : Specifies the port number for the tavrin\n";
  std::cout << "\t\t\t  server to use.  Starts program in server mode.\n\n";
  std::cout << "-i\t\t\t: Start program in interactive mode.\n\n";
  std::cout << "-gd\t\t\t: Turn on grammar loading debugging.\n\n";
  std::cout << "-t tracing_mode\t\t: Turn on tracing in batch mode (rule|fs|eq|off).\n\n";
  std::cout << "-h\t\t\t: Print help.\n";
}

// The port of "-sp": decimal digits only, naming a port from 1 to 65535.
bool readPort(const std::string& text, int& port) {
  if (text.empty()) return false;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    if (value > 65535) return false;
  }
  if (value < 1) return false;
  port = static_cast<int>(value);
  return true;
}

// A server's standard output and error are its log, which every child it
// forks shares. Both are set up before the first option runs, since the
// loading writes to the log too: a log that can no longer be written (a
// pipe whose reader has gone) loses the log, never the service, so
// SIGPIPE is ignored (the children inherit that), and lines are written
// whole, so that those of children running at once never mix.
void startServerLog() {
  signal(SIGPIPE, SIG_IGN);
  writeStandardStreamsInWholeLines();
}

// The end of a run that ends by itself: standard output that could not
// be written fails it.
int endOfRun(int status) {
  if (int reason = standardOutputFailure()) {
    std::cerr << "Cannot write the standard output: " << std::strerror(reason)
              << std::endl;
    return 1;
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  const ClosedAtStart closed = openClosedStandardStreams();
  const CommandLine options = readCommandLine(argc, argv);
  const CommandLine::Mode mode = options.mode();
  if (mode == CommandLine::Mode::server) {
    startServerLog();
  } else {
    watchStandardOutput(closed.output);
  }
  Tavrin app;
  app.setGrammarLoadDebug(false);
  for (const CommandLine::Step& step : options.steps) {
    switch (step.kind) {
      case CommandLine::Step::initialisationFile:
        app.initFromFile(step.argument);
        break;
      case CommandLine::Step::language:
        app.language = step.argument;
        break;
      case CommandLine::Step::loadDebug:
        app.setGrammarLoadDebug(true);
        break;
      case CommandLine::Step::usage:
        usage();
        return endOfRun(0);
    }
  }

  int status = 0;
  switch (mode) {
    case CommandLine::Mode::interactive:
      app.runInteractive();
      break;
    case CommandLine::Mode::server: {
      // A port the server cannot listen on as announced is refused before
      // any socket is opened.
      int port = 0;
      if (!options.portGiven) {
        std::cerr << "No port given (-sp)" << std::endl;
        return 1;
      }
      if (!readPort(options.portText, port)) {
        std::cerr << "Invalid port " << options.portText
                  << " (-sp): a number from 1 to 65535 is needed" << std::endl;
        return 1;
      }
      app.runServer(port);
      break;
    }
    case CommandLine::Mode::batch: {
      std::cout << "Processing f-structures in " << options.input << std::endl;
      bool written = app.runBatch(options.input, options.output, options.batchTracing);
      // A file that could not be read fails the batch run as well.
      if (!written || app.fileFailed) status = 1;
      break;
    }
    case CommandLine::Mode::none:
      break;
  }
  // A log or an answer that never arrived fails the run; the output file
  // of a batch run was written all the same.
  return endOfRun(status);
}
