//! `#[corvelmanta]`: `async fn` in traits, usable through `dyn Trait`.
//!
//! This is the adapter between the compiler and the C++ engine that does the
//! work. It flattens the attribute's arguments and the annotated item into
//! the engine's wire records, runs the engine, and rebuilds the engine's
//! answer as a `TokenStream`. It knows no Rust syntax: it converts, calls and
//! converts back.
//!
//! Every token tree the adapter reads, from the arguments first and then
//! from the item, is numbered in pre-order; its number is its span id. The
//! trees are kept in that order, so that the engine can ask for a span (or a
//! whole unchanged tree) by id. Both conversions walk the streams with an
//! explicit stack, never by recursion over nesting depth.

#![deny(unsafe_code)]

// The one place that talks to the engine's C interface.
#[allow(unsafe_code)]
mod wire;

use std::fmt::Write;
use std::panic;
use std::thread;

use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

use crate::wire::{EngineOutput, Outcome, WireStream, WireToken};

/// The stack of the thread the engine runs on when the input is too deep for
/// the compiler's own. The engine walks deep input with explicit stacks, but
/// its recursive-descent parser, its printer and its visitors use the call
/// stack, up to the nesting limit it checks.
const ENGINE_STACK_BYTES: usize = 256 << 20;

#[proc_macro_attribute]
pub fn corvelmanta(args: TokenStream, item: TokenStream) -> TokenStream {
    let mut inputs = InputTrees::default();
    let args = inputs.flatten(args);
    let item = inputs.flatten(item);
    let output = match run_engine(&args, &item) {
        Ok(output) => output,
        Err(message) => panic!("{}", message),
    };
    drop((args, item));
    inputs.rebuild(&output)
}

/// Runs the engine on the compiler's thread with a small stack budget, which
/// ordinary items stay far within; an item too deep for it runs again on a
/// thread with a stack of its own, so that deep input never exhausts the
/// compiler's. Only the engine call moves there: `proc_macro` values belong
/// to the compiler's thread.
fn run_engine(args: &WireStream, item: &WireStream) -> Result<EngineOutput, String> {
    match wire::expand(args, item, wire::RUN_STACK_BUDGET) {
        Outcome::Done(output) => return Ok(output),
        Outcome::Panic(message) => return Err(message),
        Outcome::NeedsStack => {}
    }
    thread::scope(|scope| {
        let spawned = thread::Builder::new()
            .name(String::from("corvelmanta"))
            .stack_size(ENGINE_STACK_BYTES)
            .spawn_scoped(scope, || match wire::expand(args, item, 0) {
                Outcome::Done(output) => Ok(output),
                Outcome::Panic(message) => Err(message),
                Outcome::NeedsStack => Err(String::from(
                    "corvelmanta: internal error: the engine asked for a stack it has",
                )),
            });
        match spawned {
            Ok(handle) => match handle.join() {
                Ok(result) => result,
                Err(payload) => panic::resume_unwind(payload),
            },
            Err(err) => Err(format!(
                "corvelmanta: cannot start the engine's thread: {}",
                err
            )),
        }
    })
}

/// The input token trees by span id.
#[derive(Default)]
struct InputTrees {
    trees: Vec<TokenTree>,
}

fn malformed(what: &str) -> ! {
    panic!("corvelmanta: malformed engine output: {}", what)
}

fn text_position(text: &str) -> u32 {
    match u32::try_from(text.len()) {
        Ok(position) => position,
        Err(_) => panic!("corvelmanta: the item's text exceeds 4 GiB"),
    }
}

impl InputTrees {
    /// The records of `stream`, numbering its trees after those already read.
    fn flatten(&mut self, stream: TokenStream) -> WireStream {
        let mut out = WireStream::default();
        // Each level: the rest of a stream, and for a group its id and
        // delimiter, for the Close record.
        let mut stack = vec![(stream.into_iter(), None)];
        while let Some((iter, _)) = stack.last_mut() {
            let tree = match iter.next() {
                Some(tree) => tree,
                None => {
                    if let Some((_, Some((id, delimiter)))) = stack.pop() {
                        push(
                            &mut out,
                            wire::TOK_CLOSE,
                            delimiter,
                            id | wire::SPAN_CLOSE_BIT,
                            0,
                            0,
                        );
                    }
                    continue;
                }
            };
            let id = self.trees.len() as u32;
            if id >= wire::SPAN_CALL_SITE {
                panic!("corvelmanta: the item has too many tokens");
            }
            let start = text_position(&out.text);
            match &tree {
                TokenTree::Group(group) => {
                    let delimiter = wire_delimiter(group.delimiter());
                    push(&mut out, wire::TOK_OPEN, delimiter, id, 0, 0);
                    stack.push((group.stream().into_iter(), Some((id, delimiter))));
                }
                TokenTree::Ident(ident) => {
                    let _ = write!(out.text, "{}", ident);
                    // The compiler writes a raw identifier with its `r#`; the
                    // record's text is the name alone.
                    let (flags, offset) = if out.text[start as usize..].starts_with("r#") {
                        (wire::FLAG_RAW, start + 2)
                    } else {
                        (0, start)
                    };
                    let end = text_position(&out.text);
                    push(&mut out, wire::TOK_IDENT, flags, id, offset, end - offset);
                }
                TokenTree::Punct(punct) => {
                    out.text.push(punct.as_char());
                    let flags = match punct.spacing() {
                        Spacing::Joint => wire::FLAG_JOINT,
                        Spacing::Alone => 0,
                    };
                    let end = text_position(&out.text);
                    push(&mut out, wire::TOK_PUNCT, flags, id, start, end - start);
                }
                TokenTree::Literal(literal) => {
                    let _ = write!(out.text, "{}", literal);
                    let end = text_position(&out.text);
                    push(&mut out, wire::TOK_LITERAL, 0, id, start, end - start);
                }
            }
            self.trees.push(tree);
        }
        out
    }

