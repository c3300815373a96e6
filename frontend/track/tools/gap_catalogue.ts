// The catalogue pieces the gap and parallel tools lay: rails with two
// connectors and one route of a single straight (`LSeg`) or arc (`CSeg`),
// each reduced to its length and curvature, the entry connector of a curve
// being the one from which it turns left.
import type { Rail } from "../model/rail";
import { CSeg, LSeg } from "../model/track_segments";

export interface CataloguePiece {
  /** "module/rail". */
  id: string;
  moduleName: string;
  railName: string;
  /** Route length (r × angle for a curve). */
  length: number;
  /** 1 / r, 0 for a straight. */
  curvature: number;
  /** The connector the piece is entered by when laid forwards (turning left). */
  entry: string;
  exit: string;
}

/** The turn from the reversed direction of the first connector to the direction of the second, in the plan. */
function connectorTurn(rail: Rail, first: string, second: string): number {
  const a = rail.connectors.get(first)!.direction;
  const b = rail.connectors.get(second)!.direction;
  return Math.atan2(-a.x * b.y + a.y * b.x, -a.x * b.x - a.y * b.y);
}

/** The rail as a catalogue piece, or undefined when it is not a plain straight or curve. */
export function cataloguePiece(moduleName: string, rail: Rail): CataloguePiece | undefined {
  if (rail.connectors.size !== 2 || rail.paths.length !== 1) return undefined;
  const segments = rail.paths[0]!.children ?? [];
  if (segments.length !== 1) return undefined;
  const segment = segments[0]!;
  const [first, second] = [...rail.connectors.keys()] as [string, string];
  const id = `${moduleName}/${rail.name}`;
  if (rail.kind === "straight" && segment instanceof LSeg && segment.len > 0) {
    return { id, moduleName, railName: rail.name, length: segment.len, curvature: 0, entry: first, exit: second };
  }
  if (rail.kind === "curve" && segment instanceof CSeg && segment.rad > 0 && segment.arc !== 0) {
    const left = connectorTurn(rail, first, second) >= 0;
    return { id, moduleName, railName: rail.name, length: segment.rad * Math.abs(segment.arc), curvature: 1 / segment.rad, entry: left ? first : second, exit: left ? second : first };
  }
  return undefined;
}

/** The catalogue pieces of the modules, in module and rail order. */
export function cataloguePieces(modules: readonly { name: string; rails: Iterable<Rail> }[]): CataloguePiece[] {
  return modules.flatMap((module) => [...module.rails].flatMap((rail) => cataloguePiece(module.name, rail) ?? []));
}
