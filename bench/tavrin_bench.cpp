// The benchmark: generates its inputs (fixed seed) into a scratch
// directory and measures, in one run, batch generation (plain and fork
// mode), loading, peak memory and the server (throughput under 8 clients
// and the wait of a single client), each next to a floor that does the
// same work minus the generation.
//
//   tavrin_bench [--count N] [--requests N] [--small] [--keep DIR]
//                [--tavrin PROGRAM]
//
// --count: f-structures in the base batch file (default 20000); the
// scaling runs read twice as many, and as many of twice the size.
// --requests: server requests per server measured (default 2000).
// --small: --count 1000 --requests 400.
// --keep: write the inputs into DIR and leave them there.
// --tavrin: the program measured by the whole-program and server figures
// (default: the tavrin built with the benchmark), so that another build
// can be measured against the same floors.
//
// Batch, loading and whole-program figures are processor time (user and
// system, from getrusage), so that other work on the machine disturbs them
// little; batch, loading and whole-program figures are the best of three
// runs. The
// server figures are wall-clock time. The load average is printed with
// the results.
//
// The f-structure reader writes a line on standard output for every
// f-structure it reads. During every batch run standard output (file
// descriptor 1) is pointed at /dev/null with dup2 and restored
// afterwards, so the reader's writes cost what they cost when the program
// runs with its output redirected, and no terminal is involved. The
// programs started by the benchmark get /dev/null as standard output too.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/tavrin.h"
#include "bench/inputs.h"

namespace {

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// The processor time (user and system) this process has used so far.
double cpuNow() {
  struct rusage ru;
  getrusage(RUSAGE_SELF, &ru);
  return seconds(ru.ru_utime) + seconds(ru.ru_stime);
}

// ---------------------------------------------------------------------------
// Files

std::string dir;

std::string inDir(const std::string& name) { return dir + "/" + name; }

void writeFile(const std::string& name, const std::string& text) {
  std::ofstream out(inDir(name).c_str(), std::ios::binary);
  out << text;
  if (!out) {
    std::cerr << "cannot write " << inDir(name) << std::endl;
    std::exit(1);
  }
}

std::size_t fileSize(const std::string& name) {
  struct stat st;
  if (stat(inDir(name).c_str(), &st) != 0) return 0;
  return static_cast<std::size_t>(st.st_size);
}

void writeFStructures(const std::string& name,
                      const std::vector<std::string>& fs) {
  std::string text;
  for (const std::string& f : fs) text += f + "\n";
  writeFile(name, text);
}

// FNV-1a over the sentences, each followed by a line break: equal sums,
// equal output.
std::uint64_t checksum(const std::vector<std::string>& sentences) {
  std::uint64_t h = 1469598103934665603ULL;
  for (const std::string& s : sentences) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    h = (h ^ '\n') * 1099511628211ULL;
  }
  return h;
}

std::vector<std::string> readLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path.c_str());
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// ---------------------------------------------------------------------------
// Standard output to /dev/null for the duration of a scope.

class Silence {
 public:
  Silence() {
    std::cout.flush();
    std::fflush(stdout);
    saved = dup(1);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
  }
  ~Silence() {
    std::cout.flush();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
  }
  Silence(const Silence&) = delete;
  Silence& operator=(const Silence&) = delete;

 private:
  int saved;
};

// ---------------------------------------------------------------------------
// Child processes

