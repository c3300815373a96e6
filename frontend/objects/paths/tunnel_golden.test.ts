// A tunnel carved through a box, both final through the mesh library's
// WebAssembly module, drawn by the software 3-D renderer against its golden
// picture. QUARN_UPDATE_GOLDEN=1 rewrites it (look at it before checking it in).
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { GOLDEN_HEIGHT, GOLDEN_OUTLIERS, GOLDEN_TOLERANCE, GOLDEN_WIDTH } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { meshClient } from "./testing/path_objects";
import { TUNNEL_GOLDEN, tunnelPicture } from "./testing/tunnel_scene";

const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

describe("golden picture of a tunnel", () => {
  it("a tunnel carved through a box, its portal opening into the box, matches it", async () => {
    const client = await meshClient();
    const picture = await tunnelPicture({ submit: (_owner, _key, operation, operands) => client.boolean(operation, operands) });
    expect([picture.statuses.at(-1), picture.carved]).toEqual(["complete", true]);
    const image = { width: GOLDEN_WIDTH, height: GOLDEN_HEIGHT, data: picture.data };
    const path = join(frontend, TUNNEL_GOLDEN);
    if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
    expect(existsSync(path), `${TUNNEL_GOLDEN} is missing; QUARN_UPDATE_GOLDEN=1 writes it`).toBe(true);
    const golden = decodePng(new Uint8Array(readFileSync(path)));
    expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(GOLDEN_WIDTH * GOLDEN_HEIGHT * GOLDEN_OUTLIERS);
  });
});
