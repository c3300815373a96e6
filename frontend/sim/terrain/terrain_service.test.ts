import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { startStandIn } from "../../testing/service_stand_in.mjs";
import { terrainFixture } from "../../testing/terrain_stand_in.mjs";
import { ServerClient } from "../../platform/server/server_client";
import type { HostResponse } from "../../platform/host_interface";
import { encodePng } from "../../render/testing/png";
import { pastedPlace } from "./cutout_dialog";
import { readPicture } from "./heightmap_import";
import {
  attributionOf,
  attributionText,
  cutoutFault,
  cutoutQuery,
  limitsFromCoverage,
  notCoveredText,
  surfacePictureId,
  TerrainService,
  TerrainServiceError,
  type CutoutRequest,
  type ElevationAnswer,
} from "./terrain_service";

const headers = (values: Record<string, string>): Pick<HostResponse, "headers"> => ({ headers: { get: (name: string) => values[name] ?? null } });

describe("the terrain service's limits", () => {
  it.each([
    ["an empty answer takes every default", {}, { maxExtentMeters: 20000, minMetersPerPixel: 5, maxOutputPixels: 512, defaultMetersPerPixel: 30, count: 0, imagery: undefined, secondSourceDown: false }],
    [
      "non-numeric values take the defaults, numeric texts count",
      { limits: { maxExtentMeters: "lots", minMetersPerPixel: "10", maxOutputPixels: null }, defaultMetersPerPixel: [], count: "3" },
      { maxExtentMeters: 20000, minMetersPerPixel: 10, maxOutputPixels: 512, defaultMetersPerPixel: 30, count: 3, imagery: undefined, secondSourceDown: false },
    ],
    [
      "imagery only when both its numbers are above 0; an upstream not reachable",
      { count: 2, imagery: { sourceMetersPerPixel: 2, maxPixels: 0 }, upstream: {} },
      { maxExtentMeters: 20000, minMetersPerPixel: 5, maxOutputPixels: 512, defaultMetersPerPixel: 30, count: 2, imagery: undefined, secondSourceDown: true },
    ],
    [
      "an upstream that says it is reachable",
      { count: 2, imagery: { sourceMetersPerPixel: 2, maxPixels: 800, attribution: "Air" }, upstream: { reachable: true } },
      { maxExtentMeters: 20000, minMetersPerPixel: 5, maxOutputPixels: 512, defaultMetersPerPixel: 30, count: 2, imagery: { sourceMetersPerPixel: 2, maxPixels: 800, attribution: "Air" }, secondSourceDown: false },
    ],
  ])("%s", (_, body, expected) => {
    expect(limitsFromCoverage(body)).toMatchObject(expected);
  });

  const request: CutoutRequest = { latitude: 46.9, longitude: 7.4, width: 1000, depth: 800, rotation: 0, resolution: 5 };
  it.each([
    ["no tiles", { count: 0 }, request, "The terrain service has no elevation tiles loaded."],
    ["no tiles, the second source down", { count: 0, upstream: { reachable: false } }, request, "The terrain service's second elevation source cannot be reached."],
    ["larger than the service offers", { count: 1, limits: { maxExtentMeters: 900 } }, request, "Largest area this server offers: 0.9 km"],
    ["too many pixels", { count: 1, limits: { maxOutputPixels: 150 } }, request, "Too many pixels; coarsen the sampling. Server limit: 150"],
    ["within every limit", { count: 1 }, request, undefined],
  ])("the live check: %s", (_, body, asked, message) => {
    expect(cutoutFault(asked, limitsFromCoverage(body))).toBe(message);
  });
});