// Starts the program with the arguments, standard output and error to
// /dev/null.
pid_t spawn(const std::vector<std::string>& args) {
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    std::exit(1);
  }
  if (pid == 0) {
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

struct ChildRun {
  double seconds = 0;  // processor time, user and system
  long maxRssKiB = 0;
  int status = 0;
};

// A program's peak memory (ru_maxrss) counts what its process held before
// it executed the program: a child forked from this process would report
// at least this process's size. The measured programs are therefore
// started by a launcher forked at start-up, while this process is small.
// It reads an argument list from a pipe, runs the program, and answers
// with its time, peak memory and exit status.
struct Launcher {
  pid_t pid = -1;
  int commands = -1;
  int results = -1;
};

bool readAll(int fd, void* data, std::size_t n) {
  char* p = static_cast<char*>(data);
  while (n > 0) {
    ssize_t r = read(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool writeAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    ssize_t r = write(fd, p, n);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

Launcher startLauncher() {
  int cmd[2], res[2];
  if (pipe(cmd) != 0 || pipe(res) != 0) {
    perror("pipe");
    std::exit(1);
  }
  std::cout.flush();
  std::fflush(stdout);
  Launcher l;
  l.pid = fork();
  if (l.pid < 0) {
    perror("fork");
    std::exit(1);
  }
  if (l.pid > 0) {
    close(cmd[0]);
    close(res[1]);
    l.commands = cmd[1];
    l.results = res[0];
    return l;
  }
  close(cmd[1]);
  close(res[0]);
  for (;;) {
    std::uint32_t argc = 0;
    if (!readAll(cmd[0], &argc, sizeof argc) || argc == 0) _exit(0);
    std::vector<std::string> args(argc);
    for (std::string& a : args) {
      std::uint32_t len = 0;
      if (!readAll(cmd[0], &len, sizeof len)) _exit(1);
      a.resize(len);
      if (len > 0 && !readAll(cmd[0], &a[0], len)) _exit(1);
    }
    ChildRun r;
    pid_t pid = spawn(args);
    struct rusage ru;
    std::memset(&ru, 0, sizeof ru);
    wait4(pid, &r.status, 0, &ru);
    r.seconds = seconds(ru.ru_utime) + seconds(ru.ru_stime);
    r.maxRssKiB = ru.ru_maxrss;
    if (!writeAll(res[1], &r, sizeof r)) _exit(1);
  }
}

ChildRun runChild(Launcher& l, const std::vector<std::string>& args) {
  std::uint32_t argc = static_cast<std::uint32_t>(args.size());
  bool ok = writeAll(l.commands, &argc, sizeof argc);
  for (const std::string& a : args) {
    std::uint32_t len = static_cast<std::uint32_t>(a.size());
    ok = ok && writeAll(l.commands, &len, sizeof len) &&
         writeAll(l.commands, a.data(), a.size());
  }
  ChildRun r;
  if (!ok || !readAll(l.results, &r, sizeof r)) {
    std::cerr << "the launcher failed" << std::endl;
    r.status = -1;
  }
  return r;
}

// The program run three times: its least processor time, its largest
// peak memory, and the first failing status if any.
ChildRun bestRun(Launcher& l, const std::vector<std::string>& args) {
  ChildRun best = runChild(l, args);
  for (int run = 1; run < 3; ++run) {
    ChildRun r = runChild(l, args);
    if (r.seconds < best.seconds) best.seconds = r.seconds;
    if (r.maxRssKiB > best.maxRssKiB) best.maxRssKiB = r.maxRssKiB;
    if (best.status == 0) best.status = r.status;
  }
  return best;
}

void stopLauncher(Launcher& l) {
  std::uint32_t zero = 0;
  writeAll(l.commands, &zero, sizeof zero);
  close(l.commands);
  close(l.results);
  waitpid(l.pid, nullptr, 0);
}

// ---------------------------------------------------------------------------
// The floor server: fork per connection, read one line, answer a fixed
// reply. Started before anything is loaded, so that its forks copy a
// small process.

int listenLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0 ||
      listen(fd, 64) < 0) {
    perror("floor server");
    std::exit(1);
  }
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

pid_t startFloorServer(int& port) {
  int fd = listenLoopback(port);
  std::cout.flush();
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid < 0) {
    perror("fork");
    std::exit(1);
  }
  if (pid > 0) {
    close(fd);
    return pid;
  }
  signal(SIGCHLD, SIG_IGN);  // children are reaped by the system
  for (;;) {
    int c = accept(fd, nullptr, nullptr);
    if (c < 0) continue;
    pid_t p = fork();
    if (p == 0) {
      close(fd);
      char buf[4096];
      for (;;) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0 || std::memchr(buf, '\n', static_cast<std::size_t>(n)))
          break;
      }
      static const char reply[] = "res\tfloor\n";
      ssize_t ignored = send(c, reply, sizeof reply - 1, MSG_NOSIGNAL);
      (void)ignored;
      close(c);
      _exit(0);
    }
    close(c);
  }
}

