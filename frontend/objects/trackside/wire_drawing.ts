// The drawing of the overhead wires as lines, by the pole that recorded each
// span: the contact wire between the two poles' wire points; for "catenary"
// also the messenger between their messenger points, sagging in p pieces by
// q × 4v(1 − v), with a dropper from each inner messenger point down to the
// contact wire. A pole's wire point, in its frame, is (`anchorDistance` + its
// stagger, 0, `wireHeight` + `verticalOffset`); its messenger point is
// `systemHeight` higher. A `WireDrawingCache` keeps each pole's points while
// its parameters, world frame, plan scale and stagger stand (kept by the
// pole's id: a copy of the pole, as an undo puts in its place, with the same
// wire parameters and frame keeps them too), and each span's lines, drawn
// into a mesh of their own, while both its poles' points stand, so that after
// one edit only what changed is worked out again and the drawing is the kept
// span meshes copied one after the other (the last drawing itself when they
// are the same meshes in the same order).
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { LINES, RenderMesh } from "../../render/scene/render_mesh";
import { linePath } from "../../editor/core/drawing_helpers";
import type { ParametricElement } from "../../document/elements/parametric_element";
import { poleWiresOf, type PoleWires } from "./pole";
import { TracksideObject } from "./trackside_object";
import { staggerSign, type WireNetwork } from "./wire_network";

export const WIRE_COLOR: Rgba = { r: 0.22, g: 0.16, b: 0.12, a: 1 };
/** A prototype span of this length is drawn in one piece of messenger per 9 m. */
const PIECE_LENGTH = 9000;
const MIN_PIECES = 2;
const MAX_PIECES = 16;

export interface PoleWirePoints {
  wires: PoleWires;
  /** World, plan millimetres. */
  contact: Vec3;
  messenger: Vec3;
}

/** A pole's wire and messenger points in the world with the stagger the network gives it; none for other elements. */
export function wirePoints(pole: ParametricElement, network: WireNetwork): PoleWirePoints | undefined {
  if (!(pole instanceof TracksideObject)) return undefined;
  const wires = poleWiresOf(pole);
  const world = pole.worldTransform(true).multiply(pole.toPlan());
  const x = wires.anchorDistance + wires.stagger * staggerSign(network, pole.id);
  // The wires hang from the boom, which rises with the pole by its vertical offset.
  const z = wires.wireHeight + wires.verticalOffset;
  return { wires, contact: world.applyToPoint(new Vec3(x, 0, z)), messenger: world.applyToPoint(new Vec3(x, 0, z + wires.systemHeight)) };
}

/** The pieces of messenger for a span of plan length `distance`. */
export function messengerPieces(distance: number, planScale: number): number {
  return Math.min(MAX_PIECES, Math.max(MIN_PIECES, Math.round((distance * planScale) / PIECE_LENGTH)));
}

interface KeptPoints {
  element: ParametricElement;
  /** The drawing that last asked for them. */
  drawing: number;
  parameterRevision: number;
  planScale: number;
  sign: 1 | -1;
  /** The pose's parts of a pole standing on its own, whose world frame they alone make. */
  parts: readonly Vec3[] | undefined;
  world: Float64Array;
  points: PoleWirePoints | undefined;
}

/** The same vector, or one alike to the last bit (a zero's sign counts). */
function sameVector(a: Vec3, b: Vec3): boolean {
  return a === b || (Object.is(a.x, b.x) && Object.is(a.y, b.y) && Object.is(a.z, b.z));
}

