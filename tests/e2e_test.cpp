// End-to-end tests: the tavrin program run as a user runs it, with its
// command line, initialisation files, batch files and standard input.
#include <gtest/gtest.h>

#include "e2e_support.h"

using e2e::readFile;
using e2e::run;
using e2e::writeFile;

namespace {

const std::string kUsage =
    "Usage: Tavrin [options]\n"
    "OPTIONS:\n\n"
    "-f init_file\t\t: Specifies initialization file describing\n"
    "                \t   what grammars and lexicons to load.\n"
    "                          Necessary unless running program in\n"
    "                          interactive mode.\n\n"
    "-l language\t\t: Specify generation language (e.g. ENG for\n"
    "\t\t\t  English).\n\n"
    "-if input_fstruct_file\t: Specifies file containing f-structures from\n"
    "\t\t\t  which to generate surface forms.  Starts\n"
    "\t\t\t  program in batch mode.\n\n"
    "-of output_gen_file\t: Specifies file where to write generated\n"
    "\t\t\t  sentences.  Starts program in batch mode.\n\n"
    "-sp server_port\t        : Specifies the port number for the tavrin\n"
    "\t\t\t  server to use.  Starts program in server mode.\n\n"
    "-i\t\t\t: Start program in interactive mode.\n\n"
    "-gd\t\t\t: Turn on grammar loading debugging.\n\n"
    "-t tracing_mode\t\t: Turn on tracing in batch mode (rule|fs|eq|off).\n\n"
    "-h\t\t\t: Print help.\n";

using e2e::project;

// What loading test.ini writes.
const std::string kLoaded =
    "Setting generation langauge to ENG\n"
    "Loading test.lex\n"
    "Loading test.gra\n";

// What the f-structure file driver writes before it reads, with no -t and
// no -gd.
const std::string kFileDriverSettings =
    "Setting tracing to off\n"
    "Setting mode to fork\n"
    "Setting debug to 0\n";

// What the bundled example writes.
const std::string kExampleSentences =
    "the dog barks\n"
    "some birds slept\n"
    "the sheep sing\n"
    "a dog barked\n"
    "some birds sing\n";

const char* kDogBarks = "((pred barks) (tense pres) (subj ((pred dog))))";
const char* kCatSleeps = "((pred sleeps) (tense pres) (subj ((pred cat))))";
const char* kPast = "((pred slept) (tense past) (subj ((pred cat))))";

}  // namespace

