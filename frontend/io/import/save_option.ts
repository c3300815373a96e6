// The save option of a plan written for storage elsewhere ("Save to
// Server"): the check box "Store meshes in the file (opens faster, uses more
// space)", checked as the caller's cache settings say, and beside it, when
// the stored meshes add at least 100 KiB, the two sizes of the file.
// Unchecked, the plan writer drops the computed mesh caches ("none").
import { formatByteSize } from "../../platform/core/format";
import { element } from "../../platform/ui/element";
import type { MeshCacheCost } from "../../document/plan/mesh_cache_cost";
import type { MeshCachePolicy } from "../../document/elements/plan_element";
import { fillIn, importText } from "./import_texts";

/** Stored meshes that add less than this to the file are not worth a line. */
export const MESH_COST_SHOWN_FROM = 102_400;

export interface SaveOption {
  readonly element: HTMLElement;
  /** "none" for the plan writer when unchecked, else nothing (the cache setting applies). */
  policy(): MeshCachePolicy | undefined;
  /** Settles once the detail line is known. */
  readonly measured: Promise<void>;
}

/** The detail line of a cost, or none when the meshes add too little (or the cost is unknown). */
export function meshCostText(cost: MeshCacheCost | undefined): string | undefined {
  if (cost === undefined || cost.withCache - cost.withoutCache < MESH_COST_SHOWN_FROM) return undefined;
  return fillIn(importText("save-meshes-sizes", "With meshes {0}, without {1}."), formatByteSize(cost.withCache), formatByteSize(cost.withoutCache));
}

export function saveOption(checked: boolean, measure: () => Promise<MeshCacheCost | undefined>): SaveOption {
  const row = element("label", "save-option");
  const box = document.createElement("input");
  box.type = "checkbox";
  box.checked = checked;
  const detail = element("span", "save-option-detail");
  row.append(box, importText("save-meshes", "Store meshes in the file (opens faster, uses more space)"), detail);
  const measured = measure().then(
    (cost) => {
      detail.textContent = meshCostText(cost) ?? "";
    },
    (error: unknown) => console.error("Could not measure the mesh cache cost", error),
  );
  return { element: row, policy: () => (box.checked ? undefined : "none"), measured };
}
