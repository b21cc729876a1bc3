// corvelmanta-expand FILE: the macro run on every annotated item of a file,
// as the compiler would run it.
//
// Every item that carries `#[corvelmanta]`, `#[corvelmanta(...)]` or
// `#[corvelmanta::corvelmanta...]`, wherever an item may stand (the file,
// inline modules, blocks of function bodies and of any expression, traits,
// impls, extern blocks, at any depth), is handed to the macro: the
// attribute's arguments, and the item's tokens without that one attribute,
// its other attributes and doc comments in their places. As the compiler
// does, an item is expanded before the items inside it, which are found in
// the macro's output. The file is printed with each such item replaced by the output,
// formatted by rustfmt when it is on PATH (`no_fmt`: tokens separated by
// spaces; without rustfmt, or when it fails, a warning on standard error
// says the output is not formatted). An item that gave an error is replaced by its compile-error
// tokens, and the error is reported on standard error as the compiler
// reports it (see print_diagnostic); the exit status is then 1. A file that
// does not lex or parse is reported the same way, with status 1 and nothing
// on standard output; a file that cannot be read gives status 2.
#ifndef CORVELMANTA_TOOLS_EXPAND_EXPAND_MODE_H_
#define CORVELMANTA_TOOLS_EXPAND_EXPAND_MODE_H_

#include <string>

#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"

namespace cm::expand_tool {

// FILE is a path, or `-` for standard input (named `<stdin>` in messages).
int run_expand(const std::string& file, token::Edition edition, bool no_fmt);

// Writes an error to standard error as the compiler shows it: the message,
// the place, the source line and carets from the start of `first` to the end
// of `last` (to the end of the line when `last` ends further on):
//
//   error: expected one of: `unsafe`, `pub`, `trait`, `impl`
//    --> src/lib.rs:4:1
//     |
//   4 | struct S;
//     | ^^^^^^
//
// A tab shows as four spaces. A `first` without a place in `map` (the call
// site) gives the message alone.
void print_diagnostic(const token::SourceMap& map, const std::string& message, token::Span first,
                      token::Span last);

}  // namespace cm::expand_tool

#endif  // CORVELMANTA_TOOLS_EXPAND_EXPAND_MODE_H_
