// Transliteration of a text to printable ASCII, for file names and identifiers.

const SPELLED: Readonly<Record<string, string>> = {
  ä: "ae", ö: "oe", ü: "ue", Ä: "Ae", Ö: "Oe", Ü: "Ue", ß: "ss", ẞ: "SS",
  æ: "ae", Æ: "Ae", ø: "oe", Ø: "Oe", å: "aa", Å: "Aa", œ: "oe", Œ: "Oe",
  þ: "th", Þ: "Th", ð: "d", Ð: "D", đ: "d", Đ: "D", ł: "l", Ł: "L", ı: "i", ħ: "h", Ħ: "H",
};

/**
 * Umlauts and ligatures are spelled out (ä ae, ß ss, å aa, …), other characters
 * lose their combining marks, and anything still outside printable ASCII becomes "_".
 */
export function transliterate(text: string): string {
  let out = "";
  for (const char of text) {
    const spelled = SPELLED[char];
    if (spelled !== undefined) {
      out += spelled;
      continue;
    }
    for (const part of char.normalize("NFD").replace(/\p{M}/gu, "")) {
      const code = part.codePointAt(0)!;
      out += code >= 32 && code <= 126 ? part : "_";
    }
  }
  return out;
}
