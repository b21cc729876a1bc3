//! The Rust half of the boundary with the C++ engine: `#[repr(C)]` mirrors of
//! `src/entry/wire.h` and the one call into the engine.
//!
//! Every `unsafe` of the crate is in this file. What leaves it is safe to use:
//! `expand` takes streams the adapter built and returns the engine's answer
//! as an owner that frees the engine's buffers exactly once.

use std::ffi::c_void;
use std::marker::PhantomData;
use std::ptr;
use std::slice;

/// `CM_WIRE_VERSION`: both sides check it.
pub const WIRE_VERSION: u32 = 3;

pub const TOK_IDENT: u8 = 0;
pub const TOK_PUNCT: u8 = 1;
pub const TOK_LITERAL: u8 = 2;
pub const TOK_OPEN: u8 = 3;
pub const TOK_CLOSE: u8 = 4;
pub const TOK_INPUT_TREE: u8 = 5;
pub const TOK_OUTPUT_TREE: u8 = 6;

pub const FLAG_RAW: u8 = 1;
pub const FLAG_JOINT: u8 = 1;
pub const FLAG_KEEP: u8 = 4;

pub const DELIM_MASK: u8 = 3;
pub const DELIM_PARENTHESIS: u8 = 0;
pub const DELIM_BRACKET: u8 = 1;
pub const DELIM_BRACE: u8 = 2;
pub const DELIM_NONE: u8 = 3;

pub const SPAN_INDEX_MASK: u32 = 0x3fff_ffff;
pub const SPAN_CALL_SITE: u32 = 0x3fff_ffff;
pub const SPAN_CLOSE_BIT: u32 = 0x4000_0000;
pub const SPAN_MIXED_SITE_BIT: u32 = 0x8000_0000;

const STATUS_OK: u32 = 0;
const STATUS_PANIC: u32 = 1;
const STATUS_NEEDS_STACK: u32 = 2;

/// `CM_RUN_STACK_BUDGET`: the engine runs on the compiler's thread and may use
/// only a small part of its stack.
pub const RUN_STACK_BUDGET: u32 = 1;
/// `CM_RUN_FAIL_FOR_TEST`: the engine fails as on an internal error. Only
/// debug builds can ask for it, so only they have it.
#[cfg(debug_assertions)]
const RUN_FAIL_FOR_TEST: u32 = 2;

/// The flag that makes the engine fail as on an internal error, for the
/// tests that follow such a failure through the compiler: set in a debug
/// build while `CORVELMANTA_INTERNAL_ERROR_FOR_TEST` is in the environment,
/// never in a release build.
#[cfg(debug_assertions)]
fn failure_for_test() -> u32 {
    if std::env::var_os("CORVELMANTA_INTERNAL_ERROR_FOR_TEST").is_some() {
        RUN_FAIL_FOR_TEST
    } else {
        0
    }
}

#[cfg(not(debug_assertions))]
fn failure_for_test() -> u32 {
    0
}

/// `CmWireToken`: one record.
#[repr(C)]
#[derive(Clone, Copy, Debug, PartialEq, Eq)]
pub struct WireToken {
    pub kind: u8,
    pub flags: u8,
    pub reserved: u16,
    pub span: u32,
    pub text_offset: u32,
    pub text_len: u32,
}

/// `CmWireStream`: a borrowed view of records and their text.
#[repr(C)]
struct RawStream<'a> {
    tokens: *const WireToken,
    len: usize,
    text: *const u8,
    text_len: usize,
    borrowed: PhantomData<&'a ()>,
}

/// `CmWireOut`.
#[repr(C)]
struct RawOut {
    version: u32,
    status: u32,
    stream: RawStream<'static>,
    message: *const u8,
    message_len: usize,
    owner: *mut c_void,
}

const _: () = assert!(std::mem::size_of::<WireToken>() == 16);
const _: () = assert!(
    std::mem::size_of::<RawOut>()
        == 8 + std::mem::size_of::<RawStream>() + 3 * std::mem::size_of::<usize>()
);

extern "C" {
    fn engine_expand(
        version: u32,
        flags: u32,
        args: *const RawStream<'_>,
        item: *const RawStream<'_>,
        out: *mut RawOut,
    );
    fn engine_free(out: *mut RawOut);
}

/// A token stream in wire form, built by the adapter.
#[derive(Default)]
pub struct WireStream {
    pub tokens: Vec<WireToken>,
    pub text: String,
}

impl RawStream<'static> {
    fn empty() -> Self {
        RawStream {
            tokens: ptr::null(),
            len: 0,
            text: ptr::null(),
            text_len: 0,
            borrowed: PhantomData,
        }
    }
}

