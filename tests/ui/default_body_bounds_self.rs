// A default body with `&self` requires `Self: Sync` (with `&mut self`,
// `Self: Send`) for its future to be `Send`: a plain `dyn` of a trait
// without those supertraits cannot call it.
use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Job {
    async fn run(&self) -> u32 {
        1
    }

    async fn run_mut(&mut self) -> u32 {
        2
    }
}

pub fn call(job: &dyn Job) {
    let _ = job.run();
}

pub fn call_mut(job: &mut dyn Job) {
    let _ = job.run_mut();
}
