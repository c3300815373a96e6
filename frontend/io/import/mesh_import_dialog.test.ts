// @vitest-environment happy-dom
// "Import mesh": the analysis client's figures and problems (only the newest
// analysis shown, a failing client replaced by the figures computed here),
// separation into parts, per-axis scale and rotation about the box centre.
import { afterEach, describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { closeTopDialog, openDialogCount } from "../../platform/ui/dialog";
import type { ClassificationReport } from "../../mesh/wire/classification_report";
import { appendMesh } from "../../render/mesh/mesh_combine";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { coloredTetrahedron } from "../formats/mesh/testing/fixtures";
import type { MeshAnalyzer } from "./mesh_analysis";
import { meshImportDialog, rotationAboutCenter } from "./mesh_import_dialog";

const flush = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};
const modal = () => document.querySelector(".vukla-modal")!;
const button = (selector: string) => modal().querySelector<HTMLButtonElement>(selector)!;
const answer = (result: "OK" | "CLOSE") => modal().querySelector<HTMLButtonElement>(`.vukla-close-button[data-result="${result}"]`)!.click();
const texts = (selector: string) => Array.from(modal().querySelectorAll(selector), (e) => e.textContent);

afterEach(async () => {
  while (openDialogCount() > 0) await closeTopDialog();
});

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
  stopAnalysis(): void {
    this.stopped++;
  }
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
    expect(texts(".import-dialog-problem")).toEqual(["1 holes (largest perimeter 12.3 mm)", "4 self-intersections (no auto-fix)"]);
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

  it("computes the figures itself when the client fails, and refuses a scale that is not positive", async () => {
    const analyzer = new FakeAnalyzer();
    analyzer.failures = 1;
    const result = meshImportDialog(coloredTetrahedron(), "t", analyzer);
    await flush();
    expect(modal().textContent).toContain("Watertight (no topology guarantee)");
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

  it("stops a running analysis when cancelled", async () => {
    const analyzer = new FakeAnalyzer();
    const result = meshImportDialog(coloredTetrahedron(), "t", analyzer);
    await flush();
    answer("CLOSE");
    expect(await result).toBeUndefined();
    expect(analyzer.stopped).toBe(1);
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
