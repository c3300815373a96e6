// The products of track-annotation regions: a coloured band drawn along the
// track (highlight, block, speed limit) or a path-following structure built
// along it (tunnel, cutting, board, viaduct). A region is a band group of
// the markers of one kind; applying it builds its product from the lead
// marker's parameters over the region's stretches of route, stamps it with
// what it was built from (`ranges`, `regionParams`, `regionLayer`,
// `placedAt`), links it to the markers and the markers to it, and installs a
// 3-D product into the parametric hosts its track passes through (the first
// host holds it, the others a reference to it). Stamps tell later whether
// the product is still up to date.
import { Box3 } from "../../platform/core/box";
import { rayBoxEntry } from "../../platform/core/box_tree";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { PathElement } from "../../document/drawing/path_element";
import { isVisibleColor } from "../../document/drawing/drawing_data";
import { elementRegistry } from "../../document/elements/element_registry";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { newLayer, type LayerRecord, type LayerSet } from "../../document/plan/layers";
import type { PlanModel } from "../../document/plan/plan_model";
import { copyLineStyle, type LineStyle } from "../../document/properties/line_style";
import type { ParameterValue } from "../../document/properties/parameter_value";
import { Path2d } from "../../track/geometry/path2d";
import { Polyline3d } from "../../track/geometry/polyline3d";
import { mergePolylines } from "../../track/geometry/polyline_merge";
import { strokeToPath } from "../../track/geometry/stroke_outline";
import { StrokeStyle } from "../../track/geometry/styles";
import { pathData } from "../../track/geometry/svg_path_data";
import { pieceProfile } from "../../track/drawing/piece_profile";
import { TRACK_ANCHOR, TrackAnnotation, type AnnotationKind } from "../../track/drawing/track_annotation";
import { RefExt } from "../../track/placed/ref_ext";
import { parseTrackAddress } from "../../track/placed/track_address";
import { bands, type Interval } from "../../sim/track/bands";
import { ParametricObject } from "../framework/parametric_object";
import { PATHS } from "../paths/path_family";
import { encodePaths } from "../paths/paths_codec";
import { BOARD_TYPE } from "../paths/board";
import { TUNNEL_TYPE } from "../paths/tunnel";
import { VCUT_TYPE, embankmentHeight, vcutOf } from "../paths/vcut";
import { VIADUCT_TYPE } from "../paths/viaduct";

export const PRODUCTS_LAYER = "annotations";
export const MARKERS_LAYER = "annotation-markers";
/** The layer mode of a new products layer (visible, locked) and of a new markers layer (visible, normal). */
const PRODUCTS_LAYER_MODE = 2;
const MARKERS_LAYER_MODE = 3;
/** New layers take the highest free numeric id counting down from this. */
const HIGHEST_LAYER_ID = 1023;

export const RANGES = "ranges";
export const REGION_PARAMS = "regionParams";
export const REGION_LAYER = "regionLayer";
export const PLACED_AT = "placedAt";
export const GENERATED = "generated";
export const GENERATED_REF = "generated_ref";
export const ENTRANCE = "entrance";
const FACING = "facing";

/** The declared types whose defaults a 3-D kind's marker takes on (its materials and line style are read at their defaults). */
const KIND_DEFAULT_TYPES: ReadonlySet<string> = new Set(["f", "i", "b", "enum"]);

/** Route vertices this close to a cut end are left out of a stretch. */
const INSIDE_RANGE = 0.5;

export type RegionStatus = "dangling" | "unresolved" | "inconsistent" | "stale" | "applied";

/** The 3-D kinds and the parametric type each builds. */
const STRUCTURE_TYPES: Readonly<Partial<Record<AnnotationKind, string>>> = {
  tunnel: TUNNEL_TYPE,
  vcut: VCUT_TYPE,
  board: BOARD_TYPE,
  viaduct: VIADUCT_TYPE,
};

export function isBandKind(kind: AnnotationKind): boolean {
  return STRUCTURE_TYPES[kind] === undefined;
}

