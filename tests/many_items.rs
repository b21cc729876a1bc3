//! A crate with thousands of annotated items: the compiler's peak memory
//! grows with the number of items as it does with an identity attribute,
//! so the macro keeps nothing from one invocation to the next. Crates of 500
//! and 2,000 annotated items (half traits, half impls) are written at test
//! time and compiled with the macro and with the identity attribute; the
//! growth per item from the one to the other must be no more than the
//! identity attribute's, give or take a quarter. (The engine's own
//! allocations are counted exactly by src/entry/engine_stress_test.cpp.)

mod compiler;

use std::thread;

use compiler::{compile, identity_macro, macro_library, Compiled, Scratch};

fn crate_of(items: usize) -> String {
    let mut out = String::from("use corvelmanta::corvelmanta;\n");
    for i in 0..items / 2 {
        out.push_str(&format!(
            "#[corvelmanta]
pub trait T{i}: Sync {{
    async fn a(&self, x: u32) -> u32;
    async fn b(&self, s: &str) -> String {{
        let t = s.to_string();
        self.a(t.len() as u32).await.to_string() + &t
    }}
}}
pub struct S{i};
#[corvelmanta]
impl T{i} for S{i} {{
    async fn a(&self, x: u32) -> u32 {{
        x + {i}
    }}
}}
",
            i = i
        ));
    }
    out
}

#[test]
fn memory_per_item_is_flat() {
    let scratch = Scratch::new("many-items");
    let dir = scratch.path();
    let ours = macro_library();
    let identity = identity_macro(dir);
    let sizes = [500usize, 2000];
    let runs: Vec<(usize, &str, Compiled)> = thread::scope(|scope| {
        let mut handles = Vec::new();
        for &items in &sizes {
            for (which, library) in [("ours", &ours), ("identity", &identity)] {
                let text = crate_of(items);
                handles.push(scope.spawn(move || {
                    let name = format!("items_{}_{}", items, which);
                    let compiled = compile(dir, &name, &text, &[("corvelmanta", library)], &[]);
                    (items, which, compiled)
                }));
            }
        }
        handles
            .into_iter()
            .map(|h| h.join().expect("a compile thread"))
            .collect()
    });
    let peak = |items: usize, which: &str| -> u64 {
        let (_, _, compiled) = runs
            .iter()
            .find(|(n, w, _)| *n == items && *w == which)
            .expect("a run");
        assert!(compiled.succeeded(), "{} items, {}: {}", items, which, compiled.summary());
        compiled.peak_rss_kib
    };
    let per_item = |which: &str| -> f64 {
        (peak(2000, which) as f64 - peak(500, which) as f64) * 1024.0 / 1500.0
    };
    let (ours, identity) = (per_item("ours"), per_item("identity"));
    eprintln!(
        "peak memory of the compiler, 500 and 2,000 items: with the macro {} and {} KiB, \
         {:.0} bytes an item; with the identity attribute {} and {} KiB, {:.0} bytes an item",
        peak(500, "ours"),
        peak(2000, "ours"),
        ours,
        peak(500, "identity"),
        peak(2000, "identity"),
        identity
    );
    if peak(500, "ours") == 0 {
        // No peak figures on this platform.
        return;
    }
    assert!(
        ours <= identity * 1.25,
        "the compiler grows by {:.0} bytes an item with the macro, {:.0} with the identity attribute",
        ours,
        identity
    );
}
