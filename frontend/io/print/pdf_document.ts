// The page's own PDF writer: a document of pages with their Flate-compressed
// content, the Type1 base fonts and image XObjects they use, written as
// PDF 1.4 with CR LF line ends, a cross-reference table and the trailer.
import { zlibEncode } from "../../platform/archive/zlib";
import { CRLF, latin1Bytes, PdfBytes, PdfDict, PdfName, PdfRef, PdfStream, PdfString, type PdfValue, writeValue } from "./pdf_objects";

/** Points per millimetre. */
export const POINTS_PER_MM = 72 / 25.4;

export interface FontStyle {
  family: string;
  bold?: boolean;
  italic?: boolean;
}

/**
 * A picture as the writer embeds it: 8-bit RGB pixels (row by row from the
 * top), or JPEG data, and an alpha channel when any pixel is not opaque.
 */
export interface PdfPicture {
  width: number;
  height: number;
  rgb?: Uint8Array;
  jpeg?: Uint8Array;
  alpha?: Uint8Array;
}

const BASE_FONTS: Record<"courier" | "times" | "helvetica", readonly [string, string, string, string]> = {
  courier: ["Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"],
  times: ["Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"],
  helvetica: ["Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"],
};

/**
 * The base font a family and style map to: mono families to Courier, serif ones to Times, all others to
 * Helvetica. A "sans" family ("sans-serif", "Noto Sans") is no serif family for holding the word.
 */
export function baseFontOf(style: FontStyle): string {
  const family = style.family.toLowerCase();
  const serif = /times|serif|georgia|palatino|garamond|roman/.test(family) && !family.includes("sans");
  const set = /courier|mono/.test(family) ? "courier" : serif ? "times" : "helvetica";
  return BASE_FONTS[set][(style.bold ? 1 : 0) + (style.italic ? 2 : 0)]!;
}

/** What one page's content names: fonts and pictures by their resource names. */
export interface PageContent {
  /** The operators, one per line. */
  operators: string;
  fonts: ReadonlySet<string>;
  images: ReadonlySet<string>;
}

interface Page {
  widthMm: number;
  heightMm: number;
  content: PageContent;
}

/** "D:" + UTC YYYYMMDDHHmmSS + "+00'00". */
export function pdfDate(date: Date): string {
  const two = (value: number) => String(value).padStart(2, "0");
  return `D:${date.getUTCFullYear()}${two(date.getUTCMonth() + 1)}${two(date.getUTCDate())}${two(date.getUTCHours())}${two(date.getUTCMinutes())}${two(date.getUTCSeconds())}+00'00`;
}

export class PdfDocument {
  private readonly pages: Page[] = [];
  /** Base font name -> resource name ("F1"). */
  private readonly fonts = new Map<string, string>();
  /** Cache key -> resource name ("Im1") with the picture, compressed as it is made. */
  private readonly images = new Map<string, { name: string; picture: PackedPicture }>();

  constructor(
    readonly title: string,
    private readonly created: Date = new Date(),
  ) {}

  /** The resource name of the font for the style ("F1", "F2", ... in order of first use). */
  font(style: FontStyle): string {
    const base = baseFontOf(style);
    let name = this.fonts.get(base);
    if (name === undefined) {
      name = `F${this.fonts.size + 1}`;
      this.fonts.set(base, name);
    }
    return name;
  }

  /**
   * The resource name of a picture; the same key (a picture at one drawn size) answers the same XObject.
   * Nothing when the picture cannot be made (it is asked again next time).
   */
  image(key: string, picture: () => PdfPicture | undefined): { name: string; picture: PackedPicture } | undefined {
    const known = this.images.get(key);
    if (known !== undefined) return known;
    const made = picture();
    if (made === undefined) return undefined;
    // Compressed at once: a print of many large texts holds their compressed bytes, one raw picture
    // (at most the text picture cap) at a time, not every picture's pixels until the file is written.
    const image = { name: `Im${this.images.size + 1}`, picture: packPicture(made) };
    this.images.set(key, image);
    return image;
  }

  addPage(widthMm: number, heightMm: number, content: PageContent): void {
    this.pages.push({ widthMm, heightMm, content });
  }

  get pageCount(): number {
    return this.pages.length;
  }

