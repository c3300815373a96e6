// `ParamWindows`: a window cut into a wall. A frame with a sill and drip in
// front of it; sashes of profile p around their panes at the inside face
// (or, fixed, the pane straight in the frame), glazing bars across a pane's
// middle, a window handle on the inner face. Sliding windows run two sashes
// in two tracks; the other mechanisms have one sash, or two side by side for
// a double casement.
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { lyingCylinder, sphere } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import { MID_GREY } from "./plan_outlines";
import { OPENING_DECLARATIONS, revealDepths, frameParts, isDouble, mechanismOf, openingType, type FrameSize, type Hinge, type Leaf, type Mechanism } from "./opening";

export const WINDOWS_TYPE = "ParamWindows";
/** Sashes keep this clearance to the frame and to each other, so that no two bodies touch. */
export const SASH_CLEARANCE = 1;
const HANDLE_SEGMENTS = 12;

export const WINDOWS_DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("openingMechanism", "Opening mechanism", ["none", "swing_z", "tilt_turn", "swing_x", "slide_x", "slide_z"], "swing_z"),
  OPENING_DECLARATIONS.leafCount,
  OPENING_DECLARATIONS.hingeSide,
  declare.choice("hingeEdge", "Hinge edge", ["top", "bottom"], "bottom"),
  OPENING_DECLARATIONS.handleType,
  OPENING_DECLARATIONS.openAmount,
  declare.scalar("tiltAmount", "Tilt amount", 0, { min: 0, max: 1, role: "percent" }),
  declare.bool("addGlazingBarVertical", "Vertical glazing bar", false),
  declare.bool("addGlazingBarHorizontal", "Horizontal glazing bar", false),
  declare.material("frameMaterial", "Frame material", "aluminium"),
  declare.material("glassMaterial", "Glass material", "glass_clear"),
  declare.material("handleMaterial", "Handle material", "plastic_black"),
  declare.length("sizeX", "Width", 1200, { min: 100, max: 15000 }),
  declare.length("sizeZ", "Height", 1200, { min: 100, max: 15000 }),
  declare.length("thickness", "Depth", 120, { min: 20, max: 1000 }),
  OPENING_DECLARATIONS.frameWidth,
  declare.length("sashProfile", "Sash profile", 40, { min: 5, max: 150, details: true }),
  declare.length("sashThickness", "Sash thickness", 68, { min: 20, max: 200, details: true }),
  declare.length("glassThickness", "Glass thickness", 8, { min: 3, max: 50, details: true }),
  ...revealDepths(400),
  OPENING_DECLARATIONS.revealMaterialInside,
  OPENING_DECLARATIONS.revealMaterialOutside,
  OPENING_DECLARATIONS.installationMode,
];

/** The sill (sizeX + 2c) x e x s under the frame's front, reaching under the frame, and the drip under its front edge. */
function sillAndDrip(view: ParameterView, size: FrameSize): TriMesh[] {
  const f = size.frame;
  const c = Math.max(1, 0.45 * f);
  const e = Math.max(1, Math.min(0.55 * size.thickness, 1.8 * f));
  const s = Math.max(1, Math.min(0.35 * f, size.sizeZ / 24));
  const material = view.material("frameMaterial");
  // The sill runs on under the frame to the middle of its depth: the two share a face, never only an edge.
  const sill = boxFromRanges(-c, size.sizeX + c, -e, size.thickness / 2, -s, 0, material);
  const drip = boxFromRanges(-1.25 * c, size.sizeX + 1.25 * c, -e, -0.65 * e, -1.7 * s, -s, material);
  return [sill, drip];
}

interface SashBox {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
  z0: number;
  z1: number;
  hinge: Hinge;
  moving: boolean;
}

