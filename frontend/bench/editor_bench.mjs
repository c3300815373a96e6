// Pointer-move benchmark of the plan editor: a plan of 5,000 straights of the
// shipped H0 library (50 rows of 100 with a gap after each piece, so that every
// piece has two free ends) in a 1280 x 860 view. Per pointer move it times
// the hover (hit test, cursor and snap-point highlight of a selection) and the
// drag of one piece (translation, connector snapping, the model notice and
// the selection redraw of the frame), at a working zoom and with the whole plan
// in view, each as milliseconds and as a share of one 60 Hz frame (16.7 ms)
// in the same run, and prints the peak memory.
// Usage: node bench/editor_bench.mjs [rows] [pieces per row] [moves]
import { importEntry, LIBRARY_ENTRY, loadShippedLibrary, printPeakMemory } from "./bench_support.mjs";

const rows = Number(process.argv[2] ?? 50);
const perRow = Number(process.argv[3] ?? 100);
const moves = Number(process.argv[4] ?? 200);
const FRAME_MS = 1000 / 60;

const entry = `${LIBRARY_ENTRY}
import { Pose } from "./platform/core/pose";
import { Vec2 } from "./platform/core/vec2";
import { Vec3 } from "./platform/core/vec3";
import { PlanModel } from "./document/plan/plan_model";
import { LayerSet } from "./document/plan/layers";
import { RefExt } from "./track/placed/ref_ext";
import { ElementKinds } from "./editor/core/element_kinds";
import { VectorEditor } from "./editor/core/vector_editor";
import { registerTrackKinds } from "./editor/kinds/ref_ext_kind";
import { ManualClock } from "./editor/testing/manual_clock";
import { testSettings, RecordingLog, RecordingUi } from "./editor/testing/test_services";

const NO_KEYS = { shift: false, ctrl: false, alt: false, meta: false };

export function makeEditor(modules, rows, perRow) {
  const clock = new ManualClock();
  const model = new PlanModel({ data: new Map([["modules", modules]]) });
  const kinds = new ElementKinds();
  registerTrackKinds(kinds);
  const editor = new VectorEditor({ model, settings: testSettings(), layers: new LayerSet(), kinds, clock, ui: new RecordingUi(), log: new RecordingLog(), main: false });
  const pieces = [];
  let id = 1;
  for (let r = 0; r < rows; r++) {
    for (let i = 0; i < perRow; i++) {
      const piece = new RefExt();
      piece.id = String(id++);
      piece.moduleName = "Quillmore H0";
      piece.railName = "QH 2230 Straight 230 mm";
      piece.setPoseParts(new Pose(new Vec3(250 * i, 100 * r, 0)));
      pieces.push(piece);
    }
  }
  model.add(pieces);
  model.resetHistory(true);
  editor.resize(1280, 860, 1);
  clock.runFrames();
  return { editor, clock, model };
}

export function view(setup, x, y, zoom) {
  const camera = setup.editor.camera;
  camera.center = new Vec3(x, y, 0);
  camera.zoom = zoom;
  camera.changed();
  setup.clock.runFrames();
}

/** A path of screen points across the view. */
function path(n) {
  const out = [];
  for (let i = 0; i < n; i++) out.push(new Vec2(40 + ((i * 37) % 1200), 40 + ((i * 53) % 780)));
  return out;
}

export function hoverMoves(setup, n) {
  const router = setup.editor.router;
  const points = path(n);
  const start = performance.now();
  for (const p of points) {
    router.pointerMove({ positions: [p], button: 0, keys: NO_KEYS, touch: false });
    setup.clock.runFrames();
  }
  return (performance.now() - start) / n;
}

/** Presses on the piece at the view centre, drags it over the view and cancels the drag. */
export function dragMoves(setup, n) {
  const editor = setup.editor;
  const router = editor.router;
  const piece = editor.elementAt(editor.camera.ray(new Vec2(640, 430)), new Vec2(640, 430))?.element;
  if (piece === undefined) throw new Error("no piece at the centre of the view");
  editor.select([piece], true);
  const grab = editor.worldToScreen(piece.connectorPose("c1").position.sub(new Vec3(20, 0, 0)));
  router.pointerDown({ positions: [grab], button: 0, keys: NO_KEYS, touch: false });
  router.pointerMove({ positions: [grab.add(new Vec2(15, 0))], button: 0, keys: NO_KEYS, touch: false });
  if (editor.state !== "dragging_elements") throw new Error("the drag did not start");
  const points = path(n);
  let snapped = 0;
  const start = performance.now();
  for (const p of points) {
    router.pointerMove({ positions: [p], button: 0, keys: NO_KEYS, touch: false });
    setup.clock.runFrames();
    if (editor.drag.lastTarget?.hint === "connector") snapped++;
  }
  const ms = (performance.now() - start) / n;
  editor.escape();
  router.pointerUp({ positions: [points[points.length - 1]], button: 0, keys: NO_KEYS, touch: false });
  return { ms, snapped };
}
`;

const api = await importEntry(entry, "editor-bench", ["vitest"]);

const modules = await loadShippedLibrary(api);
const setup = api.makeEditor(modules, rows, perRow);
const pieces = rows * perRow;
const views = [
  { name: "working zoom (1 px per mm)", zoom: 1 },
  { name: "whole plan in view", zoom: Math.min(1280 / (250 * perRow), 860 / (100 * rows)) },
];
console.log(`pieces: ${pieces}, view 1280 x 860, ${moves} moves per case, one frame = ${FRAME_MS.toFixed(1)} ms`);
let worst = 0;
for (const v of views) {
  api.view(setup, 125 * perRow, 50 * rows, v.zoom);
  api.hoverMoves(setup, 20);
  const hover = api.hoverMoves(setup, moves);
  setup.editor.clearSelection();
  const drag = api.dragMoves(setup, moves);
  worst = Math.max(worst, hover, drag.ms);
  console.log(`${v.name}: hover ${hover.toFixed(2)} ms (${(hover / FRAME_MS).toFixed(3)} of a frame), drag ${drag.ms.toFixed(2)} ms (${(drag.ms / FRAME_MS).toFixed(3)} of a frame, ${drag.snapped} moves snapped)`);
}
console.log(`worst per move: ${worst.toFixed(2)} ms = ${(worst / FRAME_MS).toFixed(3)} of a 60 Hz frame (goal below 1)`);
printPeakMemory();
