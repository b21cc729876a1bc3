//! The macro under rust-analyzer's proc-macro server, the second host of
//! the adapter besides the compiler: the server implements the compiler's
//! side of the proc-macro interface on its own, as rust-analyzer uses it to
//! expand macros in an editor. It ships with the toolchain in the sysroot's
//! `libexec`; the test starts it, asks it for the macros of the library cargo
//! built for this test, and has it expand items, in both of its span modes:
//! spans as plain token ids, and spans as file ranges with hygiene contexts,
//! as rust-analyzer itself asks for them.
//!
//! The server speaks one JSON object a line on standard input and output.
//! Token trees cross as a flat table (`FlatTree`): groups are five numbers
//! (open and close span, delimiter, and the range of their children in
//! `token_tree`), and each entry of `token_tree` is an index into the
//! literal, punctuation or identifier table, shifted left by two and tagged
//! in the low bits. Its protocol is not stable: a server that answers
//! otherwise fails the test with what it said.
//!
//! A toolchain without the server (Debian's 1.63 has none) skips the test,
//! unless `CORVELMANTA_REQUIRE_PROC_MACRO_SRV=1`, which run-tests sets.

use std::env;
use std::io::{BufRead, BufReader, Write};
use std::path::{Path, PathBuf};
use std::process::{Child, ChildStdin, ChildStdout, Command, Stdio};

mod compiler;

use compiler::{macro_library, rustc};

// ---------------------------------------------------------------- the server

fn server_path() -> Option<PathBuf> {
    let output = Command::new(rustc())
        .args(["--print", "sysroot"])
        .output()
        .ok()?;
    let sysroot = String::from_utf8(output.stdout).ok()?;
    let path = Path::new(sysroot.trim()).join("libexec").join(format!(
        "rust-analyzer-proc-macro-srv{}",
        env::consts::EXE_SUFFIX
    ));
    if path.is_file() {
        Some(path)
    } else {
        None
    }
}

struct Server {
    child: Child,
    input: ChildStdin,
    output: BufReader<ChildStdout>,
}

impl Server {
    /// The running server, or nothing (after saying so) when the toolchain
    /// has none and none is required.
    fn start() -> Option<Server> {
        let path = match server_path() {
            Some(path) => path,
            None => {
                let required =
                    env::var_os("CORVELMANTA_REQUIRE_PROC_MACRO_SRV").map_or(false, |v| v == "1");
                assert!(
                    !required,
                    "no rust-analyzer-proc-macro-srv in the sysroot of {:?}",
                    rustc()
                );
                eprintln!(
                    "skipped: no rust-analyzer-proc-macro-srv in the sysroot of {:?}",
                    rustc()
                );
                return None;
            }
        };
        let mut child = Command::new(&path)
            .env("RUST_ANALYZER_INTERNALS_DO_NOT_USE", "this is unstable")
            .stdin(Stdio::piped())
            .stdout(Stdio::piped())
            .stderr(Stdio::inherit())
            .spawn()
            .unwrap_or_else(|err| panic!("cannot start {}: {}", path.display(), err));
        let input = child.stdin.take().expect("a pipe");
        let output = BufReader::new(child.stdout.take().expect("a pipe"));
        Some(Server {
            child,
            input,
            output,
        })
    }

    /// Sends one request and reads the one line that answers it.
    fn ask(&mut self, request: &str) -> Json {
        writeln!(self.input, "{}", request).expect("the server reads its input");
        self.input.flush().expect("the server reads its input");
        let mut line = String::new();
        self.output
            .read_line(&mut line)
            .expect("the server answers");
        assert!(
            !line.is_empty(),
            "the server stopped without answering {}",
            request
        );
        Json::parse(&line).unwrap_or_else(|err| panic!("{}: {}", err, line))
    }
}

impl Drop for Server {
    fn drop(&mut self) {
        let _ = self.child.kill();
        let _ = self.child.wait();
    }
}

// ---------------------------------------------------------------- JSON

/// Just enough JSON for the server's answers.
#[derive(Debug, Clone, PartialEq)]
enum Json {
    Null,
    Bool(bool),
    Number(f64),
    Str(String),
    Array(Vec<Json>),
    Object(Vec<(String, Json)>),
}