/** The sashes of the mechanism inside the clear opening, each with its depth range. */
export function sashBoxes(view: ParameterView, size: FrameSize): SashBox[] {
  const mechanism = mechanismOf(view);
  const depth = Math.min(Math.max(1, view.boundedFloat("sashThickness")), size.thickness);
  const y0 = size.thickness - depth;
  const x0 = size.frame + SASH_CLEARANCE;
  const x1 = size.sizeX - size.frame - SASH_CLEARANCE;
  const z0 = size.frame + SASH_CLEARANCE;
  const z1 = size.sizeZ - size.frame - SASH_CLEARANCE;
  const hinge = view.choice("hingeSide") as Hinge;
  const double = isDouble(view, mechanism);
  if (mechanism === "swing_z" && double) {
    const middle = size.frame + Math.floor(size.clearWidth / 2);
    return [
      { x0, x1: middle - SASH_CLEARANCE / 2, y0, y1: size.thickness, z0, z1, hinge: "left", moving: true },
      { x0: middle + SASH_CLEARANCE / 2, x1, y0, y1: size.thickness, z0, z1, hinge: "right", moving: true },
    ];
  }
  if (mechanism === "slide_x") {
    // Two tracks: the right sash in the outer half of the depth, the left one in the inner half; they overlap by a profile.
    const overlap = sashProfile(view, size.clearWidth / 2, size);
    const middle = size.frame + size.clearWidth / 2;
    const track = y0 + depth / 2;
    return [
      { x0, x1: middle + overlap / 2, y0: track + SASH_CLEARANCE / 2, y1: size.thickness, z0, z1, hinge: "left", moving: double || hinge === "left" },
      { x0: middle - overlap / 2, x1, y0, y1: track - SASH_CLEARANCE / 2, z0, z1, hinge: "right", moving: double || hinge === "right" },
    ];
  }
  return [{ x0, x1, y0, y1: size.thickness, z0, z1, hinge, moving: mechanism !== "none" }];
}

/** The sash profile p = min(sashProfile, sash width/3, clear height/3). */
function sashProfile(view: ParameterView, sashWidth: number, size: FrameSize): number {
  return Math.max(0.5, Math.min(view.boundedFloat("sashProfile"), sashWidth / 3, size.clearHeight / 3));
}

/** A rectangle ring in the x-z plane at y0, `depth` deep along y. */
function ring(x0: number, x1: number, z0: number, z1: number, inset: number, y0: number, depth: number, material: Parameters<typeof prism>[4]): TriMesh {
  const at = (x: number, z: number) => new Vec3(x, y0, z);
  const outer = [at(x0, z0), at(x1, z0), at(x1, z1), at(x0, z1)];
  const hole = [at(x0 + inset, z0 + inset), at(x1 - inset, z0 + inset), at(x1 - inset, z1 - inset), at(x0 + inset, z1 - inset)];
  return prism(outer, [hole], depth, new Vec3(0, 1, 0), material);
}

/** A pane in its opening (reaching `grip` into the surround) with the chosen glazing bars across its middle, `barDepth` deep. */
function paneWithBars(view: ParameterView, box: { x0: number; x1: number; z0: number; z1: number }, yMid: number, grip: number, barDepth: number): TriMesh[] {
  const glass = Math.max(1, view.boundedFloat("glassThickness"));
  const parts = [boxFromRanges(box.x0 - grip, box.x1 + grip, yMid - glass / 2, yMid + glass / 2, box.z0 - grip, box.z1 + grip, view.material("glassMaterial"))];
  const width = box.x1 - box.x0;
  const height = box.z1 - box.z0;
  const bar = Math.max(1, Math.min(view.boundedFloat("frameWidth") / 2, width / 5, height / 5));
  const frame = view.material("frameMaterial");
  const y0 = yMid - barDepth / 2;
  const y1 = yMid + barDepth / 2;
  const cx = (box.x0 + box.x1) / 2;
  const cz = (box.z0 + box.z1) / 2;
  if (view.bool("addGlazingBarVertical")) parts.push(boxFromRanges(cx - bar / 2, cx + bar / 2, y0, y1, box.z0 - grip, box.z1 + grip, frame));
  if (view.bool("addGlazingBarHorizontal")) parts.push(boxFromRanges(box.x0 - grip, box.x1 + grip, y0, y1, cz - bar / 2, cz + bar / 2, frame));
  return parts;
}

/** Where the handle sits on the sash: near the free edge, at a rail's middle for hung and lifting sashes. */
function handlePlace(mechanism: Mechanism, sash: SashBox, profile: number, hingeEdge: string, clearHeight: number): { x: number; z: number; vertical: boolean } {
  const free = sash.hinge === "left" ? sash.x1 - profile / 2 : sash.x0 + profile / 2;
  const middle = (sash.x0 + sash.x1) / 2;
  switch (mechanism) {
    case "swing_x":
      return { x: middle, z: hingeEdge === "top" ? sash.z0 + profile / 2 : sash.z1 - profile / 2, vertical: false };
    case "slide_z":
      return { x: middle, z: sash.z0 + profile / 2, vertical: false };
    case "slide_x":
      // Near the free edge on the side away from the way it slides.
      return { x: sash.hinge === "left" ? sash.x1 - profile / 2 : sash.x0 + profile / 2, z: sash.z0 + 0.55 * clearHeight, vertical: true };
    default:
      return { x: free, z: sash.z0 + 0.55 * clearHeight, vertical: true };
  }
}

