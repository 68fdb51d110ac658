#pragma once
// The include rules of src/: which folders each folder may include from, read from the table in
// docs/architecture.md, and the check of source files against them. Everything here works on
// text in memory, so the check can be tried on made-up tables and files as well as on the tree.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace caption::layers {

// Folder name -> the other folders it may include from.
using IncludeRules = std::map<std::string, std::set<std::string>>;

struct TableResult {
  IncludeRules rules;
  std::vector<std::string> errors;  // empty when the table was read whole
};

// Reads the rows between the `<!-- include-rules:begin -->` and `<!-- include-rules:end -->`
// lines of the document: `| folder | a, b, c |`, with "—" (or "-") for none. Backticks are
// dropped. Missing markers, a row without two cells, a folder given twice, and a permitted folder
// that has no row of its own are errors.
TableResult readIncludeTable(std::string_view markdown);

// One source file, its path relative to src/ ("text/scroll_send.cpp").
struct SourceFile {
  std::string path;
  std::string text;
};

// An include the rules do not allow, or a file in a folder that has no rule.
struct Breach {
  std::string file;     // relative to src/
  int line = 0;         // from 1; 0 when the breach is the file's folder
  std::string include;  // as written between the quotes
  std::string rule;     // why it is refused
};

// Every `#include "..."` of the files whose target lies in another folder of src/ (a folder of
// the rules, or one that some given file lies in) and is not permitted to the including file's
// folder. Includes without a folder ("moc_x.cpp") and those of libraries outside src/ are not
// checked; "./" and "../" are resolved against the including file. A file outside every folder
// of the rules is reported once, with line 0.
std::vector<Breach> findBreaches(const IncludeRules& rules, const std::vector<SourceFile>& files);

// The folders that have no row in the rules.
std::vector<std::string> foldersWithoutRule(const IncludeRules& rules, const std::vector<std::string>& folders);

// "src/tools/x.cpp:9: #include "app/y.h": ..." for a failure message.
std::string describe(const Breach& b);

}  // namespace caption::layers