impl Json {
    fn parse(text: &str) -> Result<Json, String> {
        let mut parser = JsonParser {
            bytes: text.trim().as_bytes(),
            at: 0,
        };
        let value = parser.value()?;
        if parser.at != parser.bytes.len() {
            return Err(format!("trailing text at byte {}", parser.at));
        }
        Ok(value)
    }

    /// The member `key` of an object.
    fn get(&self, key: &str) -> Option<&Json> {
        match self {
            Json::Object(members) => members.iter().find(|(k, _)| k == key).map(|(_, v)| v),
            _ => None,
        }
    }

    /// Descends through object members; panics with the whole value when one
    /// is missing.
    fn at(&self, path: &[&str]) -> &Json {
        let mut value = self;
        for key in path {
            value = value
                .get(key)
                .unwrap_or_else(|| panic!("no {:?} in the answer {:?}", path, self));
        }
        value
    }

    fn numbers(&self) -> Vec<u32> {
        match self {
            Json::Array(items) => items
                .iter()
                .map(|item| match item {
                    Json::Number(n) => *n as u32,
                    other => panic!("expected a number, got {:?}", other),
                })
                .collect(),
            other => panic!("expected an array of numbers, got {:?}", other),
        }
    }

    fn strings(&self) -> Vec<String> {
        match self {
            Json::Array(items) => items
                .iter()
                .map(|item| match item {
                    Json::Str(s) => s.clone(),
                    other => panic!("expected a string, got {:?}", other),
                })
                .collect(),
            other => panic!("expected an array of strings, got {:?}", other),
        }
    }
}

struct JsonParser<'a> {
    bytes: &'a [u8],
    at: usize,
}

impl JsonParser<'_> {
    fn skip_space(&mut self) {
        while self.at < self.bytes.len() && self.bytes[self.at].is_ascii_whitespace() {
            self.at += 1;
        }
    }

    fn eat(&mut self, byte: u8) -> bool {
        self.skip_space();
        if self.bytes.get(self.at) == Some(&byte) {
            self.at += 1;
            true
        } else {
            false
        }
    }

    fn value(&mut self) -> Result<Json, String> {
        self.skip_space();
        match self.bytes.get(self.at) {
            Some(b'{') => {
                self.at += 1;
                let mut members = Vec::new();
                if self.eat(b'}') {
                    return Ok(Json::Object(members));
                }
                loop {
                    self.skip_space();
                    let key = self.string()?;
                    if !self.eat(b':') {
                        return Err(format!("expected `:` at byte {}", self.at));
                    }
                    members.push((key, self.value()?));
                    if self.eat(b'}') {
                        return Ok(Json::Object(members));
                    }
                    if !self.eat(b',') {
                        return Err(format!("expected `,` or `}}` at byte {}", self.at));
                    }
                }
            }
            Some(b'[') => {
                self.at += 1;
                let mut items = Vec::new();
                if self.eat(b']') {
                    return Ok(Json::Array(items));
                }
                loop {
                    items.push(self.value()?);
                    if self.eat(b']') {
                        return Ok(Json::Array(items));
                    }
                    if !self.eat(b',') {
                        return Err(format!("expected `,` or `]` at byte {}", self.at));
                    }
                }
            }
            Some(b'"') => Ok(Json::Str(self.string()?)),
            Some(b't') => self.word("true", Json::Bool(true)),
            Some(b'f') => self.word("false", Json::Bool(false)),
            Some(b'n') => self.word("null", Json::Null),
            Some(_) => {
                let start = self.at;
                while self.at < self.bytes.len()
                    && matches!(
                        self.bytes[self.at],
                        b'-' | b'+' | b'.' | b'e' | b'E' | b'0'..=b'9'
                    )
                {
                    self.at += 1;
                }
                let text = std::str::from_utf8(&self.bytes[start..self.at]).unwrap_or("");
                text.parse()
                    .map(Json::Number)
                    .map_err(|_| format!("bad value at byte {}", start))
            }
            None => Err(String::from("unexpected end of the answer")),
        }
    }

    fn word(&mut self, word: &str, value: Json) -> Result<Json, String> {
        if self.bytes[self.at..].starts_with(word.as_bytes()) {
            self.at += word.len();
            Ok(value)
        } else {
            Err(format!("bad value at byte {}", self.at))
        }
    }

    fn string(&mut self) -> Result<String, String> {
        if self.bytes.get(self.at) != Some(&b'"') {
            return Err(format!("expected a string at byte {}", self.at));
        }
        self.at += 1;
        let mut out = String::new();
        loop {
            let rest = std::str::from_utf8(&self.bytes[self.at..]).map_err(|e| e.to_string())?;
            let mut chars = rest.chars();
            let c = chars.next().ok_or("unterminated string")?;
            self.at += c.len_utf8();
            match c {
                '"' => return Ok(out),
                '\\' => {
                    let escape = chars.next().ok_or("unterminated string")?;
                    self.at += 1;
                    match escape {
                        'n' => out.push('\n'),
                        't' => out.push('\t'),
                        'r' => out.push('\r'),
                        'b' => out.push('\u{8}'),
                        'f' => out.push('\u{c}'),
                        'u' => {
                            let hex = rest.get(2..6).ok_or("short \\u escape")?;
                            let code = u32::from_str_radix(hex, 16).map_err(|e| e.to_string())?;
                            out.push(char::from_u32(code).unwrap_or('\u{fffd}'));
                            self.at += 4;
                        }
                        other => out.push(other),
                    }
                }
                c => out.push(c),
            }
        }
    }
}

