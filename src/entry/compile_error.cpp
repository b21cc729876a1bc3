/*
 * Turns an Error into the tokens of a `compile_error!` call, with string_literal quoting the
 * message for the single literal token. Tokens enter the sink in source order, so the literal has
 * to be pushed between open and close to land inside the braces.
 */
#include "src/entry/compile_error.h"

namespace cm::entry {

Text string_literal(Str text) {
  static constexpr char kHex[] = "0123456789abcdef";
  Text out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (char c : text) {
    switch (c) {
      case '"':
        out.append("\\\"");
        break;
      case '\\':
        out.append("\\\\");
        break;
      case '\n':
        out.append("\\n");
        break;
      case '\r':
        out.append("\\r");
        break;
      case '\t':
        out.append("\\t");
        break;
      case '\0':
        out.append("\\0");
        break;
      default: {
        // Where plain char is signed, a UTF-8 byte such as 0xc3 is negative and would pass the
        // test for being below 0x20; as unsigned it is copied unchanged.
        unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
          out.append("\\u{");
          out.push_back(kHex[u >> 4]);
          out.push_back(kHex[u & 0xf]);
          out.push_back('}');
        } else {
          out.push_back(c);
        }
      }
    }
  }
  out.push_back('"');
  return out;
}

token::TokenStream compile_error_tokens(const Error& error) {
  token::TokenSink sink;
  sink.push_op("::", error.first);
  sink.push_ident("core", error.first);
  sink.push_op("::", error.first);
  sink.push_ident("compile_error", error.first);
  sink.push_punct('!', token::Spacing::Alone, error.first);
  sink.open(token::Delimiter::Brace, error.last);
  sink.push_literal(string_literal(error.message), token::LitKind::Str, error.last);
  sink.close(error.last);
  return sink.finish();
}

}  // namespace cm::entry
