// Statistics of the mesh operations: per transport name the number of
// operations, their total and largest time, triangles in and out and errors;
// per kind the operations and errors together; and the time slices of the
// solid evaluation scheduler with the summed gap between them.

export type TransportName = "native" | "worker-wasm" | "worker-ts" | "worker" | "main-fallback" | "main-small";

export interface TransportCounts {
  ops: number;
  totalMs: number;
  maxMs: number;
  trianglesIn: number;
  trianglesOut: number;
  errors: number;
}

export class MeshOpCounters {
  readonly transports = new Map<TransportName, TransportCounts>();
  /** Kind ("union", "classify", "struct:fillHoles", …) -> operations, errors included. */
  readonly kinds = new Map<string, number>();
  slices = 0;
  sliceGapMs = 0;

  add(transport: TransportName, kind: string, ms: number, trianglesIn: number, trianglesOut: number, failed: boolean): void {
    const counts = this.transports.get(transport) ?? { ops: 0, totalMs: 0, maxMs: 0, trianglesIn: 0, trianglesOut: 0, errors: 0 };
    counts.ops++;
    counts.totalMs += ms;
    counts.maxMs = Math.max(counts.maxMs, ms);
    counts.trianglesIn += trianglesIn;
    counts.trianglesOut += trianglesOut;
    if (failed) counts.errors++;
    this.transports.set(transport, counts);
    this.kinds.set(kind, (this.kinds.get(kind) ?? 0) + 1);
  }

  addSlice(gapMs: number): void {
    this.slices++;
    this.sliceGapMs += gapMs;
  }

  /** One line per transport, then the kinds line. */
  lines(): string[] {
    const lines: string[] = [];
    for (const [name, c] of this.transports) {
      let line = `Mesh ops [${name}]: ${c.ops} ops, ${Math.round(c.totalMs)} ms (max ${Math.round(c.maxMs)}), tris ${c.trianglesIn}→${c.trianglesOut}`;
      if (c.errors > 0) line += `, ${c.errors} errors`;
      lines.push(line);
    }
    const kinds = [...this.kinds].map(([kind, count]) => `${kind} ${count}`).join(", ");
    lines.push(`Mesh op kinds: ${kinds}; slices ${this.slices} (gap ${Math.round(this.sliceGapMs)} ms)`);
    return lines;
  }
}

/** The page's counters. */
export const meshOpCounters = new MeshOpCounters();