/** A region: the markers of one band group (ids in text order), its stretches per route key and whether every walk closed at a marker facing back. */
export interface Region {
  kind: AnnotationKind;
  markerIds: string[];
  ranges: ReadonlyMap<string, readonly Interval[]>;
  valid: boolean;
}

/** What applying needs of the window: the plan, its layers and how to change them as a step, and element bounds in the world. */
export interface ProductContext {
  model: PlanModel;
  layers: LayerSet | undefined;
  /** Runs a change of the layers as part of the current step. */
  changeLayers(action: (layers: LayerSet) => void): void;
  bounds(element: PositionedElement): Box3;
}

const byText = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

// ---- regions ----

/** Every region of the plan's markers of a kind. */
export function regionsOf(model: PlanModel, kind: AnnotationKind): Region[] {
  const find = (id: string) => model.find(id);
  return bands(model.allElements(), kind, find).map((group) => ({
    kind,
    markerIds: [...group.anchorIds].sort(byText),
    ranges: group.intervals,
    valid: group.closed,
  }));
}

/** Whether the marker stands on a track position that resolves. */
export function isAnchored(marker: TrackAnnotation, model: PlanModel): boolean {
  const anchor = marker.anchor();
  const piece = anchor === undefined ? undefined : model.find(anchor.elementId);
  const address = anchor === undefined ? undefined : parseTrackAddress(anchor.address);
  return piece instanceof RefExt && address !== undefined && Number.isFinite(address.distance) && piece.resolveAddress(anchor!.address) !== undefined;
}

/** The region that holds the marker; none when it holds none. */
export function regionOfMarker(marker: TrackAnnotation, model: PlanModel, regions: readonly Region[] = regionsOf(model, marker.annotationKind)): Region | undefined {
  return regions.find((region) => region.markerIds.includes(marker.id));
}

/** The region's key: its sorted marker ids. */
export function regionKey(region: Region): string {
  return region.markerIds.join(",");
}

/** The region's lead: the given marker when it belongs to the region, else the region's marker with the smallest id. */
export function leadMarker(region: Region, model: PlanModel, given?: TrackAnnotation): TrackAnnotation | undefined {
  if (given !== undefined && region.markerIds.includes(given.id)) return given;
  for (const id of region.markerIds) {
    const marker = model.find(id);
    if (marker instanceof TrackAnnotation) return marker;
  }
  return undefined;
}

// ---- the region's track ----

function parseRouteKey(key: string): { pieceId: string; a: string; b: string } | undefined {
  const bar = key.lastIndexOf("|");
  const tilde = key.indexOf("~", bar + 1);
  if (bar < 0 || tilde < 0) return undefined;
  return { pieceId: key.slice(0, bar), a: key.slice(bar + 1, tilde), b: key.slice(tilde + 1) };
}

/** The stretch of a polyline between two distances: the end points and the vertices more than 0.5 inside. */
export function stretchOf(line: Polyline3d, from: number, to: number): Polyline3d {
  const out = new Polyline3d();
  out.addPoint(line.poseAt(from).position);
  let travelled = 0;
  for (let i = 0; i < line.points.length; i++) {
    if (i > 0) travelled += line.points[i]!.distance(line.points[i - 1]!);
    if (travelled > from + INSIDE_RANGE && travelled < to - INSIDE_RANGE) out.addPoint(line.points[i]!);
  }
  out.addPoint(line.poseAt(to).position);
  return out;
}

/** The region's route polylines in the world: per route, each stretch between its range distances. */
export function regionPolylines(region: Region, model: PlanModel): Polyline3d[] {
  const out: Polyline3d[] = [];
  for (const key of [...region.ranges.keys()].sort(byText)) {
    const parsed = parseRouteKey(key);
    const piece = parsed === undefined ? undefined : model.find(parsed.pieceId);
    const route = piece instanceof RefExt ? piece.routeBetween(parsed!.a, parsed!.b) : undefined;
    if (route === undefined) continue;
    const line = route.polyline;
    // Ranges run from the connector that sorts first.
    const along = route.from === parsed!.a ? line : reversed(line);
    const world = (piece as RefExt).worldTransform(true);
    for (const interval of region.ranges.get(key) ?? []) out.push(stretchOf(along, interval.min, interval.max).transform(world));
  }
  return out;
}

