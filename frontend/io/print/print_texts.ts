// The printing texts, in the export namespace under "print-" keys.
import { tr } from "../../platform/i18n/page_translator";

export function printText(key: string, english: string): string {
  return tr(`print-${key}`, english, "export");
}
