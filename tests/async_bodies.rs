//! What the bodies of `async fn` may hold: `Self::` and `self` inside
//! macros, a `macro_rules!` defined in the body, nested items with their own
//! `self`, closures capturing `self`, calls to other async fns of the same
//! trait, and recursion, direct and through `Box<dyn _>`.

mod common;

use std::fmt::Display;

use common::{block_on, yield_now};
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Greeter: Sync {
    const GREETING: &'static str;
    type Name: Display + Sync;

    fn name(&self) -> &Self::Name;

    async fn greet(&self) -> String {
        yield_now().await;
        format!("{}, {}!", Self::GREETING, self.name())
    }

    async fn checked(&self, loud: bool) -> String {
        assert!(
            !Self::GREETING.is_empty(),
            "{} has no greeting",
            self.name()
        );
        assert_ne!(self.name().to_string(), "");
        // A macro defined in the body that refers to the receiver.
        macro_rules! greeting {
            () => {
                self.greet().await
            };
        }
        let text = greeting!();
        if loud {
            text.to_uppercase()
        } else {
            text
        }
    }

    async fn nested(&self) -> String {
        // Nested items keep their own `self`, and nested functions their own
        // code; neither belongs to the future.
        struct Wrapper<'w>(&'w str);
        impl<'w> Wrapper<'w> {
            fn get(&self) -> &'w str {
                self.0
            }
        }
        fn twice(text: &str) -> String {
            format!("{}{}", text, text)
        }
        let name = self.name().to_string();
        twice(Wrapper(&name).get())
    }

    async fn with_closures(&self, suffixes: Vec<&'static str>) -> Vec<String> {
        let decorate = |suffix: &str| format!("{}{}", self.name(), suffix);
        let mut out: Vec<String> = suffixes.iter().map(|s| decorate(s)).collect();
        let greet_later = move || self.greet();
        out.push(greet_later().await);
        out
    }
}

pub struct English(String);

#[corvelmanta]
impl Greeter for English {
    const GREETING: &'static str = "Hello";
    type Name = String;

    fn name(&self) -> &String {
        &self.0
    }
}

pub struct French;

#[corvelmanta]
impl Greeter for French {
    const GREETING: &'static str = "Bonjour";
    type Name = &'static str;

    fn name(&self) -> &&'static str {
        &"Marie"
    }

    // The same macros in an impl body, with `Self::` and `self`.
    async fn greet(&self) -> String {
        let greeting = format!("{} {}", Self::GREETING, self.name());
        assert!(greeting.starts_with(Self::GREETING), "{}", self.name());
        greeting
    }
}

// An associated const keeps `Greeter` from having a `dyn` form.
fn greet_all<G: Greeter>(greeter: &G, loud: bool) -> [String; 3] {
    [
        block_on(greeter.greet()),
        block_on(greeter.checked(loud)),
        block_on(greeter.nested()),
    ]
}

#[test]
fn default_bodies_with_macros_and_nested_items() {
    let english = English(String::from("Ann"));
    assert_eq!(
        greet_all(&english, true),
        ["Hello, Ann!", "HELLO, ANN!", "AnnAnn"]
    );
    assert_eq!(
        block_on(english.with_closures(vec!["?", "!"])),
        ["Ann?", "Ann!", "Hello, Ann!"]
    );
    assert_eq!(
        greet_all(&French, false),
        ["Bonjour Marie", "Bonjour Marie", "MarieMarie"]
    );
}

// A function without receiver whose default body names `Self`, and one that
// names nothing of the trait.
#[corvelmanta]
pub trait Build: Sized {
    fn from_seed(seed: u32) -> Self;
    fn seed(&self) -> u32;

    async fn create(seed: u32) -> Self {
        yield_now().await;
        Self::from_seed(seed + 1)
    }

    async fn version() -> u32 {
        3
    }
}

pub struct Built(u32);

#[corvelmanta]
impl Build for Built {
    fn from_seed(seed: u32) -> Self {
        Built(seed)
    }

    fn seed(&self) -> u32 {
        self.0
    }
}

// `create` names `Self` and its future is `Send`, so it requires `Self: Send`.
fn build<B: Build + Send>(seed: u32) -> (u32, u32) {
    (block_on(B::create(seed)).seed(), block_on(B::version()))
}

#[test]
fn functions_without_receiver() {
    assert_eq!(build::<Built>(1), (2, 3));
}

// Recursion: a tree of `Box<dyn Node>`, and a function calling itself.
#[corvelmanta]
pub trait Node: Send + Sync {
    async fn total(&self) -> u64;

    async fn depth(&self) -> u32;

