
impl Service for Echo {
    const SEPARATOR: &'static str = "-";
}
