// The plan settings of plans of version 4 and earlier: their `PlanProperties`
// (scale, grid, smallest flexible-track radius, view mode with camera and
// orbit) become the plan's `Properties`, so that such a plan opens at its
// scale and is saved in the form that current readers understand; the
// version-4 export writes the plan's `Properties` back in that old form.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { ParameterSet } from "../properties/parameter_set";
import { formatNumber, formatVec3, parseVec3 } from "../syntax/attribute_texts";
import { attributeText, nodeItems, type DocumentNode } from "../syntax/document_node";
import { Properties } from "./properties";

const GRID_FALLBACK = 100;
/** The view kinds of the old `visualMode`: 2-D, the planner's own 3-D view, the camera views. */
const VISUAL_MODES: Record<string, string> = { "0": "2d", "1": "3d_quarn", "2": "3d_camera", "3": "3d_camera" };
/** The old `visualMode` of each view kind; the follow view has none. */
const LEGACY_VISUAL_MODES: Record<string, string> = { "2d": "0", "3d_quarn": "1", "3d_trackball": "1", "3d_camera": "2" };
export const LEGACY_PROPERTIES_TYPE = "PlanProperties";

function child(node: DocumentNode, type: string): DocumentNode | undefined {
  return nodeItems(node).find((item) => item._type === type);
}

function numberAttribute(node: DocumentNode, name: string): number {
  const text = attributeText(node, name);
  return text === undefined || text.trim() === "" ? Number.NaN : Number(text);
}

function newMap(): ParameterSet {
  const map = new ParameterSet();
  map.type = "map";
  return map;
}

function gridMap(raster: DocumentNode): ParameterSet {
  const spacing = (name: string) => {
    const value = numberAttribute(raster, name);
    return Number.isFinite(value) ? value : GRID_FALLBACK;
  };
  const map = newMap();
  map.silentSet("dx", "f", spacing("dx"));
  map.silentSet("dy", "f", spacing("dz"));
  map.silentSet("locked", "b", attributeText(raster, "xeqz") === "true" || attributeText(raster, "locked") === "true");
  return map;
}

/** The view record of a `ViewMode` that is not 2-D; none for 2-D. */
function viewMap(viewMode: DocumentNode): ParameterSet | undefined {
  const mode = VISUAL_MODES[attributeText(viewMode, "visualMode") ?? "0"] ?? "2d";
  if (mode === "2d") return undefined;
  const map = newMap();
  map.silentSet("mode", "s", mode);
  const camera = child(viewMode, "Camera");
  if (camera !== undefined) {
    const vector = (name: string, fallback: Vec3) => {
      const text = attributeText(camera, name);
      return text === undefined ? fallback : parseVec3(text, true);
    };
    map.silentSet("camera", "pose", new Pose(vector("pos", new Vec3()), vector("dir", new Vec3(1, 0, 0)), vector("up", new Vec3(0, 0, 1))));
  }
  const rotation = child(viewMode, "RotationInfo");
  const radius = rotation === undefined ? Number.NaN : numberAttribute(rotation, "radius");
  if (rotation !== undefined && radius > 0) {
    const target = parseVec3(attributeText(rotation, "lookat") ?? "", true);
    const angle = numberAttribute(rotation, "yAngle");
    const height = numberAttribute(rotation, "height");
    const lookAt = newMap();
    lookAt.silentSet("target", "v3", target);
    lookAt.silentSet("radius", "f", radius);
    lookAt.silentSet("angle", "f", Number.isFinite(angle) ? (angle * Math.PI) / 180 : 0);
    lookAt.silentSet("height", "f", Number.isFinite(height) ? height - target.z : radius * Math.tan(Math.PI / 6));
    map.silentSet("lookAt", "map", lookAt);
  }
  return map;
}

/** The `Properties` of a legacy `PlanProperties` node, at the plan's conversion scale. */
export function propertiesFromLegacy(node: DocumentNode, scale: number): Properties {
  const properties = new Properties();
  properties.silentSet("scale", "f", scale);
  const raster = child(node, "Raster");
  if (raster !== undefined) properties.silentSet("gridCfg", "map", gridMap(raster));
  const deltas = child(node, "EditorDeltas");
  const radius = deltas === undefined ? Number.NaN : numberAttribute(deltas, "minflexrad");
  if (Number.isFinite(radius)) properties.silentSet("minTrackRadius", "f", radius);
  const viewMode = child(node, "ViewMode");
  const view = viewMode === undefined ? undefined : viewMap(viewMode);
  if (view !== undefined) properties.silentSet("viewCfg", "map", view);
  return properties;
}

/** `ViewMode` of a view record: the old mode number, the camera pose and the orbit (its height absolute again). */
function viewModeNode(view: ParameterSet, mode: string): DocumentNode {
  const node: DocumentNode = { _type: "ViewMode" };
  const visualMode = LEGACY_VISUAL_MODES[mode];
  if (visualMode !== undefined) node["visualMode"] = visualMode;
  const items: DocumentNode[] = [];
  const camera = view.get("camera", "pose");
  if (camera !== undefined) {
    items.push({ _type: "Camera", pos: formatVec3(camera.position, true), dir: formatVec3(camera.direction, true), up: formatVec3(camera.up, true) });
  }
  const lookAt = view.get("lookAt", "map");
  const target = lookAt?.get("target", "v3");
  const radius = lookAt?.get("radius", "f");
  if (lookAt !== undefined && target !== undefined && radius !== undefined) {
    const rotation: DocumentNode = { _type: "RotationInfo", lookat: formatVec3(target, true), radius: formatNumber(radius) };
    const angle = lookAt.get("angle", "f");
    const height = lookAt.get("height", "f");
    if (angle !== undefined) rotation["yAngle"] = formatNumber((angle * 180) / Math.PI);
    if (height !== undefined) rotation["height"] = formatNumber(height + target.z);
    items.push(rotation);
  }
  if (items.length > 0) node._items = items;
  return node;
}

/**
 * The `PlanProperties` node of the version-4 export at the plan's conversion
 * scale: `Scale`, `Raster` when the plan has its own grid, `EditorDeltas`
 * when the smallest radius is set and `ViewMode` when the view record names a mode.
 */
export function legacyPropertiesNode(properties: Properties, scale: number): DocumentNode {
  const items: DocumentNode[] = [{ _type: "Scale", defaultScale: `1:${formatNumber(scale > 0 ? scale : 1)}` }];
  if (properties.get("gridCfg", "map") !== undefined) {
    const dx = properties.configField("gridCfg", "dx", "f");
    const dy = properties.configField("gridCfg", "dy", "f");
    const locked = properties.configField("gridCfg", "locked", "b") ?? false;
    if (dx !== undefined && dy !== undefined) items.push({ _type: "Raster", dx: formatNumber(dx), dz: formatNumber(dy), xeqz: String(locked) });
  }
  const radius = properties.get("minTrackRadius", "f");
  if (radius !== undefined) items.push({ _type: "EditorDeltas", minflexrad: formatNumber(radius) });
  const view = properties.get("viewCfg", "map");
  const mode = view?.get("mode", "s");
  if (view !== undefined && mode !== undefined) items.push(viewModeNode(view, mode));
  return { _type: LEGACY_PROPERTIES_TYPE, _items: items };
}
