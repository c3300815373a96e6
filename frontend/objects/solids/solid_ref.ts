// A reference as a solid: its evaluation is its target's, through the
// reference's guard (a reference that points back at itself answers neutral
// values). A carve-only reference passes only "carve" requests and is not a
// solid. The result mesh is the target's, moved into the reference's frame.
import type { PositionedElement } from "../../document/elements/positioned_element";
import { RefElement } from "../../document/elements/ref_element";
import { isEvaluatedSolid, type EvaluatedSolid, type SolidElement, type SolidRequestKind, type SolidResult, type SolidServices } from "./solid_source";

export class SolidRef extends RefElement implements EvaluatedSolid {
  private passes(kind: SolidRequestKind): boolean {
    return !this.carveOnly || kind === "carve";
  }

  /** The query on the target when it is a solid and the kind passes; else the neutral value. */
  private solidQuery<T>(purpose: string, kind: SolidRequestKind, neutral: T, query: (target: PositionedElement & EvaluatedSolid) => T): T {
    if (!this.passes(kind)) return neutral;
    return this.throughTarget(`${purpose}:${kind}`, neutral, (target) => (isEvaluatedSolid(target) ? query(target as PositionedElement & EvaluatedSolid) : neutral));
  }

  /** A reference is a solid when its target is one; a carve-only one never. */
  isSolid(): boolean {
    return !this.carveOnly && this.throughTarget("solid", false, (target) => isEvaluatedSolid(target) && (!("isSolid" in target) || (target as { isSolid(): boolean }).isSolid()));
  }

  isReady(kind: SolidRequestKind): boolean {
    return this.solidQuery("ready", kind, true, (target) => target.isReady(kind));
  }

  isBusy(kind: SolidRequestKind): boolean {
    return this.solidQuery("busy", kind, false, (target) => target.isBusy(kind));
  }

  isBeingEdited(kind: SolidRequestKind): boolean {
    return this.solidQuery("edited", kind, false, (target) => target.isBeingEdited(kind));
  }

  /** The target itself: the evaluator makes it ready first (and reports references in a loop as a cycle). */
  dependencies(kind: SolidRequestKind): [SolidElement, SolidRequestKind][] {
    return this.solidQuery("dependencies", kind, [] as [SolidElement, SolidRequestKind][], (target) => [[target, kind]]);
  }

  start(_kind: SolidRequestKind, _services: SolidServices): void {}

  result(kind: SolidRequestKind): SolidResult | undefined {
    return this.solidQuery("result", kind, undefined, (target) => {
      const result = target.result(kind);
      if (result === undefined || !this.track) return result;
      // A track reference shows the target where it is: its mesh seen from the reference's frame.
      const local = this.worldTransform(true).inverse()?.multiply(target.worldTransform(true));
      return local === undefined ? undefined : { ...result, mesh: result.mesh.transformed(local) };
    });
  }
}