    /// The compiler span an engine span id stands for.
    fn span(&self, id: u32) -> Span {
        let index = id & wire::SPAN_INDEX_MASK;
        let located = if index == wire::SPAN_CALL_SITE {
            Span::call_site()
        } else {
            match self.trees.get(index as usize) {
                Some(TokenTree::Group(group)) if id & wire::SPAN_CLOSE_BIT != 0 => {
                    group.span_close()
                }
                Some(tree) => tree.span(),
                None => malformed("unknown span id"),
            }
        };
        if id & wire::SPAN_MIXED_SITE_BIT != 0 {
            Span::mixed_site().located_at(located)
        } else {
            located
        }
    }

    /// The engine's records as a token stream.
    fn rebuild(&self, output: &EngineOutput) -> TokenStream {
        let text = match output.text() {
            Ok(text) => text,
            Err(_) => malformed("text is not UTF-8"),
        };
        // Each level: the group's delimiter and span, and the trees so far.
        let mut stack: Vec<(Delimiter, Span, Vec<TokenTree>)> =
            vec![(Delimiter::None, Span::call_site(), Vec::new())];
        for token in output.tokens() {
            let tree = match token.kind {
                wire::TOK_OPEN => {
                    stack.push((
                        rust_delimiter(token.flags),
                        self.span(token.span),
                        Vec::new(),
                    ));
                    continue;
                }
                wire::TOK_CLOSE => {
                    let (delimiter, span, trees) = match stack.pop() {
                        Some(level) if !stack.is_empty() => level,
                        _ => malformed("unbalanced close"),
                    };
                    let mut group = Group::new(delimiter, trees.into_iter().collect());
                    group.set_span(span);
                    TokenTree::Group(group)
                }
                wire::TOK_INPUT_TREE => match self.trees.get(token.span as usize) {
                    Some(tree) => tree.clone(),
                    None => malformed("unknown input tree"),
                },
                wire::TOK_IDENT => {
                    let name = token_text(text, token);
                    let span = self.span(token.span);
                    if token.flags & wire::FLAG_RAW != 0 {
                        TokenTree::Ident(Ident::new_raw(name, span))
                    } else {
                        TokenTree::Ident(Ident::new(name, span))
                    }
                }
                wire::TOK_PUNCT => {
                    let ch = match token_text(text, token).chars().next() {
                        Some(ch) => ch,
                        None => malformed("empty punctuation"),
                    };
                    let spacing = if token.flags & wire::FLAG_JOINT != 0 {
                        Spacing::Joint
                    } else {
                        Spacing::Alone
                    };
                    let mut punct = Punct::new(ch, spacing);
                    punct.set_span(self.span(token.span));
                    TokenTree::Punct(punct)
                }
                wire::TOK_LITERAL => {
                    let written = token_text(text, token);
                    let mut literal = match written.parse::<Literal>() {
                        Ok(literal) => literal,
                        Err(_) => malformed(&format!("`{}` is not a literal", written)),
                    };
                    literal.set_span(self.span(token.span));
                    TokenTree::Literal(literal)
                }
                _ => malformed("unknown record kind"),
            };
            match stack.last_mut() {
                Some((_, _, trees)) => trees.push(tree),
                None => malformed("unbalanced close"),
            }
        }
        if stack.len() != 1 {
            malformed("unclosed group");
        }
        match stack.pop() {
            Some((_, _, trees)) => trees.into_iter().collect(),
            None => TokenStream::new(),
        }
    }
}

fn push(out: &mut WireStream, kind: u8, flags: u8, span: u32, text_offset: u32, text_len: u32) {
    out.tokens.push(WireToken {
        kind,
        flags,
        reserved: 0,
        span,
        text_offset,
        text_len,
    });
}

fn token_text<'a>(text: &'a str, token: &WireToken) -> &'a str {
    let start = token.text_offset as usize;
    match text.get(start..start + token.text_len as usize) {
        Some(slice) => slice,
        None => malformed("text out of range"),
    }
}

fn wire_delimiter(delimiter: Delimiter) -> u8 {
    match delimiter {
        Delimiter::Parenthesis => wire::DELIM_PARENTHESIS,
        Delimiter::Bracket => wire::DELIM_BRACKET,
        Delimiter::Brace => wire::DELIM_BRACE,
        Delimiter::None => wire::DELIM_NONE,
    }
}

fn rust_delimiter(flags: u8) -> Delimiter {
    match flags {
        wire::DELIM_PARENTHESIS => Delimiter::Parenthesis,
        wire::DELIM_BRACKET => Delimiter::Bracket,
        wire::DELIM_BRACE => Delimiter::Brace,
        wire::DELIM_NONE => Delimiter::None,
        _ => malformed("unknown delimiter"),
    }
}
