
impl Shapes for Plane {
    async fn area(
        &self,
        (w, h): (i32, i32),
        Point { x, y }: Point,
        _: u8,
        mut scale: i32,
        ref name: String,
    ) -> String {
        scale += 1;
        yield_now().await;
        format!("{} {}", name, (w * h + x + y) * scale)
    }

    async fn declared(&self, (a, b): (i32, i32), _: u8) -> i32 {
        a - b
    }
}
