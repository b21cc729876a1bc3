// corvelmanta-expand FILE: the macro run on every annotated item of a file,
// as the compiler would run it.
//
// Every item that carries `#[corvelmanta]`, `#[corvelmanta(...)]` or
// `#[corvelmanta::corvelmanta...]` (in the file or in its inline modules)
// is handed to the macro: the attribute's arguments, and the item's tokens
// without that one attribute, its other attributes and doc comments in their
// places. The file is printed with each such item replaced by the output,
// formatted by rustfmt when it is on PATH (`no_fmt`: tokens separated by
// spaces). An item that gave an error is replaced by its compile-error
// tokens, and the error is reported on standard error as `error: MESSAGE`
// and ` --> FILE:LINE:COLUMN`; the exit status is then 1.
#ifndef CORVELMANTA_TOOLS_EXPAND_EXPAND_MODE_H_
#define CORVELMANTA_TOOLS_EXPAND_EXPAND_MODE_H_

#include <string>

#include "src/token/lexer.h"

namespace cm::expand_tool {

int run_expand(const std::string& file, token::Edition edition, bool no_fmt);

}  // namespace cm::expand_tool

#endif  // CORVELMANTA_TOOLS_EXPAND_EXPAND_MODE_H_
