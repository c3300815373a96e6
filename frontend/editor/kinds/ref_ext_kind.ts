// The editor's view of placed track pieces (`RefExt`): bounds from the
// placed routes, the drawing (flat or the 3-D body, through the shared
// drawing cache), the nearest route point to a pointer ray, track positions as
// line targets, free connectors for connector snapping, joins that no longer
// hold after a move, and joining free ends that now meet.
import { Box3 } from "../../platform/core/box";
import type { Ray } from "../../platform/core/geometry3";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { LinkAnchor, type LinkPair } from "../../document/links/link_types";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import type { Polyline3d } from "../../track/geometry/polyline3d";
import { joinable } from "../../track/placed/connector_rule";
import { joinFreeEnds } from "../../track/placed/joining";
import { RefExt } from "../../track/placed/ref_ext";
import { TrackDrawingCache } from "../../track/drawing/drawing_cache";
import { pieceDrawing, type PieceDrawingOptions } from "../../track/drawing/piece_drawing";
import type { DrawingTarget } from "../clipboard/drawing_target";
import { TrackAnnotationKind } from "./track_annotation_kind";
import { ElementKind, type AttachKind, type ElementKinds } from "../core/element_kinds";

const RAIL: Rgba = { r: 0.25, g: 0.25, b: 0.28, a: 1 };
const HIGHLIGHT: Rgba = { r: 1, g: 0.45, b: 0.1, a: 0.55 };
const DEFAULT_GAUGE = 16.5;
const DEFAULT_BEDDING = 30;
const NO_RAIL_BOX = 10;
const TRACK_POSITION_PRIORITY = 1;

interface WorldRoute {
  from: string;
  to: string;
  polyline: Polyline3d;
  gauge: number;
  bedding: number;
}

function worldRoutes(piece: RefExt): WorldRoute[] {
  const world = piece.worldTransform(true);
  return piece.placedRoutes().map((route) => ({
    from: route.from,
    to: route.to,
    polyline: route.polyline.transform(world),
    gauge: route.gauge > 0 ? route.gauge : DEFAULT_GAUGE,
    bedding: route.bedding > 0 ? route.bedding : DEFAULT_BEDDING,
  }));
}

/** The points of a polyline moved sideways by an offset in the x-y plane. */
function sideways(polyline: Polyline3d, offset: number): Vec3[] {
  const tangents = polyline.vertexTangents();
  return polyline.points.map((p, i) => {
    const t = tangents[i]!;
    const side = new Vec3(-t.y, t.x, 0);
    const length = side.length();
    return length > 1e-12 ? p.add(side.scale(offset / length)) : p;
  });
}

function band(mesh: RenderMesh, polyline: Polyline3d, width: number, color: Rgba, lift = 0): void {
  const left = sideways(polyline, width / 2);
  const right = sideways(polyline, -width / 2);
  const up = new Vec3(0, 0, lift);
  const l = left.map((p) => mesh.addColoredVertex(p.x, p.y, p.z + up.z, color));
  const r = right.map((p) => mesh.addColoredVertex(p.x, p.y, p.z + up.z, color));
  for (const v of [...l, ...r]) mesh.setNormal(v, 0, 0, 1);
  for (let i = 0; i + 1 < l.length; i++) {
    mesh.addTriangle(l[i]!, r[i]!, r[i + 1]!);
    mesh.addTriangle(l[i]!, r[i + 1]!, l[i + 1]!);
  }
}

/** What the plan gives the drawing of its pieces (scale, fill, overrides), asked for on every drawing. */
export interface RefExtKindOptions {
  drawing?: () => PieceDrawingOptions;
}

export class RefExtKind extends ElementKind {
  /** Drawings of pieces in their own frames, shared between pieces drawn alike. */
  readonly drawings = new TrackDrawingCache();

  constructor(private readonly options: RefExtKindOptions = {}) {
    super();
  }

  override accepts(element: PlanElement): boolean {
    return element instanceof RefExt;
  }

  override bounds(element: PositionedElement): Box3 {
    const piece = element as RefExt;
    const box = new Box3();
    for (const route of worldRoutes(piece)) {
      const half = route.bedding / 2;
      for (const p of route.polyline.points) box.addPoint(p.sub(new Vec3(half, half, 0))).addPoint(p.add(new Vec3(half, half, 0)));
    }
    if (box.isEmpty()) {
      for (const pose of piece.connectorPoses().values()) box.addPoint(pose.position);
      const p = piece.worldTransform(true).applyToPoint(new Vec3());
      box.addPoint(p.sub(new Vec3(NO_RAIL_BOX, NO_RAIL_BOX, 0))).addPoint(p.add(new Vec3(NO_RAIL_BOX, NO_RAIL_BOX, 0)));
    }
    return box;
  }

