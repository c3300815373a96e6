// "Import mesh": the analysis of the mesh (through the analysis client while
// "Analyzing…" shows, else, and when the client fails, by the page's script
// analysis on this thread; only the newest analysis is shown),
// its statistics and problems, its separate parts, scaling (uniform and per
// axis) and rotation about the box centre; OK answers the mesh, or one mesh
// per component (the mesh engine's separation, largest first) when
// separation was chosen. The fix buttons of the problem rows,
// "Repair all" and the simplifiers run as structure operations of the analysis
// client (its worker first), so they are offered only with a client; a repair
// is kept only when the new analysis shows an improvement.
import type { StructureOperation, StructureParameters } from "../../mesh/client/mesh_messages";
import { Mat4 } from "../../platform/core/mat4";
import { openDialog } from "../../platform/ui/dialog";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { directFigures, figuresOfReport, problemsOf, quickFigures, repairImproves, type MeshAnalyzer, type MeshFigures, type Problem } from "./mesh_analysis";
import { separateComponents } from "../../mesh/engine/separate_components";
import { importScaleLabels, row } from "./import_dialogs";
import { ScaleFactorCalculator } from "../widgets/scale_factor_calculator";
import { importText } from "./import_texts";
import { element } from "../../platform/ui/element";
import { AngleInput } from "../../editor/dialogs/inputs/angle_input";

function meshText(key: string, english: string): string {
  return importText(`mesh-import-dialog/${key}`, english);
}

function filled(text: string, values: Record<string, string>): string {
  return text.replace(/\{(\w+)\}/g, (whole, name: string) => values[name] ?? whole);
}

function classText(figures: MeshFigures): string {
  switch (figures.watertightClass) {
    case "manifold-watertight":
      return meshText("manifold", "Watertight (manifold)");
    case "watertight":
      return meshText("watertight", "Watertight (no topology guarantee)");
    default:
      return meshText("not-watertight", "Not watertight");
  }
}

function problemText(problem: Problem): string {
  const texts: Record<Problem["kind"], string> = {
    holes: meshText("holes", "{n} holes (largest perimeter {perimeter} mm)"),
    winding: meshText("winding", "Inconsistent winding / normals"),
    "t-junctions": meshText("t-junctions", "{n} T-junction seams"),
    "non-manifold": meshText("non-manifold", "{e} non-manifold edges, {v} vertices"),
    duplicates: meshText("duplicates", "{n} duplicate faces"),
    degenerate: meshText("degenerate", "{n} degenerate faces"),
    "self-intersections": meshText("self-intersections", "{n} self-intersections (no auto-fix)"),
  };
  return filled(texts[problem.kind], problem.values);
}

interface Fix {
  op: StructureOperation;
  label: string;
  done: string;
}

/** The fix button of a problem row and the message after it; self-intersections have none. */
function fixOf(kind: Problem["kind"]): Fix | undefined {
  switch (kind) {
    case "holes":
      return { op: "fillHoles", label: meshText("fill-holes", "Fill holes"), done: meshText("holes-filled", "Holes filled") };
    case "winding":
      return { op: "fixWinding", label: meshText("fix-winding", "Fix winding"), done: meshText("winding-repaired", "Winding repaired") };
    case "t-junctions":
      return { op: "weldSeams", label: meshText("weld-seams", "Weld seams"), done: meshText("seams-welded", "Seams welded") };
    case "non-manifold":
      return { op: "fixNonManifold", label: meshText("fix", "Fix"), done: meshText("fixed", "Fixed") };
    case "duplicates":
      return { op: "removeDuplicates", label: meshText("remove", "Remove"), done: meshText("duplicates-removed", "Duplicates removed") };
    case "degenerate":
      return { op: "removeDegenerate", label: meshText("remove", "Remove"), done: meshText("removed", "Removed") };
    case "self-intersections":
      return undefined;
  }
}

function numberInput(value: string, step: string, label: string): HTMLInputElement {
  const input = document.createElement("input");
  input.type = "number";
  input.step = step;
  input.value = value;
  input.className = "import-dialog-number";
  input.setAttribute("aria-label", label);
  return input;
}

function button(className: string, text: string, action: () => void): HTMLButtonElement {
  const element = document.createElement("button");
  element.type = "button";
  element.className = className;
  element.textContent = text;
  element.addEventListener("click", action);
  return element;
}

const mm = (value: number) => value.toFixed(1);

/** Rotation about the box centre by the angles in degrees, about X first, then Y, then Z. */
export function rotationAboutCenter(mesh: TriMesh, degrees: readonly [number, number, number]): Mat4 {
  const box = mesh.bounds();
  const c = box.isEmpty() ? { x: 0, y: 0, z: 0 } : box.center();
  const [x, y, z] = degrees.map((d) => (d * Math.PI) / 180) as [number, number, number];
  return Mat4.translation(c.x, c.y, c.z).multiply(Mat4.rotationZ(z)).multiply(Mat4.rotationY(y)).multiply(Mat4.rotationX(x)).multiply(Mat4.translation(-c.x, -c.y, -c.z));
}

