// The parts of a station building: per block its front, back and exposed
// end walls with windows and doors, floors, plinth, roof and gables; the
// chimneys and door leaves of the main block, the tower of a town station
// and the platform canopy. The body is their union.
import { Mat4 } from "../../platform/core/mat4";
import type { Point2Like } from "../../platform/core/vec2";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges } from "../builders/box_forms";
import { doorLeaf, gableWall, leafPose, raisedPlane, towerBody, wallFrame, wallWithOpenings, type Opening } from "./building_kit";
import { canopyParts } from "./canopy_builder";
import { bayCentres, DOOR_HEIGHT, DOOR_WIDTH, doorAt, doorBays, doorSide, windowAt, type StationBlock, type StationLayout } from "./station_layout";

/** Walls stand 50 above their block and overlap their neighbours by 50. */
const OVERLAP = 50;
const FLOOR = 200;
const PLINTH_GROWTH = 60;
const LEAF_THICKNESS = 80;
const CHIMNEY_SIZE = 600;
const CHIMNEY_HEIGHT = 1600;
const CHIMNEY_SINK = 400;

/** The hip inset of a block: half the smaller of depth and length for a hip roof, else 0. */
function hipInset(layout: StationLayout, block: StationBlock): number {
  return layout.roof === "hip" ? Math.min(block.depth / 2, block.length / 2) : 0;
}

/** Windows in every bay of every storey from `from` up, along a run of the length shifted by `shift`. */
function windowRows(layout: StationLayout, centres: readonly number[], storeys: number, from = 0, skip?: (storey: number, bay: number) => boolean): Opening[] {
  if (!layout.windows) return [];
  const openings: Opening[] = [];
  for (let i = from; i < storeys; i++) centres.forEach((c, j) => void (skip?.(i, j) ? undefined : openings.push(windowAt(layout, i, c))));
  return openings;
}

/** The block's front and back walls: the door openings and leaves on the main block's front, windows elsewhere. */
function longWalls(layout: StationLayout, block: StationBlock): TriMesh[] {
  const { x0, y0, length, depth, height, storeys } = block;
  const [x1, y1] = [x0 + length, y0 + depth];
  const centres = bayCentres(length, layout.bayWidth);
  const doors = block.main ? new Set(doorBays(layout)) : new Set<number>();
  const front: Opening[] = [...[...doors].map((j) => doorAt(layout, centres[j]!)), ...windowRows(layout, centres, storeys, 0, (i, j) => i === 0 && doors.has(j))];
  const back = windowRows(layout, centres, storeys);
  // A wing's walls run 50 into the main block: at their end for the start wing, at their start for the end wing (the back wall runs the other way).
  const [frontFrom, frontTo] = [block.meets === "start" ? -OVERLAP : 0, length + (block.meets === "end" ? OVERLAP : 0)];
  const [backFrom, backTo] = [block.meets === "end" ? -OVERLAP : 0, length + (block.meets === "start" ? OVERLAP : 0)];
  const h = height + OVERLAP;
  const { wall, glass } = layout.materials;
  const frontFrame = wallFrame({ x: x0, y: y0 }, { x: x1, y: y0 });
  const backFrame = wallFrame({ x: x1, y: y1 }, { x: x0, y: y1 });
  const parts = [
    ...wallWithOpenings(frontFrom, frontTo, h, layout.t, wall, front, glass).map((mesh) => mesh.transformed(frontFrame)),
    ...wallWithOpenings(backFrom, backTo, h, layout.t, wall, back, glass).map((mesh) => mesh.transformed(backFrame)),
  ];
  // The leaves stand shut in their openings, sunk 50 into the plinth when there is one.
  const side = doorSide(layout);
  const sink = layout.plinth > 0 ? OVERLAP : 0;
  const leaf = doorLeaf(DOOR_WIDTH, DOOR_HEIGHT, LEAF_THICKNESS, side, layout.materials.door, OVERLAP, sink);
  for (const j of doors) {
    const hinge = side === "left" ? centres[j]! - DOOR_WIDTH / 2 : centres[j]! + DOOR_WIDTH / 2;
    parts.push(leaf.transformed(frontFrame.multiply(Mat4.translation(0, 0, layout.plinth)).multiply(leafPose(hinge, layout.t, LEAF_THICKNESS, 0, side))));
  }
  return parts;
}

