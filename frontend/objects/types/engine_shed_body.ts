// The fixed body of an engine shed: gate walls with their lintels, back and
// side walls with windows, floors, roofs (gable, single slope or flat) with
// their gable walls, smoke stacks or ridge lanterns, and for a roundhouse the
// columns on its radial lines and the end walls. The gate leaves move and
// are built apart (engine_shed_gates).
import { Mat4 } from "../../platform/core/mat4";
import type { Point2Like, Vec2 } from "../../platform/core/vec2";
import type { Material } from "../../render/materials/material";
import type { TriMesh } from "../../render/mesh/tri_mesh";
import { boxFromRanges, centredBox } from "../builders/box_forms";
import { extrude } from "../builders/prism";
import { cylinder } from "../builders/revolved_solids";
import { evenlySpacedWindows, gableWall, raisedPlane, trapezoidWall, wallFrame, wallWithOpenings, type Opening } from "./building_kit";
import { closesTurn, halfWidth, polar, radialAngle, type ShedLayout } from "./engine_shed_layout";

/** Roof planes and slabs lie 50 below the wall tops, so that they meet the walls. */
const ROOF_DROP = 50;
const LINTEL_HEIGHT = 300;
/** Lintels stand 60 proud of the gate wall's face and 150 beyond each side of the gate. */
const LINTEL_PROUD = 60;
const LINTEL_SIDE = 150;
const FLOOR_THICKNESS = 100;
/** Floors stand on z = 0, their underside level with the foot of the walls. */
const FLOOR_TOP = FLOOR_THICKNESS;
const STACK = { width: 600, height: 1800, sink: 300 };
const SIDE_WINDOW_PITCH = 4000;
const COLUMN_SEGMENTS = 8;
const LANTERN = { width: 1400, glassInset: 100, glassFace: 700, glassThickness: 30, capWidth: 1700, capThickness: 120, capBeyond: 150, foot: 300 };

/** The meshes of a wall built in its frame, placed in the element frame. */
function placed(frame: Mat4, meshes: readonly TriMesh[]): TriMesh[] {
  return meshes.map((mesh) => mesh.transformed(frame));
}

/** One window centred in a wall of the length, when windows are on. */
function centredWindow(layout: ShedLayout, centre: number): Opening[] {
  const w = layout.windows;
  return w === undefined ? [] : [{ x0: centre - w.width / 2, x1: centre + w.width / 2, bottom: w.sill, top: w.sill + w.height }];
}

/** A gate wall piece from x0 to x1 of its frame with the gate centred at c, and its lintel. */
function gateWallPiece(layout: ShedLayout, x0: number, x1: number, c: number): TriMesh[] {
  const { g, h, t } = layout;
  const gate: Opening = { x0: c - g / 2, x1: c + g / 2, bottom: 0, top: h, door: true };
  return [
    ...wallWithOpenings(x0, x1, layout.Wf, t, layout.materials.wall, [gate]),
    boxFromRanges(c - g / 2 - LINTEL_SIDE, c + g / 2 + LINTEL_SIDE, -LINTEL_PROUD, t + 10 - LINTEL_PROUD, h, h + LINTEL_HEIGHT, layout.materials.trim),
  ];
}

/** A side or end wall of the length in its frame: a plain trapezoid under a single slope (hStart at its start), else a wall with evenly spaced windows. */
function endWall(layout: ShedLayout, length: number, hStart: number, hEnd: number): TriMesh[] {
  if (layout.roof === "mono") return [trapezoidWall(length, hStart, hEnd, layout.t, layout.materials.wall)];
  const w = layout.windows;
  const windows = w === undefined ? [] : evenlySpacedWindows(length, SIDE_WINDOW_PITCH, w.width, w.sill, w.height);
  return wallWithOpenings(0, length, layout.W, layout.t, layout.materials.wall, windows, layout.materials.glass);
}

/**
 * A ridge lantern along a ridge of the frame's x from s0 to s1 at height z0:
 * the body, a glass strip on each side and the cap.
 */
function ridgeLantern(layout: ShedLayout, frame: Mat4, s0: number, s1: number, z0: number): TriMesh[] {
  const c = Math.max(1, s1 - s0);
  const Lh = layout.lanternHeight;
  const { roof, glass } = layout.materials;
  const half = LANTERN.width / 2;
  const face = LANTERN.glassFace;
  const strip = LANTERN.glassThickness / 2;
  const glassZ = z0 + 0.3 * Lh;
  const parts = [
    boxFromRanges(s0, s0 + c, -half, half, z0 - LANTERN.foot, z0 + Lh, roof),
    boxFromRanges(s0 + LANTERN.glassInset, s0 + c - LANTERN.glassInset, -face - strip, -face + strip, glassZ, glassZ + 0.5 * Lh, glass),
    boxFromRanges(s0 + LANTERN.glassInset, s0 + c - LANTERN.glassInset, face - strip, face + strip, glassZ, glassZ + 0.5 * Lh, glass),
    boxFromRanges(s0 - LANTERN.capBeyond, s0 + c + LANTERN.capBeyond, -LANTERN.capWidth / 2, LANTERN.capWidth / 2, z0 + Lh, z0 + Lh + LANTERN.capThickness, roof),
  ];
  return placed(frame, parts);
}

