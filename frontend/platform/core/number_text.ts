// Number texts shared by vectors, poses and formatting: a fixed number of
// decimals at most, trailing zeros dropped, and never a negative zero.

/** `value` with at most `maxDecimals` decimals, trailing zeros and a trailing point removed, "-0" as "0". */
export function formatNumber(value: number, maxDecimals: number): string {
  if (!Number.isFinite(value)) return String(value);
  let text = value.toFixed(Math.max(0, Math.min(100, Math.floor(maxDecimals))));
  if (text.includes(".") && !text.includes("e")) text = text.replace(/0+$/, "").replace(/\.$/, "");
  return text === "-0" ? "0" : text;
}

/** Reads one number of a list text; a missing or unreadable part counts as 0. */
export function readListNumber(part: string | undefined): number {
  if (part === undefined) return 0;
  const trimmed = part.trim();
  if (trimmed === "") return 0;
  const value = Number(trimmed);
  return Number.isNaN(value) ? 0 : value;
}
