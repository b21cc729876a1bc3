#include "src/receiver/receiver.h"

#include <string>
#include <string_view>
#include <vector>

#include "src/syntax/parse.h"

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

Ident renamed_self(const Ident& self_token) {
  return Ident{"__self", self_token.span.mixed_site_located_at(), false};
}

bool prepend_underscore_to_self(Ident& ident) {
  if (!ident.is("self")) return false;
  ident = renamed_self(ident);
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
  visit_token_stream(mac.tokens);
  name_self_in_format_string(mac);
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
        Ident ident{std::string(buffer.text_of(e)), e.span, e.flags != 0};
        // `self::NAME` is a path to the current module, not the receiver.
        bool before_path_separator = i + 2 < tokens.end_index() &&
                                     buffer.entries[i + 1].kind == TokenKind::Punct &&
                                     buffer.entries[i + 1].ch == ':' &&
                                     buffer.entries[i + 1].flags != 0 &&
                                     buffer.entries[i + 2].kind == TokenKind::Punct &&
                                     buffer.entries[i + 2].ch == ':';
        if (!before_path_separator && prepend_underscore_to_self(ident)) modified = true;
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

namespace {

// Which argument of a standard formatting macro is its format string, by
// the last segment of the macro's path; -1 for any other macro.
int format_string_index(const syntax::Path& path) {
  static constexpr struct {
    const char* name;
    int index;
  } kMacros[] = {
      {"format", 0},        {"format_args", 0},   {"print", 0},        {"println", 0},
      {"eprint", 0},        {"eprintln", 0},      {"panic", 0},        {"unreachable", 0},
      {"todo", 0},          {"unimplemented", 0}, {"write", 1},        {"writeln", 1},
      {"assert", 1},        {"debug_assert", 1},  {"assert_eq", 2},    {"assert_ne", 2},
      {"debug_assert_eq", 2}, {"debug_assert_ne", 2},
  };
  const syntax::Ident& last = path.segments.back().ident;
  for (const auto& m : kMacros) {
    if (last.is(m.name)) return m.index;
  }
  return -1;
}

// The format string with every `{self}` and `{self:SPEC}` renamed
// `{__self..}`; `{{` is an escaped brace. Returns whether it renamed one.
bool rename_self_arguments(std::string_view text, std::string& out) {
  bool renamed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] != '{') continue;
    if (i + 1 < text.size() && text[i + 1] == '{') {
      out.push_back(text[++i]);
      continue;
    }
    std::string_view rest = text.substr(i + 1);
    if (rest.size() > 4 && rest.substr(0, 4) == "self" && (rest[4] == '}' || rest[4] == ':')) {
      out += "__";
      renamed = true;
    }
  }
  return renamed;
}

bool is_named_argument(const syntax::Expr& arg, std::string_view name) {
  const auto* assign = syntax::dyn_cast<syntax::ExprAssign>(&arg);
  const auto* left = assign != nullptr ? syntax::dyn_cast<syntax::ExprPath>(assign->left.get()) : nullptr;
  return left != nullptr && !left->qself && left->path.segments.size() == 1 &&
         left->path.segments[0].ident.text == name;
}

}  // namespace

bool name_self_in_format_string(syntax::Macro& mac) {
  int index = format_string_index(mac.path);
  if (index < 0) return false;
  bool mentions_self = false;
  for (token::TokenTreeRef tree : mac.tokens) {
    mentions_self = mentions_self ||
                    (tree.is_literal() && tree.text().find("{self") != std::string_view::npos);
  }
  if (!mentions_self) return false;
  // The arguments, read as the macros read them: expressions separated by
  // commas. Tokens that do not read so are left to the macro.
  TokenStream tokens = mac.tokens;
  syntax::Cursor in(tokens);
  syntax::Depth depth;
  std::vector<uint32_t> starts;
  std::vector<syntax::Box<syntax::Expr>> args;
  while (!in.at_end()) {
    starts.push_back(in.position());
    Result<syntax::Box<syntax::Expr>> arg = syntax::parse_expr(in, depth);
    if (!arg.ok()) return false;
    args.push_back(std::move(*arg));
    if (in.at_end()) break;
    if (!in.peek_punct(',')) return false;
    in.bump_punct();
  }
  if (args.size() <= static_cast<size_t>(index)) return false;
  const auto* lit = syntax::dyn_cast<syntax::ExprLit>(args[index].get());
  if (lit == nullptr ||
      (lit->lit.kind != token::LitKind::Str && lit->lit.kind != token::LitKind::RawStr)) {
    return false;
  }
  std::string renamed;
  if (!rename_self_arguments(lit->lit.text, renamed)) return false;
  bool has_argument = false;
  for (size_t i = static_cast<size_t>(index) + 1; i < args.size(); ++i) {
    has_argument = has_argument || is_named_argument(*args[i], "__self");
  }

  // The same trees with the format string replaced, then `, __self = __self`.
  token::Span span = lit->lit.span;
  const token::TokenBuffer& buffer = tokens.buffer();
  uint32_t literal_at = starts[index];
  TokenSink out;
  bool trailing_comma = false;
  for (token::TokenTreeRef tree : tokens) {
    if (tree.index() == literal_at) {
      out.push_literal(renamed, lit->lit.kind, span);
    } else {
      out.append_tree(tree);
    }
    trailing_comma = tree.is_punct() && buffer.entries[tree.index()].ch == ',';
  }
  if (!has_argument) {
    if (!trailing_comma) out.push_punct(',', token::Spacing::Alone, span);
    out.push_ident("__self", span);
    out.push_punct('=', token::Spacing::Alone, span);
    out.push(renamed_self(Ident{"self", span, false}));
  }
  mac.tokens = out.finish();
  return true;
}

}  // namespace cm::receiver