function sameValues(a: Float64Array, b: Float64Array): boolean {
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

function sameWires(a: PoleWires, b: PoleWires): boolean {
  return (
    a.system === b.system &&
    a.anchorDistance === b.anchorDistance &&
    a.wireHeight === b.wireHeight &&
    a.systemHeight === b.systemHeight &&
    a.stagger === b.stagger &&
    a.verticalOffset === b.verticalOffset
  );
}

/** The poles' wire points and the spans' lines of the last drawing, for the next. */
export class WireDrawingCache {
  private readonly poles = new Map<string, KeptPoints>();
  private drawing = 0;
  private readonly spans = new WeakMap<PoleWirePoints, WeakMap<PoleWirePoints, { planScale: number; mesh: RenderMesh }>>();
  private lastParts: readonly RenderMesh[] = [];
  private lastMesh: RenderMesh | undefined;

  /** The span meshes copied one after the other; the last drawing again when it was made of the same ones. */
  joined(parts: readonly RenderMesh[]): RenderMesh {
    const last = this.lastParts;
    if (this.lastMesh !== undefined && last.length === parts.length && parts.every((part, i) => part === last[i])) return this.lastMesh;
    const mesh = new RenderMesh(LINES);
    for (const part of parts) mesh.append(part);
    this.lastParts = parts;
    this.lastMesh = mesh;
    return mesh;
  }

  pointsOf(pole: ParametricElement, network: WireNetwork): PoleWirePoints | undefined {
    if (!(pole instanceof TracksideObject)) return undefined;
    const sign = staggerSign(network, pole.id);
    const planScale = pole.planScale();
    const kept = this.poles.get(pole.id);
    const alone = pole.positionedParent() === undefined;
    if (kept !== undefined) kept.drawing = this.drawing;
    const same = kept !== undefined && kept.planScale === planScale && kept.sign === sign;
    const stands = same && kept.element === pole && kept.parameterRevision === pole.parameterRevision;
    // Standing on its own, a pole's frame is made from its pose's parts alone: the same parts (a copy's, as an undo puts in its place, alike to the last bit) make the same frame.
    const sameParts = same && alone && kept.parts !== undefined && sameVector(kept.parts[0]!, pole.position) && sameVector(kept.parts[1]!, pole.direction) && sameVector(kept.parts[2]!, pole.up);
    if (stands && sameParts) return kept.points;
    // Inside a group the frame is compared.
    const world = sameParts ? kept.world : pole.worldTransform(true).m;
    if (stands && sameValues(kept.world, world)) return kept.points;
    const keep = (points: PoleWirePoints | undefined): PoleWirePoints | undefined => {
      const parts = alone ? [pole.position, pole.direction, pole.up] : undefined;
      if (kept === undefined) this.poles.set(pole.id, { element: pole, drawing: this.drawing, parameterRevision: pole.parameterRevision, planScale, sign, parts, world, points });
      else {
        kept.element = pole;
        kept.parameterRevision = pole.parameterRevision;
        kept.planScale = planScale;
        kept.sign = sign;
        kept.parts = parts;
        kept.world = world;
        kept.points = points;
      }
      return points;
    };
    // Another element of that id, or changed parameters: the same wire parameters in the same frame hang the wires where they hung.
    if (same && kept.points !== undefined && (sameParts || sameValues(kept.world, world)) && sameWires(kept.points.wires, poleWiresOf(pole))) return keep(kept.points);
    return keep(wirePoints(pole, network));
  }

  /** A drawing begins. */
  begin(): void {
    this.drawing++;
  }

  /** The drawing ended: poles it did not ask for (deleted or unwired) are let go. */
  end(): void {
    for (const [id, kept] of this.poles) if (kept.drawing !== this.drawing) this.poles.delete(id);
  }

  /** The span's lines in a mesh of their own. */
  meshOf(a: PoleWirePoints, b: PoleWirePoints, planScale: number): RenderMesh {
    let byPartner = this.spans.get(a);
    if (byPartner === undefined) this.spans.set(a, (byPartner = new WeakMap()));
    const kept = byPartner.get(b);
    if (kept !== undefined && kept.planScale === planScale) return kept.mesh;
    const mesh = new RenderMesh(LINES);
    for (const line of spanLines(a, b, planScale)) linePath(line, WIRE_COLOR, false, mesh);
    byPartner.set(b, { planScale, mesh });
    return mesh;
  }
}

/** The polylines of one span: the contact wire; for "catenary" also the droppers and the sagging messenger. */
function spanLines(a: PoleWirePoints, b: PoleWirePoints, planScale: number): Vec3[][] {
  const lines = [[a.contact, b.contact]];
  if (a.wires.system !== "catenary") return lines;
  const distance = a.contact.distance(b.contact);
  const pieces = messengerPieces(distance, planScale);
  const sag = Math.min(0.02 * distance, (0.75 * Math.min(a.wires.systemHeight, b.wires.systemHeight)) / planScale);
  const messenger: Vec3[] = [];
  for (let i = 0; i <= pieces; i++) {
    const v = i / pieces;
    const point = a.messenger.lerp(b.messenger, v).sub(new Vec3(0, 0, sag * 4 * v * (1 - v)));
    messenger.push(point);
    if (i > 0 && i < pieces) lines.push([point, a.contact.lerp(b.contact, v)]);
  }
  lines.push(messenger);
  return lines;
}

/** The lines of every span of the network; `cache` keeps the points and lines for the next drawing. */
export function drawWires(network: WireNetwork, planScale: number, cache = new WireDrawingCache()): RenderMesh {
  const parts: RenderMesh[] = [];
  const points = new Map<ParametricElement, PoleWirePoints | undefined>();
  const pointsOf = (pole: ParametricElement) => {
    if (!points.has(pole)) points.set(pole, cache.pointsOf(pole, network));
    return points.get(pole);
  };
  cache.begin();
  for (const [owner, partner] of network.spans) {
    const a = pointsOf(owner);
    const b = pointsOf(partner);
    if (a === undefined || b === undefined) continue;
    parts.push(cache.meshOf(a, b, planScale));
  }
  cache.end();
  return cache.joined(parts);
}
