// The terrain endpoints of the web service under "terrain/api/": the
// coverage with the service's limits, the elevation cut-out (a 16-bit
// Terrarium PNG) and the aerial imagery (a JPEG), each described by its
// answer's headers; and the texts the cut-out dialog builds from them.
import { tr } from "../../platform/i18n/page_translator";
import type { HostResponse } from "../../platform/host_interface";
import type { HeightMapImage } from "../../render/textures/png_heightmap";
import { readPicture } from "./heightmap_import";

export const TERRAIN_PATH = "terrain/api/";
/** Answers larger than these are refused before they are read whole. */
const ELEVATION_BYTES_CAP = 16 * 1024 * 1024;
const IMAGERY_BYTES_CAP = 32 * 1024 * 1024;
/** Countries named in the "not covered" message before "and {n} more". */
const COUNTRIES_SHOWN = 6;

export const TEXTS = {
  unreachable: ["terrain-service/unreachable", "The terrain service could not be reached."],
  noTiles: ["terrain-service/no-tiles", "The terrain service has no elevation tiles loaded."],
  secondSource: ["terrain-service/second-source", "The terrain service's second elevation source cannot be reached."],
  largestArea: ["terrain-service/largest-area", "Largest area this server offers: "],
  tooManyPixels: ["terrain-service/too-many-pixels", "Too many pixels; coarsen the sampling. Server limit: "],
  badPng: ["terrain-service/bad-png", "The terrain service sent a PNG that could not be decoded."],
  wrongSize: ["terrain-service/wrong-size", "The terrain service sent a picture of another size than asked for."],
  tooLarge: ["terrain-service/too-large", "The terrain service's answer is too large."],
  imageryFailed: ["terrain-service/imagery-failed", "The elevations arrived; the aerial imagery did not."],
  failed: ["terrain-service/failed", "Fetching the terrain failed."],
  notCovered: ["terrain-service/not-covered", "The terrain service has no elevation data for this area."],
  covered: ["terrain-service/covered", "covered:"],
  more: ["terrain-service/more", "and {0} more"],
} as const satisfies Record<string, readonly [string, string]>;

const text = (entry: readonly [string, string]) => tr(entry[0], entry[1]);

export interface TerrainImagery {
  sourceMetersPerPixel: number;
  maxPixels: number;
  attribution: string;
}

/** What the service offers, from its "coverage" answer. */
export interface TerrainLimits {
  maxExtentMeters: number;
  minMetersPerPixel: number;
  maxOutputPixels: number;
  defaultMetersPerPixel: number;
  sourceMetersPerSample: number | undefined;
  count: number;
  attribution: string;
  countries: readonly string[];
  imagery: TerrainImagery | undefined;
  /** The service's second elevation source answered as unreachable. */
  secondSourceDown: boolean;
}

/** A cut-out: its centre, ground size and rotation (degrees, 0 = north up) and metres per pixel. */
export interface CutoutRequest {
  latitude: number;
  longitude: number;
  width: number;
  depth: number;
  rotation: number;
  resolution: number;
}

export interface ElevationAnswer {
  picture: HeightMapImage;
  minMeters: number | undefined;
  maxMeters: number | undefined;
  voids: number | undefined;
  /** South, west, north, east. */
  bounds: readonly [number, number, number, number] | undefined;
  attribution: string;
}

export interface ImageryAnswer {
  dataUrl: string;
  width: number;
  height: number;
  attribution: string;
}

