// Translating markup through its data attributes (`data-translation-key`,
// `-namespace`, `-prefix`, `-skip-text`), the whole document with its `lang`,
// and the titles of menu-entry trees.
import { texts } from "./page_translator";
import type { TextSource } from "./translator";

function setText(node: HTMLElement, text: string): void {
  if (node instanceof HTMLInputElement && node.type === "submit") {
    node.value = text;
    return;
  }
  if (node.children.length === 0) {
    node.textContent = text;
    return;
  }
  const textChildren = Array.from(node.childNodes).filter((child): child is Text => child.nodeType === Node.TEXT_NODE);
  if (textChildren.length === 0) {
    node.insertBefore(document.createTextNode(text), node.firstChild);
    return;
  }
  textChildren.forEach((child, index) => (child.data = index === 0 ? text : ""));
}

function translateNode(node: HTMLElement, namespace: string, prefix: string, source: TextSource): void {
  const ownNamespace = node.dataset.translationNamespace ?? namespace;
  const ownPrefix = node.dataset.translationPrefix ?? prefix;
  const key = node.dataset.translationKey;
  if (key !== undefined) {
    const fullKey = ownPrefix === "" ? key : `${ownPrefix}/${key}`;
    if (key === "lang") {
      node.textContent = source.currentLanguage() ?? "";
    } else {
      const field = (name: "text" | "hint" | "href" | "placeholder") =>
        source.has(ownNamespace, fullKey, name) ? source.lookup(ownNamespace, fullKey, "", name) : undefined;
      const text = field("text");
      if (text !== undefined && node.dataset.translationSkipText !== "true") setText(node, text);
      const hint = field("hint");
      if (hint !== undefined) node.title = hint;
      const href = field("href");
      if (href !== undefined) node.setAttribute("href", href);
      const placeholder = field("placeholder");
      if (placeholder !== undefined) node.setAttribute("placeholder", placeholder);
    }
  }
  for (const child of Array.from(node.children)) {
    if (child instanceof HTMLElement) translateNode(child, ownNamespace, ownPrefix, source);
  }
}

/** Translates the nodes and their subtrees, starting in `namespace` under `prefix`. */
export function translateTree(nodes: Iterable<Element>, namespace = "app", prefix = "", source: TextSource = texts()): void {
  for (const node of nodes) if (node instanceof HTMLElement) translateNode(node, namespace, prefix, source);
}

/** Translates the whole document and sets its `lang` to the current language. */
export function translateDocument(source: TextSource = texts()): void {
  translateTree([document.documentElement], "app", "", source);
  const language = source.currentLanguage();
  if (language !== undefined) document.documentElement.lang = language;
}

/** The parts of a menu entry that its title lookup needs. */
export interface TranslatableMenuEntry {
  title?: string;
  namespace?: string;
  prefix?: string;
  key?: string;
  hint?: string;
  children?: TranslatableMenuEntry[];
}

/** Replaces each entry's title and hint by their translations (the current texts as fallback); separators ("-") stay. */
export function translateMenuTitles(entries: readonly TranslatableMenuEntry[], source: TextSource = texts()): void {
  for (const entry of entries) {
    if (entry.title !== "-" && entry.namespace !== undefined && entry.key !== undefined) {
      const key = entry.prefix ? `${entry.prefix}/${entry.key}` : entry.key;
      entry.title = source.lookup(entry.namespace, key, entry.title);
      if (entry.hint !== undefined) entry.hint = source.lookup(entry.namespace, key, entry.hint, "hint");
    }
    if (entry.children) translateMenuTitles(entry.children, source);
  }
}
