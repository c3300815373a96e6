// `ParametricTerrain` (kind "terrain_grid"): a rectangular height field in
// the plan, drawn in 3-D as a closed block and in the plan view as a faint
// area with its outline and contour lines. Lengths are model millimetres. The heights live
// in the hidden `heights` parameter; the element keeps the decoded grid with
// a pending flag (changed, written back when the element is written) and a
// fallback flag (the stored data was invalid: the default hill is shown and
// the text is kept as it was).
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement, WriteOptions } from "../../document/elements/plan_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { declare, type KindDescriptor, type ParameterDeclaration, type ParameterHandle } from "../../objects/framework/parameter_declaration";
import type { ParameterView } from "../../objects/framework/parameter_view";
import { ParametricObject } from "../../objects/framework/parametric_object";
import type { LinkPoint, ParametricType, PlanShape, SceneLine } from "../../objects/framework/parametric_type";
import { terrainContours, type ContourLevel } from "./contours";
import { terrainSceneLines } from "./terrain_lines";
import {
  decodeHeights,
  defaultHill,
  encodeHeights,
  heightRange,
  parseResolution,
  resampleGrid,
  resolutionText,
  sampleGrid,
  transposeGrid,
  voidNonPositive,
  type HeightGrid,
} from "./height_grid";
import { buildTerrainMesh, PALETTE_IDS } from "./terrain_mesh";

export const TERRAIN_TYPE = "ParametricTerrain";
export const TERRAIN_KIND = "terrain_grid";
export const MAX_TERRAIN_RESOLUTION = 400;
export const MAX_TERRAIN_SIZE = 20000000;

const GREY = { color: { r: 0.8, g: 0.8, b: 0.8, a: 1 }, metalness: 0, roughness: 1 };
const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };
const AREA: Rgba = { r: 0.45, g: 0.55, b: 0.4, a: 0.12 };

const DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.length("sizeX", "Size X", 50000, { min: 1, max: MAX_TERRAIN_SIZE }),
  declare.length("sizeY", "Size Y", 50000, { min: 1, max: MAX_TERRAIN_SIZE }),
  declare.int("resX", "Cells along X", 64, { min: 1, max: MAX_TERRAIN_RESOLUTION }),
  declare.int("resY", "Cells along Y", 64, { min: 1, max: MAX_TERRAIN_RESOLUTION }),
  declare.choice("storageMode", "Storage", ["grid"], "grid"),
  declare.choice("surfacePalette", "Surface palette", PALETTE_IDS, "none"),
  declare.material("top", "Top", GREY),
  declare.length("paletteBaseHeight", "Palette base height", 0, { min: -10000000, max: 10000000 }),
  declare.length("paletteSpan", "Palette span", 5000, { min: 1, max: 10000000 }),
  declare.material("wall", "Wall", GREY),
  declare.material("bottom", "Bottom", GREY),
  { name: "heights", type: "s", label: "Heights", defaultValue: "" },
  { name: "heightsRes", type: "s", label: "Heights resolution", defaultValue: "" },
  declare.choice("textureOrientation", "Texture orientation", ["standard", "transposed"], "standard"),
  declare.bool("show2dTexture", "Show texture in 2D", true),
  declare.bool("show2dContours", "Show contours in 2D", true),
  declare.length("contourInterval", "Contour interval", 10000, { min: 100, max: 1000000 }),
  declare.length("contourStartHeight", "Contour start height", 0, { min: -10000000, max: 10000000 }),
  { name: "contourColor", type: "color", label: "Contour color", defaultValue: BLACK, role: "linecolor" },
  declare.bool("showOutline", "Show outline", true),
  declare.bool("show3dContours", "Show contours in 3D", false),
  { name: "attribution", type: "text", label: "Attribution", defaultValue: "" },
];

const HIDDEN: ReadonlySet<string> = new Set(["storageMode", "heights", "heightsRes", "textureOrientation"]);

const KINDS: readonly KindDescriptor[] = [{ id: TERRAIN_KIND, label: "Terrain", declarations: DECLARATIONS }];

/** The grid a terrain's parameters describe, and whether it must be written back or is a fallback. */
export interface ObtainedGrid {
  grid: HeightGrid;
  pending: boolean;
  fallback: boolean;
}

