// Base64 with the standard alphabet, and data URLs.

const ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const VALUES = new Map<string, number>([...ALPHABET].map((c, i) => [c, i]));
VALUES.set("-", 62);
VALUES.set("_", 63);

export function encodeBase64(bytes: Uint8Array): string {
  let out = "";
  for (let i = 0; i < bytes.length; i += 3) {
    const a = bytes[i]!;
    const b = bytes[i + 1];
    const c = bytes[i + 2];
    out += ALPHABET[a >> 2]! + ALPHABET[((a & 3) << 4) | ((b ?? 0) >> 4)]!;
    out += b === undefined ? "=" : ALPHABET[((b & 15) << 2) | ((c ?? 0) >> 6)]!;
    out += c === undefined ? "=" : ALPHABET[c & 63]!;
  }
  return out;
}

function isWhiteSpace(c: string): boolean {
  return c === " " || c === "\t" || c === "\n" || c === "\r" || c === "\f" || c === "\v";
}

/** Decodes standard or URL-safe base64, skipping white space; throws "not base64: …" on bad input. */
export function decodeBase64(text: string): Uint8Array {
  const out: number[] = [];
  const group: number[] = [];
  let padding = 0;
  for (let i = 0; i < text.length; i++) {
    const c = text[i]!;
    if (isWhiteSpace(c)) continue;
    if (padding > 0 && (c !== "=" || group.length + padding >= 4)) throw new Error(`not base64: byte ${i} is past the padding`);
    if (c === "=") {
      if (group.length < 2) throw new Error(`not base64: byte ${i} is '='`);
      padding++;
      continue;
    }
    const value = VALUES.get(c);
    if (value === undefined) throw new Error(`not base64: byte ${i} is '${c}'`);
    group.push(value);
    if (group.length === 4) {
      out.push((group[0]! << 2) | (group[1]! >> 4), ((group[1]! & 15) << 4) | (group[2]! >> 2), ((group[2]! & 3) << 6) | group[3]!);
      group.length = 0;
    }
  }
  if (group.length === 0) return Uint8Array.from(out);
  if (group.length + padding !== 4) throw new Error("not base64: it ends in the middle of a group");
  out.push((group[0]! << 2) | (group[1]! >> 4));
  if (group.length === 3) out.push(((group[1]! & 15) << 4) | (group[2]! >> 2));
  return Uint8Array.from(out);
}

/** The bytes of a percent-encoded text; characters that are not escaped count as UTF-8. */
function percentDecodedBytes(text: string): Uint8Array {
  const out: number[] = [];
  const encoder = new TextEncoder();
  for (let i = 0; i < text.length; i++) {
    if (text[i] === "%" && /^[0-9a-fA-F]{2}$/.test(text.slice(i + 1, i + 3))) {
      out.push(parseInt(text.slice(i + 1, i + 3), 16));
      i += 2;
    } else {
      const code = text.codePointAt(i)!;
      const char = String.fromCodePoint(code);
      out.push(...encoder.encode(char));
      i += char.length - 1;
    }
  }
  return Uint8Array.from(out);
}

/** The blob of a data URL: its declared type ("text/plain" when none), base64 or percent-encoded data. */
export function dataUrlToBlob(url: string): Blob {
  const comma = url.indexOf(",");
  if (!/^data:/i.test(url) || comma < 0) throw new Error("not a data URL");
  const meta = url.slice(5, comma).split(";");
  const isBase64 = meta.length > 1 && meta[meta.length - 1]!.toLowerCase() === "base64";
  const type = meta[0]!.trim() || "text/plain";
  const data = url.slice(comma + 1);
  let bytes: Uint8Array;
  if (isBase64) {
    bytes = decodeBase64(decodeURIComponent(data));
  } else {
    bytes = percentDecodedBytes(data);
  }
  return new Blob([bytes as BlobPart], { type });
}
