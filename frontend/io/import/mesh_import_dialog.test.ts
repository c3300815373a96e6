// @vitest-environment happy-dom
// "Import mesh": the analysis client's figures and problems (only the newest
// analysis shown, a failing client replaced by the figures computed here),
// separation into parts, per-axis scale and rotation about the box centre;
// the fixes and simplifiers through the client, kept only when they improve.
import { afterEach, describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import type { ClassificationReport } from "../../mesh/wire/classification_report";
import { appendMesh } from "../../render/mesh/mesh_combine";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { coloredTetrahedron } from "../formats/mesh/testing/fixtures";
import type { StructureOperation, StructureParameters } from "../../mesh/client/mesh_messages";
import { figuresOfReport, repairImproves, type MeshAnalyzer } from "./mesh_analysis";
import { placementDialog } from "./import_dialogs";
import { meshImportDialog, rotationAboutCenter } from "./mesh_import_dialog";
import { closeAllDialogs } from "../../testing/close_dialogs";

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const modal = () => document.querySelector(".vukla-modal")!;
const button = (selector: string) => modal().querySelector<HTMLButtonElement>(selector)!;
const answer = (result: "OK" | "CLOSE") => modal().querySelector<HTMLButtonElement>(`.vukla-close-button[data-result="${result}"]`)!.click();
const texts = (selector: string) => Array.from(modal().querySelectorAll(selector), (e) => e.textContent);

afterEach(closeAllDialogs);

function twoTetrahedra(): TriMesh {
  const mesh = coloredTetrahedron();
  appendMesh(mesh, coloredTetrahedron().transformed(Mat4.translation(50, 0, 0)));
  return mesh;
}

function report(changes: Partial<ClassificationReport>): ClassificationReport {
  return {
    watertightClass: "manifold-watertight",
    triangleCount: 8,
    positionCount: 8,
    boundaryEdgeCount: 0,
    holes: [],
    nonManifoldEdgeCount: 0,
    nonManifoldVertexCount: 0,
    tJunctionCount: 0,
    degenerateTriangleCount: 0,
    duplicateTriangleCount: 0,
    componentCount: 2,
    selfIntersectionCount: -1,
    isOrientable: true,
    volume: 333.3,
    surfaceArea: 473.2,
    bounds: new Box3().addPoint(new Vec3(0, 0, 0)).addPoint(new Vec3(60, 10, 10)),
    ...changes,
  };
}

class FakeAnalyzer implements MeshAnalyzer {
  readonly waiting: ((report: ClassificationReport) => void)[] = [];
  failures = 0;
  stopped = 0;
  classify(): Promise<ClassificationReport> {
    if (this.failures > 0) {
      this.failures--;
      return Promise.reject(new Error("worker gone"));
    }
    return new Promise((resolve) => this.waiting.push(resolve));
  }
  readonly operations: { op: StructureOperation; parameters: StructureParameters | undefined; resolve: (mesh: TriMesh) => void; reject: (error: Error) => void }[] = [];
  structure(_mesh: TriMesh, op: StructureOperation, parameters?: StructureParameters): Promise<TriMesh> {
    return new Promise((resolve, reject) => this.operations.push({ op, parameters, resolve, reject }));
  }
  stopAnalysis(): void {
    this.stopped++;
    for (const operation of this.operations.splice(0)) operation.reject(new Error("terminated"));
  }
}

const HOLE = { edgeCount: 3, perimeter: 30, center: new Vec3(), normal: new Vec3() };
const open = () => report({ watertightClass: "non-watertight", holes: [HOLE], boundaryEdgeCount: 3, componentCount: 1 });

/** Opens the dialog on a mesh with one hole, analysed by the fake client. */
async function dialogWithHole(analyzer: FakeAnalyzer): Promise<{ result: Promise<TriMesh[] | undefined> }> {
  const result = meshImportDialog(coloredTetrahedron(), "t", analyzer);
  await flush();
  analyzer.waiting.shift()!(open());
  await flush();
  return { result };
}

describe("the mesh import dialog", () => {
  it("shows the client's figures and problems, only the newest analysis, and separates the parts on OK", async () => {
    const analyzer = new FakeAnalyzer();
    const result = meshImportDialog(twoTetrahedra(), "two.stl", analyzer);
    await flush();
    expect(texts(".import-dialog-status")).toEqual(["Analyzing…"]);
    // A change starts a second analysis; the first one answers late and is not shown.
    button(".import-apply-scale").click();
    await flush();
    analyzer.waiting[1]!(report({ holes: [{ edgeCount: 3, perimeter: 12.345, center: new Vec3(), normal: new Vec3() }], selfIntersectionCount: 4, watertightClass: "non-watertight" }));
    await flush();
    analyzer.waiting[0]!(report({ duplicateTriangleCount: 9 }));
    await flush();
    expect(texts(".import-dialog-status")).toEqual([""]);
    expect(texts(".import-dialog-problem-text")).toEqual(["1 holes (largest perimeter 12.3 mm)", "4 self-intersections (no auto-fix)"]);
    expect(modal().textContent).toContain("Not watertight");
    expect(modal().textContent).toContain("2 separate parts");
    modal().querySelector<HTMLInputElement>(".import-mesh-dialog input[type=checkbox]")!.click();
    answer("OK");
    const meshes = await result;
    expect(meshes!.map((m) => [m.triangleCount, m.bounds().lower.x])).toEqual([
      [4, 0],
      [4, 50],
    ]);
  });

  it("separates parts that touch at one corner, as the analysis counts them", async () => {
    const analyzer = new FakeAnalyzer();
    const touching = coloredTetrahedron();
    appendMesh(touching, coloredTetrahedron().transformed(Mat4.translation(10, 0, 0)));
    const result = meshImportDialog(touching, "t", analyzer);
    await flush();
    analyzer.waiting.shift()!(report({ componentCount: 2 }));
    await flush();
    modal().querySelector<HTMLInputElement>(".import-mesh-dialog input[type=checkbox]")!.click();
    answer("OK");
    expect((await result)!.map((m) => [m.triangleCount, m.bounds().lower.x])).toEqual([
      [4, 0],
      [4, 10],
    ]);
  });

  it("lists the holes of the script analysis when the client fails", async () => {
    const analyzer = new FakeAnalyzer();
    analyzer.failures = 1;
    const tetrahedron = coloredTetrahedron();
    tetrahedron.triangles = tetrahedron.triangles.slice(3);
    const result = meshImportDialog(tetrahedron, "t", analyzer);
    await flush();
    expect(modal().textContent).toContain("Not watertight");
    expect(texts(".import-dialog-problem-text")).toEqual(["1 holes (largest perimeter 34.1 mm)"]);
    expect(texts(".import-fix-holes")).toEqual(["Fill holes"]);
    answer("CLOSE");
    expect(await result).toBeUndefined();
  });

  it("analyses with the script analysis when the client fails, and refuses a scale that is not positive", async () => {
    const analyzer = new FakeAnalyzer();
    analyzer.failures = 1;
    const result = meshImportDialog(coloredTetrahedron(), "t", analyzer);
    await flush();
    expect(modal().textContent).toContain("Watertight (manifold)");
    const [x, y, z] = Array.from(modal().querySelectorAll<HTMLInputElement>("input[aria-label^='Scale per axis']"));
    x!.value = "2";
    z!.value = "0";
    button(".import-apply-axis-scale").click();
    expect(texts(".import-dialog-message")).toEqual(["Enter a positive scale"]);
    z!.value = "0.5";
    y!.value = "1";
    button(".import-apply-axis-scale").click();
    await flush();
    answer("OK");
    const [mesh] = (await result)!;
    expect([mesh!.bounds().upper.x, mesh!.bounds().upper.y, mesh!.bounds().upper.z]).toEqual([20, 10, 5]);
  });

  it("scales by the calculator's factor (model scale over target scale) on Apply scale", async () => {
    const result = meshImportDialog(coloredTetrahedron(), "t");
    await flush();
    const target = modal().querySelector<HTMLInputElement>("input[aria-label='Target scale']")!;
    target.value = "4";
    target.dispatchEvent(new Event("change"));
    expect(modal().querySelector<HTMLInputElement>("input[aria-label='Scale factor']")!.value).toBe("0.2500");
    button(".import-apply-scale").click();
    await flush();
    answer("OK");
    expect((await result)![0]!.bounds().upper.x).toBe(2.5);
  });

  it("answers the placement's calculator factor after the turn upright", async () => {
    const result = placementDialog([], "1 meshes", "y");
    await flush();
    const list = modal().querySelectorAll("select")[0]!;
    list.value = "HO";
    list.dispatchEvent(new Event("change"));
    answer("OK");
    const transform = (await result)!;
    const p = transform.applyToPoint(new Vec3(0, 1, 0));
    expect([p.x, p.y, p.z].map((c) => Math.round(c * 1e9) / 1e9)).toEqual([0, 0, 87]);
  });

  it("stops a running analysis when cancelled", async () => {
    const analyzer = new FakeAnalyzer();
    const result = meshImportDialog(coloredTetrahedron(), "t", analyzer);
    await flush();
    answer("CLOSE");
    expect(await result).toBeUndefined();
    expect(analyzer.stopped).toBe(1);
  });

  it("fills the holes through the client, and the row and Repair all go away", async () => {
    const analyzer = new FakeAnalyzer();
    const { result } = await dialogWithHole(analyzer);
    expect(texts(".import-dialog-problem-text")).toEqual(["1 holes (largest perimeter 30.0 mm)"]);
    expect(texts(".import-repair-all")).toEqual(["Repair all"]);
    button(".import-fix-holes").click();
    await flush();
    const filled = twoTetrahedra();
    analyzer.operations.shift()!.resolve(filled);
    await flush();
    analyzer.waiting.shift()!(report({ componentCount: 1 }));
    await flush();
    expect(texts(".import-dialog-message")).toEqual(["Holes filled"]);
    expect(texts(".import-dialog-problem")).toEqual([]);
    expect(modal().querySelector(".import-repair-all")).toBeNull();
    answer("OK");
    expect((await result)![0]).toBe(filled);
  });

  const outcomes: [string, (analyzer: FakeAnalyzer) => void | Promise<void>, string][] = [
    [
      "a worse class is discarded",
      async (analyzer) => {
        analyzer.operations.shift()!.resolve(twoTetrahedra());
        await flush();
        analyzer.waiting.shift()!(report({ watertightClass: "non-watertight", boundaryEdgeCount: 5, holes: [HOLE, HOLE] }));
      },
      "No improvement — change discarded",
    ],
    ["a failure keeps the mesh", (analyzer) => analyzer.operations.shift()!.reject(new Error("no loop")), "Operation failed: no loop"],
    ["Cancel stops the client", () => button(".import-cancel-operation").click(), "Cancelled"],
  ];
  it.each(outcomes)("Repair all: %s", async (_name, settle, expected) => {
    const analyzer = new FakeAnalyzer();
    const { result } = await dialogWithHole(analyzer);
    button(".import-repair-all").click();
    await flush();
    expect(analyzer.operations.map((o) => o.op)).toEqual(["repairAll"]);
    expect(button(".import-fix-holes").disabled).toBe(true);
    await settle(analyzer);
    await flush();
    expect(texts(".import-dialog-message")).toEqual([expected]);
    expect(texts(".import-dialog-problem-text")).toEqual(["1 holes (largest perimeter 30.0 mm)"]);
    expect(button(".import-fix-holes").disabled).toBe(false);
    answer("OK");
    expect((await result)![0]!.triangleCount).toBe(4);
  });

  it("simplifies with the lossy limits and keeps the result; Fix needs non-manifold edges", async () => {
    const analyzer = new FakeAnalyzer();
    const result = meshImportDialog(twoTetrahedra(), "t", analyzer);
    await flush();
    analyzer.waiting.shift()!(report({ nonManifoldVertexCount: 2 }));
    await flush();
    expect(button(".import-fix-non-manifold").disabled).toBe(true);
    button(".import-simplify-lossy").click();
    expect(texts(".import-dialog-message")).toEqual(["Set a target triangle count or a max error"]);
    expect(analyzer.operations).toEqual([]);
    modal().querySelector<HTMLInputElement>("input[aria-label='Target triangles']")!.value = "4";
    button(".import-simplify-lossy").click();
    await flush();
    expect(analyzer.operations.map((o) => [o.op, o.parameters])).toEqual([["simplifyLossy", { target: 4 }]]);
    const fewer = coloredTetrahedron();
    analyzer.operations.shift()!.resolve(fewer);
    await flush();
    // A simplifier result is kept even when the analysis reads worse.
    analyzer.waiting.shift()!(report({ watertightClass: "non-watertight", triangleCount: 4 }));
    await flush();
    expect(modal().textContent).toContain("4 (was 8)");
    answer("OK");
    expect((await result)![0]).toBe(fewer);
  });

  it("judges a repair by class, then by the sum of defects", () => {
    const cases: [Partial<ClassificationReport>, Partial<ClassificationReport>, boolean][] = [
      [{ watertightClass: "non-watertight", boundaryEdgeCount: 9 }, { watertightClass: "watertight" }, true],
      [{ watertightClass: "watertight" }, { watertightClass: "non-watertight", boundaryEdgeCount: 0 }, false],
      [{ watertightClass: "non-watertight", boundaryEdgeCount: 3 }, { watertightClass: "non-watertight", duplicateTriangleCount: 2, degenerateTriangleCount: 2 }, false],
      [{ nonManifoldEdgeCount: 2, nonManifoldVertexCount: 1 }, { nonManifoldEdgeCount: 1, nonManifoldVertexCount: 2 }, true],
    ];
    for (const [before, after, kept] of cases) expect(repairImproves(figuresOfReport(report(before)), figuresOfReport(report(after)))).toBe(kept);
  });

  it("rotates about the box centre, X first", () => {
    const mesh = coloredTetrahedron();
    const turned = mesh.transformed(rotationAboutCenter(mesh, [90, 0, 0]));
    const box = turned.bounds();
    const round = (v: Vec3) => [v.x, v.y, v.z].map((c) => Math.round(c * 1e9) / 1e9);
    expect([round(box.lower), round(box.upper)]).toEqual([
      [0, 0, 0],
      [10, 10, 10],
    ]);
    const both = rotationAboutCenter(mesh, [90, 90, 0]);
    const stepwise = Mat4.translation(5, 5, 5).multiply(Mat4.rotationY(Math.PI / 2)).multiply(Mat4.rotationX(Math.PI / 2)).multiply(Mat4.translation(-5, -5, -5));
    expect(round(both.applyToPoint(new Vec3(10, 0, 0)))).toEqual(round(stepwise.applyToPoint(new Vec3(10, 0, 0))));
  });
});
