//! Items under `#[corvelmanta]` whose tokens hold every kind the compiler can
//! hand a macro. They cross to the engine and back and must compile and run
//! exactly as they would without the attribute: `stringify!` of the same
//! tokens outside the attribute gives the same text, so spacing and
//! delimiters survived as well as kinds and texts.

use corvelmanta::corvelmanta;

#[corvelmanta]
/// A trait with doc comments outside and in.
pub trait Literals {
    //! An inner doc comment.

    const STR: &'static str = "tab\t \"quoted\" \u{e9} \\";
    const RAW_STR: &'static str = r#"raw "with" quotes"#;
    const RAW_STR_TWO_HASHES: &'static str = r##"a "# inside"##;
    const BYTE_STR: &'static [u8] = b"by\x00tes";
    const RAW_BYTE_STR: &'static [u8] = br#"raw\bytes"#;
    const C_STR: &'static core::ffi::CStr = c"c string";
    const RAW_C_STR: &'static core::ffi::CStr = cr#"raw "c""#;
    const CHAR: char = '\'';
    const UNICODE_CHAR: char = '\u{1F980}';
    const BYTE: u8 = b'\n';
    const INTEGERS: u128 = 0x_ff_u128 + 0o17 + 0b1010_1010 + 1_000 + 7u8 as u128 + 2i64 as u128;
    const FLOATS: f64 = 1.5e3_f64 + 2. + 0.25f32 as f64 + 1E-2;
}

#[corvelmanta]
pub trait Kinds {
    fn r#match(&self) -> u32 {
        3
    }

    fn operators(&self, mut x: u32) -> u32 {
        x >>= 1;
        x <<= 2;
        x |= 1;
        x ^= 0b10;
        x %= 1000;
        let range: u32 = (1..=4).sum::<u32>() + (0..2).len() as u32;
        let never = x == u32::MAX;
        if x != 0 && range == 12 || never {
            x - range
        } else {
            0
        }
    }

    fn lifetimes<'a>(&self, a: &'a str, b: &'static str) -> &'a str
    where
        'static: 'a,
    {
        let mut n = 0;
        'outer: for i in 0..10 {
            for j in 0..10 {
                if j > i {
                    continue 'outer;
                }
                n += 1;
                if i == 3 {
                    break 'outer;
                }
            }
        }
        if n == 7 {
            a
        } else {
            b
        }
    }

    fn patterns(&self, n: u32) -> &'static str {
        match n {
            0 => "zero",
            small @ 1..=9 if small % 2 == 1 => "small odd",
            1..=9 => "small even",
            _ => "large",
        }
    }

    fn question_mark(&self, text: &str) -> Option<u32> {
        let first = text.chars().next()?;
        first.to_digit(10)
    }

    fn nested_macro(&self) -> u32 {
        macro_rules! double {
            ($e:expr) => {
                $e * 2
            };
        }
        double!(2 + 3)
    }

    fn spelled(&self) -> &'static str {
        stringify!(a >>= b ..= c :: d -> e => f && g || h != i == j ~ # $ @ ? 'lt r#type)
    }
}

pub struct Plain;

#[corvelmanta]
impl Literals for Plain {}

#[corvelmanta]
impl Kinds for Plain {}

// The argument of a `macro_rules!` capture reaches the attribute as an
// invisible group: `$t` is the type, `$e` an expression whose precedence the
// group keeps (`$e * 2` with `2 + 3` is 10, not 8).
macro_rules! impl_with_capture {
    ($t:ty, $e:expr) => {
        pub trait Captured {
            fn scaled(&self) -> u32;
        }

        #[corvelmanta]
        impl Captured for $t {
            fn scaled(&self) -> u32 {
                $e * 2
            }
        }
    };
}
impl_with_capture!(Plain, 2 + 3);

fn spelled_without_attribute() -> &'static str {
    stringify!(a >>= b ..= c :: d -> e => f && g || h != i == j ~ # $ @ ? 'lt r#type)
}

#[test]
fn literals_keep_their_values() {
    assert_eq!(Plain::STR, "tab\t \"quoted\" é \\");
    assert_eq!(Plain::RAW_STR, "raw \"with\" quotes");
    assert_eq!(Plain::RAW_STR_TWO_HASHES, "a \"# inside");
    assert_eq!(Plain::BYTE_STR, &[b'b', b'y', 0, b't', b'e', b's']);
    assert_eq!(Plain::RAW_BYTE_STR, b"raw\\bytes");
    assert_eq!(Plain::C_STR.to_bytes(), b"c string");
    assert_eq!(Plain::RAW_C_STR.to_bytes(), b"raw \"c\"");
    assert_eq!(Plain::CHAR, '\'');
    assert_eq!(Plain::UNICODE_CHAR, '🦀');
    assert_eq!(Plain::BYTE, 10);
    assert_eq!(Plain::INTEGERS, 255 + 15 + 170 + 1000 + 7 + 2);
    assert_eq!(Plain::FLOATS, 1500.0 + 2.0 + 0.25 + 0.01);
}

#[test]
fn functions_behave_as_written() {
    let kinds: &dyn Kinds = &Plain;
    assert_eq!(kinds.r#match(), 3);
    assert_eq!(kinds.operators(100), 203 - 12);
    assert_eq!(kinds.lifetimes("a", "b"), "a");
    let spelled: Vec<&str> = [0, 3, 4, 10].iter().map(|&n| kinds.patterns(n)).collect();
    assert_eq!(spelled, ["zero", "small odd", "small even", "large"]);
    assert_eq!(kinds.question_mark("7x"), Some(7));
    assert_eq!(kinds.question_mark(""), None);
    assert_eq!(kinds.nested_macro(), 10);
    assert_eq!(Captured::scaled(&Plain), 10);
}

#[test]
fn tokens_keep_their_spacing() {
    assert_eq!(Plain.spelled(), spelled_without_attribute());
}
