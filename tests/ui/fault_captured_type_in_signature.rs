// Wrong today; this should compile, as it does without the attribute. A type
// captured by `macro_rules!` as `$t:ty` reaches the macro inside an invisible
// group; the rewritten signature hands it back as a new invisible group, which
// the compiler does not treat as a unit, and `&$t` reads as `&dyn Display + Sync`.
use std::fmt::Display;

use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Show: Sync {
    async fn show(&self, x: &(dyn Display + Sync)) -> String;
}

macro_rules! show_impl {
    ($t:ty) => {
        #[corvelmanta]
        impl Show for S {
            async fn show(&self, x: &$t) -> String {
                x.to_string()
            }
        }
    };
}

pub struct S;

show_impl!(dyn Display + Sync);