fn quote(text: &str) -> String {
    let mut out = String::from("\"");
    for c in text.chars() {
        match c {
            '"' => out.push_str("\\\""),
            '\\' => out.push_str("\\\\"),
            '\n' => out.push_str("\\n"),
            c => out.push(c),
        }
    }
    out.push('"');
    out
}

// ---------------------------------------------------------------- token trees

const DELIM_NONE: u32 = 0;
const DELIM_PARENTHESIS: u32 = 1;
const DELIM_BRACE: u32 = 2;
const DELIM_BRACKET: u32 = 3;

const TAG_SUBTREE: u32 = 0;
const TAG_LITERAL: u32 = 1;
const TAG_PUNCT: u32 = 2;
const TAG_IDENT: u32 = 3;

const LIT_INTEGER: u32 = 3;
const LIT_STR: u32 = 5;
const NO_SUFFIX: u32 = u32::MAX;

enum Tree {
    Ident(u32, String),
    Punct(u32, char, bool),
    Literal(u32, String, u32),
    Group(u32, u32, Vec<Tree>),
}

/// Token trees of a small piece of Rust: identifiers, integers, strings
/// without escapes, lifetimes, punctuation (joint when punctuation follows)
/// and groups; enough for the items of these tests. Span ids are given in
/// source order from `*next_span` on, a group's before its contents.
fn lex(source: &str, next_span: &mut u32) -> Vec<Tree> {
    let chars: Vec<char> = source.chars().collect();
    let mut levels: Vec<(u32, u32, Vec<Tree>)> = vec![(0, DELIM_NONE, Vec::new())];
    let mut i = 0;
    while i < chars.len() {
        let c = chars[i];
        let start = i;
        i += 1;
        if c.is_whitespace() {
            continue;
        }
        if matches!(c, ')' | '}' | ']') {
            let (span, delimiter, trees) = levels.pop().expect("balanced groups");
            levels
                .last_mut()
                .expect("balanced groups")
                .2
                .push(Tree::Group(span, delimiter, trees));
            continue;
        }
        let span = *next_span;
        *next_span += 1;
        let tree = if c.is_alphabetic() || c == '_' {
            while i < chars.len() && (chars[i].is_alphanumeric() || chars[i] == '_') {
                i += 1;
            }
            Tree::Ident(span, chars[start..i].iter().collect())
        } else if c.is_ascii_digit() {
            while i < chars.len() && chars[i].is_ascii_alphanumeric() {
                i += 1;
            }
            Tree::Literal(span, chars[start..i].iter().collect(), LIT_INTEGER)
        } else if c == '"' {
            while chars[i] != '"' {
                i += 1;
            }
            i += 1;
            Tree::Literal(span, chars[start + 1..i - 1].iter().collect(), LIT_STR)
        } else if let Some(delimiter) = match c {
            '(' => Some(DELIM_PARENTHESIS),
            '{' => Some(DELIM_BRACE),
            '[' => Some(DELIM_BRACKET),
            _ => None,
        } {
            levels.push((span, delimiter, Vec::new()));
            continue;
        } else {
            let next = chars.get(i).copied().unwrap_or(' ');
            Tree::Punct(span, c, c == '\'' || "!#$%&*+,-./:;<=>?@^|~".contains(next))
        };
        levels.last_mut().expect("a level").2.push(tree);
    }
    assert_eq!(levels.len(), 1, "unbalanced groups in {}", source);
    levels.pop().expect("the top level").2
}