function reversed(line: Polyline3d): Polyline3d {
  return Polyline3d.of([...line.points].reverse());
}

/** The region's pieces. */
function regionPieces(region: Region, model: PlanModel): RefExt[] {
  const pieces = new Map<string, RefExt>();
  for (const key of region.ranges.keys()) {
    const parsed = parseRouteKey(key);
    const piece = parsed === undefined ? undefined : model.find(parsed.pieceId);
    if (piece instanceof RefExt) pieces.set(piece.id, piece);
  }
  return [...pieces.values()];
}

/** The greatest track depth of the region's pieces: rails, sleepers and ballast of their profiles. */
export function trackDepth(region: Region, model: PlanModel): number {
  let depth = 0;
  for (const piece of regionPieces(region, model)) {
    const profile = pieceProfile(piece);
    depth = Math.max(depth, profile.railHeight + profile.sleeperHeight + profile.ballastHeight);
  }
  return depth;
}

/** The ranges as text: each route key with its intervals, in key order. */
export function rangesText(region: Region): string {
  return [...region.ranges.keys()]
    .sort(byText)
    .map((key) => `${key}=${(region.ranges.get(key) ?? []).map((i) => `${i.min.toFixed(3)}..${i.max.toFixed(3)}`).join(",")}`)
    .join(";");
}

// ---- parameters ----

/** The marker's own parameters that travel with the region (its anchor and facing stay its own). */
function regionParameterNames(marker: TrackAnnotation): string[] {
  return [...marker.parameters.values.keys()].filter((name) => name !== TRACK_ANCHOR && name !== FACING);
}

function valueText(value: ParameterValue): string {
  return JSON.stringify(value.toNode());
}

/** The lead's parameters sorted by name as "name=value" joined by ";", then "|depth=" and the depth, "|scale=" and the plan scale. */
export function regionParamsText(lead: TrackAnnotation, depth: number, scale: number): string {
  const names = regionParameterNames(lead).sort(byText);
  const parameters = names.map((name) => `${name}=${valueText(lead.parameters.valueElement(name)!)}`).join(";");
  return `${parameters}|depth=${depth}|scale=${scale}`;
}

/** Copies the named parameter values (as stored) from one element to another. */
function copyParameters(from: ParametricElement, to: ParametricElement, names: readonly string[]): void {
  for (const name of names) {
    const value = from.parameters.valueElement(name);
    if (value === undefined) continue;
    const copy = value.clone() as ParameterValue;
    copy.parent = to.parameters;
    to.parameters.values.set(name, copy);
  }
  to.parameters.changeVersion++;
}

/** A marker takes the lead's kind parameters, `regionId` and `productLayer` (same kind only); answers whether anything differed. */
export function takeRegionParameters(marker: TrackAnnotation, lead: TrackAnnotation): boolean {
  if (marker.annotationKind !== lead.annotationKind) return false;
  const names = regionParameterNames(lead);
  const differs = names.some((name) => {
    const own = marker.parameters.valueElement(name);
    return own === undefined || valueText(own) !== valueText(lead.parameters.valueElement(name)!);
  });
  if (differs) copyParameters(lead, marker, names);
  return differs;
}

// ---- generating ----

/** Whether a line style draws nothing: no visible fill, no visible line of positive width, no visible hatch. */
export function drawsNothing(style: LineStyle | undefined): boolean {
  if (style === undefined) return true;
  const fill = style.styleFillColor !== undefined && isVisibleColor(style.styleFillColor);
  const line = style.width > 0 && style.styleLineColor !== undefined && isVisibleColor(style.styleLineColor);
  const hatch = style.hatch !== undefined && style.hatch.width > 0 && isVisibleColor(style.hatch.color);
  return !fill && !line && !hatch;
}

