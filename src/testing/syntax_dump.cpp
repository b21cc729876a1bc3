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
  static constexpr char kOpen[] = {'(', '[', '{', 0};
  static constexpr char kClose[] = {')', ']', '}', 0};
  const token::TokenBuffer& b = tokens.buffer();
  auto at = [&](uint32_t i) -> const TokenEntry* {
    return i >= tokens.begin_index() && i < tokens.end_index() ? &b.entries[i] : nullptr;
  };
  auto is_punct = [](const TokenEntry* e, char ch) {
    return e != nullptr && e->kind == TokenKind::Punct && e->ch == ch;
  };
  auto is_kind = [](const TokenEntry* e, TokenKind kind) {
    return e != nullptr && e->kind == kind;
  };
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

template <class T>
void append_node_tokens(const T& node, std::string& out) {
  append_tokens(to_tokens(node), out);
}

void dump_expr(const Expr& e, std::string& out);
void dump_pat(const Pat& p, std::string& out);
void dump_stmt(const Stmt& s, std::string& out);
void dump_block(const Block& b, std::string& out);

void dump_attrs(const List<Attribute>& attrs, std::string& out) {
  for (const Attribute& a : attrs) {
    append_node_tokens(a, out);
    out.push_back(' ');
  }
}

void dump_qpath(const Optional<QSelf>& qself, const Path& path, std::string& out) {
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

void dump_expr(const Expr& expr, std::string& out) {
  dump_attrs(expr.attrs, out);
  switch (expr.kind) {
    case ExprKind::Array: {
      out.push_back('[');
      dump_list(cast<ExprArray>(expr).elems, out);
      out.push_back(']');
      return;
    }
    case ExprKind::Assign: {
      const ExprAssign& e = cast<ExprAssign>(expr);
      out.push_back('(');
      dump_expr(*e.left, out);
      out += " = ";
      dump_expr(*e.right, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Async: {
      const ExprAsync& e = cast<ExprAsync>(expr);
      dump_keyword_block(e.move_token ? "async move" : "async", e.block, out);
      return;
    }
    case ExprKind::Await: {
      out.push_back('(');
      dump_expr(*cast<ExprAwait>(expr).base, out);
      out += " . await)";
      return;
    }
    case ExprKind::Binary: {
      const ExprBinary& e = cast<ExprBinary>(expr);
      out.push_back('(');
      dump_expr(*e.left, out);
      out += " " + e.op_token.text() + " ";
      dump_expr(*e.right, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Block: {
      const ExprBlock& e = cast<ExprBlock>(expr);
      dump_label(e.label, out);
      dump_block(e.block, out);
      return;
    }
    case ExprKind::Break: {
      const ExprBreak& e = cast<ExprBreak>(expr);
      out += "(break";
      if (e.label) out += " '" + std::string(e.label->ident.text);
      if (e.expr) {
        out.push_back(' ');
        dump_expr(*e.expr, out);
      }
      out.push_back(')');
      return;
    }
    case ExprKind::Call: {
      const ExprCall& e = cast<ExprCall>(expr);
      out.push_back('(');
      dump_expr(*e.func, out);
      out.push_back('(');
      dump_list(e.args, out);
      out += "))";
      return;
    }
    case ExprKind::Cast: {
      const ExprCast& e = cast<ExprCast>(expr);
      out.push_back('(');
      dump_expr(*e.expr, out);
      out += " as ";
      append_node_tokens(*e.ty, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Closure: {
      const ExprClosure& e = cast<ExprClosure>(expr);
      out.push_back('(');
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
      if (e.inputs.trailing_punct()) out.resize(out.size() - 2);
      out += "| ";
      if (!e.output.is_default()) {
        out += "-> ";
        append_node_tokens(*e.output.ty, out);
        out.push_back(' ');
      }
      dump_expr(*e.body, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Const:
      dump_keyword_block("const", cast<ExprConst>(expr).block, out);
      return;
    case ExprKind::Continue: {
      const ExprContinue& e = cast<ExprContinue>(expr);
      out += "(continue";
      if (e.label) out += " '" + std::string(e.label->ident.text);
      out.push_back(')');
      return;
    }
    case ExprKind::Field: {
      const ExprField& e = cast<ExprField>(expr);
      out.push_back('(');
      dump_expr(*e.base, out);
      out += " . ";
      dump_member(e.member, out);
      out.push_back(')');
      return;
    }
    case ExprKind::ForLoop: {
      const ExprForLoop& e = cast<ExprForLoop>(expr);
      dump_label(e.label, out);
      out += "for ";
      dump_pat(*e.pat, out);
      out += " in ";
      dump_expr(*e.expr, out);
      out.push_back(' ');
      dump_block(e.body, out);
      return;
    }
    case ExprKind::Group: {
      out += "(group ";
      dump_expr(*cast<ExprGroup>(expr).expr, out);
      out.push_back(')');
      return;
    }
    case ExprKind::If: {
      const ExprIf& e = cast<ExprIf>(expr);
      out += "if ";
      dump_expr(*e.cond, out);
      out.push_back(' ');
      dump_block(e.then_branch, out);
      if (e.else_branch) {
        out += " else ";
        dump_expr(*e.else_branch, out);
      }
      return;
    }
    case ExprKind::Index: {
      const ExprIndex& e = cast<ExprIndex>(expr);
      out.push_back('(');
      dump_expr(*e.expr, out);
      out.push_back('[');
      dump_expr(*e.index, out);
      out += "])";
      return;
    }
    case ExprKind::Infer:
      out.push_back('_');
      return;
    case ExprKind::Let: {
      const ExprLet& e = cast<ExprLet>(expr);
      out += "(let ";
      dump_pat(*e.pat, out);
      out += " = ";
      dump_expr(*e.expr, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Lit:
      out += cast<ExprLit>(expr).lit.text;
      return;
    case ExprKind::Loop: {
      const ExprLoop& e = cast<ExprLoop>(expr);
      dump_label(e.label, out);
      dump_keyword_block("loop", e.body, out);
      return;
    }
    case ExprKind::Macro:
      append_node_tokens(cast<ExprMacro>(expr).mac, out);
      return;
    case ExprKind::Match: {
      const ExprMatch& e = cast<ExprMatch>(expr);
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
        out.push_back(',');
      }
      out += e.arms.empty() && e.inner_attrs.empty() ? "}" : " }";
      return;
    }
    case ExprKind::MethodCall: {
      const ExprMethodCall& e = cast<ExprMethodCall>(expr);
      out.push_back('(');
      dump_expr(*e.receiver, out);
      out += " . ";
      dump_ident(e.method, out);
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
      return;
    }
    case ExprKind::Paren:
      dump_expr(*cast<ExprParen>(expr).expr, out);
      return;
    case ExprKind::Path: {
      const ExprPath& e = cast<ExprPath>(expr);
      dump_qpath(e.qself, e.path, out);
      return;
    }
    case ExprKind::Range: {
      const ExprRange& e = cast<ExprRange>(expr);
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
      return;
    }
    case ExprKind::RawAddr: {
      const ExprRawAddr& e = cast<ExprRawAddr>(expr);
      out += "(&raw " + std::string(e.mutability.text) + " ";
      dump_expr(*e.expr, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Reference: {
      const ExprReference& e = cast<ExprReference>(expr);
      out += e.mut_token ? "(&mut " : "(& ";
      dump_expr(*e.expr, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Repeat: {
      const ExprRepeat& e = cast<ExprRepeat>(expr);
      out.push_back('[');
      dump_expr(*e.expr, out);
      out += "; ";
      dump_expr(*e.len, out);
      out.push_back(']');
      return;
    }
    case ExprKind::Return: {
      const ExprReturn& e = cast<ExprReturn>(expr);
      out += "(return";
      if (e.expr) {
        out.push_back(' ');
        dump_expr(*e.expr, out);
      }
      out.push_back(')');
      return;
    }
    case ExprKind::Struct: {
      const ExprStruct& e = cast<ExprStruct>(expr);
      dump_qpath(e.qself, e.path, out);
      out += " {";
      for (const auto& pair : e.fields.pairs()) {
        out.push_back(' ');
        dump_attrs(pair.value.attrs, out);
        dump_member(pair.value.member, out);
        if (pair.value.expr) {
          out += ": ";
          dump_expr(*pair.value.expr, out);
        }
        if (pair.punct) out.push_back(',');
      }
      if (e.dot2) {
        out += " ..";
        if (e.rest) dump_expr(*e.rest, out);
      }
      out += e.fields.empty() && !e.dot2 ? "}" : " }";
      return;
    }
    case ExprKind::Try: {
      out.push_back('(');
      dump_expr(*cast<ExprTry>(expr).expr, out);
      out += " ?)";
      return;
    }
    case ExprKind::TryBlock:
      dump_keyword_block("try", cast<ExprTryBlock>(expr).block, out);
      return;
    case ExprKind::Tuple: {
      const ExprTuple& e = cast<ExprTuple>(expr);
      out.push_back('(');
      dump_list(e.elems, out);
      if (e.elems.size() == 1) out.push_back(',');
      out.push_back(')');
      return;
    }
    case ExprKind::Unary: {
      const ExprUnary& e = cast<ExprUnary>(expr);
      out.push_back('(');
      out.push_back(e.op_token.ch);
      out.push_back(' ');
      dump_expr(*e.expr, out);
      out.push_back(')');
      return;
    }
    case ExprKind::Unsafe:
      dump_keyword_block("unsafe", cast<ExprUnsafe>(expr).block, out);
      return;
    case ExprKind::While: {
      const ExprWhile& e = cast<ExprWhile>(expr);
      dump_label(e.label, out);
      out += "while ";
      dump_expr(*e.cond, out);
      out.push_back(' ');
      dump_block(e.body, out);
      return;
    }
    case ExprKind::Yield: {
      const ExprYield& e = cast<ExprYield>(expr);
      out += "(yield";
      if (e.expr) {
        out.push_back(' ');
        dump_expr(*e.expr, out);
      }
      out.push_back(')');
      return;
    }
    case ExprKind::Verbatim:
      out += "(verbatim ";
      append_tokens(cast<ExprVerbatim>(expr).tokens, out);
      out.push_back(')');
      return;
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
  for (const Box<Stmt>& s : b.stmts) {
    out.push_back(' ');
    dump_stmt(*s, out);
  }
  out += " }";
}

void dump_stmt(const Stmt& stmt, std::string& out) {
  switch (stmt.kind) {
    case StmtKind::Local: {
      const Local& s = cast<Local>(stmt);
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
      return;
    }
    case StmtKind::Item:
      append_node_tokens(*cast<StmtItem>(stmt).item, out);
      return;
    case StmtKind::Expr: {
      const StmtExpr& s = cast<StmtExpr>(stmt);
      dump_expr(*s.expr, out);
      if (s.semi) out.push_back(';');
      return;
    }
    case StmtKind::Macro: {
      const StmtMacro& s = cast<StmtMacro>(stmt);
      dump_attrs(s.attrs, out);
      append_node_tokens(s.mac, out);
      if (s.semi) out.push_back(';');
      return;
    }
    case StmtKind::Empty:
      out.push_back(';');
      return;
  }
}

void dump_pat(const Pat& pat, std::string& out) {
  switch (pat.kind) {
    case PatKind::Const:
      dump_keyword_block("const", cast<PatConst>(pat).block, out);
      return;
    case PatKind::Group:
      out += "(group ";
      dump_pat(*cast<PatGroup>(pat).pat, out);
      out.push_back(')');
      return;
    case PatKind::Ident: {
      const PatIdent& p = cast<PatIdent>(pat);
      if (p.subpat) out.push_back('(');
      if (p.ref_token) out += "ref ";
      if (p.mut_token) out += "mut ";
      dump_ident(p.ident, out);
      if (p.subpat) {
        out += " @ ";
        dump_pat(*p.subpat, out);
        out.push_back(')');
      }
      return;
    }
    case PatKind::Lit:
      dump_expr(*cast<PatLit>(pat).expr, out);
      return;
    case PatKind::Macro:
      append_node_tokens(cast<PatMacro>(pat).mac, out);
      return;
    case PatKind::Or: {
      const PatOr& p = cast<PatOr>(pat);
      out.push_back('(');
      if (p.leading_vert) out += "| ";
      for (const auto& pair : p.cases.pairs()) {
        dump_pat(*pair.value, out);
        if (pair.punct) out += " | ";
      }
      out.push_back(')');
      return;
    }
    case PatKind::Paren:
      dump_pat(*cast<PatParen>(pat).pat, out);
      return;
    case PatKind::Path: {
      const PatPath& p = cast<PatPath>(pat);
      dump_qpath(p.qself, p.path, out);
      return;
    }
    case PatKind::Range: {
      const PatRange& p = cast<PatRange>(pat);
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
      return;
    }
    case PatKind::Reference: {
      const PatReference& p = cast<PatReference>(pat);
      out += p.mut_token ? "(&mut " : "(& ";
      dump_pat(*p.pat, out);
      out.push_back(')');
      return;
    }
    case PatKind::Rest:
      out += "..";
      return;
    case PatKind::Slice:
      out.push_back('[');
      dump_pat_list(cast<PatSlice>(pat).elems, out);
      out.push_back(']');
      return;
    case PatKind::Struct: {
      const PatStruct& p = cast<PatStruct>(pat);
      dump_qpath(p.qself, p.path, out);
      out += " {";
      for (const auto& pair : p.fields.pairs()) {
        out.push_back(' ');
        dump_attrs(pair.value.attrs, out);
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
      out += p.fields.empty() && !p.rest ? "}" : " }";
      return;
    }
    case PatKind::Tuple: {
      const PatTuple& p = cast<PatTuple>(pat);
      out.push_back('(');
      dump_pat_list(p.elems, out);
      if (p.elems.size() == 1 && p.elems.trailing_punct()) out.push_back(',');  // `(a,)`
      out.push_back(')');
      return;
    }
    case PatKind::TupleStruct: {
      const PatTupleStruct& p = cast<PatTupleStruct>(pat);
      dump_qpath(p.qself, p.path, out);
      out.push_back('(');
      dump_pat_list(p.elems, out);
      out.push_back(')');
      return;
    }
    case PatKind::Verbatim:
      out += "(verbatim ";
      append_tokens(cast<PatVerbatim>(pat).tokens, out);
      out.push_back(')');
      return;
    case PatKind::Wild:
      out.push_back('_');
      return;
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
