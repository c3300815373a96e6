// The terrain endpoints of the service stand-in, under "terrain/api/": the
// coverage with its limits, 16-bit Terrarium heightmaps computed for the asked
// size (a hill over a valley floor), and a fixed aerial JPEG. A cut-out whose
// centre lies outside the box answers 404. Switches in `state.terrain` give
// no tiles, an unreachable second source, a broken or wrong-size PNG, no
// imagery and a slow answer.
import { readFileSync } from "node:fs";
import { deflateSync } from "node:zlib";

const SURFACE_JPEG = readFileSync(new URL("./terrain_surface.jpg", import.meta.url));

export function terrainFixture() {
  return {
    tiles: 12,
    secondSourceDown: false,
    /** "ok", "broken" or "wrong-size". */
    png: "ok",
    imagery: true,
    imageryFails: false,
    delayMs: 0,
    /** The covered box: south, west, north, east. */
    box: [45.8, 5.9, 47.8, 10.5],
    countries: ["Switzerland", "Liechtenstein", "Austria", "Germany", "France", "Italy", "Slovenia", "Monaco"],
  };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, "latin1");
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

/** A 16-bit RGB PNG of Terrarium heights: `metres(x, y)` per pixel, row 0 at the top. */
export function terrariumPng(width, height, metres) {
  const rows = Buffer.alloc((width * 6 + 1) * height);
  for (let y = 0; y < height; y++) {
    const row = y * (width * 6 + 1);
    for (let x = 0; x < width; x++) {
      const value = metres(x, y) + 32768;
      const r = Math.floor(value / 256);
      const g = Math.floor(value) % 256;
      const b = Math.floor((value - Math.floor(value)) * 256);
      // 16-bit samples: the 8-bit value in the high byte.
      rows.writeUInt16BE(r << 8, row + 1 + x * 6);
      rows.writeUInt16BE(g << 8, row + 3 + x * 6);
      rows.writeUInt16BE(b << 8, row + 5 + x * 6);
    }
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([16, 2, 0, 0, 0], 8);
  return Buffer.concat([Buffer.from([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

/** A hill of 900 m over a floor at 400 m, centred in the picture. */
const hill = (width, height) => (x, y) => {
  const dx = (x - (width - 1) / 2) / Math.max(1, width / 4);
  const dy = (y - (height - 1) / 2) / Math.max(1, height / 4);
  return 400 + 900 * Math.exp(-(dx * dx + dy * dy));
};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Answers a "terrain/api/…" route, or null for any other. */
export async function terrainRoute(terrain, route, url, json) {
  if (!route.startsWith("terrain/api/")) return null;
  const endpoint = route.slice("terrain/api/".length);
  if (terrain.delayMs > 0) await sleep(terrain.delayMs);
  const attribution = { "x-terrain-attribution": "Elevation: stand-in", "x-terrain-attribution-encoded": encodeURIComponent("Elevation: stand-in (CC BY 4.0)").replace(/%20/g, "+") };
  if (endpoint === "coverage") {
    return json(200, {
      count: terrain.tiles,
      limits: { maxExtentMeters: 20000, minMetersPerPixel: 5, maxOutputPixels: 512 },
      defaultMetersPerPixel: 30,
      sourceMetersPerSample: 25,
      attribution: "Elevation: stand-in",
      countries: terrain.countries,
      ...(terrain.imagery ? { imagery: { sourceMetersPerPixel: 2, maxPixels: 1024, attribution: "Imagery: stand-in" } } : {}),
      ...(terrain.secondSourceDown ? { upstream: { reachable: false } } : {}),
    });
  }
  const read = (name) => Number(url.searchParams.get(name));
  const [lat, lon, width, depth, res] = ["lat", "lon", "width", "height", "res"].map(read);
  if (![lat, lon, width, depth, res].every(Number.isFinite) || res <= 0) return json(400, { error: "bad query" });
  const [south, west, north, east] = terrain.box;
  if (lat < south || lat > north || lon < west || lon > east) return json(404, { error: "This area is not covered" });
  const pixelsX = Math.round(width / res);
  const pixelsY = Math.round(depth / res);
  const halfLat = depth / 2 / 111_320;
  const halfLon = width / 2 / (111_320 * Math.cos((lat * Math.PI) / 180));
  const bounds = [lat - halfLat, lon - halfLon, lat + halfLat, lon + halfLon].map((v) => v.toFixed(5)).join(",");
  if (endpoint === "heightmap.png") {
    if (terrain.png === "broken") return { status: 200, body: Buffer.from("not a png at all, just text"), headers: { "content-type": "image/png" } };
    const [w, h] = terrain.png === "wrong-size" ? [pixelsX + 7, pixelsY + 7] : [pixelsX, pixelsY];
    return {
      status: 200,
      body: terrariumPng(w, h, hill(w, h)),
      headers: { "content-type": "image/png", "x-terrain-min-meters": "400", "x-terrain-max-meters": "1300", "x-terrain-voids": "0", "x-terrain-bounds": bounds, ...attribution },
    };
  }
  if (endpoint === "surface.jpg") {
    if (!terrain.imagery || terrain.imageryFails) return json(503, { error: "imagery unavailable" });
    return {
      status: 200,
      body: SURFACE_JPEG,
      headers: { "content-type": "image/jpeg", "x-terrain-width": String(pixelsX), "x-terrain-height": String(pixelsY), "x-terrain-attribution": "Imagery: stand-in" },
    };
  }
  return json(404, { error: "no such terrain endpoint" });
}
