// The railway building scenes (the town station, an arched train hall, an
// open roundhouse and the three water towers) drawn by the software 3-D
// renderer against their golden pictures. QUARN_UPDATE_GOLDEN=1 rewrites
// them (look at them before checking them in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { softwareGoldenPicture } from "../../render/testing/slab_scene";
import { RAILWAY_BUILDING_SCENES, railwayBuildingGoldenPath, railwayBuildingScene } from "./testing/railway_building_scenes";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

describe("golden pictures of railway buildings", () => {
  it.each(RAILWAY_BUILDING_SCENES)("the %s scene matches its golden picture", async (name) => {
    const image = await softwareGoldenPicture(railwayBuildingScene(name));
    const path = join(frontend, railwayBuildingGoldenPath(name));
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${path} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
  });
});
