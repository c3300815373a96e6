// The multipart editor ("multipart-editor"): the editor of a group or a
// boolean node of solid parts. Its panel holds the "Parts" tree (the
// container as "body", each part below it, a group-like part with its own
// parts, a role icon per child of a boolean node; a double click renames an
// entry), the part buttons ("Move up", "Move down", "Duplicate", "Details…",
// "Take out", "Ortho views") and, for a parametric part, its parameter
// editor (for a loft also its station list) and its handles in the view (a
// drag is one step); the ortho views window "Parts" shows every part's
// wireframe outline, or its box where it has none, and moves the current one
// by its marker. The current
// part is chosen in the tree or by a click on it in the view, and is what the
// view selects; after each change of a boolean node its operands' boxes are
// outlined for 600 ms. Every change is one step of the editor's own history (Ctrl+Z
// and Ctrl+Y act on it while it is open); on leaving, boolean nodes left with
// one part or none are simplified and the whole edit becomes one change of
// the plan.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import { Box2 } from "../../platform/core/box";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { ParametricElement } from "../../document/elements/parametric_element";
import type { PlanElement } from "../../document/elements/plan_element";
import { PositionedElement } from "../../document/elements/positioned_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { EditorMode, type ModeContext, type ModePointerDown, type ModePointerUp, type ModeViewKind } from "../../editor/modes/editor_mode";
import { ParameterEditor } from "../../editor/dialogs/parameter_editor";
import { parameterGrips, type GripSteps } from "../../editor/kinds/parametric_handles_mode";
import { ParametricObject } from "../framework/parametric_object";
import { LOFT_TYPE } from "../loft/loft_kinds";
import { developerMode } from "../loft/loft_editor";
import { LoftStationList } from "../loft/loft_station_list";
import type { ToolWindow } from "../../editor/modes/tool_window";
import { OrthoViews } from "../framework/ortho_views";
import { PartEditSession } from "./part_edit_session";
import { partsOrthoSource } from "./parts_ortho";
import { canMovePart, duplicatePart, movePart, renamePart, simplifyChain, simplifyNode, takeOutPart } from "./part_operations";
import { hasSolidPart, isBooleanNode, partAt, partEntries, parts, pathOf, type PartEntry, type PartRole } from "./parts_tree";

export const MULTIPART_EDITOR = "multipart-editor";
const MULTIPART_EDITOR_ICON = "M6.4 25.4h68.5l18.7 20.2H15.8zM12.8 39.2H7l8.6 20.5h77L80 45.7M12.4 51.8H6.6l8.8 22.8h76.3L79.7 60";
/** A press and release closer than this many pixels is a click on a part. */
const CLICK_PIXELS = 10;
/** After each change of a boolean node its operands are outlined this long. */
const OPERANDS_SHOWN_MS = 600;
const OPERAND_COLOR = { r: 1, g: 0.55, b: 0.1, a: 1 };
/** Each level of the tree is indented this many pixels. */
const INDENT_PX = 14;

const ROLE_ICONS: Readonly<Record<PartRole, string>> = { add: "+", subtract: "−", intersect: "∩", none: "⊘" };

function roleTitle(role: PartRole): string {
  switch (role) {
    case "add":
      return tr("multipart-editor/role-add", "Added to the body");
    case "subtract":
      return tr("multipart-editor/role-subtract", "Cut out of the body");
    case "intersect":
      return tr("multipart-editor/role-intersect", "Intersected with the body");
    default:
      return tr("multipart-editor/role-none", "Not a solid: takes no part in the body");
  }
}

/** What a suspended editor hands to the one that resumes it. */
interface SuspendedState {
  session: PartEditSession;
  path: number[];
  orthoOpen: boolean;
}

export class MultipartEditor extends EditorMode {
  readonly name = MULTIPART_EDITOR;
  /** The current part as child indices from the container. */
  path: number[] = [0];
  private session: PartEditSession | undefined;
  /** Set while a part's own editor runs in its place ("Details…"). */
  private suspended = false;
  private pressedAt: Vec2 | undefined;
  private readonly panel = element("div", "multipart-editor");
  private readonly tree = element("div", "multipart-tree");
  private readonly buttons = element("div", "multipart-buttons");
  private readonly partPanel = element("div", "multipart-part");
  private parameterEditor: ParameterEditor | undefined;
  /** The station list of a loft part. */
  private stationList: LoftStationList | undefined;
  /** The part the parameter editor was made for. */
  private parameterPartId: string | undefined;
  private readonly buttonNamed = new Map<string, HTMLButtonElement>();
  private orthoWindow: ToolWindow | undefined;
  private ortho: OrthoViews | undefined;
  /** Counts the operand outlines, so that only the last one's timer clears them. */
  private operandsShown = 0;