TEST(CommandLine, UsageText) {
  e2e::Result r = run({"-h"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kUsage);
  EXPECT_EQ(r.err, "");
  // Options after -h are never seen.
  r = run({"-h", "-i"}, "quit\n");
  EXPECT_EQ(r.out, kUsage);
}

TEST(CommandLine, NothingToDo) {
  e2e::Result r = run({});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  // Unknown options are ignored; -t and -f as the last argument do nothing.
  r = run({"-x", "-t"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  r = run({"-f"});
  EXPECT_EQ(r.out, "");
}

TEST(CommandLine, OptionsApplyLeftToRight) {
  std::string d = project("order");
  // -h after -f prints the usage after the file has been executed.
  e2e::Result r = run({"-f", "test.ini", "-h"}, "", d);
  EXPECT_EQ(r.out,
            kLoaded + kUsage);
  // -gd before -f loads with reader debugging, after it without.
  r = run({"-gd", "-f", "test.ini"}, "", d);
  EXPECT_NE(r.out.find("Reading new lexicon entry"), std::string::npos);
  EXPECT_NE(r.out.find("\nNew rule START"), std::string::npos);
  r = run({"-f", "test.ini", "-gd"}, "", d);
  EXPECT_EQ(r.out.find("Reading new lexicon entry"), std::string::npos);
  EXPECT_EQ(r.out.find("New rule"), std::string::npos);
}

TEST(CommandLine, ModePrecedence) {
  std::string d = project("precedence");
  writeFile(d + "/in.fs", kDogBarks);
  // Interactive wins over server and batch.
  e2e::Result r = run({"-sp", "1", "-if", "in.fs", "-i"}, "quit\n", d);
  EXPECT_EQ(r.out, "> ");
  EXPECT_EQ(r.status, 0);
  // -l's argument is never read as an option.
  r = run({"-l", "-i", "-if", "in.fs", "-of", "out.txt"}, "", d);
  EXPECT_EQ(r.out.substr(0, 29), "Processing f-structures in in");
  // -if as the last argument still selects batch mode, with no input.
  r = run({"-if"}, "", d);
  EXPECT_EQ(r.out.substr(0, 28), "Processing f-structures in \n");
}

TEST(InitFile, KeywordsCommentsAndSuffixes) {
  std::string d = project(
      "init",
      "; genlang XX\n"
      "genlanguage ENG ; loadlex test\n"
      "loadgrammar test tracing EQ modes plain testgra test loadlex");
  e2e::Result r = run({"-f", "test.ini"}, "", d);
  // ";" skips only itself: the words after it on its line are read.
  EXPECT_EQ(r.out.substr(0, r.out.find("* The current grammar:")),
            "Setting generation langauge to XX\n"
            "Setting generation langauge to ENG\n"
            "Loading test.lex\n"
            "Loading test.gra\n"
            "Testing test.gra\n");
  // testgra lists the grammar (now loaded twice), then two line ends.
  std::string listing = r.out.substr(r.out.find("* The current grammar:"));
  EXPECT_EQ(listing.substr(0, 46), "* The current grammar:\n(<START> ==> (<S>)\n  ((");
  EXPECT_EQ(listing.substr(listing.size() - 3), ")\n\n");
  EXPECT_EQ(r.status, 0);
  // A stem that ends in ".lex" gets another suffix: nothing is found.
  std::string d2 = project("suffix", "genlang ENG\nloadlex test.lex\n");
  r = run({"-f", "test.ini"}, "", d2);
  EXPECT_EQ(r.out, "Setting generation langauge to ENG\nLoading test.lex.lex\n");
  EXPECT_EQ(r.err,
            "Cannot open the lexicon file test.lex.lex: No such file or directory\n");
}

// A pair of a quoted f-structure whose feature is missing stores nothing;
// the grammar listing shows the structure around it as it was.
TEST(InitFile, TestgraListsAQuotedFStructureWithAPairWithoutAFeature) {
  std::string d = project("qfsnofeature", "testgra q\n");
  writeFile(d + "/q.gra", "(<START> ==> (%) ((x1 <= '((agr ((num sg) (() x)))))))\n");
  e2e::Result r = run({"-f", "test.ini"}, "", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Testing q.gra\n"
            "* The current grammar:\n"
            "(<START> ==> (%)\n"
            "  ((X1 <= '((AGR ((NUM SG)))))))\n"
            "\n");
  EXPECT_EQ(r.err,
            "line 1:44: expecting TOKEN, found '('\n"
            "1 error in the grammar file q.gra\n");
}

// GET-LEX-FS calls are listed and traced as written, CAT where it stands
// in the pattern; it is the category of the look-up wherever it stands.
TEST(Batch, GetLexFSPatternsPrintAsWritten) {
  std::string d = e2e::tempDir("getlexfs");
  writeFile(d + "/t.gra",
            "(<START> ==> (<A> <N> <V>) ((x1 = x0) (x2 = x0) (x3 = x0)))\n"
            "(<A> ==> (%) ((x1 <= (get-lex-fs (x0 adj) '((cat adj) (deg pos))))"
            " ((x1 value) <= (x1 form))))\n"
            "(<N> ==> (%) ((x1 <= (get-lex-fs (x0 noun) '((num sg) (cat n))))"
            " ((x1 value) <= (x1 form))))\n"
            "(<V> ==> (%) ((x1 <= (get-lex-fs (x0 verb) '((num pl) (cat v) (pers 3))))"
            " ((x1 value) <= (x1 form))))\n");
  // Entries that the pattern or the category rules out come first.
  writeFile(d + "/t.lex",
            "(big ((cat adj) (deg cmp) (form \"bigger\")))\n"
            "(big ((cat adj) (deg pos) (form \"big\")))\n"
            "(dog ((cat v) (num sg) (form \"dogs\")))\n"
            "(dog ((cat n) (num sg) (form \"dog\")))\n"
            "(bark ((cat v) (num sg) (pers 3) (form \"barks\")))\n"
            "(bark ((cat v) (num pl) (pers 3) (form \"bark\")))\n");
  writeFile(d + "/t.ini", "genlang ENG\nloadlex t\ntestgra t\n");
  writeFile(d + "/in.fs", "((adj big) (noun dog) (verb bark))\n");
  e2e::Result r =
      run({"-f", "t.ini", "-t", "eq", "-if", "in.fs", "-of", "out.txt"}, "", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(d + "/out.txt"), "big dog bark\n");
  const std::string listing =
      "* The current grammar:\n"
      "(<START> ==> (<A> <N> <V>)\n"
      "  ((X1 = X0)\n"
      "   (X2 = X0)\n"
      "   (X3 = X0)))\n"
      "\n"
      "(<V> ==> (%)\n"
      "  ((X1 <= (GET-LEX-FS (X0 VERB) '((NUM PL) (CAT V) (PERS 3))))\n"
      "   ((X1 VALUE) <= (X1 FORM))))\n"
      "\n"
      "(<N> ==> (%)\n"
      "  ((X1 <= (GET-LEX-FS (X0 NOUN) '((NUM SG) (CAT N))))\n"
      "   ((X1 VALUE) <= (X1 FORM))))\n"
      "\n"
      "(<A> ==> (%)\n"
      "  ((X1 <= (GET-LEX-FS (X0 ADJ) '((CAT ADJ) (DEG POS))))\n"
      "   ((X1 VALUE) <= (X1 FORM))))\n"
      "\n"
      "Processing f-structures in in.fs\n";
  EXPECT_NE(r.out.find(listing), std::string::npos) << r.out;
  for (const char* traced :
       {"    Run 'X1 <= (GET-LEX-FS (X0 ADJ) '((CAT ADJ) (DEG POS)))' : T\n",
        "    Run 'X1 <= (GET-LEX-FS (X0 NOUN) '((NUM SG) (CAT N)))' : T\n",
        "    Run 'X1 <= (GET-LEX-FS (X0 VERB) '((NUM PL) (CAT V) (PERS 3)))' : T\n"}) {
    EXPECT_NE(r.out.find(traced), std::string::npos) << traced;
  }
}

TEST(Batch, SucceedingAndFailingFStructures) {
  std::string d = project("batch");
  writeFile(d + "/in.fs", std::string(kDogBarks) + "\n" + kPast + "\n" +
                              kCatSleeps + "\n");
  e2e::Result r = run({"-f", "test.ini", "-if", "in.fs", "-of", "out.txt"}, "", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(readFile(d + "/out.txt"), "the dog barks\nthe cat sleeps\n");
  EXPECT_EQ(r.out,
            kLoaded +
            "Processing f-structures in in.fs\n" +
            kFileDriverSettings +
            "Starting fstruct processing\n"
            "Starting fstruct processing\n"
            "Starting fstruct processing\n");
  EXPECT_EQ(r.err, "");
  // Nothing generates: the output file is emptied.
  writeFile(d + "/none.fs", kPast);
  writeFile(d + "/out.txt", "old\n");
  r = run({"-f", "test.ini", "-if", "none.fs", "-of", "out.txt"}, "", d);
  EXPECT_EQ(readFile(d + "/out.txt"), "");
  // A file that cannot be read is named, and fails the run; the output
  // file keeps what the last run wrote.
  writeFile(d + "/out.txt", "old\n");
  r = run({"-f", "test.ini", "-if", "missing.fs", "-of", "out.txt"}, "", d);
  EXPECT_EQ(r.err, "Cannot open the f-structure file missing.fs: No such file or directory\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(readFile(d + "/out.txt"), "old\n");
}

// An f-structure file that cannot be opened leaves the output file as it
// was: not emptied, and not created when there was none. With -gd the
// driver's first line still comes out.
TEST(Batch, FailedInputLeavesTheOutputFileAlone) {
  std::string d = project("inputfails");
  mkdir((d + "/dir").c_str(), 0700);
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after -f test.ini
    std::string out, err;
  };
  const Case cases[] = {
      {"a missing file", {"-if", "missing.fs"}, "",
       "Cannot open the f-structure file missing.fs: No such file or directory\n"},
      {"a directory, with reader debugging", {"-gd", "-if", "dir"},
       "Attempting Generation on file dir\n",
       "Cannot open the f-structure file dir: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool existed : {true, false}) {
      SCOPED_TRACE(existed ? "the output file exists" : "no output file yet");
      unlink((d + "/out.txt").c_str());
      if (existed) writeFile(d + "/out.txt", "the sentences of the last run\n");
      std::vector<std::string> args = {"-f", "test.ini", "-of", "out.txt"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      e2e::Result r = run(args, "", d);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out,
                kLoaded +
                "Processing f-structures in " + c.args.back() + "\n" + c.out);
      EXPECT_EQ(r.err, c.err);
      struct stat st;
      if (existed) {
        EXPECT_EQ(readFile(d + "/out.txt"), "the sentences of the last run\n");
      } else {
        EXPECT_NE(stat((d + "/out.txt").c_str(), &st), 0) << "the output file was created";
      }
    }
  }
}

// Whether a file can be read is decided by opening it: a socket file passes
// a check of its kind and permissions, but does not open. It is named with
// the open's reason, never read as if it were empty, and fails the run,
// which then leaves the output file alone.
TEST(Batch, TheOpenDecides) {
  struct Case {
    const char* what;
    std::string ini;
    std::vector<std::string> args;
    std::string err, written;
  };
  const Case cases[] = {
      {"the initialisation file", "genlang ENG\nloadlex test\nload test\n",
       {"-f", "s.ini", "-f", "test.ini"},
       "Cannot open the initialisation file s.ini: No such device or address\n", "old\n"},
      {"a grammar file", "genlang ENG\nloadlex test\nload s\nload test\n",
       {"-f", "test.ini"},
       "Cannot open the grammar file s.gra: No such device or address\n", "old\n"},
      {"a lexicon file", "genlang ENG\nloadlex s\nloadlex test\nload test\n",
       {"-f", "test.ini"},
       "Cannot open the lexicon file s.lex: No such device or address\n", "old\n"},
      {"the f-structure file", "genlang ENG\nloadlex test\nload test\n",
       {"-f", "test.ini", "-if", "s.fs"},
       "Cannot open the f-structure file s.fs: No such device or address\n", "old\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = project("opendecides", c.ini);
    for (const char* name : {"s.ini", "s.gra", "s.lex", "s.fs"})
      ASSERT_TRUE(e2e::makeSocketFile(d + "/" + name));
    writeFile(d + "/in.fs", kDogBarks);
    writeFile(d + "/out.txt", "old\n");
    std::vector<std::string> args = {"-if", "in.fs", "-of", "out.txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::Result r = run(args, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readFile(d + "/out.txt"), c.written);
  }
}

// With one file descriptor to spare, the initialisation file holds it
// while the files it names are loaded: they cannot be opened, and are
// named with the open's reason; nothing is generated, and the output file
// is not made. With two to spare, every file is read.
TEST(Batch, OneFileDescriptorToSpare) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers' runtimes open files of their own";
#endif
  const std::string root = TAVRIN_TEST_DATA "/../..";
  std::string d = e2e::tempDir("fdlimit");
  const std::vector<std::string> args = {"-f", "examples/english.ini", "-if",
                                         "examples/sentences.fs", "-of", d + "/out.txt"};
  e2e::Result r = run(args, "", root, 60, 4);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Cannot open the lexicon file examples/english.lex: Too many open files\n"
            "Cannot open the grammar file examples/english.gra: Too many open files\n");
  EXPECT_EQ(r.out,
            "Setting generation langauge to ENG\n"
            "Loading examples/english.lex\n"
            "Loading examples/english.gra\n"
            "Processing f-structures in examples/sentences.fs\n");
  struct stat st;
  EXPECT_NE(stat((d + "/out.txt").c_str(), &st), 0) << "the output file was made";

  r = run(args, "", root, 60, 5);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(d + "/out.txt"),
            kExampleSentences);
}

// A file that cannot be opened or read is named with the reason, and the
// run stops before it generates: the output file is left as it was. Files
// after it are still loaded (the interactive and server modes go on with
// them). A read that fails is not taken for the end of the file: nothing
// is reported as a syntax error there.
TEST(Batch, FilesThatCannotBeOpenedOrReadAreNamed) {
  struct Case {
    const char* what;
    std::string ini;  // test.ini
    std::string init, input;  // the -f and -if arguments
    std::string loaded, err;  // what loading writes
  };
  const Case cases[] = {
      {"a missing initialisation file", "", "nothere.ini", "in.fs", "",
       "Cannot open the initialisation file nothere.ini: No such file or directory\n"},
      {"an initialisation file that is a directory", "", "dir", "in.fs", "",
       "Cannot open the initialisation file dir: Is a directory\n"},
      {"an initialisation file that fails to read", "", "/proc/self/mem", "in.fs", "",
       "Cannot read the initialisation file /proc/self/mem: Input/output error\n"},
      {"a missing grammar file; the next one loads",
       "genlang ENG\nloadlex test\nload missing\nload test\n", "test.ini", "in.fs",
       "Setting generation langauge to ENG\nLoading test.lex\nLoading missing.gra\n"
       "Loading test.gra\n",
       "Cannot open the grammar file missing.gra: No such file or directory\n"},
      {"a grammar file that is a directory", "genlang ENG\nloadlex test\ncompgra dir\nload test\n",
       "test.ini", "in.fs",
       "Setting generation langauge to ENG\nLoading test.lex\nLoading dir.gra\n"
       "Loading test.gra\n",
       "Cannot open the grammar file dir.gra: Is a directory\n"},
      {"a grammar file that fails to read", "genlang ENG\nloadlex test\nload mem\nload test\n",
       "test.ini", "in.fs",
       "Setting generation langauge to ENG\nLoading test.lex\nLoading mem.gra\n"
       "Loading test.gra\n",
       "Cannot read the grammar file mem.gra: Input/output error\n"},
      {"a lexicon file named with its suffix gets another one",
       "genlang ENG\nloadlex test.lex\nloadlex test\nload test\n", "test.ini", "in.fs",
       "Setting generation langauge to ENG\nLoading test.lex.lex\nLoading test.lex\n"
       "Loading test.gra\n",
       "Cannot open the lexicon file test.lex.lex: No such file or directory\n"},
      {"a lexicon file that fails to read", "genlang ENG\nloadlex mem\nloadlex test\nload test\n",
       "test.ini", "in.fs",
       "Setting generation langauge to ENG\nLoading mem.lex\nLoading test.lex\n"
       "Loading test.gra\n",
       "Cannot read the lexicon file mem.lex: Input/output error\n"},
      {"a missing f-structure file: no reader, no settings", "genlang ENG\nloadlex test\nload test\n",
       "test.ini", "missing.fs", kLoaded,
       "Cannot open the f-structure file missing.fs: No such file or directory\n"},
      {"an f-structure file that is a directory", "genlang ENG\nloadlex test\nload test\n",
       "test.ini", "dir", kLoaded, "Cannot open the f-structure file dir: Is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = project("unopened", c.ini);
    mkdir((d + "/dir").c_str(), 0700);
    mkdir((d + "/dir.gra").c_str(), 0700);
    for (const char* mem : {"/mem.gra", "/mem.lex"}) {
      unlink((d + mem).c_str());
      ASSERT_EQ(symlink("/proc/self/mem", (d + mem).c_str()), 0);
    }
    writeFile(d + "/in.fs", kDogBarks);
    writeFile(d + "/out.txt", "old\n");
    e2e::Result r = run({"-f", c.init, "-if", c.input, "-of", "out.txt"}, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.loaded + "Processing f-structures in " + c.input + "\n");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readFile(d + "/out.txt"), "old\n");
  }
}

// An f-structure file that opens but fails to read is named, and leaves
// the output file alone; the driver had begun, so its settings come out.
TEST(Batch, FStructureFileThatFailsToRead) {
  std::string d = project("fsreadfails");
  writeFile(d + "/out.txt", "old\n");
  e2e::Result r = run({"-f", "test.ini", "-if", "/proc/self/mem", "-of", "out.txt"}, "", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kLoaded + "Processing f-structures in /proc/self/mem\n" + kFileDriverSettings);
  EXPECT_EQ(r.err, "Cannot read the f-structure file /proc/self/mem: Input/output error\n");
  EXPECT_EQ(readFile(d + "/out.txt"), "old\n");
}

// Batch mode needs a grammar: without one every f-structure would fail
// and the output file would be emptied. Checked after the file names and
// the files loaded, before anything is generated.
TEST(Batch, NoGrammarLoaded) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // before -if in.fs -of out.txt
    std::string out, err;
  };
  const Case cases[] = {
      {"no -f", {}, "", "No grammar loaded (-f)\n"},
      {"a mistyped -f", {"-F", "test.ini"}, "", "No grammar loaded (-f)\n"},
      {"an empty initialisation file", {"-f", "empty.ini"}, "", "No grammar loaded (-f)\n"},
      {"a grammar given to -f", {"-f", "test.gra"}, "", "No grammar loaded (-f)\n"},
      {"a grammar file without rules", {"-f", "norules.ini"},
       "Setting generation langauge to ENG\nLoading test.lex\nLoading empty.gra\n",
       "line 2:1: unexpected end of file\n1 error in the grammar file empty.gra\n"
       "No grammar loaded (-f)\n"},
      {"a grammar file that cannot be opened says only that",
       {"-f", "missing.ini"}, "Loading missing.gra\n",
       "Cannot open the grammar file missing.gra: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = project("nogrammar");
    writeFile(d + "/empty.ini", "");
    writeFile(d + "/empty.gra", "; no rules\n");
    writeFile(d + "/norules.ini", "genlang ENG\nloadlex test\nload empty\n");
    writeFile(d + "/missing.ini", "load missing\n");
    writeFile(d + "/in.fs", kDogBarks);
    writeFile(d + "/out.txt", "old\n");
    std::vector<std::string> args = c.args;
    for (const char* a : {"-if", "in.fs", "-of", "out.txt"}) args.push_back(a);
    e2e::Result r = run(args, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out + "Processing f-structures in in.fs\n");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readFile(d + "/out.txt"), "old\n");
  }
  // The file names are checked first.
  std::string d = project("nogrammarnames");
  e2e::Result r = run({"-if", "in.fs", "-of", ""}, "", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "No output file given (-of)\n");
}

// A pair whose feature is missing is reported and dropped: the structure
// around it stays as it was.
TEST(Batch, PairWithoutAFeature) {
  std::string d = project("nofeature");
  writeFile(d + "/ab.gra", "(<START> ==> (%) (((x1 value) <= (x0 a b))))\n");
  writeFile(d + "/ab.ini", "load ab\n");
  writeFile(d + "/in.fs", "((a ((b c) (*or* x))))\n");
  e2e::Result r = run({"-f", "ab.ini", "-if", "in.fs", "-of", "out.txt"}, "", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "Loading ab.gra\n"
            "Processing f-structures in in.fs\n" +
            kFileDriverSettings +
            "Starting fstruct processing\n"
            "*** Duplicate path found!! A \n"
            "Ignoring duplicate path \n");
  EXPECT_EQ(r.err,
            "line 1:13: expecting TOKEN, found '*or*'\n"
            "1 error in the f-structure file in.fs\n");
  EXPECT_EQ(readFile(d + "/out.txt"), "C\n");
  // The reader's debug output shows the atom ignored and the f-structure
  // generated from.
  r = run({"-f", "ab.ini", "-gd", "-if", "in.fs", "-of", "out.txt"}, "", d);
  EXPECT_NE(r.out.find("Ignoring duplicate path \n"
                       "Clearing lpath\n"
                       "Pushing back A\n"
                       "Ignoring value X\n"
                       "* The starting FS (X0):\n"
                       "x0 name is X0\n"
                       "X0: ((A\n"
                       "      ((B C))))\n"),
            std::string::npos)
      << r.out;
}

// F-structures arriving on a pipe are generated from as they arrive: the
// first sentence is made while the writer still holds the pipe open.
TEST(Batch, InputOnAPipeIsReadAsItArrives) {
  std::string d = project("pipe");
  e2e::Session s({"-f", "test.ini", "-gd", "-if", "/dev/stdin", "-of", "out.txt"}, d);
  ASSERT_TRUE(s.write(std::string(kDogBarks) + "\n"));
  EXPECT_TRUE(s.waitFor("-> TRUE: \"the dog barks\".\n")) << s.out;
  ASSERT_TRUE(s.write(kCatSleeps));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_NE(s.out.find("-> TRUE: \"the cat sleeps\".\n"), std::string::npos);
  EXPECT_EQ(readFile(d + "/out.txt"), "the dog barks\nthe cat sleeps\n");
}

// A stray ")" between f-structures ends the reading at once: a run reading
// a pipe whose writer stays open ends without waiting for the writer.
TEST(Batch, ReadingAPipeEndsAtAStrayParenthesis) {
  std::string d = project("pipestray");
  e2e::Session s({"-f", "test.ini", "-if", "/dev/stdin", "-of", "out.txt"}, d);
  ASSERT_TRUE(s.write(std::string(kDogBarks) + "\n) " + kCatSleeps + "\n"));
  EXPECT_EQ(s.endsWithInputOpen(), 1) << s.out;
  EXPECT_EQ(readFile(d + "/out.txt"), "the dog barks\n");
}

TEST(Batch, OutputFileThatCannotBeWritten) {
  std::string d = project("badout");
  writeFile(d + "/in.fs", kDogBarks);
  e2e::Result r = run(
      {"-f", "test.ini", "-if", "in.fs", "-of", "no/such/dir/out.txt"}, "", d);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Cannot open the output file no/such/dir/out.txt: No such file or directory\n");
}

// Before anything is generated, batch mode checks that it has both file
// names and that the output file can be written, without creating,
// opening or emptying it.
TEST(Batch, FileNamesAreCheckedBeforeGenerating) {
  struct Case {
    const char* what;
    std::vector<std::string> args;  // after -f test.ini
    std::string processing;         // the name in "Processing f-structures in"
    std::string err;
  };
  const Case cases[] = {
      {"no output file", {"-if", "in.fs"}, "in.fs", "No output file given (-of)\n"},
      {"an output file in a missing folder", {"-if", "in.fs", "-of", "no/such/new.txt"},
       "in.fs", "Cannot open the output file no/such/new.txt: No such file or directory\n"},
      {"an output file that is a folder", {"-if", "in.fs", "-of", "dir"}, "in.fs",
       "Cannot open the output file dir: Is a directory\n"},
      {"an output file under a file", {"-if", "in.fs", "-of", "in.fs/new.txt"}, "in.fs",
       "Cannot open the output file in.fs/new.txt: Not a directory\n"},
      {"no f-structure file", {"-of", "out.txt"}, "", "No f-structure file given (-if)\n"},
      {"a new output file, no f-structure file", {"-of", "new.txt", "-if"}, "",
       "No f-structure file given (-if)\n"},
      {"neither file", {"-if"}, "",
       "No output file given (-of)\nNo f-structure file given (-if)\n"},
      // A link is judged by where it leads: a link to nothing, by the
      // folder its target would be made in.
      {"a link into a missing folder", {"-if", "in.fs", "-of", "absolute.txt"}, "in.fs",
       "Cannot open the output file absolute.txt: No such file or directory\n"},
      {"a relative link into a missing folder", {"-if", "in.fs", "-of", "relative.txt"},
       "in.fs", "Cannot open the output file relative.txt: No such file or directory\n"},
      {"a relative link counts from its own folder", {"-if", "in.fs", "-of", "sub/link.txt"},
       "in.fs", "Cannot open the output file sub/link.txt: No such file or directory\n"},
      {"a link to a link into a missing folder", {"-if", "in.fs", "-of", "twice.txt"}, "in.fs",
       "Cannot open the output file twice.txt: No such file or directory\n"},
      {"links in a loop", {"-if", "in.fs", "-of", "loop.txt"}, "in.fs",
       "Cannot open the output file loop.txt: Too many levels of symbolic links\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = project("checkfirst");
    mkdir((d + "/dir").c_str(), 0700);
    mkdir((d + "/sub").c_str(), 0700);
    writeFile(d + "/in.fs", kDogBarks);
    writeFile(d + "/out.txt", "old\n");
    // Links made afresh, so that each case finds them as described.
    const std::pair<std::string, std::string> links[] = {
        {"absolute.txt", d + "/no/such/new.txt"},
        {"relative.txt", "no/such/new.txt"},
        {"sub/link.txt", "dir/new.txt"},  // sub/dir does not exist
        {"twice.txt", "relative.txt"},
        {"loop.txt", "loop.txt"},
    };
    for (const auto& link : links) {
      unlink((d + "/" + link.first).c_str());
      ASSERT_EQ(symlink(link.second.c_str(), (d + "/" + link.first).c_str()), 0) << link.first;
    }
    std::vector<std::string> args = {"-f", "test.ini"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    e2e::Result r = run(args, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              kLoaded +
              "Processing f-structures in " + c.processing + "\n");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readFile(d + "/out.txt"), "old\n");
    struct stat st;
    EXPECT_NE(stat((d + "/new.txt").c_str(), &st), 0);
  }
}

// A link to a file that does not exist yet, in a folder that can be
// written, is an output file like any other: the file is made where the
// link leads.
TEST(Batch, OutputThroughALinkToANewFile) {
  std::string d = project("linkout");
  writeFile(d + "/in.fs", kDogBarks);
  mkdir((d + "/sub").c_str(), 0700);
  mkdir((d + "/sub/dir").c_str(), 0700);
  const struct {
    const char* link;
    const char* target;
    const char* made;  // the file made, from d
  } cases[] = {
      {"new.txt", "made.txt", "made.txt"},
      {"sub/new.txt", "dir/made.txt", "sub/dir/made.txt"},
      {"sub/up.txt", "../made2.txt", "made2.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(symlink(c.target, (d + "/" + c.link).c_str()), 0);
    e2e::Result r = run({"-f", "test.ini", "-if", "in.fs", "-of", c.link}, "", d);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(readFile(d + "/" + c.made), "the dog barks\n");
  }
}

// An output file that passes the first check and still cannot be opened
// or written at the end of the run is named with the reason.
TEST(Batch, OutputFileThatFailsAfterGenerating) {
  std::string d = project("failslate");
  writeFile(d + "/in.fs", kDogBarks);
  // A socket file can be written to by permission but not opened.
  ASSERT_TRUE(e2e::makeSocketFile(d + "/sock"));
  struct Case {
    std::string output, err;
  };
  const Case cases[] = {
      {"sock", "Cannot open the output file sock: No such device or address\n"},
      {"/dev/full", "Cannot write the output file /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    e2e::Result r = run({"-f", "test.ini", "-if", "in.fs", "-of", c.output}, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    // The sentences were generated.
    EXPECT_EQ(r.out,
              kLoaded +
              "Processing f-structures in in.fs\n" +
              kFileDriverSettings +
              "Starting fstruct processing\n");
  }
}

// The output file is never one of the files the run reads, by whatever
// name or link it is reached: the run names the first such file in the
// order read (the f-structure file last), writes nothing and fails.
TEST(Batch, OutputNeverOverwritesAFileRead) {
  struct Case {
    const char* what;
    std::string input, output, err;
  };
  const Case cases[] = {
      {"the f-structure file", "in.fs", "in.fs",
       "The output file in.fs would overwrite the f-structure file in.fs\n"},
      {"the f-structure file by another name", "in.fs", "./in.fs",
       "The output file ./in.fs would overwrite the f-structure file in.fs\n"},
      {"the grammar file, named with its suffix", "in.fs", "test.gra",
       "The output file test.gra would overwrite the grammar file test.gra\n"},
      {"the initialisation file", "in.fs", "test.ini",
       "The output file test.ini would overwrite the initialisation file test.ini\n"},
      {"a hard link to the lexicon file", "in.fs", "hardlink",
       "The output file hardlink would overwrite the lexicon file test.lex\n"},
      {"a symbolic link to the grammar file", "in.fs", "symlink",
       "The output file symlink would overwrite the grammar file test.gra\n"},
      {"a file read as the lexicon and as the f-structures", "test.lex", "test.lex",
       "The output file test.lex would overwrite the lexicon file test.lex\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = project("overwrite");
    writeFile(d + "/in.fs", kDogBarks);
    unlink((d + "/hardlink").c_str());
    unlink((d + "/symlink").c_str());
    ASSERT_EQ(link((d + "/test.lex").c_str(), (d + "/hardlink").c_str()), 0);
    ASSERT_EQ(symlink("test.gra", (d + "/symlink").c_str()), 0);
    e2e::Result r =
        run({"-f", "test.ini", "-if", c.input, "-of", c.output}, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out,
              kLoaded +
              "Processing f-structures in " + c.input + "\n");
    EXPECT_EQ(readFile(d + "/in.fs"), kDogBarks);
    EXPECT_EQ(readFile(d + "/test.gra"), e2e::testGrammar());
    EXPECT_EQ(readFile(d + "/test.lex"), e2e::testLexicon());
    EXPECT_EQ(readFile(d + "/test.ini"), "genlang ENG\nloadlex test\nload test\n");
  }
}

// Pipes named as both input and output are no files to overwrite.
TEST(Batch, InputAndOutputOnPipes) {
  std::string d = project("pipes");
  e2e::Session s({"-f", "test.ini", "-if", "/dev/stdin", "-of", "/dev/stdout"}, d);
  ASSERT_TRUE(s.write(std::string(kDogBarks) + "\n" + kCatSleeps));
  EXPECT_EQ(s.finish(), 0);
  EXPECT_EQ(s.out,
            kLoaded +
            "Processing f-structures in /dev/stdin\n" +
            kFileDriverSettings +
            "Starting fstruct processing\n"
            "Starting fstruct processing\n"
            "the dog barks\n"
            "the cat sleeps\n");
}

TEST(Batch, TracingWord) {
  std::string d = project("trace");
  writeFile(d + "/in.fs", kDogBarks);
  e2e::Result r =
      run({"-f", "test.ini", "-t", "rule", "-if", "in.fs", "-of", "out.txt"}, "", d);
  EXPECT_NE(r.out.find("Setting tracing to rule\n"), std::string::npos);
  EXPECT_NE(r.out.find("[1] Call '<START> ==> (<S>)' : Succeeded.\n"
                       "  [2] Call '<S> ==> (<NP> <VP>)' : Succeeded.\n"),
            std::string::npos);
  EXPECT_EQ(readFile(d + "/out.txt"), "the dog barks\n");
}

// The bundled example run as the README shows it, from the project's root.
// A word missing from the lexicon, or no word at all, generates nothing.
TEST(Examples, EnglishGrammar) {
  const std::string root = TAVRIN_TEST_DATA "/../..";
  std::string d = e2e::tempDir("examples");
  e2e::Result r = run({"-f", "examples/english.ini", "-if", "examples/sentences.fs", "-of",
                       d + "/sentences.txt"},
                      "", root);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(d + "/sentences.txt"),
            kExampleSentences);
  writeFile(d + "/unknown.fs",
            "((pred bark) (tense pres) (subj ((pred cow) (def yes) (agr ((num sg))))))\n"
            "((pred moo) (tense pres) (subj ((pred dog) (def yes) (agr ((num sg))))))\n"
            "((pred moo) (tense past) (subj ((pred dog) (def yes) (agr ((num sg))))))\n"
            "((pred moo) (tense pres) (subj ((pred dog) (def yes) (agr ((num pl))))))\n"
            "((pred bark) (tense past) (subj ((def yes) (agr ((num sg))))))\n"
            "((pred sing) (tense past) (subj ((pred bird) (def yes) (agr ((num pl))))))\n");
  r = run({"-f", "examples/english.ini", "-if", d + "/unknown.fs", "-of", d + "/unknown.txt"},
          "", root);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(d + "/unknown.txt"), "the birds sang\n");
}

// A lexical error ends the reading of a grammar file, but every equation
// completed before it stays with its rule, however close the error follows.
// The file is named with its error count, which fails the batch run.
TEST(GrammarFile, EquationsBeforeALexicalErrorStay) {
  struct Case {
    const char* what;
    std::string first;   // first.gra: its last rule's constraint must hold
    std::string err;
  };
  const Case cases[] = {
      {"a last line comment without a line end",
       "; the last line is a comment without a line end\n"
       "(<START> ==> (<W>) (x1 = x0))\n"
       "(<START> ==> (fallback))\n"
       "(<W> ==> (wrong) ((x0 name) =c nobody))\n"
       "; end of grammar",
       "line 5:17: unexpected char: EOF\n1 error in the grammar file first.gra\n"},
      {"a stray bar on the next line",
       "(<START> ==> (wrong) ((x0 name) =c nobody))\n|\n",
       "line 2:1: unexpected char: '|'\n1 error in the grammar file first.gra\n"},
      {"an unterminated quoted word two tokens on",
       "(<START> ==> (wrong) ((x0 name) =c nobody)) (\"open\n",
       "line 1:52: expecting ''\"'', found 'EOF'\n1 error in the grammar file first.gra\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = e2e::tempDir("lexerror");
    writeFile(d + "/first.gra", c.first);
    writeFile(d + "/second.gra", "(<START> ==> (fallback))\n");
    writeFile(d + "/g.ini", "load first\nload second\n");
    writeFile(d + "/in.fs", "((name world))\n");
    e2e::Result r = run({"-f", "g.ini", "-if", "in.fs", "-of", "out.txt"}, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    // WRONG's constraint fails, so the next rule for START is used.
    EXPECT_EQ(readFile(d + "/out.txt"), "FALLBACK\n");
  }
  // The equation is listed with its rule.
  std::string d = e2e::tempDir("lexerror_list");
  writeFile(d + "/g.gra", "(<START> ==> (a) (x0 = x1))\n|\n");
  writeFile(d + "/g.ini", "testgra g\n");
  e2e::Result r = run({"-f", "g.ini"}, "", d);
  EXPECT_EQ(r.out, "Testing g.gra\n* The current grammar:\n"
                   "(<START> ==> (A)\n  ((X0 = X1)))\n\n");
  EXPECT_EQ(r.err, "line 2:1: unexpected char: '|'\n1 error in the grammar file g.gra\n");
}

// A grammar, lexicon or f-structure file read with errors is named with
// their count right after its reading, and fails the batch run; what was
// read is kept, generated from and written all the same.
TEST(Batch, FilesReadWithErrorsAreNamed) {
  const std::string dogBarks = std::string(kDogBarks) + "\n";
  struct Case {
    const char* what;
    std::string ini, grammar, lexicon, input;
    std::string err, written;
  };
  const Case cases[] = {
      {"a stray parenthesis loses the rules after it",
       "genlang ENG\nloadlex test\nload test\n",
       "(<START> ==> (<S>) (x1 = x0))\n)\n" + std::string(e2e::testGrammar()),
       e2e::testLexicon(), dogBarks,
       "line 2:1: expecting EOF, found ')'\n1 error in the grammar file test.gra\n", ""},
      {"three syntax errors in a lexicon", "genlang ENG\nloadlex test\nload test\n",
       e2e::testGrammar(),
       e2e::testLexicon() + std::string("(cow ((cat n) (x y) ()))\n(hen ((cat n) ))) (b c)\n"),
       dogBarks,
       "line 5:22: expecting TOKEN, found ')'\n"
       "line 6:1: unexpected token: (\n"
       "line 6:17: expecting EOF, found ')'\n"
       "3 errors in the lexicon file test.lex\n",
       "the dog barks\n"},
      {"a lexical error ends a lexicon", "genlang ENG\nloadlex test\nload test\n",
       e2e::testGrammar(), e2e::testLexicon() + std::string("|\n(cow ((cat n)))\n"),
       dogBarks,
       "line 5:1: unexpected char: '|'\n1 error in the lexicon file test.lex\n",
       "the dog barks\n"},
      {"two syntax errors in the f-structures", "genlang ENG\nloadlex test\nload test\n",
       e2e::testGrammar(), e2e::testLexicon(),
       dogBarks + "((pred sleeps) (tense pres) (subj ((pred cat) (x ()))))\n)\n" + dogBarks,
       "line 2:50: unexpected token: (\n"
       "line 2:55: expecting EOF, found ')'\n"
       "2 errors in the f-structure file in.fs\n",
       "the dog barks\nthe cat sleeps\n"},
      {"the grammar reader's own messages, in a second grammar file",
       "genlang ENG\nloadlex test\nload test\nload own\n", e2e::testGrammar(),
       e2e::testLexicon(), dogBarks,
       "line 1:27: unknown function FROB; the equation calling it always fails\n"
       "line 1:40: register x99999999 is out of range (the highest is x65535); the "
       "equation naming it is not built\n"
       "line 1:63: operator '<=' does not take *DEFINED*; the equation is not built\n"
       "line 1:97: :AMBIGUITY takes no register path; the option is ignored\n"
       "4 errors in the grammar file own.gra\n",
       "the dog barks\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string d = project("readerrors", c.ini);
    writeFile(d + "/test.gra", c.grammar);
    writeFile(d + "/test.lex", c.lexicon);
    writeFile(d + "/own.gra",
              "(<START> ==> (a) ((x2 <= (frob w n)) ((x99999999 a) = x0) (x1 <= *defined*)"
              " (x2 <= (get-lex w n :ambiguity (x3 a))) (x1 = x0)))\n");
    writeFile(d + "/in.fs", c.input);
    e2e::Result r = run({"-f", "test.ini", "-if", "in.fs", "-of", "out.txt"}, "", d);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(readFile(d + "/out.txt"), c.written);
  }
}

// A group without alternatives right after the right-hand side is a syntax
// error at its ")"; the group is dropped and the rest of the file is read.
TEST(GrammarFile, EmptyGroupsAreSkipped) {
  std::string d = e2e::tempDir("emptygroup");
  writeFile(d + "/g.gra",
            "(<START> ==> (a) (*or*))\n"
            "(<START> ==> (b) (*eor*))\n"
            "(<START> ==> (c))\n");
  writeFile(d + "/g.ini", "testgra g\n");
  e2e::Result r = run({"-f", "g.ini"}, "", d);
  EXPECT_EQ(r.err,
            "line 1:23: unexpected token: )\n"
            "line 2:24: unexpected token: )\n"
            "2 errors in the grammar file g.gra\n");
  EXPECT_EQ(r.out,
            "Testing g.gra\n* The current grammar:\n"
            "(<START> ==> (A)\n  ())\n\n"
            "(<START> ==> (B)\n  ())\n\n"
            "(<START> ==> (C)\n  ())\n\n");
}

TEST(Interactive, HelpAndUnknownCommands) {
  e2e::Result r = run({"-i"}, "help\nfoo\nq\n");
  EXPECT_EQ(r.out,
            "> Possible Commands:\n"
            "compgra grammarfile: Load a generation grammar in grammarfile (sans .gra ending)\n"
            "load grammarfile   : Same as compgra\n"
            "loadlex lexiconfile: Load a lexicon file (without .lex ending)\n"
            "looklex word cat   : Look up a work in the currently loaded lexicon\n"
            "tracing (rule|eq|fs|off)  : Tracing just rules, rules&f-structs, or turn off\n"
            "mode (plain|fork)  : Possible generation modes\n"
            "debug (on|off)     : If grammar not loading, will show details of loading\n"
            "generate fstruct   : Generate text from an f-structure\n"
            "generatef filename : Generate text from f-structure(s) in filename\n"
            "exit|quit|q        : Quit the program\n"
            "> Command not recognized.  Type \"help\" for commands\n"
            "> ");
  EXPECT_EQ(r.status, 0);
  // End of input ends the loop like quit.
  r = run({"-i"}, "help");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.substr(r.out.size() - 19), "Quit the program\n> ");
}

TEST(Interactive, LoadLookUpAndGenerate) {
  std::string d = project("interactive");
  writeFile(d + "/in.fs", std::string(kDogBarks) + "\n" + kCatSleeps + "\n");
  e2e::Result r = run({"-f", "test.ini", "-i"},
                      "generate ((pred barks)\n (tense pres)\n (subj ((pred dog)))) \n"
                      "generatef in.fs\n"
                      "quit\n",
                      d);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("> Setting tracing to off\nSetting mode to fork\n"
                       "Setting debug to 1\nStarting fstruct processing\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("-> TRUE: \"the dog barks\".\n"
                       "pushed back generated string\n"
                       "the dog barks\n> "),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("> Setting tracing to off\nSetting mode to fork\n"
                       "Setting debug to 0\nStarting fstruct processing\n"
                       "Starting fstruct processing\n"
                       "the dog barks\n\nthe cat sleeps\n\n> "),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "");
}

// Files that cannot be opened are named; the loop goes on and the status
// stays 0.
TEST(Interactive, FilesThatCannotBeOpenedAreNamed) {
  std::string d = project("iunopened");
  e2e::Result r = run({"-f", "test.ini", "-i"},
                      "loadlex nothere\ncompgra nothere\ngeneratef nothere.fs\n"
                      "generate ((pred barks) (tense pres) (subj ((pred dog))))\nq\n",
                      d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Cannot open the lexicon file nothere.lex: No such file or directory\n"
            "Cannot open the grammar file nothere.gra: No such file or directory\n"
            "Cannot open the f-structure file nothere.fs: No such file or directory\n");
  // generatef writes nothing else; the grammar loaded before still works.
  EXPECT_EQ(r.out.substr(0, r.out.find("> > ") + 4),
            kLoaded +
            "> Loading nothere.lex\n"
            "> Loading nothere.gra\n"
            "> > ")
      << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - 16), "the dog barks\n> ");
  // An initialisation file that cannot be opened.
  r = run({"-f", "nothere.ini", "-i"}, "q\n", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "> ");
  EXPECT_EQ(r.err, "Cannot open the initialisation file nothere.ini: No such file or directory\n");
}

// Files that open but fail to read are named with the reason; the loop
// goes on and the status stays 0.
TEST(Interactive, FilesThatCannotBeReadAreNamed) {
  std::string d = project("iunread");
  for (const char* mem : {"/mem.gra", "/mem.lex"})
    ASSERT_EQ(symlink("/proc/self/mem", (d + mem).c_str()), 0);
  e2e::Result r = run({"-f", "/proc/self/mem", "-f", "test.ini", "-i"},
                      "loadlex mem\ncompgra mem\ngeneratef /proc/self/mem\n"
                      "generate ((pred barks) (tense pres) (subj ((pred dog))))\nq\n",
                      d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "Cannot read the initialisation file /proc/self/mem: Input/output error\n"
            "Cannot read the lexicon file mem.lex: Input/output error\n"
            "Cannot read the grammar file mem.gra: Input/output error\n"
            "Cannot read the f-structure file /proc/self/mem: Input/output error\n");
  // generatef writes the driver's settings, and nothing else.
  const std::string before = kLoaded +
                             "> Loading mem.lex\n"
                             "> Loading mem.gra\n"
                             "> " + kFileDriverSettings + "> ";
  EXPECT_EQ(r.out.substr(0, before.size()), before);
  EXPECT_EQ(r.out.substr(r.out.size() - 16), "the dog barks\n> ");
}

TEST(Interactive, LoadlexWithoutALanguage) {
  std::string d = project("nolang");
  // loadlex sets the language ENG, for which no lexicon is registered: the
  // entries go to the default lexicon, which looklex reads.
  e2e::Result r = run({"-i"}, "loadlex test\nlooklex dog n\nload test\nq\n", d);
  EXPECT_EQ(r.out,
            "> Loading test.lex\n"
            "> Lexicon Entry: (1)\n"
            "RESULT: ((FORM dog)\n"
            "         (SEM-VALUE DOG)\n"
            "         (CAT N)\n"
            "         (LEX-ID NIL))\n"
            "> Loading test.gra\n"
            "> ");
}

TEST(Interactive, LookUpInTheLanguageLexicon) {
  std::string d = project("looklex");
  e2e::Result r =
      run({"-f", "test.ini", "-i"}, "looklex Dog N\nlooklex cow n\nq\n", d);
  EXPECT_NE(r.out.find("> Lexicon Entry: (1)\n"
                       "RESULT: ((FORM dog)\n"
                       "         (SEM-VALUE DOG)\n"
                       "         (CAT N)\n"
                       "         (LEX-ID ENG))\n"
                       "> Lexicon Entry: (0)\nRESULT: ()\n> "),
            std::string::npos)
      << r.out;
}

// A lexicon pair whose feature is missing stores nothing; the rest of
// the entry stays.
TEST(Interactive, LookUpAnEntryWithAPairWithoutAFeature) {
  std::string d = project("lexnofeature");
  writeFile(d + "/test.lex",
            "(dog ((cat n) (agr ((num sg) (*or* x)))))\n"
            "(cow ((cat n) (stem ((a b))) (*or* y)))\n");
  e2e::Result r = run({"-f", "test.ini", "-i"}, "looklex dog n\nlooklex cow n\nq\n", d);
  EXPECT_EQ(r.out,
            kLoaded +
            "> Lexicon Entry: (1)\n"
            "RESULT: ((AGR\n"
            "          ((NUM SG)))\n"
            "         (SEM-VALUE DOG)\n"
            "         (CAT N)\n"
            "         (LEX-ID ENG))\n"
            "> Lexicon Entry: (1)\n"
            "RESULT: ((STEM\n"
            "          ((A B)))\n"
            "         (SEM-VALUE COW)\n"
            "         (CAT N)\n"
            "         (LEX-ID ENG))\n"
            "> ");
  EXPECT_EQ(r.err,
            "line 1:31: expecting TOKEN, found '*or*'\n"
            "line 2:31: expecting TOKEN, found '*or*'\n"
            "2 errors in the lexicon file test.lex\n");
}

// In the interactive mode a file read with errors is named as in batch
// mode, and the loop goes on; text typed after "generate" is no file.
TEST(Interactive, FilesReadWithErrorsAreNamed) {
  std::string d = project("ireaderrors");
  writeFile(d + "/bad.gra", "(<START> ==> (a) (x1 = x0)))\n");
  writeFile(d + "/bad.fs", std::string(kDogBarks) + "\n((pred barks) (x ()))\n");
  e2e::Result r = run({"-f", "test.ini", "-i"},
                      "load bad\ngeneratef bad.fs\ngenerate ((a b) (x ()))\nq\n", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "line 1:28: expecting EOF, found ')'\n"
            "1 error in the grammar file bad.gra\n"
            "line 2:18: unexpected token: (\n"
            "line 2:21: expecting EOF, found ')'\n"
            "2 errors in the f-structure file bad.fs\n"
            "line 1:11: unexpected token: (\n"
            "line 1:14: expecting EOF, found ')'\n");
  // What was read is generated from: the rule of bad.gra too.
  EXPECT_NE(r.out.find("the dog barks\n\nA\n\n> "), std::string::npos) << r.out;
  const std::string typed = "pushed back generated string\nA\n> ";
  ASSERT_GE(r.out.size(), typed.size());
  EXPECT_EQ(r.out.substr(r.out.size() - typed.size()), typed);
}

TEST(Interactive, TracingModeAndDebugCommands) {
  std::string d = project("settings");
  e2e::Result r = run({"-f", "test.ini", "-i"},
                      "tracing EQ\n"
                      "generate ((pred barks) (tense pres) (subj ((pred dog))))\n"
                      "tracing rule\nmodes plain\n"
                      "generate ((pred barks) (tense pres) (subj ((pred dog))))\n"
                      "debug on\ngenerate ((pred x))\nexit\n",
                      d);
  EXPECT_NE(r.out.find("Setting tracing to off\nSetting mode to fork\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("Setting tracing to rule\nSetting mode to plain\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("[1] Call '<START> ==> (<S>)' : Succeeded.\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("\nAttempting Generation on ((pred x)) \n"
                       "Setting grammar in generate from fstructs\n"
                       "Set return string\nRunning fstructs\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, "Nothing generated\n");
}

TEST(Interactive, GenerateAtEndOfInput) {
  std::string d = project("eof");
  e2e::Result r = run({"-f", "test.ini", "-i"}, "generate ((pred barks)", d);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Starting fstruct processing"), std::string::npos);
  // A single word without parentheses is generated from alone.
  r = run({"-f", "test.ini", "-i"}, "generate word\nq\n", d);
  EXPECT_NE(r.out.find("Setting debug to 1\n"), std::string::npos);
  EXPECT_EQ(r.err, "line 1:1: unexpected token: WORD\nNothing generated\n");
}

// Standard output that cannot be written is named once, at the end of
// every run that ends by itself, which then fails; the output file of a
// batch run is written all the same. A standard output that was closed at
// start counts as one whose writes fail.
TEST(StandardOutput, AFailedWriteIsNamedAtTheEnd) {
  struct Output {
    const char* what;
    const char* file;  // opened as standard output; none: closed
    int flags;
    std::string reason;
  };
  const Output outputs[] = {
      {"/dev/full", "/dev/full", O_WRONLY, "No space left on device"},
      {"not open for writing", "/dev/null", O_RDONLY, "Bad file descriptor"},
      {"closed", nullptr, 0, "Bad file descriptor"},
  };
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string before;   // what the run writes on standard error first
    std::string written;  // out.txt afterwards
  };
  const Case cases[] = {
      {"a batch run", {"-f", "test.ini", "-if", "in.fs", "-of", "out.txt"}, "",
       "the dog barks\n"},
      {"a batch run that fails", {"-f", "test.ini", "-if", "in.fs"},
       "No output file given (-of)\n", "old\n"},
      {"the interactive mode", {"-f", "test.ini", "-i"}, "", "old\n"},
      {"the usage text", {"-h"}, "", "old\n"},
      {"a run with no mode", {"-f", "test.ini"}, "", "old\n"},
  };
  for (const Output& o : outputs) {
    SCOPED_TRACE(o.what);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      std::string d = project("stdout");
      writeFile(d + "/in.fs", kDogBarks);
      writeFile(d + "/out.txt", "old\n");
      int fd = o.file ? open(o.file, o.flags) : -1;
      ASSERT_TRUE(fd >= 0 || !o.file);
      e2e::Result r = e2e::runWithOutput(c.args, fd, d);
      if (fd >= 0) close(fd);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, c.before + "Cannot write the standard output: " + o.reason + "\n");
      EXPECT_EQ(readFile(d + "/out.txt"), c.written);
    }
    // A run that writes nothing on standard output has nothing to report.
    int fd = o.file ? open(o.file, o.flags) : -1;
    e2e::Result r = e2e::runWithOutput({"-x"}, fd);
    if (fd >= 0) close(fd);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

// A pipe whose reader has gone ends the program with SIGPIPE, as it ends
// any filter (tavrin ... | head).
TEST(StandardOutput, AClosedPipeEndsTheRun) {
  std::string d = project("stdoutpipe");
  writeFile(d + "/in.fs", kDogBarks);
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  e2e::Result r =
      e2e::runWithOutput({"-f", "test.ini", "-if", "in.fs", "-of", "out.txt"}, p[1], d);
  close(p[1]);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

// Memory that runs out ends the run at once with "Out of memory" and
// status 1, whatever it was doing: loading a lexicon, reading and
// generating from f-structures, in batch mode or at the prompt. In batch
// mode the output file is left as it was.
TEST(OutOfMemory, EndsTheRunWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  // An f-structure of 300,000 pairs and a lexicon of 200,000 entries, each
  // about 5 MB of text and far more than the limit once read.
  std::string pairs;
  for (int i = 0; i < 300000; ++i)
    pairs += " (f" + std::to_string(i) + " v" + std::to_string(i) + ")";
  const std::string big = "((pred barks)" + pairs + ")";
  std::string entries;
  for (int i = 0; i < 200000; ++i)
    entries += "(w" + std::to_string(i) + " ((cat n) (form f" + std::to_string(i) + ")))\n";
  const rlim_t limit = 100 << 20;
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string input;
  };
  const Case cases[] = {
      {"generating in batch mode", {"-f", "test.ini", "-if", "big.fs", "-of", "out.txt"}, ""},
      {"loading a lexicon", {"-f", "biglex.ini", "-if", "in.fs", "-of", "out.txt"}, ""},
      {"generating at the prompt", {"-f", "test.ini", "-i"}, "generate " + big + "\nq\n"},
  };
  std::string d = project("outofmemory");
  writeFile(d + "/big.fs", big);
  writeFile(d + "/big.lex", entries);
  writeFile(d + "/biglex.ini", "genlang ENG\nloadlex test\nloadlex big\nload test\n");
  writeFile(d + "/in.fs", kDogBarks);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(d + "/out.txt", "old\n");
    e2e::Result r = run(c.args, c.input, d, 120, 0, limit);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Out of memory\n");
    EXPECT_EQ(readFile(d + "/out.txt"), "old\n");
  }
  // The same runs have room enough without the big input.
  e2e::Result r = run({"-f", "test.ini", "-if", "in.fs", "-of", "out.txt"}, "", d, 60, 0, limit);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(readFile(d + "/out.txt"), "the dog barks\n");
}

// Memory that runs out before main (static initialisers allocate) is
// named as well, in every mode. With mimalloc the start-up reserves tens
// of megabytes, so a limit of 20 MB stops every run there; the C
// library's allocator needs only some kilobytes past what loading the
// program takes, too few to aim a limit at.
TEST(OutOfMemory, EndsTheRunBeforeMain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
#if !defined(TAVRIN_LINKS_MIMALLOC)
  GTEST_SKIP() << "no limit falls reliably between loading the program and its start-up";
#endif
  const rlim_t limit = 20000000;
  std::string d = project("startupmemory");
  writeFile(d + "/in.fs", kDogBarks);
  writeFile(d + "/out.txt", "old\n");
  const std::vector<std::string> cases[] = {
      {"-h"},
      {"-f", "test.ini", "-if", "in.fs", "-of", "out.txt"},
      {"-f", "test.ini", "-i"},
      {"-f", "test.ini", "-sp", std::to_string(e2e::freePort())},
  };
  for (const std::vector<std::string>& args : cases) {
    SCOPED_TRACE(args.back());
    e2e::Result r = run(args, "q\n", d, 20, 0, limit);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Out of memory\n");
  }
  EXPECT_EQ(readFile(d + "/out.txt"), "old\n");
}

// A server child that runs out of memory ends with the line and sends no
// reply; the server goes on answering.
TEST(OutOfMemory, AServerChildEndsAndTheServerGoesOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit";
#endif
  std::string d = project("serveroom");
  e2e::Server s({"-f", "test.ini"}, d);
  const std::string small = "genf\t" + std::string(kDogBarks) + "\n";
  auto ask = [&](const std::string& text) {
    int fd = e2e::connectTo(s.port);
    if (fd < 0) return std::string("<no connection>");
    e2e::sendText(fd, text);
    e2e::Reply reply = e2e::receiveReply(fd);
    close(fd);
    return reply.text + "<" + e2e::endName(reply.end) + ">";
  };
  ASSERT_EQ(ask(small), "res\tthe dog barks\n<closed>");
  // From now on the server, and every child it makes, has 32 MiB of
  // address space to spare.
  std::string status = readFile("/proc/" + std::to_string(s.pid) + "/status");
  const std::size_t at = status.find("VmSize:");
  ASSERT_NE(at, std::string::npos);
  const rlim_t used = std::strtoull(status.c_str() + at + 7, nullptr, 10) << 10;
  rlimit limit{used + (32 << 20), used + (32 << 20)};
  ASSERT_EQ(prlimit(s.pid, RLIMIT_AS, &limit, nullptr), 0);
  // A request of 60,000 pairs, under 1 MiB.
  std::string pairs;
  for (int i = 0; i < 60000; ++i)
    pairs += " (f" + std::to_string(i) + " v" + std::to_string(i) + ")";
  const std::string big = "genf\t((pred barks) (tense pres) (subj ((pred dog)))" + pairs + ")\n";
  ASSERT_LT(big.size(), std::size_t(1) << 20);
  EXPECT_EQ(ask(big), "<closed>");
  EXPECT_EQ(ask(small), "res\tthe dog barks\n<closed>");
  EXPECT_EQ(s.errors(), "Out of memory\n");
}

