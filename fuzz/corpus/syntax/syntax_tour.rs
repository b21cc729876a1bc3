#![allow(dead_code)]
//! Inner doc.
use std::{collections::HashMap as Map, fmt::{self, Display}, *};
pub(crate) mod m { pub(in crate::m) fn f() {} }
extern crate alloc as a;
extern "C" { fn abs(x: i32) -> i32; static N: u8; }
#[derive(Debug, Clone)]
pub struct S<'a, T: ?Sized + 'a, const N: usize = 3> where T: Display { r: &'a T, a: [u8; N] }
struct U(pub u8, (), [i32; 2]);
enum E<T> { A, B(T), C { x: i64 } = 1 }
union W { a: u32, b: f32 }
type Alias<T> = Box<dyn Fn(&T) -> T + Send + 'static>;
const C: &str = r#"raw "str""#;
static mut M: [u8; 2] = *b"ab";
trait Tr<T = ()>: Clone where Self: Sized {
    type A: Iterator<Item = T>;
    const K: u32 = 1;
    fn f(&self, x: impl AsRef<str>) -> Option<&Self::A>;
    unsafe fn g<'b>(self: Box<Self>, _: &'b mut [u8]) -> impl Iterator<Item = &'b u8> + 'b;
    async fn h(&mut self) {}
}
impl<T: Clone> Tr<T> for S<'_, T> where T: Display {
    type A = std::vec::IntoIter<T>;
    fn f(&self, x: impl AsRef<str>) -> Option<&Self::A> { None }
}
unsafe impl Send for W {}
impl !Sync for U {}
fn exprs(mut a: i32, (b, c): (u8, u8), S { r, .. }: S<u8>) -> i32 {
    let x = 1 + 2 * 3 - -4 / 5 % 6 << 7 >> 8 & 9 ^ 10 | 11;
    let y = a as u64 as i32 == 3 && !true || x <= 2 && x >= 3 && x != 4;
    let z = [1, 2, 3][0..=2].iter().map(|v| v * 2).filter(move |&v| v > 1).count();
    let closure = async move |q: u8| -> u8 { q.await? };
    let Some(w) = Some(1) else { return 0 };
    if let Some(v) = x.checked_add(1) && v > 2 { a += v; } else if a < 0 { a -= 1 } else {}
    'outer: loop { while a > 0 { a -= 1; continue 'outer; } break 'outer; }
    for (i, ch) in "ab".chars().enumerate() { let _ = (i, ch); }
    match a { 0 | 1 => 2, n @ 2..=9 if n > 3 => n, ..=-1 => 0, _ => { 9 } }
    let t = (1,); let u = t.0; let r = &mut a; *r += 1; let p = &raw const a;
    let s = S::<u8, 3> { r: &1, a: [0; 3] }; let rng = ..; let f = 1.0e-3f64;
    unsafe { M[0] = b'x'; } let c = 'c'; let bs = br"x"; let cs = c"c";
    return x?;
    vec![1; 3]; println!("{}", a); const { 1 }; async { 1 }.await; try { 1 }
}
macro_rules! m { ($e:expr, $($t:tt)*) => { $e + m!($($t)*) }; () => { 0 } }
