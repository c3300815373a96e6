// The sculpting mode ("terrain-sculptor") over the selected terrain blocks:
// a stroke starts with a left or right press on a selected block (aimed at
// the surface under the pointer or at the base plane), applies the brush at
// every move while pressed (one redraw per animation frame) and ends on
// release as one undo step; seams between the blocks are made when the mode
// starts and kept after every stroke. Its instrument panel offers the
// brushes, radius, strength, aiming, shift, the heightmap import and the
// palette match; the
// settings are hidden settings of the group "editing", in brush units.
import { Ray } from "../../platform/core/geometry3";
import type { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { tr } from "../../platform/i18n/page_translator";
import type { SettingsRegistry } from "../../platform/settings/settings_registry";
import type { PlanElement } from "../../document/elements/plan_element";
import type { VectorEditor } from "../../editor/core/vector_editor";
import { EditorMode, type ModeContext, type ModePointerDown, type ModePointerMove, type ModePointerUp, type ModeViewKind } from "../../editor/modes/editor_mode";
import { ParametricTerrain } from "./parametric_terrain";
import { terrainRayHit } from "./terrain_ray";
import { applyBrush, brushUnit, findSeams, matchColours, reconcileSeams, sculptBlock, shiftBlocks, surfaceHeightAt, type Brush, type SculptBlock, type Seam } from "./sculpting";
import { isPalette } from "./terrain_mesh";
import { importHeightmap, type LoadedPicture } from "./heightmap_dialog";
import { labelledField, numberInput } from "./terrain_fields";
import type { CutoutResult } from "./cutout_dialog";
import { newMaterialData } from "../../document/properties/material_value";
import { MODEL_SCALE_SETTING } from "../../document/elements/element_texts";

export const SCULPTOR_MODE = "terrain-sculptor";
export const SCULPTOR_HELP = "terrain-editing";

const SETTINGS = {
  radius: "terrainSculptBrushRadiusRel",
  shift: "terrainSculptShiftAmountRel",
  raise: "terrainSculptStrengthRaiseRel",
  lower: "terrainSculptStrengthLowerRel",
  smooth: "terrainSculptStrengthSmooth",
  flatten: "terrainSculptStrengthFlatten",
} as const;

export function registerSculptSettings(settings: SettingsRegistry): void {
  const float = (key: string, title: string, value: number, min: number, max: number) => settings.registerFloat(key, "editing", title, "", value, min, max).hidden();
  float(SETTINGS.radius, "Terrain brush radius", 40, 0.01, 1000000);
  float(SETTINGS.shift, "Terrain shift amount", 1, -1000000, 1000000);
  float(SETTINGS.raise, "Terrain raise strength", 5, 0.01, 200);
  float(SETTINGS.lower, "Terrain lower strength", 5, 0.01, 200);
  float(SETTINGS.smooth, "Terrain smoothing rate", 0.5, 0.01, 20);
  float(SETTINGS.flatten, "Terrain flatten rate", 5, 0.01, 20);
}

const BRUSH_LABELS: Readonly<Record<Brush, { key: string; text: string; strengthKey: string; strength: string }>> = {
  raise: { key: "terrain-sculptor/raise", text: "Raise terrain", strengthKey: "terrain-sculptor/rise-per-stroke", strength: "Rise per stroke" },
  lower: { key: "terrain-sculptor/lower", text: "Lower terrain", strengthKey: "terrain-sculptor/drop-per-stroke", strength: "Drop per stroke" },
  flatten: { key: "terrain-sculptor/flatten", text: "Flatten to clicked height", strengthKey: "terrain-sculptor/flatten-rate", strength: "Flatten rate" },
  smooth: { key: "terrain-sculptor/smooth", text: "Smooth terrain", strengthKey: "terrain-sculptor/smoothing-rate", strength: "Smoothing rate" },
};

/** Brushes whose strength is a length (in brush units); the others are rates. */
const LENGTH_STRENGTH: ReadonlySet<Brush> = new Set(["raise", "lower"]);
/** The settings that are lengths: shown and entered at prototype size (× the plan scale) while lengths are not at model scale. */
const LENGTH_SETTINGS: ReadonlySet<string> = new Set([SETTINGS.radius, SETTINGS.shift, SETTINGS.raise, SETTINGS.lower]);

type Aim = "surface" | "ground";

interface StrokeState {
  button: number;
  target: number;
  changed: Set<ParametricTerrain>;
}

const PREVIEW = { r: 1, g: 0, b: 0, a: 1 };
const CIRCLE_SIDES = 64;
/** How far back along a plan-view ray it starts (model millimetres, above any terrain). */
const PLAN_RAY_START = 1e8;

export function selectedTerrains(elements: readonly PlanElement[]): ParametricTerrain[] {
  return elements.filter((element): element is ParametricTerrain => element instanceof ParametricTerrain);
}

/** What the heightmap import needs of the window. */
export interface TerrainImports {
  /** Asks the user for a PNG picture and reads it. */
  loadPicture(): Promise<LoadedPicture[]>;
  /** The cut-out dialog at the plan's place; none while no web service is known. */
  cutoutFetcher(): (() => Promise<CutoutResult | undefined>) | undefined;
  /** Makes a picture a texture of the page under its id. */
  registerPicture(id: string, dataUrl: string): void;
}

export class TerrainSculptor extends EditorMode {
  readonly name = SCULPTOR_MODE;
  brush: Brush = "raise";
  aim: Aim = "surface";
  private terrains: ParametricTerrain[];
  private blocks: SculptBlock[] = [];
  private seams: Seam[] = [];
  private stroke: StrokeState | undefined;
  private redrawPending = false;
  private strengthLabel: HTMLElement | undefined;
  private strengthInput: HTMLInputElement | undefined;

  constructor(
    private readonly editor: VectorEditor,
    private readonly settings: SettingsRegistry,
    terrains: readonly ParametricTerrain[],
    private readonly imports: TerrainImports,
  ) {
    super();
    this.terrains = [...terrains];
  }

  override enter(context: ModeContext, viewKind: ModeViewKind): void {
    super.enter(context, viewKind);
    this.takeBlocks();
  }

  private takeBlocks(): void {
    this.blocks = this.terrains.map(sculptBlock);
    this.seams = findSeams(this.blocks);
  }

  /** After an undo or redo the plan holds other copies of the blocks: the mode works on those from then on. */
  private followModel(): void {
    const model = this.editor.model;
    const current = this.terrains.map((terrain) => model.find(terrain.id)).filter((element): element is ParametricTerrain => element instanceof ParametricTerrain);
    if (current.length === this.terrains.length && current.every((terrain, i) => terrain === this.terrains[i])) return;
    this.terrains = current;
    this.takeBlocks();
  }

  leave(): void {
    this.finishStroke();
    this.context?.hints.clear();
    this.context?.hints.update();
  }

  /** Undo and redo step through the strokes while the mode stays, on the blocks the plan then holds. */
  override undo(): boolean {
    return this.step(() => this.editor.model.undo());
  }

  override redo(): boolean {
    return this.step(() => this.editor.model.redo());
  }

  private step(action: () => boolean): boolean {
    this.finishStroke();
    action();
    this.followModel();
    if (this.terrains.length === 0) {
      this.leaveSelf();
      return true;
    }
    this.editor.select(this.terrains, true);
    this.editor.rebuildScene(true);
    return true;
  }

  override wantsInstrumentPanel(): boolean {
    return true;
  }

  override instrumentPanelTitle(): string {
    return tr("terrain-sculptor/title", "Terrain sculpting tools");
  }

  override instrumentPanelHelp(): string {
    return SCULPTOR_HELP;
  }

  override usesRightButton(): boolean {
    return true;
  }

  override suppressesContextMenu(): boolean {
    return true;
  }

  override staysOnOutsideClick(): boolean {
    return true;
  }

  private unit(): number {
    return brushUnit(this.editor.model.context.scale ?? 1, this.blocks);
  }

  radius(): number {
    return this.settings.getFloat(SETTINGS.radius) * this.unit();
  }

  strength(): number {
    const value = this.settings.getFloat(SETTINGS[this.brush]);
    return LENGTH_STRENGTH.has(this.brush) ? value * this.unit() : value;
  }

  // ---- panel ----

  override setInstrumentPanelContent(container: HTMLElement): void {
    container.classList.add("terrain-sculptor");
    const brushes = document.createElement("span");
    brushes.className = "terrain-brushes";
    for (const brush of Object.keys(BRUSH_LABELS) as Brush[]) {
      const label = BRUSH_LABELS[brush];
      const button = this.button(tr(label.key, label.text), () => this.chooseBrush(brush, brushes));
      button.dataset["brush"] = brush;
      button.setAttribute("aria-pressed", String(brush === this.brush));
      brushes.append(button);
    }
    const radius = this.numberField("terrain-radius", tr("terrain-sculptor/radius", "Brush radius"), SETTINGS.radius);
    const strength = this.numberField("terrain-strength", "", SETTINGS[this.brush]);
    this.strengthLabel = strength.querySelector("span")!;
    this.strengthInput = strength.querySelector("input")!;
    this.showStrength();
    const aim = document.createElement("select");
    aim.className = "terrain-aim";
    for (const [value, key, text] of [
      ["surface", "terrain-sculptor/aim-surface", "Aim by surface picking"],
      ["ground", "terrain-sculptor/aim-ground", "Aim by ground plane"],
    ] as const) {
      const option = document.createElement("option");
      option.value = value;
      option.textContent = tr(key, text);
      aim.append(option);
    }
    aim.addEventListener("change", () => (this.aim = aim.value as Aim));
    const shift = this.numberField("terrain-shift", tr("terrain-sculptor/shift", "Shift"), SETTINGS.shift);
    const up = this.button("▲", () => this.shift(1));
    up.className = "terrain-shift-up";
    up.title = tr("terrain-sculptor/shift-up", "Shift the terrain up by this amount");
    const down = this.button("▼", () => this.shift(-1));
    down.className = "terrain-shift-down";
    down.title = tr("terrain-sculptor/shift-down", "Shift the terrain down by this amount");
    const importButton = this.button(tr("terrain-sculptor/import-heightmap", "Import heightmap…"), () => void this.importHeightmap());
    importButton.className = "terrain-import-heightmap";
    const match = this.button(tr("terrain-sculptor/match-colours", "Match colours to terrain"), () => this.matchColours());
    match.className = "terrain-match-colours";
    match.title = tr("terrain-sculptor/match-colours-hint", "Set the palette height band from the heights of every selected patch");
    match.disabled = !this.terrains.some((terrain) => isPalette(terrain.view().choice("surfacePalette")));
    container.append(brushes, radius, strength, aim, shift, up, down, importButton, match);
  }

  private button(text: string, action: () => void): HTMLButtonElement {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = text;
    button.addEventListener("click", action);
    return button;
  }

  /** The factor from a setting to its field: the plan scale for a length while lengths are shown at prototype size, else 1. */
  private shownFactor(setting: string): number {
    if (!LENGTH_SETTINGS.has(setting) || this.settings.getBoolean(MODEL_SCALE_SETTING)) return 1;
    return this.editor.model.context.scale ?? 1;
  }

  private showSetting(input: HTMLInputElement): void {
    const key = input.dataset["setting"]!;
    input.value = String(this.settings.getFloat(key) * this.shownFactor(key));
  }

  private numberField(className: string, label: string, setting: string): HTMLElement {
    const input = numberInput(0);
    input.dataset["setting"] = setting;
    this.showSetting(input);
    input.addEventListener("change", () => {
      const value = Number(input.value);
      const key = input.dataset["setting"]!;
      if (Number.isFinite(value)) this.settings.setFloat(key, value / this.shownFactor(key));
      this.showSetting(input);
    });
    return labelledField(className, label, input);
  }

  private chooseBrush(brush: Brush, buttons: HTMLElement): void {
    this.brush = brush;
    for (const button of buttons.querySelectorAll<HTMLButtonElement>("button")) button.setAttribute("aria-pressed", String(button.dataset["brush"] === brush));
    this.showStrength();
  }

  private showStrength(): void {
    const label = BRUSH_LABELS[this.brush];
    if (this.strengthLabel !== undefined) this.strengthLabel.textContent = tr(label.strengthKey, label.strength);
    if (this.strengthInput !== undefined) {
      this.strengthInput.dataset["setting"] = SETTINGS[this.brush];
      this.showSetting(this.strengthInput);
    }
  }

  // ---- whole-block actions ----

  private commit(terrains: Iterable<ParametricTerrain>): void {
    const model = this.editor.model;
    const list = [...terrains].filter((terrain) => model.find(terrain.id) === terrain);
    if (list.length === 0) return;
    model.inChangeGroup(() => {
      for (const terrain of list) model.replace(terrain.id, terrain);
    });
    this.editor.rebuildScene(true, true);
  }

  shift(direction: 1 | -1): void {
    this.followModel();
    const amount = direction * this.settings.getFloat(SETTINGS.shift) * this.unit();
    shiftBlocks(this.terrains, amount);
    this.commit(this.terrains);
  }

  /** "Import heightmap…" for the first block: its size and resolution where they changed, then the heights; seams made anew and kept. */
  async importHeightmap(): Promise<void> {
    this.followModel();
    const terrain = this.terrains[0];
    if (terrain === undefined) return;
    const result = await importHeightmap(terrain, () => this.imports.loadPicture(), this.editor.model.context.scale ?? 1, this.imports.cutoutFetcher());
    if (result === undefined || this.editor.model.find(terrain.id) !== terrain) return;
    const view = terrain.view();
    for (const [name, value] of [["resX", result.resX], ["resY", result.resY]] as const) if (view.int(name) !== value) view.setInt(name, value);
    for (const [name, value] of [["sizeX", result.sizeX], ["sizeY", result.sizeY]] as const) if (Math.abs(view.float(name) - value) > 1) view.setFloat(name, value);
    if (result.attribution !== undefined) view.setPlainText("attribution", result.attribution);
    if (result.imagery !== undefined) {
      // The aerial picture drapes the block: no palette, a white top carrying it, shown in the plan too.
      this.imports.registerPicture(result.imagery.id, result.imagery.dataUrl);
      view.setChoice("surfacePalette", "none");
      view.setMaterial("top", { ...newMaterialData(), color: { r: 1, g: 1, b: 1, a: 1 }, texture: result.imagery.id });
      view.setChoice("textureOrientation", "standard");
      view.setBool("show2dTexture", true);
    }
    terrain.setHeights(result.values);
    this.takeBlocks();
    this.commit([terrain, ...reconcileSeams(this.seams)]);
  }

  matchColours(): void {
    this.followModel();
    matchColours(this.terrains.filter((terrain) => isPalette(terrain.view().choice("surfacePalette"))));
    this.commit(this.terrains);
  }

  // ---- strokes ----

  private rayOf(screenPoints: readonly Vec2[]): Ray | undefined {
    const point = screenPoints[screenPoints.length - 1];
    if (point === undefined) return undefined;
    const ray = this.editor.camera.ray(point);
    // The plan view looks straight down from wherever its camera sits: the ray starts above every block.
    return this.editor.is3d() ? ray : new Ray(ray.at(-PLAN_RAY_START), ray.direction);
  }

  /** The world point the pointer aims at on a selected block; none off every block. */
  private aimPoint(ray: Ray | undefined): Vec3 | undefined {
    if (ray === undefined) return undefined;
    if (this.aim === "surface") {
      let best: { distance: number; point: Vec3 } | undefined;
      for (const block of this.blocks) {
        const local = new Ray(block.toLocal.applyToPoint(ray.origin), block.toLocal.applyToDirection(ray.direction));
        const hit = terrainRayHit(block.terrain, local);
        if (hit === undefined) continue;
        const point = block.toWorld.applyToPoint(local.at(hit.distance));
        const distance = point.distance(ray.origin);
        if (best === undefined || distance < best.distance) best = { distance, point };
      }
      return best?.point;
    }
    for (const block of this.blocks) {
      const origin = block.toLocal.applyToPoint(ray.origin);
      const direction = block.toLocal.applyToDirection(ray.direction);
      if (Math.abs(direction.z) < 1e-12) continue;
      const t = -origin.z / direction.z;
      if (t < 0) continue;
      const local = origin.add(direction.scale(t));
      const view = block.terrain.view();
      if (local.x >= 0 && local.y >= 0 && local.x <= view.boundedFloat("sizeX") && local.y <= view.boundedFloat("sizeY")) return block.toWorld.applyToPoint(local);
    }
    return undefined;
  }

  override pointerDown(input: ModePointerDown): boolean {
    if (input.button !== 0 && input.button !== 2) return false;
    this.followModel();
    const point = this.aimPoint(this.rayOf(input.screenPoints));
    if (point === undefined) return false;
    this.stroke = { button: input.button, target: surfaceHeightAt(this.blocks, point) ?? point.z, changed: new Set() };
    this.applyAt(point, input.button === 2 || input.modifiers.keys.shift);
    return true;
  }

  override pointerMove(input: ModePointerMove): boolean {
    const point = this.aimPoint(this.rayOf(input.screenPoints));
    this.preview(point);
    if (this.stroke === undefined) return point !== undefined;
    if (point !== undefined) this.applyAt(point, this.stroke.button === 2 || input.modifiers.keys.shift);
    return true;
  }

  override pointerUp(_input: ModePointerUp): boolean {
    if (this.stroke === undefined) return false;
    this.finishStroke();
    return true;
  }

  private applyAt(point: Vec3, inverted: boolean): void {
    const stroke = this.stroke!;
    const changed = applyBrush(this.blocks, point, { brush: this.brush, radius: this.radius(), strength: this.strength(), inverted, target: stroke.target });
    for (const terrain of [...changed, ...reconcileSeams(this.seams)]) stroke.changed.add(terrain);
    if (changed.length > 0) this.redrawSoon();
  }

  private redrawSoon(): void {
    if (this.redrawPending) return;
    this.redrawPending = true;
    requestAnimationFrame(() => {
      this.redrawPending = false;
      this.editor.rebuildScene(true, true);
    });
  }

  /** Ends a stroke: the blocks it changed in one undo step. */
  private finishStroke(): void {
    const stroke = this.stroke;
    this.stroke = undefined;
    if (stroke !== undefined && stroke.changed.size > 0) this.commit(stroke.changed);
  }

  /** The brush: a red vertical line from the base to the surface and a circle of the radius at that height. */
  private preview(point: Vec3 | undefined): void {
    const hints = this.context?.hints;
    if (hints === undefined) return;
    hints.clear();
    if (point !== undefined) {
      const top = surfaceHeightAt(this.blocks, point) ?? point.z;
      const base = this.blocks[0]?.toWorld.applyToPoint(new Vec3(0, 0, 0)).z ?? 0;
      const r = this.radius();
      hints.addPath([new Vec3(point.x, point.y, base), new Vec3(point.x, point.y, top)], PREVIEW);
      const circle = Array.from({ length: CIRCLE_SIDES + 1 }, (_, k) => {
        const angle = (2 * Math.PI * k) / CIRCLE_SIDES;
        return new Vec3(point.x + r * Math.cos(angle), point.y + r * Math.sin(angle), top);
      });
      hints.addPath(circle, PREVIEW);
    }
    hints.update();
  }
}
