// @vitest-environment happy-dom
import { describe, expect, it } from "vitest";
import { parseHashParams } from "./hash_params";
import { fileOpenPaths, isPlanFile } from "./open_files";
import { fileUrlToPath, normalizeTabPayload } from "./tab_payload";

describe("file URLs and tab payloads", () => {
  it.each([
    ["file:///C:/Plans/My%20Plan.qzf", "C:/Plans/My Plan.qzf"],
    ["file:///home/u/a%23b.qzf", "/home/u/a#b.qzf"],
    ["/home/u/plain.qzf", "/home/u/plain.qzf"],
    ["file://%%bad", "file://%%bad"],
  ])("fileUrlToPath(%s) is %s", (url, path) => {
    expect(fileUrlToPath(url)).toBe(path);
  });

  it.each([
    ["a path", { path: "file:///D:/x/a.qzf" }, { name: "a.qzf", path: "D:/x/a.qzf" }],
    ["a path with its name", { name: "Nice", path: "/p/a.qzf" }, { name: "Nice", path: "/p/a.qzf" }],
    ["a drive-letter name", { name: "C:\\p\\b.qzf" }, { name: "C:\\p\\b.qzf", path: "C:\\p\\b.qzf" }],
    ["a UNC name", { name: "\\\\srv\\share\\c.qzf" }, { name: "\\\\srv\\share\\c.qzf", path: "\\\\srv\\share\\c.qzf" }],
    ["a file URL name", { name: "file:///tmp/d.qzf" }, { name: "file:///tmp/d.qzf", path: "/tmp/d.qzf" }],
    ["bytes", { name: "e.qzf", data: Uint8Array.of(1, 2), unsaved: "yes" }, { name: "e.qzf", dataAsArray: [1, 2], unsaved: false }],
    ["unsaved bytes", { name: "f.qzf", dataAsArray: [3], unsaved: true }, { name: "f.qzf", dataAsArray: [3], unsaved: true }],
    ["anything else", { name: "plain name" }, { name: "plain name" }],
  ])("normalizes %s", (_, payload, expected) => {
    expect(normalizeTabPayload(payload)).toEqual(expected);
  });

  it("reads every form of a file-open payload", () => {
    expect(fileOpenPaths({ paths: ["/a.qzf", "b.png"] })).toEqual(["/a.qzf", "b.png"]);
    expect(fileOpenPaths({ urls: ["file:///C:/My%20Plans/x.qzf"] })).toEqual(["C:/My Plans/x.qzf"]);
    expect(fileOpenPaths("/single.qln")).toEqual(["/single.qln"]);
    expect(fileOpenPaths({ file: "/f.qzf" })).toEqual(["/f.qzf"]);
    expect(fileOpenPaths({ other: 1 })).toEqual([]);
    expect([isPlanFile("A.QZF"), isPlanFile("b.qln"), isPlanFile("c.qzf.png")]).toEqual([true, true, false]);
  });
});

describe("hash parameters", () => {
  it("splits items, decodes values and keeps repeated keys", () => {
    const params = parseHashParams("#load=plans%2Fa.qzf&loadfromparent&load=b&bad=%E0%A4%A");
    expect(params.get("load")).toEqual(["plans/a.qzf", "b"]);
    expect(params.get("loadfromparent")).toEqual(["true"]);
    expect(params.get("bad")).toEqual(["%E0%A4%A"]);
  });
});