/** The walls at the block's free ends, between its front and back walls; the main block's end windows start above its wings. */
function endWalls(layout: StationLayout, block: StationBlock): TriMesh[] {
  const { x0, y0, length, depth, height, storeys } = block;
  const [x1, y1] = [x0 + length, y0 + depth];
  const t = layout.t;
  const span = depth - 2 * t;
  const centres = bayCentres(span, layout.bayWidth).map((c) => c + t);
  const from = block.main && layout.blocks.length > 1 ? layout.wingStoreys : 0;
  const openings = windowRows(layout, centres, storeys, from);
  const ends: [Point2Like, Point2Like][] = [];
  if (block.startExposed) ends.push([{ x: x0, y: y1 }, { x: x0, y: y0 }]);
  if (block.endExposed) ends.push([{ x: x1, y: y0 }, { x: x1, y: y1 }]);
  // The windows stand symmetrically along the end, so both ends' frames (one from the back, one from the front) take the same list.
  return ends.flatMap(([a, b]) => wallWithOpenings(t - OVERLAP, depth - t + OVERLAP, height + OVERLAP, t, layout.materials.wall, openings, layout.materials.glass).map((mesh) => mesh.transformed(wallFrame(a, b))));
}

/** One floor slab per storey inside the walls: the ground floor on z = 0, the others under their storey. */
function floors(layout: StationLayout, block: StationBlock): TriMesh[] {
  const inset = layout.t - OVERLAP;
  const [x0, x1, y0, y1] = [block.x0 + inset, block.x0 + block.length - inset, block.y0 + inset, block.y0 + block.depth - inset];
  return Array.from({ length: block.storeys }, (_, i) => {
    const z = i === 0 ? 0 : i * layout.s - FLOOR;
    return boxFromRanges(x0, x1, y0, y1, z, z + FLOOR, layout.materials.floor);
  });
}

/** A band p high along each edge of the outline grown by 60, t + 10 deep towards the inside. */
function plinth(layout: StationLayout, block: StationBlock): TriMesh[] {
  const p = layout.plinth;
  if (!(p > 0)) return [];
  const [x0, x1, y0, y1] = [block.x0 - PLINTH_GROWTH, block.x0 + block.length + PLINTH_GROWTH, block.y0 - PLINTH_GROWTH, block.y0 + block.depth + PLINTH_GROWTH];
  const d = layout.t + 10;
  const trim = layout.materials.trim;
  return [boxFromRanges(x0, x1, y0, y0 + d, 0, p, trim), boxFromRanges(x0, x1, y1 - d, y1, 0, p, trim), boxFromRanges(x0, x0 + d, y0, y1, 0, p, trim), boxFromRanges(x1 - d, x1, y0, y1, 0, p, trim)];
}

/** A roof plane through the corners at their heights, raised by the roof thickness; points that coincide are taken once. */
function roofPlane(layout: StationLayout, corners: readonly [number, number, number][]): TriMesh {
  const kept = corners.filter((c, i) => {
    const next = corners[(i + 1) % corners.length]!;
    return Math.hypot(c[0] - next[0], c[1] - next[1]) > 1e-6;
  });
  return raisedPlane(
    kept.map(([x, y]) => ({ x, y })),
    kept.map(([, , z]) => z),
    layout.roofThickness,
    layout.materials.roof,
  );
}