/** Whether the region's product would draw nothing (a band kind whose line style draws nothing). */
function drawsNoProduct(kind: AnnotationKind, lead: TrackAnnotation): boolean {
  return isBandKind(kind) && drawsNothing(lead.parameters.get("lineStyle2d", "linestyle"));
}

/** The band of a band kind: the merged centre lines stroked at the band's width, filled and outlined in the marker's line style. */
function bandProduct(lines: readonly Polyline3d[], lead: TrackAnnotation, scale: number): PathElement | undefined {
  const style = lead.parameters.get("lineStyle2d", "linestyle");
  if (drawsNothing(style)) return undefined;
  const width = Math.max(1, lead.parameters.get("regionWidth", "f") ?? 1);
  const merged = mergePolylines(lines, 100 / scale, 0.015 * (width / 2)).filter((line) => line.points.length >= 2);
  const centre = new Path2d();
  for (const line of merged) {
    centre.moveTo(new Vec2(line.points[0]!.x, line.points[0]!.y));
    for (const point of line.points.slice(1)) centre.lineTo(new Vec2(point.x, point.y));
  }
  const outline = strokeToPath(centre, new StrokeStyle({ lineWidth: width }));
  if (outline.subPaths.length === 0) return undefined;
  const band = new PathElement();
  band.pathData = pathData(outline);
  band.lineStyle = copyLineStyle(style!);
  return band;
}

/** The structure of a 3-D kind along the lines: the type's element with the marker's parameters, lowered by the track depth. */
function structureProduct(typeName: string, lines: readonly Polyline3d[], lead: TrackAnnotation, depth: number, model: PlanModel): ParametricObject | undefined {
  const element = elementRegistry.create(typeName, model.context);
  if (!(element instanceof ParametricObject)) return undefined;
  const declared = element.currentKind().declarations.map((d) => d.name).filter((name) => name !== PATHS);
  copyParameters(lead, element, declared.filter((name) => lead.parameters.has(name)));
  const scale = model.context.scale;
  const drop = depth * scale;
  if (typeName === TUNNEL_TYPE) element.parameters.set("floorBelowTrack", "f", drop);
  else element.parameters.set("verticalOffset", "f", element.view().float("verticalOffset") - drop);
  element.parameters.set(PATHS, "s", encodePaths(lines));
  return element;
}

/**
 * The region's product, unstamped and unlinked: for a valid region the
 * kind's generator over its route polylines; none for an invalid region or a
 * band that draws nothing.
 */
export function generateProduct(region: Region, lead: TrackAnnotation, model: PlanModel): PositionedElement | undefined {
  if (!region.valid) return undefined;
  const lines = regionPolylines(region, model).filter((line) => line.points.length >= 2);
  if (lines.length === 0) return undefined;
  const scale = model.context.scale;
  const typeName = STRUCTURE_TYPES[region.kind];
  const product = typeName === undefined ? bandProduct(lines, lead, scale) : structureProduct(typeName, lines, lead, trackDepth(region, model), model);
  if (product === undefined) return undefined;
  product.context = model.context;
  product.id = model.newId();
  return product;
}

// ---- clearance and hosts ----

/** The distance around the region's lines within which hosts are found, model units. */
export function clearanceOf(product: ParametricObject, lines: readonly Polyline3d[], scale: number): number {
  const view = product.view();
  const f = (name: string) => view.boundedFloat(name);
  switch (product.type) {
    case TUNNEL_TYPE:
      return Math.max(f("innerWidth") / 2 + f("wallThickness"), f("height") + f("wallThickness")) / scale;
    case VIADUCT_TYPE: {
      const c = Math.max(0, Polyline3d.highestZ([...lines]) + (f("verticalOffset") - f("level")) / scale);
      const cornice = f("corniceHeight") > 0 ? f("corniceProjection") : 0;
      const plinth = f("plinthHeight") > 0 ? f("pierProjection") + f("plinthProjection") : 0;
      const s = (Math.abs(f("lateralOffset")) + f("deckWidth") / 2 + Math.max(cornice, plinth)) / scale;
      return Math.max(s + c * f("pierBatter"), c);
    }
    case VCUT_TYPE: {
      const v = vcutOf(view, scale);
      return v.width / 2 + Math.max(v.depth, embankmentHeight(v, lines)) / v.slope;
    }
    case BOARD_TYPE:
      return f("width") / 2 / scale;
    default:
      return 0;
  }
}

