// Reading a generator's parameters from the key=value pairs of its texture id:
// colours as six hex digits, lenient numbers, 0..1 values, choices and the seed,
// each falling back to the generator's default.

export type Rgb = readonly [number, number, number];

export class GeneratorParams {
  constructor(private readonly pairs: ReadonlyMap<string, string>) {}

  /** Six hex digits without "#"; anything else gives the default (six hex digits too). */
  color(key: string, fallback: string): Rgb {
    const text = this.pairs.get(key);
    const hex = text !== undefined && /^[0-9a-fA-F]{6}$/.test(text) ? text : fallback;
    const value = parseInt(hex, 16);
    return [((value >> 16) & 255) / 255, ((value >> 8) & 255) / 255, (value & 255) / 255];
  }

  /** A leniently parsed number ("12px" reads 12), else the default. */
  number(key: string, fallback: number): number {
    const value = parseFloat(this.pairs.get(key) ?? "");
    return Number.isFinite(value) ? value : fallback;
  }

  /** A number clamped to 0..1. */
  unit(key: string, fallback: number): number {
    return Math.min(1, Math.max(0, this.number(key, fallback)));
  }

  /** One of the choices, else the first (the default choice). */
  choice<T extends string>(key: string, choices: readonly T[]): T {
    const text = this.pairs.get(key);
    return (choices as readonly string[]).includes(text ?? "") ? (text as T) : choices[0]!;
  }

  /** "seed" as an integer, else the default. */
  seed(fallback: number): number {
    const value = parseInt(this.pairs.get("seed") ?? "", 10);
    return Number.isFinite(value) ? value : fallback;
  }
}
