// Wrong today; this should compile. A type parameter of a generic trait that
// the impl's self type does not contain is not required to outlive the
// future, which holds a value of it; `impl<T: Send + 'static>` is the way
// around it.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Repo<T: Send> {
    async fn insert(&self, value: T) -> Option<T>;
}

pub struct Null;

#[corvelmanta]
impl<T: Send> Repo<T> for Null {
    async fn insert(&self, value: T) -> Option<T> {
        Some(value)
    }
}
