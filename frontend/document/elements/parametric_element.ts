// `ParametricElement`: the document-facing common part of elements whose
// geometry is generated from a `ParameterSet` — kind, polarity, the
// `parameters` child, the stored final mesh, colour attributes copied into
// colour parameters, linked-pose parameters as links, and mirroring through
// the type's mirror correction.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { DocumentNode } from "../syntax/document_node";
import type { Rgba } from "../syntax/attribute_texts";
import { LinkAnchor, type LinkDescriptor, type LinkEndpoint, type OpenFilter } from "../links/link_types";
import { newMaterialData } from "../properties/material_value";
import { LinkedPoseValue } from "../properties/parameter_value";
import { ParameterSet } from "../properties/parameter_set";
import type { ElementRegistry } from "./element_registry";
import type { MeshCachePolicy, PlanElement, WriteOptions } from "./plan_element";
import { poseFromMatrix, poseMatrix, linearDeterminant, scaleMatrix } from "./pose_matrix";
import { PositionedElement, type PickLine, type ScalingMode } from "./positioned_element";

export type ParameterRole = "percent" | "fillcolor" | "linecolor" | "length" | "angle";

/** What the document side needs of a parameter declaration (the full declarations are the parametric objects'). */
export interface ParameterDeclarationInfo {
  name: string;
  type: string;
  role?: ParameterRole;
}

export type MeshState = "draft" | "final";

/** A computation at least this long is worth storing with the document under the policy "time". */
const SLOW_COMPUTATION_MS = 250;
const LINKED_POSE_PREFIX = "param_";
const ORIGIN = new Vec3();

export class ParametricElement extends PositionedElement {
  override type = "ParametricElement";
  declare parameters: ParameterSet;
  declare kind: string | undefined;
  declare polarity: "both" | "add";
  /** The `MeshCache` node read with the document: the final mesh stored with it. */
  declare storedMesh: DocumentNode | undefined;
  declare meshState: MeshState;
  /** Milliseconds the last final mesh took, when known. */
  declare lastComputeMs: number | undefined;
  /** +1 when a parameter other than the type's static ones changes. */
  declare parameterRevision: number;
  /** The revisions the stored mesh belongs to. */
  private declare storedMeshKey: string | undefined;
  /** While reading, colour attributes fill parameters without counting changes. */
  private reading = false;

  protected override resetState(): void {
    super.resetState();
    this.kind = undefined;
    this.polarity = "both";
    this.storedMesh = undefined;
    this.meshState = "draft";
    this.lastComputeMs = undefined;
    this.parameterRevision = 1;
    this.storedMeshKey = undefined;
    this.attachParameters(new ParameterSet());
  }

  private attachParameters(parameters: ParameterSet): void {
    parameters.parent = this;
    parameters.context = this.context;
    parameters.changeHook = (path) => this.parameterChanged(path);
    this.parameters = parameters;
  }

  /** The parameter declarations of the current kind; none unless the type declares them. */
  declarations(): ParameterDeclarationInfo[] {
    return [];
  }

  /** Parameters that describe state rather than shape. */
  staticParameters(): readonly string[] {
    return [];
  }

  /** Adjusts the parameters for a mirror and answers the correction, in prototype millimetres; none = cannot be mirrored. */
  protected mirrorFix(): Mat4 | undefined {
    return undefined;
  }

  /** Multiplies the length parameters by a uniform scale factor; false when the type cannot scale. */
  protected scaleLengths(_factor: number): boolean {
    return false;
  }

  /** Whether the element is a solid others can sit on and be cut into. */
  isSolid(): boolean {
    return false;
  }

  protected parameterChanged(path: string): void {
    const name = path.split(".")[0]!;
    if (!this.staticParameters().includes(name)) this.parameterRevision++;
    this.markModified(true);
  }

  protected override invalidateChild(child: PositionedElement, geometry: boolean): void {
    if (child.carriesOwnSolidState()) child.caches.boundingBox = undefined;
    else super.invalidateChild(child, geometry);
  }

  override carriesOwnSolidState(): boolean {
    return this.isSolid();
  }

  protected override isQuietlyKept(name: string): boolean {
    return name === "fv";
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    switch (name) {
      case "kind":
        this.kind = text;
        return true;
      case "polarity":
        this.polarity = text === "add" ? "add" : "both";
        return true;
      case "fv":
        return true;
      case "color":
      case "fillcolor": {
        super.applyAttribute(name, text, legacy);
        const color = name === "color" ? this.lineColor : this.fillColor;
        if (color !== undefined) this.copyColorIntoParameters(name === "color" ? "linecolor" : "fillcolor", color);
        return true;
      }
      default:
        return super.applyAttribute(name, text, legacy);
    }
  }

