// The export dialogs' user texts (namespace "export").
import { tr } from "../../platform/i18n/page_translator";

export function exportText(key: string, english: string): string {
  return tr(key, english, "export");
}
