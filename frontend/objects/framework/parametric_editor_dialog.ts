// The "Parametric Element Editor" dialog: the element's parameter editor
// beside a live preview of it in an editor of its own (no selection, no
// dragging). Every 200 ms the dialog compares the element's kind and
// parameter change counter; when they changed, a fresh copy of the element
// replaces the preview's, and when the preview's bounds changed (to three
// decimals) the 3-D camera is fitted anew. OK answers the preview's
// selected element, Close answers nothing. Its preview, `ElementPreview`,
// also shows the objects of the object repository dialog.
import { tr } from "../../platform/i18n/page_translator";
import { openDialog, type ColorPicker } from "../../platform/ui/dialog";
import { element as htmlElement } from "../../platform/ui/element";
import type { Box3 } from "../../platform/core/box";
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import { LayerSet } from "../../document/plan/layers";
import { PlanModel } from "../../document/plan/plan_model";
import { SceneViewer } from "../../render/viewer/scene_viewer";
import { viewerTarget } from "../../editor/core/editor_services";
import { VectorEditor } from "../../editor/core/vector_editor";
import { ParameterEditor } from "../../editor/dialogs/parameter_editor";
import { registerDrawingKinds } from "../../editor/kinds/drawing_kinds";
import { registerParametricKinds } from "../../editor/kinds/parametric_kind";
import { registerSolidKinds } from "../../editor/kinds/solid_kinds";
import type { ElementContext } from "../../document/elements/element_context";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { PlanView } from "../../editor/overlays/plan_view";
import type { ParametricObject } from "./parametric_object";

export const PARAMETRIC_ELEMENT_EDITOR_TITLE = "Parametric Element Editor";
const POLL_MS = 200;
/** Margin of the 2-D fit in pixels. */
const FIT_MARGIN_2D = 30;
/** The 3-D camera keeps this many bounding radii in the smaller field of view. */
const FIT_RADII = 1.5;
const FIELD_OF_VIEW_DEGREES = 45;
/** The 3-D camera looks from this side, slightly from above. */
const VIEW_FROM = new Vec3(1, -2, 1.2).normalize();

export interface ParametricEditorDialogOptions {
  /** The dialog's title (default "Parametric Element Editor"). */
  title?: string;
  /** The preview's view: "2d" fits the plan view, else a 3-D view. */
  viewMode?: "2d" | "3d";
  settings: SettingsRegistry;
  pickColor: ColorPicker | undefined;
}

/** The distance from the centre at which a sphere of the radius fills the smaller field of view of a view of that aspect. */
export function fittingDistance(radius: number, aspect: number, fieldOfViewDegrees = FIELD_OF_VIEW_DEGREES): number {
  const half = (fieldOfViewDegrees * Math.PI) / 360;
  const horizontalHalf = Math.atan(Math.tan(half) * (aspect > 0 ? aspect : 1));
  return (FIT_RADII * Math.max(radius, 1e-6)) / Math.tan(Math.min(half, horizontalHalf));
}

/** The bounds as a text to three decimals, so that a rebuild that gives the same box keeps the camera. */
function boundsKey(box: Box3): string {
  if (box.isEmpty()) return "empty";
  return [box.lower.x, box.lower.y, box.lower.z, box.upper.x, box.upper.y, box.upper.z].map((v) => v.toFixed(3)).join(",");
}

/**
 * A preview editor: a model holding one copy of an element at the origin,
 * drawn on a canvas of its own (drawings, solids and parametric objects, at
 * the plan scale given).
 */
export class ElementPreview {
  readonly model: PlanModel;
  readonly editor: VectorEditor;
  private readonly view: PlanView;
  private readonly viewer: SceneViewer;
  private shown: PositionedElement | undefined;
  private fittedFor = "";