  protected override ownAttribute(name: string): string | undefined {
    if (name === "kind") return this.kind;
    if (name === "polarity") return this.polarity;
    return super.ownAttribute(name);
  }

  /** Gives every parameter of that role the colour: a colour parameter directly, a material one as its colour. */
  private copyColorIntoParameters(role: ParameterRole, color: Rgba): void {
    for (const declaration of this.declarations()) {
      if (declaration.role !== role) continue;
      const set = (type: string, value: unknown) =>
        this.reading ? this.parameters.silentSet(declaration.name, type, value) : this.parameters.set(declaration.name, type, value);
      if (declaration.type === "color") set("color", { ...color });
      else if (declaration.type === "material") {
        const material = this.parameters.get(declaration.name, "material") ?? newMaterialData();
        set("material", { ...material, color: { ...color } });
      }
    }
  }

  protected override consumeChild(node: DocumentNode, legacy: boolean, registry: ElementRegistry): boolean {
    switch (node._type) {
      case "parameters": {
        const parameters = new ParameterSet();
        parameters.context = this.context;
        parameters.read(node, legacy, registry);
        this.attachParameters(parameters);
        return true;
      }
      case "MeshCache":
      case "cache":
        this.storedMesh = { ...node, _type: "MeshCache" };
        return true;
      case "material":
        return true;
      default:
        return false;
    }
  }

  override read(node: DocumentNode, legacy = false, registry?: ElementRegistry): void {
    this.reading = true;
    try {
      super.read(node, legacy, registry);
    } finally {
      this.reading = false;
    }
    if (this.storedMesh !== undefined) {
      this.meshState = "final";
      this.storedMeshKey = this.revisionKey();
    }
  }

  override markModified(geometry = true): void {
    super.markModified(geometry);
    if (geometry && this.meshState === "final" && this.storedMesh !== undefined) this.meshState = "draft";
  }

  private revisionKey(): string {
    return `${this.parameterRevision}:${this.geometryRevision}`;
  }

  /** Keeps a computed final mesh (or none) to be written with the document for the current revisions. */
  protected keepFinalMesh(node: DocumentNode | undefined): void {
    this.storedMesh = node;
    this.storedMeshKey = node === undefined ? undefined : this.revisionKey();
  }

  /** The stored final mesh when it still belongs to the current parameters and geometry. */
  currentStoredMesh(): DocumentNode | undefined {
    return this.storedMeshKey === this.revisionKey() ? this.storedMesh : undefined;
  }

  /** Whether the store policy writes this element's final mesh. */
  storesMeshCache(policy: MeshCachePolicy): boolean {
    switch (policy) {
      case "all":
        return true;
      case "none":
        return false;
      case "top":
        return !this.hasSolidAncestor();
      case "time":
        if (this.lastComputeMs !== undefined) return this.lastComputeMs >= SLOW_COMPUTATION_MS;
        return this.storedMesh !== undefined || this.parent === undefined;
    }
  }

  private hasSolidAncestor(): boolean {
    for (let p: PlanElement | undefined = this.parent; p !== undefined; p = p.parent) {
      if (p instanceof ParametricElement && p.isSolid()) return true;
    }
    return false;
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    if (this.kind !== undefined) node["kind"] = this.kind;
    if (this.polarity === "add") node["polarity"] = "add";
  }

