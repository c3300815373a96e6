// `ParamDoors`: a door cut into a wall. One leaf, or two of equal width for
// the double swinging and sliding doors, flush with the inside face of its
// frame; a leaf is a plain slab, carries raised panels, has a glazed opening
// or a round porthole (both built as a slab with a hole, so no subtraction
// runs), or shows a picture panel; lever, knob or pull handles on both faces
// (one handle on the inside of a sliding leaf).
import { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { prism } from "../builders/prism";
import { lyingCylinder, sphere } from "../builders/revolved_solids";
import { declare, type ParameterDeclaration } from "../framework/parameter_declaration";
import type { ParameterView } from "../framework/parameter_view";
import { DARK_GREY } from "./plan_outlines";
import { OPENING_DECLARATIONS, revealDepths, frameParts, isDouble, mechanismOf, openingType, type FrameSize, type Hinge, type Leaf } from "./opening";

export const DOORS_TYPE = "ParamDoors";
const PORTHOLE_SEGMENTS = 32;
/** A porthole keeps this much leaf around it. */
const PORTHOLE_MARGIN = 20;
/** Raised panels stand this far off the leaf and keep this margin from its edges and each other. */
const PANEL_RAISE = 8;
const PANEL_MARGIN = 120;
const ROSE_RADIUS = 28;
const ROSE_DEPTH = 10;
const HANDLE_SEGMENTS = 16;
const PICTURE_LOOK = { r: 1, g: 1, b: 1, a: 1 };

const MECHANISMS = ["none", "swing_z", "slide_x"];

export const DOORS_DECLARATIONS: readonly ParameterDeclaration[] = [
  declare.choice("openingMechanism", "Opening mechanism", MECHANISMS, "swing_z"),
  OPENING_DECLARATIONS.leafCount,
  OPENING_DECLARATIONS.hingeSide,
  OPENING_DECLARATIONS.handleType,
  OPENING_DECLARATIONS.openAmount,
  declare.bool("slidesIntoWall", "Slides into the wall", false),
  declare.choice("decoration", "Decoration", ["none", "panels", "glass", "porthole", "image"], "none"),
  declare.int("panelCount", "Panel count", 2, { min: 1, max: 5 }),
  declare.length("decorationWidth", "Decoration width", 400, { min: 50, max: 3000 }),
  declare.length("decorationHeight", "Decoration height", 900, { min: 50, max: 4000 }),
  declare.length("decorationDiameter", "Porthole diameter", 350, { min: 50, max: 1500 }),
  declare.length("decorationCenterHeight", "Centre height", 1500, { min: 100, max: 4000 }),
  declare.material("decorationMaterial", "Decoration material", "glass_clear"),
  { name: "decorationTexture", type: "texture", label: "Picture", defaultValue: "" },
  declare.choice("decorationSide", "Picture side", ["outside", "inside", "both"], "outside"),
  declare.material("frameMaterial", "Frame material", "aluminium"),
  declare.material("leafMaterial", "Leaf material", "oak"),
  declare.material("handleMaterial", "Handle material", "brass"),
  declare.length("sizeX", "Width", 900, { min: 300, max: 5000 }),
  declare.length("sizeZ", "Height", 2100, { min: 500, max: 6000 }),
  declare.length("thickness", "Depth", 120, { min: 40, max: 1000 }),
  OPENING_DECLARATIONS.frameWidth,
  declare.length("leafThickness", "Leaf thickness", 40, { min: 20, max: 120, details: true }),
  declare.length("leafGap", "Leaf gap", 3, { min: 1, max: 20, details: true }),
  declare.length("handleHeight", "Handle height", 1050, { min: 600, max: 1500, details: true }),
  declare.length("handleBackset", "Handle backset", 60, { min: 30, max: 100, details: true }),
  ...revealDepths(500),
  OPENING_DECLARATIONS.revealMaterialInside,
  OPENING_DECLARATIONS.revealMaterialOutside,
  OPENING_DECLARATIONS.installationMode,
];

/** Where a leaf stands before its decoration and handles. */
interface LeafBox {
  x0: number;
  x1: number;
  y0: number;
  y1: number;
  z0: number;
  z1: number;
  hinge: Hinge;
}

/** The leaf boxes: one of the clear width less two gaps, or two of floor((clear - 3g)/2), g apart. */
export function doorLeafBoxes(view: ParameterView, size: FrameSize): LeafBox[] {
  const gap = Math.max(1, view.boundedFloat("leafGap"));
  const t = Math.min(Math.max(1, view.boundedFloat("leafThickness")), size.thickness);
  const y0 = size.thickness - t;
  const z0 = size.frame + gap;
  const z1 = z0 + Math.max(1, size.clearHeight - 2 * gap);
  const x0 = size.frame + gap;
  if (isDouble(view, mechanismOf(view))) {
    const width = Math.max(1, Math.floor((size.clearWidth - 3 * gap) / 2));
    return [
      { x0, x1: x0 + width, y0, y1: size.thickness, z0, z1, hinge: "left" },
      { x0: x0 + width + gap, x1: x0 + 2 * width + gap, y0, y1: size.thickness, z0, z1, hinge: "right" },
    ];
  }
  const hinge = view.choice("hingeSide") as Hinge;
  return [{ x0, x1: x0 + Math.max(1, size.clearWidth - 2 * gap), y0, y1: size.thickness, z0, z1, hinge }];
}

/** The x of a point `inset` in from the leaf's free edge (the edge away from the hinge). */
function fromFreeEdge(leaf: LeafBox, inset: number): number {
  return leaf.hinge === "left" ? leaf.x1 - inset : leaf.x0 + inset;
}

/** An outline in the leaf's outside face (y = leaf.y0) from x, z pairs. */
function inFace(leaf: LeafBox, points: readonly [number, number][]): Vec3[] {
  return points.map(([x, z]) => new Vec3(x, leaf.y0, z));
}

function circlePoints(cx: number, cz: number, radius: number): [number, number][] {
  return Array.from({ length: PORTHOLE_SEGMENTS }, (_, i) => {
    const a = (2 * Math.PI * i) / PORTHOLE_SEGMENTS;
    return [cx + radius * Math.cos(a), cz + radius * Math.sin(a)];
  });
}

/** The porthole radius: the diameter's half, kept 20 inside the leaf; not positive = no porthole. */
export function portholeRadius(view: ParameterView, leaf: LeafBox): number {
  return Math.min(view.boundedFloat("decorationDiameter") / 2, (leaf.x1 - leaf.x0) / 2 - PORTHOLE_MARGIN, (leaf.z1 - leaf.z0) / 2 - PORTHOLE_MARGIN);
}

/** The glazed opening, centred at the centre height above the leaf bottom and kept inside the leaf. */
function glassOpening(view: ParameterView, leaf: LeafBox): { x0: number; x1: number; z0: number; z1: number } | undefined {
  const margin = PANEL_MARGIN / 2;
  const width = Math.min(view.boundedFloat("decorationWidth"), leaf.x1 - leaf.x0 - 2 * margin);
  const height = Math.min(view.boundedFloat("decorationHeight"), leaf.z1 - leaf.z0 - 2 * margin);
  if (!(width > 0) || !(height > 0)) return undefined;
  const centre = Math.min(Math.max(leaf.z0 + view.boundedFloat("decorationCenterHeight"), leaf.z0 + margin + height / 2), leaf.z1 - margin - height / 2);
  const cx = (leaf.x0 + leaf.x1) / 2;
  return { x0: cx - width / 2, x1: cx + width / 2, z0: centre - height / 2, z1: centre + height / 2 };
}

/** The slab with its decoration, in the leaf material (panes in the decoration material). */
function leafBody(view: ParameterView, leaf: LeafBox): TriMesh[] {
  const material = view.material("leafMaterial");
  const t = leaf.y1 - leaf.y0;
  const outline = inFace(leaf, [
    [leaf.x0, leaf.z0],
    [leaf.x1, leaf.z0],
    [leaf.x1, leaf.z1],
    [leaf.x0, leaf.z1],
  ]);
  const slab = (holes: Vec3[][]) => prism(outline, holes, t, new Vec3(0, 1, 0), material);
  const pane = Math.max(2, 0.15 * t);
  const paneY = (leaf.y0 + leaf.y1) / 2;
  switch (view.choice("decoration")) {
    case "glass": {
      const hole = glassOpening(view, leaf);
      if (hole === undefined) break;
      const glass = view.material("decorationMaterial");
      // The pane reaches 1 into the slab around the hole, so the two unite.
      return [
        slab([inFace(leaf, [[hole.x0, hole.z0], [hole.x1, hole.z0], [hole.x1, hole.z1], [hole.x0, hole.z1]])]),
        boxFromRanges(hole.x0 - 1, hole.x1 + 1, paneY - pane / 2, paneY + pane / 2, hole.z0 - 1, hole.z1 + 1, glass),
      ];
    }
    case "porthole": {
      const radius = portholeRadius(view, leaf);
      if (!(radius > 0)) break;
      const cx = (leaf.x0 + leaf.x1) / 2;
      const cz = Math.min(Math.max(leaf.z0 + view.boundedFloat("decorationCenterHeight"), leaf.z0 + radius + PORTHOLE_MARGIN), leaf.z1 - radius - PORTHOLE_MARGIN);
      const disc = lyingCylinder(radius + 1, pane, PORTHOLE_SEGMENTS, { x: cx, y: paneY - pane / 2, z: cz }, view.material("decorationMaterial"));
      return [slab([inFace(leaf, circlePoints(cx, cz, radius))]), disc];
    }
    case "panels":
      return [slab([]), ...raisedPanels(view, leaf, material)];
    case "image":
      return [slab([]), ...picturePanels(view, leaf)];
    default:
      break;
  }
  return [slab([])];
}

/** panelCount raised panels stacked up the leaf on both faces, reaching 1 into the slab. */
function raisedPanels(view: ParameterView, leaf: LeafBox, material: Material): TriMesh[] {
  const count = Math.max(1, view.boundedInt("panelCount"));
  const margin = Math.min(PANEL_MARGIN, (leaf.x1 - leaf.x0) / 6, (leaf.z1 - leaf.z0) / (3 * count + 1));
  const height = (leaf.z1 - leaf.z0 - margin * (count + 1)) / count;
  if (!(height > 0) || !(leaf.x1 - leaf.x0 - 2 * margin > 0)) return [];
  const panels: TriMesh[] = [];
  for (let i = 0; i < count; i++) {
    const z0 = leaf.z0 + margin + i * (height + margin);
    for (const [y0, y1] of [
      [leaf.y0 - PANEL_RAISE, leaf.y0 + 1],
      [leaf.y1 - 1, leaf.y1 + PANEL_RAISE],
    ] as const) {
      panels.push(boxFromRanges(leaf.x0 + margin, leaf.x1 - margin, y0, y1, z0, z0 + height, material));
    }
  }
  return panels;
}

/** The picture panel (1 thick, white, the picture's texture) on the chosen faces; none without a picture. */
function picturePanels(view: ParameterView, leaf: LeafBox): TriMesh[] {
  const texture = view.texture("decorationTexture");
  const hole = glassOpening(view, leaf);
  if (texture === "" || hole === undefined) return [];
  const look = new Material(PICTURE_LOOK, texture, 0, 0.9);
  const side = view.choice("decorationSide");
  const panels: TriMesh[] = [];
  if (side !== "inside") panels.push(boxFromRanges(hole.x0, hole.x1, leaf.y0 - 0.5, leaf.y0 + 0.5, hole.z0, hole.z1, look));
  if (side !== "outside") panels.push(boxFromRanges(hole.x0, hole.x1, leaf.y1 - 0.5, leaf.y1 + 0.5, hole.z0, hole.z1, look));
  return panels;
}

/** One handle on the face at y (pointing away from the leaf by `out` = ±1), at x, z. */
function handleAt(view: ParameterView, leaf: LeafBox, x: number, z: number, y: number, out: 1 | -1): TriMesh[] {
  const material = view.material("handleMaterial");
  const t = leaf.y1 - leaf.y0;
  // A piece from the face (1 into the leaf) out to `depth`.
  const along = (radius: number, depth: number, cx: number, cz: number) => {
    const start = out > 0 ? y - 1 : y - depth;
    return lyingCylinder(radius, depth + 1, HANDLE_SEGMENTS, { x: cx, y: start, z: cz }, material);
  };
  const rose = along(ROSE_RADIUS, ROSE_DEPTH, x, z);
  const towardsHinge = leaf.hinge === "left" ? -1 : 1;
  switch (view.choice("handleType")) {
    case "lever": {
      const length = Math.max(30, 2.8 * t);
      const neck = along(9, 55, x, z);
      const barY = y + out * 55;
      const bar = boxFromRanges(Math.min(x, x + towardsHinge * length), Math.max(x, x + towardsHinge * length), Math.min(barY, barY - out * 18), Math.max(barY, barY - out * 18), z - 9, z + 9, material);
      return [rose, neck, bar];
    }
    case "knob": {
      const neck = along(9, 45, x, z);
      const ball = sphere(26, 8, 16, material).transformed(Mat4.translation(x, y + out * 60, z));
      return [rose, neck, ball];
    }
    case "pull": {
      const length = Math.max(150, 6 * t);
      const top = Math.min(z + length / 2, leaf.z1 - 10);
      const bottom = Math.max(top - length, leaf.z0 + 10);
      const standoffs = [bottom + 20, top - 20].map((at) => along(8, 60, x, at));
      const barY = y + out * 60;
      const bar = boxFromRanges(x - 11, x + 11, Math.min(barY, barY + out * 22), Math.max(barY, barY + out * 22), bottom, top, material);
      return [...standoffs, bar];
    }
    default:
      return [];
  }
}

/** The handles: at the handle height, backset from the free edge, on both faces; a sliding leaf's one inside at 15 % of its width. */
function handles(view: ParameterView, leaf: LeafBox): TriMesh[] {
  if (view.choice("handleType") === "none") return [];
  const z = Math.min(leaf.z0 + view.boundedFloat("handleHeight"), leaf.z1 - 1);
  if (mechanismOf(view) === "slide_x") return handleAt(view, leaf, fromFreeEdge(leaf, 0.15 * (leaf.x1 - leaf.x0)), z, leaf.y1, 1);
  const x = fromFreeEdge(leaf, Math.min(view.boundedFloat("handleBackset"), (leaf.x1 - leaf.x0) / 2));
  return [...handleAt(view, leaf, x, z, leaf.y0, -1), ...handleAt(view, leaf, x, z, leaf.y1, 1)];
}

/** The sliding travel: the leaf width (and the frame width more into the wall), with a handle no farther than the handle is from the frame. */
function slidingTravel(view: ParameterView, leaf: LeafBox, size: FrameSize): number {
  const width = leaf.x1 - leaf.x0;
  let travel = width + (view.bool("slidesIntoWall") ? Math.max(10, size.frame) : 0);
  if (view.choice("handleType") !== "none") {
    const handle = fromFreeEdge(leaf, 0.15 * width);
    travel = Math.min(travel, leaf.hinge === "left" ? handle - size.frame : size.sizeX - size.frame - handle);
  }
  return Math.max(0, travel);
}

function leaves(view: ParameterView, size: FrameSize): Leaf[] {
  const mechanism = mechanismOf(view);
  return doorLeafBoxes(view, size).map((box) => ({
    meshes: [...leafBody(view, box), ...(mechanism === "none" ? [] : handles(view, box))],
    x0: box.x0,
    x1: box.x1,
    yFront: box.y0,
    yBack: box.y1,
    z0: box.z0,
    z1: box.z1,
    hinge: box.hinge,
    moving: mechanism !== "none",
    travel: mechanism === "slide_x" ? slidingTravel(view, box, size) : 0,
  }));
}

function isParameterShown(name: string, view: ParameterView): boolean {
  const decoration = view.choice("decoration");
  const handle = view.choice("handleType") !== "none" && mechanismOf(view) !== "none";
  switch (name) {
    case "handleHeight":
      return handle;
    case "handleBackset":
      return handle && mechanismOf(view) !== "slide_x";
    case "slidesIntoWall":
      return mechanismOf(view) === "slide_x";
    case "panelCount":
      return decoration === "panels";
    case "decorationWidth":
    case "decorationHeight":
      return decoration === "glass" || decoration === "image";
    case "decorationDiameter":
      return decoration === "porthole";
    case "decorationCenterHeight":
      return decoration !== "none" && decoration !== "panels";
    case "decorationMaterial":
      return decoration === "glass" || decoration === "porthole";
    case "decorationTexture":
    case "decorationSide":
      return decoration === "image";
    default:
      return true;
  }
}

export const DOORS = openingType({
  typeName: DOORS_TYPE,
  kind: { id: "door", label: "Door" },
  declarations: DOORS_DECLARATIONS,
  linkId: "door-center",
  fixedParts: (view, size) => frameParts(size, view.material("frameMaterial")),
  leaves,
  isParameterShown,
  leafColor: DARK_GREY,
  bandShare: [0.4, 0.6],
});
