
pub trait Lender: Sync {
    type Item<'a>
    where
        Self: 'a;

    fn lend(&self) -> Self::Item<'_>;

    fn letters(&self) -> impl Iterator<Item = char>;

    async fn first_digit(&self, text: &str) -> u32 {
        let Some(first) = text.chars().next() else {
            return 0;
        };
        let Some(digit) = first.to_digit(10) else {
            return 99;
        };
        yield_now().await;
        digit
    }

    async fn name(&self) -> &'static CStr {
        yield_now().await;
        c"lender"
    }

    async fn doubled(&self, values: Vec<u32>) -> Vec<u32> {
        let double = async |x: u32| {
            yield_now().await;
            x * 2
        };
        let mut out = Vec::new();
        for value in values {
            out.push(double(value).await);
        }
        // A labelled block (1.65), an inline const (1.79), `&raw const` (1.82).
        let extra = 'block: {
            if out.is_empty() {
                break 'block const { 1 + 2 };
            }
            let first = &raw const out[0];
            unsafe { *first }
        };
        out.push(extra);
        out
    }
}
