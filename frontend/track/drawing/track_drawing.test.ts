// Drawing placed pieces: which parts each display bit draws, the sleeper
// rules, the drawing cache (shared between pieces, kept across moves, rebuilt
// on a display or profile change), the 3-D body and its too-tight warning, and
// golden pictures of a small oval of the shipped H0 library drawn by the
// software 2-D and 3-D renderers. QUARN_UPDATE_GOLDEN=1 rewrites the pictures.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { PixelRenderer } from "../../render/cpu/pixel_renderer";
import { Software2DRenderer } from "../../render/cpu/software_2d_renderer";
import { SoftwareRenderer } from "../../render/cpu/software_renderer";
import type { CameraPose } from "../../render/scene/camera";
import { TEXTURED } from "../../render/scene/render_mesh";
import type { RenderObject } from "../../render/scene/render_object";
import { Scene } from "../../render/scene/scene";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { GOLDEN_OUTLIERS, GOLDEN_TOLERANCE } from "../../render/testing/golden_images";
import { bareCanvas, smallSceneLights } from "../../render/testing/small_scene";
import type { ModuleRegistry } from "../library/module_registry";
import type { Rail } from "../model/rail";
import type { RefExt } from "../placed/ref_ext";
import { H0, joinBothWays, loadedH0, STRAIGHT } from "../testing/h0_fixture";
import { TrackPlan } from "../testing/shipped_library";
import { railOf } from "../testing/track_registry";
import { BEDDING_FILL, CENTER_LINE, SLEEPERS, TRACK_BODY_3D, TRACK_LINES } from "./display_bits";
import { TrackDrawingCache } from "./drawing_cache";
import { NAME_PICTURE_PREFIX } from "./name_picture";
import { pieceDrawing } from "./piece_drawing";
import { producedText, railInfo } from "./rail_info";
import { sleeperPositions, trackBody } from "./track_body_3d";
import { flatDrawing, sleeperCount } from "./track_drawing_2d";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");
let modules: ModuleRegistry;
let curve30: string;

beforeAll(async () => {
  ({ modules, curve30 } = await loadedH0());
});

/** Two straights and twelve R1 curves, joined all round, centred near the origin. */
function oval(plan: TrackPlan, bits: number): RefExt[] {
  const names = [STRAIGHT, ...Array<string>(6).fill(curve30), STRAIGHT, ...Array<string>(6).fill(curve30)];
  const pieces = [plan.place(H0, names[0]!, new Pose(new Vec3(-115, -360, 0)))];
  for (const name of names.slice(1)) pieces.push(plan.attach(H0, name, pieces[pieces.length - 1]!, "c1"));
  for (let i = 0; i < pieces.length; i++) {
    const next = pieces[(i + 1) % pieces.length]!;
    joinBothWays(pieces[i]!, "c1", next, "c0");
  }
  for (const piece of pieces) piece.displayBits = bits;
  return pieces;
}

function triangles(group: ReturnType<typeof flatDrawing>): number {
  return group.meshes().reduce((sum, mesh) => sum + mesh.triangleCount, 0);
}

describe("flat drawing", () => {
  it.each([
    ["bedding only", BEDDING_FILL, 1, 0],
    ["sleepers only", SLEEPERS, 1, 0],
    ["centre line", CENTER_LINE, 0, 1],
    ["rail lines", TRACK_LINES, 0, 2],
    ["the default 108 (bedding lines and fill, separators, connection marks)", 108, 2, 4],
  ])("%s", (_, bits, fillMeshes, expectedLines) => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, STRAIGHT);
    const drawing = flatDrawing(piece, { bits });
    const lineMeshes = drawing.meshes().filter((m) => m.primitive === 1);
    const fills = drawing.meshes().filter((m) => m.primitive === 0);
    expect(fills.length).toBe(fillMeshes > 0 ? Math.min(fillMeshes, 1) : 0);
    expect(lineMeshes.reduce((sum, m) => sum + m.lineCount, 0) > 0).toBe(expectedLines > 0);
  });

  it("draws round(L / (3 bedding / 5)) sleepers", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, STRAIGHT);
    expect(sleeperCount(230, 30)).toBe(13);
    expect(triangles(flatDrawing(piece, { bits: SLEEPERS }))).toBe(13 * 2);
  });

  it("marks a reshaped piece tighter than its smallest radius in red", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, "QH 2901 Flexible track 690 mm");
    piece.setModifiedRail(curvedRail(200, 40));
    piece.minRadius = 300;
    const red = flatDrawing(piece, { bits: 0 }).meshes().flatMap((m) => [...m.colors.slice(0, m.vertexCount * 4)]);
    expect(red.length).toBeGreaterThan(0);
    expect(red[0]).toBeCloseTo(0.9, 5);
  });
});

