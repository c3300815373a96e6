// The import's user texts (namespace "import") and filling their placeholders.
import { tr } from "../../platform/i18n/page_translator";

export const IMPORT_NAMESPACE = "import";

export function importText(key: string, english: string): string {
  return tr(key, english, IMPORT_NAMESPACE);
}

/** Replaces {0}, {1}, … by the values in order. */
export function fillIn(text: string, ...values: string[]): string {
  return text.replace(/\{(\d+)\}/g, (whole, index: string) => values[Number(index)] ?? whole);
}
