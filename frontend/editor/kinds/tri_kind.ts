// The editor's view of `Tri`: the triangle drawn with corners a, c, b and
// their normal, in its line colour, else its fill colour, else pink; with a
// texture the corners take the coordinates (u, 1 − v).
import { Box3 } from "../../platform/core/box";
import type { PlanElement } from "../../document/elements/plan_element";
import type { PositionedElement } from "../../document/elements/positioned_element";
import { TriElement } from "../../document/elements/tri_element";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { faceNormal } from "../../render/mesh/face_normal";
import { RenderMesh, TEXTURED, TRIANGLES, VERTEX_COLORS } from "../../render/scene/render_mesh";
import { RenderGroup } from "../../render/scene/render_object";
import { ElementKind } from "../core/element_kinds";

export const TRI_PINK: Rgba = { r: 1, g: 0.31, b: 0.5, a: 1 };

export class TriKind extends ElementKind {
  override accepts(element: PlanElement): boolean {
    return element instanceof TriElement;
  }

  override bounds(element: PositionedElement): Box3 {
    const world = element.worldTransform(true);
    const box = new Box3();
    for (const p of (element as TriElement).corners) box.addPoint(world.applyToPoint(p));
    return box;
  }

  override drawing(element: PositionedElement): RenderGroup {
    const tri = element as TriElement;
    const world = tri.worldTransform(true);
    const order = [0, 2, 1] as const;
    const points = order.map((i) => world.applyToPoint(tri.corners[i]));
    const textured = tri.texture !== "";
    const mesh = new RenderMesh(TRIANGLES, textured ? TEXTURED : VERTEX_COLORS);
    const color = tri.lineColor ?? tri.fillColor ?? TRI_PINK;
    const normal = faceNormal(points[0]!, points[1]!, points[2]!);
    const indices = order.map((corner, k) => {
      const p = points[k]!;
      const index = mesh.addColoredVertex(p.x, p.y, p.z, color);
      if (normal) mesh.setNormal(index, normal.x, normal.y, normal.z);
      if (textured) mesh.setTexture(index, tri.uvs[corner].x, 1 - tri.uvs[corner].y, tri.texture);
      return index;
    }) as [number, number, number];
    mesh.addTriangle(...indices);
    return new RenderGroup([mesh]);
  }
}
