// corvelmanta-expand --roundtrip: the syntax library on whole Rust files.
//
//   corvelmanta-expand --roundtrip [--edition 2015|2018|2021|2024] FILE...
//
// Every FILE is lexed in the edition (default 2021), parsed as a whole file,
// printed back to tokens, and the printed tokens are compared with the lexed
// ones: kind, text, spacing of punctuation, delimiters. Two rules of the
// printer may change a correct file, and the comparison allows for the one
// that real code has: a where clause without predicates (`fn f() where {}`)
// prints nothing, so its `where` is left out of the lexed tokens before they
// are compared. Exit status: 0 when every file round-trips; 1 when one does
// not, after printing its parse error or its first difference (file:line:
// column, the expected and the printed tokens there) on standard error; 2 on
// bad usage or when a file cannot be read.
#ifndef CORVELMANTA_TOOLS_EXPAND_ROUNDTRIP_H_
#define CORVELMANTA_TOOLS_EXPAND_ROUNDTRIP_H_

namespace cm::expand_tool {

// Runs the mode on the command line `argv`, which holds `--roundtrip`.
int run_roundtrip(int argc, char** argv);

}  // namespace cm::expand_tool

#endif  // CORVELMANTA_TOOLS_EXPAND_ROUNDTRIP_H_
