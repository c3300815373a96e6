// The test driver: a plan editor on a manual clock with the page's settings, a
// canvas of a given size and a keyboard manager with both command tables, and
// the calls a user makes — pointer presses, moves and releases at world or
// screen points, clicks, drags, key presses — with expectations on the mode,
// the state, the selection and elements.
import { expect } from "vitest";
import { Pose } from "../../platform/core/pose";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { LayerSet } from "../../document/plan/layers";
import { PlanModel } from "../../document/plan/plan_model";
import type { TrackLibraries } from "../../track/placed/track_libraries";
import { RefExt } from "../../track/placed/ref_ext";
import { KeyboardManager } from "../commands/keyboard_manager";
import { bindEditorCommands } from "../core/editor_command_handlers";
import { ElementKinds } from "../core/element_kinds";
import { VectorEditor, type EditorState, type VectorEditorOptions } from "../core/vector_editor";
import type { KeyState } from "../input/modifiers";
import { registerDrawingKinds } from "../kinds/drawing_kinds";
import { registerTrackKinds } from "../kinds/ref_ext_kind";
import { ManualClock } from "./manual_clock";
import { RecordingLog, RecordingUi, testSettings } from "./test_services";

export interface PointerOptions {
  button?: number;
  shift?: boolean;
  ctrl?: boolean;
  alt?: boolean;
  meta?: boolean;
  touch?: boolean;
}

export interface KeyOptions {
  ctrl?: boolean;
  shift?: boolean;
  alt?: boolean;
  meta?: boolean;
  code?: string;
}

export interface DriverOptions extends Partial<Omit<VectorEditorOptions, "model" | "settings">> {
  width?: number;
  height?: number;
  /** The track-system libraries of the plan's pieces. */
  libraries?: TrackLibraries;
}

export class EditorDriver {
  readonly clock = new ManualClock();
  readonly settings = testSettings();
  readonly model: PlanModel;
  readonly layers = new LayerSet();
  readonly ui = new RecordingUi();
  readonly log = new RecordingLog();
  readonly editor: VectorEditor;
  readonly keyboard: KeyboardManager;
  private keys: KeyState = { shift: false, ctrl: false, alt: false, meta: false };

  constructor(options: DriverOptions = {}) {
    const data = new Map<string, unknown>();
    if (options.libraries !== undefined) data.set("modules", options.libraries);
    this.model = new PlanModel({ data });
    const kinds = options.kinds ?? new ElementKinds();
    if (options.kinds === undefined) registerTrackKinds(kinds);
    this.editor = new VectorEditor({
      ...options,
      model: this.model,
      settings: this.settings,
      layers: options.layers ?? this.layers,
      kinds,
      clock: this.clock,
      ui: options.ui ?? this.ui,
      log: options.log ?? this.log,
    });
    if (options.kinds === undefined) registerDrawingKinds(kinds, { model: this.model, view: () => (this.editor.kind === "2d" ? "2d" : "3d") });
    this.keyboard = new KeyboardManager({ settings: this.settings, platform: "other", log: { warn: () => undefined, error: (m) => this.log.error(String(m)) } });
    bindEditorCommands(this.editor, this.keyboard, {});
    this.editor.resize(options.width ?? 800, options.height ?? 600, 1);
    this.view(new Vec3(0, 0, 0), 1);
  }

  /** Shows a world point at the canvas centre at a zoom (pixels per unit). */
  view(center: Vec3, zoom: number): this {
    this.editor.camera.center = center;
    this.editor.camera.zoom = zoom;
    this.editor.camera.changed();
    this.frame();
    return this;
  }

  /** Runs the frames and the timers that are due. */
  frame(): this {
    this.clock.runFrames();
    return this;
  }

  /** Lays a piece of the rail at the pose, as a loaded plan would hold it (no undo step). */
  place(moduleName: string, railName: string, pose: Pose = new Pose(), id?: string): RefExt {
    const piece = new RefExt();
    piece.id = id ?? this.model.newId();
    piece.moduleName = moduleName;
    piece.railName = railName;
    piece.setPoseParts(pose);
    this.add([piece]);
    return this.model.find(piece.id) as RefExt;
  }

