// Wrong today; this should compile. A body captured by `macro_rules!` as
// `$body:block` reaches the macro inside an invisible group, and such a
// function is left as it is, still `async`, with no error from the macro: the
// compiler then finds an impl method that does not match the rewritten trait.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Node: Send + Sync {
    async fn depth(&self) -> u32;
}

macro_rules! node {
    ($t:ty, $body:block) => {
        #[corvelmanta]
        impl Node for $t {
            async fn depth(&self) -> u32 $body
        }
    };
}

pub struct Leaf;

node!(Leaf, { 1 });