impl WireStream {
    fn raw(&self) -> RawStream<'_> {
        RawStream {
            tokens: self.tokens.as_ptr(),
            len: self.tokens.len(),
            text: self.text.as_ptr(),
            text_len: self.text.len(),
            borrowed: PhantomData,
        }
    }
}

/// The engine's output stream, in buffers the engine owns until this is
/// dropped.
pub struct EngineOutput {
    raw: RawOut,
}

// SAFETY: the buffers belong to one heap allocation of the engine that no
// other code refers to; nothing ties it to the thread that made it, and
// engine_free may run on any thread.
unsafe impl Send for EngineOutput {}

impl Drop for EngineOutput {
    fn drop(&mut self) {
        // SAFETY: `raw` was filled by engine_expand and is freed only here.
        unsafe { engine_free(&mut self.raw) }
    }
}

impl EngineOutput {
    pub fn tokens(&self) -> &[WireToken] {
        let stream = &self.raw.stream;
        if stream.len == 0 {
            return &[];
        }
        // SAFETY: on CM_STATUS_OK the engine points `tokens` at `len` records
        // that stay valid and unchanged until engine_free, which runs only
        // when `self` is dropped.
        unsafe { slice::from_raw_parts(stream.tokens, stream.len) }
    }

    /// The text table, which the engine writes as UTF-8; it is checked all
    /// the same.
    pub fn text(&self) -> Result<&str, std::str::Utf8Error> {
        let stream = &self.raw.stream;
        if stream.text_len == 0 {
            return Ok("");
        }
        // SAFETY: as for `tokens`, with `text_len` bytes at `text`.
        let bytes = unsafe { slice::from_raw_parts(stream.text, stream.text_len) };
        std::str::from_utf8(bytes)
    }
}

/// What one engine call gave.
pub enum Outcome {
    Done(EngineOutput),
    /// The message of an engine panic, for the adapter to panic with.
    Panic(String),
    /// With RUN_STACK_BUDGET: the input needs a stack of its own.
    NeedsStack,
}

/// Runs the engine on one invocation, with the given CM_RUN_* flags.
pub fn expand(args: &WireStream, item: &WireStream, flags: u32) -> Outcome {
    let args = args.raw();
    let item = item.raw();
    let mut output = EngineOutput {
        raw: RawOut {
            version: 0,
            status: STATUS_PANIC,
            stream: RawStream::empty(),
            message: ptr::null(),
            message_len: 0,
            owner: ptr::null_mut(),
        },
    };
    let flags = flags | failure_for_test();
    // SAFETY: `args` and `item` point into vectors and strings borrowed for
    // this call, with their true lengths; the engine only reads them and
    // keeps no pointer past the call. `output.raw` is a valid CmWireOut
    // that the engine overwrites; dropping `output` frees what it got.
    unsafe { engine_expand(WIRE_VERSION, flags, &args, &item, &mut output.raw) };
    if output.raw.version != WIRE_VERSION {
        return Outcome::Panic(format!(
            "corvelmanta: the engine speaks wire version {}, the adapter version {}",
            output.raw.version, WIRE_VERSION
        ));
    }
    match output.raw.status {
        STATUS_OK => Outcome::Done(output),
        STATUS_PANIC => Outcome::Panic(output.message()),
        STATUS_NEEDS_STACK => Outcome::NeedsStack,
        other => Outcome::Panic(format!(
            "corvelmanta: the engine returned the unknown status {}",
            other
        )),
    }
}

impl EngineOutput {
    fn message(&self) -> String {
        if self.raw.message.is_null() || self.raw.message_len == 0 {
            return String::from("corvelmanta: the engine failed without a message");
        }
        // SAFETY: on CM_STATUS_PANIC the engine points `message` at
        // `message_len` bytes, valid until engine_free.
        let bytes = unsafe { slice::from_raw_parts(self.raw.message, self.raw.message_len) };
        String::from_utf8_lossy(bytes).into_owned()
    }
}

#[cfg(test)]
mod tests {
    use super::*;

    fn expand_ok(args: &WireStream, item: &WireStream) -> EngineOutput {
        match expand(args, item, 0) {
            Outcome::Done(output) => output,
            Outcome::Panic(message) => panic!("engine panic: {}", message),
            Outcome::NeedsStack => panic!("no stack budget was given"),
        }
    }

