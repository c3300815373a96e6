// A named timer of repeated calls: total, count, average and a median from a
// histogram of 10 ms bins up to 2 s, logged as one line.

const BIN_MS = 10;
const BINS = 200;

export class PerfTimer {
  private total = 0;
  private calls = 0;
  private readonly histogram = new Uint32Array(BINS);

  constructor(readonly name: string) {}

  add(ms: number): void {
    this.total += ms;
    this.calls += 1;
    this.histogram[Math.min(BINS - 1, Math.max(0, Math.floor(ms / BIN_MS)))]! += 1;
  }

  /** The lower edge of the bin that holds the middle call; -1 without calls. */
  median(): number {
    if (this.calls === 0) return -1;
    let seen = 0;
    for (let bin = 0; bin < BINS; bin++) {
      seen += this.histogram[bin]!;
      if (seen * 2 >= this.calls) return bin * BIN_MS;
    }
    return (BINS - 1) * BIN_MS;
  }

  /** "<name> <total>ms <calls>calls <average>avg(ms) <median>median(ms)". */
  line(): string {
    const average = this.calls === 0 ? 0 : this.total / this.calls;
    return `${this.name} ${this.total.toFixed(3)}ms ${this.calls}calls ${average.toFixed(3)}avg(ms) ${this.median().toFixed(3)}median(ms)`;
  }
}
