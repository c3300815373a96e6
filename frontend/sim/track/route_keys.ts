// Route keys and track anchors: how the simulation names one route of a placed
// piece ("12|a~b", connectors in ascending text order), how positions convert
// between a route's own direction and its sorted orientation, and the
// `track_anchor` parameter text "a,b,s" of elements anchored on the track.

/** The key of a route of a piece: the id, "|", then the two connector names sorted and joined by "~". */
export function routeKey(pieceId: string, a: string, b: string): string {
  const [first, second] = a <= b ? [a, b] : [b, a];
  return `${pieceId}|${first}~${second}`;
}

/** A distance measured from connector `from` along a route, measured from the connector that sorts first instead. */
export function sortedPosition(from: string, to: string, s: number, length: number): number {
  return from <= to ? s : length - s;
}

export interface TrackAnchor {
  /** Entry connector: the element faces from it towards `exit`. */
  entry: string;
  exit: string;
  /** Distance from the entry along the route. */
  distance: number;
}

/** Reads an anchor text "a,b,s"; none when it has not three parts or s is not a finite number. */
export function parseTrackAnchor(text: string): TrackAnchor | undefined {
  const parts = text.split(",").map((part) => part.trim());
  if (parts.length !== 3) return undefined;
  const [entry, exit, distanceText] = parts as [string, string, string];
  const distance = distanceText === "" ? Number.NaN : Number(distanceText);
  if (entry === "" || exit === "" || !Number.isFinite(distance)) return undefined;
  return { entry, exit, distance };
}

export function formatTrackAnchor(anchor: TrackAnchor): string {
  return `${anchor.entry},${anchor.exit},${anchor.distance}`;
}