/** A failure of the terrain service with the text the dialog shows. */
export class TerrainServiceError extends Error {
  constructor(
    message: string,
    /** The service answered that it has no data for the area. */
    readonly notCovered = false,
  ) {
    super(message);
    this.name = "TerrainServiceError";
  }
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

/** A number, or a text that is one; anything else takes the default. */
function numberOr(value: unknown, fallback: number): number {
  const read = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(read) ? read : fallback;
}

const textOf = (value: unknown) => (typeof value === "string" ? value : "");

export function limitsFromCoverage(body: unknown): TerrainLimits {
  const coverage = isRecord(body) ? body : {};
  const limits = isRecord(coverage.limits) ? coverage.limits : {};
  const imagery = isRecord(coverage.imagery) ? coverage.imagery : {};
  const imageryMetres = numberOr(imagery.sourceMetersPerPixel, 0);
  const imageryPixels = numberOr(imagery.maxPixels, 0);
  const sample = numberOr(coverage.sourceMetersPerSample, NaN);
  return {
    maxExtentMeters: numberOr(limits.maxExtentMeters, 20000),
    minMetersPerPixel: numberOr(limits.minMetersPerPixel, 5),
    maxOutputPixels: numberOr(limits.maxOutputPixels, 512),
    defaultMetersPerPixel: numberOr(coverage.defaultMetersPerPixel, 30),
    sourceMetersPerSample: Number.isFinite(sample) ? sample : undefined,
    count: numberOr(coverage.count, 0),
    attribution: textOf(coverage.attribution),
    countries: Array.isArray(coverage.countries) ? coverage.countries.filter((name): name is string => typeof name === "string") : [],
    imagery: imageryMetres > 0 && imageryPixels > 0 ? { sourceMetersPerPixel: imageryMetres, maxPixels: imageryPixels, attribution: textOf(imagery.attribution) } : undefined,
    secondSourceDown: "upstream" in coverage && !(isRecord(coverage.upstream) && coverage.upstream.reachable === true),
  };
}

/** The picture size in pixels the cut-out asks for. */
export function cutoutPixels(request: CutoutRequest): { width: number; height: number } {
  return { width: Math.round(request.width / request.resolution), height: Math.round(request.depth / request.resolution) };
}

/** The imagery's metres per pixel: its source's, or coarser when the area would need more than its most pixels. */
export function imageryResolution(request: CutoutRequest, imagery: TerrainImagery): number {
  return Math.max(imagery.sourceMetersPerPixel, Math.max(request.width, request.depth) / imagery.maxPixels);
}

/** The query of a cut-out; fails on a value that is no finite number. */
export function cutoutQuery(request: CutoutRequest, resolution = request.resolution): string {
  const values: [string, number][] = [
    ["lat", request.latitude],
    ["lon", request.longitude],
    ["width", Math.round(request.width)],
    ["height", Math.round(request.depth)],
    ["rotation", request.rotation],
    ["res", resolution],
  ];
  const bad = values.find(([, value]) => !Number.isFinite(value));
  if (bad !== undefined) throw new TerrainServiceError(`terrain request: ${bad[0]} is no number`);
  return new URLSearchParams(values.map(([name, value]) => [name, String(value)])).toString();
}

/** The message that keeps OK disabled for a cut-out, or none. */
export function cutoutFault(request: CutoutRequest, limits: TerrainLimits): string | undefined {
  if (limits.count <= 0) return limits.secondSourceDown ? text(TEXTS.secondSource) : text(TEXTS.noTiles);
  const extent = Math.max(request.width, request.depth);
  if (extent > limits.maxExtentMeters) return `${text(TEXTS.largestArea)}${formatKm(limits.maxExtentMeters)} km`;
  if (extent / request.resolution > limits.maxOutputPixels) return `${text(TEXTS.tooManyPixels)}${limits.maxOutputPixels}`;
  return undefined;
}

const formatKm = (metres: number) => String(Math.round(metres / 100) / 10);

/** The failure text of an area the service does not cover: the countries it covers, and the second source's state. */
export function notCoveredText(message: string, limits: TerrainLimits): string {
  const named = limits.countries.slice(0, COUNTRIES_SHOWN).join(", ");
  const rest = limits.countries.length - COUNTRIES_SHOWN;
  let result = message;
  if (named !== "") result += ` — ${text(TEXTS.covered)} ${named}${rest > 0 ? ` ${text(TEXTS.more).replace("{0}", String(rest))}` : ""}`;
  if (limits.secondSourceDown) result += ` ${text(TEXTS.secondSource)}`;
  return result;
}

/** The attribution of an answer: the URL-encoded header ("+" as a space) when it decodes, else the plain one. */
export function attributionOf(response: Pick<HostResponse, "headers">): string {
  const encoded = response.headers.get("X-Terrain-Attribution-Encoded");
  if (encoded !== null) {
    try {
      return decodeURIComponent(encoded.replace(/\+/g, " "));
    } catch {
      // Not decodable: the plain header serves.
    }
  }
  return response.headers.get("X-Terrain-Attribution") ?? "";
}

function headerNumber(response: Pick<HostResponse, "headers">, name: string): number | undefined {
  const value = response.headers.get(name);
  const read = value === null || value.trim() === "" ? NaN : Number(value);
  return Number.isFinite(read) ? read : undefined;
}

function boundsOf(response: Pick<HostResponse, "headers">): ElevationAnswer["bounds"] {
  const numbers = (response.headers.get("X-Terrain-Bounds") ?? "").split(/[\s,]+/).filter((part) => part !== "").map(Number);
  return numbers.length === 4 && numbers.every(Number.isFinite) ? [numbers[0]!, numbers[1]!, numbers[2]!, numbers[3]!] : undefined;
}

/** The body's bytes, refused above the cap (from the announced length first). */
async function cappedBytes(response: HostResponse, cap: number): Promise<Uint8Array> {
  const announced = Number(response.headers.get("Content-Length") ?? NaN);
  if (announced > cap) throw new TerrainServiceError(text(TEXTS.tooLarge));
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (bytes.length > cap) throw new TerrainServiceError(text(TEXTS.tooLarge));
  return bytes;
}

/** The service's own failure text (a JSON `error` or `message`, or a short plain body), else the general one. */
async function failureOf(response: HostResponse): Promise<TerrainServiceError> {
  const body = await response.text().catch(() => "");
  let message = "";
  try {
    const parsed: unknown = JSON.parse(body);
    if (isRecord(parsed)) message = textOf(parsed.error) || textOf(parsed.message);
  } catch {
    if (body.length <= 200 && !body.includes("<")) message = body.trim();
  }
  if (response.status === 404) return new TerrainServiceError(message || text(TEXTS.notCovered), true);
  return new TerrainServiceError(message || text(TEXTS.failed));
}

function base64Of(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(binary);
}

/** The web-service client's GET, as the terrain service uses it. */
export interface ServiceGet {
  get(path: string, signal?: AbortSignal): Promise<HostResponse>;
}

export class TerrainService {
  constructor(private readonly client: ServiceGet) {}

