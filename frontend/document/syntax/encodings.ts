// Byte encodings of layout documents: the windows-1252 and Latin-1 single-byte
// forms (our own tables, since the browser's "iso-8859-1" decoder is really
// windows-1252 and there is no encoder at all), UTF-8, and the sniffing rule
// that picks the decoder for a layout document.

/** Code points of the bytes 0x80..0x9F in windows-1252 (WHATWG index; the five undefined bytes stay C1 controls). */
const WINDOWS_1252_HIGH = [
  0x20ac, 0x0081, 0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008d,
  0x017d, 0x008f, 0x0090, 0x2018, 0x2019, 0x201c, 0x201d, 0x2022, 0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a,
  0x0153, 0x009d, 0x017e, 0x0178,
];

/** Byte of each of the 27 characters that windows-1252 places in 0x80..0x9F. */
const WINDOWS_1252_BYTE_OF = new Map<number, number>(
  WINDOWS_1252_HIGH.map((codePoint, index): [number, number] => [codePoint, 0x80 + index]).filter(
    ([codePoint]) => codePoint > 0xff,
  ),
);

const QUESTION_MARK = 0x3f;
const CHUNK = 8192;

function decodeSingleByte(bytes: Uint8Array, high: readonly number[] | null): string {
  const parts: string[] = [];
  const units = new Uint16Array(Math.min(CHUNK, bytes.length));
  for (let start = 0; start < bytes.length; start += CHUNK) {
    const end = Math.min(bytes.length, start + CHUNK);
    for (let i = start; i < end; i++) {
      const byte = bytes[i]!;
      units[i - start] = high !== null && byte >= 0x80 && byte < 0xa0 ? high[byte - 0x80]! : byte;
    }
    parts.push(String.fromCharCode(...units.subarray(0, end - start)));
  }
  return parts.join("");
}

/** Decodes windows-1252 as the WHATWG Encoding Standard does for the label "iso-8859-1". */
export function decodeWindows1252(bytes: Uint8Array): string {
  return decodeSingleByte(bytes, WINDOWS_1252_HIGH);
}

/** Encodes as windows-1252: below 128 and 160..255 as themselves, the 27 table characters by the table, anything else as "?". */
export function encodeWindows1252(text: string): Uint8Array {
  return windows1252Encoding(text).bytes;
}

/** The windows-1252 bytes of a text and how many of its characters had no single-byte form and became "?". */
export function windows1252Encoding(text: string): { bytes: Uint8Array; replaced: number } {
  const bytes = new Uint8Array(text.length);
  let length = 0;
  let replaced = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    if (unit < 0x80 || (unit >= 0xa0 && unit <= 0xff)) {
      bytes[length++] = unit;
      continue;
    }
    const byte = WINDOWS_1252_BYTE_OF.get(unit);
    bytes[length++] = byte ?? QUESTION_MARK;
    if (byte !== undefined) continue;
    replaced++;
    // A surrogate pair is one character and becomes one "?".
    if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next < 0xe000) i++;
    }
  }
  return { bytes: bytes.slice(0, length), replaced };
}

/** Decodes ISO-8859-1 proper: every byte is the code point of the same value. */
export function decodeLatin1(bytes: Uint8Array): string {
  return decodeSingleByte(bytes, null);
}

/** Encodes ISO-8859-1: code points up to 255 as themselves, anything else as "?". */
export function encodeLatin1(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length);
  let length = 0;
  for (let i = 0; i < text.length; i++) {
    const unit = text.charCodeAt(i);
    bytes[length++] = unit <= 0xff ? unit : QUESTION_MARK;
    if (unit >= 0xd800 && unit < 0xdc00 && i + 1 < text.length) {
      const next = text.charCodeAt(i + 1);
      if (next >= 0xdc00 && next < 0xe000) i++;
    }
  }
  return bytes.slice(0, length);
}

const utf8Decoder = new TextDecoder("utf-8");
const utf8Encoder = new TextEncoder();

/** Decodes UTF-8, removing a leading byte-order mark and replacing malformed sequences with U+FFFD. */
export function decodeUtf8(bytes: Uint8Array): string {
  return utf8Decoder.decode(bytes);
}

export function encodeUtf8(text: string): Uint8Array {
  return utf8Encoder.encode(text);
}

const SINGLE_BYTE_STARTS = ["<Plan", "<Modu", "<Object"];

/**
 * Decodes the bytes of a layout document: a file that begins with one of the
 * three root tags (no declaration) is single-byte windows-1252, anything else UTF-8.
 */
export function decodeLayoutDocument(bytes: Uint8Array): string {
  const head = decodeLatin1(bytes.subarray(0, 8));
  return SINGLE_BYTE_STARTS.some((start) => head.startsWith(start)) ? decodeWindows1252(bytes) : decodeUtf8(bytes);
}
