// The loft editor ("loft-editor"): the parametric editor of a `ParamLoft`
// (its handles, among them every station's roof, floor and side handle, and
// its parameter panel) with the station list below, whose changes are each
// one undo step. In the view the body is drawn at a quarter of its opacity, a translucent blue
// plane stands in the reference station, and the body's wireframe outline
// (every station's profile loops, every profile point's path) is drawn, the
// selected station's loops in blue. "Ortho views"
// opens the window "Cross-sections" with the side, front and top views of
// the body (its outline through the stations, a line per station, the
// reference station's profile in front) and the handles as markers: a marker
// drag is one undo step, a click near a station's line selects it.
import { tr } from "../../platform/i18n/page_translator";
import { element } from "../../platform/ui/element";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { ParametricHandlesMode } from "../../editor/kinds/parametric_handles_mode";
import type { ModeContext, ModeViewKind } from "../../editor/modes/editor_mode";
import { ParametricObject } from "../framework/parametric_object";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { filledPolygon, overlayGroup } from "../../editor/core/drawing_helpers";
import { Vec2 } from "../../platform/core/vec2";
import { stationPoint } from "../builders/stations";
import { loftProfile, profileLoops } from "./loft";
import { LOFT_TYPE, STATIONS, type LoftStation } from "./loft_kinds";
import { Mat4 } from "../../platform/core/mat4";
import type { Vec3 } from "../../platform/core/vec3";
import type { ToolWindow, ToolWindowOpener } from "../../editor/modes/tool_window";
import { HandleEditor } from "../framework/handle_editor";
import type { ParameterHandle } from "../framework/parameter_declaration";
import { LOFT } from "./loft";
import { OrthoViews, projected, type OrthoLine, type OrthoMarker, type OrthoSource, type OrthoViewName } from "../framework/ortho_views";
import { builderStation, loftStations, orderByX, referenceStation } from "./loft_stations";
import { LoftStationList } from "./loft_station_list";

export const LOFT_EDITOR = "loft-editor";
const LOFT_EDITOR_ICON = "M20,44L44,32L88,38L88,72L44,78L20,64Z M44,32V78 M66,35V75";
const PLANE_COLOR: Rgba = { r: 0.35, g: 0.62, b: 1, a: 0.22 };
const SELECTED_LOOP: Rgba = { r: 0.15, g: 0.55, b: 1, a: 1 };
const OTHER_LOOP: Rgba = { r: 0.45, g: 0.5, b: 0.55, a: 1 };
/** The reference plane is this much larger than the profile box. */
const PLANE_MARGIN = 1.15;

export class LoftEditor extends ParametricHandlesMode {
  override readonly name = LOFT_EDITOR;
  readonly stations: LoftStationList;
  private readonly orthoButton = element("button", "loft-editor-ortho", tr("loft-editor/ortho-views", "Ortho views"));
  private orthoWindow: ToolWindow | undefined;
  private ortho: OrthoViews | undefined;
  /** The element before a marker drag, while one runs. */
  private beforeDrag: ParametricObject | undefined;

  constructor(
    element: ParametricObject,
    developer: () => boolean,
    private readonly openToolWindow?: ToolWindowOpener,
  ) {
    super(element);
    this.stations = new LoftStationList({
      loft: () => this.element,
      write: (change) => this.write(change),
      selectionChanged: () => {
        this.drawOverlay();
        this.ortho?.draw();
        // The profile's handles move to the selected station.
        this.placeHandles();
      },
      developer,
    });
    if (openToolWindow !== undefined) {
      this.orthoButton.type = "button";
      this.orthoButton.addEventListener("click", () => (this.orthoWindow?.isOpen === true ? this.closeOrtho() : this.openOrtho()));
      this.stations.header.append(this.orthoButton);
    }
  }

  override icon(): string {
    return LOFT_EDITOR_ICON;
  }

  protected override ownArrays(): readonly string[] {
    return [STATIONS];
  }

  protected override panelSections(): HTMLElement[] {
    this.showStations();
    return [this.stations.element];
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.fade(true);
  }

  protected override changed(): void {
    // Each step puts a new object in the plan: it takes the faded look over.
    this.fade(true);
    this.showStations();
  }

  override leave(): void {
    this.closeOrtho();
    this.fade(false);
    super.leave();
  }

  /** The body at a quarter of its opacity while this editor is open on it. */
  private fade(on: boolean): void {
    if (this.element.setFaded(on)) this.context?.rebuildScene(true);
  }

  private openOrtho(): void {
    const opener = this.openToolWindow;
    if (opener === undefined) return;
    const size = orthoWindowSize();
    this.orthoWindow = opener({ id: "loft-ortho-views", title: tr("loft-editor/ortho-title", "Cross-sections"), width: size.width, onClose: () => this.closeOrtho() });
    this.ortho = new OrthoViews(this.orthoSource(), () => this.context?.requestRedraw());
    this.ortho.element.style.height = `${size.height}px`;
    this.orthoWindow.body.append(this.ortho.element);
    this.orthoButton.classList.add("active");
    this.ortho.open(size.width, size.height);
  }

  private closeOrtho(): void {
    this.orthoWindow?.close();
    this.orthoWindow = undefined;
    this.ortho = undefined;
    this.orthoButton.classList.remove("active");
  }

  private handles(): { editor: HandleEditor; handles: readonly ParameterHandle[] } {
    const view = this.element.view();
    const handles = LOFT.handles?.(view) ?? [];
    return { editor: new HandleEditor(Mat4.identity(), handles, view), handles };
  }

