// The consistency report of the joins between placed pieces, after loading
// and editing: broken references per connector, and console warnings for
// joints whose height records disagree.
import type { PlanElement } from "../../document/elements/plan_element";
import { formatNumber } from "../../document/syntax/attribute_texts";
import { RefExt } from "./ref_ext";

export type ConnectionProblemKind = "Self reference" | "Linking to non-existent element" | "Linking to non-rail element" | "Not linked back ";

export interface ConnectionProblem {
  pieceId: string;
  connector: string;
  problem: ConnectionProblemKind;
}

const HEIGHT_TOLERANCE = 0.05;
const SLOPE_TOLERANCE = 0.001;

/** The broken joins; joints whose height records disagree go to `warn` (the console unless given). */
export function checkConnections(
  pieces: readonly RefExt[],
  find: (id: string) => PlanElement | undefined,
  warn: (text: string) => void = (text) => console.warn(text),
): ConnectionProblem[] {
  const problems: ConnectionProblem[] = [];
  const seen = new Set<string>();
  for (const piece of pieces) {
    for (const [connector, to] of piece.connections) {
      if (to === undefined) continue;
      const report = (problem: ConnectionProblemKind) => problems.push({ pieceId: piece.id, connector, problem });
      if (to === piece.id) {
        report("Self reference");
        continue;
      }
      const other = find(to);
      if (other === undefined) report("Linking to non-existent element");
      else if (!(other instanceof RefExt)) report("Linking to non-rail element");
      else {
        const back = [...other.connections].find(([, id]) => id === piece.id)?.[0];
        if (back === undefined) report("Not linked back ");
        else {
          const key = [`${piece.id}:${connector}`, `${other.id}:${back}`].sort().join("|");
          if (!seen.has(key)) {
            seen.add(key);
            warnProfileMismatch(piece, connector, other, back, warn);
          }
        }
      }
    }
  }
  return problems;
}

function warnProfileMismatch(a: RefExt, aConnector: string, b: RefExt, bConnector: string, warn: (text: string) => void): void {
  const ra = a.heightRecord(aConnector);
  const rb = b.heightRecord(bConnector);
  const reasons: string[] = [];
  const pair = (x: number, y: number) => `${formatNumber(x)} vs ${formatNumber(y)}`;
  if (Math.abs(ra.height - rb.height) > HEIGHT_TOLERANCE) reasons.push(`height ${pair(ra.height, rb.height)}`);
  if (Math.abs(ra.grade + rb.grade) > SLOPE_TOLERANCE) reasons.push(`grade ${pair(ra.grade, rb.grade)}`);
  if (Math.abs(ra.cant + rb.cant) > SLOPE_TOLERANCE) reasons.push(`bank ${pair(ra.cant, rb.cant)}`);
  if (Math.abs(ra.cantRate + rb.cantRate) > SLOPE_TOLERANCE) reasons.push(`bank rate ${pair(ra.cantRate, rb.cantRate)}`);
  if (reasons.length > 0) {
    warn(`profile mismatch at ${a.id}:${aConnector} <-> ${b.id}:${bConnector} — ${reasons.join(", ")}`);
  }
}
