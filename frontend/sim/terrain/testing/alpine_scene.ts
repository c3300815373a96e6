// An alpine terrain block with its contour lines in 3-D, set up on a
// renderer as the 3-D view draws it (the element's drawing through the
// parametric kind), lit by a low sun from the south-west and looked at from
// the south-east. Shared by the software golden test and the WebGL picture.
import { DrawingWithUnselectedPart } from "../../../editor/core/element_kinds";
import { ParametricKind } from "../../../editor/kinds/parametric_kind";
import { Vec3 } from "../../../platform/core/vec3";
import type { CameraPose } from "../../../render/scene/camera";
import { AMBIENT, DIRECTIONAL, LightSet } from "../../../render/scene/lights";
import type { Renderer } from "../../../render/scene/renderer";
import { Scene } from "../../../render/scene/scene";
import { ParametricTerrain } from "../parametric_terrain";

const RES = 48;
const SIZE = 48_000;

/** Two peaks on a ridge over a valley, 48 × 48 cells of 1 m, heights 300..18600. */
export function alpineTerrain(): ParametricTerrain {
  const block = new ParametricTerrain();
  for (const [name, value] of [["resX", RES], ["resY", RES]] as const) block.parameters.set(name, "i", value);
  for (const [name, value] of [["sizeX", SIZE], ["sizeY", SIZE], ["paletteBaseHeight", 0], ["paletteSpan", 18600], ["contourInterval", 2000]] as const) block.parameters.set(name, "f", value);
  block.parameters.set("surfacePalette", "enum", "alpine");
  block.parameters.set("show3dContours", "b", true);
  const values = new Float32Array((RES + 1) * (RES + 1));
  const peak = (i: number, j: number, ci: number, cj: number, height: number, spread: number) => height * Math.exp(-((i - ci) ** 2 + (j - cj) ** 2) / (2 * spread * spread));
  for (let j = 0; j <= RES; j++) {
    for (let i = 0; i <= RES; i++) values[j * (RES + 1) + i] = 300 + peak(i, j, 30, 30, 18000, 6) + peak(i, j, 14, 34, 11000, 5) + peak(i, j, 22, 12, 5000, 9);
  }
  block.setHeights(values);
  return block;
}

/** Sets the renderer's scene and lights; answers the camera pose. */
export function applyAlpineScene(renderer: Renderer): CameraPose {
  const scene = new Scene();
  scene.createLayer("plan", {});
  const drawing = new ParametricKind(undefined).drawing(alpineTerrain());
  scene.addObject("plan", drawing);
  // Unselected, the block shows its outline too.
  if (drawing instanceof DrawingWithUnselectedPart) scene.addObject("plan", drawing.unselectedPart);
  renderer.setScene(scene);
  renderer.setLights(
    new LightSet([
      { type: AMBIENT, intensity: 0.4, color: { r: 1, g: 1, b: 1, a: 1 } },
      { type: DIRECTIONAL, intensity: 0.8, color: { r: 1, g: 0.97, b: 0.9, a: 1 }, direction: new Vec3(1, 1, -0.6).normalize() },
    ]),
  );
  renderer.setClearColor({ r: 0.75, g: 0.85, b: 0.95, a: 1 });
  const centre = new Vec3(SIZE / 2, SIZE / 2, 4000);
  const eye = centre.add(new Vec3(36_000, -50_000, 34_000));
  return { position: eye, direction: eye.sub(centre).normalize(), up: new Vec3(0, 0, 1) };
}