  constructor(
    private readonly editor: VectorEditor,
    private readonly containerId: string,
  ) {
    super();
  }

  override icon(): string {
    return MULTIPART_EDITOR_ICON;
  }

  override staysOnOutsideClick(): boolean {
    return false;
  }

  /** The container as it is in the plan now. */
  container(): PositionedElement | undefined {
    const found = this.editor.model.find(this.containerId);
    return found instanceof PositionedElement ? found : undefined;
  }

  /** The current part as it is in the plan now. */
  currentPart(): PositionedElement | undefined {
    const container = this.container();
    return container === undefined ? undefined : partAt(container, this.path);
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.session = new PartEditSession(this.editor.model);
    this.suspended = false;
    this.panel.replaceChildren(element("div", "multipart-editor-title", tr("multipart-editor/title", "Parts")), this.tree, this.buttons, this.partPanel);
    this.buildButtons();
    this.propertyContainer?.append(this.panel);
    this.show();
  }

  /** Takes over the session and the current part of the editor that opened a part's editor. */
  private resumeFrom(state: SuspendedState): void {
    this.session?.close(false);
    this.session = state.session;
    this.path = state.path;
    if (state.orthoOpen) this.openOrtho();
    this.show();
  }

  private buildButtons(): void {
    const make = (id: string, text: string, action: () => void) => {
      const button = element("button", "multipart-button", text);
      button.type = "button";
      button.dataset.action = id;
      button.addEventListener("click", action);
      this.buttonNamed.set(id, button);
      return button;
    };
    this.buttons.replaceChildren(
      make("up", tr("multipart-editor/move-up", "Move up"), () => this.step((part) => movePart(this.editor.model, part, -1) && this.follow(part.id))),
      make("down", tr("multipart-editor/move-down", "Move down"), () => this.step((part) => movePart(this.editor.model, part, 1) && this.follow(part.id))),
      make("duplicate", tr("multipart-editor/duplicate", "Duplicate"), () =>
        this.step((part) => {
          const copy = duplicatePart(this.editor.model, part);
          return copy !== undefined && this.follow(copy.id);
        }),
      ),
      make("details", tr("multipart-editor/details", "Details…"), () => this.openDetails()),
      make("take-out", tr("multipart-editor/take-out", "Take out"), () => this.takeOut()),
      make("ortho", tr("multipart-editor/ortho-views", "Ortho views"), () => (this.orthoWindow?.isOpen === true ? this.closeOrtho() : this.openOrtho())),
    );
  }

  /** The current part's path after a change moved it. */
  private follow(id: string): boolean {
    const container = this.container();
    const part = this.editor.model.find(id);
    const path = container === undefined || part === undefined ? undefined : pathOf(container, part);
    if (path !== undefined) this.path = path;
    return true;
  }

  /** One step of the editor's history: the change to the current part in one plan change, then the panel anew. */
  private step(change: (part: PositionedElement) => boolean): void {
    const part = this.currentPart();
    if (part === undefined) return;
    this.editor.model.inChangeGroup(() => change(part));
    this.show();
    this.showOperands();
  }

  /** While a boolean node is edited, its operands' boxes are outlined for a moment after each change. */
  private showOperands(): void {
    const container = this.container();
    const hints = this.context?.hints;
    if (container === undefined || hints === undefined || !isBooleanNode(container)) return;
    hints.clear();
    for (const part of parts(container)) {
      const { lower, upper } = this.editor.kinds.bounds(part);
      if (!(lower.x <= upper.x)) continue;
      const corner = (i: number) => new Vec3(i & 1 ? upper.x : lower.x, i & 2 ? upper.y : lower.y, i & 4 ? upper.z : lower.z);
      for (const face of [[0, 1, 3, 2, 0], [4, 5, 7, 6, 4]]) hints.addPath(face.map(corner), OPERAND_COLOR);
      for (const i of [0, 1, 2, 3]) hints.addPath([corner(i), corner(i + 4)], OPERAND_COLOR);
    }
    hints.update();
    const shown = ++this.operandsShown;
    this.editor.clock.setTimeout(() => {
      if (shown !== this.operandsShown || this.context === undefined) return;
      this.context.hints.clear();
      this.context.hints.update();
    }, OPERANDS_SHOWN_MS);
  }

