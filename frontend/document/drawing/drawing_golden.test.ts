// Golden pictures of the drawing types in the plan view, drawn by the software
// 2-D renderer. QUARN_UPDATE_GOLDEN=1 rewrites them (look at them before
// checking them in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { Vec3 } from "../../platform/core/vec3";
import { Software2DRenderer } from "../../render/cpu/software_2d_renderer";
import { CLEAR_COLOR, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { bareCanvas } from "../../render/testing/small_scene";
import { createElementContext } from "../elements/element_context";
import { ElementRegistry } from "../elements/element_registry";
import { registerElementTypes } from "../elements/element_types";
import type { PlanElement } from "../elements/plan_element";
import { readDocumentText } from "../syntax/layout_reader";
import { ShapeElement } from "./shape_element";
import { SHAPE_LIBRARY } from "./shape_library";
import { checkerTextures, drawingScene } from "./testing/drawing_scene";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

/** Elements read from plan text into one document whose elements find each other. */
function planElements(lines: readonly string[], northAngle = 0): PlanElement[] {
  const registry = new ElementRegistry();
  registerElementTypes(registry);
  const byId = new Map<string, PlanElement>();
  const context = createElementContext({
    findElement: (id) => byId.get(id),
    data: new Map<string, unknown>([["textureManager", { isLoaded: () => true }]]),
  });
  context.setPlanProperty("northAngle", northAngle);
  const root = registry.build(readDocumentText(`<Plan version="5">${lines.join("")}</Plan>`)!, false, context);
  for (const element of root.walk()) if (element.id !== "") byId.set(element.id, element);
  return root.children ?? [];
}

async function drawn(elements: readonly PlanElement[], width: number, height: number) {
  const renderer = new Software2DRenderer();
  renderer.setScene(drawingScene(elements));
  renderer.setClearColor(CLEAR_COLOR);
  renderer.setZoom(1);
  renderer.setTextureStore(checkerTextures());
  await renderer.initialize(bareCanvas(width, height));
  renderer.render({ position: new Vec3(0, 0, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) });
  return { width, height, data: renderer.buffer!.data };
}

const PLAN = [
  '<Path id="1" pos="-225,95,0" fillcolor="a0c8f0" color="1040a0" kind="path" path="M0 0 L80 0 L80 50 C60 72 20 72 0 50 Z M20 15 L60 15 L40 40 Z" width="2" hatch-angle="45" hatch-spacing="7" hatch-color="1040a0"/>',
  '<Path id="21" pos="-130,25,0" color="b06000" kind="path" path="M0 0 L20 20 L40 0 L60 20" width="5" cap="round" join="round"/>',
  '<Path id="22" pos="-225,-80,0" color="606060" kind="path" path="M0 0 L20 20 L40 0" width="5" cap="square"/>',
  '<Path id="2" pos="-225,60,0" color="202020" kind="path" path="M0 0 L40 10 L80 0" width="1" dash="6 3" marker-mid="3" marker-end="3"/>',
  '<Path id="3" pos="-232,-172,0" fillcolor="c03030" color="c03030" kind="path" path="M0 0 L-9 4 L-9 -4 Z"/>',
  '<ConnectorLine id="4" pos="-120,150,0" color="208020" kind="connector_line" path="M0 0 L70 0 L70 -50" width="1.5"/>',
  '<Shape id="5" pos="-30,95,0" kind="shape" ref="flowchart/database" width="60" height="60"/>',
  '<Shape id="6" pos="45,100,0" kind="shape" ref="simple-animal/horse" width="60" height="45" flip="x"/>',
  '<Shape id="7" pos="125,95,0" kind="shape" ref="ch/traffic-signs/cow" width="66" height="60"/>',
  '<Shape id="8" pos="200,100,0" kind="shape" ref="unknown/symbol" width="30" height="30"/>',
  '<TextRect id="9" pos="-225,-5,0" fillcolor="ffffcc" color="000000" kind="text_rect" width="100" height="40" line-width="1"/>',
  '<Image2d id="10" pos="-105,-30,0" color="000000" texture-id="photo" width="60" height="45" line-width="1"/>',
  '<Image2d id="11" pos="-30,-10,0" color="ff0000" texture-id="data:image/svg+xml;base64,PHN2Zz48L3N2Zz4=" width="30" height="30" line-width="1"/>',
  '<Polygon id="12" pos="20,-5,0" fillcolor="90d090" color="005000" closed="true" filled="true"><P pos="0,0,0"/><P pos="60,0,0"/><P pos="70,35,0"/><P pos="30,55,0"/><P pos="-10,35,0"/></Polygon>',
  '<Polygon id="13" pos="110,0,0" color="800080" filled="true"><P pos="0,0,0"/><P pos="50,40,0"/></Polygon>',
  '<Text id="14" pos="180,0,0" text="not drawn by the plan view"/>',
  '<DimensionLine id="15" color="000000" kind="length" posA="-225,-120,0" posB="-65,-120,0"/>',
  '<DimensionLine id="16" color="000000" kind="length" posA="-40,-120,0" posB="-30,-120,0"/>',
  '<DimensionLine id="17" color="0000a0" kind="length" posA="20,-150,0" posB="110,-110,0"><parameters><s id="indicator" value="bars"/></parameters></DimensionLine>',
  '<DimensionLine id="18" color="a00000" kind="angle" posA="210,-160,0" posB="175,-100,0" posM="140,-160,0"/>',
  '<Compass id="19" pos="150,-60,0" kind="compass"><parameters><f id="sizeX" value="50"/><f id="sizeY" value="50"/><s id="rose" value="rose8"/></parameters></Compass>',
  '<Guideline id="20" offset="10" horizontal="true"/>',
];

function libraryGrid(): PlanElement[] {
  return SHAPE_LIBRARY.map((symbol, i) => {
    const shape = new ShapeElement();
    shape.type = "Shape";
    shape.chooseReference(symbol.id);
    shape.width *= 0.64;
    shape.height *= 0.64;
    shape.position = new Vec3(-240 + 8 + (i % 6) * 80, 180 - 82 - Math.floor(i / 6) * 90, 0);
    return shape;
  });
}

const COMPASSES = [
  ["plain", "classic", "dot", "none"],
  ["technical", "balanced", "ring", "rose16"],
  ["plain", "lollipop", "none", "rose8"],
  ["technical", "bar", "dot", "rose8"],
].map(
  ([look, needle, hub, rose], i) =>
    `<Compass id="${i + 1}" pos="${-150 + (i % 2) * 160},${(i < 2 ? 10 : -110)},0" color="203040" fillcolor="c04020" kind="compass"><parameters><f id="sizeX" value="100"/><f id="sizeY" value="100"/><s id="look" value="${look}"/><s id="needle" value="${needle}"/><s id="centerHub" value="${hub}"/><s id="rose" value="${rose}"/><linestyle id="lineStyle2d" width="0.6"/></parameters></Compass>`,
);

describe("golden pictures of the drawing types", () => {
  it.each<[string, () => PlanElement[], number, number]>([
    ["render/testdata/drawing_plan.png", () => planElements(PLAN), 480, 360],
    ["render/testdata/drawing_shape_library.png", libraryGrid, 480, 360],
    ["render/testdata/drawing_compass.png", () => planElements(COMPASSES, 30), 320, 240],
  ])("%s", async (file, elements, width, height) => {
    const warn = console.warn;
    console.warn = () => undefined;
    const image = await drawn(elements(), width, height);
    console.warn = warn;
    const path = join(frontend, file);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(width * height * GOLDEN_OUTLIERS);
  });
});
