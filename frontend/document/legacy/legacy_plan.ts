// What a binary plan of an older product version decodes into, the track
// layer's part in it (placed pieces are made by a factory the caller passes
// in, since this folder builds on nothing above the platform), and the
// making of the current element types from the decoded records.
import { Pose } from "../../platform/core/pose";
import { Vec3, type Point3Like } from "../../platform/core/vec3";
import { elementRegistry, type ElementRegistry } from "../elements/element_registry";
import { KeptPositionedElement } from "../elements/element_types";
import type { PlanElement } from "../elements/plan_element";
import { PositionedElement } from "../elements/positioned_element";
import { textRectFromText } from "../drawing/legacy_text";
import { PolygonElement } from "../drawing/polygon_element";
import { TextElement } from "../drawing/text_element";
import type { MeasuringDevice } from "../richtext/text_metrics";
import { formatNumber, type Rgba } from "../syntax/attribute_texts";
import { newLayer, type LayerRecord } from "../plan/layers";

/** The scale a pole of an older plan is converted with. */
export const LEGACY_POLE_SCALE = 87;

/** The own rail of a flexible piece, in the piece's frame. */
export interface FlexibleRail {
  /** The points of its one Bezier segment. */
  points: Vec3[];
  /** Direction of connector "c0" at the first point. */
  startDirection: Vec3;
  /** Direction of connector "c1" at the last point. */
  endDirection: Vec3;
}

/** A track piece as decoded: what the track layer needs to make the placed piece. */
export interface LegacyPiece {
  id: string;
  library: string;
  rail: string;
  layer: string;
  color: Rgba;
  pose: Pose;
  /** Connector name → id of the joined piece. */
  connections: Map<string, string>;
  flexible?: FlexibleRail;
}

/** The track layer's part in decoding: rails of loaded libraries, loading, and the placed pieces. */
export interface LegacyTrackFactory {
  /** The connectors (name → pose in the rail's frame) of a rail of a loaded library; none when not known. */
  railConnectors(library: string, rail: string): ReadonlyMap<string, Pose> | undefined;
  /** Starts loading the libraries; settles when they are loaded or failed. */
  loadLibraries(names: readonly string[]): Promise<void>;
  makePiece(piece: LegacyPiece): PlanElement;
}

export interface LegacyDecodeOptions {
  tracks: LegacyTrackFactory;
  /** Measures texts for their boxes; fixed proportions when none. */
  device?: MeasuringDevice;
  registry?: ElementRegistry;
  /** Converts an element of an older type (here the poles) to its current type. */
  fromLegacyElement?: (element: PlanElement, scale: number) => PlanElement;
  /** Longest wait for the libraries of a version-3 plan, in milliseconds. */
  libraryWait?: number;
}

/** The decoded plan: its elements and the layers they use; author and remark in version 3 only. */
export interface LegacyPlan {
  version: 1 | 2 | 3;
  author?: string;
  remark?: string;
  elements: PlanElement[];
  layers: LayerRecord[];
}

/** The layers of a decoded plan: a layer number n is the layer named n, made on first use. */
export class LegacyLayers {
  readonly records: LayerRecord[] = [];

  nameOf(layerNumber: number): string {
    const name = String(layerNumber);
    if (!this.records.some((layer) => layer.name === name)) this.records.push(newLayer(name));
    return name;
  }
}

/** A colour of the file: red in bits 0-7, green 8-15, blue 16-23. */
export function fileColor(value: number): Rgba {
  return { r: (value & 0xff) / 255, g: ((value >>> 8) & 0xff) / 255, b: ((value >>> 16) & 0xff) / 255, a: 1 };
}

export const BLACK: Rgba = { r: 0, g: 0, b: 0, a: 1 };

/** Every y of the file points the other way. */
export function planPoint(x: number, y: number, z = 0): Vec3 {
  return new Vec3(x, -y, z);
}

/** The plan direction of a file angle. */
export function planDirection(angle: number): Vec3 {
  return new Vec3(Math.cos(angle), -Math.sin(angle), 0);
}

/** The element-making context of one decoding. */
export class LegacyElements {
  readonly layers = new LegacyLayers();
  private readonly registry: ElementRegistry;

  constructor(readonly options: LegacyDecodeOptions) {
    this.registry = options.registry ?? elementRegistry;
  }

  piece(piece: LegacyPiece): PlanElement {
    return this.options.tracks.makePiece(piece);
  }

  /** A text of the file as a text box of its measured size. */
  text(position: Point3Like, text: string, layer: string | undefined, style: { font?: string; size?: number; color?: Rgba } = {}): PlanElement {
    const element = new TextElement();
    element.text = text;
    if (style.font !== undefined && style.font !== "") element.fontName = style.font;
    if (style.size !== undefined) element.size = style.size;
    element.fillColor = { ...(style.color ?? BLACK) };
    element.layer = layer;
    element.setPoseParts(new Pose(position));
    return textRectFromText(element, this.options.device);
  }

  polygon(points: Vec3[], layer: string | undefined, shape: { closed: boolean; filled: boolean; table?: boolean; line: Rgba; fill?: Rgba }): PlanElement {
    const element = new PolygonElement();
    element.points = points;
    element.closed = shape.closed;
    element.filled = shape.filled;
    element.table = shape.table ?? false;
    element.lineColor = { ...shape.line };
    if (shape.fill !== undefined) element.fillColor = { ...shape.fill };
    element.layer = layer;
    return element;
  }

  group(children: PlanElement[]): PlanElement {
    const group = this.positioned("Group");
    group.addChildren(children);
    return group;
  }

  /** A `Pole`, handed to the conversion of older types when there is one. */
  pole(pose: Pose, layer: string, sizes: { height: number; boom: number; socketWidth: number; double: boolean }): PlanElement {
    const pole = this.positioned("Pole");
    pole.setAttribute("height", formatNumber(sizes.height));
    pole.setAttribute("boom", formatNumber(sizes.boom));
    pole.setAttribute("socketwidth", formatNumber(sizes.socketWidth));
    if (sizes.double) pole.setAttribute("double", "true");
    pole.setPoseParts(pose);
    pole.layer = layer;
    return this.options.fromLegacyElement?.(pole, LEGACY_POLE_SCALE) ?? pole;
  }

  private positioned(type: string): PositionedElement {
    const made = this.registry.create(type, undefined);
    const element = made instanceof PositionedElement ? made : new KeptPositionedElement();
    element.type = type;
    return element;
  }
}
