// `ParametricObject`: the plan element of every parametric type, driven by
// its `ParametricType`. It keeps the element and carve revisions, the
// cached parameter view, and the mesh pipeline: parts built in prototype
// millimetres, drawn at 1 / plan scale; a body united through the mesh
// operations for types that build by union; and the host-carve result (its
// own mesh minus its carving children's carve bodies, a reference to a
// carver cutting where it shows the carver) that turns the draft
// into the final mesh. Results arrive asynchronously and are kept under the
// key they were requested with (`SolidNode`), so a late answer never replaces
// a newer mesh. Types with moving parts get one united body per moving part
// (":move" and its index), placed by the opening fraction, which is part of
// the mesh key but never of the parts' key, and named frames "span" + index.
import { Ray } from "../../platform/core/geometry3";
import { Mat4 } from "../../platform/core/mat4";
import { Pose } from "../../platform/core/pose";
import type { Vec3 } from "../../platform/core/vec3";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { poseMatrix, scaleMatrix } from "../../document/elements/pose_matrix";
import type { PickLine, PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { LinkAnchor } from "../../document/links/link_types";
import type { DocumentNode } from "../../document/syntax/document_node";
import { mergeMeshes } from "../../render/mesh/mesh_combine";
import { inOneMaterial } from "../../render/mesh/material_merge";
import { Material } from "../../render/materials/material";
import { readMeshAttributes, writeMeshAttributes } from "../../render/mesh/mesh_text";
import { isSolidMesh } from "../../mesh/engine/closing_repair";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { tr } from "../../platform/i18n/page_translator";
import type { PageTextureManager } from "../../render/textures/page_texture_manager";
import type { EvaluatedSolid, SolidElement, SolidJobs, SolidRequestKind, SolidResult, SolidServices } from "../solids/solid_source";
import { kindOrFallback, type KindDescriptor, type ParameterDeclaration } from "./parameter_declaration";
import { ParameterView, type ParameterLog } from "./parameter_view";
import type { AnimationInputs, LinkPoint, MountMode, MovingPart, OutlineLine, ParametricType, PlanShape, SceneLine } from "./parametric_type";
import { labelKeys } from "./label_keys";
import { SolidNode } from "./solid_node";

export type ParametricStatus = "complete" | "editing" | "preview";

const GROUND = "ground";
/** The named frame of moving part i is this prefix and i. */
export const MOVING_FRAME_PREFIX = "span";
/** The look of carve bodies drawn with their element: translucent light blue. */
const CUT_BODY_LOOK = new Material({ r: 0.1, g: 0.8, b: 1, a: 0.25 }, undefined, 0, 0.2);
const NO_INPUTS: AnimationInputs = { condition: () => true };

interface BuiltMovingPart {
  part: MovingPart;
  /** The part's meshes merged, plan millimetres, closed position. */
  draft: TriMesh;
}

interface BuiltParts {
  key: string;
  /** Element frame, prototype millimetres. */
  parts: TriMesh[];
  subtrahends: TriMesh[];
  draft: TriMesh;
  moving: BuiltMovingPart[];
}

/** Whether the element is a carver that cuts: not of polarity "add". */
function cuts(element: PlanElement | undefined): element is ParametricObject {
  return element instanceof ParametricObject && element.descriptor.carver === true && element.polarity !== "add";
}

/** A child that cuts its parent: a carver, or a reference whose chain ends at one. */
export type CarvingChild = ParametricObject | RefElement;

/** The carver that cuts for a carving child: the child itself, or the end of a reference's chain (none at a cycle or a non-carver). */
export function carveCutter(child: PlanElement): ParametricObject | undefined {
  if (cuts(child)) return child;
  if (!(child instanceof RefElement)) return undefined;
  const target = child.finalTarget();
  return cuts(target) ? target : undefined;
}

/** Whether the element cuts its parent: a carver (or a reference to one), not of polarity "add", inside a solid. */
export function carvesParent(child: PlanElement): child is CarvingChild {
  const parent = child.parent;
  return parent instanceof ParametricElement && parent.isSolid() && carveCutter(child) !== undefined;
}

/** The carving children of a host, in child order. */
export function carvingChildren(host: PlanElement): CarvingChild[] {
  return (host.children ?? []).filter(carvesParent);
}

/**
 * Where a reference shows its chain's end, relative to the reference's own
 * frame: the product of the placements along the chain times the end's world
 * transform, seen from the reference (the identity unless a reference on the
 * way shows its target where it is).
 */
function shownFrame(ref: RefElement, end: PositionedElement): Mat4 {
  let shown = Mat4.identity();
  for (let element: PositionedElement = ref; element !== end && element instanceof RefElement; ) {
    const target = element.targetElement();
    if (target === undefined) return Mat4.identity();
    shown = shown.multiply(element.placement(target));
    element = target;
  }
  return (ref.worldTransform(true).inverse() ?? Mat4.identity()).multiply(shown).multiply(end.worldTransform(true));
}

/** The carve mesh of a carving child placed in its parent's frame; none while it is not ready, empty when it cuts nothing. */
export function carveMeshInParent(child: CarvingChild): TriMesh | undefined {
  const cutter = carveCutter(child);
  const carve = cutter?.carveResult();
  if (cutter === undefined || carve === undefined) return undefined;
  if (carve.triangleCount === 0) return carve;
  const local = child === cutter ? Mat4.identity() : shownFrame(child as RefElement, cutter);
  return carve.transformed(poseMatrix(child.pose).multiply(local));
}

/**
 * The part of a host's mesh key for its carving children: index, then
 * invalidation counter (a reference's shown revision along its chain) and
 * the cutter's carve revision of each.
 */
export function carvingKey(host: PlanElement, carvers: readonly CarvingChild[]): string {
  const children = host.children ?? [];
  return carvers
    .map((child) => {
      const revision = child instanceof RefElement ? child.shownRevision() : child.revision;
      return `|${children.indexOf(child)}:${revision}:${carveCutter(child)?.carveRevision ?? 0}`;
    })
    .join("");
}

/**
 * Requests a host's own mesh minus its carvers' carve meshes into the slot
 * under the key; false while a carver's carve result is missing. When
 * nothing is cut the own mesh is the result at once.
 */
export function requestHostCarve(ownerId: string, slot: SolidNode, key: string, own: TriMesh, carvers: readonly CarvingChild[], jobs: SolidJobs | undefined, settled: () => void): boolean {
  const cuts = slot.gather(() => carvers.map(carveMeshInParent));
  if (cuts.some((mesh) => mesh === undefined)) return false;
  const nonEmpty = cuts.filter((mesh): mesh is TriMesh => mesh !== undefined && mesh.triangleCount > 0);
  if (nonEmpty.length === 0) {
    slot.store(key, own);
    return true;
  }
  if (jobs === undefined) return false;
  slot.request(key, () => jobs.submit(ownerId, slot.suffix, "subtract", [own, ...nonEmpty]), settled);
  return true;
}

export class ParametricObject extends ParametricElement implements EvaluatedSolid {
  /** +1 on changes of parameters that change the carve bodies (never "ground"). */
  declare carveRevision: number;
  /** Set while an interactive edit holds the element. */
  declare editing: boolean;
  /** Drawn at a quarter of its materials' opacity: set while the type's own editor is open on it (in memory only, never copied). */
  declare faded: boolean;
  declare hostCarve: SolidNode;
  declare carve: SolidNode;
  declare body: SolidNode;
  /** One slot per moving part, ":move" and its index. */
  declare moves: SolidNode[];
  /** The run-time state of an animation, in memory only; copies take it along. */
  declare runtime: Map<string, number>;
  private declare cachedView: { kind: KindDescriptor; parameters: unknown; view: ParameterView } | undefined;
  private declare built: BuiltParts | undefined;
  private declare shown: { key: string; mesh: TriMesh; final: boolean } | undefined;
  private declare version: number;
  private declare requestedAt: Map<string, number>;
  private declare solidChecks: WeakMap<TriMesh, boolean>;
  /** What each picture the element had drawn shows, by texture name. */
  private declare drawnPictures: Map<string, string>;
  /** Where views report formula and name problems. */
  log: ParameterLog = console;
  /** Counts `buildParts` calls (the performance guard of static parameters is checked with it). */
  buildCount = 0;

  constructor(readonly descriptor: ParametricType) {
    super();
    this.type = descriptor.typeName;
  }

  protected override newInstance(): PlanElement {
    return new ParametricObject(this.descriptor);
  }

  protected override resetState(): void {
    super.resetState();
    this.carveRevision = 1;
    this.editing = false;
    this.faded = false;
    this.hostCarve = new SolidNode(() => this.id, ":hostcarve");
    this.carve = new SolidNode(() => this.id, ":carve");
    this.body = new SolidNode(() => this.id, ":body");
    this.moves = [];
    this.runtime = new Map();
    this.solidChecks = new WeakMap();
    this.drawnPictures = new Map();
    this.cachedView = undefined;
    this.built = undefined;
    this.shown = undefined;
    this.version = 0;
    this.requestedAt = new Map();
  }

  override typeDisplayName(): string {
    return tr(labelKeys.type(this.descriptor.typeName), this.currentKind().label);
  }

  // ---- kinds and parameters ----

  currentKind(): KindDescriptor {
    return kindOrFallback(this.descriptor.kinds, this.kind);
  }

  /** Sets the kind; an unknown id becomes the type's fallback. Stored values stay, so shared parameters carry over. */
  setKind(id: string): void {
    const next = kindOrFallback(this.descriptor.kinds, id).id;
    if (next === this.kind) return;
    this.kind = next;
    this.descriptor.kindChanged?.(this.parameters);
    this.parameterRevision++;
    this.carveRevision++;
    this.markModified(true);
  }

  override declarations(): ParameterDeclaration[] {
    return [...this.currentKind().declarations];
  }

  /** The view of the current kind's declarations, rebuilt when the kind or the parameter set changes. */
  view(): ParameterView {
    const kind = this.currentKind();
    const cached = this.cachedView;
    if (cached !== undefined && cached.kind === kind && cached.parameters === this.parameters) {
      cached.view.elementId = this.id;
      return cached.view;
    }
    const view = new ParameterView(kind.declarations, this.parameters, this.log);
    view.runtime = this.runtime;
    view.elementId = this.id;
    this.cachedView = { kind, parameters: this.parameters, view };
    return view;
  }

  isParameterShown(name: string): boolean {
    return this.descriptor.isParameterShown?.(name, this.view()) ?? true;
  }

  override staticParameters(): readonly string[] {
    return this.descriptor.staticParameters ?? [];
  }

  override isSolid(): boolean {
    return this.descriptor.solid === true;
  }

  isCarver(): boolean {
    return this.descriptor.carver === true;
  }

  isHost(): boolean {
    return this.descriptor.host ?? this.isSolid();
  }

  /** A static parameter redraws without touching the revisions; any other counts a change. */
  protected override parameterChanged(path: string): void {
    const name = path.split(".")[0]!;
    if (this.staticParameters().includes(name)) {
      this.modified = true;
      this.dropCachedDrawings();
      return;
    }
    this.parameterRevision++;
    if (name !== GROUND && (this.descriptor.affectsCarve?.(name) ?? true)) this.carveRevision++;
    this.markModified(true);
    this.descriptor.parameterChanged?.(this.view(), path);
  }

  // ---- meshes ----

  planScale(): number {
    return this.context?.scale ?? 1;
  }

  /** Prototype millimetres to the element's drawing frame; none for a type that builds in plan units. */
  toPlan(): Mat4 {
    return scaleMatrix(this.descriptor.planUnits === true ? 1 : 1 / this.planScale());
  }

  /** The element's pose (in its parent's frame) with its origin moved to a point of its own frame, turned as before. */
  poseMovedTo(point: Vec3): Pose {
    const pose = this.pose;
    return new Pose(poseMatrix(pose).multiply(this.toPlan()).applyToPoint(point), pose.direction, pose.up);
  }

  private ownKey(): string {
    // A type whose parts show pictures named by the element's id builds other
    // parts under another id: a copy given a new id must not keep showing the
    // united bodies it took over from its original, which name the original's.
    const id = this.descriptor.pictures === undefined ? "" : `.${this.id}`;
    return `${this.parameterRevision}.${this.geometryRevision}.${this.planScale()}${id}`;
  }

  carveKey(): string {
    return `${this.parameterRevision}.${this.carveRevision}.${this.planScale()}`;
  }

  /** The carving children, and for a grounded element inside a parametric parent its siblings' cuts as well. */
  carvers(): CarvingChild[] {
    const own = carvingChildren(this);
    if (!this.isGrounded()) return own;
    const siblings = carvingChildren(this.parent!).filter((sibling) => sibling !== this);
    return [...own, ...siblings];
  }

  private isGrounded(): boolean {
    const declared = this.currentKind().declarations.some((d) => d.name === GROUND);
    return declared && this.parent instanceof ParametricObject && this.view().bool(GROUND);
  }

  /** The opening fraction of the moving parts now (0 without any). */
  openingFraction(): number {
    const fraction = this.descriptor.openingFraction?.(this.view()) ?? 0;
    return Number.isFinite(fraction) ? fraction : 0;
  }

  /** The moving parts' state: the opening fraction, and the animation state where the type places its parts by more than the fraction. */
  private fractionKey(): string {
    return this.descriptor.buildMoving === undefined ? "" : `@${this.openingFraction().toFixed(4)}${this.descriptor.placesByState === true ? `|${this.stateKey()}` : ""}`;
  }

  /** The mesh key: own revisions, the opening fraction, then per carving child its index, invalidation counter and carve revision. */
  meshKey(): string {
    return this.ownKey() + this.fractionKey() + carvingKey(this, this.carvers());
  }

  private parts(): BuiltParts {
    const key = this.ownKey();
    if (this.built?.key === key) return this.built;
    const started = performance.now();
    const view = this.view();
    const toPlan = this.toPlan();
    this.buildCount++;
    // Parts stay in prototype millimetres until a body job needs them; the draft is scaled once.
    const structure = this.descriptor.buildMoving?.(view);
    const parts = structure?.fixed ?? this.descriptor.buildParts(view, this.planScale());
    const subtrahends = this.descriptor.bodySubtrahends?.(view, this.planScale()) ?? [];
    const moving = (structure?.moving ?? []).map((part) => ({ part, draft: mergeMeshes(part.meshes, toPlan) }));
    this.drawPictures(view);
    this.built = { key, parts, subtrahends, draft: mergeMeshes(parts, toPlan), moving };
    this.lastComputeMs = performance.now() - started;
    return this.built;
  }

  /** Has the page draw the type's pictures that are not in the texture store yet or show something else now, again once their font has loaded. */
  private drawPictures(view: ParameterView): void {
    const pictures = this.descriptor.pictures?.(view) ?? [];
    const host = this.context?.data.get("textureManager") as Partial<Pick<PageTextureManager, "isLoaded" | "drawPicture">> | undefined;
    if (pictures.length === 0 || typeof host?.drawPicture !== "function") return;
    const fonts = (globalThis as { document?: { fonts?: FontFaceSet } }).document?.fonts;
    for (const picture of pictures) {
      if (host.isLoaded?.(picture.name) === true && this.drawnPictures.get(picture.name) === picture.key) continue;
      this.drawnPictures.set(picture.name, picture.key);
      const draw = () => host.drawPicture!(picture.name, picture.width, picture.height, picture.draw);
      draw();
      if (picture.font !== undefined && fonts !== undefined && !fonts.check(picture.font)) void fonts.load(picture.font).then(draw, () => undefined);
    }
  }

  private needsBodyJob(built: BuiltParts): boolean {
    return this.descriptor.buildsByUnion === true && (built.parts.length > 1 || built.subtrahends.length > 0 || built.moving.length > 0);
  }

  private moveSlot(index: number): SolidNode {
    return (this.moves[index] ??= new SolidNode(() => this.id, `:move${index}`));
  }

  /** A moving part's placement for the fraction in the drawing frame (the prototype placement between the scales). */
  movingPlacement(part: MovingPart, fraction: number): Mat4 {
    const scale = this.planScale();
    return scaleMatrix(1 / scale).multiply(part.placement(fraction)).multiply(scaleMatrix(scale));
  }

  private isClosedSolid(mesh: TriMesh): boolean {
    let solid = this.solidChecks.get(mesh);
    if (solid === undefined) this.solidChecks.set(mesh, (solid = isSolidMesh(mesh)));
    return solid;
  }

  /** The united fixed and moving bodies, when every one is in and is a closed mesh without defects. */
  private unitedBodies(built: BuiltParts): { fixed: TriMesh; moving: TriMesh[] } | undefined {
    const fixed = this.body.result(built.key);
    const moving = built.moving.map((_, i) => this.moveSlot(i).result(built.key));
    if (fixed === undefined || moving.some((mesh) => mesh === undefined)) return undefined;
    const all = [fixed, ...(moving as TriMesh[])];
    return all.every((mesh) => this.isClosedSolid(mesh)) ? { fixed, moving: moving as TriMesh[] } : undefined;
  }

  /** The fixed body and each moving body placed by the opening fraction: the united bodies when all are sound, else the parts as they are. */
  private movingMesh(built: BuiltParts): TriMesh {
    const fraction = this.openingFraction();
    const united = this.unitedBodies(built);
    const fixed = united?.fixed ?? built.draft;
    const moving = built.moving.map(({ part, draft }, i) => (united?.moving[i] ?? draft).transformed(this.movingPlacement(part, fraction)));
    return mergeMeshes([fixed, ...moving]);
  }

  /** The element's own mesh without holes: the body result when ready, else the concatenated parts. */
  ownMesh(): TriMesh {
    const built = this.parts();
    if (built.moving.length > 0) return this.movingMesh(built);
    if (!this.needsBodyJob(built)) return built.draft;
    return this.body.result(built.key) ?? built.draft;
  }

  private ownMeshFinal(): boolean {
    const built = this.parts();
    if (!this.needsBodyJob(built)) return true;
    return this.body.isSettled(built.key) && built.moving.every((_, i) => this.moveSlot(i).isSettled(built.key));
  }

  /** Whether every body the own mesh is made of has its answer (the own mesh is then final). */
  bodiesSettled(): boolean {
    return this.ownMeshFinal();
  }

  /** Whether the type gave the element parts that move with its opening fraction. */
  hasMovingParts(): boolean {
    return this.parts().moving.length > 0;
  }

  /** The key of the built parts and of their united bodies: drawings of them stay valid while it does. */
  bodiesKey(): string {
    const built = this.parts();
    return `${built.key}:${this.unitedBodies(built) === undefined ? "parts" : "united"}`;
  }

  /** The bodies drawn apart: the fixed one and each moving one in its closed position, the united bodies when all are sound, else the parts; plan millimetres. */
  movingBodies(): { fixed: TriMesh; moving: { part: MovingPart; body: TriMesh }[] } {
    const built = this.parts();
    const united = this.unitedBodies(built);
    return { fixed: united?.fixed ?? built.draft, moving: built.moving.map(({ part, draft }, i) => ({ part, body: united?.moving[i] ?? draft })) };
  }

  /** The mesh now, element frame in plan millimetres: final when current, else the draft. */
  mesh(): TriMesh {
    const key = this.meshKey();
    if (this.shown?.key === key && this.shown.final) return this.shown.mesh;
    this.adoptStoredMesh(key);
    const carvers = this.carvers();
    const carved = this.hostCarve.result(key);
    let mesh: TriMesh;
    let final: boolean;
    if (carvers.length === 0) {
      mesh = this.ownMesh();
      final = this.ownMeshFinal();
    } else if (carved !== undefined) {
      mesh = carved;
      final = true;
    } else {
      mesh = this.ownMesh();
      final = false;
    }
    if (this.shown?.key !== key || this.shown.mesh !== mesh) {
      this.version++;
      if (final && this.shown?.key !== key) this.keepFinalMesh(undefined);
    }
    this.shown = { key, mesh, final };
    this.meshState = final ? "final" : "draft";
    return mesh;
  }

  /** A mesh read with the document stands for the first key asked after reading. */
  private adoptStoredMesh(key: string): void {
    const stored = this.currentStoredMesh();
    // A stored mesh of moving parts stands at the fraction it was saved with; such elements rebuild.
    if (stored === undefined || this.shown !== undefined || this.descriptor.buildMoving !== undefined) return;
    const mesh = readMeshAttributes(stored);
    if (this.carvers().length > 0) this.hostCarve.store(key, mesh);
    else this.body.store(this.ownKey(), mesh);
  }

  get status(): ParametricStatus {
    this.mesh();
    if (this.meshState === "final") return "complete";
    return this.editing ? "editing" : "preview";
  }

  /** The carve result: the union of the carve bodies in the element frame; empty = nothing cut; none while pending. */
  carveResult(): TriMesh | undefined {
    if (!this.isCarver()) return new TriMesh(true);
    return this.carve.result(this.carveKey()) ?? (this.carve.hasFailed(this.carveKey()) ? new TriMesh(true) : undefined);
  }

  private settledAnswer(key: string, started: number): void {
    if (key === this.meshKey() || key === this.ownKey()) {
      this.lastComputeMs = performance.now() - started;
      this.dropCachedDrawings();
      const mesh = this.mesh();
      if (this.meshState === "final") {
        const node: DocumentNode = { _type: "MeshCache" };
        writeMeshAttributes(mesh, node);
        this.keepFinalMesh(node);
      }
    }
  }

  // ---- solid evaluation ----

  isReady(kind: SolidRequestKind): boolean {
    if (kind === "carve") return this.carveResult() !== undefined;
    this.mesh();
    const own = this.ownKey();
    return this.meshState === "final" || this.hostCarve.hasFailed(this.meshKey()) || this.body.hasFailed(own) || this.moves.some((slot) => slot.hasFailed(own));
  }

  isBusy(kind: SolidRequestKind): boolean {
    if (kind === "carve") return this.carve.isRunning(this.carveKey());
    const own = this.ownKey();
    return this.body.isRunning(own) || this.moves.some((slot) => slot.isRunning(own)) || this.hostCarve.isRunning(this.meshKey());
  }

  isBeingEdited(): boolean {
    return this.editing;
  }

  dependencies(kind: SolidRequestKind): [SolidElement, SolidRequestKind][] {
    if (kind === "carve") return [];
    return this.carvers().flatMap((child): [SolidElement, SolidRequestKind][] => {
      const cutter = carveCutter(child);
      return cutter === undefined ? [] : [[cutter, "carve"]];
    });
  }

  start(kind: SolidRequestKind, services: SolidServices): void {
    const jobs = services.jobs;
    const settledFor = (key: string) => (answered: string) => {
      this.settledAnswer(answered, this.requestedAt.get(key) ?? performance.now());
      this.requestedAt.delete(key);
      services.settled(this);
    };
    if (kind === "carve") {
      this.startCarve(jobs, settledFor(this.carveKey()));
      return;
    }
    const built = this.parts();
    if (this.needsBodyJob(built) && !this.ownMeshFinal()) {
      if (jobs === undefined) return;
      this.requestedAt.set(built.key, performance.now());
      this.body.request(built.key, () => this.bodyJob(jobs, built), settledFor(built.key));
      built.moving.forEach(({ part }, i) => {
        const slot = this.moveSlot(i);
        slot.request(built.key, () => this.unionJob(jobs, slot.suffix, part.meshes), settledFor(built.key));
      });
      return;
    }
    const carvers = this.carvers();
    if (carvers.length === 0) return;
    const key = this.meshKey();
    this.requestedAt.set(key, performance.now());
    requestHostCarve(this.id, this.hostCarve, key, this.ownMesh(), carvers, jobs, () => settledFor(key)(key));
  }

  private async bodyJob(jobs: SolidJobs, built: BuiltParts): Promise<TriMesh | null> {
    const toPlan = this.toPlan();
    const parts = built.parts.map((mesh) => mesh.transformed(toPlan));
    const united = parts.length > 1 ? await jobs.submit(this.id, ":body", "union", parts) : (parts[0] ?? null);
    if (united === null || built.subtrahends.length === 0) return united;
    return jobs.submit(this.id, ":body", "subtract", [united, ...built.subtrahends.map((mesh) => mesh.transformed(toPlan))]);
  }

  private async unionJob(jobs: SolidJobs, suffix: string, meshes: readonly TriMesh[]): Promise<TriMesh | null> {
    const toPlan = this.toPlan();
    const parts = meshes.map((mesh) => mesh.transformed(toPlan));
    return parts.length > 1 ? jobs.submit(this.id, suffix, "union", parts) : (parts[0] ?? null);
  }

  private startCarve(jobs: SolidJobs | undefined, settled: (key: string) => void): void {
    const key = this.carveKey();
    const bodies = this.carve.gather(() => (this.descriptor.carveBodies?.(this.view(), this.planScale()) ?? []).map((mesh) => mesh.transformed(this.toPlan())));
    if (bodies.length <= 1) {
      this.carve.store(key, bodies[0] ?? new TriMesh(true));
      return;
    }
    if (jobs === undefined) return;
    this.carve.request(key, () => jobs.submit(this.id, ":carve", "union", bodies), settled);
  }

  result(kind: SolidRequestKind): SolidResult | undefined {
    if (kind === "carve") {
      const mesh = this.carveResult();
      return mesh === undefined ? undefined : { mesh, final: true, version: this.carveRevision };
    }
    const mesh = kind === "composed" ? this.composedMesh() : this.mesh();
    return { mesh, final: this.meshState === "final", version: this.version };
  }

  /** The own mesh with holes plus the composed meshes of the element children, in this frame. */
  composedMesh(): TriMesh {
    const meshes = [this.mesh()];
    for (const child of this.children ?? []) {
      if (child instanceof ParametricObject) meshes.push(child.composedMesh().transformed(poseMatrix(child.pose)));
    }
    return meshes.length === 1 ? meshes[0]! : mergeMeshes(meshes);
  }

  /** For a type that reports it, how far the mesh reaches below the element's origin (plan millimetres); else 0, as when it stays above. */
  depthBelowPlacement(): number {
    if (this.descriptor.reportsDepth !== true) return 0;
    const box = this.mesh().bounds();
    return box.isEmpty() ? 0 : Math.max(0, -box.lower.z);
  }

  /** The type's wireframe outline in the element frame (plan millimetres); none for a type without one. */
  wireframe(): OutlineLine[] | undefined {
    const lines = this.descriptor.wireframe?.(this.view());
    const toPlan = this.toPlan();
    return lines?.map((line) => ({ points: line.points.map((p) => toPlan.applyToPoint(p)), closed: line.closed }));
  }

  /** The type's 3-D lines in the element frame (plan millimetres); empty for a type without them. */
  sceneLines(): SceneLine[] {
    const lines = this.descriptor.sceneLines?.(this.view()) ?? [];
    const toPlan = this.toPlan();
    return lines.map((line) => ({ ...line, points: line.points.map((p) => toPlan.applyToPoint(p)) }));
  }

  /** Turns the faded look on or off; the drawings are made anew. True when it changed. */
  setFaded(faded: boolean): boolean {
    if (this.faded === faded) return false;
    this.faded = faded;
    this.dropCachedDrawings();
    return true;
  }

  /**
   * The carve bodies drawn with the element (element frame, plan
   * millimetres) in the translucent cut look, for a type that shows them
   * (by its parameters, without a parametric parent, or also while that
   * parent is the edit container given); none otherwise.
   */
  shownCarveBodies(editContainer?: PlanElement): TriMesh[] {
    if (!this.showsCarveBodiesIn(editContainer)) return [];
    const bodies = this.descriptor.carveBodies?.(this.view(), this.planScale()) ?? [];
    return bodies.map((mesh) => inOneMaterial(mesh.transformed(this.toPlan()), CUT_BODY_LOOK));
  }

  /** Whether the drawing shows the carve bodies with this edit container (none at the top level). */
  showsCarveBodiesIn(editContainer: PlanElement | undefined): boolean {
    const shows = this.descriptor.showsCarveBodies;
    if (typeof shows === "function") return shows(this.view());
    if (shows === undefined || shows === false) return false;
    const parametricParent = this.parent instanceof ParametricElement;
    return !parametricParent || (shows === "edited-parent" && this.parent === editContainer);
  }

  /** Clearing all caches resets the three result slots. */
  clearResults(): void {
    this.hostCarve.reset();
    this.carve.reset();
    this.body.reset();
    for (const slot of this.moves) slot.reset();
    this.shown = undefined;
  }

  // ---- plan shapes, link points, animation, clicks ----

  planShapes(): PlanShape[] | undefined {
    return this.descriptor.planShapes?.(this.view(), this.planScale());
  }

  linkPoints(): LinkPoint[] {
    return this.descriptor.linkPoints?.(this.view()) ?? [];
  }

  override anchors(pickLine?: PickLine): LinkAnchor[] {
    const frame = this.worldTransform(true).multiply(this.toPlan());
    const points = this.linkPoints().map((point) =>
      new LinkAnchor({ position: point.position, direction: point.direction, up: point.up, hint: point.id, sourceElement: this, linkId: point.id }).transformed(frame),
    );
    return [...super.anchors(pickLine), ...points];
  }

  /** How the element attaches when dragged: "surface" rests on a face of another element. */
  mountMode(): MountMode {
    const mode = this.descriptor.mountMode;
    return typeof mode === "function" ? mode(this.view()) : (mode ?? "any");
  }

  isAnimated(): boolean {
    const animated = this.descriptor.animated;
    const own = typeof animated === "function" ? animated(this.view()) : animated === true;
    return own || this.animatedChildren().length > 0;
  }

  private animatedChildren(): ParametricObject[] {
    return (this.children ?? []).filter((child): child is ParametricObject => child instanceof ParametricObject && child.frame === "" && child.isAnimated());
  }

  /** Moves the animation on by the elapsed time; true when this element or a child changed. */
  advance(milliseconds: number, inputs: AnimationInputs = NO_INPUTS): boolean {
    let changed = this.descriptor.advance?.(this.view(), milliseconds, inputs) ?? false;
    for (const child of this.animatedChildren()) changed = child.advance(milliseconds, inputs) || changed;
    return changed;
  }

  /**
   * A named frame children attach to: a moving part's, "span" and its index,
   * placed by the opening fraction, else one the type offers by that name;
   * none for any other name (the child then sits in the element's own frame).
   */
  override namedFrameTransform(name: string): Mat4 | undefined {
    const index = name.startsWith(MOVING_FRAME_PREFIX) ? Number(name.slice(MOVING_FRAME_PREFIX.length)) : NaN;
    const moving = Number.isInteger(index) ? this.parts().moving[index] : undefined;
    if (moving !== undefined) return this.worldTransform(true).multiply(this.movingPlacement(moving.part, this.openingFraction()));
    const offered = this.descriptor.frames?.(this.view()).find((frame) => frame.name === name);
    if (offered === undefined) return undefined;
    const scale = this.toPlan();
    return this.worldTransform(true).multiply(scale).multiply(offered.transform).multiply(scale.inverse() ?? scale);
  }

  /** The names of the frames the element offers: its moving parts' and then the type's own. */
  frameNames(): string[] {
    const moving = this.parts().moving.map((_, i) => `${MOVING_FRAME_PREFIX}${i}`);
    return [...moving, ...(this.descriptor.frames?.(this.view()).map((frame) => frame.name) ?? [])];
  }

  /** The label names of the moving parts' frames, in index order. */
  movingFrameLabels(): string[] {
    return this.parts().moving.map(({ part }) => part.label);
  }

  /** The animation state, part of the drawing cache key. */
  stateKey(): string {
    return this.descriptor.stateKey?.(this.view()) ?? "";
  }

  /** A click (world ray) goes to interactive children first, last child first, then to the element's own handler in its own frame. */
  click(ray: Ray): boolean {
    const children = [...(this.children ?? [])].reverse();
    for (const child of children) {
      if (child instanceof ParametricObject && child.descriptor.interactive === true && child.click(ray)) return true;
    }
    const click = this.descriptor.click;
    const toLocal = this.worldTransform(true).multiply(this.toPlan()).inverse();
    if (click === undefined || toLocal === null) return false;
    return click(this.view(), new Ray(toLocal.applyToPoint(ray.origin), toLocal.applyToDirection(ray.direction)));
  }

  // ---- copies, scaling, mirroring ----

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof ParametricObject)) throw new Error("assignFrom must be instance of ParametricObject");
    super.assignFrom(source);
    this.carveRevision = source.carveRevision;
    this.hostCarve.copyFrom(source.hostCarve);
    this.carve.copyFrom(source.carve);
    this.body.copyFrom(source.body);
    source.moves.forEach((slot, i) => this.moveSlot(i).copyFrom(slot));
    this.runtime = new Map(source.runtime);
    this.cachedView = undefined;
    this.shown = source.shown?.final ? source.shown : undefined;
  }

  /** The run-time state of an element of the same type: kept in the same map, so the cached view keeps reading it. */
  override takeRunTimeStateFrom(previous: PlanElement): void {
    if (!(previous instanceof ParametricObject) || previous.descriptor !== this.descriptor) return;
    this.runtime.clear();
    for (const [key, value] of previous.runtime) this.runtime.set(key, value);
    this.dropCachedDrawings();
  }

  /** Every length float times the factor, also inside record arrays (an empty one first gets its default items: the declared default records, else records of the field defaults). */
  protected override scaleLengths(factor: number): boolean {
    const view = this.view();
    for (const declaration of this.currentKind().declarations) {
      if (declaration.type === "f" && declaration.unit !== undefined && isLength(declaration)) {
        this.parameters.set(declaration.name, "f", view.float(declaration.name) * factor);
      } else if (declaration.type === "array" && declaration.item?.type === "record") {
        this.scaleRecords(declaration.name, declaration.item.declarations, declaration.item.defaultItems, factor, declaration.defaultValue);
      }
    }
    return true;
  }

  private scaleRecords(name: string, fields: readonly ParameterDeclaration[], defaultItems: number, factor: number, defaultRecords: unknown): void {
    const records = Array.isArray(defaultRecords) ? (defaultRecords as Record<string, unknown>[]) : [];
    if (this.parameters.mapCount(name) === 0) for (let i = 0; i < defaultItems; i++) this.parameters.insertMap(name);
    for (let index = 0; index < this.parameters.mapCount(name); index++) {
      for (const field of fields) {
        if (field.type !== "f" || !isLength(field)) continue;
        const stored = this.parameters.mapField(name, index, field.name, "f");
        const declared = records[index]?.[field.name];
        const fallback = typeof declared === "number" ? declared : (field.defaultValue as number);
        const value = typeof stored === "number" && Number.isFinite(stored) ? stored : fallback;
        this.parameters.setMapField(name, index, field.name, "f", value * factor);
      }
    }
  }

  protected override mirrorFix(): Mat4 | undefined {
    return this.descriptor.mirrorFix?.(this.view());
  }
}

function isLength(declaration: ParameterDeclaration): boolean {
  return declaration.unit === "mm" || declaration.unit === "cm" || declaration.unit === "m";
}
