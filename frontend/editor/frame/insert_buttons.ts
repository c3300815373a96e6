// The drawing toolbar's multi-option button "More annotation kinds": one
// option per track annotation kind that has an icon, each adding a marker of
// that kind that hangs at the pointer until it is dropped.
import { ANNOTATION_KINDS, TrackAnnotation, type AnnotationKind } from "../../track/drawing/track_annotation";
import type { VectorEditor } from "../core/vector_editor";
import { MultiOptionButton, type ButtonOption } from "./multi_option_button";

/** The icons of the annotation kinds (100 x 100 view box); a kind without one is not offered. */
export const ANNOTATION_ICONS: Readonly<Partial<Record<AnnotationKind, string>>> = {
  highlight2d: "M10 70L40 40 60 55 90 25M10 85h80",
  tunnel: "M15 85V50a35 35 0 0 1 70 0v35M35 85V55a15 15 0 0 1 30 0v30",
  vcut: "M5 40h25l15 25h10l15-25h25M5 80h90",
  board: "M10 30h80v40H10zM20 70v20M80 70v20",
  viaduct: "M5 30h90M15 30v55M45 30v55M75 30v55M15 60a15 15 0 0 1 30 0M45 60a15 15 0 0 1 30 0",
  block: "M20 15h60v70H20zM20 50h60M50 15v70",
  speedLimit: "M50 10a40 40 0 1 1-.1 0M40 65V35h15a8 8 0 0 1 0 16H40",
};

/** Adds a marker of the kind at the pointer (it hangs there until dropped). */
export function addAnnotation(editor: VectorEditor, kind: AnnotationKind): TrackAnnotation {
  const element = new TrackAnnotation();
  element.context = editor.model.context;
  element.id = editor.model.newId();
  element.kind = kind;
  element.ensureDefaults();
  editor.insertElement(element);
  return element;
}

/** The options: "Add " + label + " annotation" (key "add-annotation/" + kind); developer-only kinds only with developer features. */
export function annotationOptions(editor: VectorEditor): ButtonOption[] {
  const options: ButtonOption[] = [];
  for (const [kind, info] of Object.entries(ANNOTATION_KINDS) as [AnnotationKind, (typeof ANNOTATION_KINDS)[AnnotationKind]][]) {
    const icon = ANNOTATION_ICONS[kind];
    if (icon === undefined) continue;
    options.push({
      id: kind,
      key: `add-annotation/${kind}`,
      text: `Add ${info.label} annotation`,
      icon,
      ...(info.developerOnly ? { developer: true } : {}),
      run: () => void addAnnotation(editor, kind),
    });
  }
  return options;
}

export function annotationButton(editor: VectorEditor, developer: () => boolean): MultiOptionButton {
  return new MultiOptionButton({ id: "more-annotation-kinds", hint: "More annotation kinds", options: annotationOptions(editor), developer });
}
