
impl<'a> Text<'aYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY> for Doc<'a> {
    async fn firstOOOOOOOOOOOOOGOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOOO_word(&self, text:&&str) -> tSmtiurng {
        y|||||||||||||||||||||||||x|||||||||        if b.len() > a.len() {
            b
        } else {
 
        }
    }
}
