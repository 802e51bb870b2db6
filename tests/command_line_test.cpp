// Reading the command line: which options act where they stand, in what
// order, and which mode the run starts once they are done. The mode is
// known before any option acts, so that a server can set up its log first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commandLine.h"

namespace {

// The steps as text: "f:FILE", "l:LANGUAGE", "gd", "h", separated by
// blanks.
std::string stepsOf(const CommandLine& line) {
  std::string text;
  for (const CommandLine::Step& step : line.steps) {
    if (!text.empty()) text += ' ';
    switch (step.kind) {
      case CommandLine::Step::initialisationFile: text += "f:" + step.argument; break;
      case CommandLine::Step::language: text += "l:" + step.argument; break;
      case CommandLine::Step::loadDebug: text += "gd"; break;
      case CommandLine::Step::usage: text += "h"; break;
    }
  }
  return text;
}

const char* modeName(CommandLine::Mode mode) {
  switch (mode) {
    case CommandLine::Mode::batch: return "batch";
    case CommandLine::Mode::interactive: return "interactive";
    case CommandLine::Mode::server: return "server";
    default: return "none";
  }
}

CommandLine read(std::vector<const char*> args) {
  args.insert(args.begin(), "tavrin");
  return readCommandLine(static_cast<int>(args.size()), args.data());
}

}  // namespace

TEST(CommandLineReading, ModeAndSteps) {
  struct Case {
    std::vector<const char*> args;
    const char* mode;
    std::string steps;
  };
  const Case cases[] = {
      {{}, "none", ""},
      {{"-sp", "7777"}, "server", ""},
      {{"-sp"}, "server", ""},
      {{"-f", "a.ini", "-sp", "7777", "-if", "in.fs"}, "server", "f:a.ini"},
      {{"-sp", "7777", "-i"}, "interactive", ""},
      {{"-i", "-sp", "7777", "-of", "out.txt"}, "interactive", ""},
      {{"-if"}, "batch", ""},
      {{"-of", "out.txt", "-x"}, "batch", ""},
      // -h ends the run where it stands: no mode starts.
      {{"-h", "-sp", "7777"}, "none", "h"},
      {{"-sp", "7777", "-h", "-i"}, "none", "h"},
      // An option's argument is never read as an option.
      {{"-l", "-sp"}, "none", "l:-sp"},
      {{"-t", "-i", "-f", "-h"}, "none", "f:-h"},
      {{"-gd", "-f", "a.ini", "-l", "FRA", "-f", "b.ini", "-gd", "-h", "-f", "c.ini"}, "none",
       "gd f:a.ini l:FRA f:b.ini gd h"},
      {{"-f"}, "none", ""},
  };
  for (const Case& c : cases) {
    std::string args;
    for (const char* a : c.args) args += std::string(" ") + a;
    SCOPED_TRACE("tavrin" + args);
    const CommandLine line = read(c.args);
    EXPECT_STREQ(modeName(line.mode()), c.mode);
    EXPECT_EQ(stepsOf(line), c.steps);
  }
}

// The values of the options that only record one: the last given wins,
// and an option without its argument keeps the value it had.
TEST(CommandLineReading, RecordedValues) {
  CommandLine line = read({"-t", "rule", "-if", "a.fs", "-of", "a.txt", "-sp", "1", "-t", "eq",
                           "-if", "b.fs", "-sp", "x", "-sp"});
  EXPECT_EQ(line.batchTracing, "eq");
  EXPECT_EQ(line.input, "b.fs");
  EXPECT_EQ(line.output, "a.txt");
  EXPECT_EQ(line.portText, "x");
  EXPECT_TRUE(line.portGiven);
  line = read({"-sp"});
  EXPECT_FALSE(line.portGiven);
  EXPECT_EQ(line.batchTracing, "off");
}
