// File-name rules shared by every part of the page that names files: making a
// name safe on every desktop system, checking one, and choosing a plan file
// name that is not taken yet.

const SAFE_LENGTH = 120;
const VALID_LENGTH = 200;
const PLAN_EXTENSION = ".qzf";

/** Backslash, slash, asterisk, question mark, double quote, angle brackets, vertical bar and control characters. */
const UNSAFE = /[\\/*?"<>|\u0000-\u001f]/g;
const UNSAFE_OR_COLON = /[:\\/*?"<>|\u0000-\u001f]/;
const LEADING = /^[.\s]+/;
const TRAILING = /[.\s]+$/;
const DEVICE_NAME = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;

/** Whether the part before the first dot is a reserved device name (con, prn, aux, nul, com1..9, lpt1..9). */
function isDeviceName(name: string): boolean {
  const dot = name.indexOf(".");
  return DEVICE_NAME.test(dot < 0 ? name : name.slice(0, dot));
}

/** A name that every desktop system accepts, made from any text; never empty. */
export function sanitizeFileName(name: string): string {
  let safe = name.replaceAll(":", "-").replace(UNSAFE, "_").replace(LEADING, "").replace(TRAILING, "");
  if (isDeviceName(safe)) safe = `_${safe}`;
  if (safe.length > SAFE_LENGTH) safe = safe.slice(0, SAFE_LENGTH).replace(TRAILING, "");
  return safe === "" ? "_" : safe;
}

export function isValidFileName(name: string): boolean {
  return (
    name !== "" &&
    name.length <= VALID_LENGTH &&
    !UNSAFE_OR_COLON.test(name) &&
    !LEADING.test(name) &&
    !TRAILING.test(name) &&
    !isDeviceName(name)
  );
}

/** Fails with "Invalid file name: " + name unless the name is valid. */
export function checkFileName(name: string): void {
  if (!isValidFileName(name)) throw new Error(`Invalid file name: ${name}`);
}

/** The sanitised base + ".qzf", or with "-2", "-3", … before the extension while that name is taken. */
export function uniquePlanFileName(base: string, taken: Iterable<string>): string {
  const names = new Set(taken);
  const safe = sanitizeFileName(base);
  let candidate = safe + PLAN_EXTENSION;
  for (let n = 2; names.has(candidate); n++) candidate = `${safe}-${n}${PLAN_EXTENSION}`;
  return candidate;
}
