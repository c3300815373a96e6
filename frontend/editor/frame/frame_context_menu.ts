// The frame's entries of the plan editor's context menu: layers, grouping,
// the work plane, the clipboard, linked copies, selecting all pieces of one
// type, splitting a flex track and editing the words of a text.
import { Plane3 } from "../../platform/core/geometry3";
import type { MenuTreeEntry } from "../../platform/ui/menu_tree";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import { TextElement } from "../../document/drawing/text_element";
import { TextRect } from "../../document/drawing/text_rect";
import { editTextBox } from "../modes/text_rect_editor";
import { RefExt } from "../../track/placed/ref_ext";
import { isGroup } from "../core/container_commands";
import type { VectorEditor } from "../core/vector_editor";

/** Splits one flex track in two halves in one transaction; answers whether it did. */
export interface FlexSplitter {
  canSplit(piece: RefExt): boolean;
  split(piece: RefExt): boolean;
}

export interface FrameMenuOptions {
  editor: VectorEditor;
  run: (command: string) => void;
  canPaste: () => boolean;
  flexSplitter: () => FlexSplitter | undefined;
}

function single(editor: VectorEditor): PlanElement | undefined {
  const selected = editor.selectedElements();
  return selected.length === 1 ? selected[0] : undefined;
}

/** The entries for the current selection, in the order they are shown. */
export function frameMenuEntries(options: FrameMenuOptions): MenuTreeEntry[] {
  const { editor, run } = options;
  const selected = editor.selectedElements();
  const one = single(editor);
  const entries: MenuTreeEntry[] = [];
  const add = (id: string, title: string, action: () => void, enabled = true) => entries.push({ id, title, key: id, action, isEnabled: () => enabled });
  if (selected.length > 0) add("set-layer", "Set Layer…", () => run("set-layer"));
  if (selected.length > 1) add("group", "Group", () => run("group"));
  if (selected.some(isGroup)) add("ungroup", "Ungroup", () => run("ungroup"));
  if (one instanceof PositionedElement) {
    add("set-workplane", "Set workplane to this base", () => {
      const parent = one.worldTransform(false);
      const origin = parent.applyToPoint(one.pose.position);
      const up = parent.applyToDirection(one.pose.up);
      editor.workPlaneValue = Plane3.fromPointNormal(origin, up);
      editor.requestRedraw();
    });
  }
  if (selected.length > 0) {
    add("copy", "Copy", () => run("copy"));
    add("cut", "Cut", () => run("cut"));
  }
  if (one !== undefined) add("create-linked-copy", "Create linked copy", () => run("createRef"));
  add("paste", "Paste", () => run("paste"), options.canPaste());
  if (one instanceof RefExt) {
    add("select-all-of-type", "Select all of type", () => editor.selectAll((e) => e instanceof RefExt && e.moduleName === one.moduleName && e.railName === one.railName));
    const splitter = options.flexSplitter();
    if (splitter !== undefined && splitter.canSplit(one)) add("split", "Split", () => void splitter.split(one));
  }
  if (one instanceof TextElement || one instanceof TextRect) add("edit-text", "Edit text…", () => editTextBox(editor, one));
  return entries;
}