/** A smoke stack standing on the roof whose top surface lies at `roofTop` there. */
function smokeStack(x: number, y: number, roofTop: number, material: Material): TriMesh {
  return centredBox(STACK.width, STACK.width, STACK.height, { x, y, z: roofTop - STACK.sink + STACK.height / 2 }, material);
}

/** The ridge frame of a ridge along +y through x (for the straight shed's gables). */
function alongY(x: number): Mat4 {
  return Mat4.translation(x, 0, 0).multiply(Mat4.rotationZ(Math.PI / 2));
}

function straightParts(layout: ShedLayout): TriMesh[] {
  const { n, p, t, d, W, R, Wf, o, rt } = layout;
  const { wall, roof, floor, glass } = layout.materials;
  const k = halfWidth(layout);
  const parts: TriMesh[] = [];
  const front = wallFrame({ x: -k, y: 0 }, { x: k, y: 0 });
  for (let j = 0; j < n; j++) {
    const x0 = j === 0 ? 0 : t + j * p;
    const x1 = j === n - 1 ? 2 * k : t + (j + 1) * p;
    parts.push(...placed(front, gateWallPiece(layout, x0, x1, t + (j + 0.5) * p)));
  }
  const backWindows = Array.from({ length: n }, (_, j) => centredWindow(layout, t + (j + 0.5) * p)).flat();
  parts.push(...placed(wallFrame({ x: k, y: d }, { x: -k, y: d }), wallWithOpenings(0, 2 * k, W, t, wall, backWindows, glass)));
  parts.push(...placed(wallFrame({ x: -k, y: d - t }, { x: -k, y: t }), endWall(layout, d - 2 * t, W, Wf)));
  parts.push(...placed(wallFrame({ x: k, y: t }, { x: k, y: d - t }), endWall(layout, d - 2 * t, Wf, W)));
  parts.push(boxFromRanges(-(n * p) / 2 - 50, (n * p) / 2 + 50, t - 50, d - t + 50, FLOOR_TOP - FLOOR_THICKNESS, FLOOR_TOP, floor));
  const x0 = -k - o;
  const x1 = k + o;
  const stackXs = layout.vent === "stacks" ? Array.from({ length: n }, (_, j) => (j - (n - 1) / 2) * p) : [];
  if (layout.roof === "gable") {
    const q = Math.min(layout.gablesAcross, n);
    const u = k / q;
    const ridge = W + R - ROOF_DROP;
    const eaves = W - ROOF_DROP;
    for (let e = 0; e < q; e++) {
      const c = -k + (2 * e + 1) * u;
      const leftEnd = e === 0 ? c - u - o : c - u;
      const rightEnd = e === q - 1 ? c + u + o : c + u;
      const leftLow = eaves - (e === 0 ? (o * R) / u : 0);
      const rightLow = eaves - (e === q - 1 ? (o * R) / u : 0);
      parts.push(raisedPlane([{ x: leftEnd, y: -o }, { x: c, y: -o }, { x: c, y: d + o }, { x: leftEnd, y: d + o }], [leftLow, ridge, ridge, leftLow], rt, roof));
      parts.push(raisedPlane([{ x: c, y: -o }, { x: rightEnd, y: -o }, { x: rightEnd, y: d + o }, { x: c, y: d + o }], [ridge, rightLow, rightLow, ridge], rt, roof));
      parts.push(gableWall({ x: c - u, y: 0 }, { x: c + u, y: 0 }, { x: c, y: 0 }, W, W + R, t, wall));
      parts.push(gableWall({ x: c + u, y: d }, { x: c - u, y: d }, { x: c, y: d }, W, W + R, t, wall));
      if (layout.vent === "lantern") parts.push(...ridgeLantern(layout, alongY(c), 0.2 * d, 0.8 * d, W + R));
    }
    for (const x of stackXs) {
      const e = Math.min(q - 1, Math.max(0, Math.floor((x + k) / (2 * u))));
      const c = -k + (2 * e + 1) * u;
      parts.push(smokeStack(x, 0.35 * d, ridge - (Math.abs(x - c) * R) / u + rt, wall));
    }
  } else if (layout.roof === "mono") {
    const high = Wf + (o * R) / d - ROOF_DROP;
    const low = W - (o * R) / d - ROOF_DROP;
    parts.push(raisedPlane([{ x: x0, y: -o }, { x: x1, y: -o }, { x: x1, y: d + o }, { x: x0, y: d + o }], [high, high, low, low], rt, roof));
    for (const x of stackXs) parts.push(smokeStack(x, 0.35 * d, Wf - ROOF_DROP - (0.35 * d * R) / d + rt, wall));
  } else {
    parts.push(boxFromRanges(x0, x1, -o, d + o, W - ROOF_DROP, W - ROOF_DROP + rt, roof));
    for (const x of stackXs) parts.push(smokeStack(x, 0.35 * d, W - ROOF_DROP + rt, wall));
  }
  return parts;
}

