// Generated from src/syntax/testdata/precedence.txt by
// src/syntax/testdata/gen_precedence.py; do not edit.
//
// Every row is an expression and the fully parenthesized reading that the
// engine's parser gives it. The compiler evaluates both: a reading that
// groups differently from rustc's gives another value or does not compile.
#![allow(unused_parens, unused_braces, unused_unsafe, unused_assignments, unused_labels)]
#![allow(unused_must_use)]
#![allow(clippy::all)]

#[test]
fn parenthesized_readings_evaluate_like_the_expressions() {
    assert_eq!(1 + 2 * 3, (1 + (2 * 3)));
    assert_eq!(2 * 3 + 4, ((2 * 3) + 4));
    assert_eq!(10 - 4 - 3, ((10 - 4) - 3));
    assert_eq!(100 / 10 / 5, ((100 / 10) / 5));
    assert_eq!(7 % 4 * 3, ((7 % 4) * 3));
    assert_eq!(2 * 3 % 4, ((2 * 3) % 4));
    assert_eq!(1 - -1 - 1, ((1 - (- 1)) - 1));
    assert_eq!(20 - 2 * 3 + 4 / 2, ((20 - (2 * 3)) + (4 / 2)));
    assert_eq!(1 << 2 + 3, (1 << (2 + 3)));
    assert_eq!(256 >> 2 - 1, (256 >> (2 - 1)));
    assert_eq!(1 + 2 << 3, ((1 + 2) << 3));
    assert_eq!(64 >> 1 >> 2, ((64 >> 1) >> 2));
    assert_eq!(6 & 3 << 1, (6 & (3 << 1)));
    assert_eq!(5 ^ 3 & 6, (5 ^ (3 & 6)));
    assert_eq!(1 | 6 ^ 3, (1 | (6 ^ 3)));
    assert_eq!(12 | 3 & 5, (12 | (3 & 5)));
    assert_eq!(12 & 5 | 3 ^ 6 & 7, ((12 & 5) | (3 ^ (6 & 7))));
    assert_eq!(2 & 3 == 2, ((2 & 3) == 2));
    assert_eq!(1 | 2 == 3, ((1 | 2) == 3));
    assert_eq!(1 << 2 > 3, ((1 << 2) > 3));
    assert_eq!(2 + 3 >= 5, ((2 + 3) >= 5));
    assert_eq!(1 + 1 == 2 && 2 * 2 != 5, (((1 + 1) == 2) && ((2 * 2) != 5)));
    assert_eq!(3 <= 2 || 2 < 3, ((3 <= 2) || (2 < 3)));
    assert_eq!(false && true || true, ((false && true) || true));
    assert_eq!(true || false && false, (true || (false && false)));
    assert_eq!(false || true && false || true, ((false || (true && false)) || true));
    assert_eq!(!true || true, ((! true) || true));
    assert_eq!(10 - 3 as i32 * 2, (10 - ((3 as i32) * 2)));
    assert_eq!(300i32 as u8 + 1, ((300i32 as u8) + 1));
    assert_eq!(!0u8 as u16, ((! 0u8) as u16));
    assert_eq!(-1i32 as u8 as i64, (((- 1i32) as u8) as i64));
    assert_eq!(1u8 as i32 > -1, ((1u8 as i32) > (- 1)));
    assert_eq!(2i32.pow(3) as u8 as i32 + 1, ((((2i32 . pow(3)) as u8) as i32) + 1));
    assert_eq!(-2i32.pow(2), (- (2i32 . pow(2))));
    assert_eq!(-2i32.abs(), (- (2i32 . abs())));
    assert_eq!(!1u8.count_ones(), (! (1u8 . count_ones())));
    assert_eq!(-(2i32).pow(2), (- (2i32 . pow(2))));
    assert_eq!((-2i32).pow(2), ((- 2i32) . pow(2)));
    assert_eq!(-(1, 2).0, (- ((1, 2) . 0)));
    assert_eq!(*&1 + 1, ((* (& 1)) + 1));
    assert_eq!(**&&5 * 2, ((* (* (& (& 5)))) * 2));
    assert_eq!(-!3 * 2, ((- (! 3)) * 2));
    assert_eq!((1, (2, 3)).1.0 + 1, (((1, (2, 3)) . 1.0) + 1));
    assert_eq!([1, 2, 3][1] * 2, (([1, 2, 3][1]) * 2));
    assert_eq!([1; 2 + 1].len(), ([1; (2 + 1)] . len()));
    assert_eq!((|x: i32| x + 1)(2) * 3, (((|x: i32| (x + 1))(2)) * 3));
    assert_eq!((|| -> Option<i32> { Some(-Some(2)?) })(), ((|| -> Option < i32 > { (Some((- ((Some(2)) ?)))) })()));
    assert_eq!(1..2 + 3, (1 .. (2 + 3)));
    assert_eq!(1 + 2..3 * 4, ((1 + 2) .. (3 * 4)));
    assert_eq!(..1 + 2, (.. (1 + 2)));
    assert_eq!(1..=2 * 3, (1 ..= (2 * 3)));
    assert_eq!(false..true || false, (false .. (true || false)));
    assert_eq!((0..10).len(), ((0 .. 10) . len()));
    assert_eq!({ let mut a = 0; let b; b = a = 5; (a, b) }, { let mut a = 0; let b; (b = (a = 5)); (a, b) });
    assert_eq!({ let mut a = 10; a -= 2 * 3; a }, { let mut a = 10; (a -= (2 * 3)); a });
    assert_eq!({ let mut a = 1; a <<= 1 + 1; a }, { let mut a = 1; (a <<= (1 + 1)); a });
    assert_eq!({ let mut a = 1; let mut b = 2; a += { b *= 3; b } + 1; (a, b) }, { let mut a = 1; let mut b = 2; (a += ({ (b *= 3); b } + 1)); (a, b) });
    assert_eq!({ let mut r = 0..0; r = 1..2; r }, { let mut r = (0 .. 0); (r = (1 .. 2)); r });
    assert_eq!(if true { 1 } else { 2 } + 3, (if true { 1 } else { 2 } + 3));
    assert_eq!(match 1 { x => x } * 2, (match 1 { x => x, } * 2));
    assert_eq!({ 1 } + 1, ({ 1 } + 1));
    assert_eq!(unsafe { 2 } * 2, (unsafe { 2 } * 2));
    assert_eq!(loop { break 2 * 3 } - 1, (loop { (break (2 * 3)) } - 1));
    assert_eq!('a: { break 'a 1 + 2; }, 'a: { (break 'a (1 + 2)); });
    assert_eq!({ let mut v = 0; if true { v = 1 } - 1; v }, { let mut v = 0; if true { (v = 1) } (- 1); v });
    assert_eq!({ let mut v = 1; match v { _ => {} } v *= 2; v }, { let mut v = 1; match v { _ => {}, } (v *= 2); v });
    assert_eq!({ let v = [4]; {} [0]; v[0] }, { let v = [4]; {} [0]; (v[0]) });
    assert_eq!({ let v = if true { 1 } else { 2 }.max(5); v }, { let v = (if true { 1 } else { 2 } . max(5)); v });
}
