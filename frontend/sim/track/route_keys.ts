// Route keys: how the simulation names one route of a placed piece ("12|a~b",
// connectors in ascending text order), and how positions convert between a
// route taken in one direction and its sorted orientation.

/** The key of a route of a piece: the id, "|", then the two connector names sorted and joined by "~". */
export function routeKey(pieceId: string, a: string, b: string): string {
  // No pair is made to sort the two: keys are made for every route of every walk.
  return a <= b ? `${pieceId}|${a}~${b}` : `${pieceId}|${b}~${a}`;
}

/** A distance measured from connector `from` along a route, measured from the connector that sorts first instead. */
export function sortedPosition(from: string, to: string, s: number, length: number): number {
  return from <= to ? s : length - s;
}
