// Helpers shared by the unit tests; compiled into the test binary only.
//
// Tests lex their fixtures with the engine's own lexer, so that every token
// has a span of a SourceMap and expectations can name positions.
#ifndef CORVELMANTA_TESTING_TESTING_H_
#define CORVELMANTA_TESTING_TESTING_H_

#include <string>
#include <string_view>
#include <vector>

#include "src/token/text/lexer.h"
#include "src/token/text/source_map.h"
#include "src/token/token.h"

namespace cm::testing {

// Tokens with the map that their spans index. Spans are plain ids, so the
// pair moves freely; keep the map as long as the spans are looked at.
struct Lexed {
  token::SourceMap map;
  token::TokenStream tokens;
};

// Lexes `text` as the file "test.rs". A lex error fails the current test
// (ADD_FAILURE, with the message and its position) and gives no tokens.
Lexed lex_for_test(std::string_view text, token::Edition edition = token::Edition::E2021);

// One token per line: kind, text, line:column (the format of
// `corvelmanta-expand --tokens`, see src/token/text/dump.h).
std::string dump_tokens(const token::TokenStream& tokens, const token::SourceMap& map);

// "MESSAGE @ 3:9", for expectations about errors.
std::string describe_error(const Error& error, const token::SourceMap& map);

// The whole of a file, or "" when it cannot be read.
std::string read_file(const std::string& path);

// The annotated items of the Rust tests, which the fuzz corpus holds one a
// file (fuzz/corpus/expand/*.rs: the attribute's arguments on the first
// line, the item after it), as paths in name order.
std::vector<std::string> typical_item_files();

}  // namespace cm::testing

#endif  // CORVELMANTA_TESTING_TESTING_H_
