// The dialogs of the import flow: the plan question, "Import STL" and the
// "Import" placement dialog ("Import mesh" has a module of its own). Number
// fields are plain inputs until the widget library's number input is available.
import { Mat4 } from "../../platform/core/mat4";
import { openDialog } from "../../platform/ui/dialog";
import { confirmDialog } from "../../platform/ui/message_dialogs";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { StlReadResult } from "../formats/mesh/stl";
import type { PlanAction, UpAxis } from "./import_files";
import { importText } from "./import_texts";
import { summarizeMesh, type MeshSummary } from "./mesh_summary";
import { element } from "../../platform/ui/element";
import { ScaleFactorCalculator, type ScaleFactorLabels } from "../widgets/scale_factor_calculator";

/** "Replace old plan?" with Cancel, Insert (only while the plan can be edited), Replace and Open in new tab. */
export async function askPlanAction(question: "plan" | "legacy", canEdit: boolean): Promise<PlanAction> {
  const message =
    question === "legacy"
      ? importText("replace-legacy", "A Quarn 1-3 plan opens as a plan of its own. Replace the current plan, or open it in a new tab?")
      : canEdit
        ? importText("replace-or-insert", "Do you want to replace the current plan or insert the new elements?")
        : importText("replace-or-new-tab", "Do you want to replace the current plan or open it in a new tab?");
  const insert = question === "plan" && canEdit;
  const answer = await confirmDialog(message, {
    title: importText("replace-title", "Replace old plan?"),
    okText: importText("replace", "Replace"),
    noText: importText("open-in-new-tab", "Open in new tab"),
    cancelText: importText("cancel", "Cancel"),
    ...(insert ? { yesText: importText("insert", "Insert") } : {}),
  });
  return answer === "OK" ? "replace" : answer === "NO" ? "new-tab" : answer === "YES" ? "insert" : "cancel";
}

/** One labelled value line of the import dialogs. */
export function row(label: string, value: string): HTMLElement {
  const line = element("div", "import-dialog-row");
  const caption = element("span", "import-dialog-label", label);
  const text = element("span", "import-dialog-value", value);
  line.append(caption, text);
  return line;
}

const mm = (value: number) => value.toFixed(1);

function sizeText(summary: MeshSummary): string {
  return `${mm(summary.size.x)} × ${mm(summary.size.y)} × ${mm(summary.size.z)} mm`;
}

/** "Import STL": dimensions, triangles, volume, surface and whether per-triangle colours were found; true on OK. */
export async function stlDialog(result: StlReadResult, mesh: TriMesh, name: string): Promise<boolean> {
  const summary = summarizeMesh(mesh);
  const content = element("div", "import-stl-dialog");
  content.append(
    row(importText("stl-file", "File"), name),
    row(importText("stl-dimensions", "Dimensions"), sizeText(summary)),
    row(importText("stl-triangles", "Triangles"), String(summary.triangles)),
    row(importText("stl-volume", "Volume"), `${mm(summary.volume)} mm³`),
    row(importText("stl-surface", "Surface"), `${mm(summary.surface)} mm²`),
    row(importText("stl-colors", "Per-triangle colours"), result.colorsUsed ? importText("yes", "Yes") : importText("no", "No")),
  );
  const answer = await openDialog(importText("stl-title", "Import STL"), content, ["CLOSE", "OK"], {
    texts: { OK: importText("ok", "OK"), CLOSE: importText("cancel", "Cancel") },
  });
  return answer === "OK";
}

/** The labels of the import dialogs' scale-factor calculator, under the namespace's `prefix`. */
export function importScaleLabels(prefix = ""): ScaleFactorLabels {
  return {
    from: importText(`${prefix}model-scale`, "Model scale"),
    to: importText(`${prefix}target-scale`, "Target scale"),
    factor: importText(`${prefix}scale-factor`, "Scale factor"),
  };
}

/** Y-up to Z-up: x stays, y becomes -z, z becomes y. */
const Y_UP_TO_Z_UP = Mat4.rotationX(Math.PI / 2);

/** The transform of the placement dialog's answers: the scale (1 when not positive) after the turn upright when Y is up. */
export function placementTransform(scale: number, up: UpAxis): Mat4 {
  const factor = scale > 0 && Number.isFinite(scale) ? scale : 1;
  const scaling = new Mat4([factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, factor, 0, 0, 0, 0, 1]);
  return up === "y" ? scaling.multiply(Y_UP_TO_Z_UP) : scaling;
}

/** "Import": the summary, the scale-factor calculator and the up axis; answers the transform, none when cancelled. */
export async function placementDialog(_preview: readonly TriMesh[], summary: string, up: UpAxis): Promise<Mat4 | undefined> {
  const content = element("div", "import-placement-dialog");
  const summaryLine = element("div", "import-dialog-summary", summary);
  const scale = new ScaleFactorCalculator(importScaleLabels());
  const axes = document.createElement("div");
  const choices: [UpAxis, string][] = [
    ["z", importText("z-up", "Z is up (leave as it is)")],
    ["y", importText("y-up", "Y is up (turn upright)")],
  ];
  const radios = choices.map(([axis, text]) => {
    const label = element("label", "import-dialog-row");
    const radio = document.createElement("input");
    radio.type = "radio";
    radio.name = "import-up-axis";
    radio.value = axis;
    radio.checked = axis === up;
    label.append(radio, text);
    axes.append(label);
    return radio;
  });
  content.append(summaryLine, scale.element, axes);
  const answer = await openDialog(importText("placement-title", "Import"), content, ["CLOSE", "OK"], {
    texts: { OK: importText("ok", "OK"), CLOSE: importText("cancel", "Cancel") },
  });
  if (answer !== "OK") return undefined;
  const chosen = (radios.find((r) => r.checked)?.value ?? up) as UpAxis;
  return placementTransform(scale.factor, chosen);
}