/** The grid from the stored parameters alone: decoded, resampled to the current resolution, or the default hill. */
export function obtainGrid(view: ParameterView): ObtainedGrid {
  const resX = view.boundedInt("resX");
  const resY = view.boundedInt("resY");
  const hill = () => defaultHill(view.boundedFloat("sizeX"), view.boundedFloat("sizeY"), resX, resY);
  if (!view.parameters.has("heights")) return { grid: hill(), pending: true, fallback: false };
  const [storedX, storedY] = parseResolution(view.string("heightsRes")) ?? [resX, resY];
  const decoded = decodeHeights(view.string("heights"), storedX, storedY);
  if (typeof decoded === "string") return { grid: hill(), pending: false, fallback: true };
  if (storedX === resX && storedY === resY) return { grid: decoded, pending: false, fallback: false };
  return { grid: resampleGrid(decoded, resX, resY), pending: true, fallback: false };
}

function isParameterShown(name: string, view: ParameterView): boolean {
  if (HIDDEN.has(name)) return false;
  const palette = view.choice("surfacePalette");
  if (name === "top") return palette === "none";
  if (name === "paletteBaseHeight" || name === "paletteSpan") return palette !== "none";
  if (name === "show2dTexture") return palette === "none" && view.material("top").texture !== undefined;
  return true;
}

/** The terrain a view belongs to (its parameter set's owner); none for a free-standing view. */
function terrainOf(view: ParameterView): ParametricTerrain | undefined {
  const owner = view.parameters.parent;
  return owner instanceof ParametricTerrain && owner.parameters === view.parameters ? owner : undefined;
}

function gridOf(view: ParameterView): HeightGrid {
  return terrainOf(view)?.heights() ?? obtainGrid(view).grid;
}

function buildParts(view: ParameterView): TriMesh[] {
  return [
    buildTerrainMesh(gridOf(view), {
      sizeX: view.boundedFloat("sizeX"),
      sizeY: view.boundedFloat("sizeY"),
      palette: view.choice("surfacePalette"),
      paletteBaseHeight: view.float("paletteBaseHeight"),
      paletteSpan: view.boundedFloat("paletteSpan"),
      top: view.material("top"),
      wall: view.material("wall"),
      bottom: view.material("bottom"),
      transposedTexture: view.choice("textureOrientation") === "transposed",
    }),
  ];
}

/** The block's contour lines (kept by the element); the fault text when the interval is bad. */
function contoursOf(view: ParameterView): ContourLevel[] | string {
  return terrainOf(view)?.contours() ?? terrainContours(obtainGrid(view).grid, view.boundedFloat("sizeX"), view.boundedFloat("sizeY"), view.float("contourStartHeight"), view.float("contourInterval"));
}

function planShapes(view: ParameterView): PlanShape[] {
  const color = view.color("contourColor");
  const x = view.boundedFloat("sizeX");
  const y = view.boundedFloat("sizeY");
  // A faint fill marks the block's area, so that a click anywhere on it picks it.
  const area = [{ x: 0, y: 0 }, { x, y: 0 }, { x, y }, { x: 0, y }];
  const shapes: PlanShape[] = [{ points: area, color: AREA }];
  // With palette none, a textured top is laid over the block with the top's texture coordinates.
  const texture = view.material("top").texture;
  if (view.choice("surfacePalette") === "none" && texture !== undefined && view.bool("show2dTexture")) {
    const transposed = view.choice("textureOrientation") === "transposed";
    const uvs = area.map((p): [number, number] => (transposed ? [p.y / y, 1 - p.x / x] : [p.x / x, 1 - p.y / y]));
    shapes.push({ points: area, color: AREA, texture: { id: texture, uvs } });
  }
  if (view.bool("showOutline")) {
    shapes.push({ points: [{ x: 0, y: 0 }, { x, y: 0 }, { x, y }, { x: 0, y }, { x: 0, y: 0 }], color, open: true });
  }
  if (view.bool("show2dContours")) {
    const contours = contoursOf(view);
    if (typeof contours !== "string") for (const level of contours) for (const line of level.lines) shapes.push({ points: line, color, open: true });
  }
  return shapes;
}