  write(): Uint8Array {
    const objects: PdfValue[] = [];
    const add = (value: PdfValue): PdfRef => {
      objects.push(value);
      return new PdfRef(objects.length);
    };
    const info = add(new PdfDict({ Producer: new PdfString("Quarn simple PDF support"), Title: new PdfString(this.title), CreationDate: new PdfString(pdfDate(this.created)) }));
    const pagesDict = new PdfDict({ Type: new PdfName("Pages") });
    const catalog = add(new PdfDict({ Type: new PdfName("Catalog"), ViewerPreferences: new PdfDict({ PrintScaling: new PdfName("None") }) }));
    const pages = add(pagesDict);
    (objects[catalog.number - 1] as PdfDict).set("Pages", pages);
    const procSet = add(["PDF", "Text", "ImageB", "ImageC"].map((name) => new PdfName(name)));

    const fontRefs = new Map<string, PdfRef>();
    for (const [base, name] of this.fonts) {
      fontRefs.set(name, add(new PdfDict({ Type: new PdfName("Font"), Subtype: new PdfName("Type1"), BaseFont: new PdfName(base), Encoding: new PdfName("WinAnsiEncoding") })));
    }
    const imageRefs = new Map<string, PdfRef>();
    for (const { name, picture } of this.images.values()) imageRefs.set(name, add(imageObject(picture, add)));

    const kids: PdfRef[] = [];
    for (const page of this.pages) {
      const contents = add(new PdfStream(new PdfDict({ Filter: new PdfName("FlateDecode") }), zlibEncode(latin1Bytes(page.content.operators))));
      const fonts = new PdfDict({});
      for (const name of page.content.fonts) fonts.set(name, fontRefs.get(name)!);
      const xobjects = new PdfDict({});
      for (const name of page.content.images) xobjects.set(name, imageRefs.get(name)!);
      kids.push(
        add(
          new PdfDict({
            Type: new PdfName("Page"),
            Parent: pages,
            MediaBox: [0, 0, page.widthMm * POINTS_PER_MM, page.heightMm * POINTS_PER_MM],
            Resources: new PdfDict({ ProcSet: procSet, Font: fonts, XObject: xobjects }),
            Contents: contents,
          }),
        ),
      );
    }
    pagesDict.set("Kids", kids);
    pagesDict.set("Count", kids.length);

    const out = new PdfBytes();
    out.text(`%PDF-1.4${CRLF}%\xd3\xcf\xe3\xe2${CRLF}`);
    const offsets: number[] = [];
    objects.forEach((value, i) => {
      offsets.push(out.length);
      out.text(`${i + 1} 0 obj${CRLF}`);
      writeValue(out, value);
      out.text(`${CRLF}endobj${CRLF}${CRLF}`);
    });
    const xref = out.length;
    out.text(`xref${CRLF}0 ${objects.length + 1}${CRLF}0000000000 65535 f${CRLF}`);
    for (const offset of offsets) out.text(`${String(offset).padStart(10, "0")} 00000 n${CRLF}`);
    out.text(`${CRLF}trailer${CRLF}`);
    writeValue(out, new PdfDict({ Size: objects.length + 1, Root: catalog, Info: info }));
    out.text(`${CRLF}startxref${CRLF}${xref}${CRLF}%%EOF${CRLF}`);
    return out.result();
  }
}

/** A picture's stream data as the file holds it: JPEG data or Flate-compressed pixels, and the compressed alpha. */
interface PackedPicture {
  width: number;
  height: number;
  data: Uint8Array;
  jpeg: boolean;
  alpha?: Uint8Array;
}

function packPicture(picture: PdfPicture): PackedPicture {
  const jpeg = picture.jpeg;
  const packed: PackedPicture = {
    width: picture.width,
    height: picture.height,
    data: jpeg ?? zlibEncode(picture.rgb ?? new Uint8Array(picture.width * picture.height * 3)),
    jpeg: jpeg !== undefined,
  };
  if (picture.alpha !== undefined) packed.alpha = zlibEncode(picture.alpha);
  return packed;
}

/** An image XObject: JPEG data as DCT, pixels Flate-compressed; a soft mask of the alpha channel when it has one. */
function imageObject(picture: PackedPicture, add: (value: PdfValue) => PdfRef): PdfStream {
  const common = { Type: new PdfName("XObject"), Subtype: new PdfName("Image"), Width: picture.width, Height: picture.height, BitsPerComponent: 8 };
  const mask = picture.alpha === undefined ? undefined : add(new PdfStream(new PdfDict({ ...common, ColorSpace: new PdfName("DeviceGray"), Filter: new PdfName("FlateDecode") }), picture.alpha));
  return new PdfStream(new PdfDict({ ...common, ColorSpace: new PdfName("DeviceRGB"), Filter: new PdfName(picture.jpeg ? "DCTDecode" : "FlateDecode"), SMask: mask }), picture.data);
}
