// The main road in the application window, as page code: pointer events on
// the quick-pick bar and the plan lay two joined curves and then an oval of
// the shipped H0 library with two turnouts; the plan is saved through the
// host's file system, the window's document closed and the file opened
// again; the plan view and the framed 3-D view are read back as pictures.
import { difference, pixelsOf, pngPixels, type Difference } from "../../../render/webgl/testing/browser_checks";
import { fileApi } from "../../../platform/file_api";
import { handleFromPath } from "../../../platform/session/file_handle";
import type { WindowApplication } from "../../../window_application";
import type { RefExt } from "../../../track/placed/ref_ext";

export const CURVE = "QH 2301 Curve R1 30°";
export const STRAIGHT = "QH 2230 Straight 230 mm";
export const TURNOUT = "QH 2401 Turnout left 15°";
/** The chain after the two joined curves: the rest of the oval. */
export const OVAL_REST: readonly string[] = [CURVE, CURVE, CURVE, CURVE, TURNOUT, STRAIGHT, CURVE, CURVE, CURVE, CURVE, CURVE, CURVE, TURNOUT, STRAIGHT];
/** The size of the plan area during the road and its pictures. */
export const PLAN_AREA = { width: 800, height: 560 } as const;
/** Pixels whose channels differ by more than `tolerance`, as a share of all, and the largest mean difference. */
export const PICTURE_LIMITS = { tolerance: 40, outliers: 0.02, mean: 6 } as const;

function app(): WindowApplication {
  return (window as unknown as { quarn: WindowApplication }).quarn;
}

function pointer(type: string, target: EventTarget, x: number, y: number, buttons: number): void {
  target.dispatchEvent(
    new PointerEvent(type, { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, pointerId: 1, pointerType: "mouse", isPrimary: true, button: 0, buttons }),
  );
}

const frameDone = () => new Promise<void>((done) => requestAnimationFrame(() => done()));

interface Connector {
  name: string;
  joined: string | undefined;
  x: number;
  y: number;
}

function pieces(): { id: string; rail: string; connectors: Connector[] }[] {
  const { editor, view } = app().frame;
  const canvas = view.pointer.canvas;
  const rect = canvas.getBoundingClientRect();
  const scale = canvas.width / Math.max(rect.width, 1);
  return editor.model.elements
    .filter((e): e is RefExt => e.type === "RefExt")
    .map((piece) => ({
      id: piece.id,
      rail: piece.railName,
      connectors: [...piece.connectorPoses()].map(([name, pose]) => {
        const screen = editor.worldToScreen(pose.position);
        return { name, joined: piece.connections.get(name), x: rect.left + screen.x / scale, y: rect.top + (canvas.height - screen.y) / scale };
      }),
    }));
}

/** The free connectors: the rail of each piece that has one. */
export function freeConnectorRails(): string[] {
  return pieces().flatMap((p) => p.connectors.filter((c) => c.joined === undefined).map(() => p.rail));
}