  /** The part's own editors, without this one. */
  private partEditors(part: PlanElement): EditorMode[] {
    return this.editor.modes.editors.offeredModes(part).filter((mode) => !(mode instanceof MultipartEditor && mode.containerId === this.containerId));
  }

  private openDetails(): void {
    const part = this.currentPart();
    const session = this.session;
    if (part === undefined || session === undefined || this.partEditors(part).length === 0) return;
    const path = [...this.path];
    const orthoOpen = this.orthoWindow?.isOpen === true;
    this.suspended = true;
    this.editor.modes.storeResume(this, {
      elementId: this.containerId,
      preferredMode: MULTIPART_EDITOR,
      onResume: (mode) => {
        if (mode instanceof MultipartEditor) mode.resumeFrom({ session, path, orthoOpen });
        else session.close(true);
      },
    });
    this.editor.select([part], true);
    this.editor.openEditorOf(part);
  }

  /** Takes the current part out of its parent and simplifies the boolean nodes above; the part is selected, and the editor ends when its container went. */
  private takeOut(): void {
    const part = this.currentPart();
    const container = this.container();
    const parent = part?.parent;
    if (part === undefined || container === undefined || parent === undefined) return;
    let remaining: PlanElement | undefined;
    this.editor.model.inChangeGroup(() => {
      takeOutPart(this.editor.model, part);
      remaining = simplifyChain(this.editor.model, parent, container);
    });
    const taken = this.editor.model.find(part.id);
    if (remaining === undefined || remaining.id !== this.containerId || parts(remaining).length === 0) {
      this.leaveSelf();
      if (taken !== undefined) this.editor.select([taken], true);
      return;
    }
    this.path = [0];
    this.show();
    if (taken !== undefined) this.editor.select([taken], true);
  }

  /** Tree, buttons, part panel and the view's selection for the plan as it is now. */
  private show(): void {
    const container = this.container();
    if (container === undefined) {
      this.leaveSelf();
      return;
    }
    if (partAt(container, this.path) === undefined) this.path = parts(container).length > 0 ? [0] : [];
    const part = this.currentPart();
    this.showTree(partEntries(container));
    const movable = part !== undefined && part !== container;
    this.buttonNamed.get("up")!.disabled = !movable || !canMovePart(part, -1);
    this.buttonNamed.get("down")!.disabled = !movable || !canMovePart(part, 1);
    this.buttonNamed.get("duplicate")!.disabled = !movable;
    this.buttonNamed.get("take-out")!.disabled = !movable;
    const details = this.buttonNamed.get("details")!;
    details.hidden = part === undefined || this.partEditors(part).length === 0;
    this.showPartPanel(part);
    this.ortho?.draw();
    if (part !== undefined && this.context !== undefined) this.editor.select([part], true);
    // After the selection, which sets the selection's own handles.
    this.placePartHandles(part);
  }

  private openOrtho(): void {
    const width = 520;
    const height = 380;
    this.orthoWindow = this.editor.ui.openToolWindow({ id: "multipart-ortho-views", title: tr("multipart-editor/title", "Parts"), width, onClose: () => this.closeOrtho() });
    this.ortho = new OrthoViews(
      partsOrthoSource({
        model: this.editor.model,
        container: () => this.container(),
        currentPath: () => this.path,
        worldBounds: (part) => this.editor.kinds.bounds(part),
        choose: (path) => this.choose(path),
        moved: () => {
          this.show();
          this.showOperands();
        },
      }),
      () => this.editor.requestRedraw(),
    );
    this.ortho.element.style.height = `${height}px`;
    this.orthoWindow.body.append(this.ortho.element);
    this.buttonNamed.get("ortho")?.classList.add("active");
    this.ortho.open(width, height);
  }

  private closeOrtho(): void {
    this.orthoWindow?.close();
    this.orthoWindow = undefined;
    this.ortho = undefined;
    this.buttonNamed.get("ortho")?.classList.remove("active");
  }

