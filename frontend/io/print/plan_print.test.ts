// The plan print: the fit-on-page scale and page grid, the scale text, the
// page settings (a stored millimetre size, formats and orientation), the info
// box rows, and the written PDF checked by qpdf and poppler (a 100 mm square
// at 1:1 measures 283 px at 72 dpi; labels and the info box are found as text).
import { describe, expect, it } from "vitest";
import { Box3 } from "../../platform/core/box";
import { Vec2 } from "../../platform/core/vec2";
import { Vec3 } from "../../platform/core/vec3";
import { SettingsRegistry } from "../../platform/settings/settings_registry";
import { GroupElement } from "../../document/elements/group_element";
import type { DrawingTarget } from "../../editor/clipboard/drawing_target";
import type { ElementKinds } from "../../editor/core/element_kinds";
import { fitPixels } from "./canvas_pictures";
import { chooseFormat, chooseOrientation, editMargins, editSize, readPageDescription, registerPrintSettings, storedMetres } from "./page_settings";
import { planPdf, type PlanPrintJob } from "./plan_pdf";
import { fitOnPageScale, infoBoxCell, infoEntries, pageGrid, scaleText, wrapWords } from "./print_layout";
import { planHtml, PRINT_POLICY, tableHtml } from "./printable_html";
import { withPrintScript } from "../../platform/print_handoff";
import { TEXT_PICTURE_PIXELS, type TextRasterizer } from "./pdf_drawing";
import { pdfImageSizes, pdfPageGray, pdfText, qpdfCheck } from "./testing/pdf_tools";

const LABELS = { plan: "Plan", scale: "Scale", author: "Author", description: "Description" };
const BLACK = { r: 0, g: 0, b: 0, a: 1 };

describe("fit on page and the page grid", () => {
  // A4 printable 180 x 267 mm; plans v times the page.
  it.each([
    [2.3, 3, 3, 3],
    [13, 15, 1, 1],
    [2, 2, 1, 1],
    [0.5, 1, 1, 1],
  ])("v = %s prints at 1:%s, and at 1:1 its pages would be %s x %s after the scale", (v, scale) => {
    expect(fitOnPageScale(180, 267, 180 * v, 267 * v)).toBe(scale);
    expect(pageGrid(180, 267, 180 * v, 267 * v, scale)).toEqual({ columns: 1, rows: 1 });
  });

  it.each([
    [400, 100, 1, 3, 1],
    [360, 534, 1, 2, 2],
    [361, 534, 1, 3, 2],
    [3600, 267, 10, 2, 1],
    [0, 0, 1, 1, 1],
  ])("a %s x %s plan at 1:%s takes %s x %s pages", (width, height, scale, columns, rows) => {
    expect(pageGrid(180, 267, width, height, scale)).toEqual({ columns, rows });
  });

  it("writes scales as 1:N with at most 2 decimals and enlargements as N:1", () => {
    expect([87, 22.5, 3, 160.126, 0.5, 0.25].map(scaleText)).toEqual(["1:87", "1:22.5", "1:3", "1:160.13", "2:1", "4:1"]);
  });

  it("puts the info box on the page at its corner of the grid", () => {
    const grid = { columns: 3, rows: 2 };
    expect((["top-left", "top-right", "bottom-left", "bottom-right", "off"] as const).map((corner) => infoBoxCell(corner, grid))).toEqual([
      { column: 0, row: 0 },
      { column: 2, row: 0 },
      { column: 0, row: 1 },
      { column: 2, row: 1 },
      undefined,
    ]);
  });
});

