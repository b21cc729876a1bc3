#include "src/quote/quote.h"

#include "src/token/token_kind.h"

namespace cm::quote {
namespace {

using token::Delimiter;
using token::Spacing;

bool is_ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool is_ident_continue(char c) { return is_ident_start(c) || (c >= '0' && c <= '9'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Appends the tokens of `value`. A joint punctuation mark at their end is
// made alone: where the user wrote it, it was joint to the token after it,
// and glued to the template's next character it could read as another
// operator (the `..` of a pattern before the `=` of `let $0 = ...` would
// read as `..=`).
void splice(TokenSink& out, const Splice& value) {
  TokenSink piece;
  value.emit(piece);
  TokenStream tokens = piece.finish();
  const token::TokenEntry* last =
      tokens.empty() ? nullptr : &tokens.buffer().entries[tokens.end_index() - 1];
  if (last == nullptr || last->kind != token::TokenKind::Punct || last->flags == 0) {
    out.append(tokens);
    return;
  }
  out.append(TokenStream(tokens.shared_buffer(), tokens.begin_index(), tokens.end_index() - 1));
  out.push_punct(last->ch, Spacing::Alone, last->span);
}

}  // namespace

void quote_into(TokenSink& out, Span span, Str tmpl, std::initializer_list<Splice> values) {
  size_t i = 0;
  while (i < tmpl.size()) {
    char c = tmpl[i];
    if (c == ' ' || c == '\n' || c == '\t') {
      ++i;
    } else if (c == '$') {
      size_t j = i + 1;
      size_t index = 0;
      while (j < tmpl.size() && is_digit(tmpl[j])) index = index * 10 + (tmpl[j++] - '0');
      CM_CHECK(j > i + 1 && index < values.size(), "a template names a value it was not given");
      splice(out, *(values.begin() + index));
      i = j;
    } else if (is_ident_start(c)) {
      size_t j = i;
      while (j < tmpl.size() && is_ident_continue(tmpl[j])) ++j;
      out.push_ident(tmpl.substr(i, j - i), span);
      i = j;
    } else if (c == '\'' && i + 1 < tmpl.size() && is_ident_start(tmpl[i + 1])) {
      out.push_punct('\'', Spacing::Joint, span);
      ++i;
    } else if (c == '(' || c == '[' || c == '{') {
      out.open(c == '('   ? Delimiter::Parenthesis
               : c == '[' ? Delimiter::Bracket
                          : Delimiter::Brace,
               span);
      ++i;
    } else if (c == ')' || c == ']' || c == '}') {
      out.close(span);
      ++i;
    } else {
      size_t n = token::operator_length(tmpl.substr(i));
      for (size_t k = 0; k < n; ++k) {
        out.push_punct(tmpl[i + k], k + 1 < n ? Spacing::Joint : Spacing::Alone, span);
      }
      i += n;
    }
  }
}

TokenStream quote(Span span, Str tmpl, std::initializer_list<Splice> values) {
  TokenSink out;
  quote_into(out, span, tmpl, values);
  return out.finish();
}

}  // namespace cm::quote