  private showTree(entries: readonly PartEntry[]): void {
    const current = JSON.stringify(this.path);
    this.tree.setAttribute("role", "tree");
    this.tree.replaceChildren(
      ...entries.map((entry) => {
        const row = element("div", "multipart-entry");
        row.setAttribute("role", "treeitem");
        row.dataset.entry = entry.id;
        row.style.paddingLeft = `${entry.path.length * INDENT_PX}px`;
        const selected = JSON.stringify(entry.path) === current;
        row.classList.toggle("selected", selected);
        row.setAttribute("aria-selected", String(selected));
        const icon = element("span", "multipart-role", entry.role === undefined ? "" : ROLE_ICONS[entry.role]);
        if (entry.role !== undefined) icon.title = roleTitle(entry.role);
        const name = element("span", "multipart-name", entry.name);
        row.append(icon, name);
        row.addEventListener("click", () => this.choose(entry.path));
        if (entry.path.length > 0) row.addEventListener("dblclick", () => this.rename(entry.path, name));
        return row;
      }),
    );
  }

  /** Makes the part at the path current (the container's own entry keeps the current part). */
  private choose(path: readonly number[]): void {
    if (path.length === 0 || JSON.stringify(path) === JSON.stringify(this.path)) return;
    this.path = [...path];
    this.show();
  }

  /** An entry's name becomes a field; Enter or leaving it sets the label (trimmed), Escape keeps it. */
  private rename(path: readonly number[], name: HTMLElement): void {
    const container = this.container();
    const part = container === undefined ? undefined : partAt(container, path);
    if (part === undefined) return;
    const field = element("input", "multipart-rename");
    field.type = "text";
    field.value = part.label;
    field.setAttribute("aria-label", tr("multipart-editor/label", "Label"));
    let done = false;
    const finish = (commit: boolean) => {
      if (done) return;
      done = true;
      if (commit) {
        this.path = [...path];
        this.step((current) => renamePart(this.editor.model, current, field.value));
      } else {
        this.show();
      }
    };
    field.addEventListener("keydown", (event) => {
      event.stopPropagation();
      if (event.key === "Enter") finish(true);
      else if (event.key === "Escape") finish(false);
    });
    field.addEventListener("blur", () => finish(true));
    name.replaceWith(field);
    field.focus();
    field.select();
  }

  /** A parametric part's handles in the view: a drag writes it live, and its release is one step of this editor. */
  private placePartHandles(part: PositionedElement | undefined): void {
    const context = this.context;
    if (context === undefined) return;
    if (!(part instanceof ParametricObject)) {
      context.setHandles([]);
      return;
    }
    let before: ParametricObject | undefined;
    const steps: GripSteps = {
      press: () => {
        before = part.clone() as ParametricObject;
        part.editing = true;
      },
      moved: () => this.editor.requestRedraw(),
      release: () => {
        part.editing = false;
        if (before === undefined) return;
        const after = part.clone() as ParametricObject;
        const unchanged = after.parameters.changeVersion === before.parameters.changeVersion;
        part.assignFrom(before);
        before = undefined;
        if (unchanged) return;
        this.editor.model.inChangeGroup(() => this.editor.model.replace(part.id, after));
        this.show();
        this.showOperands();
      },
    };
    context.setHandles(parameterGrips(part, steps, this.viewKind));
  }

  /** The plan view and the 3-D views offer different handles. */
  override setViewKind(kind: ModeViewKind): void {
    super.setViewKind(kind);
    if (this.context !== undefined) this.placePartHandles(this.currentPart());
  }

  /** A parametric part shows its parameter editor; its edits are steps of this editor. */
  private showPartPanel(part: PositionedElement | undefined): void {
    if (!(part instanceof ParametricObject) || part.currentKind().declarations.length === 0) {
      this.partPanel.replaceChildren();
      this.parameterEditor = undefined;
      this.stationList = undefined;
      this.parameterPartId = undefined;
      return;
    }
    if (this.parameterEditor !== undefined && this.parameterPartId === part.id) {
      this.parameterEditor.refresh();
      this.stationList?.show();
      return;
    }
    const id = part.id;
    const current = () => this.editor.model.find(id) as ParametricObject;
    const write = (change: (element: ParametricObject) => void) => {
      const edited = current().clone() as ParametricObject;
      change(edited);
      this.editor.model.inChangeGroup(() => this.editor.model.replace(id, edited));
      this.show();
      this.showOperands();
    };
    this.parameterEditor = new ParameterEditor({ element: current, write, pickColor: this.editor.pickColor });
    this.stationList =
      part.descriptor.typeName === LOFT_TYPE
        ? new LoftStationList({ loft: current, write, selectionChanged: () => this.placePartHandles(this.currentPart()), developer: () => developerMode(this.editor) })
        : undefined;
    this.parameterPartId = id;
    this.partPanel.replaceChildren(this.parameterEditor.element, ...(this.stationList === undefined ? [] : [this.stationList.element]));
    this.stationList?.show();
  }

