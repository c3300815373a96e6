// `CsgNode`: the boolean combination of its positioned children ("union",
// "subtract": the first minus the others, "intersection"), computed as the
// solid combination through the editor's mesh jobs. Until the jobs answer,
// the first operand is shown as the draft; the answer for the current result
// key becomes the final mesh. A `MeshCache` child stores the final mesh with
// the document.
import type { Mat4 } from "../../platform/core/mat4";
import { tr } from "../../platform/i18n/page_translator";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { ElementRegistry } from "../../document/elements/element_registry";
import type { PlanElement, WriteOptions } from "../../document/elements/plan_element";
import { linearDeterminant, poseMatrix } from "../../document/elements/pose_matrix";
import { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import type { DocumentNode } from "../../document/syntax/document_node";
import { readMeshAttributes, writeMeshAttributes } from "../../render/mesh/mesh_text";
import { TriMesh } from "../../render/mesh/tri_mesh";
import { finishSolidResult } from "../../mesh/engine/solid_result";
import { combineSolids, type SolidOperandLists } from "../../mesh/jobs/solid_combination";
import { isEvaluatedSolid, type EvaluatedSolid, type SolidElement, type SolidRequestKind, type SolidResult, type SolidServices } from "./solid_source";

export type CsgOperation = "union" | "subtract" | "intersection";

export const CSG_OPERATION_TEXTS: Readonly<Record<CsgOperation, string>> = { union: "Union", subtract: "Subtract", intersection: "Intersection" };

/** The operands as the solid combination's lists: all united; the first minus the union of the others; the first cut by each other in turn. */
function csgOperandLists(operation: CsgOperation, meshes: readonly TriMesh[]): SolidOperandLists {
  const [first, ...others] = meshes;
  const base = first === undefined ? [] : [first];
  switch (operation) {
    case "union":
      return { union: meshes, intersect: [], subtract: [] };
    case "subtract":
      return { union: base, intersect: [], subtract: others };
    case "intersection":
      return { union: base, intersect: others, subtract: [] };
  }
}

/** The key of a result read from the document until the node first answers within its document. */
const READ_KEY = "";

/** A final mesh that took at least this long is stored with the document under the policy "time". */
const SLOW_COMPUTATION_MS = 250;

export type CsgStatus = "complete" | "editing" | "preview";

interface CsgResult {
  key: string;
  mesh: TriMesh;
  final: boolean;
  fromDocument: boolean;
}

function readOperation(text: string): CsgOperation {
  return text === "subtract" || text === "intersection" ? text : "union";
}

export class CsgNode extends PositionedElement implements EvaluatedSolid {
  override type = "CsgNode";
  declare operation: CsgOperation;
  /** Set while an interactive edit holds the node. */
  declare editing: boolean;
  declare lastComputeMs: number | undefined;
  private declare stored: CsgResult | undefined;
  private declare runningKey: string | undefined;
  private declare failedKey: string | undefined;
  private declare version: number;

  protected override resetState(): void {
    super.resetState();
    this.operation = "union";
    this.editing = false;
    this.lastComputeMs = undefined;
    this.stored = undefined;
    this.runningKey = undefined;
    this.failedKey = undefined;
    this.version = 0;
  }

  override typeDisplayName(): string {
    return tr(`csg-node/op-${this.operation}`, CSG_OPERATION_TEXTS[this.operation]);
  }

  protected override applyAttribute(name: string, text: string, legacy: boolean): boolean {
    if (name === "operation") {
      this.operation = readOperation(text);
      return true;
    }
    return super.applyAttribute(name, text, legacy);
  }

  protected override ownAttribute(name: string): string | undefined {
    return name === "operation" ? this.operation : super.ownAttribute(name);
  }

  protected override writeAttributes(node: DocumentNode, legacy: boolean, options: WriteOptions): void {
    super.writeAttributes(node, legacy, options);
    node["operation"] = this.operation;
  }

  private pendingCache: TriMesh | undefined;

  protected override consumeChild(node: DocumentNode, _legacy: boolean, _registry: ElementRegistry): boolean {
    if (node._type !== "MeshCache") return false;
    this.pendingCache = readMeshAttributes(node);
    return true;
  }

  protected override afterRead(legacy: boolean): void {
    super.afterRead(legacy);
    if (this.pendingCache !== undefined) this.stored = { key: READ_KEY, mesh: this.pendingCache, final: true, fromDocument: true };
    this.pendingCache = undefined;
  }

  /** The positioned children, the operands in order. */
  operands(): PositionedElement[] {
    return (this.children ?? []).filter((c): c is PositionedElement => c instanceof PositionedElement);
  }

  /**
   * The geometry revision, the operation, and per operand its index, revision
   * and parameter change counter; a reference answers with its target's too,
   * so that an edited target makes the result stale.
   */
  resultKey(): string {
    let key = `${this.geometryRevision}.${this.operation}`;
    this.operands().forEach((child, index) => {
      key += `|${index}:${child instanceof RefElement ? child.shownRevision() : child.revision}`;
      if (child instanceof ParametricElement) key += `.${child.parameterRevision}`;
    });
    return key;
  }

  /** A move of the node keeps its operands where they are in its frame; only their world bounds go. */
  protected override invalidateChild(child: PositionedElement, geometry: boolean): void {
    if (geometry) {
      super.invalidateChild(child, geometry);
      return;
    }
    for (const element of child.walk()) if (element instanceof PositionedElement) element.caches.boundingBox = undefined;
  }

  /** The operand's composed mesh in the node frame; none when it is not a solid or not ready. */
  private operandMesh(child: PositionedElement): TriMesh | undefined {
    if (!isEvaluatedSolid(child)) return undefined;
    const result = child.result("composed");
    if (result === undefined || result.mesh.triangleCount === 0) return undefined;
    return result.mesh.transformed(poseMatrix(child.pose));
  }

  /**
   * The stored result when it belongs to the current key. A result read from
   * the document takes the key the node has once it sits in its document,
   * where the targets of referencing operands resolve.
   */
  private currentResult(): CsgResult | undefined {
    const stored = this.stored;
    if (stored === undefined) return undefined;
    if (stored.key === READ_KEY) {
      if (this.context === undefined) return stored;
      this.stored = { ...stored, key: this.resultKey() };
      return this.stored;
    }
    return stored.key === this.resultKey() ? stored : undefined;
  }

  get status(): CsgStatus {
    if (this.currentResult()?.final) return "complete";
    return this.editing ? "editing" : "preview";
  }

  /** The mesh shown: the final result for the current key, else the first operand as the draft. */
  shownMesh(): TriMesh {
    const current = this.currentResult();
    if (current !== undefined) return current.mesh;
    const first = this.operands()[0];
    return (first && this.operandMesh(first)) ?? new TriMesh(true);
  }

  // ---- solid evaluation ----

  isReady(): boolean {
    const key = this.resultKey();
    return this.currentResult()?.final === true || this.failedKey === key;
  }

  isBusy(): boolean {
    return this.runningKey !== undefined && this.runningKey === this.resultKey();
  }

  isBeingEdited(): boolean {
    return this.editing;
  }

  dependencies(): [SolidElement, SolidRequestKind][] {
    const pairs: [SolidElement, SolidRequestKind][] = [];
    for (const child of this.operands()) if (isEvaluatedSolid(child)) pairs.push([child, "composed"]);
    return pairs;
  }

  start(_kind: SolidRequestKind, services: SolidServices): void {
    const key = this.resultKey();
    if (this.isReady() || this.isBusy() || this.editing) return;
    const meshes = this.operands()
      .map((child) => this.operandMesh(child))
      .filter((m): m is TriMesh => m !== undefined);
    if (meshes.length <= 1 || services.jobs === undefined) {
      if (meshes.length <= 1) this.settle(key, meshes[0] ?? new TriMesh(true), 0);
      else this.failedKey = key;
      return;
    }
    this.runningKey = key;
    const started = performance.now();
    combineSolids(services.jobs, this.id, ":csg", csgOperandLists(this.operation, meshes), () => this.runningKey === key).then(
      (mesh) => {
        // An answer counts only while its key is the current one.
        if (this.runningKey !== key) return;
        this.runningKey = undefined;
        if (mesh !== null && key === this.resultKey()) this.settle(key, finishSolidResult(mesh), performance.now() - started);
        services.settled(this);
      },
      () => {
        if (this.runningKey !== key) return;
        this.runningKey = undefined;
        this.failedKey = key;
        services.settled(this);
      },
    );
  }

  private settle(key: string, mesh: TriMesh, ms: number): void {
    this.stored = { key, mesh, final: true, fromDocument: false };
    this.lastComputeMs = ms;
    this.version++;
    this.dropCachedDrawings();
  }

  result(): SolidResult {
    const current = this.currentResult();
    return { mesh: this.shownMesh(), final: current?.final === true, version: this.version };
  }

  // ---- copies and the document ----

  override assignFrom(source: PlanElement): void {
    if (!(source instanceof CsgNode)) throw new Error("assignFrom must be instance of CsgNode");
    super.assignFrom(source);
    this.operation = source.operation;
    this.stored = source.stored;
    this.lastComputeMs = source.lastComputeMs;
    this.version = source.version;
  }

  /** A copy keeps the result when the transform does not scale; else it starts as draft. */
  protected override applyLocalTransform(local: Mat4): boolean {
    if (Math.abs(Math.cbrt(Math.abs(linearDeterminant(local))) - 1) > 1e-9) this.stored = undefined;
    else if (this.stored !== undefined) this.stored = { ...this.stored, mesh: this.stored.mesh.transformed(local) };
    return true;
  }

  private storesMeshCache(options: WriteOptions): boolean {
    switch (options.meshCachePolicy ?? "time") {
      case "all":
        return true;
      case "none":
        return false;
      case "top":
        return !(this.parent instanceof CsgNode);
      case "time":
        return this.stored?.fromDocument === true || (this.lastComputeMs ?? 0) >= SLOW_COMPUTATION_MS;
    }
  }

  override toNode(legacy = false, options: WriteOptions = {}): DocumentNode {
    const node = super.toNode(legacy, options);
    const current = this.currentResult();
    if (current?.final && current.mesh.triangleCount > 0 && this.storesMeshCache(options)) {
      const cache: DocumentNode = { _type: "MeshCache" };
      writeMeshAttributes(current.mesh, cache);
      node._items = [...((node._items as DocumentNode[] | undefined) ?? []), cache];
    }
    return node;
  }
}
