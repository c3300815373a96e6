// `FlexReshapeEditor`: what the flex editors share — a working copy of the
// piece that shows the reshaped rail while editing, the rail the editing
// starts from, the connectors whose ends moved, and the commit on leaving.
import type { Rail } from "../../track/model/rail";
import type { RefExt } from "../../track/placed/ref_ext";
import { EditorMode, type ModeContext, type ModeViewKind } from "../modes/editor_mode";
import { commitReshaped, drawPieces, workingCopy, type TrackModeContext } from "./track_mode_support";

export abstract class FlexReshapeEditor extends EditorMode {
  changed = false;
  /** Connectors whose ends moved: their links are cut on commit. */
  readonly moved = new Set<string>();
  protected working: RefExt | undefined;
  /** A copy of the rail the editing starts from. */
  protected base: Rail | undefined;

  constructor(
    protected readonly track: TrackModeContext,
    protected readonly piece: RefExt,
  ) {
    super();
  }

  /** The piece's rail that the editing starts from. */
  protected abstract startRail(): Rail | undefined;

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.working = workingCopy(this.track.editor, this.piece);
    this.base = this.startRail()?.clone() as Rail | undefined;
  }

  /** Gives the working copy a reshaped rail and redraws it. */
  protected showRail(rail: Rail): void {
    if (this.working === undefined) return;
    this.working.setModifiedRail(rail);
    this.changed = true;
    if (this.context !== undefined) drawPieces(this.track.editor, this.context.hints, [this.working]);
  }

  leave(): void {
    if (this.changed && this.working !== undefined) commitReshaped(this.track.editor, this.working, this.moved);
  }
}