describe("page settings", () => {
  const registry = () => {
    const settings = new SettingsRegistry();
    registerPrintSettings(settings);
    return settings;
  };

  it("reads a stored width of 210 as 0.21 m and 0.297 as metres", () => {
    expect(storedMetres(210)).toBe(0.21);
    expect(storedMetres(0.297)).toBe(0.297);
    const settings = registry();
    settings.merge({ printPageWidth: 210, printPageHeight: 0.297, printPageFormat: "custom" });
    expect(readPageDescription(settings)).toMatchObject({ format: undefined, widthMm: 210, heightMm: 297, marginTopMm: 15 });
  });

  it("sets the size from the format and orientation, and a custom size from the stored one", () => {
    const settings = registry();
    chooseOrientation(settings, "landscape");
    chooseFormat(settings, "A3");
    expect(readPageDescription(settings)).toMatchObject({ format: "A3", orientation: "landscape", widthMm: 420, heightMm: 297 });
    chooseOrientation(settings, "portrait");
    expect(readPageDescription(settings)).toMatchObject({ widthMm: 297, heightMm: 420 });
    editSize(settings, 500, 300);
    expect(readPageDescription(settings)).toMatchObject({ format: undefined, orientation: "landscape", widthMm: 500, heightMm: 300 });
    chooseFormat(settings, "custom");
    expect(readPageDescription(settings)).toMatchObject({ widthMm: 500, heightMm: 300 });
    editMargins(settings, { top: 10, left: 5, right: 0, bottom: 20 });
    expect(readPageDescription(settings)).toMatchObject({ marginTopMm: 10, marginLeftMm: 5, marginRightMm: 0, marginBottomMm: 20 });
  });
});

describe("info box rows and text pictures", () => {
  it("drops an empty author and description", () => {
    expect(infoEntries({ plan: "yard.qzf", scale: "1:87", author: "", description: " " }, LABELS)).toEqual([
      { label: "Plan", value: "yard.qzf" },
      { label: "Scale", value: "1:87" },
    ]);
  });

  it("wraps values by word, a long word alone, line breaks kept", () => {
    const measure = (text: string) => text.length;
    expect(wrapWords("one two three fourteen\nend", 9, measure)).toEqual(["one two", "three", "fourteen", "end"]);
  });

  it("keeps pictures within the pixel cap, aspect kept", () => {
    expect(fitPixels(40_000, 1_000, 8_000_000)).toEqual({ width: 17_888, height: 447 });
    expect(fitPixels(100, 50, 8_000_000)).toEqual({ width: 100, height: 50 });
  });
});

/** One element drawing what `draw` draws, with the bounds given. */
function drawnPlan(lower: Vec2, upper: Vec2, draw: (target: DrawingTarget) => void): Pick<PlanPrintJob, "elements" | "kinds" | "visible"> {
  const kinds = {
    of: () => ({ drawTo: (_element: unknown, target: DrawingTarget) => draw(target) }),
    bounds: () => new Box3().addPoint(new Vec3(lower.x, lower.y, 0)).addPoint(new Vec3(upper.x, upper.y, 0)),
  } as unknown as ElementKinds;
  return { elements: [new GroupElement()], kinds, visible: () => true };
}

const a4 = { format: "A4", orientation: "portrait" as const, widthMm: 210, heightMm: 297, marginTopMm: 15, marginLeftMm: 15, marginRightMm: 15, marginBottomMm: 15 };
const parts = {
  textPictures: () => ({ width: 4, height: 2, rgb: new Uint8Array(24), alpha: new Uint8Array(8).fill(255) }),
  pictures: () => undefined,
  measure: (text: string, bold: boolean) => text.length * (bold ? 5.5 : 5),
};
const square = (side: number) => [new Vec2(0, 0), new Vec2(side, 0), new Vec2(side, side), new Vec2(0, side)];

