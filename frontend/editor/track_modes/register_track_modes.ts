// How the track modes reach the editor: the single-element editors of
// placed pieces and circular segments, the context-menu entries of a track
// selection ("Flex", "Edit ramp…", "Measure", "Create helix…", frames), and the factories the
// frame's buttons start by name.
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PlanElement } from "../../document/elements/plan_element";
import { CSeg } from "../../track/model/track_segments";
import { RefExt } from "../../track/placed/ref_ext";
import type { EditorMode } from "../modes/editor_mode";
import { createCircleTool } from "./circle_tool";
import { createCSegEditor } from "./cseg_editor";
import { createFlexBezierEditor } from "./flex_bezier_editor";
import { flexMenuEntries } from "./flex_menu";
import { createFlexStraightEditor } from "./flex_straight_editor";
import { frameMenuEntries } from "./frame_commands";
import { helixMenuEntries } from "./helix_command";
import { createLabelEditor } from "./label_editor";
import { measureSelection } from "./measure_command";
import { createRampEditor, offersRampEditor } from "./ramp_editor_mode";
import { createTrackInsertionMode } from "./track_insertion_mode";
import type { TrackModeContext } from "./track_mode_support";

/** Registers the editors offered for one selected piece or arc; answers the remover. */
export function registerTrackEditors(context: TrackModeContext): () => void {
  const editor = context.editor;
  const removers = [
    editor.registerSingleElementEditor((e) => (e instanceof RefExt ? createFlexStraightEditor(context, e) : undefined), { priority: 1 }),
    editor.registerSingleElementEditor((e) => (e instanceof RefExt ? createFlexBezierEditor(context, e) : undefined), { priority: 1 }),
    editor.registerSingleElementEditor((e) => (e instanceof RefExt ? createLabelEditor(context, e) : undefined)),
    editor.registerSingleElementEditor((e) => (e instanceof CSeg ? createCSegEditor(context, e) : undefined)),
  ];
  return () => removers.forEach((remove) => remove());
}

/** The context-menu entries of the track selection (the single element is the one the menu was opened on). */
export function trackMenuEntries(context: TrackModeContext, single: PlanElement | undefined): MenuTreeEntry[] {
  const editor = context.editor;
  const selected = editor.selectedElements();
  const entries: MenuTreeEntry[] = [];
  if (single !== undefined && selected.length === 1) entries.push(...flexMenuEntries(editor, single));
  if (offersRampEditor(selected)) {
    entries.push({ id: "editRamp", key: "editRamp", title: "Edit ramp…", action: () => {
      const mode = createRampEditor(context);
      if (mode !== undefined) editor.enterMode(mode);
    } });
  }
  if (selected.length > 0 && selected.every((e) => e instanceof RefExt)) entries.push({ id: "measureTrack", key: "measureTrack", title: "Measure", action: () => void measureSelection(editor) });
  entries.push(...helixMenuEntries(editor));
  entries.push(...frameMenuEntries(editor));
  return entries;
}

/** The modes the frame starts by name. */
export const TRACK_MODE_FACTORIES: Readonly<Record<string, (context: TrackModeContext) => EditorMode | undefined>> = {
  inserting_rails: (context) => createTrackInsertionMode(context),
  flex_track: (context) => createTrackInsertionMode(context, "flex"),
  ramp_editor: (context) => createRampEditor(context),
  circle: createCircleTool,
};