/** The roof over the block grown by the overhang: a flat slab, two planes with gables at the free ends, or two planes and two hips. */
function roof(layout: StationLayout, block: StationBlock): TriMesh[] {
  const { x0, y0, length, depth, height: H } = block;
  const o = layout.overhang;
  const [x1, y1] = [x0 + length, y0 + depth];
  const [gx0, gx1, gy0, gy1] = [x0 - o, x1 + o, y0 - o, y1 + o];
  if (layout.roof === "flat") return [boxFromRanges(gx0, gx1, gy0, gy1, H - OVERLAP, H - OVERLAP + layout.roofThickness, layout.materials.roof)];
  const R = layout.R;
  const ze = H - OVERLAP - (R / (depth / 2)) * o;
  const zr = H + R - OVERLAP;
  const ym = y0 + depth / 2;
  const h = hipInset(layout, block);
  const [rx0, rx1] = layout.roof === "hip" ? [x0 + h, x1 - h] : [gx0, gx1];
  const parts = [
    roofPlane(layout, [[gx0, gy0, ze], [gx1, gy0, ze], [rx1, ym, zr], [rx0, ym, zr]]),
    roofPlane(layout, [[gx1, gy1, ze], [gx0, gy1, ze], [rx0, ym, zr], [rx1, ym, zr]]),
  ];
  if (layout.roof === "hip") {
    parts.push(roofPlane(layout, [[gx0, gy1, ze], [gx0, gy0, ze], [rx0, ym, zr]]), roofPlane(layout, [[gx1, gy0, ze], [gx1, gy1, ze], [rx1, ym, zr]]));
    return parts;
  }
  const t = layout.t;
  const wall = layout.materials.wall;
  if (block.startExposed) parts.push(gableWall({ x: x0, y: y1 }, { x: x0, y: y0 }, { x: x0, y: ym }, H, H + R, t, wall));
  if (block.endExposed) parts.push(gableWall({ x: x1, y: y0 }, { x: x1, y: y1 }, { x: x1, y: ym }, H, H + R, t, wall));
  return parts;
}

/** The main block's chimneys along its ridge, none under a flat roof. */
export function chimneys(layout: StationLayout): TriMesh[] {
  if (layout.roof === "flat") return [];
  const main = layout.blocks[0]!;
  const h = hipInset(layout, main);
  const z = layout.n * layout.s + layout.R - CHIMNEY_SINK;
  const half = CHIMNEY_SIZE / 2;
  return Array.from({ length: layout.chimneys }, (_, i) => {
    const x = main.x0 + h + ((layout.L - 2 * h) * (i + 1)) / (layout.chimneys + 1);
    return boxFromRanges(x - half, x + half, layout.D / 2 - half, layout.D / 2 + half, z, z + CHIMNEY_HEIGHT, layout.materials.wall);
  });
}

function towerParts(layout: StationLayout): TriMesh[] {
  const tower = layout.tower;
  if (tower === undefined) return [];
  const T = tower.size;
  const { wall, trim, roof: roofMaterial, glass } = layout.materials;
  return towerBody({
    x0: -T / 2,
    y0: layout.D - T,
    sx: T,
    sy: T,
    height: tower.height,
    roof: "pyramid",
    overhang: tower.overhang,
    roofHeight: Math.max(1, 0.9 * T),
    stringCourse: 200,
    wallThickness: 0,
    dialRadius: tower.clocks ? Math.min(700, 0.35 * T) : 0,
    materials: { wall, trim, roof: roofMaterial, dial: glass },
  });
}

/** The canopy along the platform face: a lean-to from y = -depth to 50 into the front wall, on one row of pillars. */
function canopy(layout: StationLayout): TriMesh[] {
  if (layout.canopy === undefined) return [];
  const { depth: c, height: h } = layout.canopy;
  return canopyParts({
    length: layout.L,
    width: c + OVERLAP,
    y0: (OVERLAP - c) / 2,
    base: 0,
    eaves: h - 0.25 * c,
    rise: 0.25 * c,
    roof: "mono",
    rows: "front",
    pillarRadius: 90,
    pillarSpacing: 5000,
    roofThickness: layout.roofThickness / 2,
    overhang: 0,
    fascia: [],
    fasciaDepth: 0,
    roofMaterial: layout.materials.roof,
    pillarMaterial: layout.materials.canopy,
    fasciaMaterial: layout.materials.canopy,
  });
}

export function stationParts(layout: StationLayout): TriMesh[] {
  const parts = layout.blocks.flatMap((block) => [...longWalls(layout, block), ...endWalls(layout, block), ...floors(layout, block), ...plinth(layout, block), ...roof(layout, block)]);
  return [...parts, ...chimneys(layout), ...towerParts(layout), ...canopy(layout)];
}