/// The span of the first group whose first token is the identifier `name`.
fn group_starting_with(trees: &[Tree], name: &str) -> Option<u32> {
    for tree in trees {
        if let Tree::Group(span, _, children) = tree {
            if let Some(Tree::Ident(_, first)) = children.first() {
                if first == name {
                    return Some(*span);
                }
            }
            if let Some(found) = group_starting_with(children, name) {
                return Some(found);
            }
        }
    }
    None
}

/// The flat form of `trees`. Groups are laid out breadth first: the root's
/// children, then each group's in the order the groups were met; a group's
/// range of children is set when its turn comes.
fn flatten(trees: &[Tree]) -> String {
    let mut subtree: Vec<u32> = vec![0, 0, DELIM_NONE, 0, 0];
    let (mut literal, mut punct, mut ident) = (Vec::new(), Vec::new(), Vec::new());
    let mut token_tree: Vec<u32> = Vec::new();
    let mut text: Vec<String> = Vec::new();
    let mut queue: Vec<(usize, &[Tree])> = vec![(0, trees)];
    let mut head = 0;
    while head < queue.len() {
        let (index, trees) = queue[head];
        head += 1;
        subtree[index * 5 + 3] = token_tree.len() as u32;
        for tree in trees {
            let entry = match tree {
                Tree::Ident(span, name) => {
                    ident.extend([*span, text.len() as u32, 0]);
                    text.push(name.clone());
                    ((ident.len() / 3 - 1) as u32) << 2 | TAG_IDENT
                }
                Tree::Punct(span, c, joint) => {
                    punct.extend([*span, *c as u32, *joint as u32]);
                    ((punct.len() / 3 - 1) as u32) << 2 | TAG_PUNCT
                }
                Tree::Literal(span, symbol, kind) => {
                    literal.extend([*span, text.len() as u32, *kind, NO_SUFFIX]);
                    text.push(symbol.clone());
                    ((literal.len() / 4 - 1) as u32) << 2 | TAG_LITERAL
                }
                Tree::Group(span, delimiter, children) => {
                    let group = subtree.len() / 5;
                    subtree.extend([*span, *span, *delimiter, 0, 0]);
                    queue.push((group, children));
                    (group as u32) << 2 | TAG_SUBTREE
                }
            };
            token_tree.push(entry);
        }
        subtree[index * 5 + 4] = token_tree.len() as u32;
    }
    let list = |v: &[u32]| {
        v.iter()
            .map(|n| n.to_string())
            .collect::<Vec<_>>()
            .join(",")
    };
    let texts: Vec<String> = text.iter().map(|t| quote(t)).collect();
    format!(
        "{{\"subtree\":[{}],\"literal\":[{}],\"punct\":[{}],\"ident\":[{}],\"token_tree\":[{}],\
         \"text\":[{}]}}",
        list(&subtree),
        list(&literal),
        list(&punct),
        list(&ident),
        list(&token_tree),
        texts.join(",")
    )
}

/// One token of an answer, with its span id; a joint punctuation mark is
/// written together with what follows.
struct Token {
    text: String,
    span: u32,
    joint: bool,
}

/// The tokens of a flat tree in order, groups as their delimiters.
fn unflatten(tree: &Json) -> Vec<Token> {
    let subtree = tree.at(&["subtree"]).numbers();
    let literal = tree.at(&["literal"]).numbers();
    let punct = tree.at(&["punct"]).numbers();
    let ident = tree.at(&["ident"]).numbers();
    let token_tree = tree.at(&["token_tree"]).numbers();
    let text = tree.at(&["text"]).strings();
    let token = |text: &str, span: u32| Token {
        text: text.to_string(),
        span,
        joint: false,
    };
    let mut out = Vec::new();
    // An explicit stack of (group, next child).
    let mut stack = vec![(0usize, subtree[3] as usize)];
    while let Some((group, child)) = stack.pop() {
        if child == subtree[group * 5 + 4] as usize {
            let kind = subtree[group * 5 + 2] as usize;
            if group != 0 && kind != DELIM_NONE as usize {
                out.push(token([")", "}", "]"][kind - 1], subtree[group * 5 + 1]));
            }
            continue;
        }
        stack.push((group, child + 1));
        let index = (token_tree[child] >> 2) as usize;
        match token_tree[child] & 3 {
            TAG_SUBTREE => {
                let kind = subtree[index * 5 + 2] as usize;
                if kind != DELIM_NONE as usize {
                    out.push(token(["(", "{", "["][kind - 1], subtree[index * 5]));
                }
                stack.push((index, subtree[index * 5 + 3] as usize));
            }
            TAG_LITERAL => {
                let symbol = &text[literal[index * 4 + 1] as usize];
                let shown = if literal[index * 4 + 2] == LIT_STR {
                    format!("\"{}\"", symbol)
                } else {
                    symbol.clone()
                };
                out.push(token(&shown, literal[index * 4]));
            }
            TAG_PUNCT => {
                let c = char::from_u32(punct[index * 3 + 1]).unwrap_or('\u{fffd}');
                let mut mark = token(&c.to_string(), punct[index * 3]);
                mark.joint = punct[index * 3 + 2] == 1;
                out.push(mark);
            }
            _ => out.push(token(
                &text[ident[index * 3 + 1] as usize],
                ident[index * 3],
            )),
        }
    }
    out
}

