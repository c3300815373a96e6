// Benchmark of the element editors: in the path editor on a path of 10,000
// cubic segments, the time per pointer move while dragging a point handle and
// while bending a segment (hit test, the edit, the hints and the frame); and
// switching 5,000 drawn elements to another layer ("Set Layer") and hiding
// that layer in the "Layers" window, each one step with the scene rebuilt.
// Each as milliseconds and as a share of one 60 Hz frame, then the peak memory.
// Usage: node bench/element_editors_bench.mjs [segments] [elements] [moves]
import { importEntry, printPeakMemory } from "./bench_support.mjs";

const segments = Number(process.argv[2] ?? 10_000);
const elementCount = Number(process.argv[3] ?? 5_000);
const moves = Number(process.argv[4] ?? 200);
const FRAME_MS = 1000 / 60;

const entry = `
import { Pose } from "./platform/core/pose";
import { Vec2 } from "./platform/core/vec2";
import { Vec3 } from "./platform/core/vec3";
import { PlanModel } from "./document/plan/plan_model";
import { LayerSet, newLayer } from "./document/plan/layers";
import { elementRegistry } from "./document/elements/element_registry";
import { registerPlanTypes } from "./document/plan/plan_types";
import { registerElementTypes } from "./document/elements/element_types";
import { ElementKinds } from "./editor/core/element_kinds";
import { VectorEditor } from "./editor/core/vector_editor";
import { registerDrawingKinds } from "./editor/kinds/drawing_kinds";
import { ManualClock } from "./editor/testing/manual_clock";
import { testSettings, RecordingLog, RecordingUi } from "./editor/testing/test_services";
import { PathEditor } from "./editor/element_editors/path_editor";
import { LayerEdits } from "./editor/element_editors/layer_edits";
import { setLayerOf } from "./editor/element_editors/layer_picker";
import { updateLayer } from "./editor/element_editors/layers_tool";

const NO_KEYS = { shift: false, ctrl: false, alt: false, meta: false };

function makeEditor() {
  registerElementTypes(elementRegistry);
  registerPlanTypes(elementRegistry);
  const clock = new ManualClock();
  const model = new PlanModel();
  const kinds = new ElementKinds();
  const layers = new LayerSet();
  layers.add(newLayer("0"));
  layers.add(newLayer("1"));
  const editor = new VectorEditor({ model, settings: testSettings(), layers, kinds, clock, ui: new RecordingUi(), log: new RecordingLog(), main: false });
  registerDrawingKinds(kinds, { model, view: () => "2d" });
  editor.resize(1280, 860, 1);
  return { editor, clock, model, layers };
}

function pathElement(model, id, data, x, y) {
  const path = elementRegistry.create("Path", model.context);
  path.id = id;
  path.setPathData(data);
  path.setPoseParts(new Pose(new Vec3(x, y, 0)));
  return path;
}

/** A wave of cubic segments 10 units long each, in rows of 100. */
function wave(count) {
  const parts = ["M0,0"];
  for (let i = 0; i < count; i++) {
    const row = Math.floor(i / 100);
    const x = (i % 100) * 10;
    const y = row * 20;
    parts.push(\`C\${x + 3},\${y + 4} \${x + 7},\${y - 4} \${x + 10},\${y}\`);
    if (i % 100 === 99) parts.push(\`M0,\${y + 20}\`);
  }
  return parts.join(" ");
}

export function pathSetup(count) {
  const setup = makeEditor();
  const element = pathElement(setup.model, "p", wave(count), 0, 0);
  setup.model.add([element]);
  setup.model.resetHistory(true);
  const camera = setup.editor.camera;
  camera.center = new Vec3(500, 20, 0);
  // 40 pixels between points: the handles are not fanned out.
  camera.zoom = 4;
  camera.changed();
  setup.clock.runFrames();
  const mode = new PathEditor(setup.editor, setup.model.find("p"));
  setup.editor.select([setup.model.find("p")], true);
  setup.editor.enterMode(mode);
  setup.clock.runFrames();
  return { ...setup, mode };
}

function dragFrom(setup, start, n) {
  const router = setup.editor.router;
  router.pointerDown({ positions: [start], button: 0, keys: NO_KEYS, touch: false });
  const began = performance.now();
  for (let i = 1; i <= n; i++) {
    router.pointerMove({ positions: [start.add(new Vec2((i % 40) - 20, (i % 30) - 15))], button: 0, keys: NO_KEYS, touch: false });
    setup.clock.runFrames();
  }
  const ms = (performance.now() - began) / n;
  router.pointerUp({ positions: [start], button: 0, keys: NO_KEYS, touch: false });
  setup.clock.runFrames();
  return ms;
}

/** Drags the point at (500, 20) of the wave. */
export function handleDrag(setup, n) {
  const screen = setup.editor.worldToScreen(new Vec3(500, 20, 0));
  if (setup.editor.handleUnder(screen) === undefined) throw new Error("no handle under the pointer: " + setup.editor.handles.length + " handles, mode " + setup.editor.mode?.name + " at " + screen.x + "," + screen.y);
  return dragFrom(setup, screen, n);
}

/** Bends the segment from (500, 20) by its middle. */
export function bendDrag(setup, n) {
  const segment = setup.mode.path.subPaths[1].segments[50];
  const screen = setup.editor.worldToScreen(new Vec3(segment.pointAt(0.5).x, segment.pointAt(0.5).y, 0));
  return dragFrom(setup, screen, n);
}

export function layerSetup(count) {
  const setup = makeEditor();
  const elements = [];
  for (let i = 0; i < count; i++) elements.push(pathElement(setup.model, "e" + i, "M0,0 L10,0 L10,10 Z", (i % 100) * 20, Math.floor(i / 100) * 20));
  setup.model.add(elements);
  setup.model.resetHistory(true);
  setup.clock.runFrames();
  return { ...setup, edits: new LayerEdits(setup.editor, setup.layers) };
}

export function layerSwitch(setup) {
  const elements = setup.model.elements.filter((e) => e.type === "Path");
  let began = performance.now();
  setLayerOf(setup.editor, elements, "1");
  setup.clock.runFrames();
  const move = performance.now() - began;
  began = performance.now();
  updateLayer(setup.edits, "1", (layer) => (layer.visible = !layer.visible));
  setup.clock.runFrames();
  const hide = performance.now() - began;
  began = performance.now();
  setup.editor.undo();
  setup.clock.runFrames();
  const undo = performance.now() - began;
  return { move, hide, undo };
}
`;

const api = await importEntry(entry, "element-editors-bench", ["vitest"]);
const frame = (ms) => `${ms.toFixed(2)} ms (${(ms / FRAME_MS).toFixed(3)} of a frame)`;

const paths = api.pathSetup(segments);
api.handleDrag(paths, 10);
const handle = api.handleDrag(paths, moves);
const bend = api.bendDrag(paths, moves);
console.log(`path of ${segments} segments, ${moves} moves: point handle drag ${frame(handle)} per move, bend ${frame(bend)} per move`);
const layers = api.layerSetup(elementCount);
api.layerSwitch(layers);
const switched = api.layerSwitch(layers);
console.log(`${elementCount} elements: Set Layer ${frame(switched.move)}, hiding the layer ${frame(switched.hide)}, undo ${frame(switched.undo)}`);
printPeakMemory();
