// The trait and its impls mark the same methods: where they differ, the
// signatures differ, and the compiler says so at the impl's method.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Service {
    #[corvelmanta(?Send)]
    async fn call(&self) -> u8;
}

pub struct S;

#[corvelmanta]
impl Service for S {
    async fn call(&self) -> u8 {
        1
    }
}
