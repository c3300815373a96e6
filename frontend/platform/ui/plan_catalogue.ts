// Rows of a catalogue of plans (the shipped examples, the plan gallery): a
// button with an optional 96 × 60 thumbnail (removed when it cannot be
// shown), the bold title, a line of facts and a description, all as text;
// choosing one fetches the plan, closes the dialog and hands the plan on.
import { notify } from "../notices";
import { closeTopDialog } from "./dialog";
import { element } from "./element";

export interface CatalogueRow {
  /** The row's class; its parts get it with "-thumbnail", "-title", "-info" and "-description". */
  className: string;
  id: string;
  /** The thumbnail's address, or one still being made. */
  picture?: string | Promise<string>;
  title: string;
  info: string;
  description?: string;
}

export function catalogueRow(row: CatalogueRow, choose: () => void): HTMLButtonElement {
  const button = element("button", row.className);
  button.type = "button";
  button.dataset.id = row.id;
  if (row.picture !== undefined) {
    const picture = document.createElement("img");
    picture.className = `${row.className}-thumbnail`;
    picture.width = 96;
    picture.height = 60;
    picture.alt = "";
    picture.addEventListener("error", () => picture.remove());
    void Promise.resolve(row.picture).then(
      (address) => (picture.src = address),
      () => picture.remove(),
    );
    button.append(picture);
  }
  const texts = element("div", `${row.className}-texts`);
  texts.append(element("div", `${row.className}-title`, row.title), element("div", `${row.className}-info`, row.info));
  if (row.description !== undefined) texts.append(element("div", `${row.className}-description`, row.description));
  button.append(texts);
  button.addEventListener("click", choose);
  return button;
}

/** Fetches the chosen plan; a failure is logged with `failure.log` and told with `failure.text`, else the dialog closes and the plan is opened. */
export async function fetchAndOpen(fetchPlan: () => Promise<Uint8Array>, failure: { log: string; text: string }, open: (bytes: Uint8Array) => Promise<void>): Promise<void> {
  let bytes: Uint8Array;
  try {
    bytes = await fetchPlan();
  } catch (error) {
    console.error(failure.log, error instanceof Error ? error.message : String(error));
    notify("error", failure.text);
    return;
  }
  await closeTopDialog("CLOSE");
  await open(bytes);
}
