// `Rail`: one track piece of a library (or the reshaped piece inside a placed
// piece) — its attributes, its connectors, routes and switch settings, and
// the drawing children that only draw it. The routes' geometry is cached and
// rebuilt when the rail changed.
import { Vec3 } from "../../platform/core/vec3";
import type { ElementRegistry } from "../../document/elements/element_registry";
import { PlanElement, type ElementFactory, type FactoryMap, type WriteOptions } from "../../document/elements/plan_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import { Connector } from "./connector";
import {
  parseCatalogStatus,
  parseRailKind,
  parseRailSubtype,
  parseTrackMaterial,
  type CatalogStatus,
  type RailKind,
  type RailSubtype,
  type TrackMaterial,
} from "./rail_kinds";
import { RoutePath, SEGMENT_FACTORIES } from "./route_path";
import { withoutDuplicateRoutes } from "./route_signature";
import { walkRoute } from "./route_walk";
import { Setting, settingNode, type Passages } from "./setting";
import type { TrackRoute } from "./track_route";

export const DEFAULT_GAUGE = 16.5;
export const DEFAULT_BEDDING = 30;

const RAIL_FACTORIES: FactoryMap = new Map<string, ElementFactory>([
  ...SEGMENT_FACTORIES,
  ["Connector", () => new Connector()],
  ["Path", () => new RoutePath()],
  ["Setting", () => new Setting()],
]);

const TEXT_ATTRIBUTES = ["mirror", "article", "info0", "info1", "info2", "remark"] as const;
type TextAttribute = (typeof TEXT_ATTRIBUTES)[number];

export interface RailInfo {
  radius: string | undefined;
  length: string | undefined;
  angle: string | undefined;
  remark: string | undefined;
  trackMaterial: TrackMaterial;
}

export class Rail extends PlanElement {
  override type = "Rail";
  declare kind: RailKind;
  declare subtype: RailSubtype;
  declare texts: Partial<Record<TextAttribute, string>>;
  /** Gauges or systems a transition piece leads to. */
  declare transitionTo: string[];
  /** A flex piece the gap and parallel tools must not offer. */
  declare noAutoFlex: boolean;
  /** The piece's own material; the module's otherwise. */
  declare ownMaterial: TrackMaterial | undefined;
  declare catalogStatus: CatalogStatus;
  /** Taken from the module. */
  declare gauge: number;
  declare bedding: number;
  declare roadbed: boolean;
  declare moduleMaterial: TrackMaterial;
  /** Routes in document order, duplicates merged. */
  declare paths: RoutePath[];
  declare connectors: Map<string, Connector>;
  /** Setting name → passages, in document order. */
  declare settings: Map<string, Passages>;
  /** +1 on every change; the cached routes belong to one value. */
  declare changeCount: number;
  private declare routeCache: { changeCount: number; routes: TrackRoute[] } | undefined;
  /** The subtype text as read; it is resolved again once the kind is known (attributes come in any order). */
  private declare subtypeText: string;

  protected override resetState(): void {
    super.resetState();
    this.kind = "unknown";
    this.subtype = "none";
    this.texts = {};
    this.transitionTo = [];
    this.noAutoFlex = false;
    this.ownMaterial = undefined;
    this.catalogStatus = "active";
    this.gauge = DEFAULT_GAUGE;
    this.bedding = DEFAULT_BEDDING;
    this.roadbed = false;
    this.moduleMaterial = "nickel_silver";
    this.paths = [];
    this.connectors = new Map();
    this.settings = new Map();
    this.changeCount = 1;
    this.routeCache = undefined;
    this.subtypeText = "";
  }

  get name(): string {
    return this.id;
  }

  override childFactories(): FactoryMap {
    return RAIL_FACTORIES;
  }

  protected override isQuietlyKept(_name: string): boolean {
    return false;
  }

  protected override applyAttribute(name: string, text: string): boolean {
    switch (name) {
      case "kind":
        this.kind = parseRailKind(text);
        this.subtype = parseRailSubtype(this.kind, this.subtypeText);
        return true;
      case "subtype":
        this.subtypeText = text;
        this.subtype = parseRailSubtype(this.kind, text);
        return true;
      case "transto":
        this.transitionTo = text.split(",").map((part) => part.trim()).filter((part) => part !== "");
        return true;
      case "lflex":
        this.noAutoFlex = text === "true";
        return true;
      case "trackMaterial":
        this.ownMaterial = parseTrackMaterial(text);
        return true;
      case "catalogStatus":
        this.catalogStatus = parseCatalogStatus(text);
        return true;
      default:
        if ((TEXT_ATTRIBUTES as readonly string[]).includes(name)) {
          this.texts[name as TextAttribute] = text;
          return true;
        }
        return false;
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "kind":
        return this.kind;
      case "subtype":
        return this.subtype;
      case "transto":
        return this.transitionTo.length > 0 ? this.transitionTo.join(", ") : undefined;
      case "lflex":
        return this.noAutoFlex ? "true" : undefined;
      case "trackMaterial":
        return this.ownMaterial;
      case "catalogStatus":
        return this.catalogStatus;
      default:
        return (TEXT_ATTRIBUTES as readonly string[]).includes(name) ? this.texts[name as TextAttribute] : undefined;
    }
  }

