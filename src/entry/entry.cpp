#include "src/entry/entry.h"

namespace cm::entry {
namespace {

using token::Span;
using token::TokenEntry;
using token::TokenKind;

constexpr char kArgsError[] = "expected #[corvelmanta] or #[corvelmanta(?Send)]";

// Nothing, or `?Send`.
bool are_valid_args(const token::TokenStream& args) {
  if (args.empty()) return true;
  if (args.entry_count() != 2) return false;
  const TokenEntry& question = args.buffer().entries[args.begin_index()];
  const TokenEntry& send = args.buffer().entries[args.begin_index() + 1];
  return question.kind == TokenKind::Punct && question.ch == '?' && send.kind == TokenKind::Ident &&
         send.flags == 0 && args.buffer().text_of(send) == "Send";
}

}  // namespace

// TODO: the item passes through unchanged until the parser and the
// expansion passes exist; it is rebuilt token by token, not returned as the
// input stream, so that the boundary's encoder does the work it does for
// real output.
Result<token::TokenStream> expand_invocation(const token::TokenStream& args,
                                             const token::TokenStream& item, token::Host&) {
  if (!are_valid_args(args)) return Error::user(kArgsError, Span::call_site());
  token::TokenSink sink;
  const token::TokenBuffer& b = item.buffer();
  for (uint32_t i = item.begin_index(); i < item.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    switch (e.kind) {
      case TokenKind::Ident:
        sink.push_ident(b.text_of(e), e.span, e.flags != 0);
        break;
      case TokenKind::Punct:
        sink.push_punct(e.ch, e.flags != 0 ? token::Spacing::Joint : token::Spacing::Alone, e.span);
        break;
      case TokenKind::Literal:
        sink.push_literal(b.text_of(e), static_cast<token::LitKind>(e.flags), e.span);
        break;
      case TokenKind::Open:
        sink.open(static_cast<token::Delimiter>(e.flags), e.span);
        break;
      case TokenKind::Close:
        sink.close(e.span);
        break;
    }
  }
  return sink.finish();
}

}  // namespace cm::entry
