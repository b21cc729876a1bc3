//! An async trait behind `Box<dyn Trait>`: two fetchers, one answering at
//! once and one that waits for a timer thread, driven by a tiny executor.
//!
//!     cargo run --example dyn_trait

use std::future::Future;
use std::pin::Pin;
use std::sync::{Arc, Mutex};
use std::task::{Context, Poll, Wake, Waker};
use std::thread::{self, Thread};
use std::time::Duration;

use corvelmanta::corvelmanta;

#[corvelmanta]
pub trait Fetcher: Send + Sync {
    fn name(&self) -> &str;

    async fn fetch(&self, key: &str) -> Option<String>;

    async fn fetch_or_default(&self, key: &str) -> String {
        match self.fetch(key).await {
            Some(value) => value,
            None => format!("<{} has no {}>", self.name(), key),
        }
    }
}

/// Answers from a fixed table.
struct Table(Vec<(&'static str, &'static str)>);

#[corvelmanta]
impl Fetcher for Table {
    fn name(&self) -> &str {
        "table"
    }

    async fn fetch(&self, key: &str) -> Option<String> {
        self.0
            .iter()
            .find(|(k, _)| *k == key)
            .map(|(_, v)| v.to_string())
    }
}

/// Answers after a delay, as a network would.
struct Slow {
    delay: Duration,
}

#[corvelmanta]
impl Fetcher for Slow {
    fn name(&self) -> &str {
        "slow"
    }

    async fn fetch(&self, key: &str) -> Option<String> {
        sleep(self.delay).await;
        Some(key.chars().rev().collect())
    }
}

fn main() {
    let fetchers: Vec<Box<dyn Fetcher>> = vec![
        Box::new(Table(vec![("apple", "red"), ("pear", "green")])),
        Box::new(Slow {
            delay: Duration::from_millis(20),
        }),
    ];
    for fetcher in &fetchers {
        for key in ["apple", "plum"] {
            let value = block_on(fetcher.fetch_or_default(key));
            println!("{:>5} {:>5}: {}", fetcher.name(), key, value);
        }
    }
}

/// Runs a future to completion, parking the thread while it is pending.
fn block_on<F: Future>(future: F) -> F::Output {
    struct Unpark(Thread);
    impl Wake for Unpark {
        fn wake(self: Arc<Self>) {
            self.0.unpark();
        }
    }
    let waker = Waker::from(Arc::new(Unpark(thread::current())));
    let mut cx = Context::from_waker(&waker);
    let mut future = Box::pin(future);
    loop {
        match future.as_mut().poll(&mut cx) {
            Poll::Ready(output) => return output,
            Poll::Pending => thread::park(),
        }
    }
}

/// A future that is ready once `duration` has passed; a thread wakes it.
fn sleep(duration: Duration) -> Sleep {
    Sleep {
        duration,
        state: Arc::new(Mutex::new(SleepState::NotStarted)),
    }
}

struct Sleep {
    duration: Duration,
    state: Arc<Mutex<SleepState>>,
}

enum SleepState {
    NotStarted,
    Waiting(Waker),
    Done,
}

impl Future for Sleep {
    type Output = ();

    fn poll(self: Pin<&mut Self>, cx: &mut Context<'_>) -> Poll<()> {
        let mut state = self.state.lock().unwrap();
        match *state {
            SleepState::Done => return Poll::Ready(()),
            SleepState::NotStarted => {
                let shared = Arc::clone(&self.state);
                let duration = self.duration;
                thread::spawn(move || {
                    thread::sleep(duration);
                    let previous =
                        std::mem::replace(&mut *shared.lock().unwrap(), SleepState::Done);
                    if let SleepState::Waiting(waker) = previous {
                        waker.wake();
                    }
                });
            }
            SleepState::Waiting(_) => {}
        }
        *state = SleepState::Waiting(cx.waker().clone());
        Poll::Pending
    }
}
