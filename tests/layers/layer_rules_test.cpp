// The layers of src/ hold: every include between folders is one that the table in
// docs/architecture.md permits, and every folder under src/ has a row there. The checker is
// tried first on made-up tables and files, so that a quiet run over the tree means something.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "include_rules.h"

using namespace caption::layers;

namespace {

// Must be the root that holds both docs/ and src/, as the tests of the tree build their paths from
// it.
const std::filesystem::path kSourceDir = CAPTION_SOURCE_DIR;

// Binary mode keeps the bytes as they are, and the readers cope with a carriage return at the end
// of a line. A document that cannot be opened comes back empty, which readIncludeTable reports as
// a missing table.
std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A small table in the document's own form.
constexpr const char* kTable = R"(Some words before.

<!-- include-rules:begin -->
| folder | may include from |
|---|---|
| `protocol` | — |
| `link` | `protocol` |
| `send` | `protocol`, `link` |
| `text` | `protocol`, `link`, `send` |
| `picture` | `protocol`, `link`, `send` |
| `worker` | `protocol`, `text`, `picture` |
<!-- include-rules:end -->

| `app` | `text` |
)";

IncludeRules tableRules() {
  TableResult t = readIncludeTable(kTable);
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and this function has
  // to return one. The streamed front() is evaluated only on failure, when errors has an element.
  EXPECT_TRUE(t.errors.empty()) << t.errors.front();
  return t.rules;
}

// Short form for failure messages, such as "text/scroll.cpp:4 picture/bitmap.h".
std::vector<std::string> includesOf(const std::vector<Breach>& breaches) {
  std::vector<std::string> out;
  for (const Breach& b : breaches) out.push_back(b.file + ":" + std::to_string(b.line) + " " + b.include);
  return out;
}

}  // namespace

TEST(IncludeTable, ReadsTheRowsBetweenTheMarkersOnly) {
  const TableResult t = readIncludeTable(kTable);
  ASSERT_TRUE(t.errors.empty()) << t.errors.front();
  // `protocol` has to be present with an empty set: its dash gives it a row that permits nothing,
  // which differs from having no row.
  const IncludeRules expected = {
      {"protocol", {}},
      {"link", {"protocol"}},
      {"send", {"protocol", "link"}},
      {"text", {"protocol", "link", "send"}},
      {"picture", {"protocol", "link", "send"}},
      {"worker", {"protocol", "text", "picture"}},
  };
  EXPECT_EQ(t.rules, expected);  // the row after the end marker is not part of it
}

TEST(IncludeTable, RefusesATableItCannotTrust) {
  // The first three texts fail on the frame of the table: no markers at all, a begin without an
  // end, and both markers with no row between them.
  EXPECT_FALSE(readIncludeTable("no markers here\n| `a` | `b` |\n").errors.empty());
  EXPECT_FALSE(readIncludeTable("<!-- include-rules:begin -->\n| `a` | — |\n").errors.empty());
  EXPECT_FALSE(readIncludeTable("<!-- include-rules:begin -->\n<!-- include-rules:end -->\n").errors.empty());
  // A folder twice, a permitted folder without a row of its own, a row of one cell.
  EXPECT_FALSE(readIncludeTable("<!-- include-rules:begin -->\n| `a` | — |\n| `a` | — |\n<!-- include-rules:end -->\n")
                   .errors.empty());
  // The row itself reads well; `b` is found to lack a row only after the last line has been read.
  EXPECT_FALSE(readIncludeTable("<!-- include-rules:begin -->\n| `a` | `b` |\n<!-- include-rules:end -->\n")
                   .errors.empty());
  EXPECT_FALSE(readIncludeTable("<!-- include-rules:begin -->\n| `a` |\n<!-- include-rules:end -->\n").errors.empty());
}

TEST(IncludeChecker, ReportsASidewaysIncludeAndPassesAPermittedOne) {
  const std::vector<SourceFile> files = {
      {"text/scroll.cpp", "#include \"text/scroll.h\"\n"
                          "#include \"send/steps.h\"\n"
                          "#include <QString>\n"
                          "#include \"picture/bitmap.h\"\n"},
      {"picture/bitmap.h", "#pragma once\n#include \"protocol/frames.h\"\n"},
  };
  const std::vector<Breach> found = findBreaches(tableRules(), files);
  ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(includesOf(found));
  EXPECT_EQ(found[0].file, "text/scroll.cpp");
  EXPECT_EQ(found[0].line, 4);
  EXPECT_EQ(found[0].include, "picture/bitmap.h");
  EXPECT_NE(found[0].rule.find("sideways"), std::string::npos) << found[0].rule;
  // rfind with position 0 tests for a prefix, so the list of permitted folders and the reason that
  // follow are left open here.
  EXPECT_EQ(describe(found[0]).rfind("src/text/scroll.cpp:4: #include \"picture/bitmap.h\": text may include from", 0), 0u)
      << describe(found[0]);
}

