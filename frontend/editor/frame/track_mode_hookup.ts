// Joins the track editing modes to the frame: the buttons and commands that
// start them by name, the single-element editors of placed pieces and arcs,
// the track entries of the element context menu and the splitter of flex
// track.
import { EditorFlexSplitter } from "../track_modes/flex_split";
import { measureSelection } from "../track_modes/measure_command";
import { registerTrackEditors, TRACK_MODE_FACTORIES, trackMenuEntries } from "../track_modes/register_track_modes";
import type { ApplicationFrame } from "./application_frame";

/** Installs the track modes into the frame; answers the remover. */
export function installTrackModes(frame: ApplicationFrame): () => void {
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
  return () => {
    removers.forEach((remove) => remove());
    editor.menuSources.element = before;
    frame.flexSplitter = undefined;
  };
}