/** Whether the element is a region product: a parametric element with `ranges`, or a reference whose target is one. */
export function isRegionProduct(element: PlanElement): boolean {
  if (element instanceof ParametricElement) return element.parameters.has(RANGES);
  if (!(element instanceof RefElement)) return false;
  const target = element.targetElement();
  return target instanceof ParametricElement && target.parameters.has(RANGES);
}

/** Whether the element can host a product: a parametric host that is not itself a region product. */
function canHost(element: PlanElement): element is ParametricObject {
  return element instanceof ParametricObject && element.isHost() && !element.parameters.has(RANGES);
}

/** Whether the segment a–b passes through the box (a point counts when it lies inside). */
function segmentMeetsBox(a: Vec3, b: Vec3, box: Box3): boolean {
  const { lower, upper } = box;
  return rayBoxEntry(a, b.sub(a), lower.x, lower.y, lower.z, upper.x, upper.y, upper.z) <= 1;
}

/** The hosts the lines pass through within the clearance, in plan order. */
export function findHosts(lines: readonly Polyline3d[], clearance: number, context: ProductContext, excluded?: PlanElement): ParametricObject[] {
  const points = lines.flatMap((line) => line.points);
  if (points.length === 0) return [];
  const reach = points.reduce((box, point) => box.addPoint(point), new Box3()).grow(clearance);
  return context.model.allElements().filter((element): element is ParametricObject => {
    if (element === excluded || !canHost(element) || isInside(element, excluded)) return false;
    const box = context.bounds(element);
    if (box.isEmpty() || !box.intersects(reach)) return false;
    const grown = box.grow(clearance);
    return lines.some((line) => line.points.length === 1 ? grown.containsPoint(line.points[0]!) : line.points.some((p, i) => i > 0 && segmentMeetsBox(line.points[i - 1]!, p, grown)));
  });
}

function isInside(element: PlanElement, ancestor: PlanElement | undefined): boolean {
  for (let up = element.parent; ancestor !== undefined && up !== undefined; up = up.parent) if (up === ancestor) return true;
  return false;
}

/** The pose fingerprint: the world matrix's first three rows, rotation × 10^6 and translation × 10^3, rounded, joined by ",". */
export function poseFingerprint(element: PositionedElement): string {
  const m = element.worldTransform(true);
  const out: number[] = [];
  for (let row = 0; row < 3; row++) {
    for (let column = 0; column < 3; column++) out.push(Math.round(m.get(row, column) * 1e6));
    out.push(Math.round(m.get(row, 3) * 1e3));
  }
  return out.map((n) => (Object.is(n, -0) ? 0 : n)).join(",");
}

// ---- links ----

function linkedId(element: PositionedElement, linkId: string): string | undefined {
  return element.linkRefs.get(linkId)?.target?.eid;
}

/** The marker's product, as its `generated` link names it. */
export function productOf(marker: TrackAnnotation, model: PlanModel): PositionedElement | undefined {
  const id = linkedId(marker, GENERATED);
  const found = id === undefined ? undefined : model.find(id);
  return found instanceof PositionedElement ? found : undefined;
}

/** Every reference in the plan to the product (its host references). */
function hostReferences(product: PlanElement, model: PlanModel): RefElement[] {
  return model.allElements().filter((element): element is RefElement => element instanceof RefElement && element.target === product.id);
}

/** The hosts holding the product or a reference to it. */
function hostsHolding(product: PositionedElement, model: PlanModel): Set<string> {
  const hosts = new Set<string>();
  if (product.parent !== undefined && canHost(product.parent)) hosts.add(product.parent.id);
  for (const ref of hostReferences(product, model)) if (ref.parent !== undefined) hosts.add(ref.parent.id);
  return hosts;
}

