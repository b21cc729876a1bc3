// Without `?Send`, a future that holds an `Rc` across an `.await` is
// rejected, in an impl body and in a default body.
use std::rc::Rc;

use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Count {
    async fn count(&self) -> usize;

    async fn count_twice(&self) -> usize {
        let held = Rc::new(2);
        self.count().await * *held
    }
}

pub struct S;

#[corvelmanta]
impl Count for S {
    async fn count(&self) -> usize {
        let held = Rc::new(1);
        std::future::ready(()).await;
        *held
    }
}
