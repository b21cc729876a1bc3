// A listing of tokens for people and for test expectations: one token per
// line, as its kind, its text and the line:column where it starts.
//
//   Ident foo 1:1
//   JointPunct ' 1:5
//   Float 1.0 2:3
//   Open ( 2:7
//
// Kinds: Ident, RawIdent (text without its r#), Punct, JointPunct, Open,
// Close (text the delimiter, `none` for an invisible group), and for a
// literal its LitKind (Integer, Float, Str, RawStr, ByteStr, RawByteStr,
// CStr, RawCStr, Char, Byte). A line break inside a literal is written `\n`
// so that every token stays on one line. Positions come from the SourceMap;
// a token at the call site shows `call_site`.
#ifndef CORVELMANTA_TOKEN_TEXT_DUMP_H_
#define CORVELMANTA_TOKEN_TEXT_DUMP_H_

#include <string>

#include "src/token/text/source_map.h"
#include "src/token/token.h"

namespace cm::token {

const char* lit_kind_name(LitKind kind);

std::string dump_tokens(const TokenStream& stream, const SourceMap& map);
void append_dump(const TokenStream& stream, const SourceMap& map, std::string& out);

}  // namespace cm::token

#endif  // CORVELMANTA_TOKEN_TEXT_DUMP_H_
