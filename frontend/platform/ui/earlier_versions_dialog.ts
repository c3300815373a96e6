// The dialog "Earlier versions of …": the kept versions of a user file by
// their local times, newest first and the newest chosen, to put one back;
// without versions it says so and only closes. The name is the user's text,
// set as text.
import { tr } from "../i18n/page_translator";
import { manualHeaderIcon, openDialog, DIALOG_NAMESPACE } from "./dialog";

/** A kept version: when it was replaced, in milliseconds since the Unix epoch. */
export interface KeptVersion {
  time: number;
}

/** The versions newest first. */
export function newestFirst<T extends KeptVersion>(versions: readonly T[]): T[] {
  return [...versions].sort((a, b) => b.time - a.time);
}

/** Asks which earlier version of the named file to put back; none when cancelled or when there is none. */
export async function chooseEarlierVersion<T extends KeptVersion>(name: string, versions: readonly T[]): Promise<T | undefined> {
  const title = tr("earlier-versions/title", 'Earlier versions of "{0}"').replace("{0}", () => name);
  const headerIcons = [manualHeaderIcon("advanced-tools")];
  const content = document.createElement("div");
  content.className = "earlier-versions-dialog";
  const ordered = newestFirst(versions);
  if (ordered.length === 0) {
    const none = document.createElement("p");
    none.className = "earlier-versions-none";
    none.textContent = tr("earlier-versions/none", "No earlier version of it is kept.");
    content.append(none);
    await openDialog(title, content, ["CLOSE"], { headerIcons });
    return undefined;
  }
  const list = document.createElement("select");
  list.className = "earlier-versions-list";
  list.size = Math.min(Math.max(ordered.length, 2), 10);
  for (const [index, version] of ordered.entries()) list.add(new Option(new Date(version.time).toLocaleString(), String(index), index === 0, index === 0));
  const hint = document.createElement("p");
  hint.className = "earlier-versions-hint";
  hint.textContent = tr("earlier-versions/hint", "The version put back replaces the current one, which goes to the trash in turn.");
  content.append(list, hint);
  const result = await openDialog(title, content, ["CLOSE", "OK"], {
    headerIcons,
    texts: { CLOSE: tr("confirm-cancel-button", "Cancel", DIALOG_NAMESPACE), OK: tr("earlier-versions/put-back", "Put this version back") },
    onOpen: () => list.focus(),
  });
  return result === "OK" ? ordered[Number(list.value)] : undefined;
}