describe("the plan's PDF", () => {
  it("prints a 100 mm square at 1:1 as 283 px at 72 dpi, with its label and the info box as text", () => {
    const plan = drawnPlan(new Vec2(0, 0), new Vec2(100, 100), (target) => {
      target.polygon(square(100), true, BLACK, { color: { ...BLACK, a: 0 } });
      target.text("Depot East", new Vec2(10, 110), 5);
    });
    const info = infoEntries({ plan: "yard.qzf", scale: "1:1", author: "", description: "" }, LABELS);
    const pdf = planPdf({ fileName: "yard.qzf", ...plan, page: a4, scale: 1, info, infoCorner: "top-right" }, parts);
    expect(qpdfCheck(pdf)).toMatch(/No syntax or stream encoding errors found/);
    const page = pdfPageGray(pdf, 1, 72);
    expect(page.height).toBe(842);
    const dark = (x: number, y: number) => page.pixels[y * page.width + x]! < 128;
    // The square's middle row: from the left margin, 283.46 points wide.
    const row = page.height - Math.round(15 * (72 / 25.4) + 50 * (72 / 25.4));
    const columns = Array.from({ length: page.width }, (_, x) => x).filter((x) => dark(x, row));
    expect(Math.abs(columns.length - 283)).toBeLessThanOrEqual(1);
    expect(Math.abs(columns[0]! - 42.5)).toBeLessThanOrEqual(1);
    const text = pdfText(pdf);
    expect(text).toContain("Depot East");
    expect(text).toContain("yard.qzf");
    expect(text).toMatch(/Scale\s+1:1/);
    expect(text).not.toContain("Author");
  });

  it("writes one page per grid cell, rows from the top, the info box on its corner's page only", () => {
    // 400 x 300 mm at 1:1 on A4's 180 x 267 printable: 3 columns and 2 rows; a label in each corner cell.
    const plan = drawnPlan(new Vec2(0, 0), new Vec2(400, 300), (target) => {
      target.polyline([new Vec2(0, 0), new Vec2(400, 300)], { color: BLACK, width: 0.5 });
      target.text("lowerleft", new Vec2(5, 5), 5);
      target.text("upperright", new Vec2(370, 290), 5);
    });
    const info = infoEntries({ plan: "big <plan>.qzf", scale: "1:1", author: "A (B)", description: "a description long enough to be wrapped onto more than one line of the value column" }, LABELS);
    const pdf = planPdf({ fileName: "big.qzf", ...plan, page: a4, scale: 1, info, infoCorner: "bottom-left" }, parts);
    expect(qpdfCheck(pdf)).toMatch(/No syntax or stream encoding errors found/);
    const texts = Array.from({ length: 6 }, (_, i) => pdfText(pdf, i + 1));
    expect(texts.map((text) => text.includes("lowerleft"))).toEqual([false, false, false, true, false, false]);
    expect(texts.map((text) => text.includes("upperright"))).toEqual([false, false, true, false, false, false]);
    expect(texts.map((text) => text.includes("big <plan>.qzf"))).toEqual([false, false, false, true, false, false]);
    expect(texts[3]).toContain("A (B)");
    expect(texts[3]).toMatch(/a description long enough to be wrapped\s*\n\s*onto more than one line/);
  });
});

describe("a huge print", () => {
  it("keeps every text picture of A0 with 500 labels under the picture cap and holds them compressed", () => {
    // A 40 x 25 m plan at its fit-on-page scale on A0 (1:50): 498 labels of 120 mm and two of 12 m,
    // whose 300-dpi pictures would need about 100 million pixels each.
    const heights = Array.from({ length: 500 }, (_, i) => (i < 2 ? 12_000 : 120));
    const asked: { maxPixels: number; pixels: number }[] = [];
    // Sized as the canvas rasterizer sizes its pictures: the text's advance, fitted into the cap.
    const textPictures: TextRasterizer = (text, pixelHeight, _color, maxPixels) => {
      const { width, height } = fitPixels(Math.ceil(text.length * pixelHeight * 0.55), Math.ceil(pixelHeight * 1.25), maxPixels);
      asked.push({ maxPixels, pixels: width * height });
      const alpha = new Uint8Array(width * height);
      for (let y = Math.round(height * 0.2); y < Math.round(height * 0.8); y++) alpha.fill(255, y * width, y * width + Math.floor(width / 2));
      return { width, height, rgb: new Uint8Array(width * height * 3), alpha };
    };
    const plan = drawnPlan(new Vec2(0, 0), new Vec2(40_000, 25_000), (target) =>
      heights.forEach((height, i) => target.text(`Station ${i} platform`, new Vec2((i % 25) * 1600, Math.floor(i / 25) * 1250), height, BLACK)),
    );
    const a0 = { format: "A0", orientation: "portrait" as const, widthMm: 841, heightMm: 1189, marginTopMm: 15, marginLeftMm: 15, marginRightMm: 15, marginBottomMm: 15 };
    const scale = fitOnPageScale(811, 1159, 40_000, 25_000);
    const info = infoEntries({ plan: "huge.qzf", scale: `1:${scale}`, author: "", description: "" }, LABELS);
    const pdf = planPdf({ fileName: "huge.qzf", ...plan, page: a0, scale, info, infoCorner: "bottom-right" }, { ...parts, textPictures });
    expect(qpdfCheck(pdf)).toMatch(/No syntax or stream encoding errors found/);
    expect(asked.length).toBeGreaterThanOrEqual(500);
    expect(asked.every((call) => call.maxPixels === TEXT_PICTURE_PIXELS && call.pixels <= TEXT_PICTURE_PIXELS)).toBe(true);
    const images = pdfImageSizes(pdf).map(({ width, height }) => width * height);
    expect(Math.max(...images)).toBeLessThanOrEqual(TEXT_PICTURE_PIXELS);
    expect(Math.max(...images)).toBeGreaterThan(0.99 * TEXT_PICTURE_PIXELS);
    // The raw pictures (four bytes a pixel) are not what the file holds: it keeps them deflated.
    const raw = asked.reduce((sum, call) => sum + 4 * call.pixels, 0);
    expect(pdf.length).toBeLessThan(raw / 20);
  });
});

