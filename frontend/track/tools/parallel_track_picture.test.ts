// The golden picture of a parallel track: a run of a straight, three R1
// curves and a Bezier flex piece with its parallels on both sides at the
// catalogue's spacing (catalogue pieces where they fit, flex track for the
// rest), drawn by the software 2-D renderer. QUARN_UPDATE_GOLDEN=1 rewrites it.
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, it } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { Software2DRenderer } from "../../render/cpu/software_2d_renderer";
import { Scene } from "../../render/scene/scene";
import { GOLDEN_OUTLIERS, GOLDEN_TOLERANCE } from "../../render/testing/golden_images";
import { compareImages, decodePng, encodePng } from "../../render/testing/png";
import { bareCanvas, smallSceneLights } from "../../render/testing/small_scene";
import { SLEEPERS, TRACK_LINES } from "../drawing/display_bits";
import { TrackDrawingCache } from "../drawing/drawing_cache";
import { pieceDrawing } from "../drawing/piece_drawing";
import { bezierConnectorPoses, bezierSegment, railWithSegment } from "../placed/flex_geometry";
import { H0, joinBothWays, STRAIGHT } from "../testing/h0_fixture";
import { shippedRegistry, TrackPlan } from "../testing/shipped_library";
import { cataloguePieces } from "./gap_catalogue";
import { chainRuns, layParallel, parallelRecords } from "./parallel_track";

const WIDTH = 480;
const HEIGHT = 360;
const FLEX = "QH 2901 Flexible track 690 mm";
const CURVE = "QH 2301 Curve R1 30°";
const frontend = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

it("a run with its parallels on both sides matches its golden picture", async () => {
  const modules = await shippedRegistry();
  const record = await modules.whenLoaded(H0);
  const plan = new TrackPlan(modules);
  const run = [plan.place(H0, STRAIGHT, new Pose(new Vec3(-500, -250, 0)))];
  for (const name of [CURVE, CURVE, CURVE]) run.push(plan.attach(H0, name, run[run.length - 1]!, "c1"));
  const flex = plan.attach(H0, FLEX, run[run.length - 1]!, "c1");
  // Bend the flex piece into an S-shaped Bezier leaving where the last curve ends.
  const c0 = flex.localConnectorPose("c0")!;
  const start = c0.position;
  const ahead = c0.direction.negate();
  const side = new Vec3(-ahead.y, ahead.x, 0);
  const controls = [start, start.add(ahead.scale(250)), start.add(ahead.scale(250)).add(side.scale(-300)), start.add(ahead.scale(500)).add(side.scale(-300))];
  const [p0, p1] = bezierConnectorPoses(controls);
  flex.setModifiedRail(railWithSegment(modules.findRail(H0, FLEX)!, bezierSegment(controls), p0, p1));
  run.push(flex);
  for (let i = 1; i < run.length; i++) joinBothWays(run[i - 1]!, "c1", run[i]!, "c0");
  const catalogue = cataloguePieces([{ name: H0, rails: record.rails.values() }]);
  const [steps] = chainRuns(run).runs;
  let next = 1000;
  const laid = [61.6, -61.6].flatMap((offset) => {
    const records = parallelRecords(steps!, offset);
    if (typeof records === "string") throw new Error(records);
    return layParallel(records, catalogue, (m, r) => modules.findRail(m, r), { moduleName: H0, rail: modules.findRail(H0, FLEX)! }, false, () => String(next++)).pieces;
  });
  const cache = new TrackDrawingCache();
  const scene = new Scene();
  scene.createLayer("plan");
  for (const piece of [...run, ...laid]) {
    piece.context = run[0]!.context;
    piece.displayBits = 108 | SLEEPERS | TRACK_LINES;
    scene.addObject("plan", pieceDrawing(piece, cache));
  }
  const renderer = new Software2DRenderer();
  renderer.setScene(scene);
  renderer.setLights(smallSceneLights());
  renderer.setClearColor({ r: 0.93, g: 0.95, b: 0.9, a: 1 });
  renderer.setZoom(0.28);
  await renderer.initialize(bareCanvas(WIDTH, HEIGHT));
  renderer.render({ position: new Vec3(-60, 170, 1000), direction: new Vec3(0, 0, 1), up: new Vec3(0, 1, 0) });
  const image = { width: WIDTH, height: HEIGHT, data: renderer.buffer!.data };
  const path = join(frontend, "track/tools/testdata/parallel_software_2d.png");
  if (process.env["QUARN_UPDATE_GOLDEN"] === "1") writeFileSync(path, encodePng(image));
  expect(existsSync(path), "the golden picture is missing; QUARN_UPDATE_GOLDEN=1 writes it").toBe(true);
  const golden = decodePng(new Uint8Array(readFileSync(path)));
  expect(compareImages(image, golden, GOLDEN_TOLERANCE).differing).toBeLessThanOrEqual(WIDTH * HEIGHT * GOLDEN_OUTLIERS);
});