    /// Builds records as the adapter numbers them, from a compact list of
    /// (kind, flags, text); spans are pre-order indices, closes carry the
    /// index of their group with the close bit.
    fn stream(records: &[(u8, u8, &str)]) -> WireStream {
        let mut out = WireStream::default();
        let mut next = 0u32;
        let mut open = Vec::new();
        for &(kind, flags, text) in records {
            let span = if kind == TOK_CLOSE {
                open.pop().expect("balanced") | SPAN_CLOSE_BIT
            } else {
                next += 1;
                next - 1
            };
            if kind == TOK_OPEN {
                open.push(span);
            }
            out.tokens.push(WireToken {
                kind,
                flags,
                reserved: 0,
                span,
                text_offset: out.text.len() as u32,
                text_len: text.len() as u32,
            });
            out.text.push_str(text);
        }
        out
    }

    /// One word per record: `#N` for a handed-back tree, else the text, the
    /// delimiter or the kind, then `@` and the span in hex.
    fn dump(output: &EngineOutput) -> String {
        let text = output.text().expect("UTF-8");
        let words: Vec<String> = output
            .tokens()
            .iter()
            .map(|t| {
                let at = t.text_offset as usize;
                let body = &text[at..at + t.text_len as usize];
                match t.kind {
                    TOK_INPUT_TREE => format!("#{}", t.span),
                    TOK_OUTPUT_TREE => format!("copy{}", t.span),
                    TOK_OPEN => format!("open{}@{:x}", t.flags, t.span),
                    TOK_CLOSE => format!("close{}@{:x}", t.flags, t.span),
                    TOK_PUNCT if t.flags & FLAG_JOINT != 0 => format!("{}j@{:x}", body, t.span),
                    _ => format!("{}@{:x}", body, t.span),
                }
            })
            .collect();
        words.join(" ")
    }

    #[test]
    fn layout_matches_wire_h() {
        assert_eq!(std::mem::align_of::<WireToken>(), 4);
        let out = RawOut {
            version: 0,
            status: 0,
            stream: RawStream::empty(),
            message: ptr::null(),
            message_len: 0,
            owner: ptr::null_mut(),
        };
        let base = ptr::addr_of!(out) as usize;
        let word = std::mem::size_of::<usize>();
        assert_eq!(ptr::addr_of!(out.status) as usize - base, 4);
        assert_eq!(ptr::addr_of!(out.stream) as usize - base, 8);
        assert_eq!(ptr::addr_of!(out.message) as usize - base, 8 + 4 * word);
        assert_eq!(ptr::addr_of!(out.owner) as usize - base, 8 + 6 * word);
    }

    #[test]
    fn unchanged_item_comes_back_as_input_trees() {
        // `trait T { const N: u8 = 1; }`, with an argument-free attribute.
        let item = stream(&[
            (TOK_IDENT, 0, "trait"),
            (TOK_IDENT, 0, "T"),
            (TOK_OPEN, DELIM_BRACE, ""),
            (TOK_IDENT, 0, "const"),
            (TOK_IDENT, 0, "N"),
            (TOK_PUNCT, 0, ":"),
            (TOK_IDENT, 0, "u8"),
            (TOK_PUNCT, 0, "="),
            (TOK_LITERAL, 0, "1"),
            (TOK_PUNCT, 0, ";"),
            (TOK_CLOSE, DELIM_BRACE, ""),
        ]);
        let output = expand_ok(&WireStream::default(), &item);
        assert_eq!(dump(&output), "#0 #1 #2");
    }

    #[test]
    fn user_error_comes_back_as_compile_error_tokens() {
        let args = stream(&[(TOK_IDENT, 0, "Send")]);
        let item = stream(&[(TOK_IDENT, 0, "x")]);
        let output = expand_ok(&args, &item);
        assert_eq!(
            dump(&output),
            ":j@3fffffff :@3fffffff core@3fffffff :j@3fffffff :@3fffffff \
             compile_error@3fffffff !@3fffffff open2@3fffffff \
             \"expected #[corvelmanta] or #[corvelmanta(?Send)]\"@3fffffff close2@3fffffff"
        );
    }

    #[test]
    fn engine_failures_come_back_as_messages() {
        let unclosed = stream(&[(TOK_OPEN, DELIM_BRACKET, "")]);
        let mut bad_text = stream(&[(TOK_IDENT, 0, "x")]);
        bad_text.tokens[0].text_len = 2;
        let cases: [(&WireStream, &str); 2] = [
            (
                &unclosed,
                "malformed wire input: unclosed group at record 1",
            ),
            (
                &bad_text,
                "malformed wire input: text out of range at record 0",
            ),
        ];
        for (item, message) in cases {
            match expand(&WireStream::default(), item, 0) {
                Outcome::Done(output) => panic!("expected a panic, got {}", dump(&output)),
                Outcome::Panic(got) => assert_eq!(got, message),
                Outcome::NeedsStack => panic!("no stack budget was given"),
            }
        }
    }
}
