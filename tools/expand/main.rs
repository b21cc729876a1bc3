//! `corvelmanta-expand`, as `cargo install` builds it.
//!
//! The tool is C++, `main` included (`main.cpp` beside this file), and the
//! same sources make the CMake target of that name. This crate only asks
//! rustc for no `main` of its own: build.rs hands the C++ sources, the
//! engine archive and the C++ runtime to the link command, whose compiler
//! driver compiles and links them.

#![no_main]
