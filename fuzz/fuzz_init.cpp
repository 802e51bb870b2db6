// Fuzz target: initialisation files. Each input is written to a file and
// executed by a fresh application object. The target works in a directory
// of its own holding copies of tests/data/small.gra and small.lex, so that
// "load small", "loadlex small" and "testgra small" read small files (and
// nothing else there ends in .gra or .lex). Give libFuzzer an absolute
// -artifact_prefix: crash files are written relative to that directory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/tavrin.h"
#include "fuzz_support.h"

namespace {

std::string workDir;

// The working directory goes when the fuzzer ends normally.
void removeWorkDir() {
  for (const char* f : {"init.ini", "small.gra", "small.lex"})
    std::remove((workDir + "/" + f).c_str());
  rmdir(workDir.c_str());
}

void copyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  if (!in || !out) {
    std::perror(("copying " + from).c_str());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::silenceOutput();
  char dir[] = "/tmp/tavrin-fuzz-init-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) {
    std::perror("the fuzz target's working directory");
    std::abort();
  }
  workDir = dir;
  std::atexit(removeWorkDir);
  copyFile(TAVRIN_TEST_DATA "/small.gra", "small.gra");
  copyFile(TAVRIN_TEST_DATA "/small.lex", "small.lex");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  {
    std::ofstream out("init.ini", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data),
              static_cast<std::streamsize>(size));
  }
  Tavrin app;
  app.initFromFile("init.ini");
  return 0;
}
