// Formatting of byte sizes, dates and times for display.

const DECIMAL_UNITS = ["kB", "MB", "GB", "TB"];
const BINARY_UNITS = ["KiB", "MiB", "GiB", "TiB"];

/**
 * Below the base the number and " B"; else divided by 1,000 (or 1,024 with
 * `binary`) into kB … TB (KiB … TiB), one decimal below 100 and none from 100.
 */
export function formatByteSize(bytes: number, binary = false): string {
  const sign = bytes < 0 ? "-" : "";
  let value = Math.abs(bytes);
  const base = binary ? 1024 : 1000;
  if (value < base) return `${sign}${value} B`;
  const units = binary ? BINARY_UNITS : DECIMAL_UNITS;
  let unit = -1;
  while (value >= base && unit < units.length - 1) {
    value /= base;
    unit++;
  }
  const number = value < 99.95 ? value.toFixed(1) : value.toFixed(0);
  return `${sign}${number} ${units[unit]}`;
}

function two(value: number): string {
  return String(value).padStart(2, "0");
}

/** "YYYY-MM-DD" in local time. */
export function formatDate(date: Date): string {
  return `${date.getFullYear()}-${two(date.getMonth() + 1)}-${two(date.getDate())}`;
}

/** "HH:MM", or "HH:MM:SS" with `withSeconds`, in local time. */
export function formatTime(date: Date, withSeconds = false): string {
  const time = `${two(date.getHours())}:${two(date.getMinutes())}`;
  return withSeconds ? `${time}:${two(date.getSeconds())}` : time;
}
