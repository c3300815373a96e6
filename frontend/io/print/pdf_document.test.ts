import { describe, expect, it } from "vitest";
import { Vec2 } from "../../platform/core/vec2";
import { zlibDecode } from "../../platform/archive/zlib";
import { PdfDocument, POINTS_PER_MM, baseFontOf, pdfDate } from "./pdf_document";
import { PdfPageDrawing, type PdfPageFrame } from "./pdf_drawing";
import { pdfNumber, pdfString } from "./pdf_objects";
import { qpdfCheck } from "./testing/pdf_tools";

const latin1 = (bytes: Uint8Array) => Buffer.from(bytes).toString("latin1");

/** A page frame at 1:1 on A4 with 15 mm margins; text pictures are solid 4 x 2 blocks. */
function a4Frame(): PdfPageFrame {
  const m = 15 * POINTS_PER_MM;
  return {
    clip: { x: m, y: m, width: 180 * POINTS_PER_MM, height: 267 * POINTS_PER_MM },
    transform: [POINTS_PER_MM, 0, 0, POINTS_PER_MM, m, m],
    textPictures: () => ({ width: 4, height: 2, rgb: new Uint8Array(24), alpha: new Uint8Array(8).fill(255) }),
    pictures: (source) => (source === "missing" ? undefined : { width: 2, height: 2, rgb: new Uint8Array(12).fill(200) }),
  };
}

function pageOperators(bytes: Uint8Array): string[] {
  const text = latin1(bytes);
  const streams: string[] = [];
  const marker = /\/Filter \/FlateDecode \/Length (\d+) >>\r\nstream\r\n/g;
  for (let match = marker.exec(text); match !== null; match = marker.exec(text)) {
    const start = match.index + match[0].length;
    const decoded = zlibDecode(bytes.subarray(start, start + Number(match[1])));
    if (decoded.ok) streams.push(latin1(decoded.value));
  }
  return streams.filter((stream) => stream.startsWith("q\n"));
}

describe("PDF values", () => {
  it.each([
    [595.2755905, "595.275"],
    [841.8897637, "841.889"],
    [12, "12"],
    [-0.0004, "0"],
    [-2.5, "-2.5"],
    [Number.NaN, "0"],
  ])("number %s is written %s", (value, written) => expect(pdfNumber(value)).toBe(written));

  it("escapes brackets, backslash, tab and line ends and drops characters above 255", () => {
    expect(pdfString("a(b)c\\d\te\nf\rg€h\u00e9")).toBe("(a\\(b\\)c\\\\d\\te\\nf\\rgh\u00e9)");
  });

  it("maps font families to the base fonts", () => {
    expect([
      baseFontOf({ family: "DejaVu Sans Mono" }),
      baseFontOf({ family: "Georgia", bold: true }),
      baseFontOf({ family: "serif", italic: true }),
      baseFontOf({ family: "Arial", bold: true, italic: true }),
      baseFontOf({ family: "Courier New", italic: true }),
      baseFontOf({ family: "sans-serif" }),
      baseFontOf({ family: "Liberation Sans Mono" }),
    ]).toEqual(["Courier", "Times-Bold", "Times-Italic", "Helvetica-BoldOblique", "Courier-Oblique", "Helvetica", "Courier"]);
  });
});