// The row of send permits link, so link including send runs against the table. The blanks before
// and after the # must not hide the include.
TEST(IncludeChecker, ReportsAnUpwardInclude) {
  const std::vector<Breach> found =
      findBreaches(tableRules(), {{"link/port.cpp", "#include \"protocol/bytes.h\"\n  #  include \"send/steps.h\"\n"}});
  ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(includesOf(found));
  EXPECT_EQ(found[0].line, 2);
  EXPECT_EQ(found[0].include, "send/steps.h");
  EXPECT_NE(found[0].rule.find("upward"), std::string::npos) << found[0].rule;
}

// From text/a.cpp the three resolve to text/a.h, send/steps.h and picture/bitmap.h: the own
// folder, a permitted one and a refused one. The breach keeps the include as written, not as
// resolved.
TEST(IncludeChecker, ResolvesRelativeIncludes) {
  const std::vector<Breach> found = findBreaches(tableRules(), {{"text/a.cpp", "#include \"./a.h\"\n"
                                                                               "#include \"../send/steps.h\"\n"
                                                                               "#include \"../picture/bitmap.h\"\n"}});
  ASSERT_EQ(found.size(), 1u) << ::testing::PrintToString(includesOf(found));
  EXPECT_EQ(found[0].line, 3);
  EXPECT_EQ(found[0].include, "../picture/bitmap.h");
}

TEST(IncludeChecker, LeavesIncludesOutsideTheFoldersAlone) {
  // A generated file beside the source and a library's header that has a folder of its own.
  const std::vector<SourceFile> files = {{"text/a.cpp", "#include \"moc_a.cpp\"\n#include \"gtest/gtest.h\"\n"}};
  // "moc_a.cpp" has no folder, and gtest is neither in the table nor the folder of a given file,
  // so both are passed over.
  EXPECT_TRUE(findBreaches(tableRules(), files).empty());
}

TEST(IncludeChecker, ReportsAFolderWithoutARow) {
  const std::vector<SourceFile> files = {
      {"extra/x.cpp", "#include \"picture/bitmap.h\"\n"},
      {"text/a.cpp", "#include \"extra/x.h\"\n"},
  };
  const std::vector<Breach> found = findBreaches(tableRules(), files);
  ASSERT_EQ(found.size(), 2u) << ::testing::PrintToString(includesOf(found));
  EXPECT_EQ(found[0].file, "extra/x.cpp");
  EXPECT_EQ(found[0].line, 0);
  EXPECT_EQ(found[1].file, "text/a.cpp");
  EXPECT_EQ(found[1].include, "extra/x.h");

  EXPECT_EQ(foldersWithoutRule(tableRules(), {"text", "extra", "link"}), std::vector<std::string>{"extra"});
  // A row for a folder not written yet is fine.
  EXPECT_TRUE(foldersWithoutRule(tableRules(), {"protocol", "link"}).empty());
}

// The tree itself.

class SourceTree : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tree is not checked against a
  // table with errors. All errors are listed before the assertion stops, so they can be mended in
  // one go.
  void SetUp() override {
    const TableResult t = readIncludeTable(readAll(kSourceDir / "docs" / "architecture.md"));
    for (const std::string& e : t.errors) ADD_FAILURE() << "docs/architecture.md: " << e;
    ASSERT_TRUE(t.errors.empty());
    rules = t.rules;
    // The directory iterators in the tests throw when the path does not exist; this gives a plain
    // failure first.
    ASSERT_TRUE(std::filesystem::is_directory(kSourceDir / "src")) << kSourceDir;
  }

  IncludeRules rules;
};

// Looks at the direct subfolders alone, since a deeper folder falls under the row of its top
// folder.
TEST_F(SourceTree, EveryFolderUnderSrcHasARow) {
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(kSourceDir / "src"))
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  // Without a folder the loop below would pass with nothing checked.
  ASSERT_FALSE(folders.empty());
  // Directory iteration has no fixed order; sorting keeps the failures in the same order on every
  // run.
  std::sort(folders.begin(), folders.end());
  for (const std::string& f : foldersWithoutRule(rules, folders))
    ADD_FAILURE() << "src/" << f << " has no row in the include table of docs/architecture.md";
}

TEST_F(SourceTree, EveryIncludeFollowsTheTable) {
  const std::filesystem::path src = kSourceDir / "src";
  std::vector<SourceFile> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    // The path must be relative to src/ and use forward slashes, because the checker takes the
    // text before the first '/' as the folder.
    files.push_back({entry.path().lexically_relative(src).generic_string(), readAll(entry.path())});
  }
  // Guards against a quiet pass when the walk finds no source, as findBreaches returns nothing for
  // an empty list.
  ASSERT_FALSE(files.empty());
  std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
  for (const Breach& b : findBreaches(rules, files)) ADD_FAILURE() << describe(b);
}