/** A one-curve rail of the radius and angle, as a reshaped piece carries it. */
function curvedRail(radius: number, degrees: number): Rail {
  const a = (degrees * Math.PI) / 180;
  const end = `${radius * Math.sin(a)},0,${radius - radius * Math.cos(a)}`;
  return railOf(
    `<Rail name="bent" kind="flex"><Path name="p0" a="c0" b="c1"><CSeg rad="${radius}" arc="${degrees}" track="true"/></Path>` +
      `<Connector name="c0" dir="-1,0,0"/><Connector name="c1" pos="${end}" dir="${Math.cos(a)},0,${Math.sin(a)}"/></Rail>`,
  );
}

describe("sleeper rule", () => {
  it.each([
    [230, 18, 1, [13, 7, 223]],
    [230, 18, 2, [12, 230 / 24, 230 - 230 / 24]],
    [5, 18, 1, [1, 2.5, 2.5]],
  ])("L %d, spacing %d, %d routes", (length, spacing, routes, [count, first, last]) => {
    const positions = sleeperPositions(length, spacing, routes);
    expect(positions.length).toBe(count);
    expect(positions[0]).toBeCloseTo(first!, 9);
    expect(positions[positions.length - 1]).toBeCloseTo(last!, 9);
  });
});

describe("drawing cache", () => {
  it("shares one drawing between pieces drawn alike and keeps it across moves", () => {
    const plan = new TrackPlan(modules);
    const pieces = oval(plan, 108);
    const cache = new TrackDrawingCache();
    for (const piece of pieces) pieceDrawing(piece, cache);
    expect(cache.builds).toBe(2);
    expect(cache.reuses).toBe(12);
    const moved = pieces[0]!;
    moved.setPose(new Pose(new Vec3(500, 0, 0)));
    const drawing = pieceDrawing(moved, cache);
    expect(cache.builds).toBe(2);
    expect(drawing.bounds().center().x).toBeGreaterThan(500);
  });

  it.each([
    ["display bits", (p: RefExt) => (p.displayBits = 108 | SLEEPERS)],
    ["a height profile", (p: RefExt) => p.setHeightRecord("c1", { height: 10, grade: 0, cant: 0, cantRate: 0 })],
    ["the bedding colour", (p: RefExt) => (p.beddingColor = { r: 0, g: 0.5, b: 0, a: 1 })],
    ["a join", (p: RefExt) => p.connections.set("c1", "other")],
  ])("rebuilds after a change of %s", (_, change) => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, STRAIGHT);
    const cache = new TrackDrawingCache();
    pieceDrawing(piece, cache);
    change(piece);
    pieceDrawing(piece, cache);
    expect(cache.builds).toBe(2);
  });
});

