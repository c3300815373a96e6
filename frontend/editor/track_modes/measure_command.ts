// "Measure" for a selection of track pieces: one dimension line per route
// segment — a "length" dimension between the ends of every straight at least
// 1 long, an "angle" dimension with its radius for every curve of at least
// 0.5° — linked to the track positions of the segment's ends (and, for
// curves, the centre), sized for the longest segment, added in one step.
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { elementRegistry, type ElementRegistry } from "../../document/elements/element_registry";
import { ParametricElement } from "../../document/elements/parametric_element";
import { formatVec3 } from "../../document/syntax/attribute_texts";
import type { DocumentNode } from "../../document/syntax/document_node";
import { CSeg, LSeg } from "../../track/model/track_segments";
import { RefExt } from "../../track/placed/ref_ext";
import type { VectorEditor } from "../core/vector_editor";

const MIN_STRAIGHT = 1;
const MIN_CURVE_DEGREES = 0.5;
const SIZE_REFERENCE = 250;

/** The dimension style before sizing. */
export const DIMENSION_STYLE = { textHeight: 5, indicatorSize: 6, gap: 2, extensionLength: 10, lineWidth: 0.5 };

export interface DimensionPlan {
  kind: "length" | "angle";
  pieceId: string;
  /** Positions: the segment ends (and the curve centre) in the plan, times the plan scale. */
  a: Vec3;
  b: Vec3;
  m?: Vec3;
  /** Track position addresses of the links. */
  linkA: string;
  linkB: string;
  linkM?: string;
  /** Plain length of the measured stretch or the curve's radius and angle. */
  length: number;
  radius?: number;
  angle?: number;
  labelOffset: number;
  textHeight: number;
  indicatorSize: number;
  gap: number;
  extensionLength: number;
  lineWidth: number;
}

const hundredths = (v: number) => (Math.round(v * 100) / 100).toFixed(2).replace(/\.?0+$/, "");

function address(from: string, to: string, distance: number): string {
  return `${from},${to},${hundredths(distance)}`;
}

/** The dimension lines that measure the pieces; `displayUnit` is the length of the display unit in mm. */
export function measureDimensions(pieces: readonly RefExt[], planScale: number, displayUnit = 1): DimensionPlan[] {
  const found: Omit<DimensionPlan, "textHeight" | "indicatorSize" | "gap" | "extensionLength" | "lineWidth">[] = [];
  let longest = 0;
  let bedding = 0;
  for (const piece of pieces) {
    const world = piece.worldTransform(true);
    const at = (polyline: { poseAt(d: number): { position: Vec3 } }, d: number) => world.applyToPoint(polyline.poseAt(d).position).scale(planScale);
    for (const route of piece.placedRoutes()) {
      bedding = Math.max(bedding, route.bedding);
      for (const run of route.runs) {
        const length = run.end - run.start;
        const segment = run.segment;
        if (segment instanceof LSeg && length >= MIN_STRAIGHT) {
          longest = Math.max(longest, length);
          found.push({
            kind: "length",
            pieceId: piece.id,
            a: at(route.polyline, run.start),
            b: at(route.polyline, run.end),
            linkA: address(route.from, route.to, run.start),
            linkB: address(route.from, route.to, run.end),
            length,
            labelOffset: 0,
          });
        } else if (segment instanceof CSeg && segment.rad > 0 && (segment.walkedAngle() * 180) / Math.PI >= MIN_CURVE_DEGREES) {
          longest = Math.max(longest, length);
          const middle = (run.start + run.end) / 2;
          const centre = world.applyToPoint(segment.centre()).scale(planScale);
          found.push({
            kind: "angle",
            pieceId: piece.id,
            a: at(route.polyline, run.start),
            b: at(route.polyline, run.end),
            m: centre,
            linkA: address(route.from, route.to, run.start),
            linkB: address(route.from, route.to, run.end),
            linkM: `C ${address(route.from, route.to, middle)}`,
            length,
            radius: segment.rad,
            angle: segment.walkedAngle(),
            labelOffset: segment.rad / 4,
          });
        }
      }
    }
  }
  const factor = Math.max(1, longest / SIZE_REFERENCE / displayUnit);
  return found.map((dimension) => ({
    ...dimension,
    textHeight: DIMENSION_STYLE.textHeight * factor,
    indicatorSize: DIMENSION_STYLE.indicatorSize * factor,
    gap: DIMENSION_STYLE.gap * factor + (dimension.kind === "length" ? bedding / 2 : 0),
    extensionLength: DIMENSION_STYLE.extensionLength * factor,
    lineWidth: DIMENSION_STYLE.lineWidth * factor,
  }));
}

/** The dimension line element of a planned dimension, built by the page's element types. */
export function dimensionElement(dimension: DimensionPlan, id: string, registry: ElementRegistry, editor: VectorEditor): PlanElement {
  const node: DocumentNode = { _type: "DimensionLine", id, kind: dimension.kind, posA: formatVec3(dimension.a, false), posB: formatVec3(dimension.b, false) };
  if (dimension.m !== undefined) node["posM"] = formatVec3(dimension.m, false);
  const element = registry.build(node, false, editor.model.context);
  if (element instanceof ParametricElement) {
    const p = element.parameters;
    p.set("measureType", "s", dimension.kind);
    p.set("textHeight", "f", dimension.textHeight);
    p.set("indicatorSize", "f", dimension.indicatorSize);
    p.set("gap", "f", dimension.gap);
    p.set("extensionLength", "f", dimension.extensionLength);
    p.set("labelOffset", "f", dimension.labelOffset);
    if (dimension.kind === "angle") p.set("showRadius", "b", true);
  }
  return element;
}

/** Adds the dimension lines of the selected pieces in one step; answers them. */
export function measureSelection(editor: VectorEditor, registry: ElementRegistry = elementRegistry): PlanElement[] {
  const pieces = editor.selectedElements().filter((e): e is RefExt => e instanceof RefExt);
  if (pieces.length === 0) return [];
  const model = editor.model;
  const specs = measureDimensions(pieces, model.context.scale);
  const elements = specs.map((dimension) => dimensionElement(dimension, model.newId(), registry, editor));
  model.inChangeGroup(() => {
    model.add(elements);
    const pairs = specs.flatMap((dimension, i) => {
      const id = elements[i]!.id;
      const links = [["a", dimension.linkA], ["b", dimension.linkB], ...(dimension.linkM === undefined ? [] : [["m", dimension.linkM]])] as const;
      return links.map(([lid, position]) => ({ a: { eid: id, lid }, b: { eid: dimension.pieceId, lid: position } }));
    });
    if (pairs.length > 0) model.link(pairs);
  });
  return elements;
}
