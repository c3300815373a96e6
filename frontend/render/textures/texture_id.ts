// Generated texture ids: "gen:" + generator name, optionally followed by ":" and
// comma-separated key=value pairs, parsed and built in the given order.

export const GENERATED_PREFIX = "gen:";

export interface GeneratedTextureId {
  generator: string;
  /** In the order of the id. */
  params: Map<string, string>;
}

export function isGeneratedId(id: string): boolean {
  return id.startsWith(GENERATED_PREFIX);
}

/**
 * The generator and pairs of a "gen:" id, or none for any other id. Pairs split at
 * their first "=", key and value trimmed; a pair without a key is ignored.
 */
export function parseGeneratedId(id: string): GeneratedTextureId | undefined {
  if (!isGeneratedId(id)) return undefined;
  const rest = id.slice(GENERATED_PREFIX.length);
  const colon = rest.indexOf(":");
  const generator = (colon < 0 ? rest : rest.slice(0, colon)).trim();
  const params = new Map<string, string>();
  if (colon >= 0) {
    for (const pair of rest.slice(colon + 1).split(",")) {
      const eq = pair.indexOf("=");
      const key = (eq < 0 ? pair : pair.slice(0, eq)).trim();
      if (key === "") continue;
      params.set(key, eq < 0 ? "" : pair.slice(eq + 1).trim());
    }
  }
  return { generator, params };
}

/** "gen:" + name, then ":" and the pairs in the given order when there are any. */
export function buildGeneratedId(generator: string, pairs: Iterable<readonly [string, string | number]>): string {
  const text = [...pairs].map(([key, value]) => `${key}=${String(value)}`).join(",");
  return `${GENERATED_PREFIX}${generator}${text === "" ? "" : `:${text}`}`;
}