// ---- status ----

/** The lines and hosts a 3-D product would have now. */
function hostsNow(region: Region, product: ParametricObject, context: ProductContext): Set<string> {
  const lines = regionPolylines(region, context.model);
  return new Set(findHosts(lines, clearanceOf(product, lines, context.model.context.scale), context, product).map((host) => host.id));
}

/** Whether the region's product is up to date (applied rather than stale). */
export function isUpToDate(region: Region, lead: TrackAnnotation, context: ProductContext): boolean {
  const model = context.model;
  const ranges = drawsNoProduct(region.kind, lead) ? "" : rangesText(region);
  if (ranges === "") return true;
  const product = productOf(lead, model);
  if (!(product instanceof ParametricElement)) return false;
  const stamp = (name: string) => product.parameters.get(name, "s") ?? "";
  if (stamp(RANGES) !== ranges) return false;
  if (stamp(REGION_PARAMS) !== regionParamsText(lead, trackDepth(region, model), model.context.scale)) return false;
  if (isBandKind(region.kind)) return stamp(REGION_LAYER) === (lead.parameters.get("productLayer", "s") ?? "");
  if (!(product instanceof ParametricObject) || stamp(PLACED_AT) !== poseFingerprint(product)) return false;
  const now = hostsNow(region, product, context);
  const holding = hostsHolding(product, model);
  return now.size === holding.size && [...now].every((id) => holding.has(id));
}

/** The status of a marker's group. */
export function markerStatus(marker: TrackAnnotation, context: ProductContext, regions?: readonly Region[]): RegionStatus {
  if (!isAnchored(marker, context.model)) return "dangling";
  const region = regionOfMarker(marker, context.model, regions);
  if (region === undefined) return "unresolved";
  if (!region.valid) return "inconsistent";
  const lead = leadMarker(region, context.model, marker)!;
  return isUpToDate(region, lead, context) ? "applied" : "stale";
}

// ---- layers ----

/** The layer with that name (or alias); none when there is none. */
function layerNamed(layers: LayerSet, name: string): LayerRecord | undefined {
  return layers.get(name) ?? layers.layers.find((layer) => layer.alias === name);
}

/** The layer id of the named layer, made with the mode when missing (the highest free numeric id counting down from 1023). */
function ensureLayer(context: ProductContext, name: string, mode: number): string | undefined {
  const layers = context.layers;
  if (layers === undefined) return undefined;
  const found = layerNamed(layers, name);
  if (found !== undefined) return found.name;
  let id = HIGHEST_LAYER_ID;
  while (id >= 0 && layers.get(String(id)) !== undefined) id--;
  if (id < 0) return undefined;
  const layer: LayerRecord = { ...newLayer(String(id)), alias: name, locked: mode === 2 };
  context.changeLayers((set) => set.add(layer));
  return layer.name;
}

/** The layer a product goes to: the lead's `productLayer` when that layer exists, else "annotations". */
function productLayerOf(lead: TrackAnnotation, context: ProductContext): string | undefined {
  const wanted = lead.parameters.get("productLayer", "s") ?? "";
  const existing = wanted === "" || context.layers === undefined ? undefined : layerNamed(context.layers, wanted);
  return existing?.name ?? ensureLayer(context, PRODUCTS_LAYER, PRODUCTS_LAYER_MODE);
}

// ---- applying ----

/** Stamps the product with what it was built from and links it to the markers. */
function stampProduct(product: PositionedElement, region: Region, lead: TrackAnnotation, model: PlanModel): void {
  if (!(product instanceof ParametricElement)) return;
  const p = product.parameters;
  p.set(RANGES, "s", rangesText(region));
  p.set(REGION_PARAMS, "s", regionParamsText(lead, trackDepth(region, model), model.context.scale));
  p.set(REGION_LAYER, "s", lead.parameters.get("productLayer", "s") ?? "");
  region.markerIds.forEach((id, i) => product.connect(`${ENTRANCE}${i}`, { eid: id, lid: "" }));
}

