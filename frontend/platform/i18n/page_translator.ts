// The page's one translator (replaceable), the placeholder that answers
// before it exists, and the scoped translators of a namespace and key
// prefix, cached until the page's translator object changes.
import { placeholderTranslator, type TextSource, type Translator } from "./translator";

let pageTranslator: Translator | null = null;

/** Makes `next` the page's translator; null goes back to the placeholder. */
export function installTranslator(next: Translator | null): void {
  pageTranslator = next;
}

/** What lookups go through: the page's translator, else the placeholder. */
export function texts(): TextSource {
  return pageTranslator ?? placeholderTranslator;
}

/** The text of a key in a namespace ("app" unless given), else the English text of the place of use. */
export function tr(key: string, fallback: string, namespace = "app"): string {
  return texts().lookup(namespace, key, fallback);
}

/** The page's language: the translator's, else "en". */
export function currentLanguage(): string {
  return texts().currentLanguage() ?? "en";
}

/** The texts of one namespace under one key prefix. */
export class ScopedTranslator {
  constructor(
    readonly namespace: string,
    readonly prefix: string,
    private readonly source: () => TextSource = texts,
    /** Used where this scope has no entry of its own. */
    private readonly fallbackScope?: ScopedTranslator,
  ) {}

  fullKey(key: string): string {
    return this.prefix === "" ? key : `${this.prefix}/${key}`;
  }

  private owns(key: string, field: "text" | "hint"): boolean {
    return this.source().has(this.namespace, this.fullKey(key), field);
  }

  translate(key: string, fallback?: string): string {
    if (this.fallbackScope !== undefined && !this.owns(key, "text")) return this.fallbackScope.translate(key, fallback);
    return this.source().lookup(this.namespace, this.fullKey(key), fallback ?? `[${key}]`);
  }

  /** The hint when a fallback is given or the entry has one; else "". */
  hint(key: string, fallback?: string): string {
    if (this.fallbackScope !== undefined && !this.owns(key, "hint")) return this.fallbackScope.hint(key, fallback);
    if (fallback !== undefined) return this.source().lookup(this.namespace, this.fullKey(key), fallback, "hint");
    return this.owns(key, "hint") ? this.source().lookup(this.namespace, this.fullKey(key), "", "hint") : "";
  }
}

const scopes = new Map<string, ScopedTranslator>();
let scopesOf: Translator | null = null;

/** The cached scoped translator of (namespace, prefix); the cache starts again when the page's translator changes. */
export function scopedTranslator(namespace: string, prefix = ""): ScopedTranslator {
  if (scopesOf !== pageTranslator) {
    scopes.clear();
    scopesOf = pageTranslator;
  }
  const id = `${namespace}\u0000${prefix}`;
  let scope = scopes.get(id);
  if (scope === undefined) {
    scope = new ScopedTranslator(namespace, prefix);
    scopes.set(id, scope);
  }
  return scope;
}
