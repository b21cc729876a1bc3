
impl<'a> Text<'a> for Doc<'a> {
    async fn first_word(&self, text: &str) -> String {
        yield_now().await;
        text.split_whitespace().next().unwrap_or("").to_string()
    }

    async fn longest<'x>(&self, a: &'x str, b: &'x str) -> &'x str {
        yield_now().await;
        if b.len() > a.len() {
            b
        } else {
            a
        }
    }

    async fn count(&self, parts: &[&'_ str], words: Words<'_>) -> usize {
        yield_now().await;
        parts.len() + words.0.len()
    }

    async fn stored(&self, text: &'a str) -> &'a str {
        yield_now().await;
        if text.is_empty() {
            self.title
        } else {
            text
        }
    }
}
