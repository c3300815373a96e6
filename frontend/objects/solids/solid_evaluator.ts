// `SolidEvaluator` (one per page): schedules the mesh results of solids.
// A request registers an element and kind with its dependencies (a pair
// already on the dependency path is a cycle, reported once); each pass starts
// what is not ready, not busy, not being edited and has its dependencies
// ready, gives a pair up after five starts without progress, and yields to
// the next frame after 12 ms while the frame loop runs.
import { reportError } from "../../platform/core/report_error";
import { meshOpCounters, type MeshOpCounters } from "../../mesh/client/mesh_op_counters";
import type { SolidElement, SolidJobs, SolidRequestKind, SolidServices } from "./solid_source";

export const PASS_BUDGET_MS = 12;
export const MAX_STARTS = 5;
const CONTEXT = "solid evaluation";

export interface EvaluatorClock {
  now(): number;
  /** Whether animation frames are being drawn (only then does a pass yield). */
  frameLoopRunning(): boolean;
  nextFrame(callback: () => void): void;
}

const pageClock: EvaluatorClock = {
  now: () => performance.now(),
  frameLoopRunning: () => typeof requestAnimationFrame === "function",
  nextFrame: (callback) => void requestAnimationFrame(() => callback()),
};

export interface SolidEvaluatorOptions {
  jobs?: SolidJobs;
  /** Runs after a pass that made progress and after an answer arrived (the editor redraws). */
  onComplete?: () => void;
  /**
   * Runs when results came in after the request that asked for them: an
   * answer arrived, or a pass resumed on a later frame made progress. What was
   * drawn at the request shows drafts, so the editor rebuilds its scene.
   */
  onLaterResults?: () => void;
  clock?: EvaluatorClock;
  counters?: MeshOpCounters;
  report?: (context: string, error: unknown, elementId: string) => void;
}

export class SolidEvaluator {
  private readonly registered = new Map<SolidElement, Map<SolidRequestKind, number>>();
  private running = false;
  private rerun = false;
  private resumeAt: number | undefined;
  jobs: SolidJobs | undefined;
  onComplete: (() => void) | undefined;
  onLaterResults: (() => void) | undefined;
  private readonly clock: EvaluatorClock;
  private readonly counters: MeshOpCounters;
  private readonly report: (context: string, error: unknown, elementId: string) => void;
  private readonly services: SolidServices;

  constructor(options: SolidEvaluatorOptions = {}) {
    this.jobs = options.jobs;
    this.onComplete = options.onComplete;
    this.onLaterResults = options.onLaterResults;
    this.clock = options.clock ?? pageClock;
    this.counters = options.counters ?? meshOpCounters;
    this.report = options.report ?? reportError;
    const evaluator = this;
    this.services = {
      get jobs() {
        return evaluator.jobs;
      },
      settled: () => {
        this.evaluate();
        this.onComplete?.();
        this.onLaterResults?.();
      },
    };
  }

  /** Registers the pair and its dependencies (start counts back to 0), then evaluates. */
  request(element: SolidElement, kind: SolidRequestKind): void {
    this.register(element, kind, new Set());
    this.evaluate();
  }

  private register(element: SolidElement, kind: SolidRequestKind, path: Set<string>): void {
    const step = `${element.id}\u0000${kind}`;
    if (path.has(step)) {
      this.report(CONTEXT, new Error(`dependency cycle at ${kind}`), element.id);
      return;
    }
    let kinds = this.registered.get(element);
    if (kinds === undefined) this.registered.set(element, (kinds = new Map()));
    kinds.set(kind, 0);
    path.add(step);
    for (const [dependency, dependencyKind] of element.dependencies(kind)) this.register(dependency, dependencyKind, path);
    path.delete(step);
  }

  /** The scheduled next pass. */
  resume(): void {
    if (this.resumeAt !== undefined) this.counters.addSlice(this.clock.now() - this.resumeAt);
    this.resumeAt = undefined;
    if (this.evaluate()) this.onLaterResults?.();
  }

  clear(): void {
    this.registered.clear();
  }

  get registeredCount(): number {
    let count = 0;
    for (const kinds of this.registered.values()) count += kinds.size;
    return count;
  }

  private remove(element: SolidElement, kind: SolidRequestKind): void {
    const kinds = this.registered.get(element);
    kinds?.delete(kind);
    if (kinds?.size === 0) this.registered.delete(element);
  }

  private dependenciesReady(element: SolidElement, kind: SolidRequestKind): boolean {
    return element.dependencies(kind).every(([dependency, dependencyKind]) => dependency.isReady(dependencyKind));
  }

  /** One pass (and a rerun asked for during it); true when it made progress. */
  private evaluate(): boolean {
    if (this.running) {
      this.rerun = true;
      return false;
    }
    if (this.resumeAt !== undefined) return false;
    this.running = true;
    const passStart = this.clock.now();
    let progressed = false;
    try {
      let round = true;
      pass: while (round) {
        round = false;
        for (const [element, kinds] of [...this.registered]) {
          for (const [kind, starts] of [...kinds]) {
            if (element.isReady(kind)) {
              this.remove(element, kind);
              round = progressed = true;
              continue;
            }
            if (element.isBeingEdited(kind) || element.isBusy(kind) || !this.dependenciesReady(element, kind)) continue;
            if (this.clock.frameLoopRunning() && this.clock.now() - passStart > PASS_BUDGET_MS) {
              this.resumeAt = this.clock.now();
              this.clock.nextFrame(() => this.resume());
              break pass;
            }
            if (starts >= MAX_STARTS) {
              this.remove(element, kind);
              this.report(CONTEXT, new Error(`${kind} made no progress after ${starts} starts — giving up`), element.id);
              continue;
            }
            kinds.set(kind, starts + 1);
            try {
              element.start(kind, this.services);
            } catch (error) {
              this.remove(element, kind);
              this.report(CONTEXT, error, element.id);
              continue;
            }
            if (element.isReady(kind)) {
              this.remove(element, kind);
              round = progressed = true;
            }
          }
        }
      }
    } finally {
      this.running = false;
    }
    if (progressed) {
      for (const kinds of this.registered.values()) for (const kind of kinds.keys()) kinds.set(kind, 0);
      this.onComplete?.();
    }
    if (this.rerun) {
      this.rerun = false;
      progressed = this.evaluate() || progressed;
    }
    return progressed;
  }
}
