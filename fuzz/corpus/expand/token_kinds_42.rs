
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