describe("PdfDocument", () => {
  const created = new Date(Date.UTC(2026, 11, 17, 9, 5, 3));

  it("writes the header, CR LF line ends, objects the cross-reference points at, and the trailer", () => {
    const document = new PdfDocument("Depot (east)", created);
    const drawing = new PdfPageDrawing(document, a4Frame());
    drawing.polygon([new Vec2(0, 0), new Vec2(100, 0), new Vec2(100, 100), new Vec2(0, 100)], true);
    document.addPage(210, 297, drawing.content());
    const bytes = document.write();
    const text = latin1(bytes);

    expect(Array.from(bytes.subarray(0, 15))).toEqual([...Buffer.from("%PDF-1.4\r\n%", "latin1"), 0xd3, 0xcf, 0xe3, 0xe2]);
    expect(text.replace(/stream\r\n[\s\S]*?\r\nendstream/g, "")).not.toMatch(/[^\r]\n/);
    expect(text).toContain("/Producer (Quarn simple PDF support) /Title (Depot \\(east\\)) /CreationDate (D:20261217090503+00'00)");
    expect(text).toContain("/ViewerPreferences << /PrintScaling /None >>");
    expect(text).toContain("/MediaBox [0 0 595.275 841.889]");
    expect(text).toContain("[/PDF /Text /ImageB /ImageC]");

    const xref = text.indexOf("\r\nxref\r\n") + 2;
    expect(text.slice(text.indexOf("startxref\r\n") + 11)).toBe(`${xref}\r\n%%EOF\r\n`);
    const [, count] = /^xref\r\n0 (\d+)\r\n/.exec(text.slice(xref))!;
    const entries = text.slice(xref).split("\r\n").slice(2, 2 + Number(count));
    expect(entries[0]).toBe("0000000000 65535 f");
    entries.slice(1).forEach((entry, i) => {
      expect(entry).toMatch(/^\d{10} 00000 n$/);
      expect(text.startsWith(`${i + 1} 0 obj\r\n`, Number(entry.slice(0, 10)))).toBe(true);
    });
    expect(text).toMatch(/trailer\r\n<< \/Size \d+ \/Root 2 0 R \/Info 1 0 R >>/);
    expect(qpdfCheck(bytes)).toMatch(/No syntax or stream encoding errors found/);
  });

  it("draws lines, fills, arcs, hatches, texts and pictures as operators that qpdf accepts on two pages", () => {
    const document = new PdfDocument("Yard", created);
    for (let page = 0; page < 2; page++) {
      const drawing = new PdfPageDrawing(document, a4Frame());
      drawing.polyline([new Vec2(0, 0), new Vec2(50, 10)], { color: { r: 1, g: 0, b: 0, a: 1 }, width: 0.5 });
      drawing.polygon([new Vec2(0, 0), new Vec2(10, 0), new Vec2(10, 10)], true, { r: 0, g: 0.5, b: 0, a: 1 });
      drawing.path([[new Vec2(0, 0), new Vec2(20, 0), new Vec2(20, 20)]], { r: 0, g: 0, b: 1, a: 1 }, { width: 0 }, { lines: [[new Vec2(0, 0), new Vec2(20, 20)]], color: { r: 0, g: 0, b: 0, a: 1 } });
      drawing.arc(new Vec2(0, 0), 10, Math.PI, 0);
      drawing.text("Depot", new Vec2(5, 5), 4);
      drawing.text("Depot", new Vec2(5, 15), 4);
      drawing.picture("picture.png", new Vec2(30, 30), new Vec2(40, 40));
      drawing.picture("missing", new Vec2(50, 30), new Vec2(60, 40));
      document.addPage(210, 297, drawing.content());
    }
    const bytes = document.write();
    const text = latin1(bytes);
    expect(qpdfCheck(bytes)).toMatch(/No syntax or stream encoding errors found/);

    const [first, second] = pageOperators(bytes);
    expect(second).toBe(first);
    const lines = first!.split("\n");
    expect(lines.slice(0, 5)).toEqual(["q", "42.520 42.520 510.236 756.850 re W n", "0.200 w", "/DeviceRGB cs", "/DeviceRGB CS"]);
    expect(lines).toContain("2.834646 0.000000 0.000000 2.834646 42.519685 42.519685 cm");
    expect(lines).toEqual(expect.arrayContaining(["1.000 0.000 0.000 SC", "0.500 w", "S", "0.000 0.500 0.000 sc", "B*", "f*", "0.046 w"]));
    // Half a circle of radius 10 from its bottom: two quarter curves ending at its right and top.
    const curves = lines.filter((line) => line.endsWith(" c"));
    expect(curves.slice(-2).map((line) => line.split(" ").slice(4, 6).join(" "))).toEqual(["10.000 10.000", "0.000 20.000"]);
    // One picture for the same text at the same size, under invisible words.
    expect(lines.filter((line) => line === "/Im1 Do")).toHaveLength(2);
    // The 4 x 2 text picture of a 4 high text: 5 high with the descenders, a quarter of the text below the baseline.
    expect(lines).toContain("10.000000 0 0 5.000000 5.000000 4.000000 cm");
    expect(lines).toEqual(expect.arrayContaining(["3 Tr", "/F1 4 Tf", "5.000 5.000 Td", "(Depot) Tj", "/Im2 Do"]));
    expect(text.match(/\/Subtype \/Image/g)).toHaveLength(3);
    expect(text).toContain("/SMask");
    expect(text).toContain("/BaseFont /Helvetica /Encoding /WinAnsiEncoding");
    expect(text).not.toContain("/Im3");
  });

  it("writes an empty document qpdf accepts, dated in UTC", () => {
    expect(pdfDate(new Date(Date.UTC(2026, 0, 2, 3, 4, 5)))).toBe("D:20260102030405+00'00");
    expect(qpdfCheck(new PdfDocument("", created).write())).toMatch(/No syntax or stream encoding errors found/);
  });
});
