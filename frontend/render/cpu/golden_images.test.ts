// Draws the small scene with the software 2-D and 3-D renderers and compares the
// pixels with the checked-in golden images. QUARN_UPDATE_GOLDEN=1 rewrites them.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { compareImages, decodePng, encodePng } from "../testing/png";
import { CLEAR_COLOR, GOLDEN_FILES, GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH, ZOOM_2D } from "../testing/golden_images";
import { bareCanvas, perspectivePose, smallScene, smallSceneLights, topDownPose } from "../testing/small_scene";
import { Software2DRenderer } from "./software_2d_renderer";
import { SoftwareRenderer } from "./software_renderer";
import type { PixelRenderer } from "./pixel_renderer";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

async function drawn(renderer: PixelRenderer, pose: ReturnType<typeof topDownPose>) {
  renderer.setScene(smallScene());
  renderer.setLights(smallSceneLights());
  renderer.setClearColor(CLEAR_COLOR);
  renderer.setZoom(ZOOM_2D);
  await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
  renderer.render(pose);
  return { width: GOLDEN_WIDTH, height: GOLDEN_HEIGHT, data: renderer.buffer!.data };
}

describe("golden images of the small scene", () => {
  it.each([
    ["software 3-D", GOLDEN_FILES.software3d, () => drawn(new SoftwareRenderer(), perspectivePose())],
    ["software 2-D", GOLDEN_FILES.software2d, () => drawn(new Software2DRenderer(), topDownPose())],
  ])("%s matches its golden image", async (_, file, draw) => {
    const image = await draw();
    const path = join(frontend, file);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    const difference = compareImages(image, golden, GOLDEN_TOLERANCE);
    expect(difference.differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
  });
});