    async fn countdown(&self, n: u32) -> u32 {
        if n == 0 {
            return 0;
        }
        yield_now().await;
        1 + self.countdown(n - 1).await
    }
}

pub struct Leaf(u64);
pub struct Branch(Vec<Box<dyn Node>>);

#[corvelmanta]
impl Node for Leaf {
    async fn total(&self) -> u64 {
        yield_now().await;
        self.0
    }

    async fn depth(&self) -> u32 {
        1
    }
}

#[corvelmanta]
impl Node for Branch {
    async fn total(&self) -> u64 {
        let mut sum = 0;
        for child in &self.0 {
            sum += child.total().await;
        }
        sum
    }

    async fn depth(&self) -> u32 {
        let mut deepest = 0;
        for child in self.0.iter() {
            deepest = deepest.max(child.depth().await);
        }
        deepest + 1
    }
}

// An impl written by `macro_rules!`: the self type, expressions and a
// statement reach the macro as captures.
macro_rules! scaled_node {
    ($t:ty, $factor:expr, $wait:stmt, $depth:expr) => {
        #[corvelmanta]
        impl Node for $t {
            async fn total(&self) -> u64 {
                $wait;
                $factor * self.0
            }

            async fn depth(&self) -> u32 {
                $depth
            }
        }
    };
}

pub struct Scaled(u64);

scaled_node!(Scaled, 2 + 1, yield_now().await, {
    yield_now().await;
    7
});

// A type captured as `$t:ty` keeps its grouping in a rewritten signature:
// `&$t` with `dyn Display + Sync` is `&(dyn Display + Sync)`.
#[corvelmanta]
pub trait Show: Sync {
    async fn show(&self, x: &(dyn std::fmt::Display + Sync)) -> String;
}

macro_rules! show_impl {
    ($t:ty) => {
        #[corvelmanta]
        impl Show for Scaled {
            async fn show(&self, x: &$t) -> String {
                x.to_string()
            }
        }
    };
}

show_impl!(dyn std::fmt::Display + Sync);

// A whole body captured as `$body:block` is rewritten like any other.
macro_rules! show_by_block {
    ($t:ty, $body:block) => {
        #[corvelmanta]
        impl Show for $t {
            async fn show(&self, _x: &(dyn std::fmt::Display + Sync)) -> String $body
        }
    };
}

pub struct Plain;

show_by_block!(Plain, { String::from("plain") });

// Captured expressions of every kind whose grouping an operator around them
// would change: each would compute another value, or not compile, if it lost
// its invisible group. `-$cast` is `-(3.0e9 as i32)`, not `(-3.0e9) as i32`,
// which saturates the other way.
#[corvelmanta]
pub trait Operators {
    async fn values(&self) -> (i64, i32, i32, usize, i32, usize);
}

macro_rules! operators {
    ($sum:expr, $cast:expr, $negative:expr, $range:expr, $closure:expr, $reference:expr) => {
        #[corvelmanta]
        impl Operators for Plain {
            async fn values(&self) -> (i64, i32, i32, usize, i32, usize) {
                ($sum * 2, -$cast, $negative.abs(), $range.len(), $closure(1), $reference.len())
            }
        }
    };
}

operators!(1 + 2, 3.0e9_f64 as i32, -5i32, 0..3, |x: i32| x + 1, &[1, 2]);

#[test]
fn captures_in_bodies() {
    let plain: Box<dyn Show> = Box::new(Plain);
    assert_eq!(block_on(plain.show(&"a")), "plain");
    assert_eq!(block_on(Scaled(1).show(&5u8)), "5");
    let scaled: Box<dyn Node> = Box::new(Scaled(10));
    assert_eq!(block_on(scaled.depth()), 7);
    // `$factor * self.0` with `2 + 1`: the capture keeps its grouping.
    assert_eq!(block_on(scaled.total()), 30);
    assert_eq!(block_on(scaled.countdown(2)), 2);
    assert_eq!(
        block_on(Plain.values()),
        (6, -2_147_483_647, 5, 3, 2, 2)
    );
}

#[test]
fn recursion_through_dyn() {
    let tree: Box<dyn Node> = Box::new(Branch(vec![
        Box::new(Leaf(1)),
        Box::new(Branch(vec![Box::new(Leaf(2)), Box::new(Leaf(3))])),
        Box::new(Branch(Vec::new())),
    ]));
    assert_eq!(block_on(tree.total()), 6);
    assert_eq!(block_on(tree.depth()), 3);
    assert_eq!(block_on(tree.countdown(50)), 50);
}

