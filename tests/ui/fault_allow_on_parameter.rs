// Wrong today; this should compile. A lint attribute on a parameter stays on
// the parameter of the rewritten signature, but the statement that moves the
// parameter into the future (`let x = x;`) carries only `#[cfg]` attributes,
// so the user's `allow` no longer covers the binding the body sees.
#![deny(unused_variables)]

use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Quiet: Sync {
    async fn quiet(&self, #[allow(unused_variables)] x: u8) -> u8 {
        1
    }
}
