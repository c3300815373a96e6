// The "Flex" submenu of a single flex piece (or a piece whose modified rail
// has one segment): "Edit as Bezier", "Replace with Straight…", "Replace with
// Curve…" and "Smallest curve radius…". Each change is one undo step and
// keeps the piece's joins.
import { tr } from "../../platform/i18n/page_translator";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PlanElement } from "../../document/elements/plan_element";
import type { Rail } from "../../track/model/rail";
import { BezSeg } from "../../track/model/track_segments";
import { asBezierRail, currentShape, replacementRail, singleSegment, type NewSegment } from "../../track/placed/flex_geometry";
import { RefExt } from "../../track/placed/ref_ext";
import type { VectorEditor } from "../core/vector_editor";
import { workingCopy } from "./track_mode_support";

const DEFAULT_STRAIGHT = 100;
const DEFAULT_RADIUS = 360;
const DEFAULT_ANGLE = 90;

/** A flex piece without a modified rail, or a piece whose modified rail has one segment. */
export function offersFlexMenu(element: PlanElement): element is RefExt {
  if (!(element instanceof RefExt)) return false;
  if (element.modifiedRail !== undefined) return singleSegment(element.modifiedRail) !== undefined;
  return element.libraryRail()?.kind === "flex";
}

/** Puts a copy of the piece with the new rail in its place, as one step; the joins stay. */
export function reshapePiece(editor: VectorEditor, piece: RefExt, rail: Rail | undefined): boolean {
  if (rail === undefined) return false;
  const copy = workingCopy(editor, piece);
  copy.setModifiedRail(rail);
  editor.model.inChangeGroup(() => editor.model.replace(piece.id, copy));
  return true;
}

export function replaceWith(editor: VectorEditor, piece: RefExt, shape: NewSegment): boolean {
  return reshapePiece(editor, piece, replacementRail(piece, shape));
}

/** Sets or clears (none) the smallest allowed radius of the piece, as one step. */
export function setSmallestRadius(editor: VectorEditor, piece: RefExt, radius: number | undefined): void {
  const copy = workingCopy(editor, piece);
  copy.minRadius = radius;
  copy.markModified(true);
  editor.model.inChangeGroup(() => editor.model.replace(piece.id, copy));
}

function parsed(text: string | null): number | undefined {
  if (text === null) return undefined;
  const value = Number(text.replace(",", "."));
  return Number.isFinite(value) ? value : undefined;
}

export function flexMenuEntries(editor: VectorEditor, element: PlanElement): MenuTreeEntry[] {
  if (!offersFlexMenu(element)) return [];
  const piece = element;
  const shape = currentShape(piece);
  const children: MenuTreeEntry[] = [];
  if (!(singleSegment(piece.sourceRail()) instanceof BezSeg)) {
    children.push({ id: "flexEditAsBezier", key: "flexEditAsBezier", title: "Edit as Bezier", action: () => void reshapePiece(editor, piece, asBezierRail(piece)) });
  }
  children.push({
    id: "flexReplaceStraight",
    key: "flexReplaceStraight",
    title: "Replace with Straight…",
    action: async () => {
      const initial = shape.radius === undefined && shape.length !== undefined ? shape.length : DEFAULT_STRAIGHT;
      const length = parsed(await editor.ui.prompt({ title: tr("flex-menu/new-line", "New Line Segment"), label: tr("flex-menu/length", "Length:"), initial: String(initial) }));
      if (length !== undefined && length > 0) replaceWith(editor, piece, { kind: "straight", length });
    },
  });
  children.push({
    id: "flexReplaceCurve",
    key: "flexReplaceCurve",
    title: "Replace with Curve…",
    action: async () => {
      const radius = parsed(await editor.ui.prompt({ title: tr("flex-menu/new-curve", "New Curved Segment"), label: tr("flex-menu/radius", "Radius:"), initial: String(shape.radius ?? DEFAULT_RADIUS) }));
      if (radius === undefined || !(radius > 0)) return;
      const degrees = shape.angle === undefined ? DEFAULT_ANGLE : (shape.angle * 180) / Math.PI;
      const angle = parsed(await editor.ui.prompt({ title: tr("flex-menu/new-curve", "New Curved Segment"), label: tr("flex-menu/angle", "Angle:"), initial: String(Math.round(degrees * 1000) / 1000) }));
      if (angle !== undefined && angle !== 0) replaceWith(editor, piece, { kind: "curve", radius, angle: (angle * Math.PI) / 180 });
    },
  });
  children.push({
    id: "flexSmallestRadius",
    key: "flexSmallestRadius",
    title: "Smallest curve radius…",
    action: async () => {
      const answer = await editor.ui.prompt({
        title: tr("flex-menu/smallest-radius-title", "Smallest curve radius of this track"),
        label: tr("flex-menu/smallest-radius", "Smallest curve radius"),
        initial: piece.minRadius === undefined ? "" : String(piece.minRadius),
        placeholder: tr("flex-menu/from-plan", "Take from the plan"),
      });
      if (answer === null) return;
      const radius = parsed(answer);
      setSmallestRadius(editor, piece, answer.trim() === "" || radius === undefined || !(radius > 0) ? undefined : radius);
    },
  });
  return [{ id: "flexMenu", key: "flexMenu", title: "Flex", children }];
}