  async limits(signal?: AbortSignal): Promise<TerrainLimits> {
    const response = await this.client.get(`${TERRAIN_PATH}coverage`, signal).catch(() => {
      throw new TerrainServiceError(text(TEXTS.unreachable));
    });
    if (!response.ok) throw new TerrainServiceError(text(TEXTS.unreachable));
    return limitsFromCoverage(await response.json().catch(() => null));
  }

  /** The cut-out's heights as a picture, with what the headers say of it; its size must be the one asked for. */
  async elevation(request: CutoutRequest, signal?: AbortSignal): Promise<ElevationAnswer> {
    const response = await this.client.get(`${TERRAIN_PATH}heightmap.png?${cutoutQuery(request)}`, signal);
    if (!response.ok) throw await failureOf(response);
    const picture = readPicture(await cappedBytes(response, ELEVATION_BYTES_CAP));
    if (typeof picture === "string") throw new TerrainServiceError(text(TEXTS.badPng));
    const asked = cutoutPixels(request);
    if (Math.abs(picture.width - asked.width) > 1 || Math.abs(picture.height - asked.height) > 1) throw new TerrainServiceError(text(TEXTS.wrongSize));
    return {
      picture,
      minMeters: headerNumber(response, "X-Terrain-Min-Meters"),
      maxMeters: headerNumber(response, "X-Terrain-Max-Meters"),
      voids: headerNumber(response, "X-Terrain-Voids"),
      bounds: boundsOf(response),
      attribution: attributionOf(response),
    };
  }

  /** The aerial imagery of the cut-out as a JPEG data address. */
  async surface(request: CutoutRequest, imagery: TerrainImagery, signal?: AbortSignal): Promise<ImageryAnswer> {
    const response = await this.client.get(`${TERRAIN_PATH}surface.jpg?${cutoutQuery(request, imageryResolution(request, imagery))}`, signal);
    if (!response.ok) throw await failureOf(response);
    const bytes = await cappedBytes(response, IMAGERY_BYTES_CAP);
    if (bytes[0] !== 0xff || bytes[1] !== 0xd8) throw new TerrainServiceError(text(TEXTS.imageryFailed));
    return {
      dataUrl: `data:image/jpeg;base64,${base64Of(bytes)}`,
      width: headerNumber(response, "X-Terrain-Width") ?? 0,
      height: headerNumber(response, "X-Terrain-Height") ?? 0,
      attribution: attributionOf(response),
    };
  }
}

const rangeText = (from: number, to: number, positive: string, negative: string) => {
  const a = from.toFixed(3);
  const b = to.toFixed(3);
  if (from < 0 && to > 0) return `${a}…${b}°`;
  const letter = Math.max(from, to) <= 0 && Math.min(from, to) < 0 ? negative : positive;
  return `${Math.abs(from).toFixed(3)}…${Math.abs(to).toFixed(3)}° ${letter}`;
};

/** The block's attribution: the bounds, the elevation source and the imagery source, a line each. */
export function attributionText(elevation: ElevationAnswer, imagery: ImageryAnswer | undefined): string {
  const lines: string[] = [];
  if (elevation.bounds !== undefined) {
    const [south, west, north, east] = elevation.bounds;
    lines.push(`${rangeText(south, north, "N", "S")}, ${rangeText(west, east, "E", "W")}`);
  }
  if (elevation.attribution !== "") lines.push(elevation.attribution);
  if (imagery !== undefined && imagery.attribution !== "") lines.push(imagery.attribution);
  return lines.join("\n");
}

/** The id of the imagery's picture: latitude and longitude (5 decimals), the size in metres and the rotation (1 decimal). */
export function surfacePictureId(request: CutoutRequest): string {
  return ["terrain-surface", request.latitude.toFixed(5), request.longitude.toFixed(5), `${Math.round(request.width)}x${Math.round(request.depth)}`, request.rotation.toFixed(1)].join("-");
}

/** The import dialog's line for a fetched cut-out: ground size in km, picture size and height range, imagery size. */
export function cutoutInfoLine(request: CutoutRequest, elevation: ElevationAnswer, imagery: ImageryAnswer | undefined): string {
  const km = (metres: number) => (metres / 1000).toFixed(1);
  const parts = [`${elevation.picture.width} × ${elevation.picture.height} px`];
  if (elevation.minMeters !== undefined && elevation.maxMeters !== undefined) parts.push(`${Math.round(elevation.minMeters)}…${Math.round(elevation.maxMeters)} m`);
  if (imagery !== undefined) parts.push(`${imagery.width} × ${imagery.height} px`);
  return `${km(request.width)} × ${km(request.depth)} km (${parts.join(", ")})`;
}
