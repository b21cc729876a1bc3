
unsafe trait R: Sized {
    async fn a(self);
    async fn b(&self, x: ((((((u8,),),),),),)) -> [[[[u8; 1]; 1]; 1]; 1];
    async fn c(&mut self, f: impl Fn(&u8) -> Box<dyn Fn(&Self) -> Option<Vec<Self>>>);
    async fn d(self: Box<Self>, (a, (b, (c, d))): (u8, (u8, (u8, u8)))) { let _ = ((((a + b) * c) - d)); }
    async fn e(self: core::pin::Pin<&mut Self>) -> Self::X where Self: Sized { loop { match self { _ => { { { return todo!() } } } } } }
    async fn f<'a, 'b: 'a, T: 'b>(&'a self, t: &'b T) -> &'a T { t }
    type X;
    const N: usize = 1 << 4;
    fn plain(&self) {}
}
