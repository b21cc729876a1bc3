
pub trait Shapes: Sync {
    async fn area(
        &self,
        corner: (i32, i32),
        p: Point,
        ignored: u8,
        scale: i32,
        name: String,
    ) -> String;
    async fn declared(&self, (a, b): (i32, i32), _: u8) -> i32;
    async fn swapped(&self, (mut a, b): (i32, i32), Point { x, y: ref height }: Point) -> i32 {
        a -= b;
        yield_now().await;
        a * 100 + x * 10 + height
    }
}
