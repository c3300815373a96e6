// Reading our files with three's loaders (a test-only outside reader): the
// triangle count and bounds of everything a loader produced.
import type { BufferGeometry, Object3D } from "three";
import type { LoadedGeometry } from "./fixtures";

export function geometrySummary(geometry: BufferGeometry): LoadedGeometry {
  const position = geometry.getAttribute("position");
  const triangles = geometry.index ? geometry.index.count / 3 : position.count / 3;
  geometry.computeBoundingBox();
  const box = geometry.boundingBox!;
  return { triangles, min: [box.min.x, box.min.y, box.min.z], max: [box.max.x, box.max.y, box.max.z] };
}

/** All meshes of a loaded scene in world space, summed. */
export function sceneSummary(root: Object3D): LoadedGeometry {
  root.updateMatrixWorld(true);
  let triangles = 0;
  const min: [number, number, number] = [Infinity, Infinity, Infinity];
  const max: [number, number, number] = [-Infinity, -Infinity, -Infinity];
  root.traverse((object) => {
    const geometry = (object as Object3D & { geometry?: BufferGeometry }).geometry;
    if (!geometry || !(object as { isMesh?: boolean }).isMesh) return;
    const world = geometry.clone().applyMatrix4(object.matrixWorld);
    const summary = geometrySummary(world);
    triangles += summary.triangles;
    for (let k = 0; k < 3; k++) {
      min[k] = Math.min(min[k]!, summary.min[k]!);
      max[k] = Math.max(max[k]!, summary.max[k]!);
    }
  });
  return { triangles, min, max };
}
