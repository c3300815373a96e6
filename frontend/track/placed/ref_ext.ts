// `RefExt`: a track piece laid in a plan. It names a rail of a library and
// places it with its pose; it records the pieces its connectors are joined
// to, the switch setting, a height profile per connector and cant lists per
// route, its display options, and, when reshaped, a modified rail of its own.
// Its placed routes are the rail's routes with the height profile applied.
import type { Ray } from "../../platform/core/geometry3";
import type { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import { Vec3, Z_AXIS } from "../../platform/core/vec3";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { ElementFactory, FactoryMap, PlanElement, WriteOptions } from "../../document/elements/plan_element";
import { linearDeterminant } from "../../document/elements/pose_matrix";
import { PositionedElement, type PickLine, type ScalingMode } from "../../document/elements/positioned_element";
import { LinkAnchor, type LinkDescriptor, type LinkEndpoint, type OpenFilter } from "../../document/links/link_types";
import { formatColor, formatNumber, formatVec3, parseColor, parseNumberOrZero, parseVec3, type Rgba } from "../../document/syntax/attribute_texts";
import { attributeText, type DocumentNode } from "../../document/syntax/document_node";
import { Rail } from "../model/rail";
import { fixRailName } from "../model/rail_kinds";
import { transformRail } from "../model/rail_mirror";
import { CSeg } from "../model/track_segments";
import { routeKey, runAt, type TrackRoute } from "../model/track_route";
import {
  FLAT,
  formatCantProfiles,
  formatHeightProfiles,
  isFlat,
  parseCantProfiles,
  parseHeightProfiles,
  reversedRecord,
  type HeightRecord,
} from "./height_profile";
import { isTrackLibraries, type TrackLibraries } from "./track_libraries";
import { formatTrackAddress, parseTrackAddress, withoutMarker, type TrackAddress } from "./track_address";
import { bridgeAngle, bridgeRotation, turnBridge, turntableModel, turntablePosition, type TurntableModel } from "./turntable";
import { applyVerticalProfile } from "./vertical_profile";

export type LineStyleName = "solid" | "dashed" | "dotted";

export const DEFAULT_DISPLAY_BITS = 108;
export const DEFAULT_NAME_HEIGHT = 30;
const LEGACY_NAME_HEIGHT_FACTOR = (1.117 * 25.4) / 72;
const REF_EXT_CHILDREN: FactoryMap = new Map<string, ElementFactory>([["Rail", () => new Rail()]]);

export interface TrackSnapPoint {
  kind: "connector" | "track_pos";
  pose: Pose;
  connector?: string;
  address?: string;
}

function worldPose(m: Mat4, local: Pose): Pose {
  return new Pose(m.applyToPoint(local.position), m.applyToDirection(local.direction), m.applyToDirection(local.up));
}

function colorText(color: Rgba): string {
  return formatColor(color, "translucent");
}

export class RefExt extends PositionedElement {
  override type = "RefExt";
  declare moduleName: string;
  declare railName: string;
  declare displayBits: number;
  declare beddingColor: Rgba | undefined;
  declare sleeperColor: Rgba | undefined;
  /** 0 none, 1 first word of the name, 2 whole name. */
  declare nameShown: number;
  declare nameHeight: number;
  declare minRadius: number | undefined;
  declare heights: Map<string, HeightRecord>;
  declare cants: Map<string, number[]>;
  declare textPosition: Vec3 | undefined;
  declare textHorizontal: boolean;
  /** Degrees in [0, 360). */
  declare textRotation: number | undefined;
  declare lineWidth: number;
  declare lineStyle: LineStyleName;
  declare settingName: string | undefined;
  /** Connector name → id of the joined piece, or none for an open connector that was recorded. */
  declare connections: Map<string, string | undefined>;
  /** The reshaped geometry, when the piece carries its own rail. */
  declare modifiedRail: Rail | undefined;
  /** +1 whenever the height or cant profiles change. */
  declare profileRevision: number;
  /** The bridge angle shown (turntables); none until first shown. */
  declare currentBridgeAngle: number | undefined;
  private declare waitingForLibrary: boolean;
  private declare routeCache: { rail: Rail; changeCount: number; profileRevision: number; angle: number; routes: TrackRoute[] } | undefined;

  protected override resetState(): void {
    super.resetState();
    this.moduleName = "";
    this.railName = "";
    this.displayBits = DEFAULT_DISPLAY_BITS;
    this.beddingColor = undefined;
    this.sleeperColor = undefined;
    this.nameShown = 0;
    this.nameHeight = DEFAULT_NAME_HEIGHT;
    this.minRadius = undefined;
    this.heights = new Map();
    this.cants = new Map();
    this.textPosition = undefined;
    this.textHorizontal = true;
    this.textRotation = undefined;
    this.lineWidth = 0;
    this.lineStyle = "solid";
    this.settingName = undefined;
    this.connections = new Map();
    this.modifiedRail = undefined;
    this.profileRevision = 1;
    this.currentBridgeAngle = undefined;
    this.waitingForLibrary = false;
    this.routeCache = undefined;
  }

  override childFactories(): FactoryMap {
    return REF_EXT_CHILDREN;
  }

  // ---- attributes and children ----

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "mod":
        this.moduleName = text;
        return true;
      case "refname":
        this.railName = fixRailName(text);
        return true;
      case "vm":
        this.displayBits = Math.trunc(parseNumberOrZero(text));
        return true;
      case "bc":
      case "fillcolor":
        this.beddingColor = parseColor(text);
        return true;
      case "sc":
        this.sleeperColor = parseColor(text);
        return true;
      case "rns":
        this.nameShown = Math.trunc(parseNumberOrZero(text));
        return true;
      case "rnh": {
        const value = parseNumberOrZero(text);
        this.nameHeight = legacy ? value / LEGACY_NAME_HEIGHT_FACTOR : value;
        return true;
      }
      case "minrad":
        this.minRadius = parseNumberOrZero(text);
        return true;
      case "zp":
        this.heights = parseHeightProfiles(text);
        return true;
      case "zpb":
        this.cants = parseCantProfiles(text);
        return true;
      case "textpos":
        this.textPosition = parseVec3(text, legacy);
        return true;
      case "textHorizontal":
        this.textHorizontal = !(text === "false" || text === "0");
        return true;
      case "textRotation":
        this.textRotation = (Math.round((((parseNumberOrZero(text) % 360) + 360) % 360) * 100) / 100) % 360;
        return true;
      case "lineWidth":
        this.lineWidth = parseNumberOrZero(text);
        return true;
      case "lineStyle":
        this.lineStyle = text === "dashed" || text === "dotted" ? text : "solid";
        return true;
      case "setting":
        this.settingName = text;
        return true;
      case "modified":
        return true;
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    switch (name) {
      case "mod":
        return this.moduleName;
      case "refname":
        return this.railName;
      case "setting":
        return this.settingName;
      case "zp":
        return formatHeightProfiles(this.heights);
      case "zpb":
        return formatCantProfiles(this.cants);
      default:
        return super.ownAttribute(name);
    }
  }

  protected override consumeChild(node: DocumentNode, legacy: boolean, _registry: ElementRegistry): boolean {
    if (node._type !== "Con") return false;
    const name = attributeText(node, legacy ? "name" : "id") ?? attributeText(node, "id") ?? "";
    const to = attributeText(node, "to");
    this.connections.set(name, to === undefined || to === "" ? undefined : to);
    return true;
  }

  protected override afterRead(legacy: boolean): void {
    const rail = this.children?.find((child): child is Rail => child instanceof Rail);
    if (rail !== undefined) {
      this.modifiedRail = rail;
      this.children = this.children!.filter((child) => child !== rail);
    }
    super.afterRead(legacy);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["mod"] = this.moduleName;
    node["refname"] = legacy ? this.railName : this.railName.replaceAll("<", "&lt;").replaceAll(">", "&gt;");
    if (this.displayBits !== DEFAULT_DISPLAY_BITS) node["vm"] = String(this.displayBits);
    if (this.beddingColor !== undefined) node["bc"] = colorText(this.beddingColor);
    if (this.sleeperColor !== undefined) node["sc"] = colorText(this.sleeperColor);
    if (this.nameShown !== 0) node["rns"] = String(this.nameShown);
    if (this.nameHeight !== DEFAULT_NAME_HEIGHT) {
      node["rnh"] = String(legacy ? Math.round(this.nameHeight * LEGACY_NAME_HEIGHT_FACTOR) : Math.trunc(this.nameHeight));
    }
    if (this.minRadius !== undefined) node["minrad"] = formatNumber(this.minRadius);
    const zp = formatHeightProfiles(this.heights);
    if (zp !== "") node["zp"] = zp;
    const zpb = formatCantProfiles(this.cants);
    if (zpb !== "") node["zpb"] = zpb;
    if (this.textPosition !== undefined) node["textpos"] = formatVec3(this.textPosition, legacy);
    if (!this.textHorizontal) node["textHorizontal"] = "false";
    if (this.textRotation !== undefined) node["textRotation"] = formatNumber(this.textRotation);
    if (this.lineWidth !== 0) node["lineWidth"] = formatNumber(this.lineWidth);
    if (this.lineStyle !== "solid") node["lineStyle"] = this.lineStyle;
    if (this.settingName !== undefined) node["setting"] = this.settingName;
    if (this.modifiedRail !== undefined) node["modified"] = "true";
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const cons = [...this.connections].map(([name, to]): DocumentNode => {
      const con: DocumentNode = { _type: "Con", [legacy ? "name" : "id"]: name };
      if (to !== undefined) con["to"] = to;
      return con;
    });
    const items = [...((node._items as DocumentNode[] | undefined) ?? []), ...cons];
    if (this.modifiedRail !== undefined) items.push(this.modifiedRail.toNode(legacy, options));
    if (items.length > 0) node._items = items;
    return node;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof RefExt)) throw new Error("assignFrom must be instance of RefExt");
    super.assignFrom(source);
    this.moduleName = source.moduleName;
    this.railName = source.railName;
    this.displayBits = source.displayBits;
    this.beddingColor = source.beddingColor && { ...source.beddingColor };
    this.sleeperColor = source.sleeperColor && { ...source.sleeperColor };
    this.nameShown = source.nameShown;
    this.nameHeight = source.nameHeight;
    this.minRadius = source.minRadius;
    this.heights = new Map([...source.heights].map(([name, record]) => [name, { ...record }]));
    this.cants = new Map([...source.cants].map(([key, values]) => [key, [...values]]));
    this.textPosition = source.textPosition;
    this.textHorizontal = source.textHorizontal;
    this.textRotation = source.textRotation;
    this.lineWidth = source.lineWidth;
    this.lineStyle = source.lineStyle;
    this.settingName = source.settingName;
    this.connections = new Map(source.connections);
    this.modifiedRail = source.modifiedRail?.clone() as Rail | undefined;
    if (this.modifiedRail !== undefined) this.modifiedRail.parent = this;
    this.profileRevision = source.profileRevision;
    this.currentBridgeAngle = source.currentBridgeAngle;
  }

  override typeDisplayName(): string {
    return "RefExt";
  }

  override displayName(): string {
    if (this.label !== "") return this.label;
    return this.sourceRail()?.displayName() ?? this.railName;
  }

  // ---- the rail ----

  private libraries(): TrackLibraries | undefined {
    const modules = this.context?.data.get("modules");
    return isTrackLibraries(modules) ? modules : undefined;
  }

  /** The library rail; while its module is still coming, the piece waits for it and redraws when it arrives. */
  libraryRail(): Rail | undefined {
    const libraries = this.libraries();
    if (libraries === undefined) return undefined;
    const rail = libraries.findRail(this.moduleName, this.railName);
    if (rail === undefined && !this.waitingForLibrary && libraries.getModule(this.moduleName).state < 2) {
      this.waitingForLibrary = true;
      libraries.getModule(this.moduleName, () => {
        this.waitingForLibrary = false;
        this.markModified(true);
      });
    }
    return rail;
  }

  /** The modified rail if present (with the module's gauge and bedding), else the library rail. */
  sourceRail(): Rail | undefined {
    const modified = this.modifiedRail;
    if (modified === undefined) return this.libraryRail();
    const module = this.libraries()?.getModule(this.moduleName);
    if (module?.state === 3 && (modified.gauge !== module.gauge || modified.bedding !== module.bedding || modified.roadbed !== module.roadbed)) {
      modified.takeModuleDefaults(module.gauge, module.bedding, module.roadbed, modified.moduleMaterial);
    }
    return modified;
  }

  /** Replaces the reshaped geometry (none goes back to the library rail). */
  setModifiedRail(rail: Rail | undefined): void {
    if (rail !== undefined) rail.parent = this;
    this.modifiedRail = rail;
    this.markModified(true);
  }

  totalPathLength(): number {
    return this.sourceRail()?.totalPathLength() ?? 0;
  }

  /** Connector names: the rail's, or the recorded ones while the rail is unknown. */
  connectorNames(): string[] {
    const rail = this.sourceRail();
    return rail === undefined ? [...this.connections.keys()] : [...rail.connectors.keys()];
  }

  /** Ids of the joined pieces. */
  neighbours(): string[] {
    return [...this.connections.values()].filter((id): id is string => id !== undefined);
  }

  // ---- profiles ----

  heightRecord(connector: string): HeightRecord {
    return this.heights.get(connector) ?? FLAT;
  }

  setHeightRecord(connector: string, record: HeightRecord): void {
    if (isFlat(record)) this.heights.delete(connector);
    else this.heights.set(connector, { ...record });
    this.profileRevision++;
    this.markModified(true);
  }

  /** Sets the cant list of a route (from, to); fewer than two values removes it. */
  setCantProfile(from: string, to: string, values: readonly number[] | undefined): void {
    const key = routeKey({ from, to });
    if (values === undefined || values.length < 2) this.cants.delete(key);
    else this.cants.set(key, [...values]);
    this.profileRevision++;
    this.markModified(true);
  }

  // ---- turntables ----

  turntable(): TurntableModel | undefined {
    const rail = this.sourceRail();
    return rail === undefined ? undefined : turntableModel(rail);
  }

  /** The bridge angle of the current setting. */
  targetBridgeAngle(): number {
    const model = this.turntable();
    const rail = this.sourceRail();
    if (model === undefined || rail === undefined) return 0;
    return bridgeAngle(model, rail, turntablePosition(model, this.settingName));
  }

  /** The bridge angle shown now (the target before the first step). */
  bridgeAngleNow(): number {
    return this.currentBridgeAngle ?? this.targetBridgeAngle();
  }

  /** One animation step of the bridge; true when it moved. */
  animate(dt: number): boolean {
    if (this.turntable() === undefined) return false;
    const before = this.currentBridgeAngle;
    this.currentBridgeAngle = turnBridge(before, this.targetBridgeAngle(), dt);
    if (before === this.currentBridgeAngle) return false;
    this.dropCachedDrawings();
    return true;
  }

  /** The bridge rotation about the turntable's centre, identity for other pieces. */
  bridgeTransform(): Mat4 | undefined {
    const model = this.turntable();
    return model === undefined ? undefined : bridgeRotation(model, this.bridgeAngleNow());
  }

  /** A turntable offers its "bridge" as a frame for riding elements. */
  override namedFrameTransform(name: string): Mat4 | undefined {
    if (name !== "bridge") return undefined;
    const bridge = this.bridgeTransform();
    return bridge === undefined ? undefined : this.worldTransform(true).multiply(bridge);
  }

  /** Turntables and pieces riding on a moving frame move. */
  isMoving(): boolean {
    return this.frame !== "" || this.turntable() !== undefined;
  }

  // ---- routes ----

  /** The rail's routes with the height profile applied (and a turntable's bridge turned), in the piece's frame. */
  placedRoutes(): TrackRoute[] {
    const rail = this.sourceRail();
    if (rail === undefined) return [];
    // `bridgeTransform()` from the rail read once: this runs for every piece of every walk.
    const model = turntableModel(rail);
    const bridge = model === undefined ? undefined : bridgeRotation(model, this.bridgeAngleNow());
    const angle = bridge === undefined ? 0 : this.bridgeAngleNow();
    const cache = this.routeCache;
    if (cache?.rail === rail && cache.changeCount === rail.changeCount && cache.profileRevision === this.profileRevision && cache.angle === angle) {
      return cache.routes;
    }
    if (rail.paths.length > 0 && rail.connectors.size === 0) console.error(`going to blow up ${this.moduleName} / ${rail.name}`);
    let routes = rail.routes();
    if (this.heights.size > 0 || this.cants.size > 0) {
      routes = routes.map((route) => ({
        ...route,
        polyline: applyVerticalProfile(
          route.polyline,
          reversedRecord(this.heightRecord(route.from)),
          this.heightRecord(route.to),
          this.cants.get(routeKey(route)),
        ),
      }));
    }
    if (bridge !== undefined && angle !== 0) {
      routes = routes.map((route) => ({ ...route, polyline: route.polyline.transform(bridge) }));
    }
    this.routeCache = { rail, changeCount: rail.changeCount, profileRevision: this.profileRevision, angle, routes };
    return routes;
  }

  /** A piece with one route answers it for any pair; otherwise the route whose ends are the pair, in either order. */
  routeBetween(a: string, b: string): TrackRoute | undefined {
    const routes = this.placedRoutes();
    if (routes.length === 1) return routes[0];
    return routes.find((route) => (route.from === a && route.to === b) || (route.from === b && route.to === a));
  }

  // ---- connectors ----

  /** The connector's pose in the piece's frame with the height profile applied. */
  localConnectorPose(name: string): Pose | undefined {
    const connector = this.sourceRail()?.connectors.get(name);
    if (connector === undefined) return undefined;
    const record = this.heightRecord(name);
    const position = connector.position.add(new Vec3(0, 0, record.height));
    const direction = connector.direction.add(Z_AXIS.scale(record.grade)).normalize();
    const raw = connector.up.sub(direction.scale(connector.up.dot(direction)));
    const up = (raw.length() > 1e-12 ? raw.normalize() : Z_AXIS.sub(direction.scale(direction.z)).normalize());
    const cos = Math.cos(-record.cant);
    const sin = Math.sin(-record.cant);
    const banked = up.scale(cos).add(direction.cross(up).scale(sin));
    return new Pose(position, direction, banked);
  }

  /** The connector's pose in world space (ports of a turntable stay where they are). */
  connectorPose(name: string): Pose | undefined {
    const local = this.localConnectorPose(name);
    return local === undefined ? undefined : worldPose(this.worldTransform(true), local);
  }

  /** Every connector's world pose, by name. */
  connectorPoses(): Map<string, Pose> {
    const poses = new Map<string, Pose>();
    const rail = this.sourceRail();
    if (rail === undefined) return poses;
    const world = this.worldTransform(true);
    for (const name of rail.connectors.keys()) poses.set(name, worldPose(world, this.localConnectorPose(name)!));
    return poses;
  }

  /** A bridge end's pose in world space at the current bridge angle. */
  bridgeEndPose(end: string): Pose | undefined {
    const local = this.localConnectorPose(end);
    const bridge = this.bridgeTransform();
    if (local === undefined || bridge === undefined) return undefined;
    return worldPose(this.worldTransform(true).multiply(bridge), local);
  }

  private connectorAnchor(name: string, pose: Pose): LinkAnchor {
    return new LinkAnchor({ position: pose.position, direction: pose.direction, up: pose.up, hint: "connector", sourceElement: this, linkId: name });
  }

  override anchors(_pickLine?: PickLine): LinkAnchor[] {
    return [...this.connectorPoses()].map(([name, pose]) => this.connectorAnchor(name, pose));
  }

  /** One slot per connector, open while its `Con` has no `to`. */
  override ownLinkDescriptors(filter: OpenFilter): LinkDescriptor[] {
    const descriptors: LinkDescriptor[] = [];
    const poses = this.connectorPoses();
    for (const name of this.connectorNames()) {
      const to = this.connections.get(name);
      const open = to === undefined;
      if (filter !== "any" && filter !== open) continue;
      const pose = poses.get(name);
      descriptors.push({
        own: { eid: this.id, lid: name },
        anchor: pose === undefined ? undefined : this.connectorAnchor(name, pose),
        target: open ? undefined : { eid: to, lid: "" },
        linkType: "soft",
      });
    }
    return descriptors;
  }

  override ownLinkTargets(): { linkId: string; target: LinkEndpoint; linkType: "hard" | "soft" }[] {
    return [...this.connections].flatMap(([name, to]) => (to === undefined ? [] : [{ linkId: name, target: { eid: to, lid: "" }, linkType: "soft" as const }]));
  }

  /** Joining records the other piece's id on the connector; clearing removes the record. */
  override connectOwnLink(linkId: string, target: LinkEndpoint | undefined): boolean {
    if (!this.connectorNames().includes(linkId)) return false;
    if (target === undefined) this.connections.delete(linkId);
    else this.connections.set(linkId, target.eid);
    this.markModified(true);
    return true;
  }

  override remapIds(ids: ReadonlyMap<string, string>): void {
    super.remapIds(ids);
    for (const [name, to] of this.connections) {
      const renamed = to === undefined ? undefined : ids.get(to);
      if (renamed !== undefined) this.connections.set(name, renamed);
    }
  }

  // ---- addresses and snapping ----

  /** The pose of a track position address in world space; the distance is clamped to the route. */
  resolveAddress(address: string | TrackAddress): Pose | undefined {
    const parsed = typeof address === "string" ? parseTrackAddress(address) : address;
    if (parsed === undefined) return undefined;
    let route = this.routeBetween(parsed.from, parsed.to);
    let target = parsed;
    if (route === undefined) {
      const stripped = withoutMarker(parsed);
      if (stripped !== undefined) {
        route = this.routeBetween(stripped.from, stripped.to);
        target = stripped;
      }
    }
    if (route === undefined) return undefined;
    const length = route.polyline.length;
    const s = Math.min(length, Math.max(0, target.distance));
    const forward = route.from === target.from || route.from !== target.to;
    const along = forward ? s : length - s;
    const local = route.polyline.poseAt(along);
    const direction = forward ? local.direction : local.direction.negate();
    let position = local.position;
    if (target.centre) {
      const segment = runAt(route, along)?.segment;
      if (segment instanceof CSeg) {
        position = segment.centre();
        const bridge = this.bridgeTransform();
        if (bridge !== undefined && this.bridgeAngleNow() !== 0) position = bridge.applyToPoint(position);
      }
    }
    const world = this.worldTransform(true);
    return new Pose(world.applyToPoint(position), world.applyToDirection(direction), world.applyToDirection(local.up));
  }

  /** Connector poses, and with a pick ray the nearest point of every route as a track position. */
  snapPoints(ray?: Ray): TrackSnapPoint[] {
    const points: TrackSnapPoint[] = this.connectorNames().flatMap((name) => {
      const pose = this.connectorPose(name);
      return pose === undefined ? [] : [{ kind: "connector" as const, pose, connector: name }];
    });
    if (ray === undefined) return points;
    const world = this.worldTransform(true);
    for (const route of this.placedRoutes()) {
      const nearest = route.polyline.transform(world).nearestToRay(ray);
      if (nearest === undefined) continue;
      const local = route.polyline.poseAt(nearest.distance);
      points.push({
        kind: "track_pos",
        pose: new Pose(nearest.point, world.applyToDirection(local.direction), world.applyToDirection(local.up)),
        address: formatTrackAddress(route.from, route.to, nearest.distance),
      });
    }
    return points;
  }

  // ---- copies ----

  /** Only a modified rail reshapes under a scale, and its segments take equal factors only. */
  override scalingMode(): ScalingMode {
    return this.modifiedRail === undefined ? "none" : "uniform";
  }

  /** A mirror or scale reshapes a modified rail; a library piece cannot take one (its mirror twin is the plan mirror's choice). */
  protected override applyLocalTransform(local: Mat4): boolean {
    const mirrors = linearDeterminant(local) < 0;
    const scale = Math.cbrt(Math.abs(linearDeterminant(local)));
    if (!mirrors && Math.abs(scale - 1) <= 1e-9) return true;
    const rail = this.modifiedRail;
    if (rail === undefined || !transformRail(rail, local).ok) return false;
    if (mirrors) {
      for (const [name, record] of this.heights) this.heights.set(name, { ...record, cant: -record.cant, cantRate: -record.cantRate });
      for (const [key, values] of this.cants) this.cants.set(key, values.map((v) => -v));
      this.profileRevision++;
    }
    return true;
  }
}