export function axisScale(x: number, y: number, z: number): Mat4 {
  return new Mat4([x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1]);
}

export async function meshImportDialog(opened: TriMesh, title: string, analyzer?: MeshAnalyzer): Promise<TriMesh[] | undefined> {
  let mesh = opened.clone();
  const originalTriangles = opened.triangleCount;
  let figures = quickFigures(mesh);
  let newest = 0;
  const content = element("div", "import-mesh-dialog");
  const status = element("div", "import-dialog-status");
  const statistics = document.createElement("div");
  const problems = element("div", "import-dialog-problems");
  const parts = document.createElement("div");
  const separate = document.createElement("input");
  separate.type = "checkbox";
  const message = element("div", "import-dialog-message");

  let operating = false;
  let cancelled = false;
  const operationButtons: HTMLButtonElement[] = [];
  const cancelOperation = button("import-cancel-operation", importText("cancel", "Cancel"), () => {
    cancelled = true;
    analyzer?.stopAnalysis();
  });
  cancelOperation.hidden = true;

  const show = () => {
    const triangles =
      figures.triangles === originalTriangles ? String(figures.triangles) : filled(meshText("triangles-was", "{n} (was {orig})"), { n: String(figures.triangles), orig: String(originalTriangles) });
    statistics.replaceChildren(
      row(meshText("classification", "Classification"), classText(figures)),
      row(meshText("triangles", "Triangles"), triangles),
      row(meshText("vertices", "Vertices"), String(figures.positions)),
      row(meshText("components", "Components"), String(figures.components)),
      row(meshText("volume", "Volume"), `${mm(figures.volume)} mm³`),
      row(meshText("surface", "Surface"), `${mm(figures.surface)} mm²`),
      row(meshText("size", "Size"), `${mm(figures.size.x)} × ${mm(figures.size.y)} × ${mm(figures.size.z)} mm`),
    );
    const found = problemsOf(figures);
    problems.replaceChildren(
      ...found.map((problem) => {
        const line = element("div", `import-dialog-problem import-problem-${problem.kind}`);
        const text = element("span", "import-dialog-problem-text", problemText(problem));
        line.append(text);
        const fix = fixOf(problem.kind);
        if (fix !== undefined && analyzer !== undefined) {
          const fixButton = button(`import-fix-${problem.kind}`, fix.label, () => void operate(fix.op, fix.done, false));
          fixButton.disabled = operating || (problem.kind === "non-manifold" && figures.nonManifoldEdges === 0);
          line.append(fixButton);
        }
        return line;
      }),
    );
    if (found.length > 0 && analyzer !== undefined) {
      const repairAll = button("import-repair-all", meshText("repair-all", "Repair all"), () => void operate("repairAll", meshText("repaired", "Repaired"), false));
      repairAll.disabled = operating;
      problems.append(repairAll);
    }
    for (const control of operationButtons) control.disabled = operating;
    parts.replaceChildren();
    if (figures.components > 1) {
      const label = element("label", "import-dialog-row");
      label.append(separate, meshText("separate", "Separate into individual objects"));
      parts.append(row(filled(meshText("parts", "{n} separate parts"), { n: String(figures.components) }), ""), label);
    }
  };

  /** The client's figures of a mesh, or the script analysis's when it fails. */
  const measure = async (subject: TriMesh, client: MeshAnalyzer): Promise<MeshFigures> => {
    try {
      return figuresOfReport(await client.classify(subject, true));
    } catch (error) {
      console.error("Mesh analysis failed:", error);
      return directFigures(subject, true);
    }
  };

  const analyze = async () => {
    const ticket = ++newest;
    if (analyzer === undefined) {
      figures = directFigures(mesh, true);
      show();
      return;
    }
    figures = quickFigures(mesh);
    status.textContent = meshText("analyzing", "Analyzing…");
    show();
    const result = await measure(mesh, analyzer);
    if (ticket !== newest) return;
    figures = result;
    status.textContent = "";
    show();
  };

  /** Runs a structure operation and keeps its result when it improves (always for the simplifiers). */
  const operate = async (op: StructureOperation, done: string, alwaysKeep: boolean, parameters: StructureParameters = {}) => {
    if (analyzer === undefined || operating) return;
    const ticket = ++newest;
    const before = mesh;
    operating = true;
    cancelled = false;
    cancelOperation.hidden = false;
    message.textContent = "";
    status.textContent = meshText("analyzing", "Analyzing…");
    show();
    let outcome: string;
    try {
      const result = await analyzer.structure(before, op, parameters);
      if (cancelled) throw new Error("cancelled");
      const after = await measure(result, analyzer);
      if (cancelled) throw new Error("cancelled");
      if (alwaysKeep || repairImproves(figures, after)) {
        mesh = result;
        figures = after;
        outcome = done;
      } else {
        outcome = meshText("no-improvement", "No improvement — change discarded");
      }
    } catch (error) {
      mesh = before;
      outcome = cancelled ? meshText("cancelled", "Cancelled") : meshText("operation-failed", "Operation failed: ") + (error instanceof Error ? error.message : String(error));
    }
    operating = false;
    cancelOperation.hidden = true;
    if (ticket !== newest) return;
    status.textContent = "";
    message.textContent = outcome;
    show();
  };

  const change = (transform: Mat4) => {
    message.textContent = "";
    mesh = mesh.transformed(transform);
    void analyze();
  };

  const positive = (inputs: readonly HTMLInputElement[]): number[] | undefined => {
    const values = inputs.map((input) => Number(input.value));
    if (values.every((v) => v > 0 && Number.isFinite(v))) return values;
    message.textContent = meshText("positive-scale", "Enter a positive scale");
    return undefined;
  };

  const scale = new ScaleFactorCalculator(importScaleLabels("mesh-import-dialog/"));
  const scaleRow = element("div", "import-dialog-scale");
  scaleRow.append(
    scale.element,
    button("import-apply-scale", meshText("apply-scale", "Apply scale"), () => {
      const factor = scale.factor;
      if (!(factor > 0 && Number.isFinite(factor))) {
        message.textContent = meshText("positive-scale", "Enter a positive scale");
        return;
      }
      change(axisScale(factor, factor, factor));
    }),
  );
  const axes = ["X", "Y", "Z"];
  const axisInputs = axes.map((axis) => numberInput("1.0000", "0.0001", `${meshText("axis-scale", "Scale per axis")} ${axis}`));
  const axisRow = element("div", "import-dialog-row");
  axisRow.append(
    meshText("axis-scale", "Scale per axis"),
    ...axisInputs,
    button("import-apply-axis-scale", meshText("apply", "Apply"), () => {
      const values = positive(axisInputs);
      if (values === undefined) return;
      for (const input of axisInputs) input.value = "1.0000";
      change(axisScale(values[0]!, values[1]!, values[2]!));
    }),
  );
  // Quarter turns by the arrow keys; the angle is read as the reference chosen beside it.
  const angleInputs = axes.map((axis) => new AngleInput({ step: 90, name: `import-rotation-${axis.toLowerCase()}` }));
  const rotationRow = element("div", "import-dialog-row");
  rotationRow.append(
    meshText("rotation", "Rotation (degrees)"),
    ...angleInputs.map((input, k) => {
      const label = element("label", "import-dialog-angle");
      label.append(axes[k]!, input.element);
      return label;
    }),
    button("import-apply-rotation", meshText("apply-rotation", "Apply rotation"), () => {
      const angles = angleInputs.map((input) => input.value) as [number, number, number];
      for (const input of angleInputs) input.set(0);
      if (angles.some((a) => a !== 0)) change(rotationAboutCenter(mesh, angles));
    }),
  );
  const discard = button("import-discard", meshText("discard", "Discard all changes"), () => {
    mesh = opened.clone();
    message.textContent = "";
    void analyze();
  });

  const targetTriangles = numberInput("", "1", meshText("target-triangles", "Target triangles"));
  const maxError = numberInput("", "any", meshText("max-error", "Max error (mm)"));
  const simplifyRow = document.createElement("div");
  simplifyRow.className = "import-dialog-row";
  const simplifiers = [
    button("import-simplify", meshText("simplify-lossless", "Lossless (manifold)"), () => void operate("simplify", "", true)),
    button("import-simplify-minimal", meshText("simplify-minimal", "Minimal triangles"), () => void operate("simplifyMinimal", "", true)),
    button("import-simplify-lossy", meshText("simplify-lossy", "Error-based (lossy)"), () => {
      const target = Number(targetTriangles.value);
      const error = Number(maxError.value);
      const parameters: StructureParameters = {
        ...(targetTriangles.value !== "" && target > 0 ? { target: Math.round(target) } : {}),
        ...(maxError.value !== "" && error > 0 ? { maxerr: error } : {}),
      };
      if (parameters.target === undefined && parameters.maxerr === undefined) {
        message.textContent = meshText("lossy-needs-limit", "Set a target triangle count or a max error");
        return;
      }
      void operate("simplifyLossy", "", true, parameters);
    }),
  ];
  operationButtons.push(...simplifiers);
  simplifyRow.append(...simplifiers.slice(0, 2), meshText("target-triangles", "Target triangles"), targetTriangles, meshText("max-error", "Max error (mm)"), maxError, simplifiers[2]!);

  void analyze();
  content.append(status, statistics, problems, cancelOperation, parts, scaleRow, axisRow, rotationRow);
  if (analyzer !== undefined) content.append(simplifyRow);
  content.append(discard, message);
  const answer = await openDialog(title || meshText("title", "Import mesh"), content, ["CLOSE", "OK"], {
    texts: { OK: importText("ok", "OK"), CLOSE: importText("cancel", "Cancel") },
  });
  newest++;
  if (status.textContent !== "") analyzer?.stopAnalysis();
  if (answer !== "OK") return undefined;
  return separate.checked && figures.components > 1 ? separateComponents(mesh) : [mesh];
}
