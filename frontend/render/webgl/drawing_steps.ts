// The drawing steps of a layer: its objects that may be batched, packed in
// runs of consecutive objects (at most `RUN_OBJECTS` each, so that a run is
// culled and its level of detail chosen as a whole), and the runs gathered in
// spans (at most `SPAN_RUNS` consecutive runs), which are drawn as one where
// every visible run of the span is seen at a coarser level: there the drawing
// is small and the number of draw calls is what costs. In painting order
// (`ordered`, the plan view) every other object is a step of its own between
// the spans; else they make one more run at the end. Steps are kept while the
// layer's content stays, so that a change of the view uploads nothing; a
// drawing (`T`, the GPU cache) is packed when a level is first drawn, and an
// edit repacks only the runs and spans it touched.
import { Box3 } from "../../platform/core/box";
import { detailLevel, sharedDetailSizes } from "../scene/detail_levels";
import type { RenderObject } from "../scene/render_object";
import type { RenderLayer } from "../scene/scene";

export const RUN_OBJECTS = 200;
export const SPAN_RUNS = 16;

/** Consecutive batchable objects with their change counts when the run was made, their bounds, and a drawing per level. */
export interface DrawingRun<T> {
  readonly objects: readonly RenderObject[];
  readonly counts: readonly number[];
  readonly bounds: Box3;
  /** The pixel sizes of the run's coarser levels (those every object has, at the largest size any names). */
  readonly detailSizes: readonly number[];
  readonly levels: (T | undefined)[];
}

/** Consecutive runs, drawn as one at a coarser level: its drawing per level. */
export interface DrawingSpan<T> {
  readonly runs: readonly DrawingRun<T>[];
  readonly levels: (T | undefined)[];
}

export type DrawingStep<T> = { readonly object: RenderObject } | DrawingSpan<T>;

/** The steps of the layer's objects; runs and spans of `previous` whose objects are the same and unchanged are kept, the others handed to `free`. */
export function layerSteps<T>(layer: RenderLayer, ordered: boolean, previous: readonly DrawingStep<T>[], free: (drawing: T) => void): DrawingStep<T>[] {
  const oldRuns = new Map<RenderObject, DrawingRun<T>>();
  const oldSpans = new Map<DrawingRun<T>, DrawingSpan<T>>();
  for (const step of previous) {
    if ("object" in step) continue;
    oldSpans.set(step.runs[0]!, step);
    for (const run of step.runs) oldRuns.set(run.objects[0]!, run);
  }
  const steps: DrawingStep<T>[] = [];
  let span: DrawingRun<T>[] = [];
  let run: RenderObject[] = [];
  const closeSpan = () => {
    if (span.length === 0) return;
    const old = oldSpans.get(span[0]!);
    if (old !== undefined && old.runs.length === span.length && old.runs.every((r, k) => r === span[k])) {
      oldSpans.delete(span[0]!);
      steps.push(old);
    } else steps.push({ runs: span, levels: [] });
    span = [];
  };
  const closeRun = () => {
    if (run.length === 0) return;
    const counts = run.map((o) => o.changeCounter);
    const old = oldRuns.get(run[0]!);
    if (old !== undefined && old.objects.length === run.length && old.objects.every((o, k) => o === run[k] && old.counts[k] === counts[k])) {
      oldRuns.delete(run[0]!);
      span.push(old);
    } else {
      const bounds = new Box3();
      for (const object of run) bounds.addBox(object.bounds());
      span.push({ objects: run, counts, bounds, detailSizes: sharedDetailSizes(run), levels: [] });
    }
    run = [];
    if (span.length >= SPAN_RUNS) closeSpan();
  };
  const rest: RenderObject[] = [];
  for (const object of layer.objects) {
    if (object.batchedIn2d) {
      run.push(object);
      if (run.length >= RUN_OBJECTS) closeRun();
    } else if (ordered) {
      closeRun();
      closeSpan();
      steps.push({ object });
    } else rest.push(object);
  }
  closeRun();
  closeSpan();
  run = rest;
  closeRun();
  closeSpan();
  for (const old of oldSpans.values()) for (const drawing of old.levels) if (drawing !== undefined) free(drawing);
  for (const old of oldRuns.values()) for (const drawing of old.levels) if (drawing !== undefined) free(drawing);
  return steps;
}

/** Every drawing the steps hold, for freeing. */
export function stepDrawings<T>(steps: readonly DrawingStep<T>[]): T[] {
  const drawings: T[] = [];
  for (const step of steps) {
    if ("object" in step) continue;
    for (const drawing of step.levels) if (drawing !== undefined) drawings.push(drawing);
    for (const run of step.runs) for (const drawing of run.levels) if (drawing !== undefined) drawings.push(drawing);
  }
  return drawings;
}

/** One drawing a span is drawn with: the levels array that holds it, the level, and the objects it packs. */
export interface SpanDrawing<T> {
  readonly levels: (T | undefined)[];
  readonly level: number;
  objects(): readonly RenderObject[];
}

/**
 * What to draw of a span: nothing when no run is visible; the span as one at
 * the finest level its visible runs need when that level is coarser than the
 * full drawing; else each visible run at its own level. `pixelAt` gives the
 * pixel size at a box.
 */
function spanChoice<T>(span: DrawingSpan<T>, visible: (bounds: Box3) => boolean, pixelAt: (bounds: Box3) => number): SpanDrawing<T>[] {
  const shown: SpanDrawing<T>[] = [];
  for (const run of span.runs) {
    if (visible(run.bounds)) shown.push({ levels: run.levels, level: detailLevel(run.detailSizes, pixelAt(run.bounds)), objects: () => run.objects });
  }
  if (shown.length === 0) return [];
  const finest = Math.min(...shown.map((s) => s.level));
  if (finest > 0 && span.runs.length > 1) return [{ levels: span.levels, level: finest, objects: () => span.runs.flatMap((run) => run.objects) }];
  return shown;
}

/** The drawings of a span (see `spanChoice`), each packed by `pack` when its level is first drawn. */
export function spanDrawings<T>(
  span: DrawingSpan<T>,
  visible: (bounds: Box3) => boolean,
  pixelAt: (bounds: Box3) => number,
  pack: (objects: readonly RenderObject[], level: number) => T,
): T[] {
  return spanChoice(span, visible, pixelAt).map((drawing) => (drawing.levels[drawing.level] ??= pack(drawing.objects(), drawing.level)));
}

/** The drawings `spanDrawings` would pack for these views of the span and has not yet. */
export function missingDrawings<T>(span: DrawingSpan<T>, visible: (bounds: Box3) => boolean, pixelAt: (bounds: Box3) => number): SpanDrawing<T>[] {
  return spanChoice(span, visible, pixelAt).filter((drawing) => drawing.levels[drawing.level] === undefined);
}
