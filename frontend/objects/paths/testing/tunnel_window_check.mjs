// The tunnel in the application window (WebKitGTK under Xvfb), where booleans
// run natively through the shell's `mesh_op`, and those of operands below the
// small-job limit at once on the main thread: a tunnel carved through a box
// solid, the box cut by the tunnel's carve body at once (a few dozen triangles),
// drawn against the golden picture its unit test draws through the
// WebAssembly module (the portal opening into the box).
// QUARN_UPDATE_GOLDEN=1 rewrites the picture.
// Usage: node objects/paths/testing/tunnel_window_check.mjs (QUARN_TEST_BINARY
// names the shell's test build). Ends "N passed, N failed".
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { importEntry } from "../../../bench/bench_support.mjs";
import { checkReport } from "../../../editor/frame/testing/window_report.mjs";
import { frontend, runInWindow } from "../../../render/webgl/testing/app_window.mjs";

const png = await importEntry(
  `export { encodePng, decodePng, compareImages } from "./render/testing/png";
export { GOLDEN_TOLERANCE, GOLDEN_OUTLIERS, GOLDEN_WIDTH, GOLDEN_HEIGHT } from "./render/testing/golden_images";
export { TUNNEL_GOLDEN } from "./objects/paths/testing/tunnel_scene";`,
  "tunnel-window-png",
);

const { check, abort, finish } = checkReport();
const tunnel = await runInWindow(`export * from "./objects/paths/testing/tunnel_window";`, "Checks.tunnelOverNative()").catch((error) =>
  abort("the tunnel in the application window", error),
);

check(
  "a tunnel carved through a box: the box cut at once on the main thread, its operands being small",
  tunnel.statuses.at(-1) === "complete" && tunnel.carved && /^Mesh ops \[main-small\]: \d+ ops/.test(tunnel.lines[0] ?? ""),
  `${tunnel.statuses.join(" → ")}, box cut: ${tunnel.carved}; ${tunnel.lines[0]}`,
);

const image = { width: png.GOLDEN_WIDTH, height: png.GOLDEN_HEIGHT, data: new Uint8Array(Buffer.from(tunnel.picture, "base64")) };
const file = join(frontend, png.TUNNEL_GOLDEN);
if (process.env.QUARN_UPDATE_GOLDEN === "1") writeFileSync(file, png.encodePng(image));
if (!existsSync(file)) check("the tunnel's portal in its box, like its golden picture", false, `${file} is missing; QUARN_UPDATE_GOLDEN=1 writes it`);
else {
  const difference = png.compareImages(image, png.decodePng(new Uint8Array(readFileSync(file))), png.GOLDEN_TOLERANCE);
  const limit = png.GOLDEN_WIDTH * png.GOLDEN_HEIGHT * png.GOLDEN_OUTLIERS;
  check("the tunnel's portal in its box, like its golden picture", difference.differing <= limit, `${difference.differing} pixels beyond ${png.GOLDEN_TOLERANCE} (at most ${limit}), largest ${difference.largest}`);
}
finish();
