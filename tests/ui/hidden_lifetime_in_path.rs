// A lifetime hidden in a path (`Words` for `Words<'_>`) is invisible to a
// macro, so it is neither named nor bounded by the future's lifetime and the
// future may not hold the parameter. Writing `Words<'_>` is the way around it.
use corvelmanta::corvelmanta;

pub struct Words<'w>(pub &'w [&'w str]);

#[corvelmanta]
pub trait Count: Sync {
    async fn count(&self, words: Words) -> usize;
}

pub struct S;

#[corvelmanta]
impl Count for S {
    async fn count(&self, words: Words) -> usize {
        words.0.len()
    }
}
