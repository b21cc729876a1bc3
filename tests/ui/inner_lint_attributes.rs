// The lint levels written inside the item's braces still apply to its
// methods: the unused variable is an error.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Strict {
    #![deny(unused_variables)]

    async fn check(&self) -> u8 {
        let unused = 1;
        2
    }
}
