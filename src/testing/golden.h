// Expectations kept as files: a test computes its output and compares it
// with a file beside its input; with UPDATE_EXPECT=1 in the environment it
// writes the file instead (review the diff like code).
#ifndef CORVELMANTA_TESTING_GOLDEN_H_
#define CORVELMANTA_TESTING_GOLDEN_H_

#include <string>
#include <vector>

#include "src/token/token.h"

namespace cm::testing {

// The files of `dir` whose names end in `suffix`, sorted, as full paths.
std::vector<std::string> files_with_suffix(const std::string& dir, const std::string& suffix);

// Compares `actual` with the file at `path` (a missing file is empty), or
// rewrites the file under UPDATE_EXPECT=1. A difference fails the current
// test with the first line that differs.
void expect_file(const std::string& path, const std::string& actual);

// Tokens as Rust text to read in an expectation: one space between tokens
// (none after joint punctuation), a line for every statement, item and
// attribute, blocks indented by two spaces.
std::string format_tokens(const token::TokenStream& tokens);

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_GOLDEN_H_
