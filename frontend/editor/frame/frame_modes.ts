// The modes the frame's buttons start without knowing them: track insertion,
// flex track, measuring, the ramp editor and the drawing modes register here
// under their names, and the frame asks for them when a button is pressed.
import type { Rgba } from "../../document/syntax/attribute_texts";
import type { EditorMode } from "../modes/editor_mode";
import type { VectorEditor } from "../core/vector_editor";

/** The piece the rail insertion mode adds: a piece of a loaded track library. */
export interface InsertTemplate {
  moduleName: string;
  railName: string;
}

/** What a mode factory gets from the frame. */
export interface FrameModeContext {
  editor: VectorEditor;
  /** The quick-pick bar's insert template. */
  insertTemplate(): InsertTemplate | undefined;
  /** The pieces of the quick-pick bar in order (the insertion mode takes the first when none is chosen). */
  quickPickList(): readonly InsertTemplate[];
  /** Calls the listener whenever the insert template changes; answers the remover. */
  onTemplateChange(listener: (template: InsertTemplate | undefined) => void): () => void;
  strokeColor(): Rgba;
  fillColor(): Rgba;
}

export type FrameModeFactory = (context: FrameModeContext) => EditorMode | undefined;

/** The names the frame's buttons and commands start. */
export const FRAME_MODE_NAMES = ["inserting_rails", "flex_track", "measure", "ramp_editor", "path", "polyline", "rect", "cseg"] as const;
export type FrameModeName = (typeof FRAME_MODE_NAMES)[number];

export class FrameModes {
  private readonly factories = new Map<string, FrameModeFactory>();

  constructor(
    private readonly context: FrameModeContext,
    /** Told whenever a mode comes or goes (the buttons that start modes follow). */
    private readonly changed: () => void = () => undefined,
  ) {}

  /** Registers the factory of a mode; answers the remover. */
  register(name: FrameModeName, factory: FrameModeFactory): () => void {
    this.factories.set(name, factory);
    this.changed();
    return () => {
      if (this.factories.get(name) !== factory) return;
      this.factories.delete(name);
      this.changed();
    };
  }

  has(name: FrameModeName): boolean {
    return this.factories.has(name);
  }

  /** Enters the mode; false when no such mode is registered or it refused. */
  start(name: FrameModeName): boolean {
    const factory = this.factories.get(name);
    if (factory === undefined) return false;
    const mode = factory(this.context);
    if (mode === undefined) return false;
    this.context.editor.enterMode(mode);
    return true;
  }
}
