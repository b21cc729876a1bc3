//! Which futures are `Send` (and `Sync`), method by method: a method's own
//! marker, `?Send` under a cfg predicate (on the item, on a method, and in
//! the `cfg_attr` users write), and `Sync` futures; each through `dyn`.
//! `cfg_outcomes` compiles one program with and without `--cfg` so that a
//! predicate is seen both holding and not holding.
#![cfg_attr(corvelmanta_rust_1_77, deny(warnings))]

mod common;
mod compiler;

use std::process::Command;
use std::rc::Rc;
use std::sync::Arc;

use common::{block_on, yield_now};
use compiler::{macro_library, rustc, Scratch, EDITION};
use corvelmanta::corvelmanta;

fn assert_send<T: Send>(_: &T) {}
fn assert_sync<T: Sync>(_: &T) {}

// One trait, one future of each kind.
#[corvelmanta]
pub trait Mixed: Sync {
    async fn sent(&self) -> u8;
    #[corvelmanta(?Send)]
    async fn local(&self) -> u8;
    #[corvelmanta(Sync)]
    async fn shared(&self) -> u8;
    #[corvelmanta(?Send)]
    async fn local_default(&self) -> u8 {
        let held = Rc::new(4);
        yield_now().await;
        *held
    }
}

pub struct Impl;

#[corvelmanta]
impl Mixed for Impl {
    async fn sent(&self) -> u8 {
        1
    }
    #[corvelmanta::corvelmanta(?Send)]
    async fn local(&self) -> u8 {
        let held = Rc::new(2);
        yield_now().await;
        *held
    }
    #[corvelmanta(Sync)]
    async fn shared(&self) -> u8 {
        yield_now().await;
        3
    }
}

#[test]
fn each_method_has_its_own_future() {
    let object: Box<dyn Mixed + Send + Sync> = Box::new(Impl);
    let sent = object.sent();
    assert_send(&sent);
    let shared = object.shared();
    assert_send(&shared);
    assert_sync(&shared);
    assert_eq!(block_on(sent) + block_on(object.local()) + block_on(shared), 6);
    assert_eq!(block_on(object.local_default()), 4);
}

// `Send` on a method of a `?Send` item; a default body of `Sync` asks
// `Self` what makes its receiver `Sync` too.
#[corvelmanta(?Send)]
pub trait MostlyLocal {
    async fn local(&self) -> Rc<u8>;
    #[corvelmanta(Send)]
    async fn sent(&self) -> u8;
}

#[corvelmanta(?Send)]
impl MostlyLocal for Impl {
    async fn local(&self) -> Rc<u8> {
        Rc::new(5)
    }
    #[corvelmanta(Send)]
    async fn sent(&self) -> u8 {
        6
    }
}

#[corvelmanta(Sync)]
pub trait Everywhere {
    async fn count(self: Arc<Self>) -> usize {
        yield_now().await;
        Arc::strong_count(&self)
    }
}

impl Everywhere for Impl {}

#[test]
fn send_in_a_local_item_and_sync_everywhere() {
    let sent = MostlyLocal::sent(&Impl);
    assert_send(&sent);
    assert_eq!(block_on(sent), 6);
    assert_eq!(*block_on(MostlyLocal::local(&Impl)), 5);
    let count = Arc::new(Impl).count();
    assert_sync(&count);
    assert_eq!(block_on(count), 1);
}

// Predicates both ways in one build: `unix` holds here, `windows` not.
#[corvelmanta(?Send if unix)]
pub trait LocalOnUnix {
    async fn held(&self) -> u8;
    #[corvelmanta(?Send if windows)]
    async fn sent(&self) -> u8;
    #[cfg_attr(unix, corvelmanta(Send))]
    async fn attribute(&self) -> u8;
}

#[corvelmanta(?Send if unix)]
impl LocalOnUnix for Impl {
    async fn held(&self) -> u8 {
        let held = Rc::new(7);
        yield_now().await;
        *held
    }
    #[corvelmanta(?Send if windows)]
    async fn sent(&self) -> u8 {
        8
    }
    #[cfg_attr(unix, corvelmanta(Send))]
    async fn attribute(&self) -> u8 {
        9
    }
}

#[cfg(unix)]
#[test]
fn predicates_hold_or_not() {
    let object: &dyn LocalOnUnix = &Impl;
    assert_eq!(block_on(object.held()), 7);
    let sent = object.sent();
    assert_send(&sent);
    let attribute = object.attribute();
    assert_send(&attribute);
    assert_eq!(block_on(sent) + block_on(attribute), 17);
}

// The same program compiled with and without `--cfg corvelmanta_local`: it
// builds in both only if the future is not `Send` exactly where the
// predicate holds.
#[test]
fn cfg_outcomes() {
    let scratch = Scratch::new("cfg-outcomes");
    let source = concat!(env!("CARGO_MANIFEST_DIR"), "/tests/send_markers/cfg_outcomes.rs");
    let version = Command::new(rustc()).arg("--version").output().expect("rustc runs");
    let version = String::from_utf8_lossy(&version.stdout).into_owned();
    // `--check-cfg` is there from Rust 1.80; before, nothing checks names.
    let minor: u32 = version.split('.').nth(1).and_then(|m| m.parse().ok()).unwrap_or(0);
    for local in [false, true] {
        let exe = scratch.path().join(if local { "local" } else { "sent" });
        let mut command = Command::new(rustc());
        command
            .args(["--edition", EDITION, "-D", "warnings", "--extern"])
            .arg(format!("corvelmanta={}", macro_library().display()))
            .arg("-o")
            .arg(&exe)
            .arg(source);
        if minor >= 80 {
            command.arg("--check-cfg=cfg(corvelmanta_local)");
        }
        if local {
            command.args(["--cfg", "corvelmanta_local"]);
        }
        let output = command.output().expect("rustc runs");
        assert!(
            output.status.success(),
            "local = {}:\n{}",
            local,
            String::from_utf8_lossy(&output.stderr)
        );
        let run = Command::new(&exe).output().expect("the program runs");
        assert_eq!(String::from_utf8_lossy(&run.stdout), if local { "local 3\n" } else { "sent 3\n" });
    }
}