describe("the cut-out's texts", () => {
  const elevation = (bounds: ElevationAnswer["bounds"], attribution = "Elevation: source"): ElevationAnswer => ({
    picture: { width: 1, height: 1, channels: 3, bitDepth: 8, maxValue: 255, samples: new Uint8Array(3) },
    minMeters: 0,
    maxMeters: 1,
    voids: 0,
    bounds,
    attribution,
  });
  it.each([
    ["north and east", [46.9, 7.4, 47.1, 7.6], "46.900…47.100° N, 7.400…7.600° E\nElevation: source\nImagery: air"],
    ["south and west", [-34.1, -58.6, -33.9, -58.3], "34.100…33.900° S, 58.600…58.300° W\nElevation: source\nImagery: air"],
    ["across the equator and the prime meridian, signed", [-0.5, -0.25, 0.5, 0.75], "-0.500…0.500°, -0.250…0.750°\nElevation: source\nImagery: air"],
  ] as const)("the attribution names the bounds %s, then the sources", (_, bounds, expected) => {
    expect(attributionText(elevation(bounds), { dataUrl: "", width: 1, height: 1, attribution: "Imagery: air" })).toBe(expected);
  });

  it("names the imagery's picture by place, size and rotation", () => {
    expect(surfacePictureId({ latitude: 47.37, longitude: -8.63, width: 2500.4, depth: 1200, rotation: 12.25, resolution: 5 })).toBe("terrain-surface-47.37000--8.63000-2500x1200-12.3");
  });

  it("prefers the URL-encoded attribution when it decodes", () => {
    expect(attributionOf(headers({ "X-Terrain-Attribution": "plain", "X-Terrain-Attribution-Encoded": "Data+%C2%A9+source" }))).toBe("Data © source");
    expect(attributionOf(headers({ "X-Terrain-Attribution": "plain", "X-Terrain-Attribution-Encoded": "%E0%A4%A" }))).toBe("plain");
  });

  it.each([
    ["47.37 N, 8.63 E", { latitude: 47.37, longitude: 8.63 }],
    ["47.37 O 8.63", "“O” is ambiguous (Ost or Ouest) — use E or W instead."],
    ["somewhere nice", "Could not read coordinates from that."],
  ])("pasted coordinates %s", (text, expected) => {
    expect(pastedPlace(text)).toEqual(expected);
  });
});

describe("bad answers and requests", () => {
  const request: CutoutRequest = { latitude: 46.95, longitude: 7.45, width: 1000, depth: 500, rotation: -12.5, resolution: 10 };
  /** A service whose every answer is the response; `read` counts the bodies read. */
  const answering = (values: Record<string, string>, body: Uint8Array) => {
    const read = { bodies: 0 };
    const response: HostResponse = {
      ok: true,
      status: 200,
      ...headers(values),
      json: async () => ({}),
      text: async () => "",
      arrayBuffer: async () => {
        read.bodies++;
        return body.slice().buffer;
      },
    };
    return { service: new TerrainService({ get: async () => response }), read };
  };

  it("a picture wider than 8192 is refused from its header; 8192 is read", () => {
    const picture = (width: number) => encodePng({ width, height: 1, data: new Uint8Array(width * 4).fill(200) });
    expect(typeof readPicture(picture(8192))).toBe("object");
    expect(readPicture(picture(8193))).toBe("Failed to load height map image.");
  });

  it("an answer announced above the cap is refused before its body is read; one larger than announced after", async () => {
    const announced = answering({ "Content-Length": String(64 * 1024 * 1024) }, new Uint8Array(8));
    await expect(announced.service.elevation(request)).rejects.toThrow("The terrain service's answer is too large.");
    expect(announced.read.bodies).toBe(0);
    const unannounced = answering({}, new Uint8Array(40 * 1024 * 1024));
    await expect(unannounced.service.surface(request, { sourceMetersPerPixel: 2, maxPixels: 1024, attribution: "" })).rejects.toThrow("The terrain service's answer is too large.");
  });

  it("the query carries rounded sizes and URL-encoded numbers; a value that is no finite number is refused", () => {
    expect(cutoutQuery({ ...request, width: 1000.4 })).toBe("lat=46.95&lon=7.45&width=1000&height=500&rotation=-12.5&res=10");
    expect(() => cutoutQuery({ ...request, latitude: NaN })).toThrow("terrain request: lat is no number");
    expect(() => cutoutQuery({ ...request, resolution: Infinity })).toThrow("terrain request: res is no number");
  });
});

