// Reusable meshes of repeated and animated parts: one mesh per distinct key,
// kept across frames, with only the transforms updated while the keys stay.
import type { Mat4 } from "../../platform/core/mat4";
import { newMaterialData, type MaterialData } from "../properties/material_value";

export interface PartRequest<Mesh> {
  key: string;
  /** Builds the part's mesh; called only for keys without a mesh. */
  part: () => Mesh;
  transform: Mat4;
}

export interface PartInstance<Mesh> {
  key: string;
  mesh: Mesh;
  transform: Mat4;
}

export class PartInstanceCache<Mesh> {
  private meshes = new Map<string, Mesh>();
  private keys: string[] = [];
  private current: PartInstance<Mesh>[] = [];

  /** The instances for this frame; a change of keys rebuilds the cache, reusing the meshes of keys that remain. */
  update(requests: readonly PartRequest<Mesh>[]): PartInstance<Mesh>[] {
    const keys = requests.map((request) => request.key);
    const sameKeys = keys.length === this.keys.length && keys.every((key, i) => key === this.keys[i]);
    if (sameKeys) {
      requests.forEach((request, i) => (this.current[i]!.transform = request.transform));
      return this.current;
    }
    const meshes = new Map<string, Mesh>();
    for (const request of requests) {
      if (meshes.has(request.key)) continue;
      meshes.set(request.key, this.meshes.has(request.key) ? this.meshes.get(request.key)! : request.part());
    }
    this.meshes = meshes;
    this.keys = keys;
    this.current = requests.map((request) => ({ key: request.key, mesh: meshes.get(request.key)!, transform: request.transform }));
    return this.current;
  }

  clear(): void {
    this.meshes.clear();
    this.keys = [];
    this.current = [];
  }
}

/** The material generated part meshes are cached with: pure magenta with marker reflectances. */
export function placeholderPartMaterial(): MaterialData {
  return { ...newMaterialData(), color: { r: 1, g: 0, b: 1, a: 1 }, metalness: 0.123, roughness: 0.456 };
}

export function isPlaceholderPartMaterial(material: MaterialData): boolean {
  const { r, g, b } = material.color;
  return r === 1 && g === 0 && b === 1 && material.metalness === 0.123 && material.roughness === 0.456;
}

/** Generated part meshes cached per key with the placeholder material, which each use replaces by its own. */
export class GeneratedPartMeshes<Mesh> {
  private readonly meshes = new Map<string, Mesh>();

  constructor(private readonly withMaterial: (mesh: Mesh, material: MaterialData) => Mesh) {}

  get(key: string, generate: (placeholder: MaterialData) => Mesh, material: MaterialData): Mesh {
    let mesh = this.meshes.get(key);
    if (mesh === undefined) {
      mesh = generate(placeholderPartMaterial());
      this.meshes.set(key, mesh);
    }
    return this.withMaterial(mesh, material);
  }
}