function sceneLines(view: ParameterView): SceneLine[] {
  const x = view.boundedFloat("sizeX");
  const y = view.boundedFloat("sizeY");
  const made = view.bool("show3dContours") ? contoursOf(view) : undefined;
  return terrainSceneLines(gridOf(view), x, y, typeof made === "string" ? undefined : made, view.color("contourColor"));
}

const SNAP_POINTS: readonly (readonly [string, number, number])[] = [
  ["mid-bottom", 0.5, 0],
  ["mid-top", 0.5, 1],
  ["mid-left", 0, 0.5],
  ["mid-right", 1, 0.5],
  ["bl", 0, 0],
  ["br", 1, 0],
  ["tl", 0, 1],
  ["tr", 1, 1],
];

function linkPoints(view: ParameterView): LinkPoint[] {
  const x = view.boundedFloat("sizeX");
  const y = view.boundedFloat("sizeY");
  return SNAP_POINTS.map(([name, fx, fy]) => ({ id: `terrain-${name}`, kind: 0, name: `terrain-${name}`, position: new Vec3(fx * x, fy * y, 0), direction: new Vec3(0, 0, -1) }));
}

const atLeastOne = (value: number) => Math.max(1, value);

const HANDLES: readonly ParameterHandle[] = [
  { axisSet: 2, position: (v) => new Vec3(v.float("sizeX"), 0, 0), assignments: (v, p) => void v.setFloat("sizeX", atLeastOne(p.x)), size: true },
  { axisSet: 3, position: (v) => new Vec3(0, v.float("sizeY"), 0), assignments: (v, p) => void v.setFloat("sizeY", atLeastOne(p.y)), size: true },
  {
    axisSet: 0,
    position: (v) => new Vec3(v.float("sizeX"), v.float("sizeY"), 0),
    assignments: (v, p) => {
      v.setFloat("sizeX", atLeastOne(p.x));
      v.setFloat("sizeY", atLeastOne(p.y));
    },
    size: true,
  },
];

/** Exchanges x and y of the element frame: composed with the mirror, the block keeps its place with its grid transposed. */
const SWAP_XY = new Mat4([0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]);

function mirrorFix(view: ParameterView): Mat4 | undefined {
  const terrain = terrainOf(view);
  return terrain === undefined || !terrain.transpose() ? undefined : SWAP_XY;
}

function parameterChanged(view: ParameterView, path: string): void {
  if (path !== "surfacePalette" || view.choice("surfacePalette") === "none" || view.parameters.has("paletteSpan")) return;
  const { low, high } = heightRange(gridOf(view).values);
  view.setFloat("paletteBaseHeight", low);
  view.setFloat("paletteSpan", Math.max(1, high - low));
}

export const TERRAIN: ParametricType = {
  typeName: TERRAIN_TYPE,
  kinds: KINDS,
  solid: true,
  mountMode: "surface",
  planUnits: true,
  buildParts,
  planShapes,
  sceneLines,
  linkPoints,
  handles: () => HANDLES,
  isParameterShown,
  parameterChanged,
  mirrorFix,
};

/** What a grid was obtained from: the stored text (none without a `heights` parameter) and the numbers it depends on. */
interface GridSource {
  heights: string | undefined;
  heightsRes: string;
  numbers: string;
}

interface GridState extends ObtainedGrid {
  source: GridSource | undefined;
}

function sameSource(a: GridSource | undefined, b: GridSource): boolean {
  return a !== undefined && a.heights === b.heights && a.heightsRes === b.heightsRes && a.numbers === b.numbers;
}

export class ParametricTerrain extends ParametricObject {
  private declare state: GridState | undefined;
  private declare contourCache: { key: string; contours: ContourLevel[] | string } | undefined;

  constructor() {
    super(TERRAIN);
    this.kind = TERRAIN_KIND;
  }

  protected override newInstance(): PlanElement {
    return new ParametricTerrain();
  }

  protected override resetState(): void {
    super.resetState();
    this.state = undefined;
    this.contourCache = undefined;
  }

  private sourceOf(view: ParameterView): GridSource {
    return {
      heights: view.parameters.has("heights") ? view.string("heights") : undefined,
      heightsRes: view.string("heightsRes"),
      numbers: `${view.boundedInt("resX")}x${view.boundedInt("resY")}|${view.float("sizeX")}x${view.float("sizeY")}`,
    };
  }

