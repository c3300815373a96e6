// The track insertion mode ("inserting_rails"): a preview piece of the chosen
// library rail follows the pointer or sits at the current docking connector
// (an open connector of the selection); a click (less than 20 pixels of
// travel) or `confirmInsertion` adds it in one step, joins its free ends to
// the plan, flashes a marker at every new joint and selects it. The mode
// stays active, so that track can be laid piece after piece.
import { Pose } from "../../platform/core/pose";
import { tr } from "../../platform/i18n/page_translator";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import type { LinkAnchor } from "../../document/links/link_types";
import type { RailKind } from "../../track/model/rail_kinds";
import { poseAtPoint, poseMeeting } from "../../track/placed/placement";
import { dressNewPiece } from "../../track/placed/new_piece_display";
import { RefExt } from "../../track/placed/ref_ext";
import { overlayGroup, ring } from "../core/drawing_helpers";
import { EditorMode, type ModeContext, type ModePointerDown, type ModePointerMove, type ModePointerUp, type ModeViewKind } from "../modes/editor_mode";
import {
  joinNewPieces,
  librariesOf,
  openConnectors,
  railOf,
  sortedByAngle,
  type OpenConnector,
  type TrackModeContext,
  type TrackTemplate,
} from "./track_mode_support";

/** Travel below which a press and release count as a click that inserts. */
export const INSERT_CLICK_PIXELS = 20;
const JOINT_MARKER_MS = 700;
const JOINT_MARKER = { r: 0.1, g: 0.8, b: 0.2, a: 0.9 };

/** The kind commands and the rail kinds they choose. */
export const KIND_COMMANDS: Readonly<Record<string, RailKind>> = {
  selectTypeStraight: "straight",
  selectTypeCurve: "curve",
  selectTypeSwitch: "switch",
  selectTypeCrossing: "crossing",
  selectTypeCrossingSwitch: "crossswitch",
  selectTypeFlex: "flex",
  selectTypeTransition: "transition",
  selectTypeSpecial: "special",
};

/** What the insertion mode keeps (shared with the quick-pick bar through its context). */
export interface InsertionState {
  template: TrackTemplate | undefined;
  preview: RefExt[];
  targetConnector: number;
  docking: OpenConnector[];
  dockingIndex: number;
  nothingSelected: boolean;
  lastOfKind: Map<RailKind, TrackTemplate>;
}

export class TrackInsertionMode extends EditorMode {
  readonly name = "inserting_rails";
  readonly state: InsertionState = { template: undefined, preview: [], targetConnector: 0, docking: [], dockingIndex: 0, nothingSelected: true, lastOfKind: new Map() };
  private pressedAt: Vec2 | undefined;
  private pointer: Vec3 | undefined;
  private snapped: LinkAnchor | undefined;

  constructor(
    private readonly track: TrackModeContext,
    /** Starts with the last or first piece of this kind (the frame's flex track button). */
    private readonly initialKind?: RailKind,
  ) {
    super();
  }

  override staysOnOutsideClick(): boolean {
    return true;
  }

  override consumesMiddleClick(): boolean {
    const settings = this.track.editor.settings;
    return settings.isRegisteredAs("quarn.middleClickAddsTrack", "BOOLEAN") && settings.getBoolean("quarn.middleClickAddsTrack");
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.state.template = this.track.insertTemplate?.() ?? this.state.template ?? this.track.quickPickList?.()[0];
    this.noteUsed(this.state.template);
    if (this.initialKind !== undefined) this.chooseKind(this.initialKind);
    this.takeSelection();
    this.rebuildPreview();
    this.stopListening = this.track.onTemplateChange?.((template) => {
      if (template !== undefined) this.choose(template);
    });
  }

  private stopListening: (() => void) | undefined;

  /** Another piece chosen (the quick-pick bar). */
  choose(template: TrackTemplate): void {
    this.state.template = template;
    this.noteUsed(template);
    this.state.targetConnector = 0;
    this.rebuildPreview();
  }

  /** The piece a kind key gives back: the one the mode was entered with counts as used too. */
  private noteUsed(template: TrackTemplate | undefined): void {
    const rail = template === undefined ? undefined : railOf(this.track.editor, template);
    if (rail !== undefined) this.state.lastOfKind.set(rail.kind, template!);
  }

