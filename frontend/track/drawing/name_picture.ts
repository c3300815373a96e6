// The drawn name of a placed piece: a picture of the text, drawn once per
// text and colour through the texture manager, on a quad at the label's
// place. Horizontal names are centred on the point and sit above it in the
// plan; the others are centred on it and turned with the piece by their
// rotation.
import type { Mat4 } from "../../platform/core/mat4";
import { Vec3 } from "../../platform/core/vec3";
import type { Rgba } from "../../document/syntax/attribute_texts";
import { hexColor } from "../../document/richtext/text_drawing";
import { RenderMesh, TEXTURED, TRIANGLES } from "../../render/scene/render_mesh";
import { addTexturedQuad } from "../../render/scene/render_mesh_builders";
import type { NameLabel } from "./name_label";

export const NAME_PICTURE_PREFIX = "ephem_railname_";
/** Picture pixels per text height. */
const PIXELS_PER_HEIGHT = 48;
/** Above the lines of the flat drawing. */
const LIFT = 0.03;
const WHITE: Rgba = { r: 1, g: 1, b: 1, a: 1 };
const UP = new Vec3(0, 0, 1);
/** The whole picture, from the quad's lower left corner counter-clockwise. */
const PICTURE_UVS = [
  [0, 0],
  [1, 0],
  [1, 1],
  [0, 1],
] as const;

export type NameCanvas = Pick<CanvasRenderingContext2D, "font" | "fillStyle" | "textAlign" | "textBaseline" | "fillText">;

/** What the name needs of the context's "textureManager". */
export interface NamePictureHost {
  drawPicture(name: string, width: number, height: number, draw: (canvas: NameCanvas) => void): void;
}

/** The label's corners in world space, counter-clockwise from the lower left. */
export function nameQuadCorners(label: NameLabel, world: Mat4): [Vec3, Vec3, Vec3, Vec3] {
  const { width: w, height: h } = label;
  if (label.horizontal) {
    const p = world.applyToPoint(label.position);
    const z = p.z + LIFT;
    return [new Vec3(p.x - w / 2, p.y, z), new Vec3(p.x + w / 2, p.y, z), new Vec3(p.x + w / 2, p.y + h, z), new Vec3(p.x - w / 2, p.y + h, z)];
  }
  const angle = (label.rotation * Math.PI) / 180;
  const along = new Vec3(Math.cos(angle), Math.sin(angle), 0);
  const across = new Vec3(-along.y, along.x, 0);
  const corner = (x: number, y: number) => {
    const local = label.position.add(along.scale(x)).add(across.scale(y));
    const p = world.applyToPoint(local);
    return new Vec3(p.x, p.y, p.z + LIFT);
  };
  return [corner(-w / 2, -h / 2), corner(w / 2, -h / 2), corner(w / 2, h / 2), corner(-w / 2, h / 2)];
}

/** The picture's name for a text in a colour. */
export function namePictureName(text: string, color: Rgba): string {
  return `${NAME_PICTURE_PREFIX}${hexColor(color)}_${text}`;
}

/**
 * The textured quad of the name in world space; the picture is drawn the first
 * time a text and colour are asked for (`drawn` remembers them).
 */
export function nameMesh(label: NameLabel, world: Mat4, color: Rgba, host: NamePictureHost, drawn: Set<string>): RenderMesh {
  const picture = namePictureName(label.text, color);
  if (!drawn.has(picture)) {
    const height = PIXELS_PER_HEIGHT;
    const width = Math.max(1, Math.ceil((label.width / label.height) * PIXELS_PER_HEIGHT));
    host.drawPicture(picture, width, height, (canvas) => {
      canvas.font = `${Math.round(height * 0.8)}px Arial`;
      canvas.fillStyle = hexColor(color);
      canvas.textAlign = "center";
      canvas.textBaseline = "middle";
      canvas.fillText(label.text, width / 2, height / 2);
    });
    drawn.add(picture);
  }
  const mesh = new RenderMesh(TRIANGLES, TEXTURED);
  addTexturedQuad(mesh, nameQuadCorners(label, world), PICTURE_UVS, picture, WHITE, UP);
  mesh.transparent = true;
  return mesh;
}
