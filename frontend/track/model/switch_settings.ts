// Switch settings derived from a piece's routes (used when a piece is rebuilt
// from its routes): by kind, which passages each setting opens.
import type { Rail } from "./rail";
import type { Passages } from "./setting";

function bothWays(passages: Passages, from: string, to: string): void {
  passages.set(from, to);
  passages.set(to, from);
}

function isSingleStraight(rail: Rail, index: number): boolean {
  const segments = rail.paths[index]!.segments();
  return segments.length === 1 && segments[0]!.type === "LSeg";
}

/** The settings of the rail's kind; a switch without exactly one common root gets none and a console warning. */
export function deriveSettings(rail: Rail): Map<string, Passages> {
  const routes = rail.paths.map((path) => ({ from: path.from, to: path.to }));
  const settings = new Map<string, Passages>();
  switch (rail.kind) {
    case "straight":
    case "curve":
    case "flex":
    case "transition":
      if (routes.length === 1) {
        const passages: Passages = new Map();
        bothWays(passages, routes[0]!.from, routes[0]!.to);
        settings.set("s0", passages);
      }
      return settings;
    case "switch": {
      const touches = new Map<string, number>();
      for (const { from, to } of routes) for (const end of [from, to]) touches.set(end, (touches.get(end) ?? 0) + 1);
      const roots = [...touches].filter(([, count]) => count > 1).map(([name]) => name);
      if (roots.length !== 1) {
        console.warn(`Switch has ${roots.length} connectors with multiple paths, expected 1.`);
        return settings;
      }
      const root = roots[0]!;
      const connectors = new Set([...rail.connectors.keys(), ...touches.keys()]);
      routes.forEach(({ from, to }, i) => {
        const passages: Passages = new Map([[root, from === root ? to : from]]);
        for (const connector of connectors) if (connector !== root) passages.set(connector, root);
        settings.set(`s${i}`, passages);
      });
      return settings;
    }
    case "crossing":
      if (routes.length === 2) {
        const passages: Passages = new Map();
        for (const { from, to } of routes) bothWays(passages, from, to);
        settings.set("s0", passages);
      }
      return settings;
    case "crossswitch": {
      if (routes.length < 2) return settings;
      const straight = routes.map((_, i) => i).filter((i) => isSingleStraight(rail, i)).slice(0, 2);
      const first: Passages = new Map();
      const second: Passages = new Map();
      routes.forEach(({ from, to }, i) => bothWays(straight.includes(i) ? first : second, from, to));
      settings.set("s0", first);
      settings.set("s1", second);
      return settings;
    }
    default: {
      const passages: Passages = new Map();
      for (const { from, to } of routes) bothWays(passages, from, to);
      settings.set("s0", passages);
      return settings;
    }
  }
}
