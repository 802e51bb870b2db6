/*
 * Turns argv into a CommandLine in one left-to-right pass, then lets mode() choose from the flags
 * it recorded; steps keep their order, while other values are overwritten by each later option.
 */
#include "app/commandLine.h"

bool CommandLine::endsWithUsage() const {
  return !steps.empty() && steps.back().kind == Step::usage;
}

CommandLine::Mode CommandLine::mode() const {
  // Reading stops at "-h", so a usage step is always the last one when present, and "-i -h" starts
  // no mode.
  if (endsWithUsage()) return Mode::none;
  if (interactive) return Mode::interactive;
  if (server) return Mode::server;
  if (batch) return Mode::batch;
  return Mode::none;
}

CommandLine readCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasNext = i + 1 < argc;
    if (arg == "-t") {
      if (hasNext) line.batchTracing = argv[++i];
    } else if (arg == "-i") {
      line.interactive = true;
    } else if (arg == "-if") {
      line.batch = true;
      if (hasNext) line.input = argv[++i];
    } else if (arg == "-of") {
      line.batch = true;
      if (hasNext) line.output = argv[++i];
    } else if (arg == "-f") {
      if (hasNext) line.steps.push_back({CommandLine::Step::initialisationFile, argv[++i]});
    } else if (arg == "-sp") {
      line.server = true;
      // A trailing "-sp" still selects server mode but leaves portGiven false, which main reports
      // as a missing port.
      if (hasNext) {
        line.portText = argv[++i];
        line.portGiven = true;
      }
    } else if (arg == "-l") {
      if (hasNext) line.steps.push_back({CommandLine::Step::language, argv[++i]});
    } else if (arg == "-gd") {
      line.steps.push_back({CommandLine::Step::loadDebug, std::string()});
    } else if (arg == "-h") {
      line.steps.push_back({CommandLine::Step::usage, std::string()});
      // Options after "-h" are never read.
      break;
    }
  }
  return line;
}