#[derive(Debug, Default, Clone, PartialEq)]
pub struct Settings {
    pub width: u32,
    pub height: u32,
    pub title: String,
}

// A body with much of the statement and expression syntax of Rust 1.63: the
// item parser must take all of it, and the body must mean what it says.
#[corvelmanta]
pub trait Syntax: Sync {
    fn base(&self) -> u32;

    async fn everything(&self, values: &[i32]) -> (u32, String, Settings) {
        use std::collections::BTreeMap;
        const LIMIT: usize = 3;
        static SEPARATOR: &str = "|";
        #[derive(Clone, Copy)]
        enum Kind {
            Small,
            Large(i32),
        }
        trait Describe {
            fn describe(&self) -> String;
        }
        impl Describe for Kind {
            fn describe(&self) -> String {
                match *self {
                    Kind::Small => String::from("s"),
                    Kind::Large(n @ 100..=999) => format!("L{}", n),
                    Kind::Large(n) if n < 0 => format!("N{}", -n),
                    Kind::Large(_) => String::from("l"),
                }
            }
        }

        let mut total = self.base();
        let kinds: Vec<Kind> = values
            .iter()
            .map(|&v| {
                if v.abs() < 10 {
                    Kind::Small
                } else {
                    Kind::Large(v)
                }
            })
            .collect::<Vec<_>>();
        let mut words = Vec::with_capacity(LIMIT);
        'outer: for (i, kind) in kinds.iter().enumerate() {
            let mut inner = 0;
            while let Some(step) = (inner < 2).then(|| inner + 1) {
                inner = step;
                if i >= LIMIT {
                    break 'outer;
                }
            }
            words.push(kind.describe());
            total += inner as u32;
        }
        let counted = loop {
            if total % 2 == 1 {
                break total + 1;
            }
            total += 1;
        };
        let found = match values {
            [] => 0,
            [only] => *only,
            [first, .., last] => first + last,
        };
        let mut by_len: BTreeMap<usize, Vec<&str>> = BTreeMap::new();
        for word in words.iter() {
            by_len.entry(word.len()).or_default().push(word.as_str());
        }
        let adder = move |a: u32, b: u32| -> u32 { a + b };
        let make_multiplier = |k: u32| move |x: u32| x * k;
        let first_even = |xs: &[i32]| -> Option<i32> {
            let even = xs.iter().find(|x| *x % 2 == 0)?;
            Some(*even)
        };
        let pointer: for<'a> fn(&'a str) -> &'a str = |s| s.trim();
        let dynamic: &(dyn Fn(u32) -> u32 + Sync) = &|x| x + 1;
        let raw = r#"raw "text""#.len() as u32 + b"bytes".len() as u32;
        let r#type = <u32 as Default>::default() + <[i32]>::len(values) as u32;
        let (mut small, ref large) = (1u32, 2u32);
        small += *large;
        let inner_future = async move { small * 2 };
        let doubled = inner_future.await;
        #[allow(unused_variables)]
        let unused = 0;
        let settings = Settings {
            width: adder(counted, make_multiplier(2)(3)),
            title: format!("{}{}", words.join(SEPARATOR), pointer("  t ")),
            ..Default::default()
        };
        let summary = format!(
            "{} {} {} {:?} {}",
            found,
            first_even(values).unwrap_or(-1),
            dynamic(raw) + r#type + doubled,
            by_len.keys().collect::<Vec<_>>(),
            matches!(kinds.first(), Some(Kind::Small)),
        );
        if settings.title.is_empty() {
            unreachable!()
        } else if settings.width > 1000 {
            return (0, String::new(), Settings::default());
        }
        (unsafe { *(&counted as *const u32) }, summary, settings)
    }
}

pub struct Base(u32);

#[corvelmanta]
impl Syntax for Base {
    fn base(&self) -> u32 {
        self.0
    }
}

#[test]
fn statement_and_expression_syntax_in_bodies() {
    let syntax: &dyn Syntax = &Base(1);
    let (counted, summary, settings) = block_on(syntax.everything(&[1, 150, -20, 4, 7]));
    // total: 1 + 2 + 2 + 2 = 7, odd, so the loop gives 8.
    assert_eq!(counted, 8);
    // found: 1 + 7; first even: 150; raw: 10 + 5, dynamic: 16, type: 0 + 5,
    // doubled: (1 + 2) * 2; the words have lengths 1, 4 and 3.
    assert_eq!(summary, "8 150 27 [1, 3, 4] true");
    assert_eq!(
        settings,
        Settings {
            width: 14,
            height: 0,
            title: String::from("s|L150|N20t"),
        }
    );
}
