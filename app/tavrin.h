// The application object: owns the grammar, the lexicons and the settings
// for the whole run, loads grammar and lexicon files, executes
// initialisation files and runs the three modes (batch, interactive,
// server).
#ifndef APP_TAVRIN_H
#define APP_TAVRIN_H

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/fileAccess.h"
#include "kernel/grammar.h"
#include "kernel/lexicon.h"
#include "kernel/symbol.h"

namespace ReaderSupport {
class TextInput;
struct Generation;
struct Reading;
}
class InputFile;

class Tavrin {
 public:
  Tavrin();
  ~Tavrin();
  Tavrin(const Tavrin&) = delete;
  Tavrin& operator=(const Tavrin&) = delete;

  void setGrammarLoadDebug(bool on);
  // Loading reports success in any case; errors of the readers are
  // written to standard error. A file that cannot be opened is named there
  // instead, and its reader is not run; a file whose reading fails is
  // named after what was read before the failure.
  bool loadGrammarFile(std::string file);
  bool loadLexiconFile(std::string file, UKernel::Symbol language);
  void initFromFile(std::string file);

  // The generation drivers: each returns the number of sentences added.
  // Interactive "generate": the reader's actions are always shown.
  int generateFromFStructure(std::string text,
                             std::vector<std::string>& sentences,
                             std::string tracing);
  // Server requests: no tracing, no reader output.
  int generateFromFStructure(std::string text,
                             std::vector<std::string>& sentences);
  // Batch files and interactive "generatef".
  int generateFromFStructureFile(std::string file,
                                 std::vector<std::string>& sentences,
                                 std::string tracing);

  // Batch mode; false (after a message on standard error) when a file
  // name is missing, the output file cannot be written or would overwrite
  // a file the run reads, a file the run loaded from could not be opened
  // or read, no grammar rule was loaded, or the f-structure file cannot
  // be opened or read. All of that but the f-structure file is checked
  // before anything is generated, and the output file is touched only
  // once the f-structure file has been read to its end.
  bool runBatch(std::string input, std::string output, std::string tracing);
  // The interactive command loop on standard input. The streams can be
  // replaced for tests.
  void runInteractive();
  void runInteractive(std::istream& in);
  // The TCP server; never returns (exits with status 1 when the set-up
  // fails). Its log is set up before anything is loaded: SIGPIPE ignored,
  // standard output and error in whole lines (app/wholeLines.h).
  void runServer(int port);

  UKernel::Grammar* grammar;
  UKernel::Lexicons lexicons;
  std::string tracing;
  std::string mode;
  std::string language;
  bool loadDebug;
  // Set once a file the run was asked to read could not be opened or
  // read, or was read with errors; batch mode then ends with status 1.
  bool fileFailed = false;
  // Set once an initialisation, grammar or lexicon file could not be
  // opened or read: what the run loaded is not what it was asked to load,
  // so batch mode generates nothing.
  bool loadFailed = false;

 private:
  // A regular file the run has loaded from (or is loading from), by the
  // name it was first given and its kind ("grammar", say).
  struct FileRead {
    FileIdentity identity;
    const char* kind;
    std::string name;
  };

  // Whether `source`, the file `file` opened for its reader, is open;
  // when it is not, writes "Cannot open the KIND file FILE: REASON" on
  // standard error and sets fileFailed.
  bool opened(const InputFile& source, const std::string& file,
              const char* kind);
  // Adds an initialisation, grammar or lexicon file, once, to the files
  // the output file must not overwrite.
  void noteLoaded(const InputFile& source, const std::string& file,
                  const char* kind);
  // Whether batch output to `output` would overwrite a file the run reads:
  // a file loaded from so far or the f-structure file `input`. If so,
  // names the first of them in the order read, the f-structure file last.
  bool overwritesAFileRead(const std::string& output,
                           const std::string& input) const;
  // Loads a grammar or lexicon file with `read`, naming the file when it
  // cannot be opened or read (which sets loadFailed).
  void loadFile(const std::string& file, const char* kind,
                const std::function<ReaderSupport::Reading(
                    ReaderSupport::TextInput&)>& read);
  // The f-structure file driver; false when the file cannot be opened or
  // read to its end.
  bool generateFromFile(const std::string& file,
                        std::vector<std::string>& sentences,
                        const std::string& tracing);
  // Writes "Cannot read the KIND file FILE: REASON" on standard error and
  // sets fileFailed.
  void reportReadFailure(int reason, const std::string& file,
                         const char* kind);
  // After reading a file: writes the lexical error or the failed read
  // that ended the reading, if any, then "N errors in the KIND file FILE"
  // when the reading met any, and sets fileFailed. False when a read
  // failed.
  bool reportFileReading(const ReaderSupport::Reading& reading,
                         const std::string& file, const char* kind);
  // Makes a fresh generator, lets configure write the driver's messages
  // and choose how to generate, and reads (and generates from) every
  // f-structure of the input, adding the sentences.
  ReaderSupport::Reading withReader(
      ReaderSupport::TextInput& input, std::vector<std::string>& sentences,
      const std::function<void(ReaderSupport::Generation&)>& configure);
  void serveConnection(int connection);

  // The files loaded from, in the order they were first opened.
  std::vector<FileRead> filesRead_;
};

#endif
