// `Path` (kind "path"): a free outline from SVG path data or the outline of a
// path-shape family, drawn with its line style, fill colour and markers, and
// extruded into a solid when it has a thickness. `ConnectorLine` (kind
// "connector_line"): a path whose first and last points are the links "a" and "b".
import type { Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricElement } from "../elements/parametric_element";
import type { PlanElement } from "../elements/plan_element";
import type { PickLine } from "../elements/positioned_element";
import { poseFromMatrix, poseMatrix, scaleMatrix } from "../elements/pose_matrix";
import { connectorLineAnchors, pathAnchors, resolvePathPositionId, toWorld, type SubPathEnds } from "../links/drawing_anchors";
import type { LinkAnchor } from "../links/link_types";
import { resolveEndpoint } from "../links/element_links";
import { applyLineStyleAttribute, copyLineStyle, defaultLineStyle, LINE_STYLE_ATTRIBUTES, writeLineStyleAttributes, type LineStyle } from "../properties/line_style";
import type { DocumentNode } from "../syntax/document_node";
import { formatNumber } from "../syntax/attribute_texts";
import type { WriteOptions } from "../elements/plan_element";
import { Drawing, isVisibleColor } from "./drawing_data";
import { BLACK, isDrawingElement, LIGHT_GREY, nearestToRay, type DrawingElement, type DrawingView, type TextBox } from "./drawing_element";
import { pathShapes, type PathShapeFamily, type PathShapeValue } from "./path_shapes";
import { formatSvgPath, parseSvgPath, transformSvgPath, type FlatSubPath } from "./svg_path";

const MARKERS = ["marker-start", "marker-mid", "marker-end"] as const;
const FAMILY_VALUES = "pathShapeValues";
const SHAPE_PREFIX = "pathShape.";
const SHORT_DIRECTION = 1e-5;

function lineStyleNode(style: LineStyle): DocumentNode {
  const node: DocumentNode = { _type: "style" };
  writeLineStyleAttributes(style, node);
  if (style.width === 0) delete node["width"];
  if (style.miterLimit === 4) delete node["miter-limit"];
  return node;
}

export class PathElement extends ParametricElement implements DrawingElement {
  override type = "Path";
  declare pathData: string;
  declare thickness: number;
  declare lineStyle: LineStyle;
  declare markers: Record<(typeof MARKERS)[number], string | undefined>;
  private declare parsed: { data: string; subPaths: FlatSubPath[] | string } | undefined;