  override undo(): boolean {
    if (this.session?.undo() !== true) return false;
    this.show();
    this.showOperands();
    return true;
  }

  override redo(): boolean {
    if (this.session?.redo() !== true) return false;
    this.show();
    this.showOperands();
    return true;
  }

  override pointerDown(input: ModePointerDown): boolean {
    this.pressedAt = input.button === 0 ? input.screenPoints[0] : undefined;
    return false;
  }

  /** A click on a part in the view makes it current; a click elsewhere on the container is kept from leaving the editor. */
  override pointerUp(input: ModePointerUp): boolean {
    const from = this.pressedAt;
    this.pressedAt = undefined;
    const at = input.screenPoints[0];
    const container = this.container();
    if (from === undefined || at === undefined || container === undefined || from.distance(at) > CLICK_PIXELS) return false;
    const picked = this.partUnder(container, at);
    if (picked !== undefined) {
      this.choose(picked);
      return true;
    }
    return screenBox(this.editor, container).containsPoint(at);
  }

  /** The path of the smallest part whose box on screen holds the point. */
  private partUnder(container: PositionedElement, at: Vec2): number[] | undefined {
    let best: { path: number[]; area: number } | undefined;
    for (const entry of partEntries(container)) {
      const part = entry.path.length === 0 ? undefined : partAt(container, entry.path);
      if (part === undefined) continue;
      const box = screenBox(this.editor, part);
      if (!box.containsPoint(at)) continue;
      const size = box.size();
      const area = size.x * size.y;
      if (best === undefined || area < best.area) best = { path: [...entry.path], area };
    }
    return best?.path;
  }

  leave(): void {
    this.closeOrtho();
    this.parameterEditor = undefined;
    this.stationList = undefined;
    this.parameterPartId = undefined;
    this.panel.remove();
    const session = this.session;
    this.session = undefined;
    if (this.suspended || session === undefined) return;
    this.finish(session);
  }

  /**
   * Simplifies what the edit left trivial, selects the container (or what
   * replaced it) and, once the leave's own change has ended, makes the
   * session's steps one change of the plan.
   */
  private finish(session: PartEditSession): void {
    const model = this.editor.model;
    const container = this.container();
    let result: PlanElement | undefined = container;
    if (container !== undefined && session.dirty) {
      // Inner nodes first, so that a node emptied by its simplified children goes too.
      const nodes = [...container.walk()].filter(isBooleanNode).reverse();
      model.inChangeGroup(() => {
        for (const node of nodes) {
          const placed = model.find(node.id);
          if (placed === undefined) continue;
          const only = parts(placed)[0];
          const outcome = simplifyNode(model, placed);
          if (placed.id === container.id && outcome !== "kept") result = outcome === "replaced" ? only : undefined;
        }
      });
    }
    if (result !== undefined && model.find(result.id) !== undefined) this.editor.select([model.find(result.id)!], true);
    this.editor.clock.setTimeout(() => session.close(true), 0);
  }
}

/** The rectangle on screen that the element's world box covers. */
function screenBox(editor: VectorEditor, part: PositionedElement): Box2 {
  const { lower, upper } = editor.kinds.bounds(part);
  const corners: Vec2[] = [];
  for (let i = 0; i < 8; i++) corners.push(editor.worldToScreen(new Vec3(i & 1 ? upper.x : lower.x, i & 2 ? upper.y : lower.y, i & 4 ? upper.z : lower.z)));
  return Box2.of(corners);
}

/**
 * Offers the multipart editor for a selected group or boolean node with a
 * solid part, and for a parametric element with solid parts as the fallback
 * editor only.
 */
export function installMultipartEditor(editor: VectorEditor): () => void {
  const offer = (parametric: boolean) => (candidate: PlanElement) =>
    candidate instanceof ParametricElement === parametric && hasSolidPart(candidate) ? new MultipartEditor(editor, candidate.id) : undefined;
  const removers = [editor.registerSingleElementEditor(offer(false)), editor.registerSingleElementEditor(offer(true), { priority: -200, fallback: true })];
  return () => removers.forEach((remove) => remove());
}
