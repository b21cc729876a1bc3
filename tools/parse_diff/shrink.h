// Minimising a disagreement: the smallest text, found by taking token
// trees out, on which the two parsers still disagree the same way.
#ifndef CORVELMANTA_TOOLS_PARSE_DIFF_SHRINK_H_
#define CORVELMANTA_TOOLS_PARSE_DIFF_SHRINK_H_

#include <string>

#include "tools/parse_diff/verdict.h"

namespace cm::parse_diff {

// Both parsers' verdicts on one text.
struct Outcome {
  Verdict ours;
  Verdict reference;

  bool disagree() const { return !reference.failed && ours.accepted != reference.accepted; }
};

// Whether `candidate` is the disagreement `want` is: the same parser
// rejects, with the same message.
bool same_disagreement(const Outcome& want, const Outcome& candidate);

// A text smaller than `text` (or `text` itself) with the disagreement
// `want`, which `text` read in `edition` has. Candidates are `text` with a
// run of sibling token trees taken out, or a group's delimiters; the ones
// that keep our parser's verdict go to the reference in one batch, and the
// first of them that keeps its verdict too is taken. The result is
// confirmed by the reference alone in a file; when that fails, `text` is
// returned. `outcome` is set to the verdicts on the text returned.
std::string shrink(const std::string& text, Edition edition, const Outcome& want,
                   Reference& reference, Outcome* outcome);

}  // namespace cm::parse_diff

#endif  // CORVELMANTA_TOOLS_PARSE_DIFF_SHRINK_H_
