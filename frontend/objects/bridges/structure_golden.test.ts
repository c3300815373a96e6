// The structure scenes (an arched viaduct on a curve, a truss bridge, a lift
// bridge half raised) drawn by the software 3-D renderer against their golden
// pictures. QUARN_UPDATE_GOLDEN=1 rewrites them (look at them before checking them in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { softwareGoldenPicture } from "../../render/testing/slab_scene";
import { STRUCTURE_SCENES, structureGoldenPath, structureScene } from "./testing/structure_scenes";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

describe("golden pictures of viaducts and bridges", () => {
  it.each(STRUCTURE_SCENES)("the %s scene matches its golden picture", async (name) => {
    const image = await softwareGoldenPicture(structureScene(name));
    const path = join(frontend, structureGoldenPath(name));
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${path} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
  });
});
