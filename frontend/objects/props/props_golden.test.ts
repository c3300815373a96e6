// The props scene drawn by the software 3-D renderer against its golden
// picture. QUARN_UPDATE_GOLDEN=1 rewrites it (look at it before checking it in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { SoftwareRenderer } from "../../render/cpu/software_renderer";
import { CLEAR_COLOR, GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { bareCanvas, smallSceneLights } from "../../render/testing/small_scene";
import { propsPose, propsScene } from "./testing/props_scene";

const PROPS_GOLDEN = "objects/props/testdata/props_software_3d.png";
const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

describe("golden picture of the props scene", () => {
  it("a clock at 10:08:30, a lamp lit at night and the five walking figures match it", async () => {
    const renderer = new SoftwareRenderer();
    renderer.setScene(propsScene());
    renderer.setLights(smallSceneLights());
    renderer.setClearColor(CLEAR_COLOR);
    await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
    renderer.render(propsPose());
    const image = { width: GOLDEN_WIDTH, height: GOLDEN_HEIGHT, data: renderer.buffer!.data };
    const path = join(frontend, PROPS_GOLDEN);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${PROPS_GOLDEN} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
  });
});
