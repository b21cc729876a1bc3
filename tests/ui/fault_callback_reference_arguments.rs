// Wrong today; this should compile. The elided lifetimes in the argument
// types of a function pointer, of `dyn Fn(..)` and of `impl FnOnce(..)` are
// bound by the callback's own type (`for<'a> fn(&'a u8) -> &'a u8`), but the
// macro names them `'lifeN` like the lifetimes of the parameters, so the
// callbacks accept only references that outlive the future and a reference to
// a local of the body is refused. A generic parameter bounded in a where
// clause, `F: for<'a> Fn(&'a str) -> usize`, is left alone and works.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Callbacks: Sync {
    async fn pointer(&self, f: fn(&u8) -> &u8) -> u8;
    async fn boxed(&self, f: Box<dyn Fn(&str) -> usize + Send>) -> usize;
    async fn generic(&self, f: impl FnOnce(&str) -> usize + Send) -> usize;
}

pub struct S;

#[corvelmanta]
impl Callbacks for S {
    async fn pointer(&self, f: fn(&u8) -> &u8) -> u8 {
        let local = 5;
        *f(&local)
    }

    async fn boxed(&self, f: Box<dyn Fn(&str) -> usize + Send>) -> usize {
        let local = String::from("abc");
        f(&local)
    }

    async fn generic(&self, f: impl FnOnce(&str) -> usize + Send) -> usize {
        let local = String::from("abc");
        f(&local)
    }
}