/** A quadrilateral or triangle of plan points raised from its heights by the roof thickness. */
function roofPiece(points: readonly Point2Like[], heights: readonly number[], layout: ShedLayout): TriMesh {
  return raisedPlane(points, heights, layout.rt, layout.materials.roof);
}

/** A point shifted by `by` along the line from a towards b. */
function towards(a: Vec2, b: Vec2, by: number): Vec2 {
  const d = b.sub(a);
  const length = d.length();
  return length > 0 ? a.add(d.scale(by / length)) : a;
}

function ringBayParts(layout: ShedLayout, j: number): TriMesh[] {
  const { r, d, W, R, Wf, o, rt, t } = layout;
  const { wall, floor, glass } = layout.materials;
  const a0 = radialAngle(layout, j);
  const a1 = radialAngle(layout, j + 1);
  const mid = (a0 + a1) / 2;
  const [in0, in1, out0, out1] = [polar(a0, r), polar(a1, r), polar(a0, r + d), polar(a1, r + d)];
  const parts: TriMesh[] = [...placed(wallFrame(in1, in0), gateWallPiece(layout, 0, layout.p, layout.p / 2))];
  const backLength = out0.distance(out1);
  parts.push(...placed(wallFrame(out0, out1), wallWithOpenings(0, backLength, W, t, wall, centredWindow(layout, backLength / 2), glass)));
  parts.push(extrude([in0, out0, out1, in1], FLOOR_THICKNESS, [], floor).transformed(Mat4.translation(0, 0, FLOOR_TOP - FLOOR_THICKNESS)));
  const [gin0, gin1, gout0, gout1] = [polar(a0, r - o), polar(a1, r - o), polar(a0, r + d + o), polar(a1, r + d + o)];
  if (layout.roof === "mono") {
    const high = Wf + (o * R) / d - ROOF_DROP;
    const low = W - (o * R) / d - ROOF_DROP;
    parts.push(roofPiece([gin0, gout0, gout1, gin1], [high, low, low, high], layout));
  } else if (layout.roof === "gable") {
    const ridge = W + R - ROOF_DROP;
    const eaves = W - ROOF_DROP;
    const [rin, rout] = [polar(mid, r - o), polar(mid, r + d + o)];
    parts.push(roofPiece([gin0, gout0, rout], [eaves, eaves, ridge], layout));
    parts.push(roofPiece([gin0, rout, rin], [eaves, ridge, ridge], layout));
    parts.push(roofPiece([gin1, rin, rout], [eaves, ridge, ridge], layout));
    parts.push(roofPiece([gin1, rout, gout1], [eaves, ridge, eaves], layout));
    const gable = (a: Vec2, b: Vec2) => gableWall(towards(a, b, 50), towards(b, a, 50), a.add(b).scale(0.5), W, W + R, t, wall);
    parts.push(gable(in1, in0), gable(out0, out1));
  } else {
    parts.push(roofPiece([gin0, gout0, gout1, gin1], [W - ROOF_DROP, W - ROOF_DROP, W - ROOF_DROP, W - ROOF_DROP], layout));
  }
  if (layout.vent === "lantern") {
    const frame = Mat4.rotationZ(mid);
    parts.push(...ridgeLantern(layout, frame, r + 0.2 * d, r + 0.8 * d, W + R));
  } else if (layout.vent === "stacks") {
    const base = layout.roof === "mono" ? Wf - 0.35 * R : layout.roof === "gable" ? W + R : W;
    const at = polar(mid, r + 0.35 * d);
    parts.push(smokeStack(at.x, at.y, base - ROOF_DROP + rt, wall));
  }
  return parts;
}

function ringParts(layout: ShedLayout): TriMesh[] {
  const { n, r, d, t, W, Wf } = layout;
  const { trim } = layout.materials;
  const parts: TriMesh[] = [];
  for (let j = 0; j < n; j++) parts.push(...ringBayParts(layout, j));
  // A full turn's last radial line is its first: its column and end wall are built once.
  const lines = closesTurn(layout) ? n - 1 : n;
  for (let i = 0; i <= lines; i++) {
    const angle = radialAngle(layout, i);
    const inner = polar(angle, r);
    const outer = polar(angle, r + d);
    parts.push(cylinder(0.6 * t, Wf + 50, COLUMN_SEGMENTS, { x: inner.x, y: inner.y, z: 0 }, trim));
    parts.push(cylinder(0.6 * t, W + 50, COLUMN_SEGMENTS, { x: outer.x, y: outer.y, z: 0 }, trim));
  }
  const first = radialAngle(layout, 0);
  const last = radialAngle(layout, n);
  parts.push(...placed(wallFrame(polar(first, r), polar(first, r + d)), endWall(layout, d, Wf, W)));
  if (!closesTurn(layout)) parts.push(...placed(wallFrame(polar(last, r + d), polar(last, r)), endWall(layout, d, W, Wf)));
  return parts;
}

/** The fixed parts of the shed (everything but the gate leaves). */
export function shedBodyParts(layout: ShedLayout): TriMesh[] {
  return layout.ring ? ringParts(layout) : straightParts(layout);
}
