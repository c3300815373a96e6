// Coordinate texts: the formatted form "47.370° N, 8.630° E" and the reading
// of what users type or paste: decimal degrees or degrees, minutes and
// seconds, with hemisphere letters before or after the numbers, or signed
// numbers separated by a comma, semicolon or space.

/** Pasted texts longer than this fail at once. */
const LONGEST_TEXT = 200;

/** Absolute latitude with the decimals, "°", a space and N or S, ", ", then the longitude with E or W. */
export function formatCoordinates(latitude: number, longitude: number, decimals: number): string {
  return `${Math.abs(latitude).toFixed(decimals)}° ${latitude < 0 ? "S" : "N"}, ${Math.abs(longitude).toFixed(decimals)}° ${longitude < 0 ? "W" : "E"}`;
}

function normalise(text: string): string {
  return text
    .replace(/[˚º]/g, "°")
    .replace(/[’′`´]/g, "'")
    .replace(/[”″]/g, '"')
    .replace(/''/g, '"')
    .replace(/\s+/g, " ")
    .trim();
}

/** N, S, E, W standing alone (not touching other letters). */
const HEMISPHERE = /(?<!\p{L})[NSEW](?!\p{L})/gu;
const NUMBER = String.raw`(\d+(?:[.,]\d+)?)`;
const ANGLE = new RegExp(String.raw`^(-)?${NUMBER}\s?°?(?:\s?${NUMBER}\s?'?(?:\s?${NUMBER}\s?"?)?)?$`);

/** The two parts of the text, or nothing. */
function splitParts(text: string): [string, string] | undefined {
  const letters = [...text.matchAll(HEMISPHERE)];
  if (letters.length === 0) {
    const parts = /[,;]/.test(text) ? text.split(/[,;]/) : text.split(" ");
    return parts.length === 2 ? [parts[0]!, parts[1]!] : undefined;
  }
  if (letters.length !== 2) return undefined;
  // "N 47.37 E 8.63": the second part begins at its letter; "47.37 N, 8.63 E": the first ends after its letter.
  const at = letters[0]!.index === 0 ? letters[1]!.index : letters[0]!.index + 1;
  return [text.slice(0, at), text.slice(at)];
}

/** One part in degrees (signed by its letter), or nothing. */
function readPart(part: string, positive: string, negative: string): number | undefined {
  let text = part.replace(/^[\s,;]+|[\s,;]+$/g, "");
  let sign = 0;
  const leading = text.match(/^([NSEW])\s?/);
  const trailing = text.match(/\s?([NSEW])$/);
  const letter = leading?.[1] ?? trailing?.[1];
  if (letter !== undefined) {
    if (letter !== positive && letter !== negative) return undefined;
    sign = letter === positive ? 1 : -1;
    text = leading ? text.slice(leading[0].length) : text.slice(0, text.length - trailing![0].length);
  }
  const match = ANGLE.exec(text.trim());
  if (!match) return undefined;
  const [, minus, d, m, s] = match;
  if (minus !== undefined && sign !== 0) return undefined;
  const read = (v: string | undefined) => (v === undefined ? 0 : Number(v.replace(",", ".")));
  const minutes = read(m);
  const seconds = read(s);
  if (minutes >= 60 || seconds >= 60) return undefined;
  const value = read(d) + minutes / 60 + seconds / 3600;
  return (sign === 0 ? (minus ? -1 : 1) : sign) * value;
}

/** [latitude, longitude] of a coordinate text, or nothing when it cannot be read. */
export function parseCoordinates(text: string): [number, number] | undefined {
  if (text.length > LONGEST_TEXT) return undefined;
  const parts = splitParts(normalise(text));
  if (!parts) return undefined;
  const latitude = readPart(parts[0], "N", "S");
  const longitude = readPart(parts[1], "E", "W");
  if (latitude === undefined || longitude === undefined || Math.abs(latitude) > 90 || Math.abs(longitude) > 180) return undefined;
  return [latitude, longitude];
}

/** Great-circle distance in km (haversine, Earth radius 6371.0088 km). */
export function distanceKm(lat1: number, lon1: number, lat2: number, lon2: number): number {
  const rad = Math.PI / 180;
  const dLat = (lat2 - lat1) * rad;
  const dLon = (lon2 - lon1) * rad;
  const h = Math.sin(dLat / 2) ** 2 + Math.cos(lat1 * rad) * Math.cos(lat2 * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * 6371.0088 * Math.asin(Math.min(1, Math.sqrt(h)));
}
