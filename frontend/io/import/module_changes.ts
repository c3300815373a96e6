// The "Module Changes" dialog of an imported track-system library whose name
// is already known: the element names it adds and removes.
import { openDialog } from "../../platform/ui/dialog";
import { importText } from "./import_texts";

export interface ModuleChanges {
  added: string[];
  removed: string[];
}

/** The names only in `after` and only in `before`, each in its list's order. */
export function moduleChanges(before: readonly string[], after: readonly string[]): ModuleChanges {
  const old = new Set(before);
  const now = new Set(after);
  return { added: after.filter((name) => !old.has(name)), removed: before.filter((name) => !now.has(name)) };
}

/** The dialog's text: each added name after a plus sign, each removed one after a minus sign. */
export function moduleChangesText(changes: ModuleChanges): string {
  const lines: string[] = [];
  if (changes.added.length > 0) lines.push(importText("module-added", "Added elements:"), ...changes.added.map((name) => `+ ${name}`));
  if (changes.removed.length > 0) lines.push(importText("module-removed", "Removed elements:"), ...changes.removed.map((name) => `- ${name}`));
  return lines.join("\n");
}

export async function showModuleChanges(changes: ModuleChanges): Promise<void> {
  const content = document.createElement("pre");
  content.className = "module-changes";
  content.textContent = moduleChangesText(changes);
  await openDialog(importText("module-changes-title", "Module Changes"), content, ["OK"]);
}
