// The plan of the view input benches (in chromium and in the application
// window): 2,000 pieces of the shipped H0 library in rows of straights and
// curves, drawn flat or as 3-D track bodies; and the summary line each bench
// prints per kind of input.
export const PIECES = 2000;
export const FRAME_MS = 1000 / 60;
const RAILS = ["QH 2230 Straight 230 mm", "QH 2301 Curve R1 30°"];

/** The plan's text; with `body` every piece shows its 3-D track body (display bit 128 over the default bits). */
export function benchPlan({ body = false } = {}) {
  const pieces = [];
  const bits = body ? ` vm="${108 | 128}"` : "";
  for (let i = 0; i < PIECES; i++) {
    const rail = RAILS[i % RAILS.length];
    pieces.push(`<RefExt id="r${i + 1}" pos="${(i % 50) * 250},${Math.floor(i / 50) * 120},0" mod="Quillmore H0" refname="${rail}"${bits}/>`);
  }
  return `<?xml version="1.0" encoding="UTF-8"?>\n<Plan version="5">\n${pieces.join("\n")}\n</Plan>`;
}

/**
 * Median, 95th percentile, worst and first (the first-drag wait) of the times from each event to its drawn frame, against one 60 Hz frame;
 * with `scriptMs`, the page's script time per event too.
 */
export function summary(name, values, scriptMs) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  const median = at(0.5);
  console.log(
    `${name}: ${values.length} events, median ${median.toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, worst ${sorted.at(-1).toFixed(1)} ms, first ${values[0].toFixed(1)} ms; ` +
      `median ${median <= FRAME_MS ? "within" : "beyond"} one 60 Hz frame (${FRAME_MS.toFixed(1)} ms), ratio ${(median / FRAME_MS).toFixed(2)}` +
      (scriptMs === undefined ? "" : `; script ${scriptMs.toFixed(1)} ms per event`),
  );
}
