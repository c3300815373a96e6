import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { beforeAll, describe, expect, it } from "vitest";
import type { MeshOpClient } from "../../mesh/client/mesh_op_client";
import { Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { HandleEditor } from "../framework/handle_editor";
import { finalMesh, meshClient } from "../paths/testing/path_objects";
import { typedElement, type Values } from "../types/testing/typed_element";
import { createElementContext } from "../../document/elements/element_context";
import { readPixel } from "../builders/pixel_buffer";
import { decodePng } from "../../render/testing/png";
import { solarCells } from "../../render/textures/solar_cells_texture";
import { CELLS_TEXTURE, cellsAlong, roofLayout, SOLAR_ROOF as ROOF } from "./solar_roof";
import { GOLDENROD, paintSignBoard } from "./solar_roof_sign";

let client: MeshOpClient;

beforeAll(async () => {
  client = await meshClient();
});

/** A click straight down on the middle of the default field. */
const DOWN = new Ray({ x: 0, y: 11000, z: 50000 }, { x: 0, y: 0, z: -1 });

/** Where a cell column's centre stands at the stage. */
const centreAt = (placement: (stage: number) => Mat4, stage: number) => placement(stage).applyToPoint({ x: 0, y: 0, z: 0 });

describe("SolarRoofHorizon", () => {
  it.each<[string, Values]>([
    ["a one-sided roof at defaults", {}],
    ["a two-sided roof with extensions, one pole row and no foundation", { twoSided: true, leftExtensionLength: 6000, rightExtensionLength: 9000, yPoles: 1, foundationHeight: 0 }],
  ])("%s is built of closed parts of positive volume", async (_name, values) => {
    const structure = ROOF.buildMoving!(typedElement(ROOF, values).view());
    const meshes = [...structure.fixed, ...structure.moving.flatMap((part) => part.meshes)];
    for (const mesh of new Set(meshes)) {
      const report = await client.classify(mesh);
      expect(report.watertightClass).toBe("manifold-watertight");
      expect(report.volume).toBeGreaterThan(0);
    }
  });

  it.each<[string, number, number]>([
    // Target angle 0: a cell pitch of 1500 beside the folded 2000.
    ["shorter than the folded pack and two pitches", 2000 + 2 * 1500 - 1, 0],
    ["just two pitches", 2000 + 2 * 1500, 2],
    ["three pitches (odd)", 2000 + 3 * 1500, 2],
    ["39 pitches", 2000 + 39 * 1500, 38],
    ["41 pitches", 2000 + 41 * 1500, 40],
    ["shorter than the folded pack", 1000, 0],
  ])("a section %s holds the right number of cells", (_name, length, cells) => {
    expect(cellsAlong(typedElement(ROOF, { targetAngleDeg: 0 }).view(), length)).toBe(cells);
  });

  it.each<[string, Values, [number, number][], number[]]>([
    ["one-sided", { sectionRightLength: 10000 }, [[-10000, 10000]], [-10000, 10000]],
    ["one-sided without the right side", { sectionRightLength: 10000, disableRightSide: true }, [[-10000, 10000]], [-10000]],
    ["two-sided with a right extension", { twoSided: true, sectionLeftLength: 8000, sectionRightLength: 12000, rightExtensionLength: 5000 }, [[-8000, 0], [12000, 0], [17000, 12000]], [-8000, 0, 12000, 17000]],
    ["two-sided inverted", { twoSided: true, twoSidedInverted: true, sectionLeftLength: 8000, sectionRightLength: 12000 }, [[0, -8000], [0, 12000]], [-8000, 0, 12000]],
  ])("%s: sections (fold end, far end) and pole lines", (_name, values, sections, poles) => {
    const layout = roofLayout(typedElement(ROOF, values).view());
    expect(layout.sections.map((s) => [s.foldAt, s.farEnd])).toEqual(sections);
    expect(layout.poleLines).toEqual(poles);
  });

  it("the cells lie folded in the housing at stage 0 and spread at the target angle's pitch at stage 1, one column per cell", () => {
    const view = typedElement(ROOF, { sectionRightLength: 10000 }).view();
    const { moving } = ROOF.buildMoving!(view);
    const count = cellsAlong(view, 20000);
    expect(moving).toHaveLength(count);
    expect(moving[0]!.meshes).toHaveLength(5);
    const pitch = 1500 * Math.cos((15 * Math.PI) / 180);
    expect(centreAt(moving.at(-1)!.placement, 1).x).toBeCloseTo(-10000 + (count - 0.5) * pitch, 6);
    for (const part of moving) expect(centreAt(part.placement, 0).x).toBeLessThan(-10000 + 2000);
    // Neighbours tilt opposite ways: the cell's far end goes down, then up.
    const end = (i: number) => moving[i]!.placement(1).applyToPoint({ x: 750, y: 0, z: 0 }).z - centreAt(moving[i]!.placement, 1).z;
    expect(end(0)).toBeCloseTo(-750 * Math.sin((15 * Math.PI) / 180), 6);
    expect(end(1)).toBeCloseTo(750 * Math.sin((15 * Math.PI) / 180), 6);
  });

  it("a new roof rolls out by itself, at most 1 / animationTime a second, speeding up gently, without rebuilding; a click rolls it back in", () => {
    const element = typedElement(ROOF, { animationTime: 10 });
    expect(element.isAnimated()).toBe(true);
    element.mesh();
    const builds = element.buildCount;
    const stage = () => element.view().float("rolloutStage");
    element.advance(16);
    expect(stage()).toBeLessThan(0.016 / 10 / 2);
    let steps = 1;
    while (stage() < 1 && steps < 2000) {
      const before = stage();
      expect(element.advance(16)).toBe(true);
      expect(stage() - before).toBeLessThanOrEqual(0.016 / 10 + 1e-12);
      element.mesh();
      steps++;
    }
    expect(stage()).toBe(1);
    // Ten seconds at full speed, plus the speeding up and slowing down.
    expect(steps * 16).toBeGreaterThan(10000);
    expect(steps * 16).toBeLessThan(10600);
    expect(element.buildCount).toBe(builds);
    expect(element.isAnimated()).toBe(false);
    expect(element.advance(16)).toBe(false);
    expect(element.click(DOWN)).toBe(true);
    expect(element.view().float("rolloutTarget")).toBe(0);
    for (let i = 0; i < 100; i++) element.advance(16);
    expect(stage()).toBeLessThan(1);
    expect(stage()).toBeGreaterThan(0.8);
  });

  it.each<[string, Values, number]>([
    ["a click mid-way while rolling in rolls it out again", { rolloutStage: 0.4, rolloutTarget: 0 }, 1],
    ["a click mid-way while rolling out rolls it in", { rolloutStage: 0.6, rolloutTarget: 1 }, 0],
  ])("%s", (_name, values, target) => {
    const element = typedElement(ROOF, values);
    expect(element.click(DOWN)).toBe(true);
    expect(element.view().float("rolloutTarget")).toBe(target);
    element.advance(1000);
    expect(element.view().float("rolloutStage")).toBeCloseTo(values.rolloutStage as number, 1);
    for (let i = 0; i < 4000 && element.isAnimated(); i++) element.advance(16);
    expect(element.view().float("rolloutStage")).toBe(target);
  });

  it("a plan opened mid-way carries on towards the stored target; a click beside the roof is not taken", () => {
    const element = typedElement(ROOF, { rolloutStage: 0.5, rolloutTarget: 0, animationTime: 1 });
    for (let i = 0; i < 200 && element.isAnimated(); i++) element.advance(16);
    expect(element.view().float("rolloutStage")).toBe(0);
    expect(element.click(new Ray({ x: 40000, y: 0, z: 50000 }, { x: 0, y: 0, z: -1 }))).toBe(false);
    expect(element.view().float("rolloutTarget")).toBe(0);
  });

  it("the handles set the right section, the depth in whole cell rows, the height; inverted, one handle sets both sections", () => {
    const view = typedElement(ROOF).view();
    const editor = new HandleEditor(Mat4.identity(), ROOF.handles!(view), view);
    const [right, depth, height] = editor.handles;
    editor.drag(right!, new Vec3(20150, -780, 0));
    expect(view.float("sectionRightLength")).toBeCloseTo(20000, 9);
    editor.drag(depth!, new Vec3(900, 10000, 0));
    expect(view.float("sizeY")).toBeCloseTo(2 * 4400 + 0.01, 9);
    editor.drag(height!, new Vec3(0, -780, 12000));
    expect(view.float("sizeZ")).toBe(12000);
    const inverted = typedElement(ROOF, { twoSided: true, twoSidedInverted: true }).view();
    const both = new HandleEditor(Mat4.identity(), ROOF.handles!(inverted), inverted);
    both.drag(both.handles[0]!, new Vec3(15150, -780, 0));
    expect([inverted.float("sectionLeftLength"), inverted.float("sectionRightLength")]).toEqual([15000, 15000]);
    expect(ROOF.handles!(typedElement(ROOF, { twoSided: true }).view())).toHaveLength(6);
  });

  it("only a two-sided roof mirrors, its sections and extensions changing sides", () => {
    expect(ROOF.mirrorFix!(typedElement(ROOF).view())).toBeUndefined();
    const view = typedElement(ROOF, { twoSided: true, sectionLeftLength: 8000, sectionRightLength: 12000, leftExtensionLength: 3000 }).view();
    const fix = ROOF.mirrorFix!(view)!;
    expect([view.float("sectionLeftLength"), view.float("sectionRightLength"), view.float("leftExtensionLength"), view.float("rightExtensionLength")]).toEqual([12000, 8000, 0, 3000]);
    expect(fix.applyToPoint({ x: 1, y: 2, z: 3 })).toMatchObject({ x: -1, y: 2, z: 3 });
  });

  it("the plan shows the field, a strip per pole line and the field's outline", () => {
    const shapes = ROOF.planShapes!(typedElement(ROOF, { sectionRightLength: 10000, sizeY: 5000 }).view());
    expect(shapes).toHaveLength(4);
    const xs = shapes[0]!.points.map((p) => p.x);
    const ys = shapes[0]!.points.map((p) => p.y);
    expect([Math.min(...xs), Math.max(...xs), Math.min(...ys), Math.max(...ys)]).toEqual([-10000, 10000, 0, 5000]);
    expect(shapes[3]!.open).toBe(true);
  });
});

/** A texture manager that keeps what each picture drew: the board's bytes and the text with the transform it was written in. */
function recordingPictures() {
  const drawn: { name: string; width: number; height: number; board: Uint8ClampedArray; text: string; turn: number[] }[] = [];
  return {
    drawn,
    isLoaded: (name: string) => drawn.some((d) => d.name === name),
    drawPicture(name: string, width: number, height: number, draw: (canvas: CanvasRenderingContext2D) => void) {
      const record: { name: string; width: number; height: number; board: Uint8ClampedArray; text: string; turn: number[] } = { name, width, height, board: new Uint8ClampedArray(0), text: "", turn: [] };
      const canvas = {
        font: "",
        createImageData: (w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
        putImageData: (image: { data: Uint8ClampedArray }) => (record.board = image.data),
        measureText: (text: string) => ({ width: text.length * 50 }),
        translate: () => undefined,
        transform: (...matrix: number[]) => (record.turn = matrix),
        fillText: (text: string) => (record.text = text),
      };
      draw(canvas as unknown as CanvasRenderingContext2D);
      drawn.push(record);
    },
  };
}

describe("the solar roof's info sign", () => {
  it.each<[string, Values, string | undefined]>([
    // One-sided at the defaults: one field of 2 x 28,900 holding 38 cells in each of five rows, 190 x 0.78 = 148.2.
    ["at the defaults", {}, "148 kWp"],
    // A field of 20,000 with one row: 12 cells, 9.36.
    ["with one row along 2 x 10,000", { sectionRightLength: 10000, sizeY: 5000 }, "9 kWp"],
    ["without the info box", { showInfoBox: false }, undefined],
  ])("%s shows the peak power on its face, drawn by the page once as a 2048 x 2048 picture", (_name, values, text) => {
    const pictures = recordingPictures();
    const element = typedElement(ROOF, values);
    element.context = createElementContext({ scale: 1, data: new Map([["textureManager", pictures]]) });
    const textures = element.ownMesh().materials.textures().filter((texture) => texture.startsWith("ephem_"));
    if (text === undefined) {
      expect(pictures.drawn).toEqual([]);
      expect(textures).toEqual([]);
      return;
    }
    const name = "ephem_sign_SolarRoofHorizon";
    expect(textures).toEqual([name]);
    expect(pictures.drawn.map((d) => [d.name, d.width, d.height, d.text, d.turn])).toEqual([[name, 2048, 2048, text, [0, -1, -1, 0, 0, 0]]]);
    expect(Array.from(pictures.drawn[0]!.board.slice(0, 4))).toEqual([0xda, 0xa5, 0x20, 255]);
    const centre = (1024 * 2048 + 1024) * 4;
    expect(Array.from(pictures.drawn[0]!.board.slice(centre, centre + 4))).toEqual([255, 255, 255, 255]);
    // Rebuilt with the same power the picture stays; with another power it is drawn again in its place.
    element.parameters.set("boomWidth", "f", 900);
    element.ownMesh();
    expect(pictures.drawn).toHaveLength(1);
    element.parameters.set("sizeY", "f", 13500);
    element.ownMesh();
    expect(pictures.drawn.map((d) => d.name)).toEqual([name, name]);
    expect(pictures.drawn[1]!.text).not.toBe(text);
  });

  it("a copy given a new id shows its own sign, not the original's, once its original's bodies are united", async () => {
    const original = typedElement(ROOF, { sectionRightLength: 10000, sizeY: 5000 });
    original.context = createElementContext({ scale: 1, data: new Map([["textureManager", recordingPictures()]]) });
    const signs = (mesh: { materials: { textures(): string[] } }) => mesh.materials.textures().filter((texture) => texture.startsWith("ephem_"));
    expect(signs(await finalMesh(original))).toEqual(["ephem_sign_SolarRoofHorizon"]);
    const copy = original.clone() as typeof original;
    copy.id = "SolarRoofHorizon_1";
    expect(signs(copy.mesh())).toEqual(["ephem_sign_SolarRoofHorizon_1"]);
    expect(signs(await finalMesh(copy))).toEqual(["ephem_sign_SolarRoofHorizon_1"]);
  });

  it("the board is goldenrod round a white panel whose rounded corners are blended, opaque throughout", () => {
    const board = paintSignBoard(200);
    const at = (x: number, y: number) => readPixel(board, x, y);
    expect(at(0, 0)).toEqual(GOLDENROD);
    expect(at(100, 100)).toEqual({ r: 1, g: 1, b: 1, a: 1 });
    // Inset 14 pixels, corner radius 20: the panel's edge midway, its corner cut off along the diagonal.
    expect(at(100, 14)).toEqual({ r: 1, g: 1, b: 1, a: 1 });
    expect(at(100, 13)).toEqual(GOLDENROD);
    expect(at(15, 15)).toEqual(GOLDENROD);
    let blended = 0;
    for (let i = 0; i < board.bytes.length; i += 4) {
      if (board.bytes[i + 3] !== 255) throw new Error(`pixel ${i / 4} not opaque`);
      if (board.bytes[i + 1]! > 0xa5 && board.bytes[i + 1]! < 255) blended++;
    }
    // Only the rounded corners blend: the straight edges fall on whole pixels.
    expect(blended).toBeGreaterThan(8);
    expect(blended).toBeLessThan(4 * 40);
  });
});

describe("the solar roof's panels", () => {
  it("are textured with the texture folder's cells.png, which holds the authored picture of the cells and is listed in its catalogue", () => {
    const view = typedElement(ROOF).view();
    expect(view.material("panelMaterial").texture).toBe(CELLS_TEXTURE);
    const moving = ROOF.buildMoving!(view).moving;
    expect(new Set(moving.flatMap((part) => part.meshes.flatMap((mesh) => mesh.materials.textures())))).toEqual(new Set([CELLS_TEXTURE]));
    const folder = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "assets", "tex");
    expect(JSON.parse(readFileSync(join(folder, "catalogue.json"), "utf8")).files).toContain(CELLS_TEXTURE);
    const stored = decodePng(new Uint8Array(readFileSync(join(folder, CELLS_TEXTURE))));
    const drawn = solarCells();
    expect([stored.width, stored.height]).toEqual([drawn.width, drawn.height]);
    for (let i = 0; i < drawn.width * drawn.height; i++) {
      if ([0, 1, 2].some((c) => stored.data[i * 4 + c] !== drawn.bytes[i * 3 + c])) throw new Error(`cells.png differs from the drawn cells at pixel ${i}: run render/textures/make_texture_assets.mjs`);
    }
  });
});