  /** A drawing path inside a rail is written `path`, so that it does not collide with the route tag. */
  protected override consumeChild(node: DocumentNode, legacy: boolean, registry: ElementRegistry): boolean {
    if (node._type !== "path") return false;
    const drawing = registry.create("Path", this.context);
    drawing.type = "path";
    drawing.read(node, legacy, registry);
    drawing.parent = this;
    (this.children ??= []).push(drawing);
    return true;
  }

  protected override afterRead(legacy: boolean): void {
    super.afterRead(legacy);
    const drawings: PlanElement[] = [];
    const paths: RoutePath[] = [];
    for (const child of this.children ?? []) {
      if (child instanceof RoutePath) paths.push(child);
      else if (child instanceof Connector) this.connectors.set(child.name, child);
      else if (child instanceof Setting) this.settings.set(child.id, child.passages);
      else drawings.push(child);
    }
    this.paths = withoutDuplicateRoutes(paths);
    this.children = this.children === undefined ? undefined : drawings;
  }

  protected override writeAttributes(node: DocumentNode, _legacy: boolean, _options: WriteOptions): void {
    node["kind"] = this.kind;
    if (this.subtype !== "none") node["subtype"] = this.subtype;
    if (this.ownMaterial !== undefined) node["trackMaterial"] = this.ownMaterial;
    if (this.catalogStatus !== "active") node["catalogStatus"] = this.catalogStatus;
    if (this.transitionTo.length > 0) node["transto"] = this.transitionTo.join(", ");
    if (this.noAutoFlex) node["lflex"] = "true";
    for (const name of TEXT_ATTRIBUTES) {
      const text = this.texts[name];
      if (text !== undefined) node[name] = text;
    }
  }

  /** Routes, then connectors, then settings (passages as "ap0", "ap1", …), then the drawing children. */
  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const items = [
      ...this.paths.map((path) => path.toNode(legacy, options)),
      ...[...this.connectors.values()].map((connector) => connector.toNode(legacy, options)),
      ...[...this.settings].map(([name, passages]) => settingNode(name, passages, legacy)),
      ...(this.children ?? []).map((child) => child.toNode(legacy, options)),
    ];
    if (items.length > 0) node._items = items;
    return node;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof Rail)) throw new Error("assignFrom must be instance of Rail");
    super.assignFrom(source);
    this.kind = source.kind;
    this.subtype = source.subtype;
    this.texts = { ...source.texts };
    this.transitionTo = [...source.transitionTo];
    this.noAutoFlex = source.noAutoFlex;
    this.ownMaterial = source.ownMaterial;
    this.catalogStatus = source.catalogStatus;
    this.gauge = source.gauge;
    this.bedding = source.bedding;
    this.roadbed = source.roadbed;
    this.moduleMaterial = source.moduleMaterial;
    this.paths = source.paths.map((path) => this.adopt(path.clone() as RoutePath));
    this.connectors = new Map([...source.connectors].map(([name, connector]) => [name, this.adopt(connector.clone() as Connector)]));
    this.settings = new Map([...source.settings].map(([name, passages]) => [name, new Map(passages)]));
    this.changeCount = source.changeCount;
  }

  private adopt<T extends PlanElement>(element: T): T {
    element.parent = this;
    return element;
  }

  override markModified(geometry = true): void {
    super.markModified(geometry);
    this.changeCount++;
  }

  override displayName(): string {
    return this.texts.article ?? this.id;
  }

  get mirrorName(): string | undefined {
    return this.texts.mirror;
  }

  trackMaterial(): TrackMaterial {
    return this.ownMaterial ?? this.moduleMaterial;
  }

  info(): RailInfo {
    return {
      radius: this.texts.info0,
      length: this.texts.info1,
      angle: this.texts.info2,
      remark: this.texts.remark,
      trackMaterial: this.trackMaterial(),
    };
  }

  /** Takes the module's gauge, bedding, road bed and material. */
  takeModuleDefaults(gauge: number, bedding: number, roadbed: boolean, material: TrackMaterial): void {
    this.gauge = gauge;
    this.bedding = bedding;
    this.roadbed = roadbed;
    this.moduleMaterial = material;
    this.changeCount++;
  }

  addConnector(connector: Connector): void {
    connector.parent = this;
    connector.context = this.context;
    this.connectors.set(connector.name, connector);
    this.markModified();
  }

  addPath(path: RoutePath): void {
    path.parent = this;
    path.context = this.context;
    this.paths.push(path);
    this.markModified();
  }

  settingNames(): string[] {
    return [...this.settings.keys()];
  }

  /** One route per path, walked from its `from` connector (the origin when the connector is missing). */
  routes(): TrackRoute[] {
    if (this.routeCache?.changeCount !== this.changeCount) {
      const routes = this.paths.map((path): TrackRoute => {
        const start = this.connectors.get(path.from)?.position ?? new Vec3();
        const { polyline, curve, runs } = walkRoute(path.segments(), start);
        return { from: path.from, to: path.to, polyline, curve, runs, gauge: this.gauge, bedding: this.bedding, path };
      });
      this.routeCache = { changeCount: this.changeCount, routes };
    }
    return this.routeCache.routes;
  }

  /** The sum over all routes of their segments' lengths. */
  totalPathLength(): number {
    return this.paths.reduce((sum, path) => sum + path.segments().reduce((s, segment) => s + segment.length(), 0), 0);
  }
}
