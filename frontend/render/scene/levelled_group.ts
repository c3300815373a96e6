// A group with coarser drawings for small scales: the full buffers, and per
// coarser level a function that builds that level's buffers when it is first
// drawn (most objects are never seen small, so most levels are never built).
// Buffers added later (a label) belong to every level, and a transform of the
// group moves every level.
import type { Mat4 } from "../../platform/core/mat4";
import type { RenderMesh } from "./render_mesh";
import { RenderGroup } from "./render_object";

export class LevelledGroup extends RenderGroup {
  private readonly built: (readonly RenderMesh[] | undefined)[];
  /** How many of the last buffers were added after construction (they belong to every level). */
  private added = 0;
  private moved = false;

  /** `levels[k]` builds the buffers of level k + 1, drawn from pixel size `detailSizes[k]` on. */
  constructor(buffers: readonly RenderMesh[], private readonly levels: readonly (() => readonly RenderMesh[])[], detailSizes: readonly number[]) {
    super(buffers);
    if (levels.length !== detailSizes.length) throw new Error("levelled group: one detail size per coarser level");
    this.built = levels.map(() => undefined);
    this.detailSizes = detailSizes;
  }

  override meshes(level = 0): readonly RenderMesh[] {
    if (level <= 0 || this.detailSizes.length === 0) return this.buffers;
    const k = Math.min(level, this.detailSizes.length) - 1;
    let buffers = this.built[k];
    if (buffers === undefined) {
      const own = this.levels[k]!();
      const placed = this.moved ? own.map((mesh) => mesh.transformed(this.transform)) : own;
      buffers = this.built[k] = [...placed, ...this.buffers.slice(this.buffers.length - this.added)];
    }
    return buffers;
  }

  override add(mesh: RenderMesh): void {
    super.add(mesh);
    this.added += 1;
    this.built.fill(undefined);
  }

  /** Empties the group; its coarser levels go with its buffers. */
  override clear(): void {
    super.clear();
    this.added = 0;
    this.detailSizes = [];
  }

  override transformBy(transform: Mat4): void {
    super.transformBy(transform);
    this.moved = true;
    this.built.fill(undefined);
  }
}
