// The cache of placed-piece drawings. A drawing is built in the piece's own
// frame and kept under a key of everything it depends on — module, rail,
// setting, plan scale, profile version, height profiles, markings and every
// display choice — so that pieces of the same rail drawn the same way share
// one drawing, and a piece that only moved is never redrawn.
import { formatCantProfiles, formatHeightProfiles } from "../placed/height_profile";
import type { RefExt } from "../placed/ref_ext";
import type { Mat4 } from "../../platform/core/mat4";
import { RenderGroup } from "../../render/scene/render_object";
import { HIDE_MARKINGS, TRACK_BODY_3D } from "./display_bits";

export interface DrawingChoices {
  bits: number;
  planScale: number;
  /** Changes whenever the module's profile or rails change (the module's change counter). */
  profileVersion?: number;
  /** Anything else the drawing depends on (fill colour, minimum radius, ...), as text. */
  extra?: string;
}

function colorKey(color: { r: number; g: number; b: number; a: number } | undefined): string {
  return color === undefined ? "-" : `${color.r},${color.g},${color.b},${color.a}`;
}

/** Everything a piece's drawing depends on, except its pose; `railSerial` numbers reshaped rail objects. */
export function drawingKey(piece: RefExt, choices: DrawingChoices, railSerial: (rail: object) => number): string {
  const rail = piece.modifiedRail;
  return [
    piece.moduleName,
    piece.railName,
    // A reshaped piece carries its own geometry: the key follows that rail object and its changes.
    rail === undefined ? "" : `modified:${railSerial(rail)}:${rail.changeCount}`,
    piece.settingName ?? "",
    choices.planScale,
    choices.profileVersion ?? 0,
    `${formatHeightProfiles(piece.heights)}|${formatCantProfiles(piece.cants)}`,
    choices.bits & HIDE_MARKINGS ? "no-markings" : "markings",
    choices.bits & TRACK_BODY_3D ? "3d" : "2d",
    choices.bits,
    colorKey(piece.beddingColor),
    colorKey(piece.sleeperColor),
    colorKey(piece.lineColor),
    piece.lineWidth,
    piece.lineStyle,
    [...piece.connections].filter(([, to]) => to !== undefined).map(([name]) => name).sort().join(","),
    piece.minRadius ?? "",
    piece.turntable() === undefined ? "" : piece.bridgeAngleNow(),
    choices.extra ?? "",
  ].join("\u0001");
}

export class TrackDrawingCache {
  private readonly entries = new Map<string, RenderGroup>();
  /** A number per reshaped rail object, so that two rails with equal change counts never share a key. */
  private readonly railSerials = new WeakMap<object, number>();
  private nextSerial = 1;
  /** Drawings built and drawings reused (diagnostics and tests). */
  builds = 0;
  reuses = 0;

  constructor(private readonly capacity = 2000) {}

  /** The piece's drawing in its own frame, built only when its key is new. */
  local(piece: RefExt, choices: DrawingChoices, build: () => RenderGroup): RenderGroup {
    const key = drawingKey(piece, choices, (rail) => this.railSerial(rail));
    const known = this.entries.get(key);
    if (known !== undefined) {
      this.reuses++;
      this.entries.delete(key);
      this.entries.set(key, known);
      return known;
    }
    this.builds++;
    const drawing = build();
    this.entries.set(key, drawing);
    if (this.entries.size > this.capacity) this.entries.delete(this.entries.keys().next().value!);
    return drawing;
  }

  /** A world-space copy of the cached drawing for the piece's frame. */
  world(piece: RefExt, choices: DrawingChoices, frame: Mat4, build: () => RenderGroup): RenderGroup {
    const local = this.local(piece, choices, build);
    return new RenderGroup(local.meshes().map((mesh) => mesh.transformed(frame)));
  }

  private railSerial(rail: object): number {
    let serial = this.railSerials.get(rail);
    if (serial === undefined) this.railSerials.set(rail, (serial = this.nextSerial++));
    return serial;
  }

  /** The name pictures drawn so far (they depend only on text and colour). */
  readonly namePictures = new Set<string>();

  clear(): void {
    this.entries.clear();
    this.namePictures.clear();
  }

  get size(): number {
    return this.entries.size;
  }
}