/// The tokens separated by spaces, as `stringify!` writes them.
fn render(tokens: &[Token]) -> String {
    let mut out = String::new();
    for token in tokens {
        out.push_str(&token.text);
        if !token.joint {
            out.push(' ');
        }
    }
    out.trim_end().to_string()
}

// ---------------------------------------------------------------- the tests

const TRAIT: &str = "pub trait Shape {
    async fn area(&self) -> f64;
    async fn describe(&self, unit: &str) -> String { self.area().await; String::new() }
}";

const IMPL: &str = "impl Shape for Square {
    async fn area(&self) -> f64 { self.0 * self.0 }
    async fn scaled(&self, (x, y): (f64, f64), _: u8) -> f64 { self.0 * x * y }
}";

/// The item's spans start here, past the attribute's.
const ITEM_SPANS: u32 = 100;

/// The request to expand `item` under `#[corvelmanta(attributes)]`; the
/// attribute's spans count from 1.
fn expand_request(library: &Path, attributes: &str, item: &[Tree], extra: &str) -> String {
    let mut next_span = 1;
    let attributes = flatten(&lex(attributes, &mut next_span));
    format!(
        "{{\"ExpandMacro\":{{\"lib\":{},\"env\":[],\"current_dir\":null,\"macro_body\":{},\
         \"macro_name\":\"corvelmanta\",\"attributes\":{}{}}}}}",
        quote(&library.display().to_string()),
        flatten(item),
        attributes,
        extra
    )
}

/// The expansion in an answer to ExpandMacro (spans as ids) or, in the other
/// span mode, ExpandMacroExtended; fails on an error answer.
fn expansion(answer: &Json) -> &Json {
    let result = match answer.get("ExpandMacro") {
        Some(result) => result,
        None => answer.at(&["ExpandMacroExtended"]),
    };
    result
        .get("Ok")
        .unwrap_or_else(|| panic!("the expansion failed: {:?}", answer))
}

