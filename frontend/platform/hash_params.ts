// The address hash as "&"-separated items of key "=" value.

/** Every key with its values in order; a key without "=" has the value "true"; values are percent-decoded where possible. */
export function parseHashParams(hash: string): Map<string, string[]> {
  const params = new Map<string, string[]>();
  for (const item of hash.replace(/^#/, "").split("&")) {
    if (item === "") continue;
    const equals = item.indexOf("=");
    const key = equals < 0 ? item : item.slice(0, equals);
    let value = equals < 0 ? "true" : item.slice(equals + 1);
    try {
      value = decodeURIComponent(value);
    } catch {
      // An undecodable value is kept as written.
    }
    params.set(key, [...(params.get(key) ?? []), value]);
  }
  return params;
}
