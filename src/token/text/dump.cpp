/*
 * Renders a token stream as text by walking its index range over the token buffer and appending
 * one line per entry to a string. The kind decides how an entry's flags are read, so one field
 * selects the raw, joint, literal-kind or delimiter wording. Positions are resolved last, through
 * the source map.
 */
#include "src/token/text/dump.h"

namespace cm::token {
namespace {

void append_position(const SourceMap& map, Span span, std::string& out) {
  if (span.is_call_site()) {
    out.append("call_site");
    return;
  }
  // The call site returned above, so the map is asked only about spans that have a place in it.
  LineColumn at = map.start(span);
  out.append(std::to_string(at.line));
  out.push_back(':');
  out.append(std::to_string(at.column));
}

void append_one_line(std::string_view text, std::string& out) {
  for (char c : text) {
    if (c == '\n') {
      out.append("\\n");
    } else if (c == '\r') {
      out.append("\\r");
    } else {
      out.push_back(c);
    }
  }
}

}  // namespace

const char* lit_kind_name(LitKind kind) {
  switch (kind) {
    case LitKind::Str: return "Str";
    case LitKind::RawStr: return "RawStr";
    case LitKind::ByteStr: return "ByteStr";
    case LitKind::RawByteStr: return "RawByteStr";
    case LitKind::CStr: return "CStr";
    case LitKind::RawCStr: return "RawCStr";
    case LitKind::Char: return "Char";
    case LitKind::Byte: return "Byte";
    case LitKind::Integer: return "Integer";
    case LitKind::Float: return "Float";
  }
  // Reached only by a value outside the enumerators, which is possible because append_dump casts
  // raw flags to LitKind.
  return "?";
}

void append_dump(const TokenStream& stream, const SourceMap& map, std::string& out) {
  // Both tables are indexed by the numeric value of a delimiter, so their order must follow that
  // numbering.
  static constexpr const char* kOpen[] = {"(", "[", "{", "none"};
  static constexpr const char* kClose[] = {")", "]", "}", "none"};
  const TokenBuffer& b = stream.buffer();
  for (uint32_t i = stream.begin_index(); i < stream.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    switch (e.kind) {
      case TokenKind::Ident:
        out.append(e.flags != 0 ? "RawIdent " : "Ident ");
        out.append(b.text_of(e));
        break;
      case TokenKind::Punct:
        out.append(e.flags != 0 ? "JointPunct " : "Punct ");
        out.push_back(e.ch);
        break;
      case TokenKind::Literal:
        out.append(lit_kind_name(static_cast<LitKind>(e.flags)));
        out.push_back(' ');
        append_one_line(b.text_of(e), out);
        break;
      case TokenKind::Open:
        out.append("Open ");
        // The mask keeps the index within the four names.
        out.append(kOpen[e.flags & 3]);
        break;
      case TokenKind::Close:
        out.append("Close ");
        out.append(kClose[e.flags & 3]);
        break;
    }
    out.push_back(' ');
    append_position(map, e.span, out);
    out.push_back('\n');
  }
}

std::string dump_tokens(const TokenStream& stream, const SourceMap& map) {
  std::string out;
  append_dump(stream, map, out);
  return out;
}

}  // namespace cm::token
