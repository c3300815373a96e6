// The height profile of a placed piece: one record per connector (height,
// grade, cant, cant rate, in the connector's outward sense) with its `zp`
// text, and explicit cant lists per route with their `zpb` text.
import { formatNumber, formatNumberWithDecimals } from "../../document/syntax/attribute_texts";

export interface HeightRecord {
  /** Rise above the piece's pose, model mm. */
  height: number;
  /** Rise per horizontal length. */
  grade: number;
  /** Bank angle, radians. */
  cant: number;
  /** Change of cant per length. */
  cantRate: number;
}

export const FLAT: HeightRecord = Object.freeze({ height: 0, grade: 0, cant: 0, cantRate: 0 });

export function isFlat(record: HeightRecord): boolean {
  return record.height === 0 && record.grade === 0 && record.cant === 0 && record.cantRate === 0;
}

/** The record seen from the other side of its connector: grade, cant and cant rate negated. */
export function reversedRecord(record: HeightRecord): HeightRecord {
  return { height: record.height, grade: -record.grade, cant: -record.cant, cantRate: -record.cantRate };
}

function number(text: string | undefined): number {
  const value = Number(text);
  return text === undefined || text.trim() === "" || !Number.isFinite(value) ? 0 : value;
}

/** Reads `zp`: "name:height,grade,cant,rate" records separated by blanks; flat records are not kept. */
export function parseHeightProfiles(text: string): Map<string, HeightRecord> {
  const records = new Map<string, HeightRecord>();
  for (const entry of text.split(" ")) {
    const colon = entry.lastIndexOf(":");
    if (colon <= 0) continue;
    const [height, grade, cant, cantRate] = entry.slice(colon + 1).split(",");
    const record = { height: number(height), grade: number(grade), cant: number(cant), cantRate: number(cantRate) };
    if (!isFlat(record)) records.set(entry.slice(0, colon), record);
  }
  return records;
}

export function formatHeightProfiles(records: ReadonlyMap<string, HeightRecord>): string {
  return [...records]
    .filter(([, record]) => !isFlat(record))
    .map(([name, r]) => `${name}:${[r.height, r.grade, r.cant, r.cantRate].map(formatNumber).join(",")}`)
    .join(" ");
}

/** Reads `zpb`: "from>to:c0,c1,…" entries separated by blanks; an entry with fewer than two values is dropped. */
export function parseCantProfiles(text: string): Map<string, number[]> {
  const profiles = new Map<string, number[]>();
  for (const entry of text.split(" ")) {
    const colon = entry.lastIndexOf(":");
    if (colon <= 0) continue;
    const values = entry.slice(colon + 1).split(",").filter((v) => v.trim() !== "").map(number);
    if (values.length >= 2) profiles.set(entry.slice(0, colon), values);
  }
  return profiles;
}

export function formatCantProfiles(profiles: ReadonlyMap<string, readonly number[]>): string {
  return [...profiles]
    .filter(([, values]) => values.length >= 2)
    .map(([key, values]) => `${key}:${values.map((v) => formatNumberWithDecimals(v, 6)).join(",")}`)
    .join(" ");
}
