/*
 * Writes a syntax tree as compact text in which grouping is explicit, so that `a + b * c` comes
 * out as `(a + (b * c))`. dump() starts an empty string and hands it down; a dispatcher picks the
 * function for the node's kind, which appends its own text and goes back through the dispatchers
 * for its children. Types, attributes, macros and items are not taken apart but printed to tokens
 * and spaced by append_tokens. The output string is the only state passed along, and a few
 * functions inspect or cut its end, so text must be appended in source order.
 */
#include "src/testing/syntax_dump.h"

#include "src/syntax/print.h"

namespace cm::syntax {
namespace {

using token::TokenEntry;
using token::TokenKind;

// Tokens as compact text: one space between tokens, none after joint
// punctuation, around `::`, inside delimiters, before `,` and `;`, after
// `#`, and in `m!(..)` and `f(..)`.
void append_tokens(const TokenStream& tokens, std::string& out) {
  // Indexed by the delimiter's number held in flags, so the order here must match the Delimiter
  // enum. A 0 stands for the delimiter that has no text, which then adds an empty string.
  static constexpr char kOpen[] = {'(', '[', '{', 0};
  static constexpr char kClose[] = {')', ']', '}', 0};
  const token::TokenBuffer& b = tokens.buffer();
  // Gives null outside the stream's own range, so that entries of the buffer beyond it cannot
  // affect the spacing at the edges.
  auto at = [&](uint32_t i) -> const TokenEntry* {
    return i >= tokens.begin_index() && i < tokens.end_index() ? &b.entries[i] : nullptr;
  };
  auto is_punct = [](const TokenEntry* e, char ch) {
    return e != nullptr && e->kind == TokenKind::Punct && e->ch == ch;
  };
  auto is_kind = [](const TokenEntry* e, TokenKind kind) {
    return e != nullptr && e->kind == kind;
  };
  // While glue is true, no space goes before the next token. It starts true so that the text has
  // no leading space; after that next_glue sets it for the token to the right, and glue_before
  // lets a token refuse the space on its own left.
  bool glue = true;
  for (uint32_t i = tokens.begin_index(); i < tokens.end_index(); ++i) {
    const TokenEntry& e = b.entries[i];
    const TokenEntry* prev = i > tokens.begin_index() ? &b.entries[i - 1] : nullptr;
    const TokenEntry* next = at(i + 1);
    bool next_glue = false;
    bool glue_before = false;
    std::string text;
    switch (e.kind) {
      case TokenKind::Ident:
        text = (e.flags != 0 ? "r#" : "") + std::string(b.text_of(e));
        break;
      case TokenKind::Literal:
        text = std::string(b.text_of(e));
        break;
      case TokenKind::Punct: {
        text = std::string(1, e.ch);
        next_glue = e.flags != 0;
        // The joint flag of the first `:` tells the halves of `::` from a lone colon. In `a::b`
        // the first refuses the space before it and the second the space after it; in `x: u8` the
        // colon refuses only the space before.
        bool second_colon = e.ch == ':' && is_punct(prev, ':') && prev->flags != 0;
        bool first_colon = e.ch == ':' && e.flags != 0 && is_punct(next, ':');
        if (second_colon) next_glue = true;
        bool single_colon = e.ch == ':' && !second_colon && !first_colon;
        if (first_colon || single_colon || e.ch == ',' || e.ch == ';') glue_before = true;
        if (e.ch == '#' && (is_punct(next, '!') || is_kind(next, TokenKind::Open)))
          next_glue = true;
        if (e.ch == '!' && is_punct(prev, '#')) next_glue = true;
        // `&'a`, `&mut`, `*const`, `*mut` in types.
        if ((e.ch == '&' || e.ch == '*') && next != nullptr &&
            (is_punct(next, '\'') ||
             (next->kind == TokenKind::Ident &&
              (b.text_of(*next) == "mut" || b.text_of(*next) == "const")))) {
          next_glue = true;
        }
        if (e.ch == '!' && is_kind(prev, TokenKind::Ident)) {
          glue_before = true;
          next_glue = is_kind(next, TokenKind::Open);
        }
        break;
      }
      case TokenKind::Open:
        if (kOpen[e.flags] != 0) text = std::string(1, kOpen[e.flags]);
        // `f(a)` and `x[i]` have no space before the group, but a brace keeps it: `S {a}`.
        if (static_cast<Delimiter>(e.flags) != Delimiter::Brace &&
            is_kind(prev, TokenKind::Ident)) {
          glue_before = true;
        }
        next_glue = true;
        break;
      case TokenKind::Close:
        if (kClose[e.flags] != 0) text = std::string(1, kClose[e.flags]);
        glue_before = true;
        break;
    }
    if (!glue && !glue_before) out.push_back(' ');
    out += text;
    glue = next_glue;
  }
}

// Flattens a node through the printer. The result shows the node's tokens, not how the parser
// nested them.
template <class T>
void append_node_tokens(const T& node, std::string& out) {
  append_tokens(to_tokens(node), out);
}

// Expressions, patterns, statements and blocks contain one another, so these four are declared
// ahead of the functions that call them.
void dump_expr(const Expr& e, std::string& out);
void dump_pat(const Pat& p, std::string& out);
void dump_stmt(const Stmt& s, std::string& out);
void dump_block(const Block& b, std::string& out);

// Every attribute brings its own space after it, so the caller can write the node straight away;
// an empty list adds nothing.
void dump_attrs(const List<Attribute>& attrs, std::string& out) {
  for (const Attribute& a : attrs) {
    append_node_tokens(a, out);
    out.push_back(' ');
  }
}

void dump_qpath(const Optional<QSelf>& qself, const Path& path, std::string& out) {
  // All parts go through one append_tokens call: a separate call would start without a space and
  // could not see the token before it.
  TokenSink sink;
  if (qself) {
    sink.push(qself->lt);
    print(*qself->ty, sink);
    if (qself->as_token) sink.push(*qself->as_token);
    if (qself->trait_path) print(*qself->trait_path, sink);
    sink.push(qself->gt);
  }
  print(path, sink);
  append_tokens(sink.finish(), out);
}

// Writes `, ` for every comma of the source, then cuts those two characters again if the list ends
// in one: `a, b,` becomes `a, b`. The cut relies on nothing being appended after the last
// separator.
void dump_list(const Punctuated<Box<Expr>>& list, std::string& out) {
  for (const auto& pair : list.pairs()) {
    dump_expr(*pair.value, out);
    if (pair.punct) out += ", ";
  }
  // A trailing comma shows nothing about the tree.
  if (list.trailing_punct()) out.resize(out.size() - 2);
}

void dump_pat_list(const Punctuated<Box<Pat>>& list, std::string& out) {
  for (const auto& pair : list.pairs()) {
    dump_pat(*pair.value, out);
    if (pair.punct) out += ", ";
  }
  if (list.trailing_punct()) out.resize(out.size() - 2);
}

void dump_ident(const Ident& ident, std::string& out) {
  if (ident.is_raw) out += "r#";
  out += ident.text;
}

// A tuple field has an index in place of a name, and its text is written as it stands.
void dump_member(const Member& m, std::string& out) {
  if (m.kind == Member::Kind::Named) {
    dump_ident(m.ident, out);
  } else {
    out += m.index.text;
  }
}

void dump_label(const Optional<Label>& label, std::string& out) {
  if (label) out += "'" + std::string(label->name.ident.text) + ": ";
}

// `{ s1 s2 }` with an optional keyword in front.
void dump_keyword_block(const char* keyword, const Block& b, std::string& out) {
  out += keyword;
  out.push_back(' ');
  dump_block(b, out);
}

void dump_expr_array(const ExprArray& n, std::string& out) {
  out.push_back('[');
  dump_list(n.elems, out);
  out.push_back(']');
}

// The outer parentheses mark where the node begins and ends: a right-nested `a = b = c` gives `(a
// = (b = c))`.
void dump_expr_assign(const ExprAssign& e, std::string& out) {
  out.push_back('(');
  dump_expr(*e.left, out);
  out += " = ";
  dump_expr(*e.right, out);
  out.push_back(')');
}

void dump_expr_async(const ExprAsync& e, std::string& out) {
  dump_keyword_block(e.move_token ? "async move" : "async", e.block, out);
}

// The parentheses show what the operator applies to: `-x.await` gives `(- (x . await))` when the
// minus is the outer node.
void dump_expr_await(const ExprAwait& n, std::string& out) {
  out.push_back('(');
  dump_expr(*n.base, out);
  out += " . await)";
}

void dump_expr_binary(const ExprBinary& e, std::string& out) {
  out.push_back('(');
  dump_expr(*e.left, out);
  out += " " + e.op_token.text() + " ";
  dump_expr(*e.right, out);
  out.push_back(')');
}

void dump_expr_block(const ExprBlock& e, std::string& out) {
  dump_label(e.label, out);
  dump_block(e.block, out);
}

void dump_expr_break(const ExprBreak& e, std::string& out) {
  out += "(break";
  if (e.label) out += " '" + std::string(e.label->ident.text);
  if (e.expr) {
    out.push_back(' ');
    dump_expr(*e.expr, out);
  }
  out.push_back(')');
}

// The outer pair belongs to the node and the inner one to the arguments, so `f(a)(b)` gives
// `((f(a))(b))`.
void dump_expr_call(const ExprCall& e, std::string& out) {
  out.push_back('(');
  dump_expr(*e.func, out);
  out.push_back('(');
  dump_list(e.args, out);
  out += "))";
}

void dump_expr_cast(const ExprCast& e, std::string& out) {
  out.push_back('(');
  dump_expr(*e.expr, out);
  out += " as ";
  append_node_tokens(*e.ty, out);
  out.push_back(')');
}

void dump_expr_closure(const ExprClosure& e, std::string& out) {
  out.push_back('(');
  // The binder and the keywords are gathered in the order the syntax has them, `for<..>` first and
  // `move` last, so that append_tokens spaces them as one run.
  TokenSink head;
  if (e.lifetimes) {
    head.push(e.lifetimes->for_token);
    head.push(e.lifetimes->lt);
    for (const auto& pair : e.lifetimes->lifetimes.pairs()) {
      print(*pair.value, head);
      if (pair.punct) head.push(*pair.punct);
    }
    head.push(e.lifetimes->gt);
  }
  for (const Optional<Ident>* t :
       {&e.const_token, &e.static_token, &e.async_token, &e.move_token}) {
    if (*t) head.push(**t);
  }
  append_tokens(head.finish(), out);
  // With no binder and no keyword, out still ends in the `(` pushed above and no space is due:
  // `(|x| x)` against `(move |x| x)`.
  if (out.back() != '(') out.push_back(' ');
  out.push_back('|');
  for (const auto& pair : e.inputs.pairs()) {
    dump_attrs(pair.value.attrs, out);
    dump_pat(*pair.value.pat, out);
    if (pair.value.ty) {
      out += ": ";
      append_node_tokens(*pair.value.ty, out);
    }
    if (pair.punct) out += ", ";
  }
  // Cuts the `, ` after the last parameter, as dump_list does for arguments.
  if (e.inputs.trailing_punct()) out.resize(out.size() - 2);
  out += "| ";
  // Without a written return type there is no arrow; `|x| -> u8 { x }` gives `(|x| -> u8 { x })`.
  if (!e.output.is_default()) {
    out += "-> ";
    append_node_tokens(*e.output.ty, out);
    out.push_back(' ');
  }
  dump_expr(*e.body, out);
  out.push_back(')');
}

void dump_expr_const(const ExprConst& n, std::string& out) {
  dump_keyword_block("const", n.block, out);
}

void dump_expr_continue(const ExprContinue& e, std::string& out) {
  out += "(continue";
  if (e.label) out += " '" + std::string(e.label->ident.text);
  out.push_back(')');
}

void dump_expr_field(const ExprField& e, std::string& out) {
  out.push_back('(');
  dump_expr(*e.base, out);
  out += " . ";
  dump_member(e.member, out);
  out.push_back(')');
}

void dump_expr_for_loop(const ExprForLoop& e, std::string& out) {
  dump_label(e.label, out);
  out += "for ";
  dump_pat(*e.pat, out);
  out += " in ";
  dump_expr(*e.expr, out);
  out.push_back(' ');
  dump_block(e.body, out);
}

// A group is shown, whereas dump_expr_paren leaves no trace of its node, so the two can be told
// apart.
void dump_expr_group(const ExprGroup& n, std::string& out) {
  out += "(group ";
  dump_expr(*n.expr, out);
  out.push_back(')');
}

void dump_expr_if(const ExprIf& e, std::string& out) {
  out += "if ";
  dump_expr(*e.cond, out);
  out.push_back(' ');
  dump_block(e.then_branch, out);
  // The else branch is an expression of its own. An `else if` comes back into this function
  // through dump_expr, so a long chain uses stack for every link.
  if (e.else_branch) {
    out += " else ";
    dump_expr(*e.else_branch, out);
  }
}

void dump_expr_index(const ExprIndex& e, std::string& out) {
  out.push_back('(');
  dump_expr(*e.expr, out);
  out.push_back('[');
  dump_expr(*e.index, out);
  out += "])";
}

void dump_expr_infer(const ExprInfer&, std::string& out) { out.push_back('_'); }

// The parentheses show how far the initializer reaches: with `&&` as the outer node, `let p = a &&
// b` gives `((let p = a) && b)`.
void dump_expr_let(const ExprLet& e, std::string& out) {
  out += "(let ";
  dump_pat(*e.pat, out);
  out += " = ";
  dump_expr(*e.expr, out);
  out.push_back(')');
}

void dump_expr_lit(const ExprLit& n, std::string& out) { out += n.lit.text; }

void dump_expr_loop(const ExprLoop& e, std::string& out) {
  dump_label(e.label, out);
  dump_keyword_block("loop", e.body, out);
}

void dump_expr_macro(const ExprMacro& n, std::string& out) { append_node_tokens(n.mac, out); }

void dump_expr_match(const ExprMatch& e, std::string& out) {
  out += "match ";
  dump_expr(*e.expr, out);
  out += " {";
  for (const Attribute& a : e.inner_attrs) {
    out.push_back(' ');
    append_node_tokens(a, out);
  }
  for (const Arm& arm : e.arms) {
    out.push_back(' ');
    dump_attrs(arm.attrs, out);
    dump_pat(*arm.pat, out);
    if (arm.guard) {
      out += " if ";
      dump_expr(*arm.guard, out);
    }
    out += " => ";
    dump_expr(*arm.body, out);
    // Written after every arm, whether or not the source has a comma there.
    out.push_back(',');
  }
  // A match with neither arms nor inner attributes ends as ` {}`; otherwise a space goes before
  // the brace.
  out += e.arms.empty() && e.inner_attrs.empty() ? "}" : " }";
}

void dump_expr_method_call(const ExprMethodCall& e, std::string& out) {
  out.push_back('(');
  dump_expr(*e.receiver, out);
  out += " . ";
  dump_ident(e.method, out);
  // The leading `::` is optional in the tree and printed only if present. As append_tokens starts
  // without a space, the list lands directly on the method name.
  if (e.turbofish) {
    TokenSink sink;
    if (e.turbofish->colon2) print(*e.turbofish->colon2, sink);
    sink.push(e.turbofish->lt);
    for (const auto& pair : e.turbofish->args.pairs()) {
      print(*pair.value, sink);
      if (pair.punct) sink.push(*pair.punct);
    }
    sink.push(e.turbofish->gt);
    append_tokens(sink.finish(), out);
  }
  out.push_back('(');
  dump_list(e.args, out);
  out += "))";
}

// Source parentheses are dropped because the node inside already shows its grouping: `(a + b) * c`
// gives `((a + b) * c)`.
void dump_expr_paren(const ExprParen& n, std::string& out) { dump_expr(*n.expr, out); }

void dump_expr_path(const ExprPath& e, std::string& out) { dump_qpath(e.qself, e.path, out); }

// Either end may be missing and takes its space with it: `..` gives `(..)`, `a..` gives `(a ..)`
// and `..b` gives `(.. b)`.
void dump_expr_range(const ExprRange& e, std::string& out) {
  out.push_back('(');
  if (e.start) {
    dump_expr(*e.start, out);
    out.push_back(' ');
  }
  out += e.limits.text();
  if (e.end) {
    out.push_back(' ');
    dump_expr(*e.end, out);
  }
  out.push_back(')');
}

void dump_expr_raw_addr(const ExprRawAddr& e, std::string& out) {
  out += "(&raw " + std::string(e.mutability.text) + " ";
  dump_expr(*e.expr, out);
  out.push_back(')');
}

void dump_expr_reference(const ExprReference& e, std::string& out) {
  out += e.mut_token ? "(&mut " : "(& ";
  dump_expr(*e.expr, out);
  out.push_back(')');
}

void dump_expr_repeat(const ExprRepeat& e, std::string& out) {
  out.push_back('[');
  dump_expr(*e.expr, out);
  out += "; ";
  dump_expr(*e.len, out);
  out.push_back(']');
}

void dump_expr_return(const ExprReturn& e, std::string& out) {
  out += "(return";
  if (e.expr) {
    out.push_back(' ');
    dump_expr(*e.expr, out);
  }
  out.push_back(')');
}

void dump_expr_struct(const ExprStruct& e, std::string& out) {
  dump_qpath(e.qself, e.path, out);
  out += " {";
  for (const auto& pair : e.fields.pairs()) {
    out.push_back(' ');
    dump_attrs(pair.value.attrs, out);
    dump_member(pair.value.member, out);
    // A shorthand field has no expression and is written as its name alone: `S { a, b: 1 }`.
    if (pair.value.expr) {
      out += ": ";
      dump_expr(*pair.value.expr, out);
    }
    // Commas follow the source here, so a trailing one stays visible, unlike in dump_list.
    if (pair.punct) out.push_back(',');
  }
  if (e.dot2) {
    // In `S { .. }` no base follows the dots, so rest must be tested before it is used.
    out += " ..";
    if (e.rest) dump_expr(*e.rest, out);
  }
  out += e.fields.empty() && !e.dot2 ? "}" : " }";
}

void dump_expr_try(const ExprTry& n, std::string& out) {
  out.push_back('(');
  dump_expr(*n.expr, out);
  out += " ?)";
}

void dump_expr_try_block(const ExprTryBlock& n, std::string& out) {
  dump_keyword_block("try", n.block, out);
}

void dump_expr_tuple(const ExprTuple& e, std::string& out) {
  out.push_back('(');
  dump_list(e.elems, out);
  // dump_list has cut a trailing comma, so a tuple of one gets it back: `(a,)` must not read like
  // a grouping.
  if (e.elems.size() == 1) out.push_back(',');
  out.push_back(')');
}

// The space after the operator keeps nested ones apart: `--x` gives `(- (- x))`.
void dump_expr_unary(const ExprUnary& e, std::string& out) {
  out.push_back('(');
  out.push_back(e.op_token.ch);
  out.push_back(' ');
  dump_expr(*e.expr, out);
  out.push_back(')');
}

void dump_expr_unsafe(const ExprUnsafe& n, std::string& out) {
  dump_keyword_block("unsafe", n.block, out);
}

void dump_expr_while(const ExprWhile& e, std::string& out) {
  dump_label(e.label, out);
  out += "while ";
  dump_expr(*e.cond, out);
  out.push_back(' ');
  dump_block(e.body, out);
}

void dump_expr_yield(const ExprYield& e, std::string& out) {
  out += "(yield";
  if (e.expr) {
    out.push_back(' ');
    dump_expr(*e.expr, out);
  }
  out.push_back(')');
}

// The word `verbatim` sets tokens kept without structure apart from a parsed node that would print
// alike.
void dump_expr_verbatim(const ExprVerbatim& n, std::string& out) {
  out += "(verbatim ";
  append_tokens(n.tokens, out);
  out.push_back(')');
}

// The node's own attributes are written here for every kind, so the functions called below must
// not write them again.
void dump_expr(const Expr& expr, std::string& out) {
  dump_attrs(expr.attrs, out);
  switch (expr.kind) {
// Each expression kind in node_kind.def becomes a case that calls dump_ followed by its hook name.
// A kind added there needs a function of that name in this namespace, or the switch does not
// compile.
#define CM_EXPR_KIND(Kind, Struct, hook) \
  case ExprKind::Kind:                   \
    return dump_##hook(cast<Struct>(expr), out);
#include "src/syntax/node_kind.def"
  }
}

void dump_block(const Block& b, std::string& out) {
  if (b.inner_attrs.empty() && b.stmts.empty()) {
    out += "{}";
    return;
  }
  out.push_back('{');
  for (const Attribute& a : b.inner_attrs) {
    out.push_back(' ');
    append_node_tokens(a, out);
  }
  // Only a space separates statements. A `;` appears where the statement has one, so `{ a }`,
  // whose last expression is the value, stays distinct from `{ a; }`.
  for (const Box<Stmt>& s : b.stmts) {
    out.push_back(' ');
    dump_stmt(*s, out);
  }
  out += " }";
}

void dump_local(const Local& s, std::string& out) {
  dump_attrs(s.attrs, out);
  out += "let ";
  dump_pat(*s.pat, out);
  if (s.ty) {
    out += ": ";
    append_node_tokens(*s.ty, out);
  }
  if (s.init) {
    out += " = ";
    dump_expr(*s.init, out);
  }
  if (s.diverge) {
    out += " else ";
    dump_block(*s.diverge, out);
  }
  out.push_back(';');
}

// A nested item is flattened to tokens, so function bodies inside it do not show their tree.
void dump_stmt_item(const StmtItem& n, std::string& out) { append_node_tokens(*n.item, out); }

void dump_stmt_expr(const StmtExpr& s, std::string& out) {
  dump_expr(*s.expr, out);
  if (s.semi) out.push_back(';');
}

void dump_stmt_macro(const StmtMacro& s, std::string& out) {
  dump_attrs(s.attrs, out);
  append_node_tokens(s.mac, out);
  if (s.semi) out.push_back(';');
}

void dump_stmt_empty(const StmtEmpty&, std::string& out) { out.push_back(';'); }

// Unlike dump_expr, this writes no attributes: the functions for `let` and macro statements write
// their own, and an expression statement gets them from dump_expr.
void dump_stmt(const Stmt& stmt, std::string& out) {
  switch (stmt.kind) {
#define CM_STMT_KIND(Kind, Struct, hook) \
  case StmtKind::Kind:                   \
    return dump_##hook(cast<Struct>(stmt), out);
#include "src/syntax/node_kind.def"
  }
}

void dump_pat_const(const PatConst& n, std::string& out) {
  dump_keyword_block("const", n.block, out);
}

void dump_pat_group(const PatGroup& n, std::string& out) {
  out += "(group ";
  dump_pat(*n.pat, out);
  out.push_back(')');
}

// Parentheses appear only with a subpattern, where they show how far `@` reaches: `x @ 1 | 2`,
// with `|` as the outer node, gives `((x @ 1) | 2)`.
void dump_pat_ident(const PatIdent& p, std::string& out) {
  if (p.subpat) out.push_back('(');
  if (p.ref_token) out += "ref ";
  if (p.mut_token) out += "mut ";
  dump_ident(p.ident, out);
  if (p.subpat) {
    out += " @ ";
    dump_pat(*p.subpat, out);
    out.push_back(')');
  }
}

// The literal is held as an expression, so this crosses back to dump_expr, as the ends of a range
// pattern do.
void dump_pat_lit(const PatLit& n, std::string& out) { dump_expr(*n.expr, out); }

void dump_pat_macro(const PatMacro& n, std::string& out) { append_node_tokens(n.mac, out); }

void dump_pat_or(const PatOr& p, std::string& out) {
  out.push_back('(');
  // A leading `|` is kept, so `| a | b` gives `(| a | b)`.
  if (p.leading_vert) out += "| ";
  for (const auto& pair : p.cases.pairs()) {
    dump_pat(*pair.value, out);
    if (pair.punct) out += " | ";
  }
  out.push_back(')');
}

void dump_pat_paren(const PatParen& n, std::string& out) { dump_pat(*n.pat, out); }

void dump_pat_path(const PatPath& p, std::string& out) { dump_qpath(p.qself, p.path, out); }

void dump_pat_range(const PatRange& p, std::string& out) {
  out.push_back('(');
  if (p.start) {
    dump_expr(*p.start, out);
    out.push_back(' ');
  }
  out += p.limits.text();
  if (p.end) {
    out.push_back(' ');
    dump_expr(*p.end, out);
  }
  out.push_back(')');
}

void dump_pat_reference(const PatReference& p, std::string& out) {
  out += p.mut_token ? "(&mut " : "(& ";
  dump_pat(*p.pat, out);
  out.push_back(')');
}

void dump_pat_rest(const PatRest&, std::string& out) { out += ".."; }

void dump_pat_slice(const PatSlice& n, std::string& out) {
  out.push_back('[');
  dump_pat_list(n.elems, out);
  out.push_back(']');
}

void dump_pat_struct(const PatStruct& p, std::string& out) {
  dump_qpath(p.qself, p.path, out);
  out += " {";
  for (const auto& pair : p.fields.pairs()) {
    out.push_back(' ');
    dump_attrs(pair.value.attrs, out);
    // Without a colon the field is shorthand and its pattern already carries the name, as in `S {
    // ref a, b: 1 }`; writing the member too would repeat it.
    if (pair.value.colon) {
      dump_member(pair.value.member, out);
      out += ": ";
    }
    dump_pat(*pair.value.pat, out);
    if (pair.punct) out.push_back(',');
  }
  if (p.rest) {
    out.push_back(' ');
    dump_attrs(p.rest_attrs, out);
    out += "..";
  }
  // A pattern with neither fields nor `..` closes as `S {}`.
  out += p.fields.empty() && !p.rest ? "}" : " }";
}

void dump_pat_tuple(const PatTuple& p, std::string& out) {
  out.push_back('(');
  dump_pat_list(p.elems, out);
  // Size alone is not enough here: `(..)` has one element and no comma, and must not gain one.
  if (p.elems.size() == 1 && p.elems.trailing_punct()) out.push_back(',');  // `(a,)`
  out.push_back(')');
}

void dump_pat_tuple_struct(const PatTupleStruct& p, std::string& out) {
  dump_qpath(p.qself, p.path, out);
  out.push_back('(');
  dump_pat_list(p.elems, out);
  out.push_back(')');
}

void dump_pat_verbatim(const PatVerbatim& n, std::string& out) {
  out += "(verbatim ";
  append_tokens(n.tokens, out);
  out.push_back(')');
}

void dump_pat_wild(const PatWild&, std::string& out) { out.push_back('_'); }

// No attributes are written here. Those of a struct pattern's field or a closure's parameter are
// written by the function that owns the list.
void dump_pat(const Pat& pat, std::string& out) {
  switch (pat.kind) {
#define CM_PAT_KIND(Kind, Struct, hook) \
  case PatKind::Kind:                   \
    return dump_##hook(cast<Struct>(pat), out);
#include "src/syntax/node_kind.def"
  }
}

}  // namespace

std::string dump(const Expr& expr) {
  std::string out;
  dump_expr(expr, out);
  return out;
}

std::string dump(const Pat& pat) {
  std::string out;
  dump_pat(pat, out);
  return out;
}

std::string dump(const Stmt& stmt) {
  std::string out;
  dump_stmt(stmt, out);
  return out;
}

std::string dump(const Block& block) {
  std::string out;
  dump_block(block, out);
  return out;
}

}  // namespace cm::syntax
