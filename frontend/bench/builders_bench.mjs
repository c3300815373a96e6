// Mesh builders benchmark: a 5,000-frame sweep with its self-intersection
// guard against three's ExtrudeGeometry along the same path (no guards), a
// 128 x 1,000 lathe against three's LatheGeometry (goal for both: within 2 x),
// and the banks along 20 m of curved track. Prints times, ratios and peak
// memory.
// Usage: node bench/builders_bench.mjs
import * as THREE from "three";
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const api = await importEntry(
  `
export { Vec2 } from "./platform/core/vec2";
export { Vec3 } from "./platform/core/vec3";
export { Polyline3d } from "./track/geometry/polyline3d";
export { sweep } from "./objects/builders/sweep/sweep";
export { lathe } from "./objects/builders/sweep/lathe";
export { banks } from "./objects/builders/sweep/banks";
`,
  "builders-bench",
);

/** Best of five runs, milliseconds. */
function time(run) {
  let best = Infinity;
  for (let i = 0; i < 5; i++) {
    const start = performance.now();
    run();
    best = Math.min(best, performance.now() - start);
  }
  return best;
}

function report(name, ours, theirs, reference) {
  const ratio = theirs === undefined ? "" : `, ${reference} ${theirs.toFixed(1)} ms, ratio ${(ours / theirs).toFixed(2)} (goal <= 2)`;
  console.log(`${name}: ${ours.toFixed(1)} ms${ratio}`);
}

// A widening spiral of 5,001 points: no part comes back closer than the profile is wide.
const frames = 5000;
const spiral = Array.from({ length: frames + 1 }, (_, i) => {
  const a = (i / frames) * 6 * Math.PI;
  const r = 2000 + 400 * a;
  return [r * Math.cos(a), r * Math.sin(a), 0.1 * i];
});
const profile = [
  [-100, 0],
  [100, 0],
  [100, 150],
  [60, 200],
  [-60, 200],
  [-100, 150],
];
const path = api.Polyline3d.of(spiral.map(([x, y, z]) => new api.Vec3(x, y, z)));
const region = [{ outer: profile.map(([x, y]) => new api.Vec2(x, y)) }];
const ourSweep = time(() => {
  const result = api.sweep(path, region);
  if (!result.ok) throw new Error(result.error);
});
const curve = new THREE.CatmullRomCurve3(spiral.map(([x, y, z]) => new THREE.Vector3(x, y, z)));
const shape = new THREE.Shape(profile.map(([x, y]) => new THREE.Vector2(x, y)));
const threeSweep = time(() => new THREE.ExtrudeGeometry(shape, { steps: frames, bevelEnabled: false, extrudePath: curve }).dispose());
report(`sweep of ${frames} frames with the guard`, ourSweep, threeSweep, "ExtrudeGeometry");

const latheProfile = Array.from({ length: 1000 }, (_, i) => [50 + 30 * Math.sin(i / 40), i]);
const ourLathe = time(() => {
  const result = api.lathe([{ outer: latheProfile.map(([x, y]) => new api.Vec2(x, y)) }], { segments: 128, caps: false });
  if (!result.ok) throw new Error(result.error);
});
const threeLathe = time(() => new THREE.LatheGeometry(latheProfile.map(([x, y]) => new THREE.Vector2(x, y)), 128).dispose());
report("lathe of 128 x 1,000", ourLathe, threeLathe, "LatheGeometry");

// 20 m of track: 8 m straight, a quarter turn of 5 m radius, 4 m straight, 400 above the plane.
const track = [new api.Vec3(-8000, 0, 400)];
for (let i = 0; i <= 64; i++) {
  const a = (i / 64) * (Math.PI / 2);
  track.push(new api.Vec3(5000 * Math.sin(a), 5000 - 5000 * Math.cos(a), 400));
}
track.push(new api.Vec3(5000, 9000, 400));
const trackPath = api.Polyline3d.of(track);
const ourBanks = time(() => {
  const result = api.banks(trackPath, { plane: 0, slope: 1.5, width: 3000, segments: 400 });
  if (!result.ok) throw new Error(result.error);
});
report("banks along 20 m of track", ourBanks);
printPeakMemory();
