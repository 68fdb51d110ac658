/*
 * Turns a Markdown table into a map from folders to the folders they may include from, then holds
 * the quoted includes of source files against it. readIncludeTable gathers problems in errors and
 * reads on instead of stopping, so a caller has to look at errors before relying on the rules.
 * findBreaches works out the including folder and the target folder of an include, and asks
 * refusal to word the reason when the rule does not permit the pair. No state is kept between
 * calls: everything travels through arguments and results.
 */
#include "include_rules.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>

namespace caption::layers {

namespace {

constexpr std::string_view kBegin = "<!-- include-rules:begin -->";
constexpr std::string_view kEnd = "<!-- include-rules:end -->";

std::string trimmed(std::string_view s) {
  const auto notSpace = [](char c) { return c != ' ' && c != '\t' && c != '\r' && c != '\n'; };
  const auto first = std::find_if(s.begin(), s.end(), notSpace);
  // base() of the reverse iterator points one past the last character kept. For blank text first
  // is the end and last the beginning, so the comparison below yields an empty string.
  const auto last = std::find_if(s.rbegin(), s.rend(), notSpace).base();
  return first < last ? std::string(first, last) : std::string();
}

std::string withoutBackticks(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c != '`') out += c;
  // Trimming comes after the backticks are gone, so blanks inside them go too: "` link `" gives
  // "link".
  return trimmed(out);
}

// Empty parts are kept, so n separators give n + 1 parts and empty text gives one empty part. The
// line counts and the cell handling below depend on this.
std::vector<std::string> split(std::string_view s, char sep) {
  std::vector<std::string> parts;
  std::string current;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  parts.push_back(current);
  return parts;
}

std::vector<std::string> linesOf(std::string_view text) { return split(text, '\n'); }

bool isSeparatorRow(const std::vector<std::string>& cells) {
  return std::all_of(cells.begin(), cells.end(), [](const std::string& c) {
    const std::string t = trimmed(c);
    return !t.empty() && t.find_first_not_of("-: ") == std::string::npos;
  });
}

// The empty case also covers a trailing comma: "a, " splits into "a" and a blank item that names
// nothing.
bool meansNone(const std::string& s) { return s.empty() || s == "-" || s == "\u2014" || s == "none"; }

// "text/scroll_send.cpp" -> "text"; a file directly in src/ -> "".
std::string folderOf(std::string_view path) {
  // The first slash decides, so a file in a deeper folder counts as part of the top one:
  // "text/a/b.cpp" gives "text".
  const auto slash = path.find('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

// The quoted name of an `#include "..."` line, or empty.
std::string quotedInclude(std::string_view line) {
  size_t i = 0;
  const auto skipSpace = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  skipSpace();
  if (i >= line.size() || line[i] != '#') return {};
  ++i;
  skipSpace();
  constexpr std::string_view kWord = "include";
  if (line.substr(i, kWord.size()) != kWord) return {};
  i += kWord.size();
  skipSpace();
  // An include in angle brackets ends here, as does a longer word such as include_next, because a
  // quote must follow the word and its blanks.
  if (i >= line.size() || line[i] != '"') return {};
  const auto close = line.find('"', i + 1);
  if (close == std::string_view::npos) return {};
  return std::string(line.substr(i + 1, close - i - 1));
}

// The folder of src/ an include names, or empty when it names none (no folder, or outside src/).
std::string targetFolder(const std::string& file, const std::string& include) {
  if (include.rfind("./", 0) == 0 || include.rfind("../", 0) == 0) {
    const std::filesystem::path dir = std::filesystem::path(file).parent_path();
    const std::string resolved = (dir / include).lexically_normal().generic_string();
    // The path climbs out of src/: "../../x.h" in "text/a.cpp" becomes "../x.h". One level up
    // stays inside, as "../send/steps.h" becomes "send/steps.h".
    if (resolved.rfind("..", 0) == 0) return {};
    return folderOf(resolved);
  }
  return folderOf(include);
}

std::string joined(const std::set<std::string>& names) {
  if (names.empty()) return "no other folder";
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Whether `from` reaches `to` through permitted includes, directly or through others.
bool reaches(const IncludeRules& rules, const std::string& from, const std::string& to) {
  std::set<std::string> seen;
  std::function<bool(const std::string&)> walk = [&](const std::string& f) {
    // A folder already visited is not walked again, which ends the recursion even when the table
    // permits a circle of folders.
    if (!seen.insert(f).second) return false;
    const auto it = rules.find(f);
    if (it == rules.end()) return false;
    for (const std::string& next : it->second)
      if (next == to || walk(next)) return true;
    return false;
  };
  return walk(from);
}

// Needs a row for `from`, since at() throws without one; findBreaches has checked that before it
// calls. The order of the tests picks the wording: with rows text -> link and worker -> text, text
// including worker is upward, and worker including link skips a layer. Two folders that do not
// reach each other are sideways.
std::string refusal(const IncludeRules& rules, const std::string& from, const std::string& to) {
  std::string why = from + " may include from " + joined(rules.at(from)) + ", not " + to;
  if (rules.count(to) == 0) return why + " (" + to + " has no row in the table)";
  if (reaches(rules, to, from)) return why + ": the include runs upward (" + to + " is built on " + from + ")";
  if (reaches(rules, from, to)) return why + ": it skips the layers between (use what they offer)";
  return why + ": the include runs sideways (" + to + " and " + from + " stand beside each other)";
}

}  // namespace

TableResult readIncludeTable(std::string_view markdown) {
  TableResult result;
  bool inside = false;
  bool begun = false;
  bool ended = false;
  int lineNo = 0;
  // Checked after the loop, because a row may permit a folder whose own row comes further down.
  std::vector<std::pair<std::string, int>> permitted;  // each permitted name and its line
  for (const std::string& raw : linesOf(markdown)) {
    ++lineNo;
    const std::string line = trimmed(raw);
    if (line == kBegin) {
      if (begun) result.errors.push_back("line " + std::to_string(lineNo) + ": a second begin marker");
      begun = inside = true;
      continue;
    }
    if (line == kEnd) {
      // An end marker without a begin still sets ended, so the check of begun after the loop
      // reports the missing table as well.
      if (!inside) result.errors.push_back("line " + std::to_string(lineNo) + ": an end marker without a begin");
      inside = false;
      ended = true;
      continue;
    }
    if (!inside || line.empty() || line[0] != '|') continue;
    std::vector<std::string> cells = split(line, '|');
    // A row "| a | b |" splits into "", " a ", " b ", "".
    cells.erase(cells.begin());
    // The closing bar is optional: the last cell is dropped when it is blank, so "| a | b" also
    // gives two cells.
    if (!cells.empty() && trimmed(cells.back()).empty()) cells.pop_back();
    if (isSeparatorRow(cells)) continue;
    if (cells.size() != 2) {
      result.errors.push_back("line " + std::to_string(lineNo) + ": a row needs two cells: " + line);
      continue;
    }
    const std::string folder = withoutBackticks(cells[0]);
    if (folder == "folder") continue;  // the header
    if (folder.empty() || folder.find_first_of(" /,") != std::string::npos) {
      result.errors.push_back("line " + std::to_string(lineNo) + ": not a folder name: " + cells[0]);
      continue;
    }
    if (result.rules.count(folder) != 0) {
      result.errors.push_back("line " + std::to_string(lineNo) + ": " + folder + " has a second row");
      continue;
    }
    // Creates the entry even when the second cell means none. An empty set says "may include from
    // no other folder", while a missing entry says "has no row".
    std::set<std::string>& allowed = result.rules[folder];
    for (const std::string& item : split(cells[1], ',')) {
      const std::string name = withoutBackticks(item);
      if (meansNone(name)) continue;
      allowed.insert(name);
      permitted.emplace_back(name, lineNo);
    }
  }
  if (!begun || !ended) result.errors.push_back("no table between the include-rules begin and end markers");
  // Separate from the check of both markers, because a begin marker after the last end leaves the
  // table open although both were seen.
  if (inside) result.errors.push_back("the include-rules table has no end marker");
  if (begun && ended && result.rules.empty()) result.errors.push_back("the include-rules table has no rows");
  for (const auto& [name, line] : permitted)
    if (result.rules.count(name) == 0)
      result.errors.push_back("line " + std::to_string(line) + ": " + name + " is permitted but has no row");
  return result;
}

std::vector<Breach> findBreaches(const IncludeRules& rules, const std::vector<SourceFile>& files) {
  // Folders that hold files but have no row are included, so that an include of one is refused and
  // not taken for a library's.
  std::set<std::string> known;  // the folders of src/: those of the rules and those files lie in
  for (const auto& [folder, allowed] : rules) known.insert(folder);
  for (const SourceFile& f : files)
    if (const std::string folder = folderOf(f.path); !folder.empty()) known.insert(folder);

  std::vector<Breach> breaches;
  for (const SourceFile& f : files) {
    const std::string from = folderOf(f.path);
    const auto rule = rules.find(from);
    if (rule == rules.end()) {
      breaches.push_back({f.path, 0, {},
                          from.empty() ? std::string("a file directly in src/ belongs to no layer")
                                       : "folder " + from + " has no row in the table"});
      // One breach stands for the whole file; without a rule there is nothing to hold its includes
      // against.
      continue;
    }
    int lineNo = 0;
    for (const std::string& line : linesOf(f.text)) {
      ++lineNo;
      const std::string include = quotedInclude(line);
      if (include.empty()) continue;
      const std::string to = targetFolder(f.path, include);
      // Leaves out includes without a folder, those within the file's own folder and those of
      // folders unknown to src/, such as "gtest/gtest.h".
      if (to.empty() || to == from || known.count(to) == 0) continue;
      if (rule->second.count(to) != 0) continue;
      breaches.push_back({f.path, lineNo, include, refusal(rules, from, to)});
    }
  }
  return breaches;
}

// Looks one way only: a row whose folder is not in the list is no error. The result keeps the
// order of the list.
std::vector<std::string> foldersWithoutRule(const IncludeRules& rules, const std::vector<std::string>& folders) {
  std::vector<std::string> missing;
  for (const std::string& folder : folders)
    if (rules.count(folder) == 0) missing.push_back(folder);
  return missing;
}

std::string describe(const Breach& b) {
  std::ostringstream out;
  out << "src/" << b.file;
  if (b.line > 0) out << ':' << b.line << ": #include \"" << b.include << '"';
  out << ": " << b.rule;
  return out.str();
}

}  // namespace caption::layers
