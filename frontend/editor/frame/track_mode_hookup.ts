// Joins the track editing modes to the frame: the buttons and commands that
// start them by name, the single-element editors of placed pieces and arcs,
// the track entries of the element context menu and the splitter of flex
// track, and the region commands on drawn paths (context menu and the
// boolean keys on a selection of paths).
import { EditorFlexSplitter } from "../track_modes/flex_split";
import { measureSelection } from "../track_modes/measure_command";
import { closeGapMenuEntries, openCloseGapDialog } from "../track_modes/close_gap_command";
import { openHelixDialog } from "../track_modes/helix_command";
import { deviceInventoryStores, openInventoryDialog, type InventoryDialogOptions } from "../track_modes/inventory_dialog";
import type { InventoryStores } from "../../track/library/inventory";
import { openParallelTrackDialog, parallelTrackMenuEntries } from "../track_modes/parallel_track_command";
import { pathBooleanCommand, pathMenuEntries } from "../track_modes/path_commands";
import { registerTrackEditors, TRACK_MODE_FACTORIES, trackMenuEntries } from "../track_modes/register_track_modes";
import type { ApplicationFrame } from "./application_frame";

/**
 * Installs the track modes into the frame (`planName` names the plan on
 * printouts; `inventoryStores` gives where the inventory is kept now: the
 * device, and the account while signed in); answers the remover.
 */
export function installTrackModes(
  frame: ApplicationFrame,
  planName: () => string = () => "",
  inventoryStores: () => InventoryStores = deviceInventoryStores,
  printTable?: InventoryDialogOptions["printTable"],
): () => void {
  const editor = frame.editor;
  const removers = [
    frame.modes.register("inserting_rails", (context) => TRACK_MODE_FACTORIES.inserting_rails(context)),
    frame.modes.register("flex_track", (context) => TRACK_MODE_FACTORIES.flex_track(context)),
    frame.modes.register("ramp_editor", (context) => TRACK_MODE_FACTORIES.ramp_editor(context)),
    frame.modes.register("cseg", (context) => TRACK_MODE_FACTORIES.circle(context)),
    // Measuring is a one-shot edit of the selection, not a mode that stays.
    frame.modes.register("measure", (context) => {
      void measureSelection(context.editor);
      return undefined;
    }),
    registerTrackEditors({ editor }),
  ];
  frame.flexSplitter = new EditorFlexSplitter(editor);
  const before = editor.menuSources.element;
  editor.menuSources.element = (element) => [...(before?.(element) ?? []), ...trackMenuEntries({ editor }, element)];
  const frameBefore = editor.menuSources.frame;
  const active = () => frame.activeLibraries;
  editor.menuSources.frame = () => [...pathMenuEntries(editor), ...closeGapMenuEntries(editor, active), ...parallelTrackMenuEntries(editor, active), ...(frameBefore?.() ?? [])];
  const restoreKeys = offerPathBooleanKeys(frame);
  const restoreTools = offerTrackToolCommands(frame, planName, inventoryStores, printTable);
  return () => {
    removers.forEach((remove) => remove());
    editor.menuSources.element = before;
    editor.menuSources.frame = frameBefore;
    restoreKeys();
    restoreTools();
    frame.flexSplitter = undefined;
  };
}

const PATH_BOOLEAN_KEYS = ["csg_subtract", "csg_subtract_keep", "csg_union", "csg_union_keep", "csg_intersect", "csg_intersect_keep"];

/** The boolean keys combine a selection of paths; on any other selection they keep what they did before. */
function offerPathBooleanKeys(frame: ApplicationFrame): () => void {
  const restores = PATH_BOOLEAN_KEYS.flatMap((id) => {
    const command = frame.keyboard.find(id, "navigation");
    if (command === undefined) return [];
    const previous = command.action;
    command.action = () => {
      if (pathBooleanCommand(frame.editor, id)) return;
      if (previous !== undefined) previous();
      else frame.editor.mode?.handleCommand(id);
    };
    return [() => (command.action = previous)];
  });
  return () => restores.forEach((restore) => restore());
}

/** The track tools' commands: each opens its dialog for the selection. */
function offerTrackToolCommands(frame: ApplicationFrame, planName: () => string, inventoryStores: () => InventoryStores, printTable: InventoryDialogOptions["printTable"]): () => void {
  const tools: Record<string, () => unknown> = {
    createHelix: () => openHelixDialog(frame.editor),
    closeGap: () => openCloseGapDialog(frame.editor, frame.activeLibraries),
    parallelTrack: () => openParallelTrackDialog(frame.editor, frame.activeLibraries),
    showInventory: () => openInventoryDialog(frame.editor, { planName, stores: inventoryStores(), ...(printTable === undefined ? {} : { printTable }) }),
  };
  const restores = Object.entries(tools).flatMap(([id, run]) => {
    const command = frame.keyboard.find(id, "navigation");
    if (command === undefined) return [];
    const previous = command.action;
    command.action = () => void run();
    return [() => (command.action = previous)];
  });
  return () => restores.forEach((restore) => restore());
}