  protected override resetState(): void {
    super.resetState();
    this.pathData = "";
    this.thickness = 0;
    this.lineStyle = defaultLineStyle();
    this.markers = { "marker-start": undefined, "marker-mid": undefined, "marker-end": undefined };
    this.parsed = undefined;
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "path") {
      this.pathData = text;
      return true;
    }
    if (name === "thickness") {
      this.thickness = Number(text) || 0;
      return true;
    }
    if (name === "shape") return true;
    if ((MARKERS as readonly string[]).includes(name)) {
      this.markers[name as (typeof MARKERS)[number]] = text;
      return true;
    }
    if ((LINE_STYLE_ATTRIBUTES as readonly string[]).includes(name)) return applyLineStyleAttribute(this.lineStyle, name, text);
    return super.applyAttribute(name, text, legacy);
  }

  protected override ownAttribute(name: string): string | undefined {
    if (name === "path") return this.pathData;
    if (name === "thickness") return formatNumber(this.thickness);
    if ((MARKERS as readonly string[]).includes(name)) return this.markers[name as (typeof MARKERS)[number]];
    if ((LINE_STYLE_ATTRIBUTES as readonly string[]).includes(name)) return lineStyleNode(this.lineStyle)[name] as string | undefined;
    return super.ownAttribute(name);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["path"] = this.pathData;
    if (this.thickness !== 0) node["thickness"] = formatNumber(this.thickness);
    const style = lineStyleNode(this.lineStyle);
    for (const key of Object.keys(style)) if (key !== "_type") node[key] = style[key];
    for (const marker of MARKERS) if (this.markers[marker] !== undefined) node[marker] = this.markers[marker];
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    const path = source as PathElement;
    this.pathData = path.pathData;
    this.thickness = path.thickness;
    this.lineStyle = copyLineStyle(path.lineStyle);
    this.markers = { ...path.markers };
    this.parsed = undefined;
  }

  override isSolid(): boolean {
    return this.thickness > 0;
  }

  override kinds(): { id: string; label: string }[] {
    return [{ id: "free", label: "Free path" }, ...pathShapes.all().map((family) => ({ id: family.id, label: family.id }))];
  }

  // ---- outline ----

  /** The sub-paths of the outline, or the text of why the data cannot be read. */
  subPaths(): FlatSubPath[] | string {
    if (this.parsed?.data !== this.pathData) this.parsed = { data: this.pathData, subPaths: parseSvgPath(this.pathData) };
    return this.parsed.subPaths;
  }

  private readableSubPaths(): FlatSubPath[] {
    const subPaths = this.subPaths();
    return typeof subPaths === "string" ? [] : subPaths;
  }

  /** Sets new path data: editing the outline makes the path a free path. */
  setPathData(data: string): void {
    this.pathData = data;
    this.parameters.silentSet("pathShape", "s", "");
    this.markModified(true);
  }

  // ---- path shapes ----

  pathShapeId(): string {
    return this.parameters.get("pathShape", "s") ?? "";
  }

  private box(): { width: number; height: number; x: number; y: number } {
    const f = (name: string, fallback: number) => this.parameters.get(name, "f") ?? fallback;
    return { width: f("pathShapeWidth", 100), height: f("pathShapeHeight", 100), x: f("pathShapeX", 0), y: f("pathShapeY", 0) };
  }

  familyValues(): Record<string, PathShapeValue> {
    const values: Record<string, PathShapeValue> = {};
    const map = this.parameters.get(FAMILY_VALUES, "map");
    for (const key of map?.values.keys() ?? []) {
      const name = key.startsWith(SHAPE_PREFIX) ? key.slice(SHAPE_PREFIX.length) : key;
      const value = map!.get(key, "f") ?? map!.get(key, "b") ?? map!.get(key, "s");
      if (value !== undefined) values[name] = value;
    }
    return values;
  }

  private setFamilyValues(values: Readonly<Record<string, PathShapeValue>>): void {
    const entries: Record<string, string | number | boolean> = {};
    for (const [name, value] of Object.entries(values)) entries[SHAPE_PREFIX + name] = value;
    this.parameters.silentSet(FAMILY_VALUES, "map", entries);
  }

  /** Chooses a family ("free" or "" clears it), fills missing values from its defaults and regenerates the outline. */
  choosePathShape(id: string): void {
    const family = id === "free" ? undefined : pathShapes.get(id);
    if (family === undefined) {
      this.parameters.silentSet("pathShape", "s", "");
      this.markModified(true);
      return;
    }
    this.parameters.silentSet("pathShape", "s", id);
    const box = this.box();
    this.setFamilyValues({ ...family.defaults(box.width, box.height), ...this.familyValues() });
    this.regenerate();
  }

  /** Regenerates the outline of the family: the generator's outline moved by the box position. */
  regenerate(): void {
    const family = pathShapes.get(this.pathShapeId());
    if (family === undefined) return;
    const box = this.box();
    const loops = family.outline(box.width, box.height, this.familyValues()).map((loop) => ({ ...loop, points: loop.points.map((p) => p.add(new Vec2(box.x, box.y))) }));
    this.pathData = formatSvgPath(loops);
    this.markModified(true);
  }

  setPathShapeBox(width: number, height: number, x: number, y: number): void {
    this.parameters.silentSet("pathShapeWidth", "f", width);
    this.parameters.silentSet("pathShapeHeight", "f", height);
    this.parameters.silentSet("pathShapeX", "f", x);
    this.parameters.silentSet("pathShapeY", "f", y);
    this.regenerate();
  }

  setPathShapeValue(name: string, value: PathShapeValue): void {
    this.setFamilyValues({ ...this.familyValues(), [name]: value });
    this.regenerate();
  }

  /**
   * Maps the outline by the local transform. A mirror in the plan plane keeps
   * a family that can mirror: the frame takes the mirror's rotation and the
   * family the mirrored values; any other mirror makes the path free. Lengths
   * of the line style scale by the mean of the axis scales.
   */
  protected override applyLocalTransform(local: Mat4): boolean {
    const m = local.m;
    const a = m[0]!, b = m[4]!, c = m[1]!, d = m[5]!;
    const determinant = a * d - b * c;
    const mean = (Math.hypot(a, c) + Math.hypot(b, d)) / 2;
    const family = pathShapes.get(this.pathShapeId());
    const inPlane = Math.abs(m[2]!) < 1e-9 && Math.abs(m[6]!) < 1e-9 && m[10]! > 0;
    if (family !== undefined && determinant < 0 && inPlane && family.mirrorRemap !== undefined) {
      const frame = poseMatrix(this.pose).multiply(local).multiply(scaleMatrix(1 / mean)).multiply(scaleMatrix(-1, 1, 1));
      this.setPoseParts(poseFromMatrix(frame));
      this.setFamilyValues(family.mirrorRemap(this.familyValues()));
      this.parameters.silentSet("pathShapeX", "f", -this.box().x);
      this.scaleFamily(family, mean);
    } else if (family !== undefined && determinant > 0) {
      this.scaleFamily(family, mean);
    } else {
      const mapped = transformSvgPath(this.pathData, { a, b, c, d, e: m[12]!, f: m[13]! });
      // Path data that cannot be read is kept as it is.
      if ("data" in mapped) this.pathData = mapped.data;
      if (family !== undefined) this.parameters.silentSet("pathShape", "s", "");
    }
    this.thickness *= mean;
    this.lineStyle.width *= mean;
    if (this.lineStyle.dash !== undefined) this.lineStyle.dash = this.lineStyle.dash.map((v) => v * mean);
    if (this.lineStyle.hatch !== undefined) {
      this.lineStyle.hatch.spacing *= mean;
      this.lineStyle.hatch.width *= mean;
    }
    this.parsed = undefined;
    return true;
  }

  /** Multiplies the family's length parameters and its box by a factor and regenerates the outline. */
  private scaleFamily(family: PathShapeFamily, factor: number): void {
    const values = this.familyValues();
    if (Math.abs(factor - 1) > 1e-12) {
      for (const parameter of family.parameters) if (parameter.length && typeof values[parameter.name] === "number") values[parameter.name] = (values[parameter.name] as number) * factor;
      this.setFamilyValues(values);
    }
    const box = this.box();
    this.setPathShapeBox(box.width * factor, box.height * factor, box.x * factor, box.y * factor);
  }

  protected override scaleLengths(): boolean {
    return true;
  }

  // ---- drawing ----

  /** The path's own line style parameter, else its line-style attributes. */
  effectiveLineStyle(): LineStyle {
    return this.parameters.get("lineStyle2d", "linestyle") ?? this.lineStyle;
  }

  lineColorOrDefault() {
    return this.effectiveLineStyle().styleLineColor ?? this.lineColor ?? BLACK;
  }

  fillColorOrDefault() {
    return this.effectiveLineStyle().styleFillColor ?? this.fillColor ?? LIGHT_GREY;
  }

  drawLocal(drawing: Drawing, view: DrawingView): void {
    const subPaths = this.subPaths();
    if (typeof subPaths === "string" || subPaths.length === 0) {
      console.warn("no path ", this.id, typeof subPaths === "string" ? subPaths : "");
      return;
    }
    const closed = subPaths.filter((s) => s.closed).map((s) => s.points);
    if (view === "3d" && this.thickness > 0) {
      const material = this.parameters.get("material", "material");
      drawing.extrude(closed, 0, this.thickness, material?.color ?? this.fillColorOrDefault());
    } else if (closed.length > 0 && isVisibleColor(this.fillColorOrDefault())) drawing.fill(closed, this.fillColorOrDefault());
    const style = this.effectiveLineStyle();
    if (style.hatch !== undefined && closed.length > 0) drawing.hatch(closed, style.hatch);
    const options = { dash: style.dash, dashOffset: style.dashOffset, z: view === "3d" ? this.thickness : 0, cap: style.cap, join: style.join, miterLimit: style.miterLimit };
    for (const sub of subPaths) drawing.stroke(sub.points, sub.closed, this.lineColorOrDefault(), style.width, options);
    this.drawMarkers(drawing, view, subPaths);
  }

  /** The marker elements at the start, the inner vertices and the end, turned to the path's direction there. */
  private drawMarkers(drawing: Drawing, view: DrawingView, subPaths: readonly FlatSubPath[]): void {
    const place = (id: string | undefined, at: Vec2, direction: Vec2) => {
      if (id === undefined || id === "") return;
      const marker = this.findElementQuietly(id);
      if (!isDrawingElement(marker) || marker === (this as unknown)) return;
      const placed = new Drawing(drawing.transform.multiply(Mat4.translation(at.x, at.y, 0)).multiply(Mat4.rotationZ(Math.atan2(direction.y, direction.x))));
      marker.drawLocal(placed, view);
      drawing.append(placed);
    };
    for (const sub of subPaths) {
      const segments = sub.segments;
      const first = segments[0];
      const last = segments[segments.length - 1];
      if (first === undefined || last === undefined) continue;
      place(this.markers["marker-start"], first.start, first.startDirection);
      for (let k = 1; k < segments.length; k++) {
        const incoming = segments[k - 1]!.endDirection;
        const outgoing = segments[k]!.startDirection;
        const sum = incoming.add(outgoing);
        place(this.markers["marker-mid"], segments[k]!.start, sum.length() < SHORT_DIRECTION ? incoming : sum.normalize());
      }
      place(this.markers["marker-end"], last.end, last.endDirection);
    }
  }

  private findElementQuietly(id: string): PlanElement | undefined {
    return this.context?.findElement(id);
  }

  textBox(): TextBox | undefined {
    return undefined;
  }

  pickOutline(): { points: Vec2[]; closed: boolean }[] {
    return this.readableSubPaths().map((s) => ({ points: s.points, closed: s.closed }));
  }

  picksInside(): boolean {
    return false;
  }

  nearestToRay(ray: Ray): Vec3 | undefined {
    return nearestToRay(this, ray);
  }

  // ---- anchors ----

  private subPathEnds(): SubPathEnds[] {
    const v3 = (p: Vec2) => new Vec3(p.x, p.y, 0);
    return this.readableSubPaths().map((sub) => ({
      closed: sub.closed,
      segments: sub.segments.map((s) => ({ start: v3(s.start), end: v3(s.end), startDirection: v3(s.startDirection), endDirection: v3(s.endDirection) })),
    }));
  }

  override anchors(pickLine?: PickLine): LinkAnchor[] {
    return [...super.anchors(pickLine), ...toWorld(pathAnchors(this.subPathEnds(), this), this.worldTransform(true))];
  }

  override resolvePositionId(positionId: string, previous: Vec3 | undefined): LinkAnchor | undefined {
    return resolvePathPositionId(this.subPathEnds(), positionId, previous);
  }
}

