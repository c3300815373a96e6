// The one seeded random generator of the application (Mulberry32): textures,
// builders, simulations and tests that need repeatable numbers draw from it.

export type Random = () => number;

/** Numbers in [0, 1); the same seed (taken as unsigned 32 bit) gives the same sequence everywhere. */
export function mulberry32(seed: number): Random {
  let s = seed >>> 0;
  return () => {
    s = (s + 0x6d2b79f5) >>> 0;
    let t = Math.imul(s ^ (s >>> 15), s | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