describe("the plan's printable HTML", () => {
  it("holds one page block per grid cell under a policy without scripts, the paper as its page rule, and plan texts escaped", () => {
    const plan = drawnPlan(new Vec2(0, 0), new Vec2(400, 100), (target) => {
      target.polyline([new Vec2(0, 0), new Vec2(400, 100)], { color: BLACK, width: 0.5 });
      target.text("<b>Depot</b>", new Vec2(5, 5), 5);
    });
    const hostile = "<img src=x onerror=alert(1)>";
    const info = infoEntries({ plan: "yard.qzf", scale: "1:1", author: hostile, description: "" }, LABELS);
    const html = planHtml({ fileName: `${hostile}.qzf`, ...plan, page: a4, scale: 1, info, infoCorner: "bottom-right" });
    expect(html).toContain(`<meta http-equiv="Content-Security-Policy" content="${PRINT_POLICY}">`);
    expect(html).toContain("<title>Quarn - &lt;img src=x onerror=alert(1)&gt;.qzf</title>");
    expect(html).toContain("@page { size: 210.000mm 297.000mm; margin: 15.000mm 15.000mm 15.000mm 15.000mm; }");
    expect(html).not.toContain("<img");
    expect(html).not.toContain("<b>");
    const pages = html.split('<div class="page">').slice(1);
    expect(pages).toHaveLength(3);
    // The third page shows the plan from 360 mm on, and holds the info table at its lower right.
    expect(pages[2]).toMatch(/<div class="plan" style="left: -360\.000mm; top: [\d.-]+mm; width: 400\.000mm; height: 100\.000mm;">/);
    expect(pages.map((page) => page.includes('class="print-info" style="bottom: 8mm; right: 6mm;"'))).toEqual([false, false, true]);
    expect(pages[2]).toContain("<th>Author</th><td>&lt;img src=x onerror=alert(1)&gt;</td>");
    // The system-browser route adds its print script, allowed by its hash alone.
    expect(withPrintScript(html)).toMatch(/content="default-src 'none'; style-src 'unsafe-inline'; img-src data:; script-src 'sha256-[A-Za-z0-9+/]{43}='"/);
  });
});

describe("a table's printable HTML", () => {
  it("keeps the table's content in the same frame with the plain table style and its name escaped in the title", () => {
    const html = tableHtml("<Inventory>", a4, '<table class="list"><tr><th>Element</th></tr></table>');
    expect(html).toContain(`<meta http-equiv="Content-Security-Policy" content="${PRINT_POLICY}">`);
    expect(html).toContain("<title>Quarn - &lt;Inventory&gt;</title>");
    expect(html).toContain("@page { size: 210.000mm 297.000mm;");
    expect(html).toContain("th, td { padding: 8px; border-bottom: 1px solid #ddd; text-align: left; }");
    expect(html).toContain("th { background: #f2f2f2; }");
    expect(html).toContain('<body>\n<table class="list"><tr><th>Element</th></tr></table>\n</body>');
    expect(html).not.toContain('class="page"');
  });
});