describe("the terrain service against the stand-in", () => {
  let standIn: Awaited<ReturnType<typeof startStandIn>>;
  let service: TerrainService;
  beforeAll(async () => {
    standIn = await startStandIn({ seed: false });
    const client = new ServerClient(standIn.url, { fetch: (url, init) => fetch(url, init as RequestInit) });
    service = new TerrainService(client);
  });
  afterAll(() => standIn.close());
  const inside: CutoutRequest = { latitude: 46.95, longitude: 7.45, width: 3000, depth: 1500, rotation: 0, resolution: 30 };

  it("reads the limits, the heightmap with its headers and the imagery", async () => {
    standIn.state.terrain = terrainFixture();
    const limits = await service.limits();
    expect([limits.count, limits.imagery?.maxPixels, limits.sourceMetersPerSample]).toEqual([12, 1024, 25]);
    const elevation = await service.elevation(inside);
    const { picture } = elevation;
    expect([picture.width, picture.height, elevation.minMeters, elevation.maxMeters, elevation.attribution, elevation.bounds?.length]).toEqual([100, 50, 400, 1300, "Elevation: stand-in (CC BY 4.0)", 4]);
    // The hill's top near the middle, in Terrarium's 16-bit samples.
    const at = (x: number, y: number) => {
      const i = (y * picture.width + x) * 3;
      const [r, g, b] = [picture.samples[i]! >> 8, picture.samples[i + 1]! >> 8, picture.samples[i + 2]! >> 8];
      return r * 256 + g + b / 256 - 32768;
    };
    expect(at(50, 25)).toBeGreaterThan(1250);
    expect(at(0, 0)).toBeLessThan(450);
    const imagery = await service.surface(inside, limits.imagery!);
    expect([imagery.dataUrl.startsWith("data:image/jpeg;base64,/9j/"), imagery.width, imagery.height]).toEqual([true, 1024, 512]);
    expect((standIn.state.log as string[]).filter((line) => line.includes("terrain"))).toEqual(["GET /quarn/terrain/api/coverage", "GET /quarn/terrain/api/heightmap.png", "GET /quarn/terrain/api/surface.jpg"]);
  });

  it.each([
    ["an area outside the box is not covered, with the covered countries", { box: [0, 0, 1, 1] }, "This area is not covered — covered: Switzerland, Liechtenstein, Austria, Germany, France, Italy and 2 more"],
    ["a broken PNG", { png: "broken" }, "The terrain service sent a PNG that could not be decoded."],
    ["a PNG of another size", { png: "wrong-size" }, "The terrain service sent a picture of another size than asked for."],
  ])("fails soundly: %s", async (_, switches, message) => {
    standIn.state.terrain = { ...terrainFixture(), ...switches };
    const limits = await service.limits();
    const failure = await service.elevation(inside).then(
      () => undefined,
      (error: unknown) => error,
    );
    expect(failure).toBeInstanceOf(TerrainServiceError);
    const error = failure as TerrainServiceError;
    expect(error.notCovered ? notCoveredText(error.message, limits) : error.message).toBe(message);
  });

  it("a cancelled fetch rejects at once; an unreachable service fails its limits", async () => {
    standIn.state.terrain = { ...terrainFixture(), delayMs: 5000 };
    const cancel = new AbortController();
    const pending = service.elevation(inside, cancel.signal);
    cancel.abort();
    await expect(pending).rejects.toThrow("the service was not reached");
    const nowhere = new TerrainService(new ServerClient("http://127.0.0.1:9/quarn/", { fetch: (url, init) => fetch(url, init as RequestInit) }));
    await expect(nowhere.limits()).rejects.toThrow("The terrain service could not be reached.");
    standIn.state.terrain = terrainFixture();
  });
});
