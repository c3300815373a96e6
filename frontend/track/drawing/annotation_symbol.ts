// The symbol of a track annotation in 2-D and 3-D: a small flag in the kind's
// colour — a bar 18.7 long, 13/3 wide and 2 high ending at the anchor, and
// three boxes at its far end tapering from 13 to 13/3 wide.
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { RenderMesh, TRIANGLES } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import type { TrackAnnotation } from "./track_annotation";

export const FLAG_BAR_LENGTH = 18.7;
export const FLAG_WIDTH = 13;
export const FLAG_HEIGHT = 2;

/** An axis-aligned box in the marker's frame (x along the track, y across, z up). */
function box(mesh: RenderMesh, x0: number, x1: number, halfWidth: number, height: number, color: Rgba): void {
  const corners = [0, 1, 2, 3, 4, 5, 6, 7].map((k) => new Vec3(k & 1 ? x1 : x0, k & 2 ? halfWidth : -halfWidth, k & 4 ? height : 0));
  const faces: [number[], Vec3][] = [
    [[4, 5, 7, 6], new Vec3(0, 0, 1)],
    [[0, 2, 3, 1], new Vec3(0, 0, -1)],
    [[1, 3, 7, 5], new Vec3(1, 0, 0)],
    [[0, 4, 6, 2], new Vec3(-1, 0, 0)],
    [[2, 6, 7, 3], new Vec3(0, 1, 0)],
    [[0, 1, 5, 4], new Vec3(0, -1, 0)],
  ];
  for (const [face, normal] of faces) {
    const v = face.map((i) => {
      const p = corners[i]!;
      const index = mesh.addColoredVertex(p.x, p.y, p.z, color);
      mesh.setNormal(index, normal.x, normal.y, normal.z);
      return index;
    });
    mesh.addTriangle(v[0]!, v[1]!, v[2]!);
    mesh.addTriangle(v[0]!, v[2]!, v[3]!);
  }
}

/** The flag in the marker's frame. */
export function flagMesh(color: Rgba): RenderMesh {
  const mesh = new RenderMesh(TRIANGLES);
  box(mesh, -FLAG_BAR_LENGTH, 0, FLAG_WIDTH / 6, FLAG_HEIGHT, color);
  const part = FLAG_BAR_LENGTH / 6;
  [FLAG_WIDTH, (2 * FLAG_WIDTH) / 3, FLAG_WIDTH / 3].forEach((width, i) => {
    const x0 = -FLAG_BAR_LENGTH + i * part;
    box(mesh, x0, x0 + part, width / 2, FLAG_HEIGHT, color);
  });
  return mesh;
}

/** The flag of the annotation in world space. */
export function annotationSymbol(annotation: TrackAnnotation): RenderGroup {
  return new RenderGroup([flagMesh(annotation.kindInfo().color).transformed(annotation.worldTransform(true))]);
}