/** Removes the markers' previous products and their host references. */
function removePrevious(markers: readonly TrackAnnotation[], model: PlanModel): void {
  const products = new Map<string, PlanElement>();
  for (const marker of markers) {
    const product = productOf(marker, model);
    if (product !== undefined) products.set(product.id, product);
  }
  const doomed = new Map<string, PlanElement>();
  for (const product of products.values()) {
    for (const ref of hostReferences(product, model)) doomed.set(ref.id, ref);
    doomed.set(product.id, product);
  }
  if (doomed.size > 0) model.delete([...doomed.values()]);
}

/** Adds the product: into its hosts when it has any (the first holds it, the others a reference), else at the top level on the product layer. */
function placeProduct(product: PositionedElement, lead: TrackAnnotation, region: Region, context: ProductContext): RefElement[] {
  const model = context.model;
  let hosts: ParametricObject[] = [];
  if (product instanceof ParametricObject) {
    const lines = regionPolylines(region, model);
    hosts = findHosts(lines, clearanceOf(product, lines, model.context.scale), context);
  }
  if (hosts.length === 0) {
    const layer = productLayerOf(lead, context);
    if (layer !== undefined) product.layer = layer;
    if (product instanceof ParametricObject) product.parameters.set(PLACED_AT, "s", poseFingerprint(product));
    model.add([product]);
    return [];
  }
  return installIntoHosts(product, hosts, model);
}

/**
 * Installs an element into hosts: it moves into the first host (keeping its
 * place in the world) and every further host gets a reference to it; its
 * polarity becomes "both". A region product records its `placedAt` there.
 */
export function installIntoHosts(element: PositionedElement, hosts: readonly PositionedElement[], model: PlanModel): RefElement[] {
  const [first, ...others] = hosts;
  if (first === undefined) return [];
  if (model.find(element.id) === undefined) model.add([element]);
  model.move([element], first);
  const moved = model.find(element.id);
  if (moved instanceof ParametricElement && (moved.polarity !== "both" || moved.parameters.has(RANGES))) {
    const copy = moved.clone() as ParametricElement;
    copy.polarity = "both";
    if (copy instanceof PositionedElement && copy.parameters.has(RANGES)) {
      copy.parent = moved.parent;
      copy.parameters.set(PLACED_AT, "s", poseFingerprint(copy));
    }
    model.replace(moved.id, copy);
  }
  return others.map((host) => {
    const ref = new RefElement();
    ref.context = model.context;
    ref.id = model.newId();
    ref.target = element.id;
    ref.track = true;
    ref.carveOnly = true;
    model.addChildren(host.id, [ref]);
    return ref;
  });
}

/** Links a marker to the product and its host references (clearing links left from before) and gives it the markers layer when it has none. */
function linkMarker(marker: TrackAnnotation, lead: TrackAnnotation, product: PositionedElement | undefined, refs: readonly RefElement[], context: ProductContext): void {
  const copy = marker.clone() as TrackAnnotation;
  copy.context = marker.context;
  takeRegionParameters(copy, lead);
  if (copy.layer === undefined || copy.layer === "") {
    const layer = ensureLayer(context, MARKERS_LAYER, MARKERS_LAYER_MODE);
    if (layer !== undefined) copy.layer = layer;
  }
  copy.connect(GENERATED, product === undefined ? undefined : { eid: product.id, lid: "" });
  for (const id of [...copy.linkRefs.keys()]) if (id.startsWith(GENERATED_REF)) copy.connect(id, undefined);
  refs.forEach((ref, i) => copy.connect(`${GENERATED_REF}${i}`, { eid: ref.id, lid: "" }));
  context.model.replace(marker.id, copy);
}

/**
 * The lead with the kind's parameters it lacks, at the defaults of the
 * kind's type (a 3-D kind's marker carries the parameters of its structure,
 * except its paths); the lead itself when it lacks none.
 */
