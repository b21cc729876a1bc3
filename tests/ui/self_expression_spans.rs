// An expression that starts or ends with `self` is reported at the whole
// expression, as the user's code and not as the macro's, so the compiler's
// suggestions land where they belong: `.await` after the call, the
// conversion after the field.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Counter {
    async fn count(&self, by: u32) -> u32;
    async fn name(&self) -> String;
}

pub struct S {
    n: u32,
}

#[corvelmanta]
impl Counter for S {
    async fn count(&self, by: u32) -> u32 {
        let total: u32 = self.count(by);
        total
    }

    async fn name(&self) -> String {
        let name: String = 1 + self.n;
        name
    }
}
