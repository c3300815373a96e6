// The "Print" dialog of a table (the inventory's printout): the paper in
// "Paper Options" (the plan print's page settings), "Export (html)" saving
// the printable document under the table's name, "Print" handing it to the
// print window, and on the desktop "Print via System Browser".
import { notify } from "../../platform/notices";
import type { PlatformBridge } from "../../platform/platform_bridge";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { hostInterface } from "../../platform/host_interface";
import { printViaBrowser } from "../../platform/print_handoff";
import { openDialog, type DialogResult } from "../../platform/ui/dialog";
import { element } from "../../platform/ui/element";
import { readPageDescription } from "./page_settings";
import { PageFormatWidget } from "./page_format_widget";
import { printText } from "./print_texts";
import { tableHtml } from "./printable_html";

export interface TablePrintParts {
  bridge: PlatformBridge;
  settings: SettingsRegistry;
  saveSettings(): void;
}

export interface TableDocument {
  /** The table's HTML document (its body is printed). */
  html: string;
  /** Its name in the printed title ("Quarn - " and the name). */
  name: string;
  /** The exported file's name (".html"). */
  fileName: string;
  /** Further content of the dialog. */
  extra?: HTMLElement;
}

/** The body of a table document (the whole text when it has no body element). */
function bodyOf(document: string): string {
  const match = /<body[^>]*>([\s\S]*)<\/body>/i.exec(document);
  return match === null ? document : match[1]!;
}

/** Opens the dialog for the table document. */
export async function openTablePrintDialog(parts: TablePrintParts, table: TableDocument): Promise<void> {
  const { fileName, extra } = table;
  const paper = new PageFormatWidget(parts.settings);
  paper.onChange(() => parts.saveSettings());
  const content = element("div", "print-dialog table-print-dialog");
  const section = element("fieldset", "print-section");
  section.append(element("legend", "print-section-title", printText("paper", "Paper Options")), paper.element);
  content.append(section, ...(extra === undefined ? [] : [extra]));
  const desktop = hostInterface()?.opener !== undefined;
  const hints: Partial<Record<DialogResult, string>> = {
    NO: printText("export-html-hint", "Printable html file"),
    YES: printText("browser-hint", "Print via system browser"),
  };
  const answer = await openDialog(printText("title", "Print"), content, desktop ? ["CLOSE", "NO", "YES", "OK"] : ["CLOSE", "NO", "OK"], {
    texts: {
      OK: printText("print", "Print"),
      NO: printText("export-html", "Export (html)"),
      YES: printText("browser", "Print via System Browser"),
      CLOSE: printText("cancel", "Cancel"),
    },
    onOpen: () => {
      for (const [result, hint] of Object.entries(hints)) {
        const button = content.closest(".vukla-dialog")?.querySelector<HTMLElement>(`button[data-result="${result}"]`);
        if (button) button.title = hint;
      }
    },
  });
  if (answer !== "OK" && answer !== "NO" && answer !== "YES") return;
  const html = tableHtml(table.name, readPageDescription(parts.settings), bodyOf(table.html));
  try {
    if (answer === "NO") await parts.bridge.saveFileAs("html", fileName.toLowerCase().endsWith(".html") ? fileName : `${fileName}.html`, new TextEncoder().encode(html));
    else if (answer === "YES") await printViaBrowser(html);
    else await parts.bridge.printHtml(html);
  } catch (error) {
    notify("error", printText("failed", "Printing failed"), { detail: error instanceof Error ? error.message : String(error) });
  }
}
