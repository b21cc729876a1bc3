#include "src/receiver/receiver.h"

#include <utility>

#include "src/syntax/parse.h"
#include "src/token/base.h"

namespace cm::receiver {

using syntax::cast;
using syntax::ItemKind;
using syntax::ItemMacro;
using token::TokenEntry;
using token::TokenKind;

namespace {

// Whether a non-raw identifier `word` occurs anywhere in the tokens. The
// buffer is flat, so every depth of groups is one linear scan.
bool contains_ident(const TokenStream& tokens, Str word) {
  const token::TokenBuffer& buffer = tokens.buffer();
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const TokenEntry& e = buffer.entries[i];
    if (e.kind == TokenKind::Ident && e.flags == 0 && buffer.text_of(e) == word) return true;
  }
  return false;
}

// Where the function item that starts at entry `i` of `buffer` ends (one
// past its body or its `;`), or `i` when entry `i` does not start one: a
// `fn` followed by a name. Its `self` and `Self` are its own, and a macro's
// tokens can hold one (`m! { fn get(&self) -> u8 { self.0 } }`); a `fn` that
// no name follows is a function pointer type (`f as fn(u8) -> u8`).
uint32_t fn_item_end(const token::TokenBuffer& buffer, uint32_t i, uint32_t end) {
  const TokenEntry& e = buffer.entries[i];
  if (e.kind != TokenKind::Ident || e.flags != 0 || buffer.text_of(e) != "fn" || i + 1 >= end ||
      buffer.entries[i + 1].kind != TokenKind::Ident) {
    return i;
  }
  uint32_t j = i + 2;
  while (j < end) {
    const TokenEntry& t = buffer.entries[j];
    if (t.kind == TokenKind::Open) {
      if (static_cast<token::Delimiter>(t.flags) == token::Delimiter::Brace) return t.a + 1;
      j = t.a + 1;
      continue;
    }
    if (t.kind == TokenKind::Punct && t.ch == ';') return j + 1;
    if (t.kind == TokenKind::Close) return j;  // the group around the item ends
    ++j;
  }
  return end;
}

// Whether a non-raw identifier `word` occurs in the tokens outside the
// function items they hold.
bool contains_ident_outside_fn_items(const TokenStream& tokens, Str word) {
  const token::TokenBuffer& buffer = tokens.buffer();
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    uint32_t item_end = fn_item_end(buffer, i, tokens.end_index());
    if (item_end != i) {
      i = item_end - 1;
      continue;
    }
    const TokenEntry& e = buffer.entries[i];
    if (e.kind == TokenKind::Ident && e.flags == 0 && buffer.text_of(e) == word) return true;
  }
  return false;
}

bool first_segment_is_self(const syntax::Path& path) {
  return !path.segments.empty() && path.segments[0].ident.is("Self");
}

}  // namespace

bool has_self_in_token_stream(const TokenStream& tokens) {
  return contains_ident_outside_fn_items(tokens, "Self");
}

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

Optional<Ident> mut_pat(Pat& pat) {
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
  if (has_self_in_token_stream(node.tokens)) found = true;
}

void HasMutPat::visit_pat_ident(syntax::PatIdent& node) {
  if (node.mut_token) {
    mut_token = node.mut_token;
    return;
  }
  syntax::walk_pat_ident(*this, node);
}

Ident renamed_self(const Ident& self_token, bool mixed_site) {
  return Ident{"__self", mixed_site ? self_token.span.mixed_site_located_at() : self_token.span,
               false};
}

bool prepend_underscore_to_self(Ident& ident, bool mixed_site) {
  if (!ident.is("self")) return false;
  ident = renamed_self(ident, mixed_site);
  return true;
}

bool holds_double_underscore_self(const TokenStream& tokens) {
  return contains_ident(tokens, "__self");
}