/** Presses the piece's cell, moves out of the bar and over the plan to the point, and releases there. */
async function dragFromQuickPick(rail: string, to: { x: number; y: number }): Promise<void> {
  const cell = document.querySelector(`.quick-pick-cell[data-rail="${CSS.escape(rail)}"]`);
  if (cell === null) throw new Error(`no quick-pick cell for ${rail}`);
  cell.scrollIntoView({ inline: "center" });
  const r = cell.getBoundingClientRect();
  const start = { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  pointer("pointerdown", cell, start.x, start.y, 1);
  pointer("pointermove", cell, start.x, start.y + 30, 1);
  const steps = 12;
  for (let i = 1; i <= steps; i++) {
    const x = start.x + ((to.x - start.x) * i) / steps;
    const y = start.y + 30 + ((to.y - start.y - 30) * i) / steps;
    pointer("pointermove", document.elementFromPoint(x, y) ?? document, x, y, 1);
  }
  pointer("pointerup", document.elementFromPoint(to.x, to.y) ?? document, to.x, to.y, 0);
  await frameDone();
}

/** Adds the piece at the last piece's free through end "c1". */
async function extend(rail: string): Promise<void> {
  const before = pieces();
  const last = before.at(-1)!;
  const end = last.connectors.find((c) => c.name === "c1" && c.joined === undefined);
  if (end === undefined) throw new Error(`${last.rail} has no free through end`);
  await dragFromQuickPick(rail, end);
  const after = pieces();
  if (after.length !== before.length + 1 || !after.at(-1)!.connectors.some((c) => c.joined === last.id)) throw new Error(`${rail} did not join ${last.rail}`);
}

/** The plan view zoomed out so that the oval fits, centred on a point. */
function zoomOut(x: number, y: number, zoom: number): void {
  const { editor } = app().frame;
  editor.camera.center = editor.camera.center.add({ x: x - editor.camera.center.x, y: y - editor.camera.center.y, z: 0 });
  editor.camera.zoom = zoom;
  editor.camera.changed();
  editor.drawFrame();
}

export interface RoadResult {
  twoCurvesJoined: boolean;
  pieces: number;
  free: string[];
  savedHash: string;
  reopenedHash: string;
  reopenedFree: string[];
  plan: Picture;
  view3d: Picture;
}

export interface Picture {
  dataUrl: string;
  width: number;
  height: number;
  /** The size the view's camera works with when the picture is read: the canvas's size when it follows the canvas. */
  camera: { width: number; height: number };
  difference: Difference | undefined;
}

const samePixels = (a: Uint8ClampedArray, b: Uint8ClampedArray) => a.length === b.length && a.every((value, i) => value === b[i]);

/**
 * Draws frames and reads the plan canvas in the same task until two readings
 * a few frames apart agree, so that what is still arriving (a loading
 * library, a fading highlight, the window settling on a busy machine) is in
 * the picture or gone from it.
 */
async function picture(golden: string | undefined, aim: () => void = () => undefined): Promise<Picture> {
  const { editor, view, viewer } = app().frame;
  await viewer.ready;
  const canvas = view.pointer.canvas;
  let pixels: Uint8ClampedArray | undefined;
  for (let reading = 0; reading < 20; reading++) {
    for (let frame = 0; frame < 4; frame++) await frameDone();
    aim();
    editor.drawFrame();
    const next = pixelsOf(canvas);
    const settled = pixels !== undefined && samePixels(pixels, next);
    pixels = next;
    if (settled) break;
  }
  if (pixels === undefined) throw new Error("the plan canvas could not be read");
  const copy = document.createElement("canvas");
  copy.width = canvas.width;
  copy.height = canvas.height;
  copy.getContext("2d")!.putImageData(new ImageData(new Uint8ClampedArray(pixels), canvas.width, canvas.height), 0, 0);
  const compared = golden === undefined ? undefined : difference(pixels, await pngPixels(golden), PICTURE_LIMITS.tolerance);
  const camera = { width: editor.camera.width, height: editor.camera.height };
  return { dataUrl: copy.toDataURL("image/png"), width: canvas.width, height: canvas.height, camera, difference: compared };
}

/** The whole road; the golden pictures (base64 PNG) are compared when given. */
export async function mainRoad(golden2d?: string, golden3d?: string): Promise<RoadResult> {
  const { frame, files, session } = app();
  // The road runs on a plan area of a fixed size, whatever the panels and style sheets make of the rest.
  const area = frame.view.element.parentElement;
  if (area !== null) Object.assign(area.style, { flex: "none", width: `${PLAN_AREA.width}px`, height: `${PLAN_AREA.height}px` });
  await frameDone();
  await frameDone();
  frame.view.pointer.resize();
  const canvas = frame.view.pointer.canvas.getBoundingClientRect();
  zoomOut(0, 300, 0.35);
  await dragFromQuickPick(CURVE, { x: canvas.left + canvas.width * 0.4, y: canvas.top + canvas.height * 0.8 });
  await extend(CURVE);
  const two = pieces();
  const twoCurvesJoined = two.length === 2 && two[0]!.connectors.some((c) => c.joined === two[1]!.id) && two[1]!.connectors.some((c) => c.joined === two[0]!.id);
  for (const rail of OVAL_REST) await extend(rail);
  const laid = pieces().length;
  const free = freeConnectorRails();

  const files_ = fileApi();
  if (files_ === null) throw new Error("the host's file system is missing");
  const path = await files_.join(await files_.tempFolder(), `quarn-main-road-${Date.now()}.qzf`);
  session.setHandle(handleFromPath(path));
  if (!(await files.save())) throw new Error("the plan was not saved");
  const savedHash = readState().stateHash;

  files.reset();
  const bytes = await files_.readBytes(path);
  await files_.remove(path);
  if (!(await files.documentLoaderDeps().openPlan(bytes, "oval.qzf", "layout"))) throw new Error("the plan did not open again");
  const reopenedHash = readState().stateHash;
  const reopenedFree = freeConnectorRails();

  frame.setView("2d");
  const plan = await picture(golden2d, () => {
    frame.editor.camera.fit(frame.editor.sceneBounds(false), 20);
    frame.editor.camera.changed();
  });
  frame.setView("3d_quarn", true);
  const view3d = await picture(golden3d);
  return { twoCurvesJoined, pieces: laid, free, savedHash, reopenedHash, reopenedFree, plan, view3d };
}

function readState(): { stateHash: string } {
  const probe = (window as unknown as { __quarn_state?: () => { stateHash: string } }).__quarn_state;
  if (probe === undefined) throw new Error("the state probe is missing");
  return probe();
}
