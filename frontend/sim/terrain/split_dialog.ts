// The dialog "Split terrain": the size as printed and the cell counts, the
// largest block as printed (which sets the block counts across and down),
// the counts themselves and a summary; a terrain with installed elements
// only says so; generated ones (region products, excluded from whole-plan
// operations) are named as removed by the split. OK answers the counts.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog } from "../../platform/ui/dialog";
import { PositionedElement } from "../../document/elements/positioned_element";
import { isExcluded } from "../../objects/scene/excluded_elements";
import type { ParametricTerrain } from "./parametric_terrain";
import { blocksFor, shareCells } from "./split_merge";
import { labelledField, numberInput } from "./terrain_fields";

const mm = (value: number) => `${Math.round(value * 10) / 10} mm`;

function numberRow(className: string, label: string, value: number): { row: HTMLElement; input: HTMLInputElement } {
  const input = numberInput(value);
  input.min = "1";
  return { row: labelledField(className, label, input), input };
}

/** The installed elements of a terrain: its positioned children that are not excluded. */
export function installedElements(terrain: ParametricTerrain): number {
  return (terrain.children ?? []).filter((child) => child instanceof PositionedElement && !isExcluded(child)).length;
}

/** The generated elements of a terrain: its excluded positioned children (region products and their references). */
export function generatedElements(terrain: ParametricTerrain): number {
  return (terrain.children ?? []).filter((child) => child instanceof PositionedElement && isExcluded(child)).length;
}

/** Asks how to split the terrain; the block counts across and down, or none. */
export async function askSplit(terrain: ParametricTerrain): Promise<{ across: number; down: number } | undefined> {
  const title = tr("terrain-split/title", "Split terrain");
  const content = document.createElement("div");
  content.className = "terrain-split";
  const installed = installedElements(terrain);
  if (installed > 0) {
    content.textContent = `${tr("terrain-split/installed", "This terrain has installed elements. Cutting those is not supported: ")}${installed}`;
    await openDialog(title, content, ["CLOSE"]);
    return undefined;
  }
  const generated = generatedElements(terrain);
  const view = terrain.view();
  const sizeX = view.boundedFloat("sizeX");
  const sizeY = view.boundedFloat("sizeY");
  const { resX, resY } = terrain.heights();
  const info = document.createElement("p");
  info.textContent = `${mm(sizeX)} × ${mm(sizeY)} ${tr("terrain-split/as-printed", "as printed")}, ${resX} × ${resY} ${tr("terrain-split/cells", "cells")}`;
  const largest = numberRow("terrain-split-largest", tr("terrain-split/largest", "Largest block, as printed"), Math.min(200, Math.max(sizeX, sizeY)));
  const across = numberRow("terrain-split-across", tr("terrain-split/across", "Blocks across"), 1);
  const down = numberRow("terrain-split-down", tr("terrain-split/down", "Blocks down"), 1);
  const summary = document.createElement("p");
  summary.className = "terrain-split-summary";
  const counts = () => ({
    across: Math.min(resX, Math.max(1, Math.round(Number(across.input.value)) || 1)),
    down: Math.min(resY, Math.max(1, Math.round(Number(down.input.value)) || 1)),
  });
  const summarise = () => {
    const { across: nx, down: ny } = counts();
    const cellsX = Math.max(...shareCells(resX, nx));
    const cellsY = Math.max(...shareCells(resY, ny));
    summary.textContent = `${nx} × ${ny} = ${nx * ny}; ${tr("terrain-split/largest-block", "largest")} ${mm((cellsX * sizeX) / resX)} × ${mm((cellsY * sizeY) / resY)}, ${cellsX} × ${cellsY} ${tr("terrain-split/cells", "cells")}`;
  };
  const fromLargest = () => {
    const block = Number(largest.input.value);
    if (!(block > 0)) return;
    across.input.value = String(blocksFor(sizeX, resX, sizeX / resX, block));
    down.input.value = String(blocksFor(sizeY, resY, sizeY / resY, block));
    summarise();
  };
  largest.input.addEventListener("input", fromLargest);
  across.input.addEventListener("input", summarise);
  down.input.addEventListener("input", summarise);
  fromLargest();
  content.append(info, largest.row, across.row, down.row, summary);
  if (generated > 0) {
    const note = document.createElement("p");
    note.className = "terrain-split-generated";
    note.textContent = `${tr("terrain-split/generated", "Generated elements will be removed; refresh the track annotations to rebuild them: ")}${generated}`;
    content.append(note);
  }
  return (await openDialog(title, content, ["CLOSE", "OK"])) === "OK" ? counts() : undefined;
}
