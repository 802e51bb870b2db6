#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include <string>
#include <vector>

#include "toolbox/exception.h"
#include "toolbox/textSet.h"
#include "toolbox/tokenDict.h"
#include "toolbox/vFile.h"

using namespace Toolbox;

namespace {

std::string tempPath(const char* name) {
  return std::string(::testing::TempDir()) + name + std::to_string(getpid());
}

void writeRaw(const std::string& path, const std::string& bytes) {
  std::ofstream out(path.c_str(), std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string le32(std::int32_t v) { return std::string(reinterpret_cast<char*>(&v), 4); }

}  // namespace

TEST(VFile, OpenErrorsLeaveTheFileClosed) {
  VFile f;
  try {
    f.open("/nonexistent/dir/file.bin", 0);
    FAIL() << "no exception";
  } catch (const VFileOpenError& e) {
    EXPECT_EQ(e.message,
              "Cannot open the file /nonexistent/dir/file.bin for reading.");
  }
  EXPECT_EQ(f.getMode(), -1);
  try {
    f.open("/nonexistent/dir/file.bin", 1);
    FAIL() << "no exception";
  } catch (const VFileOpenError& e) {
    EXPECT_EQ(e.message,
              "Cannot open the file /nonexistent/dir/file.bin for writing.");
  }
  // Any other mode stays closed.
  f.open(tempPath("vf_mode"), 7);
  EXPECT_EQ(f.getMode(), -1);
  EXPECT_FALSE(f.isOpen());
  // Reads and writes on a closed file do nothing.
  std::int32_t v = 5;
  EXPECT_FALSE(_VFHelper<std::int32_t>::read(v, f));
  EXPECT_FALSE(_VFHelper<std::int32_t>::write(v, f));
}

// Texts that begin alike, differ only after their eighth byte, are
// prefixes of one another, or hold NUL and high bytes are all told apart.
TEST(TokenDict, TextsThatBeginAlike) {
  const std::vector<std::string> texts = {
      "NOUN1", "NOUN10", "NOUN1S", "noun1", "ABCDEFGH", "ABCDEFGHI",
      "ABCDEFGHJ", "ABCDEFG", "ABCDEFG" + std::string(1, '\0'),
      std::string("A\0B", 3), std::string("A\0", 2), "A", "\xff\xfe",
      "\xff", "", "ABCDEFGH" + std::string(1, '\0') + "X"};
  TokenDict<std::string> d;
  for (std::size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(d.addToken(texts[i]), static_cast<int>(i)) << i;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(d.addToken(texts[i]), static_cast<int>(i)) << i;
    EXPECT_EQ(d.text(static_cast<int>(i)), texts[i]) << i;
  }
  EXPECT_EQ(d.size(), static_cast<int>(texts.size()));
}

// A text stays where it was stored while many more are added: references
// from text() are held across interning (a symbol's read() text, say).
TEST(TokenDict, TextsStayWhereTheyAre) {
  TokenDict<std::string> d;
  std::vector<const std::string*> held;
  for (int i = 0; i < 20000; ++i) {
    const int id = d.addToken("TEXT-" + std::to_string(i));
    if (i % 997 == 0) held.push_back(&d.text(id));
  }
  for (std::size_t k = 0; k < held.size(); ++k) {
    const int id = static_cast<int>(k) * 997;
    EXPECT_EQ(&d.text(id), held[k]) << id;
    EXPECT_EQ(*held[k], "TEXT-" + std::to_string(id));
  }
}

// A set emptied and filled again knows only its new texts, after a small
// filling as after one large enough to be dropped whole.
TEST(TextSet, FilledAgainAfterEmptying) {
  for (std::size_t size : {3u, 5000u}) {
    TextSet set;
    for (std::size_t i = 0; i < size; ++i)
      EXPECT_TRUE(set.insert("A " + std::to_string(i) + " ")) << i;
    EXPECT_FALSE(set.insert("A 0 "));
    EXPECT_FALSE(set.insert("A " + std::to_string(size - 1) + " "));
    EXPECT_EQ(set.size(), size);
    set.clear();
    EXPECT_EQ(set.size(), 0u);
    EXPECT_FALSE(set.contains("A 0 "));
    EXPECT_TRUE(set.insert("B "));
    EXPECT_TRUE(set.insert("A 0 "));
    EXPECT_FALSE(set.insert("B "));
    EXPECT_TRUE(set.insert(std::string("A\0", 2)));
    EXPECT_TRUE(set.insert(""));
    EXPECT_FALSE(set.insert(""));
    EXPECT_EQ(set.size(), 4u);
  }
}

TEST(TokenDictFile, WriteAndReadBack) {
  std::string path = tempPath("dict");
  TokenDict<std::string> d;
  d.addToken("alpha");
  d.addToken("");
  d.addToken("with blank");
  EXPECT_EQ(d.addToken("alpha"), 0);
  {
    VFile f;
    f.open(path, 1);
    d.writeToVFile(f);
    // Opening an open file reopens it.
    f.open(path + "b", 1);
    EXPECT_EQ(f.getMode(), 1);
  }
  TokenDict<std::string> r;
  r.addToken("stale");
  VFile f;
  f.open(path, 0);
  r.readFromVFile(f);
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r.text(0), "alpha");
  EXPECT_EQ(r.text(1), "");
  EXPECT_EQ(r.text(2), "with blank");
  EXPECT_EQ(r.addToken("alpha"), 0);
  EXPECT_EQ(r.addToken("new"), 3);
  std::remove(path.c_str());
  std::remove((path + "b").c_str());
}

TEST(TokenDictFile, DamagedFilesStopTheReadCleanly) {
  struct Case {
    const char* name;
    std::string bytes;
    int expectedSize;
  } cases[] = {
      {"empty count", le32(0), 0},
      {"no count", "", 0},
      {"negative count", le32(-3), 0},
      {"huge count", le32(0x7fffffff), 0},
      {"negative length", le32(2) + le32(1) + "a" + le32(-1), 1},
      {"length past end", le32(2) + le32(1) + "a" + le32(1000) + "xy", 1},
      {"truncated text", le32(1) + le32(5) + "ab", 0},
      {"duplicate text", le32(3) + le32(1) + "a" + le32(1) + "b" + le32(1) + "a", 3},
      {"embedded nul", le32(1) + le32(3) + std::string("a\0b", 3), 1},
  };
  for (const Case& c : cases) {
    std::string path = tempPath("damaged");
    writeRaw(path, c.bytes);
    TokenDict<std::string> r;
    VFile f;
    f.open(path, 0);
    r.readFromVFile(f);
    EXPECT_EQ(r.size(), c.expectedSize) << c.name;
    std::remove(path.c_str());
  }
  // A text read twice keeps its first id in the index; every id has a text.
  std::string path = tempPath("dup");
  writeRaw(path, le32(3) + le32(1) + "a" + le32(1) + "b" + le32(1) + "a");
  TokenDict<std::string> r;
  VFile f;
  f.open(path, 0);
  r.readFromVFile(f);
  EXPECT_EQ(r.text(2), "a");
  EXPECT_EQ(r.addToken("a"), 0);
  std::remove(path.c_str());
}
