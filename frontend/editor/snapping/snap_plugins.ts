// `SnapPluginRegistry`: snap plugins by id and the record of the drag they
// take part in. A plugin proposes a position (with guide lines) for the
// moving point, or nothing.
import type { Vec3 } from "../../platform/core/vec3";
import type { PositionedElement } from "../../document/elements/positioned_element";
import type { LinkAnchor } from "../../document/links/link_types";
import type { SnapEnvironment } from "./snap_environment";

export interface DragRecord {
  moved: readonly PositionedElement[];
  /** The elements the moved ones may align to. */
  candidates: readonly PositionedElement[];
  env: SnapEnvironment;
  /** Device pixels. */
  snapDistance: number;
}

export interface SnapProposal {
  position: Vec3;
  /** Guide lines as point pairs in world space. */
  guides: [Vec3, Vec3][];
  /** The shifts along the frame's axes, when one was found (none = that axis is not snapped). */
  xShift: number | undefined;
  yShift: number | undefined;
  priority: number;
}

export interface ProposalRequest {
  env: SnapEnvironment;
  /** The moving point (the drag source where it is now). */
  point: Vec3;
  candidate: LinkAnchor | undefined;
}

export interface SnapPlugin {
  readonly id: string;
  beginDrag(record: DragRecord): void;
  propose(request: ProposalRequest): SnapProposal | undefined;
  endDrag(): void;
}

export class SnapPluginRegistry {
  private readonly plugins = new Map<string, SnapPlugin>();
  current: DragRecord | undefined;

  register(plugin: SnapPlugin): void {
    this.plugins.set(plugin.id, plugin);
  }

  unregister(id: string): void {
    this.plugins.delete(id);
  }

  has(id: string): boolean {
    return this.plugins.has(id);
  }

  beginDrag(record: DragRecord): void {
    this.current = record;
    for (const plugin of this.plugins.values()) plugin.beginDrag(record);
  }

  /** The proposal of the lowest priority among the plugins' proposals. */
  propose(request: ProposalRequest): SnapProposal | undefined {
    if (this.current === undefined) return undefined;
    let best: SnapProposal | undefined;
    for (const plugin of this.plugins.values()) {
      const proposal = plugin.propose(request);
      if (proposal !== undefined && (best === undefined || proposal.priority < best.priority)) best = proposal;
    }
    return best;
  }

  endDrag(): void {
    for (const plugin of this.plugins.values()) plugin.endDrag();
    this.current = undefined;
  }
}
