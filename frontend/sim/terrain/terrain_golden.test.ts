// An alpine terrain block with its 3-D contour lines drawn by the software
// 3-D renderer, against its golden picture. QUARN_UPDATE_GOLDEN=1 rewrites it
// (look at it before checking it in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test } from "vitest";
import { SoftwareRenderer } from "../../render/cpu/software_renderer";
import { GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { bareCanvas } from "../../render/testing/small_scene";
import { applyAlpineScene } from "./testing/alpine_scene";

const GOLDEN = "sim/terrain/testdata/alpine_terrain_software_3d.png";
const frontend = join(dirname(fileURLToPath(import.meta.url)), "../..");

test("an alpine block: green valley, grey rock on the steep flanks, snow on the peak, dark contour rings", async () => {
  const renderer = new SoftwareRenderer();
  const pose = applyAlpineScene(renderer);
  await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
  renderer.render(pose);
  const image = { width: GOLDEN_WIDTH, height: GOLDEN_HEIGHT, data: renderer.buffer!.data };
  const path = join(frontend, GOLDEN);
  if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
  expect(existsSync(path), `${GOLDEN} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
  const golden = decodePng(new Uint8Array(readFileSync(path)));
  expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
});