  private obtained(): GridState {
    const view = this.view();
    const state = this.state;
    const resX = view.boundedInt("resX");
    const resY = view.boundedInt("resY");
    if (state?.pending) {
      if (state.grid.resX !== resX || state.grid.resY !== resY) state.grid = resampleGrid(state.grid, resX, resY);
      return state;
    }
    const source = this.sourceOf(view);
    if (sameSource(state?.source, source)) return state!;
    return (this.state = { ...obtainGrid(view), source });
  }

  /** The current height grid. */
  heights(): HeightGrid {
    return this.obtained().grid;
  }

  /** Whether the stored data was missing or invalid and the default hill is shown. */
  showsFallback(): boolean {
    return this.obtained().fallback;
  }

  /** Whether the grid changed and is written back with the element. */
  isPending(): boolean {
    return this.obtained().pending;
  }

  /** Replaces the grid at the current resolution (negatives void every height that is not positive); the element changed. */
  setHeights(values: Float32Array): void {
    const view = this.view();
    const grid: HeightGrid = { resX: view.boundedInt("resX"), resY: view.boundedInt("resY"), values };
    if (values.length !== grid.values.length || values.length !== (grid.resX + 1) * (grid.resY + 1)) throw new Error(`setHeights: ${values.length} values for a ${grid.resX} x ${grid.resY} grid`);
    voidNonPositive(values);
    this.state = { grid, pending: true, fallback: false, source: undefined };
    this.heightsChanged();
  }

  /** Tells the element that its grid's values were changed in place. */
  heightsChanged(): void {
    this.parameterRevision++;
    this.contourCache = undefined;
    this.markModified(true);
  }

  /** The height at (x, y) of the element frame: bilinear, clamped to the grid. */
  heightAt(x: number, y: number): number {
    const grid = this.heights();
    const view = this.view();
    return sampleGrid(grid, (x / view.boundedFloat("sizeX")) * grid.resX, (y / view.boundedFloat("sizeY")) * grid.resY);
  }

  /** The contour lines, kept for the parameter revision they were made for. */
  contours(): ContourLevel[] | string {
    const view = this.view();
    const key = `${this.parameterRevision}`;
    if (this.contourCache?.key === key) return this.contourCache.contours;
    const contours = terrainContours(this.heights(), view.boundedFloat("sizeX"), view.boundedFloat("sizeY"), view.float("contourStartHeight"), view.float("contourInterval"));
    this.contourCache = { key, contours };
    return contours;
  }

  /** Transposes the grid and swaps sizes and resolutions for a mirror; false while the fallback is shown. */
  transpose(): boolean {
    const state = this.obtained();
    if (state.fallback) return false;
    const transposed = transposeGrid(state.grid);
    const p = this.parameters;
    const view = this.view();
    const [sizeX, sizeY, resX, resY] = [view.float("sizeX"), view.float("sizeY"), view.int("resX"), view.int("resY")];
    const orientation = view.choice("textureOrientation") === "standard" ? "transposed" : "standard";
    p.silentSet("sizeX", "f", sizeY);
    p.silentSet("sizeY", "f", sizeX);
    p.silentSet("resX", "i", resY);
    p.silentSet("resY", "i", resX);
    p.silentSet("textureOrientation", "s", orientation);
    this.state = { grid: transposed, pending: true, fallback: false, source: undefined };
    this.heightsChanged();
    return true;
  }

  /** Encodes a pending grid into `heights`, `heightsRes` and `storageMode` (without counting a change). */
  writeBackHeights(): void {
    const state = this.obtained();
    if (!state.pending) return;
    const p = this.parameters;
    p.silentSet("heights", "s", encodeHeights(state.grid));
    p.silentSet("heightsRes", "s", resolutionText(state.grid.resX, state.grid.resY));
    p.silentSet("storageMode", "s", "grid");
    this.state = { ...state, pending: false, source: this.sourceOf(this.view()) };
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    this.writeBackHeights();
    return super.toNode(legacy, options);
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    if (!(source instanceof ParametricTerrain) || source.state === undefined) return;
    const { grid } = source.state;
    this.state = { ...source.state, grid: { resX: grid.resX, resY: grid.resY, values: grid.values.slice() } };
  }
}
