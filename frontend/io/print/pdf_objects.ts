// The PDF object model: names, strings, references, numbers, arrays,
// dictionaries (their key order kept) and streams, and their written form.
// Text goes out byte for byte as Latin-1; a string drops characters above 255.

export class PdfName {
  constructor(readonly name: string) {}
}

export class PdfString {
  constructor(readonly text: string) {}
}

/** An indirect object's reference ("n 0 R"). */
export class PdfRef {
  constructor(readonly number: number) {}
}

export class PdfDict {
  readonly entries: [string, PdfValue][];
  constructor(entries: Record<string, PdfValue | undefined>) {
    this.entries = Object.entries(entries).filter((entry): entry is [string, PdfValue] => entry[1] !== undefined);
  }

  set(key: string, value: PdfValue): void {
    const at = this.entries.findIndex(([name]) => name === key);
    if (at >= 0) this.entries[at] = [key, value];
    else this.entries.push([key, value]);
  }
}

/** A dictionary followed by its bytes; /Length is written from the bytes. */
export class PdfStream {
  constructor(
    readonly dict: PdfDict,
    readonly bytes: Uint8Array,
  ) {}
}

export type PdfValue = number | PdfName | PdfString | PdfRef | PdfDict | PdfStream | readonly PdfValue[];

export const CRLF = "\r\n";

/** A whole number without decimals, any other with at most three (cut, not rounded: 595.2756 is 595.275). */
export function pdfNumber(value: number): string {
  if (!Number.isFinite(value)) return "0";
  if (Number.isInteger(value)) return String(value);
  const cut = Math.trunc(value * 1000) / 1000;
  return String(Object.is(cut, -0) ? 0 : cut);
}

/** A literal string: "(", ")", "\" and the tab, line feed and carriage return escaped; characters above 255 dropped. */
export function pdfString(text: string): string {
  let out = "(";
  for (const char of text) {
    const code = char.codePointAt(0)!;
    if (code > 255) continue;
    if (char === "(" || char === ")" || char === "\\") out += `\\${char}`;
    else if (char === "\t") out += "\\t";
    else if (char === "\n") out += "\\n";
    else if (char === "\r") out += "\\r";
    else out += char;
  }
  return `${out})`;
}

/** The text's characters as bytes (each code unit's low 8 bits: the callers write Latin-1 text only). */
export function latin1Bytes(text: string): Uint8Array {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i) & 0xff;
  return bytes;
}

/** Appends Latin-1 text and raw bytes, and knows how many bytes are written (the cross-reference offsets). */
export class PdfBytes {
  private readonly chunks: Uint8Array[] = [];
  length = 0;

  text(text: string): void {
    this.bytes(latin1Bytes(text));
  }

  bytes(bytes: Uint8Array): void {
    this.chunks.push(bytes);
    this.length += bytes.length;
  }

  result(): Uint8Array {
    const out = new Uint8Array(this.length);
    let at = 0;
    for (const chunk of this.chunks) {
      out.set(chunk, at);
      at += chunk.length;
    }
    return out;
  }
}

/** Writes a value; a stream's bytes follow its dictionary between "stream" and "endstream" lines. */
export function writeValue(out: PdfBytes, value: PdfValue): void {
  if (typeof value === "number") out.text(pdfNumber(value));
  else if (value instanceof PdfName) out.text(`/${value.name}`);
  else if (value instanceof PdfString) out.text(pdfString(value.text));
  else if (value instanceof PdfRef) out.text(`${value.number} 0 R`);
  else if (value instanceof PdfStream) {
    const dict = new PdfDict(Object.fromEntries(value.dict.entries));
    dict.set("Length", value.bytes.length);
    writeValue(out, dict);
    out.text(`${CRLF}stream${CRLF}`);
    out.bytes(value.bytes);
    out.text(`${CRLF}endstream`);
  } else if (value instanceof PdfDict) {
    out.text("<<");
    for (const [key, entry] of value.entries) {
      out.text(` /${key} `);
      writeValue(out, entry);
    }
    out.text(" >>");
  } else {
    out.text("[");
    value.forEach((item, i) => {
      if (i > 0) out.text(" ");
      writeValue(out, item);
    });
    out.text("]");
  }
}