  /** The body in its own frame for the ortho views, and their edits as steps of this editor. */
  private orthoSource(): OrthoSource {
    return {
      lines: (view) => orthoLines(view, this.element, this.selectedIndex()),
      markers: (): OrthoMarker[] => {
        const { editor, handles } = this.handles();
        return handles.map((handle) => ({ at: editor.localPosition(handle), shape: editor.isSizeHandle(handle) ? "square" : "round" }));
      },
      beginDrag: () => {
        this.beforeDrag = this.element.clone() as ParametricObject;
        this.element.editing = true;
      },
      drag: (marker: number, to: Vec3) => {
        const { editor, handles } = this.handles();
        const handle = handles[marker];
        if (handle !== undefined) editor.drag(handle, to);
        this.placeHandles();
        this.drawOverlay();
      },
      endDrag: () => {
        const before = this.beforeDrag;
        this.beforeDrag = undefined;
        this.element.editing = false;
        if (before === undefined) return;
        const after = this.element.clone() as ParametricObject;
        this.element.assignFrom(before);
        this.write((loft) => loft.assignFrom(after));
      },
      click: (view, at, tolerance) => {
        if (view === "front") return false;
        const stations = loftStations(this.element.view());
        let best = -1;
        let distance = tolerance;
        stations.forEach((station, index) => {
          const d = Math.abs(station.x - at.x);
          if (d <= distance) {
            best = index;
            distance = d;
          }
        });
        if (best < 0) return false;
        this.stations.select(best);
        return true;
      },
    };
  }

  private selectedIndex(): number {
    return this.stations.selectedIndex();
  }

  /** The reference plane and the stations' profile loops in the world. */
  private drawOverlay(): void {
    const hints = this.context?.hints;
    if (hints === undefined) return;
    hints.clear();
    const view = this.element.view();
    const world = this.element.worldTransform(true).multiply(this.element.toPlan());
    const stations = loftStations(view);
    const selected = this.selectedIndex();
    for (const line of LOFT.wireframe?.(view) ?? []) {
      const points = line.closed ? [...line.points, line.points[0]!] : line.points;
      hints.addPath(points.map((p) => world.applyToPoint(p)), OTHER_LOOP);
    }
    const chosen = stations[selected];
    for (const loop of chosen === undefined ? [] : profileLoops(loftProfile(view))) {
      hints.addPath([...loop, loop[0]!].map((p) => world.applyToPoint(stationPoint(builderStation(chosen), p))), SELECTED_LOOP);
    }
    const reference = referenceStation(stations, selected);
    if (reference !== undefined) {
      const corners = [new Vec2(-1, -1), new Vec2(1, -1), new Vec2(1, 1), new Vec2(-1, 1)].map((c) => new Vec2(c.x * PLANE_MARGIN, 0.5 + c.y * 0.5 * PLANE_MARGIN));
      hints.addDrawing(overlayGroup(filledPolygon(corners.map((c) => world.applyToPoint(stationPoint(builderStation(reference), c))), PLANE_COLOR)));
    }
    hints.update();
  }

  private showStations(): void {
    this.stations.show();
    this.drawOverlay();
    this.ortho?.draw();
  }
}

/** The window's size: 42 % x 46 % of the page, within 420..1000 x 320..760 pixels. */
function orthoWindowSize(): { width: number; height: number } {
  const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, Math.round(value)));
  return { width: clamp(0.42 * globalThis.innerWidth, 420, 1000), height: clamp(0.46 * globalThis.innerHeight, 320, 760) };
}

/** Side and top: the outline through the stations (roof then floor, or right then left) and a line per station; front: the reference station's profile. */
export function orthoLines(view: OrthoViewName, loft: ParametricObject, selected: number): OrthoLine[] {
  const parameters = loft.view();
  const stations = loftStations(parameters);
  if (view === "front") {
    const reference = referenceStation(stations, selected);
    if (reference === undefined) return [];
    return profileLoops(loftProfile(parameters)).map((loop) => ({ points: loop.map((p) => projected(view, stationPoint(builderStation(reference), p))), closed: true, strong: true }));
  }
  const order = orderByX(stations);
  const sorted = order.map((i) => stations[i]!);
  const [high, low] = view === "side" ? [(s: LoftStation) => s.z1, (s: LoftStation) => s.z0] : [(s: LoftStation) => s.halfWidth, (s: LoftStation) => -s.halfWidth];
  const outline: OrthoLine = { points: [...sorted.map((s) => new Vec2(s.x, high(s))), ...[...sorted].reverse().map((s) => new Vec2(s.x, low(s)))], closed: true };
  const lines = order.map((index): OrthoLine => {
    const station = stations[index]!;
    return { points: [new Vec2(station.x, low(station)), new Vec2(station.x, high(station))], closed: false, strong: index === selected };
  });
  return [outline, ...lines];
}

/** Whether the editor's settings have developer mode on (the station list then shows the angle columns). */
export function developerMode(editor: VectorEditor): boolean {
  return editor.settings.isRegisteredAs("devel", "BOOLEAN") && editor.settings.getBoolean("devel");
}

/** Offers the loft editor for lofted bodies, before the plain parametric editor. */
export function installLoftEditor(editor: VectorEditor): () => void {
  const developer = () => developerMode(editor);
  const openToolWindow: ToolWindowOpener = (options) => editor.ui.openToolWindow(options);
  return editor.registerSingleElementEditor(
    (candidate: PlanElement) =>
      candidate instanceof ParametricObject && candidate.descriptor.typeName === LOFT_TYPE ? new LoftEditor(candidate, developer, openToolWindow) : undefined,
    { priority: 10 },
  );
}