  override nearestToRay(element: PositionedElement, ray: Ray): Vec3 | undefined {
    let best: { point: Vec3; distance: number } | undefined;
    for (const route of worldRoutes(element as RefExt)) {
      const nearest = route.polyline.nearestToRay(ray);
      if (nearest !== undefined && (best === undefined || nearest.rayDistance < best.distance)) best = { point: nearest.point, distance: nearest.rayDistance };
    }
    return best?.point ?? super.nearestToRay(element, ray);
  }

  override drawing(element: PositionedElement): RenderGroup {
    return pieceDrawing(element as RefExt, this.drawings, this.options.drawing?.() ?? {});
  }

  override selectedMarker(element: PositionedElement): RenderGroup {
    const mesh = new RenderMesh(TRIANGLES);
    for (const route of worldRoutes(element as RefExt)) band(mesh, route.polyline, route.bedding, HIGHLIGHT, 0.01);
    mesh.transparent = true;
    return new RenderGroup(mesh.indexCount > 0 ? [mesh] : []);
  }

  /** Track positions along every route for the ray, as line targets (what mounted elements snap to). */
  override specialPoints(element: PositionedElement, ray?: Ray, kinds: "any" | "surface" | "point" = "any"): LinkAnchor[] {
    if (ray === undefined || kinds !== "any") return [];
    const piece = element as RefExt;
    const out: LinkAnchor[] = [];
    for (const point of piece.snapPoints(ray)) {
      if (point.kind !== "track_pos") continue;
      out.push(
        new LinkAnchor({
          position: point.pose.position,
          direction: point.pose.direction,
          up: point.pose.up,
          hint: "track_pos",
          priority: TRACK_POSITION_PRIORITY,
          sourceElement: piece,
          positionId: point.address,
          kind: "line",
          usage: "target",
        }),
      );
    }
    return out;
  }

  override isLinkable(): boolean {
    return true;
  }

  override attachKind(): AttachKind {
    return "point";
  }

  /** Asked for every piece on every pointer move; kept per geometry revision. */
  override hasMovingPartFrame(element: PositionedElement): boolean {
    const known = this.turntables.get(element);
    if (known !== undefined && known[0] === element.geometryRevision) return known[1];
    const turns = (element as RefExt).turntable() !== undefined;
    this.turntables.set(element, [element.geometryRevision, turns]);
    return turns;
  }

  private readonly turntables = new WeakMap<PositionedElement, [number, boolean]>();

  /** Joins whose two connectors no longer meet by the connector rule. */
  override staleLinks(element: PositionedElement, find: (id: string) => PlanElement | undefined): LinkPair[] {
    const piece = element as RefExt;
    const pairs: LinkPair[] = [];
    for (const [name, to] of piece.connections) {
      if (to === undefined) continue;
      const other = find(to);
      const own = piece.connectorPose(name);
      if (!(other instanceof RefExt) || own === undefined) continue;
      const back = [...other.connections].find(([, id]) => id === piece.id)?.[0];
      const theirs = back === undefined ? undefined : other.connectorPose(back);
      if (back !== undefined && theirs !== undefined && !joinable(own, theirs)) pairs.push({ a: { eid: piece.id, lid: name }, b: { eid: to, lid: back } });
    }
    return pairs;
  }

  /** A join names only the other piece; its connector is the one that names this piece. */
  override resolveLink(element: PositionedElement, pair: LinkPair, find: (id: string) => PlanElement | undefined): LinkPair {
    if (pair.b.lid !== "") return pair;
    const other = find(pair.b.eid);
    if (!(other instanceof RefExt)) return pair;
    const back = [...other.connections].find(([, id]) => id === element.id)?.[0];
    return back === undefined ? pair : { a: pair.a, b: { eid: pair.b.eid, lid: back } };
  }

  override drawTo(element: PositionedElement, target: DrawingTarget): void {
    for (const route of worldRoutes(element as RefExt)) {
      const flat = (points: readonly Vec3[]) => points.map((p) => new Vec2(p.x, p.y));
      target.polyline(flat(sideways(route.polyline, route.gauge / 2)), { color: RAIL });
      target.polyline(flat(sideways(route.polyline, -route.gauge / 2)), { color: RAIL });
    }
  }
}

/** Registers the track piece and track annotation kinds and the joining of free ends after drags. */
export function registerTrackKinds(kinds: ElementKinds, options: RefExtKindOptions = {}): void {
  kinds.register(new RefExtKind(options));
  kinds.register(new TrackAnnotationKind());
  kinds.addAutoConnector((model, moved) => {
    const pieces = moved.filter((e): e is RefExt => e instanceof RefExt);
    if (pieces.length === 0) return [];
    return joinFreeEnds(model.elements, pieces, { amongThemselves: false, apply: () => undefined });
  });
}
