// "Create tunnel…" in the context menu of selected track: the dialog
// "Create Tunnel" proposes the inner width the shipped vehicle templates
// sweep on the selected routes (full-size millimetres, 6000 when nothing
// was measured), a cross-section preset, a height of 5000, a wall of 500 and
// no profile offset; OK adds a `ParamTunnel` along the selected routes (in
// the plan's frame), its floor below the track by the rails' largest bed
// height, in one undo step. Lengths in the dialog are full-size millimetres,
// as the tunnel stores them.
import { tr } from "../platform/i18n/page_translator";
import { element } from "../platform/ui/element";
import { openDialog } from "../platform/ui/dialog";
import type { MenuTreeEntry } from "../platform/ui/menu_tree";
import { NumberInput } from "../io/widgets/number_input";
import { elementRegistry } from "../document/elements/element_registry";
import type { PlanElement } from "../document/elements/plan_element";
import type { VectorEditor } from "../editor/core/vector_editor";
import { RefExt } from "../track/placed/ref_ext";
import { ParametricObject } from "../objects/framework/parametric_object";
import { PATHS } from "../objects/paths/path_family";
import { encodePaths } from "../objects/paths/paths_codec";
import { selectedTrackPaths } from "../objects/paths/insert_path_objects";
import { TUNNEL_TYPE } from "../objects/paths/tunnel";
import { bedHeight } from "../objects/trackside/track_anchoring";
import { proposedTunnelWidth } from "./vehicles/swept_envelope";

export const CREATE_TUNNEL = "tunnel_create";

export interface TunnelPreset {
  id: string;
  archShape: "arch" | "round" | "rect";
  closedBottom: boolean;
  label: string;
}

export const TUNNEL_PRESETS: readonly TunnelPreset[] = [
  { id: "arch-open", archShape: "arch", closedBottom: false, label: "Arch (open bottom)" },
  { id: "round-closed", archShape: "round", closedBottom: true, label: "Round (closed bottom)" },
  { id: "rect", archShape: "rect", closedBottom: true, label: "Rectangular" },
];

/** What the dialog gives: the preset and the sizes, full-size millimetres. */
export interface TunnelChoice {
  preset: TunnelPreset;
  innerWidth: number;
  height: number;
  wallThickness: number;
  offsetX: number;
  offsetY: number;
}

/** The selected placed pieces. */
function selectedPieces(editor: VectorEditor): RefExt[] {
  return editor.selection.elements().filter((element): element is RefExt => element instanceof RefExt && element.placedRoutes().length > 0);
}

/** The proposed inner width over the pieces' routes, full-size millimetres. */
export function proposedWidthFor(pieces: readonly RefExt[]): number {
  return proposedTunnelWidth(pieces.flatMap((piece) => piece.placedRoutes().map((route) => ({ polyline: route.polyline.transform(piece.worldTransform(true)), gauge: route.gauge }))));
}

async function askTunnel(proposed: number): Promise<TunnelChoice | undefined> {
  const content = element("div", "create-tunnel-dialog");
  const row = (key: string, english: string, control: HTMLElement) => {
    const label = element("label", "create-tunnel-row");
    label.append(element("span", "create-tunnel-label", tr(key, english)), control);
    return label;
  };
  const presets = element("select", "create-tunnel-preset");
  for (const preset of TUNNEL_PRESETS) {
    const option = element("option", "", tr(`create-tunnel/${preset.id}`, preset.label));
    option.value = preset.id;
    presets.append(option);
  }
  const length = (className: string, value: number, minimum: number) => {
    const input = new NumberInput({ value, minimum, maximum: 1e7, decimals: 0, step: 100 });
    input.input.classList.add(className);
    return input;
  };
  const width = length("create-tunnel-width", Math.round(proposed), 1);
  const height = length("create-tunnel-height", 5000, 1);
  const wall = length("create-tunnel-wall", 500, 1);
  const lateral = length("create-tunnel-lateral", 0, -1e7);
  const vertical = length("create-tunnel-vertical", 0, -1e7);
  content.append(
    row("create-tunnel/cross-section", "Cross-section", presets),
    row("create-tunnel/inner-width", "Inner width", width.element),
    row("create-tunnel/height", "Height", height.element),
    row("create-tunnel/wall", "Wall thickness", wall.element),
    element("div", "create-tunnel-heading", tr("create-tunnel/offset", "Profile offset (rail off-centre)")),
    row("create-tunnel/lateral", "Lateral offset", lateral.element),
    row("create-tunnel/vertical", "Vertical offset", vertical.element),
  );
  const result = await openDialog(tr("create-tunnel/title", "Create Tunnel"), content, ["CLOSE", "OK"], { titleKey: "create-tunnel/title" });
  if (result !== "OK") return undefined;
  const preset = TUNNEL_PRESETS.find((p) => p.id === presets.value) ?? TUNNEL_PRESETS[0]!;
  return { preset, innerWidth: width.value, height: height.value, wallThickness: wall.value, offsetX: lateral.value, offsetY: vertical.value };
}

/** Adds the tunnel along the pieces' routes in one undo step; none when the routes give no path. */
export function addTunnel(editor: VectorEditor, pieces: readonly RefExt[], choice: TunnelChoice): PlanElement | undefined {
  const tunnel = elementRegistry.create(TUNNEL_TYPE, editor.model.context);
  const paths = selectedTrackPaths(editor);
  if (!(tunnel instanceof ParametricObject) || paths.length === 0) {
    console.warn("Failed to prepare rail for tunnel");
    return undefined;
  }
  const scale = editor.model.context.scale;
  tunnel.id = editor.model.newId();
  const parameters = tunnel.parameters;
  parameters.set("archShape", "s", choice.preset.archShape);
  parameters.set("closedBottom", "b", choice.preset.closedBottom);
  for (const name of ["innerWidth", "height", "wallThickness", "offsetX", "offsetY"] as const) parameters.set(name, "f", choice[name]);
  parameters.set("floorBelowTrack", "f", Math.max(0, ...pieces.map((piece) => bedHeight(piece))) * scale);
  parameters.set(PATHS, "s", encodePaths(paths));
  editor.addElements(undefined, [tunnel], true);
  editor.rebuildScene();
  return tunnel;
}

/** Adds "Create tunnel…" to the context menu of selected track; answers the remover. */
export function installTunnelTool(editor: VectorEditor): () => void {
  const before = editor.menuSources.element;
  editor.menuSources.element = (element): MenuTreeEntry[] => {
    const entries = before?.(element) ?? [];
    const pieces = selectedPieces(editor);
    if (!(element instanceof RefExt) || pieces.length === 0) return entries;
    const create = async () => {
      const choice = await askTunnel(proposedWidthFor(pieces));
      if (choice !== undefined) addTunnel(editor, pieces, choice);
    };
    return [...entries, { id: CREATE_TUNNEL, key: CREATE_TUNNEL, title: "Create tunnel…", action: () => void create().catch((error: unknown) => console.error("Create tunnel failed", error)) }];
  };
  return () => {
    editor.menuSources.element = before;
  };
}
