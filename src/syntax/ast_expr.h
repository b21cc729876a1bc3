// Expressions, patterns, statements and blocks.
#ifndef CORVELMANTA_SYNTAX_AST_EXPR_H_
#define CORVELMANTA_SYNTAX_AST_EXPR_H_

#include "src/syntax/ast_base.h"
#include "src/syntax/ast_type.h"

namespace cm::syntax {

// ---------------------------------------------------------------------------
// Blocks and statements

// BlockExpression's braces: `{` InnerAttribute* Statements? `}`
struct Block {
  Delim brace;
  List<Attribute> inner_attrs;
  List<Box<Stmt>> stmts;
};

// LoopLabel: LIFETIME_OR_LABEL `:`
struct Label {
  Lifetime name;
  Punct colon;
};

// A field of a struct expression or pattern, or the member of a field
// access: a name, a tuple index (`0`), or, for `x.0.1`, the float literal
// `0.1` that the lexer makes of two indices (kept as one token so that the
// tokens print back as they came).
// UnnamedDot is a float literal that ends with a dot (`0.` of `s.0. len()`,
// which the lexer reads as one literal): the index and the dot of the next
// member, whose node keeps a dot of its own at the literal's span but does
// not print it.
struct Member {
  enum class Kind : uint8_t { Named, Unnamed, UnnamedPair, UnnamedDot };
  Kind kind = Kind::Named;
  Ident ident;    // Named
  Literal index;  // Unnamed: an integer literal; UnnamedPair, UnnamedDot: the float literal
};

// ---------------------------------------------------------------------------
// Expressions

enum class ExprKind : uint8_t {
#define CM_EXPR_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

// Every expression may carry outer attributes (`#[cfg(x)] a + b`).
struct Expr {
  const ExprKind kind;
  explicit Expr(ExprKind k) : kind(k) {}
  List<Attribute> attrs;
};

// ArrayExpression: `[` ArrayElements? `]`
struct ExprArray final : Expr {
  static constexpr ExprKind kKind = ExprKind::Array;
  ExprArray() : Expr(kKind) {}
  Delim bracket;
  Punctuated<Box<Expr>> elems;
};

// AssignmentExpression: Expression `=` Expression
struct ExprAssign final : Expr {
  static constexpr ExprKind kKind = ExprKind::Assign;
  ExprAssign() : Expr(kKind) {}
  Box<Expr> left;
  Punct eq;
  Box<Expr> right;
};

// AsyncBlockExpression: `async` `move`? BlockExpression
struct ExprAsync final : Expr {
  static constexpr ExprKind kKind = ExprKind::Async;
  ExprAsync() : Expr(kKind) {}
  Ident async_token;
  Optional<Ident> move_token;
  Block block;
};

// AwaitExpression: Expression `.` `await`
struct ExprAwait final : Expr {
  static constexpr ExprKind kKind = ExprKind::Await;
  ExprAwait() : Expr(kKind) {}
  Box<Expr> base;
  Punct dot;
  Ident await_token;
};

enum class BinaryOp : uint8_t {
  Add, Sub, Mul, Div, Rem, And, Or, BitXor, BitAnd, BitOr, Shl, Shr,
  Eq, Lt, Le, Ne, Ge, Gt,
  AddAssign, SubAssign, MulAssign, DivAssign, RemAssign, BitXorAssign, BitAndAssign,
  BitOrAssign, ShlAssign, ShrAssign,
};

// ArithmeticOrLogicalExpression, ComparisonExpression, LazyBooleanExpression,
// CompoundAssignmentExpression: Expression OP Expression
struct ExprBinary final : Expr {
  static constexpr ExprKind kKind = ExprKind::Binary;
  ExprBinary() : Expr(kKind) {}
  Box<Expr> left;
  BinaryOp op = BinaryOp::Add;
  Op op_token;
  Box<Expr> right;
};

// BlockExpression with an optional label: `'a: { ... }`
struct ExprBlock final : Expr {
  static constexpr ExprKind kKind = ExprKind::Block;
  ExprBlock() : Expr(kKind) {}
  Optional<Label> label;
  Block block;
};

// BreakExpression: `break` LIFETIME_OR_LABEL? Expression?
struct ExprBreak final : Expr {
  static constexpr ExprKind kKind = ExprKind::Break;
  ExprBreak() : Expr(kKind) {}
  Ident break_token;
  Optional<Lifetime> label;
  Box<Expr> expr;  // may be empty
};

// CallExpression: Expression `(` CallParams? `)`
struct ExprCall final : Expr {
  static constexpr ExprKind kKind = ExprKind::Call;
  ExprCall() : Expr(kKind) {}
  Box<Expr> func;
  Delim paren;
  Punctuated<Box<Expr>> args;
};

// TypeCastExpression: Expression `as` TypeNoBounds
struct ExprCast final : Expr {
  static constexpr ExprKind kKind = ExprKind::Cast;
  ExprCast() : Expr(kKind) {}
  Box<Expr> expr;
  Ident as_token;
  Box<Type> ty;
};

// ClosureParam: OuterAttribute* PatternNoTopAlt (`:` Type)?
struct ClosureParam {
  List<Attribute> attrs;
  Box<Pat> pat;
  Optional<Punct> colon;
  Box<Type> ty;  // set exactly when colon is
};

// ClosureExpression: ForLifetimes? `const`? `static`? `async`? `move`?
//     (`||` | `|` ClosureParameters? `|`) (Expression | `->` TypeNoBounds BlockExpression)
// For `||` both bars are the two halves of that token.
struct ExprClosure final : Expr {
  static constexpr ExprKind kKind = ExprKind::Closure;
  ExprClosure() : Expr(kKind) {}
  Optional<BoundLifetimes> lifetimes;
  Optional<Ident> const_token;
  Optional<Ident> static_token;
  Optional<Ident> async_token;
  Optional<Ident> move_token;
  Punct or1;
  Punctuated<ClosureParam> inputs;
  Punct or2;
  ReturnType output;
  Box<Expr> body;
};

// ConstBlockExpression: `const` BlockExpression
struct ExprConst final : Expr {
  static constexpr ExprKind kKind = ExprKind::Const;
  ExprConst() : Expr(kKind) {}
  Ident const_token;
  Block block;
};

// ContinueExpression: `continue` LIFETIME_OR_LABEL?
struct ExprContinue final : Expr {
  static constexpr ExprKind kKind = ExprKind::Continue;
  ExprContinue() : Expr(kKind) {}
  Ident continue_token;
  Optional<Lifetime> label;
};

// FieldExpression: Expression `.` IDENTIFIER
// TupleIndexingExpression: Expression `.` TUPLE_INDEX
struct ExprField final : Expr {
  static constexpr ExprKind kKind = ExprKind::Field;
  ExprField() : Expr(kKind) {}
  Box<Expr> base;
  Punct dot;
  Member member;
};

// IteratorLoopExpression: LoopLabel? `for` Pattern `in` Expression BlockExpression
struct ExprForLoop final : Expr {
  static constexpr ExprKind kKind = ExprKind::ForLoop;
  ExprForLoop() : Expr(kKind) {}
  Optional<Label> label;
  Ident for_token;
  Box<Pat> pat;
  Ident in_token;
  Box<Expr> expr;
  Block body;
};

// An expression in an invisible group (a macro_rules! `$e:expr` capture).
struct ExprGroup final : Expr {
  static constexpr ExprKind kKind = ExprKind::Group;
  ExprGroup() : Expr(kKind) {}
  Delim group;
  Box<Expr> expr;
};

// IfExpression: `if` Conditions BlockExpression (`else` (BlockExpression | IfExpression))?
// The condition may be a `let` chain (ExprLet joined by `&&`).
struct ExprIf final : Expr {
  static constexpr ExprKind kKind = ExprKind::If;
  ExprIf() : Expr(kKind) {}
  Ident if_token;
  Box<Expr> cond;
  Block then_branch;
  Optional<Ident> else_token;
  Box<Expr> else_branch;  // an ExprIf or an ExprBlock; set exactly when else_token is
};

// IndexExpression: Expression `[` Expression `]`
struct ExprIndex final : Expr {
  static constexpr ExprKind kKind = ExprKind::Index;
  ExprIndex() : Expr(kKind) {}
  Box<Expr> expr;
  Delim bracket;
  Box<Expr> index;
};

// UnderscoreExpression: `_`
struct ExprInfer final : Expr {
  static constexpr ExprKind kKind = ExprKind::Infer;
  ExprInfer() : Expr(kKind) {}
  Ident underscore;
};

// `let` Pattern `=` Scrutinee, in the condition of `if` and `while`
struct ExprLet final : Expr {
  static constexpr ExprKind kKind = ExprKind::Let;
  ExprLet() : Expr(kKind) {}
  Ident let_token;
  Box<Pat> pat;
  Punct eq;
  Box<Expr> expr;
};

// LiteralExpression. `true` and `false` are identifiers in the token model
// and parse as paths.
struct ExprLit final : Expr {
  static constexpr ExprKind kKind = ExprKind::Lit;
  ExprLit() : Expr(kKind) {}
  Literal lit;
};

// InfiniteLoopExpression: LoopLabel? `loop` BlockExpression
struct ExprLoop final : Expr {
  static constexpr ExprKind kKind = ExprKind::Loop;
  ExprLoop() : Expr(kKind) {}
  Optional<Label> label;
  Ident loop_token;
  Block body;
};

// MacroInvocation in expression position
struct ExprMacro final : Expr {
  static constexpr ExprKind kKind = ExprKind::Macro;
  ExprMacro() : Expr(kKind) {}
  Macro mac;
};

// MatchArm: OuterAttribute* Pattern MatchArmGuard? `=>` Expression `,`?
struct Arm {
  List<Attribute> attrs;
  Box<Pat> pat;
  Optional<Ident> if_token;
  Box<Expr> guard;  // set exactly when if_token is
  Op fat_arrow;
  Box<Expr> body;
  Optional<Punct> comma;
};

// MatchExpression: `match` Scrutinee `{` InnerAttribute* MatchArms? `}`
struct ExprMatch final : Expr {
  static constexpr ExprKind kKind = ExprKind::Match;
  ExprMatch() : Expr(kKind) {}
  Ident match_token;
  Box<Expr> expr;
  Delim brace;
  List<Attribute> inner_attrs;
  List<Arm> arms;
};

// MethodCallExpression: Expression `.` PathExprSegment `(` CallParams? `)`
struct ExprMethodCall final : Expr {
  static constexpr ExprKind kKind = ExprKind::MethodCall;
  ExprMethodCall() : Expr(kKind) {}
  Box<Expr> receiver;
  Punct dot;
  Ident method;
  Box<AngleBracketedGenericArguments> turbofish;  // may be empty
  Delim paren;
  Punctuated<Box<Expr>> args;
};

// GroupedExpression: `(` Expression `)`
struct ExprParen final : Expr {
  static constexpr ExprKind kKind = ExprKind::Paren;
  ExprParen() : Expr(kKind) {}
  Delim paren;
  Box<Expr> expr;
};

// PathExpression: PathInExpression | QualifiedPathInExpression
struct ExprPath final : Expr {
  static constexpr ExprKind kKind = ExprKind::Path;
  ExprPath() : Expr(kKind) {}
  Optional<QSelf> qself;
  Path path;
};

// RangeExpression: `a..b`, `a..`, `..b`, `..`, `a..=b`, `..=b`
struct ExprRange final : Expr {
  static constexpr ExprKind kKind = ExprKind::Range;
  ExprRange() : Expr(kKind) {}
  Box<Expr> start;  // may be empty
  Op limits;        // `..` or `..=`
  Box<Expr> end;    // may be empty
};

// RawBorrowExpression: `&` `raw` (`const` | `mut`) Expression
struct ExprRawAddr final : Expr {
  static constexpr ExprKind kKind = ExprKind::RawAddr;
  ExprRawAddr() : Expr(kKind) {}
  Punct and_token;
  Ident raw_token;
  Ident mutability;  // `const` or `mut`
  Box<Expr> expr;
};

// BorrowExpression: `&` `mut`? Expression  (`&&x` is two of them)
struct ExprReference final : Expr {
  static constexpr ExprKind kKind = ExprKind::Reference;
  ExprReference() : Expr(kKind) {}
  Punct and_token;
  Optional<Ident> mut_token;
  Box<Expr> expr;
};

// ArrayExpression: `[` Expression `;` Expression `]`
struct ExprRepeat final : Expr {
  static constexpr ExprKind kKind = ExprKind::Repeat;
  ExprRepeat() : Expr(kKind) {}
  Delim bracket;
  Box<Expr> expr;
  Punct semi;
  Box<Expr> len;
};

// ReturnExpression: `return` Expression?
struct ExprReturn final : Expr {
  static constexpr ExprKind kKind = ExprKind::Return;
  ExprReturn() : Expr(kKind) {}
  Ident return_token;
  Box<Expr> expr;  // may be empty
};

// StructExprField: OuterAttribute* (IDENTIFIER | (IDENTIFIER | TUPLE_INDEX) `:` Expression)
// The shorthand `S { x }` has no colon and no expression.
struct FieldValue {
  List<Attribute> attrs;
  Member member;
  Optional<Punct> colon;
  Box<Expr> expr;  // set exactly when colon is
};

// StructExpression: PathInExpression `{` (StructExprFields | StructBase)? `}`
struct ExprStruct final : Expr {
  static constexpr ExprKind kKind = ExprKind::Struct;
  ExprStruct() : Expr(kKind) {}
  Optional<QSelf> qself;
  Path path;
  Delim brace;
  Punctuated<FieldValue> fields;
  Optional<Op> dot2;  // `..` of `..base` (or of a bare `..`)
  Box<Expr> rest;          // may be empty
};

// ErrorPropagationExpression: Expression `?`
struct ExprTry final : Expr {
  static constexpr ExprKind kKind = ExprKind::Try;
  ExprTry() : Expr(kKind) {}
  Box<Expr> expr;
  Punct question;
};

// `try` BlockExpression (unstable)
struct ExprTryBlock final : Expr {
  static constexpr ExprKind kKind = ExprKind::TryBlock;
  ExprTryBlock() : Expr(kKind) {}
  Ident try_token;
  Block block;
};

// TupleExpression: `(` TupleElements? `)`
struct ExprTuple final : Expr {
  static constexpr ExprKind kKind = ExprKind::Tuple;
  ExprTuple() : Expr(kKind) {}
  Delim paren;
  Punctuated<Box<Expr>> elems;
};

enum class UnaryOp : uint8_t { Deref, Not, Neg };

// DereferenceExpression `*e`, NegationExpression `-e`, `!e`
struct ExprUnary final : Expr {
  static constexpr ExprKind kKind = ExprKind::Unary;
  ExprUnary() : Expr(kKind) {}
  UnaryOp op = UnaryOp::Not;
  Punct op_token;
  Box<Expr> expr;
};

// UnsafeBlockExpression: `unsafe` BlockExpression
struct ExprUnsafe final : Expr {
  static constexpr ExprKind kKind = ExprKind::Unsafe;
  ExprUnsafe() : Expr(kKind) {}
  Ident unsafe_token;
  Block block;
};

// PredicateLoopExpression: LoopLabel? `while` Conditions BlockExpression
struct ExprWhile final : Expr {
  static constexpr ExprKind kKind = ExprKind::While;
  ExprWhile() : Expr(kKind) {}
  Optional<Label> label;
  Ident while_token;
  Box<Expr> cond;
  Block body;
};

// `yield` Expression? (unstable)
struct ExprYield final : Expr {
  static constexpr ExprKind kKind = ExprKind::Yield;
  ExprYield() : Expr(kKind) {}
  Ident yield_token;
  Box<Expr> expr;  // may be empty
};

// An expression kept as raw tokens (unstable syntax).
struct ExprVerbatim final : Expr {
  static constexpr ExprKind kKind = ExprKind::Verbatim;
  ExprVerbatim() : Expr(kKind) {}
  TokenRange tokens;
};

// ---------------------------------------------------------------------------
// Patterns

enum class PatKind : uint8_t {
#define CM_PAT_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

struct Pat {
  const PatKind kind;
  explicit Pat(PatKind k) : kind(k) {}
};

// ConstBlockExpression in pattern position: `const { ... }`
struct PatConst final : Pat {
  static constexpr PatKind kKind = PatKind::Const;
  PatConst() : Pat(kKind) {}
  Ident const_token;
  Block block;
};

// A pattern in an invisible group (a macro_rules! `$p:pat` capture).
struct PatGroup final : Pat {
  static constexpr PatKind kKind = PatKind::Group;
  PatGroup() : Pat(kKind) {}
  Delim group;
  Box<Pat> pat;
};

// IdentifierPattern: `ref`? `mut`? IDENTIFIER (`@` PatternNoTopAlt)?
struct PatIdent final : Pat {
  static constexpr PatKind kKind = PatKind::Ident;
  PatIdent() : Pat(kKind) {}
  Optional<Ident> ref_token;
  Optional<Ident> mut_token;
  Ident ident;
  Optional<Punct> at;
  Box<Pat> subpat;  // set exactly when at is
};

// LiteralPattern: `-`? LiteralExpression, kept as an expression (an ExprLit,
// or an ExprUnary negating one).
struct PatLit final : Pat {
  static constexpr PatKind kKind = PatKind::Lit;
  PatLit() : Pat(kKind) {}
  Box<Expr> expr;
};

struct PatMacro final : Pat {
  static constexpr PatKind kKind = PatKind::Macro;
  PatMacro() : Pat(kKind) {}
  Macro mac;
};

// Pattern: `|`? PatternNoTopAlt (`|` PatternNoTopAlt)*
struct PatOr final : Pat {
  static constexpr PatKind kKind = PatKind::Or;
  PatOr() : Pat(kKind) {}
  Optional<Punct> leading_vert;
  Punctuated<Box<Pat>> cases;
};

// GroupedPattern: `(` Pattern `)`
struct PatParen final : Pat {
  static constexpr PatKind kKind = PatKind::Paren;
  PatParen() : Pat(kKind) {}
  Delim paren;
  Box<Pat> pat;
};

// PathPattern: `None`, `Self::A`, `<T as Tr>::C`
struct PatPath final : Pat {
  static constexpr PatKind kKind = PatKind::Path;
  PatPath() : Pat(kKind) {}
  Optional<QSelf> qself;
  Path path;
};

// RangePattern: `a..=b`, `a..`, `..=b`, and the obsolete `a...b`. The
// bounds are expressions: literals, negated literals, paths, const blocks.
struct PatRange final : Pat {
  static constexpr PatKind kKind = PatKind::Range;
  PatRange() : Pat(kKind) {}
  Box<Expr> start;  // may be empty
  Op limits;
  Box<Expr> end;  // may be empty
};

// ReferencePattern: (`&` | `&&`) `mut`? PatternWithoutRange
struct PatReference final : Pat {
  static constexpr PatKind kKind = PatKind::Reference;
  PatReference() : Pat(kKind) {}
  Punct and_token;
  Optional<Ident> mut_token;
  Box<Pat> pat;
};

// RestPattern: `..`
struct PatRest final : Pat {
  static constexpr PatKind kKind = PatKind::Rest;
  PatRest() : Pat(kKind) {}
  Op dot2;
};

// SlicePattern: `[` SlicePatternItems? `]`
struct PatSlice final : Pat {
  static constexpr PatKind kKind = PatKind::Slice;
  PatSlice() : Pat(kKind) {}
  Delim bracket;
  Punctuated<Box<Pat>> elems;
};

// StructPatternField: OuterAttribute* (TUPLE_INDEX `:` Pattern
//   | IDENTIFIER `:` Pattern | `ref`? `mut`? IDENTIFIER)
// In the shorthand form there is no colon and `pat` is the PatIdent.
struct FieldPat {
  List<Attribute> attrs;
  Member member;
  Optional<Punct> colon;
  Box<Pat> pat;
};

// StructPattern: PathInExpression `{` StructPatternElements? `}`
struct PatStruct final : Pat {
  static constexpr PatKind kKind = PatKind::Struct;
  PatStruct() : Pat(kKind) {}
  Optional<QSelf> qself;
  Path path;
  Delim brace;
  Punctuated<FieldPat> fields;
  List<Attribute> rest_attrs;
  Optional<Op> rest;  // the final `..`
};

// TuplePattern: `(` TuplePatternItems? `)`
struct PatTuple final : Pat {
  static constexpr PatKind kKind = PatKind::Tuple;
  PatTuple() : Pat(kKind) {}
  Delim paren;
  Punctuated<Box<Pat>> elems;
};

// TupleStructPattern: PathInExpression `(` TupleStructItems? `)`
struct PatTupleStruct final : Pat {
  static constexpr PatKind kKind = PatKind::TupleStruct;
  PatTupleStruct() : Pat(kKind) {}
  Optional<QSelf> qself;
  Path path;
  Delim paren;
  Punctuated<Box<Pat>> elems;
};

// A pattern kept as raw tokens (unstable syntax).
struct PatVerbatim final : Pat {
  static constexpr PatKind kKind = PatKind::Verbatim;
  PatVerbatim() : Pat(kKind) {}
  TokenRange tokens;
};

// WildcardPattern: `_`
struct PatWild final : Pat {
  static constexpr PatKind kKind = PatKind::Wild;
  PatWild() : Pat(kKind) {}
  Ident underscore;
};

// ---------------------------------------------------------------------------
// Statements

enum class StmtKind : uint8_t {
#define CM_STMT_KIND(Kind, Struct, hook) Kind,
#include "src/syntax/node_kind.def"
};

struct Stmt {
  const StmtKind kind;
  explicit Stmt(StmtKind k) : kind(k) {}
};

// LetStatement: OuterAttribute* `let` PatternNoTopAlt (`:` Type)?
//     (`=` Expression (`else` BlockExpression)?)? `;`
struct Local final : Stmt {
  static constexpr StmtKind kKind = StmtKind::Local;
  Local() : Stmt(kKind) {}
  List<Attribute> attrs;
  Ident let_token;
  Box<Pat> pat;
  Optional<Punct> colon;
  Box<Type> ty;  // set exactly when colon is
  Optional<Punct> eq;
  Box<Expr> init;  // set exactly when eq is
  Optional<Ident> else_token;
  Box<Block> diverge;  // set exactly when else_token is
  Punct semi;
};

struct StmtItem final : Stmt {
  static constexpr StmtKind kKind = StmtKind::Item;
  StmtItem() : Stmt(kKind) {}
  Box<Item> item;
};

// ExpressionStatement, or the block's final expression when `semi` is absent.
struct StmtExpr final : Stmt {
  static constexpr StmtKind kKind = StmtKind::Expr;
  StmtExpr() : Stmt(kKind) {}
  Box<Expr> expr;
  Optional<Punct> semi;
};

// A macro invocation in statement position, `m!(...);`, `m![...];` or
// `m! { ... }` (which may stand without `;`).
struct StmtMacro final : Stmt {
  static constexpr StmtKind kKind = StmtKind::Macro;
  StmtMacro() : Stmt(kKind) {}
  List<Attribute> attrs;
  Macro mac;
  Optional<Punct> semi;
};

// A lone `;`.
struct StmtEmpty final : Stmt {
  static constexpr StmtKind kKind = StmtKind::Empty;
  StmtEmpty() : Stmt(kKind) {}
  Punct semi;
};

}  // namespace cm::syntax

#endif  // CORVELMANTA_SYNTAX_AST_EXPR_H_