  /** Adds elements without an undo step. */
  add(elements: readonly PlanElement[]): void {
    this.model.add(elements);
    this.model.resetHistory(true);
    this.model.markSaved();
    this.frame();
  }

  screenOf(point: Vec3 | Vec2): Vec2 {
    return point instanceof Vec3 ? this.editor.worldToScreen(point) : point;
  }

  private input(at: Vec3 | Vec2, options: PointerOptions) {
    this.keys = { shift: options.shift ?? false, ctrl: options.ctrl ?? false, alt: options.alt ?? false, meta: options.meta ?? false };
    return { positions: [this.screenOf(at)], button: options.button ?? 0, keys: this.keys, touch: options.touch ?? false };
  }

  pointerDown(at: Vec3 | Vec2, options: PointerOptions = {}): this {
    this.editor.router.pointerDown(this.input(at, options));
    return this.frame();
  }

  pointerMove(at: Vec3 | Vec2, options: PointerOptions = {}): this {
    this.editor.router.pointerMove(this.input(at, options));
    return this.frame();
  }

  pointerUp(at: Vec3 | Vec2, options: PointerOptions = {}): this {
    this.editor.router.pointerUp(this.input(at, options));
    return this.frame();
  }

  /** Press and release at one point, then the double-click time passes unless `quick`. */
  click(at: Vec3 | Vec2, options: PointerOptions & { quick?: boolean } = {}): this {
    this.pointerDown(at, options).pointerUp(at, options);
    if (!options.quick) this.clock.advance(1000);
    return this;
  }

  /** Press, moves in steps, release; `holding` are the keys held after the press (Shift turns snapping off). */
  drag(from: Vec3 | Vec2, to: Vec3 | Vec2, options: PointerOptions & { steps?: number; release?: boolean; holding?: PointerOptions } = {}): this {
    const a = this.screenOf(from);
    const b = this.screenOf(to);
    this.pointerDown(a, options);
    if (options.holding !== undefined) options = { ...options, ...options.holding };
    const steps = options.steps ?? 5;
    for (let i = 1; i <= steps; i++) this.pointerMove(a.lerp(b, i / steps), options);
    if (options.release ?? true) this.pointerUp(b, options);
    this.clock.advance(1000);
    return this;
  }

  keyDown(key: string, options: KeyOptions = {}): boolean {
    const handled = this.keyboard.keyDown({
      key,
      code: options.code ?? `Key${key.toUpperCase()}`,
      ctrlKey: options.ctrl ?? false,
      shiftKey: options.shift ?? false,
      altKey: options.alt ?? false,
      metaKey: options.meta ?? false,
    });
    this.frame();
    return handled;
  }

  expectMode(name: string | undefined): this {
    expect(this.editor.mode?.name).toBe(name);
    return this;
  }

  expectState(state: EditorState): this {
    expect(this.editor.state).toBe(state);
    return this;
  }

  expectSelection(ids: readonly string[]): this {
    expect([...this.editor.selection.idList].sort()).toEqual([...ids].sort());
    return this;
  }

  /** The element exists and, when given, lies at the position (within 1e-6) and has the joins. */
  expectElement(id: string, expected: { position?: Vec3; connections?: Record<string, string | undefined> } = {}): this {
    const element = this.model.find(id);
    expect(element, `element ${id}`).toBeDefined();
    if (expected.position !== undefined) {
      const p = (element as PositionedElement).worldTransform(true).applyToPoint(new Vec3());
      expect(p.distance(expected.position), `element ${id} at ${p.toString()}`).toBeLessThan(1e-6);
    }
    if (expected.connections !== undefined) expect(Object.fromEntries((element as RefExt).connections)).toEqual(expected.connections);
    return this;
  }

  expectNoElement(id: string): this {
    expect(this.model.find(id)).toBeUndefined();
    return this;
  }
}