export class ConnectorLine extends PathElement {
  override type = "ConnectorLine";

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "fromId" || name === "fromLinkId" || name === "toId" || name === "toLinkId") return true;
    return super.applyAttribute(name, text, legacy);
  }

  /** The points of the line in its own frame (the first sub-path's). */
  points(): Vec3[] {
    const sub = this.pickOutline()[0];
    return sub === undefined ? [] : sub.points.map((p) => new Vec3(p.x, p.y, 0));
  }

  override anchors(): LinkAnchor[] {
    return toWorld(connectorLineAnchors(this.points(), this), this.worldTransform(true));
  }

  /** The first point follows the element linked as "a", the last the one linked as "b". */
  override followMovedElements(moved: ReadonlySet<string>): boolean {
    const context = this.context;
    const inverse = this.worldTransform(true).inverse();
    const sub = this.pickOutline()[0];
    if (context === undefined || inverse === null || sub === undefined || sub.points.length < 2) return false;
    const points = [...sub.points];
    let changed = false;
    for (const [linkId, index] of [["a", 0], ["b", points.length - 1]] as const) {
      const target = this.linkRefs.get(linkId)?.target;
      if (target === undefined || !moved.has(target.eid)) continue;
      const anchor = resolveEndpoint(target, (id) => context.findElement(id));
      if (anchor === undefined) continue;
      const local = inverse.applyToPoint(anchor.position);
      if (local.x === points[index]!.x && local.y === points[index]!.y) continue;
      points[index] = new Vec2(local.x, local.y);
      changed = true;
    }
    if (!changed) return false;
    this.pathData = formatSvgPath([{ points, closed: false }]);
    this.markModified(true);
    return true;
  }
}