  private takeSelection(): void {
    const selected = this.context?.selectedElements() ?? [];
    this.state.nothingSelected = selected.length === 0;
    this.state.docking = sortedByAngle(openConnectors(selected));
    this.state.dockingIndex = 0;
  }

  private previewPiece(): RefExt | undefined {
    const template = this.state.template;
    if (template === undefined) return undefined;
    const piece = new RefExt();
    piece.moduleName = template.moduleName;
    piece.railName = template.railName;
    piece.context = this.track.editor.model.context;
    return dressNewPiece(piece, (key) => this.track.editor.contextValue(key));
  }

  /** Places the preview at the docking connector, the snapped connector or the pointer. */
  rebuildPreview(): void {
    const piece = this.previewPiece();
    const rail = piece?.sourceRail();
    this.state.preview = [];
    if (piece === undefined || rail === undefined) return this.drawPreview();
    const names = [...rail.connectors.keys()];
    if (names.length === 0) return this.drawPreview();
    this.state.targetConnector %= names.length;
    const connector = names[this.state.targetConnector]!;
    const dock = this.state.docking[this.state.dockingIndex];
    let pose: Pose | undefined;
    if (dock !== undefined) pose = poseMeeting(rail, connector, dock.pose);
    else if (this.snapped?.direction !== undefined) pose = poseMeeting(rail, connector, new Pose(this.snapped.position, this.snapped.direction));
    else if (this.pointer !== undefined) pose = poseAtPoint(rail, connector, this.pointer, new Vec3(1, 0, 0));
    if (pose === undefined) return this.drawPreview();
    piece.setPoseParts(pose);
    this.state.preview = [piece];
    this.drawPreview();
  }

