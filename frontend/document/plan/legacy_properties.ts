// The plan settings of plans of version 4 and earlier: their `PlanProperties`
// (scale, grid, smallest flexible-track radius, view mode with camera and
// orbit) become the plan's `Properties`, so that such a plan opens at its
// scale and is saved in the form that current readers understand.
import { Pose } from "../../platform/core/pose";
import { Vec3 } from "../../platform/core/vec3";
import { ParameterSet } from "../properties/parameter_set";
import { parseVec3 } from "../syntax/attribute_texts";
import { attributeText, nodeItems, type DocumentNode } from "../syntax/document_node";
import { Properties } from "./properties";

const GRID_FALLBACK = 100;
/** The view kinds of the old `visualMode`: 2-D, the planner's own 3-D view, the camera views. */
const VISUAL_MODES: Record<string, string> = { "0": "2d", "1": "3d_quarn", "2": "3d_camera", "3": "3d_camera" };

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