#[test]
fn lists_and_expands_the_macro() {
    let mut server = match Server::start() {
        Some(server) => server,
        None => return,
    };
    let library = macro_library();
    let version = server.ask("{\"ApiVersionCheck\":{}}");
    assert!(
        matches!(version.get("ApiVersionCheck"), Some(Json::Number(_))),
        "{:?}",
        version
    );

    let listed = server.ask(&format!(
        "{{\"ListMacros\":{{\"dylib_path\":{}}}}}",
        quote(&library.display().to_string())
    ));
    assert_eq!(
        listed.at(&["ListMacros", "Ok"]),
        &Json::Array(vec![Json::Array(vec![
            Json::Str(String::from("corvelmanta")),
            Json::Str(String::from("Attr")),
        ])]),
        "server version {:?}",
        version
    );

    // Fragments of each expansion: the rewritten signature, the body in its
    // future (with the receiver renamed and the patterns bound again), and
    // the compile-error tokens whose string the adapter builds with
    // `Literal::from_str`.
    let cases: [(&str, &str, &[&str]); 3] = [
        (
            "",
            TRAIT,
            &[
                "# [ must_use ] # [ allow ( clippy :: type_complexity , clippy :: \
                 type_repetition_in_bounds ) ] fn area < 'life0 , 'corvelmanta > ( & 'life0 self ) \
                 -> :: core :: pin :: Pin < Box < dyn :: core :: future :: Future < Output = f64 > + \
                 :: core :: marker :: Send + 'corvelmanta >> where 'life0 : 'corvelmanta , Self : \
                 'corvelmanta ;",
                "where 'life0 : 'corvelmanta , 'life1 : 'corvelmanta , Self : :: core :: marker :: \
                 Sync + 'corvelmanta { Box :: pin ( async move {",
                "let __self = self ; let __ret : String = { __self . area ( ) . await ; String :: new \
                 ( ) } ;",
            ],
        ),
        (
            "? Send",
            IMPL,
            &[
                "fn scaled < 'life0 , 'corvelmanta > ( & 'life0 self , __arg1 : ( f64 , f64 ) , \
                 __arg2 : u8 ) -> :: core :: pin :: Pin < Box < dyn :: core :: future :: Future < \
                 Output = f64 > + 'corvelmanta >>",
                "let __self = self ; let ( x , y ) = { let __arg1 = __arg1 ; __arg1 } ; let __arg2 = \
                 __arg2 ;",
            ],
        ),
        (
            "Send",
            TRAIT,
            &[":: core :: compile_error ! { \"expected #[corvelmanta] or #[corvelmanta(?Send)]\" }"],
        ),
    ];
    for (attributes, item, fragments) in cases {
        let trees = lex(item, &mut { ITEM_SPANS });
        let answer = server.ask(&expand_request(&library, attributes, &trees, ""));
        let text = render(&unflatten(expansion(&answer)));
        for fragment in fragments {
            assert!(
                text.contains(fragment),
                "#[corvelmanta({})] on\n{}\nexpanded to\n{}\nwithout\n{}",
                attributes,
                item,
                text,
                fragment
            );
        }
    }
}

/// rust-analyzer's own span mode: every span is an index into a table of
/// (file, syntax node, start, end, hygiene context). The positional name
/// that the macro gives a pattern parameter is the mixed-site span located
/// at the pattern, so the server must make a new span with the pattern's
/// place and the mixed site's context.
#[test]
fn expands_with_file_spans_and_hygiene() {
    let mut server = match Server::start() {
        Some(server) => server,
        None => return,
    };
    let library = macro_library();
    let config = server.ask("{\"SetConfig\":{\"span_mode\":\"RustAnalyzer\"}}");
    assert_eq!(
        config.at(&["SetConfig", "span_mode"]),
        &Json::Str(String::from("RustAnalyzer"))
    );

    // Span i covers bytes 10 i .. 10 i + 1 of file 0 in context 0, except
    // the mixed site's, span 1, in a context of its own; the call site is
    // span 0, the definition site span 2.
    const MIXED_SITE_CONTEXT: u32 = 7;
    let table: Vec<String> = (0..ITEM_SPANS + 100)
        .map(|i| {
            let context = if i == 1 { MIXED_SITE_CONTEXT } else { 0 };
            format!("0,1,{},{},{}", 10 * i, 10 * i + 1, context)
        })
        .collect();
    let extra = format!(
        ",\"span_data_table\":[{}],\"has_global_spans\":{{\"serialize\":true,\"def_site\":2,\
         \"call_site\":0,\"mixed_site\":1}}",
        table.join(",")
    );
    let trees = lex(IMPL, &mut { ITEM_SPANS });
    let pattern = group_starting_with(&trees, "x").expect("the pattern `(x, y)`");
    let answer = server.ask(&expand_request(&library, "", &trees, &extra));
    let result = expansion(&answer);
    let tokens = unflatten(result.at(&["tree"]));
    let spans = result.at(&["span_data_table"]).numbers();
    let text = render(&tokens);
    assert!(
        text.contains("( & 'life0 self , __arg1 : ( f64 , f64 ) , __arg2 : u8 )"),
        "{}",
        text
    );

    // In the signature, and twice in `let (x, y) = { let __arg1 = __arg1;
    // __arg1 }`.
    let arg1: Vec<&Token> = tokens.iter().filter(|t| t.text == "__arg1").collect();
    assert_eq!(arg1.len(), 4, "{}", text);
    let at_pattern = [0, 1, 10 * pattern, 10 * pattern + 1, MIXED_SITE_CONTEXT];
    for token in arg1 {
        let at = token.span as usize * 5;
        assert_eq!(&spans[at..at + 5], &at_pattern[..], "the span of __arg1");
    }
}
