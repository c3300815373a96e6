import { describe, expect, it } from "vitest";
import { formatByteSize, formatDate, formatTime } from "./format";
import { decodeEntities, escapeHtml, escapeHtmlAttribute } from "./html_text";
import { formatNumber } from "./number_text";
import { PAPER_FORMATS, paperSize, printableSize, readOrientation } from "./paper";
import { baseName, contentTypeFor, extension, folderPart, nameWithoutExtension, replaceExtension, stripSlashes } from "./paths";
import { Pose } from "./pose";
import { transliterate } from "./transliterate";
import { Vec2 } from "./vec2";
import { Vec3 } from "./vec3";

describe("number and vector texts", () => {
  it.each([
    [1.5, "1.5"],
    [2, "2"],
    [-0, "0"],
    [-1e-12, "0"],
    [1 / 3, "0.3333333333"],
    [0.12345678905, "0.1234567891"],
    [-2.5, "-2.5"],
    [100.1000000000001, "100.1"],
  ])("formatNumber(%s, 10) is %s", (value, text) => {
    expect(formatNumber(value, 10)).toBe(text);
  });

  it("writes vectors with at most 10 decimals and no negative zero", () => {
    expect(new Vec3(1, -0, 2.25).toString()).toBe("1,0,2.25");
    expect(new Vec2(-1e-11, 3).toString()).toBe("0,3");
  });

  it.each([
    ["1,2,3", [1, 2, 3]],
    ["1,2", [1, 2, 0]],
    ["a, 4 ,x", [0, 4, 0]],
    ["", [0, 0, 0]],
    [" -1.5e2 ,0,1", [-150, 0, 1]],
  ])("parses %j as %j", (text, expected) => {
    const v = Vec3.parse(text);
    expect([v.x, v.y, v.z]).toEqual(expected);
  });

  it("writes and reads poses as position;direction;up", () => {
    const pose = new Pose(new Vec3(1, 2, 3), new Vec3(0, 2, 0), new Vec3(0, 1, 1));
    expect(pose.toString()).toBe("1,2,3;0,1,0;0,0,1");
    expect(new Pose().toString()).toBe("0,0,0;1,0,0;0,0,1");
    expect(Pose.parse("5,0,0").toString()).toBe("5,0,0;1,0,0;0,1,0");
    expect(Pose.parse(pose.toString()).toString()).toBe(pose.toString());
  });

  it("falls back to the x axis, then the y axis, for an up parallel to the direction", () => {
    expect(new Pose(new Vec3(), new Vec3(0, 0, 1), new Vec3(0, 0, 5)).up.toString()).toBe("1,0,0");
    expect(new Pose(new Vec3(), new Vec3(1, 0, 0), new Vec3(-2, 0, 0)).up.toString()).toBe("0,1,0");
    expect(new Pose(new Vec3(), new Vec3(1, 0, 0), new Vec3(0, 0, 1)).right().toString()).toBe("0,-1,0");
  });
});

describe("formatting", () => {
  it.each([
    [0, false, "0 B"],
    [999, false, "999 B"],
    [1000, false, "1.0 kB"],
    [1500, false, "1.5 kB"],
    [99_940, false, "99.9 kB"],
    [150_000, false, "150 kB"],
    [2.5e9, false, "2.5 GB"],
    [5e15, false, "5000 TB"],
    [-2048, true, "-2.0 KiB"],
    [1023, true, "1023 B"],
    [1024 * 1024 * 300, true, "300 MiB"],
  ])("formatByteSize(%s, binary %s) is %s", (bytes, binary, text) => {
    expect(formatByteSize(bytes, binary)).toBe(text);
  });

  it("writes local dates and times", () => {
    const date = new Date(2026, 0, 5, 7, 8, 9);
    expect(formatDate(date)).toBe("2026-01-05");
    expect(formatTime(date)).toBe("07:08");
    expect(formatTime(date, true)).toBe("07:08:09");
  });

  it("escapes markup and decodes entities", () => {
    expect(escapeHtml(`<a href="x">&'</a>`)).toBe(`&lt;a href="x"&gt;&amp;'&lt;/a&gt;`);
    expect(escapeHtmlAttribute(`"it's" <b>`)).toBe("&quot;it&#39;s&quot; &lt;b&gt;");
    expect(decodeEntities("&lt;&amp;&gt;&quot;&apos; &#65;&#x42; &euro;&nbsp;&Auml;&szlig;&yuml;&times;"))
      .toBe(`<&>"' AB €\u00a0Äßÿ×`);
    expect(decodeEntities("&#1114112; &unknown; &amp")).toBe("&#1114112; &unknown; &amp");
  });
});

describe("paths and names", () => {
  it.each([
    ["C:\\plans\\my.layout.qzf", "C:\\plans\\", "my.layout.qzf", "qzf", "my.layout"],
    ["/home/u/.bashrc", "/home/u/", ".bashrc", "", ".bashrc"],
    ["plain", "", "plain", "", "plain"],
    ["a/b.PNG", "a/", "b.PNG", "PNG", "b"],
  ])("splits %s", (path, folder, base, ext, stem) => {
    expect([folderPart(path), baseName(path), extension(path), nameWithoutExtension(path)]).toEqual([folder, base, ext, stem]);
  });

  it("strips slashes, replaces extensions and names content types", () => {
    expect(stripSlashes("//a/b/")).toBe("a/b");
    expect(replaceExtension("/x/plan.qln", "qzf")).toBe("/x/plan.qzf");
    expect(replaceExtension("/x.y/plan", "svg")).toBe("/x.y/plan.svg");
    expect(contentTypeFor("a.JPG")).toBe("image/jpeg");
    expect(contentTypeFor("a.svg")).toBe("image/svg+xml");
    expect(contentTypeFor("a.qzf")).toBe("application/octet-stream");
  });

  it("transliterates to printable ASCII", () => {
    expect(transliterate("Größe Ærø Åsa")).toBe("Groesse Aeroe Aasa");
    expect(transliterate("café crème Łódź")).toBe("cafe creme Lodz");
    expect(transliterate("日本\tx")).toBe("___x");
  });
});

describe("paper formats", () => {
  it("knows the formats, orientations and printable sizes", () => {
    expect(Object.keys(PAPER_FORMATS)).toHaveLength(11);
    expect(paperSize("A4", readOrientation("LANDSCAPE"))).toEqual({ width: 297, height: 210 });
    expect(paperSize("Letter", readOrientation("sideways"))).toEqual({ width: 215.9, height: 279.4 });
    expect(paperSize("B5", "portrait")).toBeNull();
    expect(printableSize({ width: 210, height: 297 }, { top: 15, left: 10, right: 10, bottom: 20 })).toEqual({ width: 190, height: 262 });
  });
});
