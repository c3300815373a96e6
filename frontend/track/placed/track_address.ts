// The track position address: "a,b,s" — the route from connector a to b and
// the distance s along it from a — optionally with "C " for the centre of the
// circular segment there. Leading "R" or "T" is ignored; "->" or ":" may stand
// for a comma, with blanks around it.

export interface TrackAddress {
  from: string;
  to: string;
  distance: number;
  /** Addresses the centre of the circular segment at the distance. */
  centre: boolean;
}

export function formatTrackAddress(from: string, to: string, distance: number): string {
  return `${from},${to},${distance.toFixed(3)}`;
}

/** Reads an address; none when it does not have three parts with a number last. */
export function parseTrackAddress(text: string): TrackAddress | undefined {
  let rest = text.trim();
  let centre = false;
  if (rest.startsWith("C ")) {
    centre = true;
    rest = rest.slice(2).trim();
  }
  // A marker letter before the first connector name; a name that itself begins with R or T is tried as it stands first.
  const marked = /^[RT]\s*/.exec(rest);
  if (marked !== null && /^\s/.test(rest.slice(1))) rest = rest.slice(marked[0].length);
  const parts = rest.split(/\s*(?:,|->|:)\s*/);
  if (parts.length !== 3 || parts[0] === "" || parts[1] === "") return undefined;
  const distance = Number(parts[2]);
  if (parts[2]!.trim() === "" || !Number.isFinite(distance)) return undefined;
  return { from: parts[0]!, to: parts[1]!, distance, centre };
}

/** The address with a marker letter R or T taken off the first name, when it has one. */
export function withoutMarker(address: TrackAddress): TrackAddress | undefined {
  return /^[RT]./.test(address.from) ? { ...address, from: address.from.slice(1) } : undefined;
}

/** The same place addressed from the other end of the route. */
export function reversedAddress(address: TrackAddress, routeLength: number): TrackAddress {
  return { ...address, from: address.to, to: address.from, distance: routeLength - address.distance };
}
