// The templates of a body: no return type, `-> ()`, an unused receiver, no
// receiver (the body is not walked), `self` in macros.
#[corvelmanta]
impl Tr for S {
    async fn no_return(x: u8) {}
    async fn unit() -> () {}
    async fn unused(&self) {
        1;
    }
    async fn no_receiver() {
        self::g();
        m!(self);
    }
    async fn in_macros(self) {
        m!(self);
        g(self);
        n!(self::VERSION, self.x, { self });
        with_fn!(fn f(self) {});
    }
    async fn cfg_on_references(#[cfg(a)] &self, #[cfg(b)] x: &u8) {}
}

// The statements that move parameters into the future carry the
// parameter's `cfg` and lint attributes; `expect` moves to them; `ref`
// bindings bind as written.
#[corvelmanta]
impl Tr for S {
    async fn attributes(
        &self,
        #[allow(unused_variables)] a: u8,
        #[cfg(x)] #[deny(unused_mut)] mut b: u8,
        #[expect(non_snake_case)] camelCase: u8,
        #[cfg_attr(x, allow(unused))] c: u8,
        #[cfg_attr(x, other)] d: u8,
        #[warn(unused)] (e, f): (u8, u8),
        #[forbid(unused)] g: &u8,
    ) {}
    async fn refs(&self, ref r: u8, ref mut m: String, mut n: u8) {}
}

// `self` in the format string of the standard formatting macros names the
// receiver through an argument `self = __self`, the string as written; a
// named argument `self = ..` of the user's (renamed) renames the string's
// `self` with it. Other macros and other strings are left as they are.
#[corvelmanta]
impl Tr for S {
    async fn formats(&mut self) {
        format!("{self} {self:?} {{self}} {other}");
        println!("{}", self);
        write!(f, "{self:>4}");
        writeln!(f, "{self}",);
        assert!(ok, "{self}");
        assert_eq!(a, "{self}", "{self:?}");
        std::panic!("{self}", __self = x);
        eprintln!("{self:?}", self = other);
        log::info!("{self}");
        g("{self}");
        vec![format!("{self}"), format!("{}", format!("{self:?}"))];
    }
}

// A return type naming an `impl Trait` associated type of the impl: no
// `__ret`, no `if let`, whether the type comes before or after.
#[corvelmanta]
impl Tr for S {
    async fn bare() -> Self::Fut {
        make()
    }
    type Fut = impl Future<Output = u8>;
    async fn receiver(&self) -> Option<Self::Fut> {
        g()
    }
    async fn reference(x: &u8) -> Self::Fut {
        g(x)
    }
}

// A boxed future is no `impl Trait`, and a trait's context never counts.
#[corvelmanta]
impl Tr for S {
    type Fut = Box<dyn Future<Output = u8>>;
    async fn f() -> Self::Fut {
        g()
    }
}

#[corvelmanta]
trait Tr {
    async fn f() -> Self::Fut {
        g()
    }
}