void ReplaceSelf::visit_ident(Ident& ident) { prepend_underscore_to_self(ident, mixed_site_); }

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
  TokenStream tokens = mac.tokens;
  if (visit_token_stream(tokens)) mac.tokens = tokens;
  name_self_in_format_string(mac, mixed_site_);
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
  // The entries of a function item in the tokens are copied as they are.
  uint32_t item_end = tokens.begin_index();
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const TokenEntry& e = buffer.entries[i];
    if (i >= item_end) item_end = fn_item_end(buffer, i, tokens.end_index());
    bool in_fn_item = i < item_end;
    switch (e.kind) {
      case TokenKind::Ident: {
        Ident ident{buffer.text_of(e), e.span, e.flags != 0};
        // `self::NAME` is a path to the current module, not the receiver.
        bool before_path_separator = i + 2 < tokens.end_index() &&
                                     buffer.entries[i + 1].kind == TokenKind::Punct &&
                                     buffer.entries[i + 1].ch == ':' &&
                                     buffer.entries[i + 1].flags != 0 &&
                                     buffer.entries[i + 2].kind == TokenKind::Punct &&
                                     buffer.entries[i + 2].ch == ':';
        if (!in_fn_item && !before_path_separator &&
            prepend_underscore_to_self(ident, mixed_site_)) {
          modified = true;
        }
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
bool rename_self_arguments(Str text, Text& out) {
  bool renamed = false;
  for (size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (text[i] != '{') continue;
    if (i + 1 < text.size() && text[i + 1] == '{') {
      out.push_back(text[++i]);
      continue;
    }
    Str rest = text.substr(i + 1);
    if (rest.size() > 4 && rest.substr(0, 4) == "self" && (rest[4] == '}' || rest[4] == ':')) {
      out += "__";
      renamed = true;
    }
  }
  return renamed;
}

bool is_named_argument(const syntax::Expr& arg, Str name) {
  const auto* assign = syntax::dyn_cast<syntax::ExprAssign>(&arg);
  const auto* left = assign != nullptr ? syntax::dyn_cast<syntax::ExprPath>(assign->left.get()) : nullptr;
  return left != nullptr && !left->qself && left->path.segments.size() == 1 &&
         left->path.segments[0].ident.text == name;
}

// The changes that make the format strings of a stream name the receiver:
// where `, self = __self` goes (before the entry at `insert_before`, the end
// of the macro's arguments), or, beside a named argument `__self` already
// there, a literal's new text.
struct FormatEdits {
  struct Literal {
    uint32_t index;
    Text text;
  };
  Vec<Literal> literals;
  struct Argument {
    uint32_t insert_before;
    bool comma;
    token::Span span;
  };
  Vec<Argument> arguments;
};

// Reads the arguments [begin, end) of one call of a formatting macro whose
// format string is argument `index`, and records the edits it needs.
void format_call_edits(const TokenStream& tokens, uint32_t begin, uint32_t end, int index,
                       FormatEdits& edits) {
  const token::TokenBuffer& buffer = tokens.buffer();
  bool mentions_self = false;
  for (uint32_t i = begin; i < end; ++i) {
    const TokenEntry& e = buffer.entries[i];
    mentions_self = mentions_self ||
                    (e.kind == TokenKind::Literal && buffer.text_of(e).find("{self") != Str::npos);
  }
  if (!mentions_self) return;
  // The arguments, read as the macros read them: expressions separated by
  // commas. Tokens that do not read so are left to the macro.
  TokenStream args_tokens(tokens.shared_buffer(), begin, end);
  syntax::Cursor in(args_tokens);
  syntax::Depth depth;
  Vec<uint32_t> starts;
  Vec<syntax::Box<syntax::Expr>> args;
  bool trailing_comma = false;
  while (!in.at_end()) {
    starts.push_back(in.position());
    Result<syntax::Box<syntax::Expr>> arg = syntax::parse_expr(in, depth);
    if (!arg.ok()) return;
    args.push_back(std::move(*arg));
    trailing_comma = false;
    if (in.at_end()) break;
    if (!in.peek_punct(',')) return;
    in.bump_punct();
    trailing_comma = true;
  }
  if (args.size() <= static_cast<size_t>(index)) return;
  const auto* lit = syntax::dyn_cast<syntax::ExprLit>(args[index].get());
  // A literal argument is the one token at its start.
  if (lit == nullptr ||
      (lit->lit.kind != token::LitKind::Str && lit->lit.kind != token::LitKind::RawStr)) {
    return;
  }
  Text renamed;
  if (!rename_self_arguments(lit->lit.text, renamed)) return;
  for (size_t i = static_cast<size_t>(index) + 1; i < args.size(); ++i) {
    // A named argument `self = x` of the user's, renamed `__self = x` with
    // the macro's tokens: the string names it `__self` too.
    if (is_named_argument(*args[i], "__self")) {
      edits.literals.push_back({starts[index], std::move(renamed)});
      return;
    }
  }
  // Otherwise the string stays as written, so that the compiler can point
  // into it (at `{self:?}` when the receiver is not `Debug`, say), and
  // `self = __self` names the receiver for it.
  edits.arguments.push_back({end, !trailing_comma, lit->lit.span});
}

// Sorts the few `edits` by `key`, in place, keeping the order of equal keys.
template <class Edit, class Key>
void sort_edits(Vec<Edit>& edits, Key key) {
  for (size_t i = 1; i < edits.size(); ++i) {
    for (size_t j = i; j > 0 && key(edits[j]) < key(edits[j - 1]); --j) {
      std::swap(edits[j], edits[j - 1]);
    }
  }
}

// The stream with the edits made; they are few, and sorted by index.
TokenStream apply(const TokenStream& tokens, FormatEdits& edits, bool mixed_site) {
  sort_edits(edits.literals, [](const auto& edit) { return edit.index; });
  sort_edits(edits.arguments, [](const auto& edit) { return edit.insert_before; });
  const token::TokenBuffer& buffer = tokens.buffer();
  TokenSink out;
  size_t next_literal = 0;
  size_t next_argument = 0;
  for (uint32_t i = tokens.begin_index(); i <= tokens.end_index(); ++i) {
    while (next_argument < edits.arguments.size() &&
           edits.arguments[next_argument].insert_before == i) {
      const FormatEdits::Argument& arg = edits.arguments[next_argument++];
      if (arg.comma) out.push_punct(',', token::Spacing::Alone, arg.span);
      out.push_ident("self", arg.span);
      out.push_punct('=', token::Spacing::Alone, arg.span);
      out.push(renamed_self(Ident{"self", arg.span, false}, mixed_site));
    }
    if (i == tokens.end_index()) break;
    const TokenEntry& e = buffer.entries[i];
    if (next_literal < edits.literals.size() && edits.literals[next_literal].index == i) {
      out.push_literal(edits.literals[next_literal++].text, static_cast<token::LitKind>(e.flags),
                       e.span);
      continue;
    }
    switch (e.kind) {
      case TokenKind::Ident:
        out.push_ident(buffer.text_of(e), e.span, e.flags != 0);
        break;
      case TokenKind::Punct:
        out.push_punct(e.ch, e.flags != 0 ? token::Spacing::Joint : token::Spacing::Alone, e.span);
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
  return out.finish();
}

}  // namespace

bool name_self_in_format_string(syntax::Macro& mac, bool mixed_site) {
  const TokenStream& tokens = mac.tokens;
  const token::TokenBuffer& buffer = tokens.buffer();
  FormatEdits edits;
  int index = format_string_index(mac.path);
  if (index >= 0) format_call_edits(tokens, tokens.begin_index(), tokens.end_index(), index, edits);
  // Calls inside the arguments (`vec![format!("{self}")]`): a name, a lone
  // `!` and a group, at any depth of the flat stream.
  for (uint32_t i = tokens.begin_index(); i + 2 < tokens.end_index(); ++i) {
    const TokenEntry& name = buffer.entries[i];
    const TokenEntry& bang = buffer.entries[i + 1];
    const TokenEntry& group = buffer.entries[i + 2];
    if (name.kind != TokenKind::Ident || name.flags != 0 || bang.kind != TokenKind::Punct ||
        bang.ch != '!' || bang.flags != 0 || group.kind != TokenKind::Open) {
      continue;
    }
    syntax::Path path;
    syntax::PathSegment segment;
    segment.ident = Ident{buffer.text_of(name), name.span, false};
    path.segments.push_value(std::move(segment));
    int nested = format_string_index(path);
    if (nested >= 0) format_call_edits(tokens, i + 3, group.a, nested, edits);
  }
  if (edits.literals.empty() && edits.arguments.empty()) return false;
  mac.tokens = apply(tokens, edits, mixed_site);
  return true;
}

}  // namespace cm::receiver
