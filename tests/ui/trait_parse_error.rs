// A trait that does not parse: the parser's message at the token where the
// `;` is missing.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait T {
    async fn f(&self)
}