describe("coarser drawings for small scales", () => {
  const counts = (meshes: readonly { primitive: number; triangleCount: number; lineCount: number }[]) => ({
    triangles: meshes.reduce((sum, m) => sum + (m.primitive === 0 ? m.triangleCount : 0), 0),
    lines: meshes.reduce((sum, m) => sum + m.lineCount, 0),
  });

  it("leaves out the sleepers from their width on, the rail lines from their spacing on, and follows a curve through fewer points", () => {
    const plan = new TrackPlan(modules);
    const curve = plan.place(H0, curve30);
    curve.displayBits = 108 | SLEEPERS | TRACK_LINES;
    const cache = new TrackDrawingCache();
    const drawing: RenderObject = pieceDrawing(curve, cache);
    const sizes = drawing.detailSizes;
    // Bedding 30 mm: sleepers 6 mm wide, rails about 18 mm apart, route steps at 3.75, 15, 60 and 240 mm.
    expect(sizes).toEqual([...sizes].sort((a, b) => a - b));
    expect(sizes).toContain(6);
    expect(sizes.some((size) => size > 16.5 && size < 20)).toBe(true);
    const full = counts(drawing.meshes());
    const levels = sizes.map((_, k) => counts(drawing.meshes(k + 1)));
    const sleeperTriangles = triangles(flatDrawing(curve, { bits: SLEEPERS }));
    expect(sleeperTriangles).toBeGreaterThan(0);
    expect(counts(drawing.meshes(sizes.indexOf(6) + 1)).triangles).toBeLessThanOrEqual(full.triangles - sleeperTriangles);
    for (let k = 1; k < levels.length; k++) {
      expect(levels[k]!.triangles).toBeLessThanOrEqual(levels[k - 1]!.triangles);
      expect(levels[k]!.lines).toBeLessThanOrEqual(levels[k - 1]!.lines);
    }
    // The coarsest level draws the 30 degree curve's band in a few steps: two triangles a step.
    expect(levels.at(-1)!.triangles).toBeLessThanOrEqual(4);
    expect(full.triangles).toBeGreaterThan(40);
  });

  it("keeps each coarser level within half its pixel of the full drawing and shares it between pieces of a rail", () => {
    const plan = new TrackPlan(modules);
    const curve = plan.place(H0, curve30, new Pose(new Vec3(1000, 500, 0)));
    const cache = new TrackDrawingCache();
    const drawing: RenderObject = pieceDrawing(curve, cache);
    const full = drawing.bounds();
    drawing.detailSizes.forEach((pixel, k) => {
      const coarse = drawing.meshes(k + 1);
      expect(coarse.length).toBeGreaterThan(0);
      for (const mesh of coarse) {
        const box = mesh.bounds();
        expect(box.lower.x).toBeGreaterThanOrEqual(full.lower.x - pixel / 2 - 1e-6);
        expect(box.upper.x).toBeLessThanOrEqual(full.upper.x + pixel / 2 + 1e-6);
        expect(box.lower.y).toBeGreaterThanOrEqual(full.lower.y - pixel / 2 - 1e-6);
        expect(box.upper.y).toBeLessThanOrEqual(full.upper.y + pixel / 2 + 1e-6);
      }
    });
    // Built once per level and rail, shared like the full drawing.
    const builds = cache.builds;
    (pieceDrawing(plan.place(H0, curve30, new Pose(new Vec3(0, 0, 0))), cache) as RenderObject).meshes(1);
    expect(cache.builds).toBe(builds);
  });

  it("leaves out separators and connection marks from their length on and draws the bedding as one line from its width on", () => {
    const plan = new TrackPlan(modules);
    const [first, second] = [plan.place(H0, STRAIGHT), plan.place(H0, STRAIGHT)];
    joinBothWays(first, "c1", second, "c0");
    // The default bits: bedding band and edge lines, separators and connection marks; bedding 30 mm.
    first.displayBits = 108;
    const drawing: RenderObject = pieceDrawing(first, new TrackDrawingCache());
    const sizes = drawing.detailSizes;
    const at = (pixel: number) => counts(drawing.meshes(sizes.filter((size) => size <= pixel).length));
    const full = counts(drawing.meshes());
    // Two edge lines, two separators and one connection mark; the band in two triangles.
    expect(full).toEqual({ triangles: 2, lines: 5 });
    expect(at(15)).toEqual({ triangles: 2, lines: 4 });
    expect(at(29.9)).toEqual({ triangles: 2, lines: 4 });
    expect(at(30)).toEqual({ triangles: 0, lines: 1 });
    // A centre line stands for the bedding's line.
    first.displayBits = 108 | CENTER_LINE;
    const centred = pieceDrawing(first, new TrackDrawingCache()) as RenderObject;
    expect(counts(centred.meshes(centred.detailSizes.filter((size) => size <= 30).length))).toEqual({ triangles: 0, lines: 1 });
    // Only the band: one line of its fill colour.
    first.displayBits = BEDDING_FILL;
    const band = pieceDrawing(first, new TrackDrawingCache()) as RenderObject;
    const line = band.meshes(band.detailSizes.filter((size) => size <= 30).length);
    expect(counts(line)).toEqual({ triangles: 0, lines: 1 });
    expect([...line[0]!.colors.subarray(0, 4)]).toEqual([...band.meshes()[0]!.colors.subarray(0, 4)]);
  });

  it("draws the 3-D track body coarser where its parts are smaller than a pixel", () => {
    const plan = new TrackPlan(modules);
    const straight = plan.place(H0, STRAIGHT);
    straight.displayBits = 108 | TRACK_BODY_3D;
    const drawing: RenderObject = pieceDrawing(straight, new TrackDrawingCache(), { warn: () => {} });
    const at = (object: RenderObject, pixel: number) => counts(object.meshes(object.detailSizes.filter((size) => size <= pixel).length)).triangles;
    expect(at(drawing, 0)).toBe(triangles(trackBody(straight, { bits: 108 | TRACK_BODY_3D })));
    // One step of a straight: the ballast 12 triangles, each rail's profile 36, a rail block 12, the ballast's top face 4 (both sides), 12 a sleeper.
    expect(
      [
        [2, "in full"],
        [2.5, "rails as blocks from their height on"],
        [3, "no sleepers from their width on"],
        [8, "the ballast as its top face from its height on"],
        [17.6, "no rails from their spacing on"],
      ].map(([pixel, what]) => [what, at(drawing, pixel as number)]),
    ).toEqual([
      ["in full", 12 + 2 * 36 + 13 * 12],
      ["rails as blocks from their height on", 12 + 2 * 12 + 13 * 12],
      ["no sleepers from their width on", 12 + 2 * 12],
      ["the ballast as its top face from its height on", 4 + 2 * 12],
      ["no rails from their spacing on", 4],
    ]);
    // A curve is followed to within half a pixel, through fewer points each level.
    const curve = plan.place(H0, curve30, new Pose(new Vec3(1000, 500, 0)));
    curve.displayBits = 108 | TRACK_BODY_3D;
    const body: RenderObject = pieceDrawing(curve, new TrackDrawingCache(), { warn: () => {} });
    const full = body.bounds();
    const levels = [0, ...body.detailSizes].map((pixel, k) => {
      for (const box of body.meshes(k).map((mesh) => mesh.bounds())) {
        expect(box.lower.x).toBeGreaterThanOrEqual(full.lower.x - pixel / 2 - 1e-6);
        expect(box.upper.y).toBeLessThanOrEqual(full.upper.y + pixel / 2 + 1e-6);
      }
      return at(body, pixel);
    });
    for (let k = 1; k < levels.length; k++) expect(levels[k]!).toBeLessThanOrEqual(levels[k - 1]!);
    expect(levels[0]! / levels[1]!).toBeGreaterThan(5);
    expect(levels.at(-1)).toBe(4);
  });
});

