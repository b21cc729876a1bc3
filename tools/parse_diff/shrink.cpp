#include "tools/parse_diff/shrink.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "tools/parse_diff/mutate.h"

namespace cm::parse_diff {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// `text` without bytes [from, to); a space in their place when the bytes on
// both sides would otherwise touch.
std::string cut(const std::string& text, uint32_t from, uint32_t to) {
  bool touch = from > 0 && to < text.size() && !is_space(text[from - 1]) && !is_space(text[to]);
  return text.substr(0, from) + (touch ? " " : "") + text.substr(to);
}

// The pieces of a text that does not lex: its lines.
std::vector<Piece> lines_of(const std::string& text) {
  std::vector<Piece> out;
  uint32_t begin = 0;
  while (begin < text.size()) {
    size_t nl = text.find('\n', begin);
    uint32_t end = nl == std::string::npos ? static_cast<uint32_t>(text.size())
                                           : static_cast<uint32_t>(nl + 1);
    Piece p;
    p.begin = begin;
    p.end = end;
    out.push_back(p);
    begin = end;
  }
  return out;
}

// The candidates one step smaller than `text`, largest cuts first: for
// every list of sibling trees (the top level, then each group's content)
// and every run length n/1, n/2, ..., 1, each run taken out; then each
// group's delimiters taken out.
std::vector<std::string> candidates_of(const std::string& text, Edition edition) {
  std::optional<std::vector<Piece>> lexed = pieces_of(text, edition);
  std::vector<Piece> pieces = lexed ? std::move(*lexed) : lines_of(text);
  auto tree_end = [&](uint32_t i) {
    return pieces[i].group ? pieces[pieces[i].close].end : pieces[i].end;
  };
  auto next_sibling = [&](uint32_t i) { return pieces[i].group ? pieces[i].close + 1 : i + 1; };
  std::vector<std::vector<uint32_t>> lists;
  std::vector<uint32_t> top;
  for (uint32_t i = 0; i < pieces.size(); i = next_sibling(i)) top.push_back(i);
  lists.push_back(top);
  for (uint32_t g = 0; g < pieces.size(); ++g) {
    if (!pieces[g].group) continue;
    std::vector<uint32_t> children;
    for (uint32_t i = g + 1; i < pieces[g].close; i = next_sibling(i)) children.push_back(i);
    if (!children.empty()) lists.push_back(std::move(children));
  }
  size_t longest = 0;
  for (const auto& l : lists) longest = std::max(longest, l.size());
  std::vector<std::string> out;
  for (size_t run = longest; run >= 1; run /= 2) {
    for (const auto& list : lists) {
      if (list.size() < run) continue;
      for (size_t k = 0; k < list.size(); k += run) {
        size_t last = std::min(k + run, list.size()) - 1;
        out.push_back(cut(text, pieces[list[k]].begin, tree_end(list[last])));
      }
    }
  }
  for (uint32_t g = 0; g < pieces.size(); ++g) {
    if (!pieces[g].group) continue;
    const Piece& close = pieces[pieces[g].close];
    std::string unwrapped = text;
    unwrapped[close.begin] = ' ';
    unwrapped[pieces[g].begin] = ' ';
    out.push_back(std::move(unwrapped));
  }
  return out;
}

// `text` with its comments and blank lines gone and every run of spaces
// between two tokens one space (or one line break): nothing when it does
// not lex.
std::optional<std::string> compacted(const std::string& text, Edition edition) {
  std::optional<std::vector<Piece>> pieces = pieces_of(text, edition);
  if (!pieces || pieces->empty()) return std::nullopt;
  std::string out;
  uint32_t at = (*pieces)[0].begin;
  for (const Piece& p : *pieces) {
    uint32_t from = p.group ? p.begin + 1 : p.end;
    if (p.is_close) from = p.end;
    if (p.begin > at) {
      std::string_view gap(text.data() + at, p.begin - at);
      out += gap.find('\n') != std::string_view::npos ? "\n" : " ";
    }
    out.append(text, p.begin, (p.group ? p.begin + 1 : p.end) - p.begin);
    at = from;
  }
  out += "\n";
  return out;
}

}  // namespace

bool same_disagreement(const Outcome& want, const Outcome& candidate) {
  if (candidate.reference.failed) return false;
  if (candidate.ours.accepted != want.ours.accepted) return false;
  if (candidate.reference.accepted != want.reference.accepted) return false;
  if (!want.ours.accepted && candidate.ours.message != want.ours.message) return false;
  if (!want.reference.accepted && candidate.reference.message != want.reference.message) {
    return false;
  }
  return true;
}

std::string shrink(const std::string& text, Edition edition, const Outcome& want,
                   Reference& reference, Outcome* outcome) {
  // Candidates that keep our verdict go to the reference this many at a
  // time: the first batch usually holds one that keeps its verdict too.
  constexpr size_t kBatch = 200;
  constexpr int kMaxSteps = 400;
  std::string current = text;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::vector<std::string> candidates = candidates_of(current, edition);
    std::vector<std::string> kept;
    std::vector<Verdict> ours;
    bool found = false;
    size_t next = 0;
    while (!found && next < candidates.size()) {
      kept.clear();
      ours.clear();
      for (; next < candidates.size() && kept.size() < kBatch; ++next) {
        if (candidates[next] == current) continue;
        Verdict v = ours_verdict(candidates[next], edition);
        if (v.accepted != want.ours.accepted) continue;
        if (!v.accepted && v.message != want.ours.message) continue;
        kept.push_back(std::move(candidates[next]));
        ours.push_back(std::move(v));
      }
      if (kept.empty()) break;
      std::vector<Case> cases;
      for (const std::string& k : kept) {
        // Only candidates both parsers are expected to accept share files.
        cases.push_back(
            Case{&k, edition, !want.ours.accepted || !pieces_of(k, edition).has_value()});
      }
      std::vector<Verdict> theirs = reference.verdicts(cases, true);
      for (size_t i = 0; i < kept.size(); ++i) {
        if (same_disagreement(want, Outcome{ours[i], theirs[i]})) {
          current = std::move(kept[i]);
          found = true;
          break;
        }
      }
    }
    if (!found) break;
  }
  if (std::optional<std::string> small = compacted(current, edition); small && *small != current) {
    Outcome tidy{ours_verdict(*small, edition), {}};
    std::vector<Case> alone = {Case{&*small, edition, true}};
    tidy.reference = reference.verdicts(alone, false)[0];
    if (same_disagreement(want, tidy)) current = std::move(*small);
  }
  *outcome = want;
  if (current == text) return text;
  Outcome check{ours_verdict(current, edition), {}};
  std::vector<Case> alone = {Case{&current, edition, true}};
  check.reference = reference.verdicts(alone, false)[0];
  if (!same_disagreement(want, check)) return text;
  *outcome = check;
  return current;
}

}  // namespace cm::parse_diff