  private drawPreview(): void {
    const context = this.context;
    if (context === undefined) return;
    context.hints.clear();
    const kinds = this.track.editor.kinds;
    for (const piece of this.state.preview) {
      const drawing = kinds.of(piece).drawing(piece, "normal");
      if (drawing !== undefined) context.hints.addDrawing(drawing);
    }
    context.hints.update();
  }

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button === 1) return this.consumesMiddleClick();
    if (input.button !== 0) return false;
    this.pressedAt = input.screenPoints[0];
    return true;
  }

  override pointerMove(input: ModePointerMove): boolean {
    this.pointer = input.worldPoint;
    const target = input.snapTarget;
    this.snapped = target?.sourceElement instanceof RefExt && target.hint === "connector" && target.linkId !== undefined && target.sourceElement.connections.get(target.linkId) === undefined ? target : undefined;
    if (this.state.docking.length === 0) this.rebuildPreview();
    return true;
  }

  override pointerUp(input: ModePointerUp): boolean {
    // With `quarn.middleClickAddsTrack` the middle button turns the preview to its next connector.
    if (input.button === 1 && this.consumesMiddleClick()) return this.handleCommand("switchTargetConnector");
    if (input.button !== 0) return false;
    const from = this.pressedAt;
    const to = input.screenPoints[0];
    this.pressedAt = undefined;
    if (from !== undefined && to !== undefined && from.distance(to) < INSERT_CLICK_PIXELS) this.confirm();
    return true;
  }

  override handleCommand(commandId: string): boolean {
    switch (commandId) {
      case "switchTargetConnector":
        this.state.targetConnector++;
        this.rebuildPreview();
        return true;
      case "switchDockingConnector":
        if (this.state.docking.length > 0) this.state.dockingIndex = (this.state.dockingIndex + 1) % this.state.docking.length;
        this.rebuildPreview();
        return true;
      case "nextOfType":
      case "prevOfType":
        this.stepOfType(commandId === "nextOfType" ? 1 : -1);
        return true;
      case "confirmInsertion":
        this.confirm();
        return true;
      default: {
        const kind = KIND_COMMANDS[commandId];
        if (kind === undefined) return false;
        this.chooseKind(kind);
        return true;
      }
    }
  }

  private kindOf(template: TrackTemplate | undefined): RailKind | undefined {
    return template === undefined ? undefined : railOf(this.track.editor, template)?.kind;
  }

  /** The last piece used for the kind, else the first of that kind in the quick-pick list. */
  chooseKind(kind: RailKind): void {
    const template = this.state.lastOfKind.get(kind) ?? (this.track.quickPickList?.() ?? []).find((t) => this.kindOf(t) === kind);
    if (template !== undefined) this.choose(template);
  }

  private stepOfType(step: number): void {
    const kind = this.kindOf(this.state.template);
    const list = (this.track.quickPickList?.() ?? []).filter((t) => this.kindOf(t) === kind);
    if (list.length === 0) return;
    const current = list.findIndex((t) => t.moduleName === this.state.template?.moduleName && t.railName === this.state.template?.railName);
    this.choose(list[(current + step + list.length) % list.length]!);
  }

  /** Adds the preview pieces in one step, joins them to the plan and selects them. */
  confirm(): RefExt[] {
    const context = this.context;
    const editor = this.track.editor;
    if (context === undefined || this.state.preview.length === 0) return [];
    const model = editor.model;
    const pieces = this.state.preview.map((preview) => {
      const piece = preview.clone() as RefExt;
      piece.id = model.newId();
      return piece;
    });
    let pairs: ReturnType<typeof joinNewPieces> = [];
    model.inChangeGroup(() => {
      model.add(pieces);
      pairs = joinNewPieces(editor, pieces.map((p) => model.find(p.id) as RefExt), false);
    });
    const added = pieces.map((p) => model.find(p.id)).filter((e): e is RefExt => e instanceof RefExt);
    const placedBy = this.targetConnectorName();
    this.flashJoints(added, pairs.length);
    context.select(added, true);
    this.takeSelection();
    this.dockAtFarEnd(placedBy);
    this.rebuildPreview();
    return added;
  }

  private targetConnectorName(): string | undefined {
    const names = [...(this.state.preview[0]?.sourceRail()?.connectors.keys() ?? [])];
    return names.length === 0 ? undefined : names[this.state.targetConnector % names.length];
  }

  /**
   * A piece laid at the pointer is still open at the connector it was laid by;
   * the track grows on from its other end, so that the next piece continues
   * the curve instead of turning back against it.
   */
  private dockAtFarEnd(placedBy: string | undefined): void {
    const farEnd = this.state.docking.findIndex((c) => c.name !== placedBy);
    if (this.state.docking.length > 1 && farEnd >= 0) this.state.dockingIndex = farEnd;
  }

  private flashJoints(pieces: readonly RefExt[], count: number): void {
    const context = this.context;
    if (context === undefined || count === 0) return;
    const scale = this.pixelScale > 0 ? this.pixelScale : 1;
    const markers = pieces.flatMap((piece) =>
      [...piece.connections].filter(([, to]) => to !== undefined).map(([name]) => piece.connectorPose(name)?.position),
    );
    const meshes = markers.filter((p): p is Vec3 => p !== undefined).map((p) => ring(p, 6 / scale, 9 / scale, JOINT_MARKER));
    if (meshes.length === 0) return;
    context.hintsBelow.clear();
    context.hintsBelow.addDrawing(overlayGroup(...meshes));
    context.hintsBelow.update();
    this.track.editor.clock.setTimeout(() => {
      context.hintsBelow.clear();
      context.hintsBelow.update();
    }, JOINT_MARKER_MS);
  }

  /**
   * Makes the modules the active ones: those not loaded yet are loaded, with
   * "Loading:" and their names, then "Track ready to use" or "Could not load:".
   */
  activateModules(names: readonly string[]): Promise<void> {
    const editor = this.track.editor;
    const libraries = librariesOf(editor);
    if (libraries === undefined) return Promise.resolve();
    const waiting = names.filter((name) => libraries.getModule(name).state !== 3);
    if (waiting.length === 0) return Promise.resolve();
    editor.ui.notify("info", `Loading: ${waiting.join(", ")}`);
    return Promise.all(waiting.map((name) => new Promise<string | undefined>((resolve) => {
      const done = () => resolve(libraries.getModule(name).state === 3 ? undefined : name);
      if (libraries.getModule(name, done).state >= 2) done();
    }))).then((results) => {
      const failed = results.filter((name): name is string => name !== undefined);
      if (failed.length === 0) editor.ui.notify("info", tr("select-modules-dialog/track-ready", "Track ready to use"));
      else editor.ui.notify("error", `Could not load: ${failed.join(", ")}`);
      this.rebuildPreview();
    });
  }

  leave(): void {
    this.stopListening?.();
    this.stopListening = undefined;
    this.context?.hints.clear();
    this.context?.hints.update();
    this.state.preview = [];
  }
}

export function createTrackInsertionMode(context: TrackModeContext, initialKind?: RailKind): TrackInsertionMode {
  return new TrackInsertionMode(context, initialKind);
}