describe("piece names", () => {
  /** The corners (x, y) of the name quad of a drawing, rounded. */
  function nameCorners(drawing: ReturnType<typeof pieceDrawing>): number[][] {
    const mesh = drawing.meshes().find((m) => m.textureMode === TEXTURED)!;
    return [0, 1, 2, 3].map((i) => [Math.round(mesh.positions[i * 3]!), Math.round(mesh.positions[i * 3 + 1]!)]);
  }

  it("draws the first word or the whole name above its point, or turned with the piece, one picture per text", () => {
    const plan = new TrackPlan(modules);
    const pictures: string[] = [];
    const host = { drawPicture: (name: string) => void pictures.push(name) };
    plan.context.data.set("textureManager", host);
    const cache = new TrackDrawingCache();
    const hidden = plan.place(H0, STRAIGHT);
    expect(pieceDrawing(hidden, cache).meshes().some((m) => m.textureMode === TEXTURED)).toBe(false);
    const word = plan.place(H0, STRAIGHT, new Pose(new Vec3(1000, 0, 0)));
    word.nameShown = 1;
    word.nameHeight = 10;
    word.textPosition = new Vec3(100, 0, 0);
    expect(nameCorners(pieceDrawing(word, cache))).toEqual([[1094, 0], [1106, 0], [1106, 10], [1094, 10]]);
    const again = plan.place(H0, STRAIGHT, new Pose(new Vec3(0, 500, 0)));
    Object.assign(again, { nameShown: 1, nameHeight: 10 });
    pieceDrawing(again, cache);
    const whole = plan.place(H0, STRAIGHT, new Pose(new Vec3(0, 0, 0), new Vec3(0, 1, 0)));
    Object.assign(whole, { nameShown: 2, nameHeight: 10, textHorizontal: false, textRotation: 0, textPosition: new Vec3(0, 0, 0) });
    const text = whole.sourceRail()!.displayName();
    const half = Math.round((text.length * 10 * 0.6) / 2);
    // Turned with the piece: its x axis runs along world y.
    expect(nameCorners(pieceDrawing(whole, cache))).toEqual([[5, -half], [5, half], [-5, half], [-5, -half]]);
    expect(pictures).toEqual([`${NAME_PICTURE_PREFIX}#1a1a1a_QH`, `${NAME_PICTURE_PREFIX}#1a1a1a_${text}`]);
  });
});

