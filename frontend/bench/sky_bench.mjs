// Sky benchmark: one sky rebuild (the sun with its eclipse fraction, the
// moon with its phase and view, the five naked-eye planets with their
// magnitudes, and all 5044 catalogue stars) at a new clock time, against
// astronomy-engine placing the same bodies (the sun, moon and planets by
// `Equator` and `Horizon`, the stars by one J2000-to-horizon rotation each
// time). Median and p95 over 200 rebuilds at times one minute apart; goal
// under 5 ms. Peak memory is printed.
// Usage: node bench/sky_bench.mjs
import { readFileSync } from "node:fs";
import { join } from "node:path";
import * as Engine from "astronomy-engine";
import { importEntry, printPeakMemory, root } from "./bench_support.mjs";

const entry = `
import { SkyAstronomy } from "./sim/sky/sky_astronomy";
import { StarCatalogue, decodeStarCatalogue } from "./sim/sky/star_catalogue";
export async function makeSky(text) {
  const catalogue = new StarCatalogue(async () => text, () => undefined);
  await catalogue.load();
  return { sky: new SkyAstronomy(catalogue), stars: decodeStarCatalogue(text) };
}
`;

const RUNS = 200;
const START = Date.UTC(2025, 11, 24, 22, 0);
const [LAT, LON] = [47.37, 8.63];

function stats(times) {
  const sorted = [...times].sort((a, b) => a - b);
  return { p50: sorted[Math.floor(sorted.length / 2)], p95: sorted[Math.floor(sorted.length * 0.95)] };
}

function measure(rebuild) {
  for (let i = 0; i < 100; i++) rebuild(START - (i + 1) * 60_000);
  const times = [];
  for (let i = 0; i < RUNS; i++) {
    const t0 = performance.now();
    rebuild(START + i * 60_000);
    times.push(performance.now() - t0);
  }
  return stats(times);
}

const { makeSky } = await importEntry(entry, "sky-bench");
const text = readFileSync(join(root, "assets", "stars.txt"), "utf8");
const { sky, stars } = await makeSky(text);

const ours = measure((time) => {
  sky.sun(time, LAT, LON);
  sky.solarEclipse(time, LAT, LON);
  sky.moon(time, LAT, LON);
  sky.moonView(time, LAT, LON);
  sky.planets(time, LAT, LON);
  sky.stars(time, LAT, LON);
});

const observer = new Engine.Observer(LAT, LON, 0);
const PLANETS = [Engine.Body.Mercury, Engine.Body.Venus, Engine.Body.Mars, Engine.Body.Jupiter, Engine.Body.Saturn];
const units = stars.map((s) => {
  const ra = (s.rightAscension * Math.PI) / 180;
  const dec = (s.declination * Math.PI) / 180;
  return [Math.cos(dec) * Math.cos(ra), Math.cos(dec) * Math.sin(ra), Math.sin(dec)];
});
const engine = measure((timeMs) => {
  const time = Engine.MakeTime(new Date(timeMs));
  for (const body of [Engine.Body.Sun, Engine.Body.Moon, ...PLANETS]) {
    const equator = Engine.Equator(body, time, observer, true, true);
    Engine.Horizon(time, observer, equator.ra, equator.dec);
    if (body !== Engine.Body.Sun) Engine.Illumination(body, time);
  }
  const rotation = Engine.Rotation_EQJ_HOR(time, observer);
  for (const [x, y, z] of units) Engine.HorizonFromVector(Engine.RotateVector(rotation, new Engine.Vector(x, y, z, time)), undefined);
});

const ms = (v) => v.toFixed(3);
console.log(`sky rebuild (sun, eclipse, moon, 5 planets, ${stars.length} stars): p50 ${ms(ours.p50)} ms, p95 ${ms(ours.p95)} ms (goal < 5 ms)`);
console.log(`astronomy-engine, same bodies: p50 ${ms(engine.p50)} ms, p95 ${ms(engine.p95)} ms; ratio ours/engine ${(ours.p50 / engine.p50).toFixed(2)}`);
printPeakMemory();
