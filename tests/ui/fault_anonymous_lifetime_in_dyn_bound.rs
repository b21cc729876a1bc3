// Wrong today; this should compile. The `'_` bound of a trait object in a
// parameter is left as it is, so the object's lifetime is not bounded by
// the future's and the future may not hold it.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Run: Sync {
    async fn run(&self, f: Box<dyn Fn() -> u8 + Send + '_>) -> u8;
}

pub struct S;

#[corvelmanta]
impl Run for S {
    async fn run(&self, f: Box<dyn Fn() -> u8 + Send + '_>) -> u8 {
        f()
    }
}
