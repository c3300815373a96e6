// The manual's search and language switch, run in the help window by
// doc/scripts/search.js and doc/scripts/pick-language.js. A page scores 100
// for each query word in its title, else 10 in a heading, else 1 in its
// text, and drops out when one word is found nowhere.

export interface ManualDocument {
  url: string;
  title: string;
  headings: string[];
  text: string;
}

export interface ManualIndex {
  documents: ManualDocument[];
}

export interface ManualHit {
  url: string;
  title: string;
}

export const MAX_HITS = 12;
/** The languages the switch page sends a reader to without asking. */
export const SWITCH_LANGUAGES = ["de", "en", "fr"] as const;
export const PICKER_DELAY_MS = 200;

/** The query's words: lower case, split at white space, one-character words dropped. */
export function queryWords(query: string): string[] {
  return query
    .toLowerCase()
    .split(/\s+/)
    .filter((word) => word.length > 1);
}

export function scoreDocument(document: ManualDocument, words: readonly string[]): number {
  const title = document.title.toLowerCase();
  const headings = document.headings.map((heading) => heading.toLowerCase());
  const text = document.text.toLowerCase();
  let score = 0;
  for (const word of words) {
    if (title.includes(word)) score += 100;
    else if (headings.some((heading) => heading.includes(word))) score += 10;
    else if (text.includes(word)) score += 1;
    else return 0;
  }
  return score;
}

/** The pages with a positive score, best first (ties keep index order), at most 12. */
export function searchManual(index: ManualIndex, query: string): ManualHit[] {
  const words = queryWords(query);
  if (words.length === 0) return [];
  return index.documents
    .map((document, order) => ({ document, order, score: scoreDocument(document, words) }))
    .filter((hit) => hit.score > 0)
    .sort((a, b) => b.score - a.score || a.order - b.order)
    .slice(0, MAX_HITS)
    .map(({ document }) => ({ url: document.url, title: document.title }));
}

/** Wires the search field (id `searchfield`) and the result list (id `searchresults`) of a manual page. */
export function installManualSearch(page: Document, loadIndex: () => Promise<ManualIndex>): void {
  const field = page.getElementById("searchfield");
  const results = page.getElementById("searchresults");
  if (!(field instanceof HTMLInputElement) || results === null) return;
  let index: Promise<ManualIndex> | null = null;
  const loaded = () =>
    (index ??= loadIndex().catch((error) => {
      console.warn("The manual's search index could not be loaded:", error);
      return { documents: [] };
    }));
  field.addEventListener("focus", () => void loaded());
  field.addEventListener("input", async () => {
    const query = field.value;
    const hits = searchManual(await loaded(), query);
    if (field.value !== query) return;
    results.replaceChildren();
    if (query.trim() === "") return;
    if (hits.length === 0) {
      const empty = page.createElement("li");
      empty.className = "search-empty";
      empty.textContent = field.dataset.empty ?? "";
      results.append(empty);
      return;
    }
    for (const hit of hits) {
      const item = page.createElement("li");
      const link = page.createElement("a");
      link.href = hit.url;
      link.textContent = hit.title;
      item.append(link);
      results.append(item);
    }
  });
}

/** The first preferred language (primary subtag, lower case) among de, en and fr; none sends nobody anywhere. */
export function switchTarget(preferred: readonly string[]): string | undefined {
  for (const language of preferred) {
    const primary = language.toLowerCase().split(/[-_]/)[0]!;
    if ((SWITCH_LANGUAGES as readonly string[]).includes(primary)) return primary;
  }
  return undefined;
}
