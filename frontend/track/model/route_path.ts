// `Path` inside a `Rail`: one route a train can take from connector `a` to
// connector `b`, made of track segments in any order.
import type { ElementFactory, FactoryMap, WriteOptions } from "../../document/elements/plan_element";
import { PlanElement } from "../../document/elements/plan_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import { BezSeg, CSeg, LSeg, TrackSegment } from "./track_segments";

export const SEGMENT_FACTORIES: FactoryMap = new Map<string, ElementFactory>([
  ["LSeg", () => new LSeg()],
  ["CSeg", () => new CSeg()],
  ["BezSeg", () => new BezSeg()],
]);

export class RoutePath extends PlanElement {
  override type = "Path";
  declare from: string;
  declare to: string;

  protected override resetState(): void {
    super.resetState();
    this.from = "";
    this.to = "";
  }

  get name(): string {
    return this.id;
  }

  override childFactories(): FactoryMap {
    return SEGMENT_FACTORIES;
  }

  protected override applyAttribute(name: string, text: string): boolean {
    if (name === "a") this.from = text;
    else if (name === "b") this.to = text;
    else return false;
    return true;
  }

  protected override ownAttribute(name: string): string | undefined {
    return name === "a" ? this.from : name === "b" ? this.to : undefined;
  }

  protected override writeAttributes(node: DocumentNode, _legacy: boolean, _options: WriteOptions): void {
    node["a"] = this.from;
    node["b"] = this.to;
  }

  override assignFrom(source: PlanElement): void {
    super.assignFrom(source);
    this.from = (source as RoutePath).from;
    this.to = (source as RoutePath).to;
  }

  /** The route's track segments in document order. */
  segments(): TrackSegment[] {
    return (this.children ?? []).filter((child): child is TrackSegment => child instanceof TrackSegment);
  }

  /** Adds a segment as running track. */
  addSegment(segment: TrackSegment): void {
    segment.isTrack = true;
    this.addChildren([segment]);
  }
}
