// Search matching of lists and filters: texts compared in lower case,
// decomposed and without diacritics, with "ä", "ö", "ü" also written "ae",
// "oe", "ue"; a query matches when every query word begins a word of the
// indexed text.

/** Lower case, decomposed, diacritics removed. */
export function foldText(text: string): string {
  return text.toLowerCase().normalize("NFD").replace(/\p{M}+/gu, "");
}

/** The folded text, and its variant with the umlauts written out. */
export function searchIndex(text: string): string {
  const folded = foldText(text);
  const spelled = foldText(text.toLowerCase().replace(/ä/g, "ae").replace(/ö/g, "oe").replace(/ü/g, "ue"));
  return spelled === folded ? folded : `${folded} ${spelled}`;
}

function startsAWord(index: string, word: string): boolean {
  for (let at = index.indexOf(word); at >= 0; at = index.indexOf(word, at + 1)) {
    if (at === 0 || !/[\p{L}\p{N}]/u.test(index[at - 1]!)) return true;
  }
  return false;
}

/** Whether every word of the query begins a word of the index; an empty query matches all. */
export function matchesSearch(index: string, query: string): boolean {
  const words = foldText(query).split(/\s+/).filter((word) => word !== "");
  return words.every((word) => startsAWord(index, word));
}
