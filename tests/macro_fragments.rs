//! Traits and impls built by `macro_rules!` from fragments of every kind,
//! at every place of the header and of a method's signature where Rust
//! takes them. The compiler hands the macro most fragments in invisible
//! groups (`$l:lifetime` too): each must expand, keep its meaning and draw
//! no warning (parentheses appear only where the grammar needs them).
#![cfg_attr(corvelmanta_rust_1_77, deny(warnings))]

mod common;

use std::fmt::Display;

use common::{block_on, yield_now};
use corvelmanta::corvelmanta;

pub struct S;

// The trait's header: name, lifetime and type parameters, bounds, supertraits,
// where clause, visibility and attributes.
macro_rules! trait_header {
    ($(#[$m:meta])* $v:vis $name:ident, $l:lifetime, $bound:path, $super:path, $t:ty) => {
        $(#[$m])*
        #[corvelmanta]
        $v trait $name<$l, T: $bound + Send>: $super where $t: $bound {
            async fn get(&self, s: &$l str, t: T) -> usize;
            async fn provided(&self, s: &$l str) -> usize where T: $l {
                s.len()
            }
        }
    };
}
trait_header!(#[doc = "A trait from fragments."] pub Header, 'a, Clone, Sync, u8);

// The impl's header: generics, trait path, self type, where clause.
macro_rules! impl_header {
    ($l:lifetime, $tr:path, $t:ty, $bound:path) => {
        #[corvelmanta]
        impl<$l, T: $bound + Send> $tr for $t where $t: Sync {
            async fn get(&self, s: &$l str, _t: T) -> usize {
                yield_now().await;
                s.len()
            }
        }
    };
}
impl_header!('a, Header<'a, T>, S, Clone);

// A lifetime first in the impl's generics, and as a trait argument.
#[corvelmanta]
pub trait Get<'a> {
    async fn get(&self, s: &'a str) -> usize;
}
macro_rules! lifetime_first {
    ($lt:lifetime) => {
        #[corvelmanta]
        impl<$lt> Get<$lt> for S {
            async fn get(&self, s: &$lt str) -> usize {
                s.len()
            }
        }
    };
}
lifetime_first!('a);

// A method's signature and body: attribute, name, generics, receiver
// lifetime, parameter names, patterns and types, `impl Trait` and `dyn
// Trait` types with several bounds, return type, block and expression
// bodies, a label.
macro_rules! methods {
    (
        #[$m:meta] $name:ident, $l:lifetime, $t:ty, $p:path, $pat:pat, $x:ident, $e:expr,
        $b:block, $imp:ty, $obj:ty, $s:stmt, $lit:literal
    ) => {
        #[corvelmanta]
        pub trait Methods: Sync {
            #[$m]
            async fn $name<$l, T: $p + Send>(
                &$l self,
                $x: $t,
                $pat: (u8, u8),
                t: T,
                d: $imp,
                o: Box<$obj>,
                r: &$t,
                rd: &$obj,
                ri: &$imp,
            ) -> $t;
            async fn block(&self) -> u8 $b
            async fn expr(&self) -> u8 {
                $e * 2
            }
            async fn labeled(&self) -> u8 {
                let mut n = 0;
                $l: loop {
                    n += 1;
                    if n == 3 {
                        break $l;
                    }
                }
                n
            }
            async fn statement(&self) -> u8 {
                $s;
                $lit
            }
        }

        #[corvelmanta]
        impl Methods for S {
            #[$m]
            async fn $name<$l, T: $p + Send>(
                &$l self,
                $x: $t,
                $pat: (u8, u8),
                _t: T,
                d: $imp,
                o: Box<$obj>,
                r: &$t,
                rd: &$obj,
                ri: &$imp,
            ) -> $t {
                yield_now().await;
                let shown = format!("{}{}{}{}", d, o, rd, ri);
                $x + *r + shown.len() as u8
            }
        }
    };
}
methods!(
    #[doc = "Adds."] add, 'x, u8, Clone, (_a, _b), x, 2 + 1, { 7 },
    impl Display + Send + Sync, dyn Display + Send + Sync, let _unused = 1, 9
);

// A typed receiver and a return type from `$t:ty`.
macro_rules! typed {
    ($receiver:ty, $ret:ty) => {
        #[corvelmanta]
        pub trait Typed: Send + Sync {
            async fn name(self: $receiver) -> $ret;
            async fn shown(self: $receiver) -> String {
                self.name().await.to_string()
            }
        }

        #[corvelmanta]
        impl Typed for S {
            async fn name(self: $receiver) -> $ret {
                "typed"
            }
        }
    };
}
typed!(&Self, &str);

#[test]
fn fragments_expand_and_run() {
    assert_eq!(block_on(Header::get(&S, "abc", 1u8)), 3);
    assert_eq!(block_on(Header::<u8>::provided(&S, "ab")), 2);
    assert_eq!(block_on(Get::get(&S, "abcd")), 4);
    let boxed: Box<dyn std::fmt::Display + Send + Sync> = Box::new(6u8);
    assert_eq!(block_on(S.add(1, (2, 3), 0u8, 5u8, boxed, &4, &7u8, &8u8)), 9);
    assert_eq!(block_on(S.block()), 7);
    // `$e * 2` is `(2 + 1) * 2`.
    assert_eq!(block_on(S.expr()), 6);
    assert_eq!(block_on(S.labeled()), 3);
    assert_eq!(block_on(S.statement()), 9);
    assert_eq!(block_on(S.shown()), "typed");
}