function withKindDefaults(lead: TrackAnnotation, model: PlanModel): TrackAnnotation {
  const typeName = STRUCTURE_TYPES[lead.annotationKind];
  const type = typeName === undefined ? undefined : elementRegistry.create(typeName, model.context);
  if (!(type instanceof ParametricObject)) return lead;
  const view = type.view();
  const missing = type.currentKind().declarations.filter((d) => d.name !== PATHS && !lead.parameters.has(d.name) && KIND_DEFAULT_TYPES.has(d.type));
  if (missing.length === 0) return lead;
  const filled = lead.clone() as TrackAnnotation;
  filled.context = lead.context;
  for (const { name, type: kind } of missing) {
    if (kind === "f") filled.parameters.silentSet(name, "f", view.float(name));
    else if (kind === "i") filled.parameters.silentSet(name, "i", view.int(name));
    else if (kind === "b") filled.parameters.silentSet(name, "b", view.bool(name));
    else filled.parameters.silentSet(name, "s", view.choice(name));
  }
  return filled;
}

/**
 * Applies a valid region: removes the markers' previous product and host
 * references, builds the new product from the lead's parameters, stamps and
 * links it, installs a 3-D product into its hosts, and brings every marker
 * to the lead's parameters with its links. Call inside a change group.
 * Answers the product (none when the region's product draws nothing).
 */
export function applyRegion(region: Region, context: ProductContext, given?: TrackAnnotation): PositionedElement | undefined {
  const model = context.model;
  const found = leadMarker(region, model, given);
  if (found === undefined || !region.valid) return undefined;
  const lead = withKindDefaults(found, model);
  if (lead !== found) model.replace(lead.id, lead);
  const markers = region.markerIds.map((id) => model.find(id)).filter((m): m is TrackAnnotation => m instanceof TrackAnnotation);
  const product = generateProduct(region, lead, model);
  if (product !== undefined) stampProduct(product, region, lead, model);
  removePrevious(markers, model);
  const refs = product === undefined ? [] : placeProduct(product, lead, region, context);
  const leadNow = model.find(lead.id) as TrackAnnotation;
  for (const marker of markers) linkMarker(model.find(marker.id) as TrackAnnotation, leadNow, product, refs, context);
  return product;
}

/** What a refresh of markers did: regions applied, inconsistent regions, and markers in no region or not anchored. */
export interface RefreshCounts {
  applied: number;
  inconsistent: number;
  unresolved: number;
  notAnchored: number;
}

/**
 * Applies every distinct region of the markers once (call inside a change
 * group); markers not anchored and markers in no region are counted and
 * skipped, and an inconsistent region is counted and left as it is.
 */
export function refreshMarkers(markers: readonly TrackAnnotation[], context: ProductContext): RefreshCounts {
  const counts: RefreshCounts = { applied: 0, inconsistent: 0, unresolved: 0, notAnchored: 0 };
  const regionsByKind = new Map<AnnotationKind, Region[]>();
  const done = new Set<string>();
  for (const marker of markers) {
    const current = context.model.find(marker.id);
    if (!(current instanceof TrackAnnotation)) continue;
    if (!isAnchored(current, context.model)) {
      counts.notAnchored++;
      continue;
    }
    const kind = current.annotationKind;
    let regions = regionsByKind.get(kind);
    if (regions === undefined) regionsByKind.set(kind, (regions = regionsOf(context.model, kind)));
    const region = regionOfMarker(current, context.model, regions);
    if (region === undefined) {
      counts.unresolved++;
      continue;
    }
    const key = `${kind}:${regionKey(region)}`;
    if (done.has(key)) continue;
    done.add(key);
    if (!region.valid) {
      counts.inconsistent++;
      continue;
    }
    applyRegion(region, context, current);
    counts.applied++;
  }
  return counts;
}

/** The region's product as an ordinary element (no stamps, no links); none unless the marker sits in a valid region with a product. */
export function standaloneProduct(marker: TrackAnnotation, context: ProductContext): PositionedElement | undefined {
  if (!isAnchored(marker, context.model)) return undefined;
  const region = regionOfMarker(marker, context.model);
  if (region === undefined || !region.valid) return undefined;
  return generateProduct(region, leadMarker(region, context.model, marker)!, context.model);
}
