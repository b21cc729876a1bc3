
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
