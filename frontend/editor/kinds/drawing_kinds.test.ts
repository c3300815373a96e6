// The drawing elements in the plan editor: their kind's bounds, picks and
// drawings, the text pictures of the plan view and 3-D, letting pictures of
// removed elements go, and a golden picture of texts drawn by the software
// 2-D renderer (texts through the raster canvas stand-in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { Ray } from "../../platform/core/geometry3";
import { Vec3 } from "../../platform/core/vec3";
import { drawingBounds, type DrawingElement } from "../../document/drawing/drawing_element";
import { createElementContext, type ElementContext } from "../../document/elements/element_context";
import { ElementRegistry } from "../../document/elements/element_registry";
import { registerElementTypes } from "../../document/elements/element_types";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { readDocumentText } from "../../document/syntax/layout_reader";
import { Software2DRenderer } from "../../render/cpu/software_2d_renderer";
import { RenderGroup } from "../../render/scene/render_object";
import { Scene } from "../../render/scene/scene";
import type { TexturePixels } from "../../render/scene/texture_source";
import { CLEAR_COLOR, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { RasterTextCanvas } from "../../render/testing/raster_text_canvas";
import { bareCanvas } from "../../render/testing/small_scene";
import type { DrawingTarget } from "../clipboard/drawing_target";
import { ElementKinds } from "../core/element_kinds";
import { EditorDriver } from "../testing/editor_driver";
import { DrawingKind, registerDrawingKinds } from "./drawing_kinds";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

/** A texture manager whose pictures are drawn by the raster stand-in and kept by name. */
function rasterPictures() {
  const pictures = new Map<string, TexturePixels>();
  const released: string[] = [];
  return {
    pictures,
    released,
    isLoaded: () => true,
    drawPicture(name: string, width: number, height: number, draw: (canvas: CanvasRenderingContext2D) => void) {
      const canvas = new RasterTextCanvas(width, height);
      draw(canvas as unknown as CanvasRenderingContext2D);
      pictures.set(name, canvas.pixels);
    },
    release(name: string) {
      released.push(name);
      pictures.delete(name);
    },
  };
}

function elements(lines: readonly string[], context: ElementContext): PositionedElement[] {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  const root = registry.build(readDocumentText(`<Plan version="5">${lines.join("")}</Plan>`)!, false, context);
  return (root.children ?? []) as PositionedElement[];
}

const run = (text: string, attributes = "") => `<ds str="${text}"${attributes}/>`;
const TEXT_BOX = `<TextRect id="1" pos="0,0,0" kind="text_rect" width="40" height="20" fillcolor="ffffcc"><parameters><text id="text">${run("Hello")}</text></parameters></TextRect>`;

describe("the kind of the drawing elements", () => {
  it("serves the drawing elements, not guide lines or plain groups", () => {
    const context = createElementContext();
    const [box, guideline, group] = elements([TEXT_BOX, '<Guideline id="2" offset="5"/>', '<Group id="3"/>'], context);
    const kind = new DrawingKind();
    expect([kind.accepts(box!), kind.accepts(guideline!), kind.accepts(group!)]).toEqual([true, false, false]);
  });

  it("uses the element's own bounds and pick", () => {
    const [box] = elements([TEXT_BOX], createElementContext());
    const kind = new DrawingKind();
    expect(kind.bounds(box!)).toEqual(drawingBounds(box as DrawingElement));
    expect(kind.nearestToRay(box!, new Ray(new Vec3(10, 5, 100), new Vec3(0, 0, -1)))).toEqual(new Vec3(10, 5, 0));
  });

  it("draws the text of a text box as a picture over the box in the plan view, and in 3-D only with render3dText", () => {
    const manager = rasterPictures();
    const data = new Map<string, unknown>([["textureManager", manager]]);
    const [box] = elements([TEXT_BOX], createElementContext({ data }));
    let view: "2d" | "3d" = "2d";
    const kind = new DrawingKind({ view: () => view });
    const textured = (group: RenderGroup) => group.buffers.filter((mesh) => mesh.textureIds.some((id) => id !== undefined));
    expect(textured(kind.drawing(box!))).toHaveLength(1);
    expect([...manager.pictures.keys()]).toEqual(["ephem_text_1"]);
    const plan = manager.pictures.get("ephem_text_1")!;
    expect([plan.width, plan.height]).toEqual([400, 200]);
    // The plan view's picture holds only the text: the box's background is drawn as triangles.
    expect(plan.data[3]).toBe(0);
    view = "3d";
    manager.pictures.clear();
    expect(textured(kind.drawing(box!))).toHaveLength(0);
    data.set("render3dText", true);
    expect(textured(kind.drawing(box!))).toHaveLength(1);
    // In 3-D the picture shows the box itself: background included.
    expect(manager.pictures.get("ephem_text_1")!.data[3]).toBe(255);
  });

  it("texts, shapes and dimension labels get a picture in the plan view; an empty text box does not", () => {
    const manager = rasterPictures();
    const context = createElementContext({ data: new Map<string, unknown>([["textureManager", manager]]) });
    const drawn = elements(
      [
        '<Text id="1" pos="0,0,0" text="old"/>',
        `<Shape id="2" kind="shape" ref="flowchart/terminal" width="40" height="20"><parameters><text id="text">${run("S")}</text></parameters></Shape>`,
        '<DimensionLine id="3" kind="length" posA="0,0,0" posB="100,0,0"/>',
        '<TextRect id="4" kind="text_rect" width="40" height="20"/>',
      ],
      context,
    );
    const kind = new DrawingKind();
    for (const element of drawn) kind.drawing(element);
    expect([...manager.pictures.keys()].sort()).toEqual(["ephem_text_1", "ephem_text_2", "ephem_text_3"]);
  });

  it("lets go of the pictures of removed elements after a change of the plan", () => {
    const driver = new EditorDriver({ kinds: new ElementKinds() });
    const manager = rasterPictures();
    driver.model.context.data.set("textureManager", manager);
    const kind = registerDrawingKinds(driver.editor.kinds, { model: driver.model });
    const [a, b] = elements([TEXT_BOX, TEXT_BOX.replace('id="1"', 'id="2"')], driver.model.context);
    driver.model.add([a!, b!]);
    kind.drawing(a!);
    kind.drawing(b!);
    driver.editor.deleteElements([a!]);
    expect(manager.released).toEqual(["ephem_text_1"]);
    expect([...manager.pictures.keys()]).toEqual(["ephem_text_2"]);
  });

  it("draws into a copied picture: its triangles as polygons, its lines, and its text lines upright", () => {
    const [box] = elements([TEXT_BOX.replace("<ds", '<ds str="Top" p="true"/><ds')], createElementContext());
    const calls: string[] = [];
    const target: DrawingTarget = {
      polyline: () => calls.push("polyline"),
      polygon: () => calls.push("polygon"),
      path: () => calls.push("path"),
      arc: () => calls.push("arc"),
      text: (text, position, height) => calls.push(`text ${text} ${position.x.toFixed(1)},${position.y.toFixed(1)} ${height.toFixed(2)}`),
      picture: () => calls.push("picture"),
    };
    new DrawingKind().drawTo(box!, target);
    expect(calls.filter((c) => c === "polygon").length).toBeGreaterThan(0);
    expect(calls.filter((c) => c.startsWith("text"))).toEqual(["text Top 0.0,15.8 4.23", "text Hello 0.0,11.5 4.23"]);
  });

  it("makes drawing elements pickable in the plan view", () => {
    const driver = new EditorDriver();
    const [box] = elements([TEXT_BOX.replace('pos="0,0,0"', 'pos="100,50,0"')], driver.model.context);
    driver.model.add([box!]);
    driver.editor.rebuildScene();
    driver.click(new Vec3(120, 60, 0));
    driver.expectSelection(["1"]);
  });
});

const TEXTS = [
  `<TextRect id="1" pos="-76,4,0" kind="text_rect" width="66" height="42" fillcolor="fff5c0" color="604000" line-width="0.6"><parameters><f id="padding" value="2"/><text id="text">${run("Station", ' size="16" bold="true" alignment="center" p="true"')}${run("Platform 2", ' size="11" color="c00000" alignment="center" p="true"')}${run("underlined", ' size="10" color="000000" underline="true" alignment="left"')}</text></parameters></TextRect>`,
  `<TextRect id="2" pos="8,8,0" dir="0.866025,0.5,0" kind="text_rect" width="60" height="14" color="2040a0" line-width="0.3"><parameters><s id="vAlign" value="center"/><text id="text">${run("Rotated 30", ' size="14" color="2040a0" alignment="center"')}</text></parameters></TextRect>`,
  '<Text id="3" pos="-76,-22,0" text="Legacy text" size="-16.00" fillcolor="006000"/>',
  `<Shape id="4" pos="14,-30,0" kind="shape" ref="flowchart/terminal" width="56" height="20"><parameters><text id="text">${run("Shape", ' size="14" alignment="center"')}</text></parameters></Shape>`,
  '<DimensionLine id="5" color="000000" kind="length" posA="-72,-42,0" posB="72,-42,0"><parameters><f id="textHeight" value="6"/></parameters></DimensionLine>',
];

async function drawnTexts(width: number, height: number) {
  const manager = rasterPictures();
  const context = createElementContext({ data: new Map<string, unknown>([["textureManager", manager]]) });
  const kind = new DrawingKind();
  const scene = new Scene();
  scene.createLayer("plan", { fogLines: false });
  for (const element of elements(TEXTS, context)) scene.addObject("plan", kind.drawing(element));
  const renderer = new Software2DRenderer();
  renderer.setScene(scene);
  renderer.setClearColor(CLEAR_COLOR);
  renderer.setZoom(3);
  renderer.setTextureStore({ buildPixelCopies: () => undefined, pixels: (id) => manager.pictures.get(id), textureInfos: () => [] });
  await renderer.initialize(bareCanvas(width, height));
  renderer.render({ position: new Vec3(0, -2, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) });
  return { width, height, data: renderer.buffer!.data };
}

describe("golden picture of texts in the plan view", () => {
  it("render/testdata/drawing_texts.png", async () => {
    const file = "render/testdata/drawing_texts.png";
    const image = await drawnTexts(480, 330);
    const path = join(frontend, file);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(480 * 330 * GOLDEN_OUTLIERS);
  });
});