// A port nothing listens on right now.
int freePort() {
  int port = 0;
  int fd = listenLoopback(port);
  close(fd);
  return port;
}

int connectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a;
  std::memset(&a, 0, sizeof a);
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// One request on its own connection; the reply is read until the server
// closes. Empty when the connection failed.
std::string request(int port, const std::string& text) {
  int fd = connectLoopback(port);
  if (fd < 0) return std::string();
  std::size_t sent = 0;
  while (sent < text.size()) {
    ssize_t n = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  std::string reply;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    reply.append(buf, static_cast<std::size_t>(n));
  }
  close(fd);
  return reply;
}

struct ServerRun {
  double seconds = 0;
  unsigned answered = 0;   // a res or err reply
  unsigned sentences = 0;  // a res reply
};

// `clients` threads share the requests; each sends one at a time.
ServerRun loadServer(int port, const std::vector<std::string>& requests,
                     unsigned clients) {
  std::atomic<unsigned> nextIndex(0), answered(0), sentences(0);
  Clock::time_point t0 = Clock::now();
  std::vector<std::thread> threads;
  for (unsigned c = 0; c < clients; ++c) {
    threads.emplace_back([&] {
      for (;;) {
        unsigned i = nextIndex++;
        if (i >= requests.size()) return;
        std::string reply = request(port, requests[i]);
        if (reply.compare(0, 4, "res\t") == 0) {
          ++answered;
          ++sentences;
        } else if (reply.compare(0, 4, "err\t") == 0) {
          ++answered;
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  ServerRun r;
  r.seconds = secondsSince(t0);
  r.answered = answered;
  r.sentences = sentences;
  return r;
}

// The median time one client waits for a reply when it sends `count`
// requests one after another, in milliseconds.
double medianLatency(int port, const std::vector<std::string>& requests,
                     unsigned count) {
  std::vector<double> times;
  for (unsigned i = 0; i < count && !requests.empty(); ++i) {
    Clock::time_point t0 = Clock::now();
    request(port, requests[i % requests.size()]);
    times.push_back(secondsSince(t0) * 1e3);
  }
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

bool waitForServer(int port, double limitSeconds) {
  Clock::time_point t0 = Clock::now();
  while (secondsSince(t0) < limitSeconds) {
    int fd = connectLoopback(port);
    if (fd >= 0) {
      close(fd);  // no request: the server closes without a reply
      return true;
    }
    usleep(20000);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Batch runs in this process, through Tavrin::generateFromFStructureFile.

struct BatchRun {
  double seconds = 0;  // processor time, user and system
  std::size_t sentences = 0;
  std::uint64_t sum = 0;
};

// Best of three runs, so that other work on a shared machine disturbs the
// figure little; every run must give the same sentences (else the sum
// reported is 0).
BatchRun batch(Tavrin& app, const std::string& file, const char* mode) {
  BatchRun r;
  app.mode = mode;
  for (int run = 0; run < 3; ++run) {
    std::vector<std::string> out;
    double seconds = 0;
    {
      Silence quiet;
      double t0 = cpuNow();
      app.generateFromFStructureFile(inDir(file), out, "off");
      seconds = cpuNow() - t0;
    }
    std::uint64_t sum = checksum(out);
    if (run == 0) {
      r.seconds = seconds;
      r.sentences = out.size();
      r.sum = sum;
    } else {
      if (seconds < r.seconds) r.seconds = seconds;
      if (sum != r.sum || out.size() != r.sentences) r.sum = 0;
    }
  }
  return r;
}

// ---------------------------------------------------------------------------
// Loading: each file into a fresh application, best of three; the floor
// reads the same bytes through an input file stream.

double bestOf3(const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < 3; ++i) {
    double t0 = cpuNow();
    f();
    double s = cpuNow() - t0;
    if (s < best) best = s;
  }
  return best;
}

double readBytes(const std::string& name) {
  return bestOf3([&] {
    std::ifstream in(inDir(name).c_str());
    std::istreambuf_iterator<char> it(in), end;
    volatile std::size_t n = 0;
    for (; it != end; ++it) n = n + 1;
  });
}

// ---------------------------------------------------------------------------
// Report

void row(const std::string& what, double figure, double floor,
         const char* unit, int precision = 1) {
  std::cout << "  " << std::left << std::setw(38) << what << std::right
            << std::fixed << std::setprecision(precision) << std::setw(12)
            << figure << std::setw(12) << floor << "  " << std::setw(9)
            << std::setprecision(2) << (floor > 0 ? figure / floor : 0.0)
            << "  " << unit << "\n";
}

// The one-minute load average of the machine.
std::string loadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string first;
  in >> first;
  return first.empty() ? "unknown" : first;
}

void usage() {
  std::cout << "usage: tavrin_bench [--count N] [--requests N] [--small] "
               "[--keep DIR] [--tavrin PROGRAM]\n";
}

}  // namespace

int main(int argc, char** argv) {
  unsigned count = 20000;
  unsigned requests = 2000;
  std::string keep;
  std::string program = TAVRIN_BINARY;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool hasNext = i + 1 < argc;
    if (a == "--count" && hasNext) {
      count = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--requests" && hasNext) {
      requests = static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10));
    } else if (a == "--small") {
      count = 1000;
      requests = 400;
    } else if (a == "--keep" && hasNext) {
      keep = argv[++i];
    } else if (a == "--tavrin" && hasNext) {
      program = argv[++i];
    } else {
      usage();
      return a == "-h" || a == "--help" ? 0 : 2;
    }
  }
  if (count == 0) count = 1;
  if (requests > 100000) requests = 100000;  // bounded traffic

  int floorPort = 0;
  pid_t floorServer = startFloorServer(floorPort);
  Launcher launcher = startLauncher();

  if (keep.empty()) {
    char tmpl[] = "/tmp/tavrin-bench-XXXXXX";
    if (!mkdtemp(tmpl)) {
      perror("mkdtemp");
      return 1;
    }
    dir = tmpl;
  } else {
    dir = keep;
    mkdir(dir.c_str(), 0777);
  }

  // ---- inputs
  const Bench::Sizes sizes;
  const std::uint64_t seed = 20240611;
  writeFile("bench.gra", Bench::grammarText(sizes));
  writeFile("floor.gra", Bench::floorGrammarText());
  writeFile("eng.lex", Bench::mainLexiconText(sizes));
  writeFile("aux.lex", Bench::auxLexiconText(sizes));
  writeFile("bench.ini",
            "genlang AUX\nloadlex " + inDir("aux") + "\ngenlang ENG\nloadlex " +
                inDir("eng") + "\nload " + inDir("bench") + "\n");
  // The floor loads the same lexicons: it differs only in the grammar.
  writeFile("bench-plain.ini",
            "genlang AUX\nloadlex " + inDir("aux") + "\ngenlang ENG\nloadlex " +
                inDir("eng") + "\nload " + inDir("bench") + "\nmode plain\n");
  writeFile("floor.ini",
            "genlang AUX\nloadlex " + inDir("aux") + "\ngenlang ENG\nloadlex " +
                inDir("eng") + "\nload " + inDir("floor") + "\n");
  // The doubled count repeats the base file and adds as many again; the
  // doubled size has four clauses per f-structure instead of two.
  std::vector<std::string> base = Bench::fstructures(sizes, 2 * count, 2, seed);
  writeFStructures("fs-2n.fs", base);
  base.resize(count);
  writeFStructures("fs-n.fs", base);
  writeFStructures("fs-big.fs", Bench::fstructures(sizes, count, 4, seed + 1));

  std::cout << "Tavrin benchmark: inputs in " << dir << "; load average "
            << loadAverage() << "\n";

  // ---- loading
  double lexSeconds = bestOf3([&] {
    Tavrin app;
    Silence quiet;
    app.loadLexiconFile(inDir("eng.lex"), UKernel::Symbol("ENG"));
    app.loadLexiconFile(inDir("aux.lex"), UKernel::Symbol("AUX"));
  });
  double graSeconds = bestOf3([&] {
    Tavrin app;
    Silence quiet;
    app.loadGrammarFile(inDir("bench.gra"));
  });
  double lexBytes = static_cast<double>(fileSize("eng.lex") + fileSize("aux.lex"));
  double graBytes = static_cast<double>(fileSize("bench.gra"));
  double lexFloor = readBytes("eng.lex") + readBytes("aux.lex");
  double graFloor = readBytes("bench.gra");
  double fsBytes = static_cast<double>(fileSize("fs-n.fs"));
  double fsFloor = readBytes("fs-n.fs");

  // ---- the applications
  Tavrin app;
  Tavrin floorApp;
  {
    Silence quiet;
    app.initFromFile(inDir("bench.ini"));
    floorApp.initFromFile(inDir("floor.ini"));
  }
  std::size_t rules = app.grammar->rules.size();
  int entries = 0;
  for (const UKernel::Lexicon& l : app.lexicons.getRegistered())
    entries += l.getCount();

  std::cout << "  grammar: " << rules << " rules, " << std::fixed
            << std::setprecision(1) << graBytes / 1024 << " KiB; lexicons: "
            << entries << " entries, " << lexBytes / 1024
            << " KiB; f-structures: " << count << " of 2 clauses, "
            << fileSize("fs-n.fs") / 1024 << " KiB\n\n";

  // ---- batch
  BatchRun plain = batch(app, "fs-n.fs", "plain");
  BatchRun fork = batch(app, "fs-n.fs", "fork");
  BatchRun floorRun = batch(floorApp, "fs-n.fs", "fork");
  BatchRun plain2 = batch(app, "fs-2n.fs", "plain");
  BatchRun floor2 = batch(floorApp, "fs-2n.fs", "fork");
  BatchRun plainBig = batch(app, "fs-big.fs", "plain");
  BatchRun floorBig = batch(floorApp, "fs-big.fs", "fork");

  // ---- the program itself: batch mode, for its peak memory
  const std::string out = inDir("out.txt");
  ChildRun prog = bestRun(launcher, {program, "-f", inDir("bench.ini"), "-if",
                            inDir("fs-n.fs"), "-of", out});
  std::uint64_t progSum = checksum(readLines(out));
  ChildRun progPlain = bestRun(launcher, {program, "-f", inDir("bench-plain.ini"),
                                 "-if", inDir("fs-n.fs"), "-of", inDir("plain.txt")});
  std::uint64_t progPlainSum = checksum(readLines(inDir("plain.txt")));
  ChildRun progFloor = bestRun(launcher, {program, "-f", inDir("floor.ini"), "-if",
                                 inDir("fs-n.fs"), "-of", inDir("floor.txt")});

  // ---- the server
  std::vector<std::string> reqs;
  for (unsigned i = 0; i < requests; ++i)
    reqs.push_back("genf\t" + base[i % base.size()] + "\n");
  int port = freePort();
  pid_t server = spawn({program, "-f", inDir("bench.ini"), "-sp",
                        std::to_string(port)});
  ServerRun srv;
  bool serverUp = waitForServer(port, 60);
  double latency = 0;
  const unsigned latencyCount = std::max(50u, requests / 10);
  if (serverUp) {
    srv = loadServer(port, reqs, 8);
    latency = medianLatency(port, reqs, latencyCount);
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  ServerRun srvFloor = loadServer(floorPort, reqs, 8);
  double floorLatency = medianLatency(floorPort, reqs, latencyCount);
  kill(floorServer, SIGTERM);
  waitpid(floorServer, nullptr, 0);

  stopLauncher(launcher);
  struct rusage self;
  getrusage(RUSAGE_SELF, &self);

  // ---- report
  const double n = count;
  std::cout << "  (processor time, except the server: wall-clock; load average "
            << loadAverage() << ")\n";
  std::cout << "  " << std::left << std::setw(38) << "figure" << std::right
            << std::setw(12) << "value" << std::setw(12) << "floor"
            << std::setw(11) << "ratio" << "\n";
  row("batch plain, f-structures/s", n / plain.seconds, n / floorRun.seconds,
      "fs/s");
  row("batch fork, f-structures/s", n / fork.seconds, n / floorRun.seconds,
      "fs/s");
  row("batch plain, us per f-structure", plain.seconds / n * 1e6,
      floorRun.seconds / n * 1e6, "us");
  row("batch fork, us per f-structure", fork.seconds / n * 1e6,
      floorRun.seconds / n * 1e6, "us");
  row("tavrin -if/-of, us per f-structure", prog.seconds / n * 1e6,
      progFloor.seconds / n * 1e6, "us (fork mode; start-up and loading included)");
  row("tavrin -if/-of plain, us per fs", progPlain.seconds / n * 1e6,
      progFloor.seconds / n * 1e6, "us (plain mode; start-up and loading included)");
  row("tavrin -if/-of, peak memory", prog.maxRssKiB / 1024.0,
      progFloor.maxRssKiB / 1024.0, "MiB (ru_maxrss)");
  row("lexicon load, ms per MiB", lexSeconds * 1e3 / (lexBytes / 1048576),
      lexFloor * 1e3 / (lexBytes / 1048576), "ms/MiB (floor: read bytes)");
  row("grammar load, ms per MiB", graSeconds * 1e3 / (graBytes / 1048576),
      graFloor * 1e3 / (graBytes / 1048576), "ms/MiB (floor: read bytes)");
  row("f-structure reading, ms per MiB", floorRun.seconds * 1e3 / (fsBytes / 1048576),
      fsFloor * 1e3 / (fsBytes / 1048576), "ms/MiB (the batch floor; floor: read bytes)");
  row("server, requests/s (8 clients)",
      srv.seconds > 0 ? requests / srv.seconds : 0,
      srvFloor.seconds > 0 ? requests / srvFloor.seconds : 0,
      "req/s (floor: fork, read a line, fixed reply)");
  row("server, one client, median ms", latency, floorLatency,
      "ms per request, one at a time", 3);
  std::cout << "\n  scaling (plain mode; floor in brackets):\n"
            << std::setprecision(2) << "    twice the f-structures:  x"
            << plain2.seconds / plain.seconds << " time  (x"
            << floor2.seconds / floorRun.seconds << ")\n"
            << "    twice their size:        x"
            << plainBig.seconds / plain.seconds << " time  (x"
            << floorBig.seconds / floorRun.seconds << "), input x"
            << static_cast<double>(fileSize("fs-big.fs")) /
                   static_cast<double>(fileSize("fs-n.fs"))
            << " bytes\n";
  std::cout << "\n  generated: plain " << plain.sentences << ", fork "
            << fork.sentences << " of " << count << "; floor "
            << floorRun.sentences << "\n"
            << "  output checksums: plain " << std::hex << plain.sum
            << ", fork " << fork.sum << ", twice " << plain2.sum << ", big "
            << plainBig.sum << std::dec << "\n"
            << "  tavrin program output "
            << (progSum == fork.sum && WIFEXITED(prog.status) &&
                        WEXITSTATUS(prog.status) == 0
                    ? "matches"
                    : "DIFFERS FROM")
            << " the fork run; in plain mode "
            << (progPlainSum == plain.sum && WIFEXITED(progPlain.status) &&
                        WEXITSTATUS(progPlain.status) == 0
                    ? "matches"
                    : "DIFFERS FROM")
            << " the plain run\n"
            << "  server: " << (serverUp ? "" : "DID NOT START; ")
            << srv.answered << " of " << requests << " answered ("
            << srv.sentences << " sentences); floor " << srvFloor.answered
            << " answered\n"
            << "  benchmark process peak memory: " << std::setprecision(1)
            << self.ru_maxrss / 1024.0 << " MiB\n";

  if (keep.empty()) {
    for (const char* f : {"bench.gra", "floor.gra", "eng.lex", "aux.lex",
                          "bench.ini", "bench-plain.ini", "floor.ini", "fs-n.fs",
                          "fs-2n.fs", "fs-big.fs", "out.txt", "plain.txt",
                          "floor.txt"})
      unlink(inDir(f).c_str());
    rmdir(dir.c_str());
  }
  bool ok = serverUp && progSum == fork.sum && progPlainSum == plain.sum &&
            srv.answered == requests &&
            srvFloor.answered == requests;
  return ok ? 0 : 1;
}
