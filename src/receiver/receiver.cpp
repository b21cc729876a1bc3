#include "src/receiver/receiver.h"

namespace cm::receiver {

using syntax::cast;
using syntax::ItemKind;
using syntax::ItemMacro;
using token::TokenEntry;
using token::TokenKind;

namespace {

// Whether a non-raw identifier `word` occurs anywhere in the tokens. The
// buffer is flat, so every depth of groups is one linear scan.
bool contains_ident(const TokenStream& tokens, std::string_view word) {
  const token::TokenBuffer& buffer = tokens.buffer();
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const TokenEntry& e = buffer.entries[i];
    if (e.kind == TokenKind::Ident && e.flags == 0 && buffer.text_of(e) == word) return true;
  }
  return false;
}

bool first_segment_is_self(const syntax::Path& path) {
  return !path.segments.empty() && path.segments[0].ident.is("Self");
}

}  // namespace

bool has_self_in_token_stream(const TokenStream& tokens) { return contains_ident(tokens, "Self"); }

bool contains_fn(const TokenStream& tokens) { return contains_ident(tokens, "fn"); }

bool has_self_in_sig(Signature& sig) {
  HasSelf visitor;
  visitor.visit_signature(sig);
  return visitor.found;
}

bool has_self_in_block(Block& block) {
  HasSelf visitor;
  visitor.visit_block(block);
  return visitor.found;
}

std::optional<Ident> mut_pat(Pat& pat) {
  HasMutPat visitor;
  visitor.visit_pat(pat);
  return visitor.mut_token;
}

void HasSelf::visit_expr_path(syntax::ExprPath& node) {
  if (first_segment_is_self(node.path)) found = true;
  syntax::walk_expr_path(*this, node);
}

void HasSelf::visit_pat_path(syntax::PatPath& node) {
  if (first_segment_is_self(node.path)) found = true;
  syntax::walk_pat_path(*this, node);
}

void HasSelf::visit_type_path(syntax::TypePath& node) {
  if (first_segment_is_self(node.path)) found = true;
  syntax::walk_type_path(*this, node);
}

void HasSelf::visit_receiver(syntax::Receiver&) { found = true; }

void HasSelf::visit_item(syntax::Item&) {}

void HasSelf::visit_macro(syntax::Macro& node) {
  if (!contains_fn(node.tokens) && has_self_in_token_stream(node.tokens)) found = true;
}

void HasMutPat::visit_pat_ident(syntax::PatIdent& node) {
  if (node.mut_token) {
    mut_token = node.mut_token;
    return;
  }
  syntax::walk_pat_ident(*this, node);
}

bool prepend_underscore_to_self(Ident& ident) {
  if (!ident.is("self")) return false;
  ident = Ident{"__self", ident.span, false};
  return true;
}

void ReplaceSelf::visit_ident(Ident& ident) { prepend_underscore_to_self(ident); }

void ReplaceSelf::visit_path(syntax::Path& path) {
  if (path.segments.size() == 1) visit_ident(path.segments[0].ident);
  for (syntax::PathSegment& segment : path.segments) visit_path_arguments(segment.arguments);
}

void ReplaceSelf::visit_item(syntax::Item& item) {
  if (item.kind != ItemKind::Macro) return;
  ItemMacro& mac = cast<ItemMacro>(item);
  const syntax::Path& path = mac.mac.path;
  const auto& segments = path.segments;
  bool is_macro_rules = !path.leading_colon && segments.size() == 1 &&
                        segments[0].arguments.is_none() && segments[0].ident.is("macro_rules");
  bool is_select = !segments.empty() && segments.back().ident.is("select");
  if (is_macro_rules || is_select) visit_macro(mac.mac);
}

void ReplaceSelf::visit_macro(syntax::Macro& mac) {
  if (contains_fn(mac.tokens)) return;
  TokenStream tokens = mac.tokens;
  if (visit_token_stream(tokens)) mac.tokens = tokens;
}

bool ReplaceSelf::visit_token_stream(TokenStream& tokens) {
  // Most macro bodies hold no `self`: answer those without building anything.
  if (!contains_ident(tokens, "self")) return false;
  bool modified = false;
  TokenSink out;
  visit_token_stream_impl(tokens, modified, out);
  if (modified) tokens = out.finish();
  return modified;
}

void ReplaceSelf::visit_token_stream_impl(const TokenStream& tokens, bool& modified,
                                          TokenSink& out) {
  // The stream is flat: groups are copied as their open and close entries,
  // with their delimiters and spans, and everything between them is visited
  // in the same loop.
  const token::TokenBuffer& buffer = tokens.buffer();
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const TokenEntry& e = buffer.entries[i];
    switch (e.kind) {
      case TokenKind::Ident: {
        Ident ident{buffer.text_of(e), e.span, e.flags != 0};
        if (prepend_underscore_to_self(ident)) modified = true;
        out.push(ident);
        break;
      }
      case TokenKind::Punct:
        out.push_punct(e.ch, e.flags != 0 ? token::Spacing::Joint : token::Spacing::Alone,
                       e.span);
        break;
      case TokenKind::Literal:
        out.push_literal(buffer.text_of(e), static_cast<token::LitKind>(e.flags), e.span);
        break;
      case TokenKind::Open:
        out.open(static_cast<token::Delimiter>(e.flags), e.span);
        break;
      case TokenKind::Close:
        out.close(e.span);
        break;
    }
  }
}

}  // namespace cm::receiver