describe("3-D track body", () => {
  it("sweeps ballast and rails and lays sleepers below the rail top", () => {
    const plan = new TrackPlan(modules);
    const body = trackBody(plan.place(H0, STRAIGHT), { bits: TRACK_BODY_3D });
    const box = body.bounds();
    expect(box.upper.z).toBeLessThanOrEqual(1e-6);
    expect(box.lower.z).toBeLessThan(-8);
    expect(box.upper.x - box.lower.x).toBeCloseTo(230, 0);
    expect(box.upper.y - box.lower.y).toBeGreaterThan(30);
  });

  it("leaves out a route too tight to sweep and warns once", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, "QH 2901 Flexible track 690 mm");
    piece.setModifiedRail(curvedRail(10, 90));
    const warnings: string[] = [];
    const body = trackBody(piece, { bits: TRACK_BODY_3D, warn: (m) => warnings.push(m) });
    expect(body.meshes().length).toBe(0);
    expect(warnings).toEqual(["Quillmore H0 / QH 2901 Flexible track 690 mm: a route is too tight for its profile to sweep, left out of the 3D body"]);
  });
});

const WIDTH = 480;
const HEIGHT = 360;
const CLEAR = { r: 0.93, g: 0.95, b: 0.9, a: 1 };

async function picture(renderer: PixelRenderer, bits: number, pose: CameraPose, zoom: number) {
  const plan = new TrackPlan(modules);
  const cache = new TrackDrawingCache();
  const scene = new Scene();
  scene.createLayer("plan");
  for (const piece of oval(plan, bits)) scene.addObject("plan", pieceDrawing(piece, cache));
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR);
  renderer.setZoom(zoom);
  await renderer.initialize(bareCanvas(WIDTH, HEIGHT));
  renderer.render(pose);
  return { width: WIDTH, height: HEIGHT, data: renderer.buffer!.data };
}

describe("golden pictures of a small H0 oval", () => {
  const centre = new Vec3(0, 0, 0);
  const eye = new Vec3(500, -900, 600);
  it.each([
    ["software 2-D", "track/drawing/testdata/oval_software_2d.png", () => picture(new Software2DRenderer(), 108 | SLEEPERS | TRACK_LINES, { position: new Vec3(0, 0, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) }, 0.36)],
    ["software 3-D", "track/drawing/testdata/oval_software_3d.png", () => picture(new SoftwareRenderer(), 108 | TRACK_BODY_3D, { position: centre.add(eye), direction: eye.normalize(), up: new Vec3(0, 0, 1) }, 1)],
  ])("%s matches its golden picture", async (_, file, draw) => {
    const image = await draw();
    const path = join(frontend, file);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(WIDTH * HEIGHT * GOLDEN_OUTLIERS);
  });
});

describe("rail info", () => {
  it("shows the piece and its module with the build depth from the profile", () => {
    const plan = new TrackPlan(modules);
    const [element, module] = railInfo(plan.place(H0, STRAIGHT));
    expect(element!.rows.slice(0, 3)).toEqual([
      { label: "Name:", value: STRAIGHT },
      { label: "Type:", value: "Straight" },
      { label: "Length:", value: "230" },
    ]);
    const rows = Object.fromEntries(module!.rows.map((r) => [r.label, r.value]));
    expect(rows["Manufacturer:"]).toBe("Quillmore Trackworks");
    expect(rows["Produced:"]).toBe("since 2019");
    expect(rows["Scale:"]).toBe("1:87");
    expect(rows["Track width:"]).toBe("16.5 mm");
    expect(rows["Build depth:"]).toBe("rail 2.5 + sleeper 1.98 + bedding 8 = 12.48 mm");
  });

  it.each([
    [2001, 2010, "2001 - 2010"],
    [2001, undefined, "since 2001"],
    [undefined, 2010, "until 2010"],
  ])("production %s to %s reads %s", (from, till, text) => {
    expect(producedText(from, till)).toBe(text);
  });
});

describe("drawing cache of reshaped pieces", () => {
  it("never reuses the drawing of another reshaped rail", () => {
    const plan = new TrackPlan(modules);
    const piece = plan.place(H0, "QH 2901 Flexible track 690 mm");
    const cache = new TrackDrawingCache();
    piece.setModifiedRail(curvedRail(400, 30));
    const first = pieceDrawing(piece, cache).bounds();
    piece.setModifiedRail(curvedRail(400, 60));
    const second = pieceDrawing(piece, cache).bounds();
    expect(cache.builds).toBe(2);
    expect(second.upper.y).toBeGreaterThan(first.upper.y + 10);
  });
});