  constructor(
    host: HTMLElement,
    context: ElementContext | undefined,
    planScale: number,
    settings: SettingsRegistry,
    private readonly viewMode: "2d" | "3d",
  ) {
    const data = new Map<string, unknown>();
    const textures = context?.data.get("textureManager");
    if (textures !== undefined) data.set("textureManager", textures);
    this.model = new PlanModel({ data });
    // The plan's scale, so that the copy is built at the size it has in the plan.
    this.model.properties().setPlanProperty("scale", planScale);
    this.editor = new VectorEditor({ model: this.model, settings, layers: new LayerSet(), main: false, preview: true, embedded: true, inDialog: true, container: host });
    const view = () => (this.editor.kind === "2d" ? "2d" : "3d");
    registerDrawingKinds(this.editor.kinds, { model: this.model, view });
    registerSolidKinds(this.editor.kinds, undefined, view);
    registerParametricKinds(this.editor.kinds, undefined, view);
    this.view = new PlanView(this.editor, host);
    this.viewer = new SceneViewer(this.view.pointer.canvas, this.editor.scene, viewMode === "2d" ? "software-2d" : "software-3d");
    this.editor.setRenderTarget(viewerTarget(this.viewer));
    void this.viewer.ready.then(() => this.editor.requestRedraw());
  }

  /** Once the dialog is laid out: the canvas takes its size and the view its kind. */
  start(): void {
    this.view.pointer.resize();
    if (this.viewMode === "3d") this.editor.setViewKind("3d_quarn");
    this.fittedFor = "";
  }

  /** A fresh copy of the element at the origin replaces the shown one; it is the preview's selection. */
  show(source: PositionedElement): void {
    const copy = source.clone() as PositionedElement;
    copy.id = "preview";
    copy.setPoseParts(new Pose());
    if (this.shown === undefined) this.model.add([copy]);
    else this.model.replace(this.shown.id, copy);
    this.shown = this.model.find(copy.id) as PositionedElement;
    this.editor.select([this.shown], true, true);
    this.fit();
  }

  /** Refits the view when the preview's bounds changed. */
  private fit(): void {
    const box = this.editor.sceneBounds(false);
    const key = boundsKey(box);
    if (key === this.fittedFor || box.isEmpty()) return;
    this.fittedFor = key;
    const camera = this.editor.camera;
    if (this.editor.kind === "2d") {
      camera.fit(box, FIT_MARGIN_2D * camera.deviceScale);
    } else {
      const center = box.center();
      const radius = box.size().length() / 2;
      const distance = fittingDistance(radius, camera.width / camera.height, camera.fieldOfView);
      camera.pose = { position: center.add(VIEW_FROM.scale(distance)), direction: VIEW_FROM, up: new Vec3(0, 0, 1) };
      camera.changed();
    }
    this.editor.requestRedraw();
  }

  selected(): PositionedElement | undefined {
    return this.editor.selectedElements()[0] as PositionedElement | undefined;
  }

  destroy(): void {
    this.editor.destroy();
    this.view.destroy();
  }
}

/**
 * Opens the dialog on the element, which its parameter editor changes in
 * place (callers hand over a copy); answers the preview's selected element
 * after OK, none after Close.
 */
export async function openParametricEditorDialog(edited: ParametricObject, options: ParametricEditorDialogOptions): Promise<ParametricObject | undefined> {
  const content = htmlElement("div", "parametric-element-editor");
  const settingsPanel = htmlElement("div", "parametric-element-editor-settings");
  const previewHost = htmlElement("div", "settings-preview-dialog");
  content.append(settingsPanel, previewHost);
  const parameters: ParameterEditor = new ParameterEditor({
    element: () => edited,
    write: (change) => {
      change(edited);
      parameters.refresh();
    },
    pickColor: options.pickColor,
  });
  settingsPanel.append(parameters.element);
  const preview = new ElementPreview(previewHost, edited.context, edited.planScale(), options.settings, options.viewMode ?? "3d");
  let seen = "";
  const poll = () => {
    const now = `${edited.kind}:${edited.parameters.changeVersion}`;
    if (now === seen) return;
    seen = now;
    preview.show(edited);
  };
  let timer: ReturnType<typeof setInterval> | undefined;
  try {
    const result = await openDialog(options.title ?? tr("parametric-element-editor/title", PARAMETRIC_ELEMENT_EDITOR_TITLE), content, ["CLOSE", "OK"], {
      modal: true,
      onOpen: () => {
        preview.start();
        poll();
        timer = setInterval(poll, POLL_MS);
      },
    });
    if (result !== "OK") return undefined;
    // The last edit may be younger than the last look.
    poll();
    return preview.selected() as ParametricObject | undefined;
  } finally {
    if (timer !== undefined) clearInterval(timer);
    preview.destroy();
  }
}
