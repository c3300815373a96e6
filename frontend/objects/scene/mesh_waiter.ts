// Waiting for an element's final mesh result, for work that needs the
// finished boolean result (exports). The wait checks at an interval; it
// gives up when the caller cancels (the element's queued jobs are dropped
// then) or when the element was edited since the wait began, so that a
// result of other parameters is never taken for the one asked for.
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import type { SolidElement, SolidRequestKind } from "../solids/solid_source";

export const MESH_WAIT_INTERVAL_MS = 100;

export interface MeshWaitServices {
  /** Asks for the result (the solid evaluator's request). */
  request(element: SolidElement, kind: SolidRequestKind): void;
  /** Drops the owner's queued and running jobs (the mesh job service). */
  cancelOwner?(owner: string): void;
}

export interface MeshWaitOptions {
  intervalMs?: number;
  /** Whether the caller gave up (asked at every check). */
  cancelled?: () => boolean;
  sleep?: (ms: number) => Promise<void>;
}

const pageSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** What changes when the element's geometry or, for a parametric element, its parameters change. */
function changeStamp(element: PlanElement): string {
  const geometry = element instanceof PositionedElement ? element.geometryRevision : 0;
  return element instanceof ParametricElement ? `${geometry}:${element.parameterRevision}` : `${geometry}`;
}

/** The element's mesh of that kind once it is final; none when cancelled, when the element changed during the wait, or for a "carve" that came out empty. */
export async function waitForMesh(element: SolidElement, kind: SolidRequestKind, services: MeshWaitServices, options: MeshWaitOptions = {}): Promise<TriMesh | undefined> {
  const interval = options.intervalMs ?? MESH_WAIT_INTERVAL_MS;
  const sleep = options.sleep ?? pageSleep;
  const stamp = changeStamp(element);
  for (;;) {
    if (options.cancelled?.() === true) {
      services.cancelOwner?.(element.id);
      return undefined;
    }
    if (changeStamp(element) !== stamp) return undefined;
    if (!element.isReady(kind)) services.request(element, kind);
    if (element.isReady(kind)) {
      const mesh = element.result(kind)?.mesh;
      if (mesh !== undefined || kind === "carve") return mesh;
      return (element as Partial<{ composedMesh(): TriMesh }>).composedMesh?.();
    }
    await sleep(interval);
  }
}
