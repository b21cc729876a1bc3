// The future of a trait method is `#[must_use]`: dropping it unawaited is
// reported, through `dyn` and generically.
#![deny(unused_must_use)]

use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait T: Sync {
    async fn required(&self) -> u8;

    async fn provided(&self) -> u8 {
        self.required().await
    }
}

pub fn through_dyn(t: &dyn T) {
    t.required();
    t.provided();
}

pub fn generically<U: T>(u: &U) {
    u.required();
}
