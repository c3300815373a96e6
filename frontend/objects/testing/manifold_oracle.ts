// Test support: manifold-3d as the outside judge of a united body: whether
// it takes the mesh (positions merged) as a manifold solid of positive volume.
import Manifold3d from "manifold-3d";
import type { TriMesh } from "../../render/mesh/tri_mesh";

let oracle: Promise<Awaited<ReturnType<typeof Manifold3d>>> | undefined;

function loaded(): Promise<Awaited<ReturnType<typeof Manifold3d>>> {
  oracle ??= Manifold3d().then((module) => {
    module.setup();
    return module;
  });
  return oracle;
}

export async function acceptedAsManifold(mesh: TriMesh): Promise<boolean> {
  const module = await loaded();
  const positions = new Float32Array(mesh.vertexCount * 3);
  for (let i = 0; i < mesh.vertexCount; i++) {
    const p = mesh.position(i);
    positions.set([p.x, p.y, p.z], 3 * i);
  }
  const input = new module.Mesh({ numProp: 3, vertProperties: positions, triVerts: Uint32Array.from(mesh.triangles) });
  input.merge();
  try {
    const solid = new module.Manifold(input);
    const ok = solid.status() === "NoError" && solid.volume() > 0;
    solid.delete();
    return ok;
  } catch {
    return false;
  }
}
