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
