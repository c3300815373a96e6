// The clipboard's and the file drop's user texts (namespace "clipboard").
import { tr } from "../../platform/i18n/page_translator";

export const CLIPBOARD_NAMESPACE = "clipboard";

export function clipboardText(key: string, english: string): string {
  return tr(key, english, CLIPBOARD_NAMESPACE);
}
