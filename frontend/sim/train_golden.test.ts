// The train scene drawn by the software 3-D renderer against its golden
// picture. QUARN_UPDATE_GOLDEN=1 rewrites it (look at it before checking it in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { SoftwareRenderer } from "../render/cpu/software_renderer";
import { CLEAR_COLOR, GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH } from "../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../render/testing/png";
import { bareCanvas, smallSceneLights } from "../render/testing/small_scene";
import { loadedH0 } from "../track/testing/h0_fixture";
import { lampPlaces } from "./vehicles/chassis";
import { lampColour } from "./trains/joints_and_lamps";
import { trainAfterRun, trainPose, trainScene } from "./testing/train_scene";

const TRAIN_GOLDEN = "sim/testdata/train_software_3d.png";
const frontend = join(dirname(fileURLToPath(import.meta.url)), "..");

describe("golden picture of a running train", () => {
  it("shows the locomotive's lit head lamps and its steam", async () => {
    const { modules } = await loadedH0();
    const train = trainAfterRun(modules);
    const [locomotive] = train.vehicles;
    const colours = (end: string) => new Set(lampPlaces(locomotive!.definition.chassis).filter((p) => p.lamp.end === end).map((p) => lampColour(locomotive!, p)));
    expect([colours("front"), colours("rear")]).toEqual([new Set(["white"]), new Set(["dark"])]);
    expect(train.smoke.get("steam")?.puffs.length).toBeGreaterThan(2);
    const renderer = new SoftwareRenderer();
    renderer.setScene(trainScene(modules));
    renderer.setLights(smallSceneLights());
    renderer.setClearColor(CLEAR_COLOR);
    await renderer.initialize(bareCanvas(GOLDEN_WIDTH, GOLDEN_HEIGHT));
    renderer.render(trainPose());
    const image = { width: GOLDEN_WIDTH, height: GOLDEN_HEIGHT, data: renderer.buffer!.data };
    const path = join(frontend, TRAIN_GOLDEN);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${TRAIN_GOLDEN} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
  });
});