/** The window handle on the inner face: a base plate, with a ball or a bar hanging from it. */
function windowHandle(view: ParameterView, sash: SashBox, profile: number, size: FrameSize): TriMesh[] {
  const type = view.choice("handleType");
  if (type === "none") return [];
  const mechanism = mechanismOf(view);
  const place = handlePlace(mechanism, sash, profile, view.declaration("hingeEdge") === undefined ? "bottom" : view.choice("hingeEdge"), size.clearHeight);
  const material = view.material("handleMaterial");
  const w = Math.min(Math.max(0.35 * profile, 3), 18);
  const plate = Math.max(1.8 * w, 8);
  const face = sash.y1;
  const parts = [boxFromRanges(place.x - plate / 2, place.x + plate / 2, face - 1, face + w / 2, place.z - plate, place.z + plate, material)];
  if (type === "knob") {
    parts.push(sphere(w, 6, 12, material).transformed(Mat4.translation(place.x, face + w * 1.2, place.z)));
  } else {
    const length = Math.min(Math.max(0.18 * size.clearHeight, 18), 110);
    parts.push(lyingCylinder(w / 3, w, HANDLE_SEGMENTS, { x: place.x, y: face, z: place.z }, material));
    const y0 = face + w * 0.7;
    const y1 = face + w * 1.3;
    if (place.vertical) parts.push(boxFromRanges(place.x - w / 4, place.x + w / 4, y0, y1, place.z - length, place.z + w / 4, material));
    else parts.push(boxFromRanges(place.x - length / 2, place.x + length / 2, y0, y1, place.z - w / 4, place.z + w / 4, material));
  }
  return parts;
}

function leaves(view: ParameterView, size: FrameSize): Leaf[] {
  const mechanism = mechanismOf(view);
  if (mechanism === "none") return [];
  const frame = view.material("frameMaterial");
  return sashBoxes(view, size).map((sash) => {
    const depth = sash.y1 - sash.y0;
    const profile = sashProfile(view, sash.x1 - sash.x0, size);
    const pane = { x0: sash.x0 + profile, x1: sash.x1 - profile, z0: sash.z0 + profile, z1: sash.z1 - profile };
    const grip = Math.min(profile / 2, 5);
    const meshes = [ring(sash.x0, sash.x1, sash.z0, sash.z1, profile, sash.y0, depth, frame), ...paneWithBars(view, pane, (sash.y0 + sash.y1) / 2, grip, 0.6 * depth)];
    if (sash.moving) meshes.push(...windowHandle(view, sash, profile, size));
    return { meshes, x0: sash.x0, x1: sash.x1, yFront: sash.y0, yBack: sash.y1, z0: sash.z0, z1: sash.z1, hinge: sash.hinge, moving: sash.moving, travel: sash.x1 - sash.x0 - profile };
  });
}

/** The frame, sill and drip, and for a fixed window its pane straight in the frame. */
function fixedParts(view: ParameterView, size: FrameSize): TriMesh[] {
  const parts = [...frameParts(size, view.material("frameMaterial")), ...sillAndDrip(view, size)];
  if (mechanismOf(view) === "none" && size.clearWidth > 0 && size.clearHeight > 0) {
    const glass = Math.max(1, view.boundedFloat("glassThickness"));
    const opening = { x0: size.frame, x1: size.sizeX - size.frame, z0: size.frame, z1: size.sizeZ - size.frame };
    parts.push(...paneWithBars(view, opening, size.thickness / 2, Math.min(size.frame / 2, 5), Math.min(size.thickness, Math.max(3 * glass, 0.4 * size.thickness))));
  }
  return parts;
}

function isParameterShown(name: string, view: ParameterView): boolean {
  if (name === "sashProfile" || name === "sashThickness") return mechanismOf(view) !== "none";
  return true;
}

export const WINDOWS = openingType({
  typeName: WINDOWS_TYPE,
  kind: { id: "window", label: "Window" },
  declarations: WINDOWS_DECLARATIONS,
  linkId: "window-center",
  fixedParts,
  leaves,
  isParameterShown,
  leafColor: MID_GREY,
  bandShare: [0.42, 0.58],
});
