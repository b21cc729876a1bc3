
/// A trait with doc comments outside and in.
pub trait Literals {
    //! An inner doc comment.

    const STR: &'static str = "tab\t \"quoted\" \u{e9} \\";
    const RAW_STR: &'static str = r#"raw "with" quotes"#;
    const RAW_STR_TWO_HASHES: &'static str = r##"a "# inside"##;
    const BYTE_STR: &'static [u8] = b"by\x00tes";
    const RAW_BYTE_STR: &'static [u8] = br#"raw\bytes"#;
    const C_STR: &'static core::ffi::CStr = c"c string";
    const RAW_C_STR: &'static core::ffi::CStr = cr#"raw "c""#;
    const CHAR: char = '\'';
    const UNICODE_CHAR: char = '\u{1F980}';
    const BYTE: u8 = b'\n';
    const INTEGERS: u128 = 0x_ff_u128 + 0o17 + 0b1010_1010 + 1_000 + 7u8 as u128 + 2i64 as u128;
    const FLOATS: f64 = 1.5e3_f64 + 2. + 0.25f32 as f64 + 1E-2;
}
