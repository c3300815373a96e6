// The track layer's part in opening binary plans of older versions: the
// connectors of loaded rails, loading the libraries a plan names, and placed
// pieces (`RefExt`) made from the decoded pieces, a flexible one with its own
// Bezier rail.
import { Pose } from "../../platform/core/pose";
import type { LegacyPiece, LegacyTrackFactory } from "../../document/legacy/legacy_plan";
import type { ModuleRegistry } from "../library/module_registry";
import { Rail } from "../model/rail";
import { bezierSegment, railWithSegment } from "./flex_geometry";
import { RefExt } from "./ref_ext";

export function legacyTrackFactory(registry: ModuleRegistry): LegacyTrackFactory {
  return {
    railConnectors(library, rail) {
      const found = registry.findRail(library, rail);
      return found === undefined ? undefined : new Map([...found.connectors].map(([name, connector]) => [name, connector.pose]));
    },
    async loadLibraries(names) {
      // A library that fails to load leaves its pieces without geometry; the plan opens all the same.
      await Promise.allSettled(names.map((name) => registry.whenLoaded(name)));
    },
    makePiece: placedPiece,
  };
}

/** The placed piece of a decoded piece: library, rail, id, layer, colour, pose and joins. */
export function placedPiece(piece: LegacyPiece): RefExt {
  const placed = new RefExt();
  placed.id = piece.id;
  placed.moduleName = piece.library;
  placed.railName = piece.rail;
  placed.layer = piece.layer;
  placed.lineColor = { ...piece.color };
  placed.setPoseParts(piece.pose);
  for (const [connector, joined] of piece.connections) placed.connections.set(connector, joined);
  const flexible = piece.flexible;
  if (flexible !== undefined) {
    const base = new Rail();
    base.id = piece.rail;
    const points = flexible.points;
    const c0 = new Pose(points[0], flexible.startDirection);
    const c1 = new Pose(points[points.length - 1], flexible.endDirection);
    placed.setModifiedRail(railWithSegment(base, bezierSegment(points), c0, c1));
  }
  return placed;
}
