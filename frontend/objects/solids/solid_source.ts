// What the solid evaluator asks of every element with a mesh result, per
// request kind: whether the result is final, whether a computation for the
// current key runs, whether an edit holds it, what it depends on, how to
// start it, and the result itself (in the element's own frame).
import type { PlanElement } from "../../document/elements/plan_element";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { BooleanOperation } from "../../mesh/wire/mesh_request";

export type SolidRequestKind = "self" | "composed" | "carve";

export interface SolidResult {
  mesh: TriMesh;
  final: boolean;
  version: number;
}

/** The boolean jobs a solid hands on (the editor's mesh job service). */
export interface SolidJobs {
  submit(owner: string, key: string, operation: BooleanOperation, operands: readonly (TriMesh | null)[], options?: { ph?: string; onCancel?: () => void }): Promise<TriMesh | null>;
  /** Cancels the owner's jobs whose key begins with the prefix (the steps of an earlier combination). */
  cancelKeysStartingWith?(owner: string, prefix: string): void;
}

export interface SolidServices {
  jobs: SolidJobs | undefined;
  /** An answer arrived after the pass that started it. */
  settled(element: PlanElement): void;
}

export interface EvaluatedSolid {
  isReady(kind: SolidRequestKind): boolean;
  isBusy(kind: SolidRequestKind): boolean;
  isBeingEdited(kind: SolidRequestKind): boolean;
  dependencies(kind: SolidRequestKind): [SolidElement, SolidRequestKind][];
  start(kind: SolidRequestKind, services: SolidServices): void;
  result(kind: SolidRequestKind): SolidResult | undefined;
}

export type SolidElement = PlanElement & EvaluatedSolid;

export function isEvaluatedSolid(element: PlanElement | undefined): element is SolidElement {
  return element !== undefined && typeof (element as Partial<EvaluatedSolid>).result === "function" && typeof (element as Partial<EvaluatedSolid>).start === "function";
}

/** The evaluation of a solid whose mesh is made at once: always ready, never busy or edited, with nothing to wait for. */
export interface MadeAtOnce {
  isReady(): boolean;
  isBusy(): boolean;
  isBeingEdited(): boolean;
  dependencies(): [SolidElement, SolidRequestKind][];
  start(): void;
}

const MADE_AT_ONCE: MadeAtOnce = {
  isReady: () => true,
  isBusy: () => false,
  isBeingEdited: () => false,
  dependencies: () => [],
  start: () => undefined,
};

/** Gives a solid class the evaluation of a mesh made at once; the class supplies only `result`. */
export function madeAtOnce(solidClass: { prototype: object }): void {
  Object.assign(solidClass.prototype, MADE_AT_ONCE);
}