  /** The `parameters` child first when it holds any value, the stored mesh last when the policy keeps it. */
  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const items = [...((node._items as DocumentNode[] | undefined) ?? [])];
    if (this.parameters.values.size > 0) items.unshift(this.parameters.toNode(legacy, options));
    const mesh = this.currentStoredMesh();
    if (mesh !== undefined && this.storesMeshCache(options.meshCachePolicy ?? "time")) items.push(mesh);
    if (items.length > 0 || this.children !== undefined) node._items = items;
    return node;
  }

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof ParametricElement)) throw new Error("assignFrom must be instance of ParametricElement");
    super.assignFrom(source);
    this.kind = source.kind;
    this.polarity = source.polarity;
    this.storedMesh = source.storedMesh;
    this.meshState = source.meshState;
    this.lastComputeMs = source.lastComputeMs;
    this.parameterRevision = source.parameterRevision;
    this.storedMeshKey = source.storedMeshKey;
    this.attachParameters(source.parameters.clone() as ParameterSet);
  }

  // ---- linked poses as links ----

  private linkedPoses(): [string, LinkedPoseValue][] {
    return [...this.parameters.values].flatMap(([name, value]): [string, LinkedPoseValue][] =>
      value instanceof LinkedPoseValue ? [[name, value]] : [],
    );
  }

  private linkedPoseName(linkId: string): string | undefined {
    for (const name of [linkId.startsWith(LINKED_POSE_PREFIX) ? linkId.slice(LINKED_POSE_PREFIX.length) : undefined, linkId]) {
      if (name !== undefined && this.parameters.valueElement(name) instanceof LinkedPoseValue) return name;
    }
    return undefined;
  }

  private linkedPoseAnchor(name: string, value: LinkedPoseValue, world: Mat4): LinkAnchor {
    const pose = value.value.pose;
    return new LinkAnchor({
      position: pose?.position ?? ORIGIN,
      direction: pose?.direction,
      up: pose?.up,
      hint: LINKED_POSE_PREFIX + name,
      sourceElement: this,
      linkId: LINKED_POSE_PREFIX + name,
    }).transformed(world);
  }

  override anchors(pickLine?: PickLine): LinkAnchor[] {
    const world = this.worldTransform(true);
    return [...super.anchors(pickLine), ...this.linkedPoses().map(([name, value]) => this.linkedPoseAnchor(name, value, world))];
  }

  override ownLinkDescriptors(filter: OpenFilter): LinkDescriptor[] {
    const world = this.worldTransform(true);
    const descriptors: LinkDescriptor[] = [];
    for (const [name, value] of this.linkedPoses()) {
      const { elementId, linkId } = value.value;
      const open = elementId === undefined || elementId === "";
      if (filter !== "any" && filter !== open) continue;
      descriptors.push({
        own: { eid: this.id, lid: LINKED_POSE_PREFIX + name },
        anchor: this.linkedPoseAnchor(name, value, world),
        target: open ? undefined : { eid: elementId, lid: linkId ?? "" },
        linkType: "soft",
      });
    }
    return descriptors;
  }

  override ownLinkTargets(): { linkId: string; target: LinkEndpoint; linkType: "hard" | "soft" }[] {
    return this.ownLinkDescriptors(false).flatMap((descriptor) =>
      descriptor.target === undefined ? [] : [{ linkId: descriptor.own.lid, target: descriptor.target, linkType: descriptor.linkType }],
    );
  }

  /** A link id naming a linked-pose parameter binds that pose; binding it to the element itself is ignored. */
  override connectOwnLink(linkId: string, target: LinkEndpoint | undefined): boolean {
    const name = this.linkedPoseName(linkId);
    if (name === undefined) return false;
    if (target !== undefined && target.eid === this.id) return true;
    const current = this.parameters.get(name, "linkedPose")!;
    this.parameters.set(name, "linkedPose", { pose: current.pose, elementId: target?.eid, linkId: target?.lid });
    return true;
  }

  override remapIds(ids: ReadonlyMap<string, string>): void {
    super.remapIds(ids);
    for (const [name, value] of this.linkedPoses()) {
      const renamed = value.value.elementId === undefined ? undefined : ids.get(value.value.elementId);
      if (renamed !== undefined) this.parameters.set(name, "linkedPose", { ...value.value, elementId: renamed });
    }
  }

  // ---- transformed copies ----

  /** "uniform" when the type carries a scale into its parameters (tried on a copy), else "none". */
  override scalingMode(): ScalingMode {
    return (this.clone() as ParametricElement).applyLocalTransform(scaleMatrix(2)) ? "uniform" : "none";
  }

  /** Scaling goes into the length parameters; a mirror into the type's mirror correction, composed into the frame. */
  protected override applyLocalTransform(local: Mat4): boolean {
    const determinant = linearDeterminant(local);
    const factor = Math.cbrt(Math.abs(determinant));
    if (Math.abs(factor - 1) > 1e-9 && !this.scaleLengths(factor)) return false;
    if (determinant >= 0) return true;
    const correction = this.mirrorFix();
    if (correction === undefined) return false;
    const planScale = this.context?.scale ?? 1;
    const toModel = scaleMatrix(1 / planScale);
    const conjugated = toModel.multiply(correction).multiply(scaleMatrix(planScale));
    const reflection = local.multiply(scaleMatrix(1 / factor));
    this.setPoseParts(poseFromMatrix(poseMatrix(this.pose).multiply(reflection).multiply(conjugated)));
    return true;
  }
}
